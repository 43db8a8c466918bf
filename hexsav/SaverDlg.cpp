/*
 * Carries the stored options into a dialog and back. DoConfig loads them into the members, on_init
 * fills the lists and copies the members to the controls, and on_ok reads the controls back and
 * writes the result to the profile. In between, commands mostly just enable or disable controls,
 * so the members can lag behind what the user sees. Code that needs the current choices calls
 * DoDataExchange(true) first.
 */
#include "SaverDlg.h"

#include "resources.h"

#include "platform/profile.h"

#include <cstdio>

using namespace res;
using platform::ScrollCode;

CSaverDlg::CSaverDlg()
    : Dialog(OptionsDialog())
{
}

// Fills the members only; the controls follow at the next DoDataExchange(false), which on_init
// performs.
void CSaverDlg::SetValues(const StoredSettings& v)
{
    m_iBackColor = v.iBackColor;
    m_iFrontColor = v.iFrontColor;
    m_iSurface = v.iSurface;
    m_iTexQuality = v.iTexQuality;
    m_iTexStyle = v.iTexStyle;
    m_bShadowCheck = v.bShadow;
    m_bGroundCheck = v.bGround;
    m_iSpeed = v.iSpeed;
    m_iSize = v.iSize;
    m_iModel = v.iModel;
    m_strBitmapFile = v.strBitmapFile;
}

// Reports the members, not the controls, so on_ok exchanges the data before calling it.
StoredSettings CSaverDlg::Values() const
{
    StoredSettings v;
    v.iBackColor = m_iBackColor;
    v.iFrontColor = m_iFrontColor;
    v.iSurface = m_iSurface;
    v.iTexQuality = m_iTexQuality;
    v.iTexStyle = m_iTexStyle;
    v.bShadow = m_bShadowCheck;
    v.bGround = m_bGroundCheck;
    v.iSpeed = m_iSpeed;
    v.iSize = m_iSize;
    v.iModel = m_iModel;
    v.strBitmapFile = m_strBitmapFile;
    return v;
}

// Relies on the group's ids being consecutive from first. Returns -1 when no button is checked.
int CSaverDlg::RadioIndex(int first, int count) const
{
    for (int i = 0; i < count; ++i)
        if (checked(first + i))
            return i;
    return -1;
}

// An index outside 0 to count - 1, such as the initial -1, leaves the whole group unchecked.
void CSaverDlg::SetRadio(int first, int count, int index)
{
    for (int i = 0; i < count; ++i)
        const_cast<CSaverDlg*>(this)->set_checked(first + i, i == index);
}

// Both directions share one list of control and member pairs, so a new option needs a single line
// here as well as its entries in SetValues and Values.
void CSaverDlg::DoDataExchange(bool save)
{
    auto combo = [&](int id, int& member) {
        if (save) {
            member = selection(id);
        } else {
            // a value no list holds shows no selection
            int n = static_cast<int>(items(id).size());
            set_selection(id, member >= 0 && member < n ? member : -1);
        }
    };
    auto check = [&](int id, int& member) {
        if (save)
            member = checked(id) ? 1 : 0;
        else
            set_checked(id, member != 0);
    };
    // An unset group survives the round trip: -1 checks no button, and no checked button reads
    // back as -1.
    auto radio = [&](int first, int count, int& member) {
        if (save)
            member = RadioIndex(first, count);
        else
            SetRadio(first, count, member);
    };
    auto scroll = [&](int id, int& member) {
        if (save)
            member = scroll_pos(id);
        else
            set_scroll_pos(id, member);
    };
    if (save)
        m_strBitmapFile = text(IDC_EDIT_TEXFILE);
    else
        set_text(IDC_EDIT_TEXFILE, m_strBitmapFile);
    check(IDC_CHECK_SHADOW, m_bShadowCheck);
    radio(IDC_RADIO_DEFAULT_QUALITY, 2, m_iTexQuality);
    // The member is the offset from the first id, so 0 is solid and 1 is texture, matching what
    // OnRadioSolid and OnRadioTexture assign.
    radio(IDC_RADIO_SOLID, 2, m_iSurface);
    combo(IDC_COMBO_BACK, m_iBackColor);
    combo(IDC_COMBO_FRONT, m_iFrontColor);
    // Offset 0 is the screen and 1 the file; on_init tests for 1 to enable the file controls.
    radio(IDC_RADIO_TEXSCREEN, 2, m_iTexStyle);
    scroll(IDC_SCROLL_SPEED, m_iSpeed);
    scroll(IDC_SCROLL_SIZE, m_iSize);
    combo(IDC_COMBO_MODEL, m_iModel);
    check(IDC_CHECK_GROUND, m_bGroundCheck);
}

void CSaverDlg::on_init()
{
    // The lists must be filled before the data exchange, which compares each stored index with the
    // item count and would show no selection for an empty list.
    for (int id : {IDC_COMBO_FRONT, IDC_COMBO_BACK}) {
        clear_items(id);
        for (const char* name : kMaterialNameList)
            add_item(id, name);
    }
    clear_items(IDC_COMBO_MODEL);
    for (const char* name : kModelNames)
        add_item(IDC_COMBO_MODEL, name);
    set_picture(IDB_PICTURE, Picture142());
    // the bars take their range before the positions, so a stored 1..10 is kept
    set_scroll_range(IDC_SCROLL_SPEED, 1, 10);
    set_scroll_range(IDC_SCROLL_SIZE, 1, 10);
    DoDataExchange(false);

    // An unset surface of -1 counts as solid here.
    bool texture = m_iSurface == 1;
    EnableTexControls(texture);
    EnableSolidControls(!texture);
    // Has the last word over EnableTexControls, which goes by the screen button alone: with a
    // texture style of -1 that call enables the file controls and this one disables them again.
    EnableBmpFileControls(texture && m_iTexStyle == 1);
    EnableGroundControl(m_bShadowCheck != 0);

    set_scroll_pos(IDC_SCROLL_SPEED, m_iSpeed);
    set_scroll_pos(IDC_SCROLL_SIZE, m_iSize);
}

