#pragma once

// The Wayland backend: one connection to the compositor, a layer-shell surface per output
// for the full-screen saver (a fullscreen xdg_toplevel where there is no layer shell), an
// xdg_toplevel for --window, wl_shm buffers with damage.

#include "platform/window.h"
#include "scale.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_pointer;
struct wl_keyboard;
struct wl_output;
struct wl_surface;
struct wl_buffer;
struct xdg_wm_base;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_layer_shell_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;

namespace platform::wayland {

class WaylandWindow;
class WaylandDisplay;
class Surface;

struct Output {
    WaylandDisplay* display = nullptr;
    uint32_t global = 0;
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    Rect logical;      // compositor space, from xdg_output (wl_output's mode without it)
    Size mode;         // pixels
    int scale = 1;
    uint32_t preferred = 0; // the fractional scale its surfaces were told, in 120ths; 0: none
    std::string name;  // the connector, "HEADLESS-1"
    bool started = false; // there when the display was opened
    // What the last complete description said: one that says the same again is no change.
    struct Described {
        Rect logical;
        Size mode;
        int scale = 0;
        friend bool operator==(const Described&, const Described&) = default;
    } described;
    SurfaceScale pixel_scale() const { return {scale, preferred}; }
};

class WaylandDisplay final : public platform::Display, public Loop::Source {
public:
    static std::unique_ptr<WaylandDisplay> open(std::string* error);
    ~WaylandDisplay() override;

    // Display
    Loop& loop() override { return m_loop; }
    std::string name() const override;
    Size screen_size() const override;
    std::vector<Rect> monitors() const override;
    Point pointer_position() const override { return m_pointer; }
    std::unique_ptr<platform::Window> create_window(const WindowSpec& window_spec, std::string* error) override;
    Image capture_screen(Rect) override { return {}; } // Wayland lets no client read the screen
    bool claim_instance(const std::string& name) override;
    bool instance_claimed(const std::string& name) override;
    void* native_display() const override { return m_display; }

    // Loop::Source
    int fd() const override;
    bool has_pending() override;
    void dispatch() override;

    // For the windows.
    wl_display* wl() const { return m_display; }
    wl_compositor* compositor() const { return m_compositor; }
    wl_shm* shm() const { return m_shm; }
    xdg_wm_base* wm_base() const { return m_wm_base; }
    zwlr_layer_shell_v1* layer_shell() const { return m_layer_shell; }
    // Both or neither: a fractional scale is only of use with a viewport to show it.
    wp_fractional_scale_manager_v1* fractional_scale() const { return m_viewporter ? m_fractional_scale : nullptr; }
    wp_viewporter* viewporter() const { return m_fractional_scale ? m_viewporter : nullptr; }
    const std::vector<std::unique_ptr<Output>>& outputs() const { return m_outputs; }
    // An output's place in screen coordinates, which are pixels: the logical positions
    // times the largest scale rounded up to a whole one (outputs of different scales
    // never overlap), from the union's corner; the size is the output's own pixels (a 2x
    // output: twice its logical size; a 1.5x one: its logical size times 1.5, rounded).
    Rect on_screen(const Output& output) const;
    void add(WaylandWindow* window) { m_windows.push_back(window); }
    void remove(WaylandWindow* window);
    WaylandWindow* find(uintptr_t id) const;
    bool has_pointer() const { return m_wl_pointer != nullptr; }
    bool pointer_known() const { return m_pointer_surface != nullptr; }
    // The pointer's screen position again after a surface's scale or place changed.
    void refresh_pointer();
    // Sends what is queued and waits until the compositor has answered all of it.
    bool roundtrip();
    // Ends the program when the connection broke.
    void check_connection();

    // Registry and seat callbacks.
    void on_global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
    void on_global_remove(uint32_t name);
    void on_output_done(Output& output);
    void on_seat_capabilities(uint32_t caps);
    void on_pointer_enter(uint32_t serial, wl_surface* surface, double x, double y);
    void on_pointer_leave(wl_surface* surface);
    void on_pointer_motion(double x, double y);
    void on_pointer_button(uint32_t button, uint32_t state);
    void on_key(uint32_t key, uint32_t state);
    void on_keyboard_enter(wl_surface* surface);
    void on_keyboard_leave(wl_surface* surface);

private:
    explicit WaylandDisplay(wl_display* display);
    void add_output(uint32_t name, uint32_t version);
    void monitors_changed();
    // The window whose surface this is, and that surface.
    WaylandWindow* owner(wl_surface* surface, Surface** found = nullptr) const;
    WaylandWindow* input_window() const;

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    wl_seat* m_seat = nullptr;
    wl_pointer* m_wl_pointer = nullptr;
    wl_keyboard* m_keyboard = nullptr;
    xdg_wm_base* m_wm_base = nullptr;
    zxdg_output_manager_v1* m_output_manager = nullptr;
    zwlr_layer_shell_v1* m_layer_shell = nullptr;
    wp_viewporter* m_viewporter = nullptr;
    wp_fractional_scale_manager_v1* m_fractional_scale = nullptr;
    std::vector<std::unique_ptr<Output>> m_outputs;
    bool m_started = false; // outputs seen at start are the layout; later changes end a saver
    std::vector<WaylandWindow*> m_windows;
    wl_surface* m_pointer_surface = nullptr;
    wl_surface* m_keyboard_surface = nullptr;
    Point m_pointer;        // screen coordinates
    double m_pointer_x = 0, m_pointer_y = 0; // on m_pointer_surface, logical
    bool m_alt = false;
    std::map<std::string, int> m_claims; // instance name -> its lock file
    Loop m_loop;
};

// One wl_surface with its role, its picture in memory and the shm buffers it is shown
// through: what a blit changes lands in the picture and is copied, damaged rectangles
// only, into a buffer the compositor has released.
class Surface {
public:
    enum class Role { Layer, Fullscreen, Toplevel };
    Surface(WaylandDisplay& display, WaylandWindow& window, Role role, Output* output);
    ~Surface();
    // Sends the role's request and waits for the first configure; false with the reason.
    // With `gl` the surface gets no shm buffers: an EGL context draws on it.
    bool start(Size requested, const std::string& title, const std::string& app_id, bool gl, std::string* error);

