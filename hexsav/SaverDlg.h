#pragma once

#include "Config.h"

#include "platform/dialog.h"

#include <optional>
#include <string>

// The options dialog (template 133). Its state lives in the platform dialog, so the
// enabling rules and what OK stores work without a display.
class CSaverDlg : public platform::Dialog {
public:
    CSaverDlg();

    void SetValues(const StoredSettings& values);
    StoredSettings Values() const;
    // Where OK stores the values; with none, OK only takes them from the controls.
    void StoreIn(platform::Profile* profile) { m_pProfile = profile; }

    std::string m_strBitmapFile;
    int m_bShadowCheck = 0;
    int m_iTexQuality = -1;
    int m_iSurface = -1;
    int m_iBackColor = -1;
    int m_iFrontColor = -1;
    int m_iTexStyle = -1;
    int m_iSpeed = 0;
    int m_iSize = 0;
    int m_iModel = -1;
    int m_bGroundCheck = 0;

    // Members to controls (false) or back (true).
    void DoDataExchange(bool save);
    // The scroll arithmetic, shared by both bars: a page is a tenth of lo + hi.
    static int ScrollTo(platform::ScrollCode code, int pos, int thumb, int lo, int hi);

protected:
    void on_init() override;
    void on_command(int id) override;
    void on_hscroll(int id, platform::ScrollCode code, int thumb) override;
    bool on_ok() override;

    // The file-open dialog; tests answer in its place.
    virtual std::optional<std::string> ChooseBitmapFile();

private:
    void OnButtonTexFile();
    void OnRadioSolid();
    void OnRadioTexture();
    void EnableTexControls(bool enable);
    void EnableSolidControls(bool enable);
    void EnableBmpFileControls(bool enable);
    void EnableGroundControl(bool enable);

    int RadioIndex(int first, int count) const;
    void SetRadio(int first, int count, int index);

    platform::Profile* m_pProfile = nullptr;
};

// Runs the dialog on the stored values and stores them again on OK only; when that fails
// the dialog says so and stays open (dialog.save_failed()). parent: an X window to stay
// above, or 0. Returns the dialog's result (platform::kIdOk, ...).
int DoConfig(platform::Profile& profile, CSaverDlg& dialog, uintptr_t parent);