void CSaverDlg::on_command(int id)
{
    switch (id) {
    case IDC_BUTTON_TEXFILE: OnButtonTexFile(); break;
    case IDC_RADIO_SOLID: OnRadioSolid(); break;
    case IDC_RADIO_TEXTURE: OnRadioTexture(); break;
    case IDC_RADIO_TEXFILE: EnableBmpFileControls(true); break;
    case IDC_RADIO_TEXSCREEN: EnableBmpFileControls(false); break;
    case IDC_CHECK_SHADOW: EnableGroundControl(checked(IDC_CHECK_SHADOW)); break;
    default: break;
    }
}

void CSaverDlg::OnRadioSolid()
{
    m_iSurface = 0;
    EnableTexControls(false);
    EnableSolidControls(true);
}

void CSaverDlg::OnRadioTexture()
{
    m_iSurface = 1;
    EnableTexControls(true);
    EnableSolidControls(false);
}

void CSaverDlg::EnableTexControls(bool on)
{
    for (int id : {IDC_GROUP_TEXSTYLE, IDC_RADIO_TEXSCREEN, IDC_RADIO_TEXFILE, IDC_GROUP_QUALITY,
                   IDC_RADIO_DEFAULT_QUALITY, IDC_RADIO_HIGH_QUALITY})
        enable(id, on);
    // The file controls need both conditions, so turning textures back on does not enable them
    // while the screen is the chosen source.
    EnableBmpFileControls(on && !checked(IDC_RADIO_TEXSCREEN));
}

void CSaverDlg::EnableSolidControls(bool on)
{
    for (int id : {IDC_GROUP_COLORING, IDC_STATIC_FRONT, IDC_STATIC_BACK, IDC_COMBO_FRONT, IDC_COMBO_BACK})
        enable(id, on);
}

void CSaverDlg::EnableBmpFileControls(bool on)
{
    enable(IDC_BUTTON_TEXFILE, on);
    enable(IDC_EDIT_TEXFILE, on);
}

void CSaverDlg::EnableGroundControl(bool on)
{
    enable(IDC_CHECK_GROUND, on);
}

std::optional<std::string> CSaverDlg::ChooseBitmapFile()
{
    return platform::choose_open_file("Open", {{"Bitmap files (*.bmp)", "*.bmp"}, {"All files (*.*)", "*.*"}});
}

void CSaverDlg::OnButtonTexFile()
{
    // No value means no file was chosen, and then neither members nor controls change.
    std::optional<std::string> path = ChooseBitmapFile();
    if (!path)
        return;
    // read the controls first, so choosing a file does not undo the user's other changes
    DoDataExchange(true);
    // Set after the read, which would otherwise replace the new path with the old text of the edit
    // field.
    m_strBitmapFile = *path;
    DoDataExchange(false);
}

// Works out the new position from the old one and keeps it within lo to hi. The thumb value counts
// only for the two thumb codes.
int CSaverDlg::ScrollTo(ScrollCode code, int pos, int thumb, int lo, int hi)
{
    switch (code) {
    case ScrollCode::LineLeft: pos -= 1; break;
    case ScrollCode::LineRight: pos += 1; break;
    // Integer division cuts toward zero: for the range 1 to 10, 11 / -10 is -1, so a page equals a
    // line. A range of 0 to 100 would page by 10.
    case ScrollCode::PageLeft: pos += (lo + hi) / -10; break;
    case ScrollCode::PageRight: pos += (lo + hi) / 10; break;
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack: pos = thumb; break;
    case ScrollCode::Left: pos = lo; break;
    case ScrollCode::Right: pos = hi; break;
    case ScrollCode::EndScroll: break;
    }
    // One step right from 10 in the range 1 to 10 gives 11, which comes back as 10.
    return pos < lo ? lo : pos > hi ? hi : pos;
}

void CSaverDlg::on_hscroll(int id, ScrollCode code, int thumb)
{
    auto [lo, hi] = scroll_range(id);
    set_scroll_pos(id, ScrollTo(code, scroll_pos(id), thumb, lo, hi));
}

bool CSaverDlg::on_ok()
{
    DoDataExchange(true);
    std::string error;
    // Without a profile the values just stay in the members and the dialog is accepted.
    if (m_pProfile && !WriteStoredSettings(*m_pProfile, Values(), &error))
        return report_save_failure("The options could not be stored: " + error);
    return true;
}

int DoConfig(platform::Profile& profile, CSaverDlg& dialog, uintptr_t parent)
{
    dialog.SetValues(ReadStoredSettings(profile));
    // The profile is only borrowed for the modal run; clearing the pointer afterwards keeps the
    // dialog from holding on to it.
    dialog.StoreIn(&profile);
    int result = dialog.run_modal(parent);
    dialog.StoreIn(nullptr);
    return result;
}
