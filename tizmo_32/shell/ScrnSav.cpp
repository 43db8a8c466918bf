/*
 * Runs either a saver window or its settings dialog on the platform layer. RunSaver makes the
 * window through the virtual CreateSaverWindow, installs IdleAction as the loop's idle step and
 * stays in the loop until a Close event ends it; RunConfig shows the dialog instead. The idle step
 * measures the time since LastTick and has the window draw a new picture once Delay seconds have
 * passed. Running is the flag both sides share: input or a close sets it to 0, and the idle step
 * reads it after drawing.
 */
#include "shell/ScrnSav.h"

#include "shell/Resources.h"
#include "shell/Settings.h"

#include "platform/file.h"
#include "platform/monitors.h"
#include "platform/profile.h"
#include "platform/time.h"

#include <algorithm>
#include <cstdio>

namespace tizmo {

// --- window

TScrnSavWindow::TScrnSavWindow(TScrnSavApp& app, platform::Display& display, std::string title)
    : m_app(app)
    , m_display(display)
    , m_title(std::move(title))
{
}

TScrnSavWindow::~TScrnSavWindow() = default; // the platform shows the pointer again with the window gone

bool TScrnSavWindow::Create(platform::WindowSpec window_spec, std::string* error)
{
    window_spec.title = m_title;
    if (window_spec.class_name.empty())
        window_spec.class_name = ClassName();
    m_window = m_display.create_window(window_spec, error);
    if (!m_window)
        return false;
    m_window->set_event_handler([this](const platform::Event& e) { HandleEvent(e); });
    // m_views is declared after m_window, so the views are destroyed before the window they are
    // children of.
    m_views = platform::create_monitor_views(m_display, *m_window, false);
    for (auto& view : m_views) {
        platform::Window* v = view.get();
        // Input reaches the window; a view only asks to be drawn again.
        v->set_event_handler([this, v](const platform::Event& e) {
            if (e.type == platform::EventType::Expose) {
                Paint(*v);
                v->flush();
            }
        });
    }
    // Called here and not from the constructor, where a virtual call would not reach a derived
    // class's SetupWindow or Paint. The window and its views must exist by now.
    SetupWindow();
    return true;
}

// The pointers stay owned by this object. The list is empty until Create has made a window.
std::vector<platform::Window*> TScrnSavWindow::Views() const
{
    std::vector<platform::Window*> views;
    for (const auto& view : m_views)
        views.push_back(view.get());
    if (views.empty() && m_window)
        views.push_back(m_window.get());
    return views;
}

void TScrnSavWindow::SetupWindow()
{
    // The reference for HandleEvent: a MouseMove that reports this same position does not end the
    // saver.
    StartPos = m_display.pointer_position();
    m_window->fill({0, 0, m_window->size().width, m_window->size().height}, 0);
    for (platform::Window* view : Views()) {
        view->fill({0, 0, view->size().width, view->size().height}, 0);
        Paint(*view);
        view->flush();
    }
    m_window->flush();
}

// Running drops at once, so a picture being drawn can stop early; the loop itself ends in the
// Close branch of HandleEvent.
void TScrnSavWindow::Quit()
{
    Running = 0;
    if (m_window)
        m_window->request_close();
}

// The mask drops the low four bits before comparing, so 0xF142 counts as 0xF140.
bool TScrnSavWindow::SysCommand(unsigned command)
{
    // No second saver is started over this one.
    return (command & 0xFFF0) == kScScreenSave;
}

// Close and Expose are handled for every kind of window; only then does the kind decide which
// input may end the saver.
void TScrnSavWindow::HandleEvent(const platform::Event& e)
{
    using platform::EventType;
    if (e.type == EventType::Close) {
        Running = 0;
        m_display.loop().quit(0);
        return;
    }
    if (e.type == EventType::Expose) {
        // With views the window shows only the black between them.
        if (m_views.empty())
            Paint(*m_window);
        else
            m_window->fill(e.area, 0);
        m_window->flush();
        return;
    }
    switch (m_window->kind()) {
    case platform::WindowKind::Child: // the host owns the input
        return;
    case platform::WindowKind::Normal: // a window for trying the saver: Escape ends it
        if (e.type == EventType::KeyDown && e.key == platform::key::Escape)
            Quit();
        return;
    case platform::WindowKind::FullScreen:
        break;
    }
    switch (e.type) {
    case EventType::MouseMove:
        if (e.position.x != StartPos.x || e.position.y != StartPos.y)
            Quit();
        break;
    case EventType::ButtonDown:
    case EventType::KeyDown:
    case EventType::Deactivate:
    case EventType::MonitorsChanged:
        Quit();
        break;
    default:
        break;
    }
}

// --- dialog

TScrnSavDlg::TScrnSavDlg(platform::DialogTemplate dialog_template)
    : platform::Dialog(std::move(dialog_template))
{
}

void TScrnSavDlg::on_init()
{
    TizmoSettings s = ReadSettings(SettingsProfile());
    set_text(kIdDelay, std::to_string(s.Delay));
    set_text(kIdZmax, std::to_string(s.Zmax));
    set_text(kIdZmin, std::to_string(s.Zmin));
    set_checked(kIdShowName, s.Name != 0);
}

bool TScrnSavDlg::on_ok()
{
    TizmoSettings s = SettingsFromDialog(text(kIdDelay), text(kIdZmax), text(kIdZmin), checked(kIdShowName));
    platform::Profile profile = SettingsProfile();
    std::string error;
    // A failed write may leave the error empty; the file's path then serves as the reason.
    if (!WriteSettings(profile, s, &error)) {
        if (error.empty())
            error = "cannot write " + platform::path_text(profile.file());
        return report_save_failure("The settings could not be saved: " + error);
    }
    return true;
}

void TScrnSavDlg::on_command(int id)
{
    if (id == kIdCredits)
        CmCredits();
}

void TScrnSavDlg::CmCredits()
{
    platform::Dialog credits(CreditsTemplate());
    run_child(credits);
}

// --- application

TScrnSavApp::TScrnSavApp(std::string name)
    : Ticks(platform::tick_count)
    , m_name(std::move(name))
{
}

TScrnSavApp::~TScrnSavApp() = default;

// Returns 0 without a dialog or when nothing failed to save, 1 after a failed save, -1 for a
// negative dialog result. save_failed() has to be read before the dialog is destroyed.
int TScrnSavApp::RunConfig(uintptr_t owner)
{
    ConfigMode = 1;
    ConfigDialog = CreateConfigDialog();
    if (!ConfigDialog)
        return 0;
    int result = ConfigDialog->run_modal(owner);
    bool saved = !ConfigDialog->save_failed();
    ConfigDialog.reset();
    if (result < 0)
        return -1;
    return saved ? 0 : 1;
}

std::unique_ptr<TScrnSavWindow> TScrnSavApp::CreateSaverWindow(platform::Display& display)
{
    return std::make_unique<TScrnSavWindow>(*this, display, "");
}

bool TScrnSavApp::InitMainWindow(platform::Display& display, const platform::WindowSpec& window_spec, std::string* error)
{
    ConfigMode = 0;
    SaverWindow = CreateSaverWindow(display);
    if (!SaverWindow || !SaverWindow->Create(window_spec, error))
        return false;
    // The first picture is thus due a full Delay after the window is up.
    LastTick = Ticks();
    return true;
}

int TScrnSavApp::IdleAction()
{
    if (ConfigMode || !SaverWindow)
        return platform::Loop::kNoIdleWish;
    // Widened before multiplying, since a large Delay times 1000 would overflow an int.
    const long long due = static_cast<long long>(std::max(Delay, 0)) * 1000;
    // Unsigned subtraction stays right when the tick count wraps: 5 - 0xFFFFFFFB gives 10.
    uint32_t elapsed = Ticks() - LastTick;
    if (elapsed > due) {
        SaverWindow->NewPicture();
        // Read again after drawing, so the time spent on a slow picture does not shorten its
        // display.
        LastTick = Ticks();
        elapsed = 0;
        // NewPicture may pump events while it draws, so the window can have been told to quit
        // meanwhile.
        if (!SaverWindow->Running)
            return platform::Loop::kNoIdleWish;
    }
    // Sleep until the first millisecond after the picture is due, at most a minute at a
    // time, instead of polling the tick count.
    long long wait = due - elapsed + 1;
    // With Delay 10 and 3000 ms elapsed this is 10000 - 3000 + 1 = 7001. The extra 1 matches the
    // strict comparison above.
    return static_cast<int>(std::clamp<long long>(wait, 0, 60000));
}

int TScrnSavApp::RunSaver(platform::Display& display, const platform::WindowSpec& window_spec, std::string* error)
{
    if (!InitMainWindow(display, window_spec, error))
        return 1;
    platform::Loop& loop = display.loop();
    loop.set_idle([this] { return IdleAction(); });
    int code = loop.run();
    // The idle step captures this object and uses SaverWindow, so it is removed before the window
    // goes.
    loop.set_idle(nullptr);
    SaverWindow.reset();
    return code;
}

} // namespace tizmo
