#pragma once
// The saver window: plays a loaded scene in a full-screen window, a preview child of the
// host's window, a host's window (XScreenSaver) or an ordinary window, drives it with the
// animation timers and ends on user input where the saver owns the input.

#include "compositor/SceneWnd.h"
#include "saver/FrameTimer.h"

#include "platform/geometry.h"
#include "platform/loop.h"
#include "platform/window.h"

#include <memory>
#include <string>
#include <vector>

namespace kvsave {

class CKvsaveDoc;

// How far the pointer may drift before a full-screen saver takes it as the user's return.
constexpr int kMouseThreshold = 5;

class SaverWindow {
public:
    enum class Kind { FullScreen, Preview, Host, Windowed };

    SaverWindow(platform::Display& display, std::unique_ptr<CKvsaveDoc> doc, int speed);
    ~SaverWindow();
    SaverWindow(const SaverWindow&) = delete;
    SaverWindow& operator=(const SaverWindow&) = delete;

    // Makes the window (kind, parent and title from the caller), starts the scene and
    // its timer. False, with the reason in *error, when the window cannot be made.
    bool Create(Kind kind, const platform::WindowSpec& window_spec, std::string* error);
    // Stops the timer, frees the scene and tells the loop to quit; the window stays until
    // this object goes. Idempotent.
    void Destroy();

    // The scene of each view: one per monitor full screen, else the one of the window.
    const CSceneWnd& Scene(size_t view = 0) const { return *m_scenes.at(view); }
    size_t SceneCount() const { return m_scenes.size(); }
    platform::Window* Window() const { return m_window.get(); }
    // The preview timer's interval, 101 - speed ms, as asked; window timers fire no faster
    // than every kMinTimerMs, as Windows' own do, so a speed paces alike on both systems.
    int PreviewInterval() const { return 101 - m_speed; }
    static constexpr int kMinTimerMs = 10;

private:
    void OnEvent(const platform::Event& event);
    void Tick();
    bool OwnsInput() const { return m_kind == Kind::FullScreen; }

    platform::Display& m_display;
    std::unique_ptr<CKvsaveDoc> m_doc;
    int m_speed;
    Kind m_kind = Kind::FullScreen;
    std::unique_ptr<platform::Window> m_window;
    std::vector<std::unique_ptr<platform::Window>> m_views; // children of m_window, one per monitor
    std::vector<std::unique_ptr<CSceneWnd>> m_scenes;       // one per view, or one for m_window
    FrameTimer m_frameTimer;
    platform::Loop::TimerId m_previewTimer = -1;
    platform::Point m_pointerAtStart;
    bool m_closing = false;
};

} // namespace kvsave
