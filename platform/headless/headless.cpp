/*
 * Simulates a window system in memory: drawing lands in an Xrgb32 image, and injected events are
 * posted to the display's loop, so a handler sees them only once that loop runs. The caller owns
 * each window a display creates, while the display lists raw pointers and the window points back;
 * the window's destructor cuts both links through forget().
 */
#include "platform/headless.h"

#include "platform/monitors.h"

#include <algorithm>

namespace platform {

HeadlessWindow::HeadlessWindow(Loop& loop, WindowSpec window_spec, Size size)
    : m_loop(loop)
    , m_spec(std::move(window_spec))
    , m_image(std::max(size.width, 1), std::max(size.height, 1), PixelFormat::Xrgb32)
{
}

HeadlessWindow::~HeadlessWindow()
{
    *m_alive = false;
    if (m_display)
        m_display->forget(this);
}

void HeadlessWindow::blit(const ImageView& image, Rect src, Rect dst, bool smooth)
{
    platform::blit(image, src, m_image, dst, smooth);
    ++m_blits;
}

void HeadlessWindow::fill(Rect area, uint32_t rgb)
{
    // Clips to the image: x = -5 with width 20 on a 100-pixel row gives x0 = 0 and x1 = 15. The
    // sums are made in long long so a huge width cannot overflow int.
    int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    int x1 = std::min<long long>((long long)area.x + area.width, m_image.width());
    int y1 = std::min<long long>((long long)area.y + area.height, m_image.height());
    // An area wholly off one side can leave x1 below x0; the max then makes the range empty
    // instead of reversed.
    for (int y = y0; y < y1; ++y)
        std::fill(m_image.row32(y) + x0, m_image.row32(y) + std::max(x0, x1), rgb & 0xffffff);
}

Point HeadlessWindow::pointer_position() const
{
    return m_display ? m_display->pointer_position() : m_pointer;
}

void HeadlessWindow::set_pointer_position(Point screen)
{
    // The window's own copy is what pointer_position() returns once forget() has cleared
    // m_display.
    m_pointer = screen;
    if (m_display)
        m_display->set_pointer_position(screen);
}

void HeadlessWindow::inject(const Event& event)
{
    // The queued call may outlive the window, so it tests this flag before it touches `this`.
    std::weak_ptr<bool> alive = m_alive;
    m_loop.post([this, alive, event] {
        auto a = alive.lock();
        if (a && *a)
            deliver(event);
    });
}

void HeadlessWindow::resize(Size size)
{
    m_image = Image(size.width, size.height, PixelFormat::Xrgb32);
    Event resized;
    resized.type = EventType::Resize;
    resized.size = size;
    inject(resized);
}

void HeadlessWindow::request_close()
{
    Event close;
    close.type = EventType::Close;
    inject(close);
}

HeadlessDisplay::HeadlessDisplay(Size screen)
    : m_screen(screen)
{
}

std::unique_ptr<Window> HeadlessDisplay::create_window(const WindowSpec& window_spec, std::string* error)
{
    Size size = window_spec.kind == WindowKind::FullScreen ? m_screen : window_spec.size;
    // A child takes its size from a non-empty area, otherwise from the spec's size.
    if (window_spec.kind == WindowKind::Child && !window_spec.area.empty())
        size = {window_spec.area.width, window_spec.area.height};
    if (size.width <= 0 || size.height <= 0) {
        if (error)
            *error = "cannot create a window of " + std::to_string(size.width) + " x " +
                std::to_string(size.height) + " pixels";
        return nullptr;
    }
    auto window = std::make_unique<HeadlessWindow>(m_loop, window_spec, size);
    window->m_display = this;
    m_windows.push_back(window.get());
    return window;
}

void HeadlessDisplay::forget(HeadlessWindow* window)
{
    std::erase(m_windows, window);
    if (window)
        window->m_display = nullptr;
}

std::vector<Rect> HeadlessDisplay::monitors() const
{
    return arrange_monitors(m_monitors, m_screen);
}

Image HeadlessDisplay::capture_screen(Rect area)
{
    Image out(area.width, area.height, PixelFormat::Xrgb32);
    if (!m_desktop.empty() && !out.empty())
        platform::blit(m_desktop.view(), area, out, {0, 0, area.width, area.height});
    return out;
}

bool HeadlessDisplay::claim_instance(const std::string& name)
{
    if (std::find(m_claims.begin(), m_claims.end(), name) != m_claims.end())
        return true;
    // A name is stored once; claiming it again also succeeds.
    m_claims.push_back(name);
    return true;
}

std::unique_ptr<Display> Display::open_headless(Size screen)
{
    return std::make_unique<HeadlessDisplay>(screen);
}

} // namespace platform
