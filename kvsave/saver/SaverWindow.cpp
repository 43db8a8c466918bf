#include "saver/SaverWindow.h"

#include "scene/KvsaveDoc.h"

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
    Destroy();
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
    m_pointerAtStart = m_display.pointer_position();
    m_window->set_event_handler([this](const platform::Event& e) { OnEvent(e); });

    const bool preview = kind == Kind::Preview;
    m_scene.Attach(m_window.get(), preview);
    platform::Size size = kind == Kind::FullScreen ? m_display.screen_size() : m_window->size();
    if (preview)
        size = {640, 480}; // played in the design size and stretched into the host's window
    m_scene.SetScene(m_doc.get(), size.width, size.height);
    m_scene.Paint();

    platform::Loop& loop = m_display.loop();
    if (preview)
        m_previewTimer = loop.start_timer(std::chrono::milliseconds(std::max(PreviewInterval(), kMinTimerMs)),
                                          [this] { m_scene.Tick(); });
    else
        m_frameTimer.Start(loop, m_speed, [this] { m_scene.Tick(); });
    return true;
}

void SaverWindow::Destroy()
{
    if (m_closing)
        return;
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
    m_scene.Detach();
    m_scene.Destroy();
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
        m_scene.Paint();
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
