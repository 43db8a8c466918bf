#pragma once

#include "platform/window.h"

#include <string>
#include <vector>

namespace platform {

// A window that is an image in memory. Tests inject input and look at what was drawn.
class HeadlessWindow : public Window {
public:
    HeadlessWindow(Loop& loop, WindowSpec window_spec, Size size);
    ~HeadlessWindow() override;

    Size size() const override { return {m_image.width(), m_image.height()}; }
    WindowKind kind() const override { return m_spec.kind; }
    void blit(const ImageView& image, Rect src, Rect dst, bool smooth = false) override;
    void fill(Rect area, uint32_t rgb) override;
    void flush() override {}
    // The display's one pointer (the window's own when made without a display).
    Point pointer_position() const override;
    void set_pointer_position(Point screen) override;
    void request_close() override;
    uintptr_t native_id() const override { return 0; }

    const Image& contents() const { return m_image; } // Xrgb32
    const WindowSpec& window_spec() const { return m_spec; }
    // Queued like real input: the event reaches the handler from the loop (run or pump).
    void inject(const Event& event);
    // As a host resizing its window: a black picture of the new size, then a Resize event.
    void resize(Size size);
    int blit_count() const { return m_blits; }

private:
    Loop& m_loop;
    WindowSpec m_spec;
    Image m_image;
    Point m_pointer;
    int m_blits = 0;
    // Events still queued for a window that is gone must not reach it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    friend class HeadlessDisplay;
    class HeadlessDisplay* m_display = nullptr;
};

class HeadlessDisplay : public Display {
public:
    explicit HeadlessDisplay(Size screen = {1920, 1080});

    Loop& loop() override { return m_loop; }
    Size screen_size() const override { return m_screen; }
    // The monitors as the server would report them (arranged as on X11); none: the whole
    // screen is one.
    std::vector<Rect> monitors() const override;
    void set_monitors(std::vector<Rect> reported) { m_monitors = std::move(reported); }
    Point pointer_position() const override { return m_pointer; }
    void set_pointer_position(Point p) { m_pointer = p; }
    std::unique_ptr<Window> create_window(const WindowSpec& window_spec, std::string* error) override;
    // The screen "behind" the windows: set it to give capture_screen something to copy.
    Image& desktop() { return m_desktop; }
    Image capture_screen(Rect area) override;
    bool claim_instance(const std::string& name) override;
    void* native_display() const override { return nullptr; }
    // None unless set: a test's display that others share by name.
    std::string name() const override { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }

    // The windows made so far that still exist, oldest first.
    const std::vector<HeadlessWindow*>& windows() const { return m_windows; }
    void forget(HeadlessWindow* window);

private:
    Loop m_loop;
    Size m_screen;
    Point m_pointer;
    Image m_desktop;
    std::vector<Rect> m_monitors;
    std::vector<HeadlessWindow*> m_windows;
    std::vector<std::string> m_claims;
    std::string m_name;
};

} // namespace platform
