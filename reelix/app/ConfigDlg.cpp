/*
 * Builds the settings dialog and carries values between the profile, the dialog's members and its
 * controls. Configure fills the members, lends the dialog the profile and runs it; on_init copies
 * the members to the controls. OK copies them back, writes them, and then warns if the animation
 * cannot be played.
 */
#include "app/ConfigDlg.h"

#include "app/PlayerApp.h"

#include "platform/file.h"
#include "platform/profile.h"

#include <cstdio>
#include <filesystem>

namespace reelix {

platform::DialogTemplate ConfigDialogTemplate()
{
    using platform::ControlKind;
    platform::DialogTemplate t;
    t.caption = "Reelix configuration";
    t.cx = 253;
    t.cy = 158;
    t.font = "MS Sans Serif";
    t.font_points = 8;
    t.system_menu = true;
    // The reference is to the control just added and is used at once, before another add can move
    // the list's elements.
    auto add = [&](int id, ControlKind kind, const char* text, int x, int y, int cx, int cy) -> platform::ControlTemplate& {
        t.controls.push_back(platform::control(id, kind, text, x, y, cx, cy));
        return t.controls.back();
    };
    add(platform::kIdOk, ControlKind::DefPushButton, "OK", 190, 6, 50, 14);
    add(platform::kIdCancel, ControlKind::PushButton, "Cancel", 190, 23, 50, 14);
    add(-1, ControlKind::GroupBox, "Animation", 7, 2, 169, 51);
    add(IDC_FILE, ControlKind::Edit, "", 13, 15, 157, 13).disabled = true;
    add(IDC_CHANGE, ControlKind::PushButton, "Change...", 126, 31, 44, 14);
    add(-1, ControlKind::GroupBox, "Motion", 6, 56, 69, 45);
    add(IDC_BOUNCING, ControlKind::RadioButton, "Bouncing", 12, 70, 52, 10).group = true;
    add(IDC_WANDERING, ControlKind::RadioButton, "Wandering", 12, 83, 53, 10);
    add(-1, ControlKind::GroupBox, "Extra credit", 6, 106, 69, 47);
    add(IDC_FAST, ControlKind::CheckBox, "Fast", 12, 120, 35, 10).group = true;
    add(IDC_AUTOREVERSE, ControlKind::CheckBox, "Auto Reverse", 12, 134, 57, 10);
    add(-1, ControlKind::GroupBox, "Network", 82, 57, 93, 96);
    add(-1, ControlKind::Static, "To the left:", 91, 70, 43, 8);
    add(IDC_LEFT, ControlKind::Edit, "", 91, 81, 78, 13);
    add(-1, ControlKind::Static, "To the right:", 90, 99, 43, 8);
    add(IDC_RIGHT, ControlKind::Edit, "", 90, 110, 78, 13);
    add(IDC_ICON, ControlKind::Picture, "", 208, 65, 18, 20);
    add(-1, ControlKind::Static, "Reelix 1.00", 187, 88, 59, 8).align = platform::TextAlign::Center;
    return t;
}

namespace {

// Icon 128: a film reel, drawn here rather than carried as a file.
platform::Image ReelIcon()
{
    const int n = 32;
    platform::Image icon(n, n, platform::PixelFormat::Argb32);
    for (int y = 0; y < n; ++y) {
        uint32_t* row = icon.row32(y);
        for (int x = 0; x < n; ++x) {
            // Doubled, centred coordinates put zero between pixels 15 and 16 without fractions: x
            // = 0 gives -31 and x = 31 gives 31. The radii below are therefore in half pixels, so
            // 30 means 15 pixels.
            int dx = 2 * x - (n - 1), dy = 2 * y - (n - 1);
            int d2 = dx * dx + dy * dy;
            uint32_t colour = 0; // transparent
            if (d2 <= 30 * 30) {
                colour = 0xff303030;
                // Five holes around the hub, and the hub itself.
                for (int k = 0; k < 5; ++k) {
                    // The hole centres lie about 18 from the middle, a fifth of a turn apart. With
                    // radius 7 they reach to about 26, inside the disc's 30, and stay clear of the
                    // hub's 4.
                    static const int hx[5] = {0, 17, 11, -11, -17};
                    static const int hy[5] = {-18, -6, 15, 15, -6};
                    int ex = dx - hx[k], ey = dy - hy[k];
                    if (ex * ex + ey * ey <= 7 * 7)
                        colour = 0xffc0c0c0;
                }
                if (d2 <= 4 * 4)
                    colour = 0xffc0c0c0;
            }
            row[x] = colour;
        }
    }
    return icon;
}

} // namespace

CConfigDlg::CConfigDlg()
    : platform::Dialog(ConfigDialogTemplate())
{
    set_picture(IDC_ICON, ReelIcon());
    m_chooser = [](const std::string& strCurrent) {
        return platform::choose_open_file("Open", {{"Animation files (*.rlx)", "*.rlx"}}, strCurrent);
    };
}

void CConfigDlg::FromSettings(const CSettings& s)
{
    m_bFast = s.bFast;
    m_strFile = s.strFile;
    m_bBouncing = s.bBouncing;
    m_bAutoReverse = s.bAutoReverse;
    m_strLeft = s.strLeft;
    m_strRight = s.strRight;
}

// Wandering has no setting of its own; it is stored as bBouncing 0.
CSettings CConfigDlg::ToSettings() const
{
    CSettings s;
    s.bFast = m_bFast;
    s.strFile = m_strFile;
    s.bBouncing = m_bBouncing;
    s.bAutoReverse = m_bAutoReverse;
    s.strLeft = m_strLeft;
    s.strRight = m_strRight;
    return s;
}

void CConfigDlg::DoDataExchange(bool bSave)
{
    // With Bouncing 0 the other button must be set before the controls are filled, or neither
    // would show as chosen. On a save the value is read again from the control below.
    if (m_bBouncing == 0)
        m_bWandering = 1;

    // A save yields exactly 0 or 1: a member that held 7 shows as checked and comes back as 1.
    auto check = [&](int id, int& value) {
        if (bSave)
            value = checked(id) ? 1 : 0;
        else
            set_checked(id, value != 0);
    };
    auto text = [&](int id, std::string& value) {
        if (bSave)
            value = this->text(id);
        else
            set_text(id, value);
    };
    check(IDC_FAST, m_bFast);
    text(IDC_FILE, m_strFile);
    check(IDC_AUTOREVERSE, m_bAutoReverse);
    text(IDC_LEFT, m_strLeft);
    text(IDC_RIGHT, m_strRight);
    check(IDC_BOUNCING, m_bBouncing);
    check(IDC_WANDERING, m_bWandering);

    // Bouncing is looked at first and so wins if both are set; at most one of the two stays
    // non-zero.
    if (m_bBouncing != 0)
        m_bWandering = 0;
    if (m_bWandering != 0)
        m_bBouncing = 0;
}

std::string WithDefaultExtension(const std::string& strPath)
{
    std::filesystem::path path(strPath);
    std::error_code ec;
    // This form of exists does not throw, and a failed lookup counts as no such file. "/films/run"
    // becomes "/films/run.rlx" unless it exists, "/films/run.v2" keeps its name, and an empty path
    // stays empty because that means no animation is configured.
    if (strPath.empty() || path.has_extension() || std::filesystem::exists(path, ec))
        return strPath;
    return strPath + ".rlx";
}

void CConfigDlg::OnChange()
{
    if (!m_chooser)
        return;
    if (auto chosen = m_chooser(m_strFile)) {
        // Member and control change together: OK reads the name back from the control and would
        // otherwise bring the old one back.
        m_strFile = WithDefaultExtension(*chosen);
        set_text(IDC_FILE, m_strFile);
    }
}

void CConfigDlg::on_command(int id)
{
    if (id == IDC_CHANGE)
        OnChange();
}

bool CConfigDlg::on_ok()
{
    // The controls are read first because ToSettings looks at the members alone. A failed write
    // returns before the play check, so the warning below follows a successful write, or an OK
    // with no profile lent.
    DoDataExchange(true);
    std::string error;
    if (m_pProfile && !WriteSettings(*m_pProfile, ToSettings(), &error))
        return report_save_failure("The settings could not be saved in " + platform::path_text(m_pProfile->file()) + ": " +
                                   error);
    // Saved all the same: the file may be on a drive that is not there yet. The saver
    // itself can only say so where nobody reads it.
    std::string why;
    if (!m_strFile.empty() && !CanPlayAnimation(m_strFile, &why))
        show_message("Reelix cannot play \"" + m_strFile + "\": " + why +
                     ".\nThe sample animation plays until another one is chosen.");
    return true;
}

int Configure(platform::Profile& profile, CConfigDlg& dlg, const std::function<int(CConfigDlg&)>& run)
{
    dlg.FromSettings(ReadDialogSettings(profile));
    dlg.StoreIn(&profile);
    int nResult = run(dlg);
    // The profile was lent for the run alone; the dialog may outlive it, so it keeps no pointer.
    dlg.StoreIn(nullptr);
    if (nResult < 0)
        std::fprintf(stderr, "reelix: cannot show the configuration dialog (no display)\n");
    else if (dlg.save_failed())
        return -1;
    return nResult;
}

int RunConfigDialog(uintptr_t nOwner)
{
    platform::Profile profile = SettingsProfile();
    CConfigDlg dlg;
    return Configure(profile, dlg, [nOwner](CConfigDlg& d) { return d.run_modal(nOwner); });
}

} // namespace reelix
