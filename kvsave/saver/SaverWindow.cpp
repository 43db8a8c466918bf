#include "saver/SaverWindow.h"

#include "scene/KvsaveDoc.h"

#include "platform/monitors.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace kvsave {

SaverWindow::SaverWindow(platform::Display& display, std::unique_ptr<CKvsaveDoc> doc, int speed)
    : m_display(display), m_doc(std::move(doc)), m_speed(speed)
{
}

SaverWindow::~SaverWindow()
{
    // Comes first so that no timer can tick while the windows go. The handlers are cleared next
    // because they capture this object. After a failed Create there is no window, and the loop is
    // not told to quit.
    Destroy();
    for (auto& view : m_views)
        view->set_event_handler(nullptr);
    m_views.clear(); // children before their parent
    if (m_window) {
        m_window->set_event_handler(nullptr);
        m_window.reset();
    }
}

bool SaverWindow::Create(Kind kind, const platform::WindowSpec& window_spec, std::string* error)
{
    m_kind = kind;
    m_window = m_display.create_window(window_spec, error);
    if (!m_window)
        return false;
    // The reference point for the mouse threshold in OnEvent.
    m_pointerAtStart = m_display.pointer_position();
    m_window->set_event_handler([this](const platform::Event& e) { OnEvent(e); });

    const bool preview = kind == Kind::Preview;
    m_views = platform::create_monitor_views(m_display, *m_window, false);
    std::vector<platform::Window*> targets;
    for (auto& view : m_views)
        targets.push_back(view.get());
    if (targets.empty())
        targets.push_back(m_window.get());
    for (platform::Window* target : targets) {
        auto scene = std::make_unique<CSceneWnd>();
        scene->Attach(target, preview);
        // Full screen, each monitor plays the scene at its own size.
        platform::Size size = kind == Kind::FullScreen && m_views.empty() ? m_display.screen_size() : target->size();
        if (preview)
            size = {640, 480}; // played in the design size and stretched into the host's window
        scene->SetScene(m_doc.get(), size.width, size.height);
        scene->Paint();
        if (target != m_window.get()) {
            // The raw pointer stays valid when m_scenes grows, since only the owning unique_ptr
            // moves, not the scene.
            CSceneWnd* s = scene.get();
            target->set_event_handler([this, s](const platform::Event& e) {
                if (e.type == platform::EventType::Expose && !m_closing)
                    s->Paint();
            });
        }
        m_scenes.push_back(std::move(scene));
    }

    platform::Loop& loop = m_display.loop();
    // Speed 1 asks for 100 ms and speed 50 for 51 ms; speed 100 asks for 1 ms and is raised to 10.
    // The other kinds use the frame timer, which paces by speed itself.
    if (preview)
        m_previewTimer = loop.start_timer(std::chrono::milliseconds(std::max(PreviewInterval(), kMinTimerMs)),
                                          [this] { Tick(); });
    else
        m_frameTimer.Start(loop, m_speed, [this] { Tick(); });
    return true;
}

void SaverWindow::Tick()
{
    // Each view recomposes and copies its own dirty rectangles.
    for (auto& scene : m_scenes)
        scene->Tick();
}

void SaverWindow::Destroy()
{
    if (m_closing)
        return;
    // Set before anything is freed, so a repeated call or a late event returns early. The timers
    // stop before the document goes because the scenes were set up with a plain pointer to it.
    m_closing = true;
    m_frameTimer.Stop();
    if (m_previewTimer >= 0) {
        m_display.loop().stop_timer(m_previewTimer);
        m_previewTimer = -1;
    }
    if (m_doc) {
        m_doc->DeleteContents();
        m_doc.reset();
    }
    // The scenes stay in m_scenes, so Scene and the pointers held by the view handlers remain
    // valid until this object goes.
    for (auto& scene : m_scenes) {
        scene->Detach();
        scene->Destroy();
    }
    // The window itself goes with this object: Destroy may run inside its event handler.
    if (m_window)
        m_display.loop().quit(0);
}

void SaverWindow::OnEvent(const platform::Event& event)
{
    using platform::EventType;
    if (m_closing)
        return;
    switch (event.type) {
    case EventType::Expose:
        // With views the window shows only the black between them.
        if (m_views.empty())
            m_scenes.front()->Paint();
        else
            m_window->fill(event.area, 0);
        return;
    case EventType::Resize:
        // A host's window (XScreenSaver's preview pane, say) changed size: the scene plays
        // again at the new size, with its background, buffer and dirty rectangles made
        // for it. A preview keeps the design size and stretches to the window anyway; the
        // monitors' views keep their sizes.
        if (m_views.empty() && m_kind != Kind::Preview && event.size.width > 0 && event.size.height > 0) {
            CSceneWnd& scene = *m_scenes.front();
            if (scene.GetSceneWidth() != event.size.width || scene.GetSceneHeight() != event.size.height) {
                scene.SetScene(m_doc.get(), event.size.width, event.size.height);
                scene.Paint();
            }
        }
        return;
    case EventType::Close:
        Destroy();
        return;
    case EventType::KeyDown:
        if (OwnsInput() || (m_kind == Kind::Windowed && event.key == platform::key::Escape))
            m_window->request_close();
        return;
    case EventType::ButtonDown:
    case EventType::Deactivate:
    case EventType::MonitorsChanged:
        if (OwnsInput())
            m_window->request_close();
        return;
    case EventType::MouseMove:
        if (OwnsInput() && (std::abs(event.screen_position.x - m_pointerAtStart.x) > kMouseThreshold ||
                            std::abs(event.screen_position.y - m_pointerAtStart.y) > kMouseThreshold))
            m_window->request_close();
        return;
    default:
        return;
    }
}

} // namespace kvsave