    Size size() const { return m_size; } // pixels
    Point origin() const;
    // Surface-local coordinates (logical) to screen pixels.
    Point to_screen(double x, double y) const;
    // False while the compositor is still to tell this surface its fractional scale.
    bool scale_known() const { return !m_fractional || m_scale.fractional != 0; }
    // The window's layout is handed out: a later fractional scale keeps the pixel size.
    void settle();
    Output* output() const { return m_output; }
    wl_surface* surface() const { return m_surface; }
    Image& picture() { return m_picture; }
    void damage(Rect area);
    // Shows the damage now when a buffer is free, else when one is released.
    void commit();

    // Protocol callbacks.
    void on_configure(uint32_t serial, int width, int height);
    void on_closed();
    void on_release(wl_buffer* buffer);
    void on_preferred_scale(uint32_t scale);

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        uint32_t* pixels = nullptr;
        bool busy = false;
        std::vector<Rect> stale; // shown in another buffer since this one was last drawn
    };
    bool make_buffers(std::string* error);
    void free_buffers();
    // The buffer scale and viewport for the logical size; the pixel size they give.
    Size apply_scale();
    // New pixel size: new buffers, once per change, and the window told.
    void resize(Size size);

    WaylandDisplay& m_display;
    WaylandWindow& m_window;
    Role m_role;
    Output* m_output;
    wl_surface* m_surface = nullptr;
    void* m_role_object = nullptr;  // zwlr_layer_surface_v1 or xdg_surface
    void* m_toplevel = nullptr;     // xdg_toplevel
    bool m_configured = false;
    bool m_closed = false;
    bool m_gl = false;
    bool m_settled = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Size m_size;         // pixels
    Size m_pending_size; // logical, from the configure
    Size m_logical;      // logical, applied
    Point m_origin;      // screen coordinates, once settled
    SurfaceScale m_scale;
    wp_fractional_scale_v1* m_fractional = nullptr;
    wp_viewport* m_viewport = nullptr;
    Image m_picture;
    std::vector<Rect> m_damage;
    bool m_commit_posted = false;
    int m_pool_fd = -1;
    void* m_pool_data = nullptr;
    size_t m_pool_size = 0;
    Buffer m_buffers[3];
};

class WaylandWindow final : public platform::Window {
public:
    static std::unique_ptr<platform::Window> create(WaylandDisplay& display, const WindowSpec& window_spec,
                                                    std::string* error);
    ~WaylandWindow() override;

    Size size() const override { return m_size; }
    WindowKind kind() const override { return m_spec.kind; }
    void blit(const ImageView& image, Rect src, Rect dst, bool smooth = false) override;
    void fill(Rect area, uint32_t rgb) override;
    void flush() override;
    Point pointer_position() const override;
    void set_pointer_position(Point) override {} // a Wayland client cannot move the pointer
    void request_close() override;
    uintptr_t native_id() const override { return reinterpret_cast<uintptr_t>(this); }
    void* native_surface() const override;
    Point screen_origin() const override { return m_origin; }

    const std::vector<std::unique_ptr<Surface>>& surfaces() const { return m_surfaces; }
    void send(const Event& event) { deliver(event); }
    void close_once();
    void resized(Size size);

private:
    WaylandWindow(WaylandDisplay& display, const WindowSpec& window_spec);
    bool make(std::string* error);
    // Surfaces drawn on with the offset from window to surface coordinates.
    template <class Fn> void each_target(Rect area, Fn fn);

    WaylandDisplay& m_display;
    WindowSpec m_spec;
    Size m_size;
    Point m_origin;                 // screen coordinates of the window's top-left corner
    std::vector<std::unique_ptr<Surface>> m_surfaces; // owned: a full-screen or an ordinary window
    Surface* m_view = nullptr;      // a view: the surface of its output, owned by the full-screen window
    bool m_closed = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform::wayland
