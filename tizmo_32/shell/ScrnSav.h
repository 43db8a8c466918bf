// The generic screen-saver layer: the application with its mode choice and idle clock,
// the saver window that closes on input, and the configuration dialog.
#pragma once

#include "platform/dialog.h"
#include "platform/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tizmo {

class TScrnSavApp;

constexpr unsigned kScScreenSave = 0xF140;

class TScrnSavWindow {
public:
    TScrnSavWindow(TScrnSavApp& app, platform::Display& display, std::string title);
    virtual ~TScrnSavWindow();
    TScrnSavWindow(const TScrnSavWindow&) = delete;
    TScrnSavWindow& operator=(const TScrnSavWindow&) = delete;

    virtual std::string ClassName() const { return "TIZMO ScreenSaverClass (32)"; }
    // Makes the window (full screen unless `window_spec` says otherwise) and sets it up.
    bool Create(platform::WindowSpec window_spec, std::string* error);
    virtual void NewPicture() {}
    void Quit();
    // A system command; true when it was swallowed.
    bool SysCommand(unsigned command);

    platform::Window* window() { return m_window.get(); }
    // Where the pictures go: one view per monitor of a full-screen window, else the
    // window itself.
    std::vector<platform::Window*> Views() const;
    platform::Display& display() { return m_display; }
    const std::string& title() const { return m_title; }

    platform::Point StartPos;
    int Running = 1;

protected:
    virtual void SetupWindow();
    virtual void Paint(platform::Window& /*view*/) {}
    void HandleEvent(const platform::Event& event);

    TScrnSavApp& m_app;
    platform::Display& m_display;
    std::string m_title;
    std::unique_ptr<platform::Window> m_window;
    std::vector<std::unique_ptr<platform::Window>> m_views; // children of m_window, one per monitor
};

class TScrnSavDlg : public platform::Dialog {
public:
    explicit TScrnSavDlg(platform::DialogTemplate dialog_template);

protected:
    void on_init() override;
    bool on_ok() override;
    void on_command(int id) override;
    void CmCredits();
};

class TScrnSavApp {
public:
    explicit TScrnSavApp(std::string name);
    virtual ~TScrnSavApp();

    // Dialog mode, owned by window `owner` (0: none): the dialog's end code, or -1 when it
    // could not be shown.
    int RunConfig(uintptr_t owner = 0);
    // Saver mode: makes the window and runs the loop until it closes. Exit code.
    int RunSaver(platform::Display& display, const platform::WindowSpec& window_spec, std::string* error);

    // The main-window creation step and one idle step (milliseconds the loop may sleep).
    bool InitMainWindow(platform::Display& display, const platform::WindowSpec& window_spec, std::string* error);
    int IdleAction();

    virtual std::unique_ptr<TScrnSavWindow> CreateSaverWindow(platform::Display& display);
    virtual std::unique_ptr<TScrnSavDlg> CreateConfigDialog() { return nullptr; }

    const std::string& name() const { return m_name; }

    int ConfigMode = 0;
    std::unique_ptr<TScrnSavDlg> ConfigDialog;
    std::unique_ptr<TScrnSavWindow> SaverWindow;
    int Delay = 10;
    uint32_t LastTick = 0;
    // The tick count; tests replace it.
    std::function<uint32_t()> Ticks;

private:
    std::string m_name;
};

} // namespace tizmo
