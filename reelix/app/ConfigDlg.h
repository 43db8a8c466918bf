#pragma once
// Dialog 130, "Reelix configuration": the animation file, the motion, the extras and
// the two network neighbours.

#include "app/Settings.h"

#include "platform/dialog.h"
#include "platform/profile.h"

#include <functional>
#include <optional>
#include <string>

namespace reelix {

enum : int {
    IDC_FILE = 1000,
    IDC_CHANGE = 1001,
    IDC_BOUNCING = 1004,
    IDC_WANDERING = 1005,
    IDC_FAST = 1007,
    IDC_AUTOREVERSE = 1008,
    IDC_LEFT = 1009,
    IDC_RIGHT = 1010,
    IDC_ICON = 1100, // the program icon; the template gives it no id of its own
};

platform::DialogTemplate ConfigDialogTemplate();

class CConfigDlg : public platform::Dialog {
public:
    // Asks for an animation file, given the current one; nullopt when cancelled.
    using FileChooser = std::function<std::optional<std::string>(const std::string& strCurrent)>;

    CConfigDlg();

    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // Where OK stores the settings; with none, OK only takes them from the controls.
    void StoreIn(platform::Profile* pProfile) { m_pProfile = pProfile; }
    void FromSettings(const CSettings& settings);
    CSettings ToSettings() const;

    // Between the members and the controls, both ways.
    void DoDataExchange(bool bSave);
    // The "Change..." button.
    void OnChange();

    void on_init() override { DoDataExchange(false); }
    void on_command(int id) override;
    bool on_ok() override;

    int m_bFast = 0;
    std::string m_strFile;
    int m_bAutoReverse = 0;
    std::string m_strLeft;
    std::string m_strRight;
    int m_bBouncing = 1;
    int m_bWandering = 0;

private:
    FileChooser m_chooser;
    platform::Profile* m_pProfile = nullptr;
};

// The chosen path with ".rlx" added when the name has no extension and does not exist as
// it stands, as the file dialog's default extension does.
std::string WithDefaultExtension(const std::string& strPath);

// Fills the dialog from the profile, runs it (run returns its result), and only on OK
// writes the six settings; when that fails the dialog says so and stays open. Returns the
// dialog's result (kIdOk, kIdCancel), or -1 without a display or when the dialog was
// closed after a failed write.
int Configure(platform::Profile& profile, CConfigDlg& dlg, const std::function<int(CConfigDlg&)>& run);
// The same with the settings file and the dialog on the screen.
int RunConfigDialog(uintptr_t nOwner);

} // namespace reelix
