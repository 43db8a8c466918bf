/*
 * Shows a saver's pictures on Wayland. A full-screen window owns one surface per output, an
 * ordinary window owns one, and a child window borrows a surface of its parent. Drawing goes into
 * a surface's picture in memory and marks damage; a commit posted to the loop then copies the
 * damaged parts into a shared memory buffer that the compositor does not hold. A surface must be
 * configured before it gets buffers, and full-screen surfaces are settled once their scales are
 * known. OpenGL windows bypass the picture, apart from a first black frame in some cases.
 */
#include "wayland.h"

#include "../src/blit_target.h"

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform::wayland {

namespace {

// Damage kept as a few rectangles; past this many they become their bounding box.
constexpr size_t kMostRects = 24;

// Callers that do not want the reason pass a null error, and the text is dropped.
void set_error(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Cuts r to the area from 0,0 to bounds, giving an empty rect when nothing is left. {-5, 10, 20,
// 10} in 100 x 100 becomes {0, 10, 15, 10}: the right edge comes from the uncut x, so the part off
// the left is lost, not shifted in. The sums are made in long long since x plus width may not fit
// an int.
Rect clip(Rect r, Size bounds)
{
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = int(std::min<long long>((long long)r.x + std::max(r.width, 0), bounds.width));
    int y1 = int(std::min<long long>((long long)r.y + std::max(r.height, 0), bounds.height));
    if (x0 >= x1 || y0 >= y1)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Only a new rect inside an old one is dropped; rects that merely overlap both stay. The 25th
// folds the list into one bounding box, which may cover unchanged pixels too. That costs some
// copying but shows nothing wrong, as the pixels come from the complete picture.
void add_rect(std::vector<Rect>& rects, Rect r)
{
    for (const Rect& have : rects)
        if (r.x >= have.x && r.y >= have.y && r.right() <= have.right() && r.bottom() <= have.bottom())
            return; // already inside
    rects.push_back(r);
    if (rects.size() <= kMostRects)
        return;
    Rect all = rects[0];
    for (const Rect& q : rects) {
        int x0 = std::min(all.x, q.x), y0 = std::min(all.y, q.y);
        int x1 = std::max(all.right(), q.right()), y1 = std::max(all.bottom(), q.bottom());
        all = {x0, y0, x1 - x0, y1 - y0};
    }
    rects.assign(1, all);
}

void layer_configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t width, uint32_t height)
{
    static_cast<Surface*>(data)->on_configure(serial, int(width), int(height));
}

void layer_closed(void* data, zwlr_layer_surface_v1*)
{
    static_cast<Surface*>(data)->on_closed();
}

// libwayland keeps the pointer to a listener and does not copy the table, so it must outlive the
// objects it is added to.
const zwlr_layer_surface_v1_listener kLayerListener = {layer_configure, layer_closed};

// The compositor has finished reading this buffer, so its pixels may be written again.
void buffer_release(void* data, wl_buffer* buffer)
{
    static_cast<Surface*>(data)->on_release(buffer);
}

const wl_buffer_listener kBufferListener = {buffer_release};

// The protocol counts the scale in 120ths: 180 means 1.5.
void preferred_scale(void* data, wp_fractional_scale_v1*, uint32_t scale)
{
    static_cast<Surface*>(data)->on_preferred_scale(scale);
}

const wp_fractional_scale_v1_listener kFractionalListener = {preferred_scale};

} // namespace

// ---- Surface

struct SurfaceListeners {
    // The -1, -1 tells on_configure() that this is the xdg_surface event, which ends a configure
    // sequence and must be acknowledged, and not the toplevel's, which only brings a size.
    static void xdg_configure(void* data, xdg_surface*, uint32_t serial)
    {
        auto* s = static_cast<Surface*>(data);
        s->on_configure(serial, -1, -1);
    }
};

Surface::Surface(WaylandDisplay& display, WaylandWindow& window, Role role, Output* output)
    : m_display(display)
    , m_window(window)
    , m_role(role)
    , m_output(output)
{
    // The output's scale is the starting value; on_preferred_scale() may replace it until
    // settle().
    if (output)
        m_scale = output->pixel_scale();
}

// Before settle() the place is worked out anew on each call, because scales may still be arriving;
// afterwards the stored one is returned.
Point Surface::origin() const
{
    if (!m_output)
        return {0, 0};
    if (m_settled)
        return m_origin; // every blit asks
    Rect r = m_display.on_screen(*m_output);
    return {r.x, r.y};
}

// Scales a point in logical units to pixels first and then adds origin(), which is in pixels
// already.
Point Surface::to_screen(double x, double y) const
{
    Point at = origin(), p = m_scale.to_pixels(x, y, m_size);
    return {at.x + p.x, at.y + p.y};
}

// A commit posted by damage() may still wait in the loop; with m_alive false it does nothing.
Surface::~Surface()
{
    *m_alive = false;
    // The order matters to the protocols: the toplevel goes before its xdg_surface, and the role,
    // viewport and scale objects go before the wl_surface they belong to.
    if (m_toplevel)
        xdg_toplevel_destroy(static_cast<xdg_toplevel*>(m_toplevel));
    if (m_role_object) {
        if (m_role == Role::Layer)
            zwlr_layer_surface_v1_destroy(static_cast<zwlr_layer_surface_v1*>(m_role_object));
        else
            xdg_surface_destroy(static_cast<xdg_surface*>(m_role_object));
    }
    if (m_viewport)
        wp_viewport_destroy(m_viewport);
    if (m_fractional)
        wp_fractional_scale_v1_destroy(m_fractional);
    if (m_surface)
        wl_surface_destroy(m_surface);
    free_buffers();
}

static void xdg_toplevel_configure_cb(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*);
static void xdg_toplevel_close_cb(void* data, xdg_toplevel*);

// The two null entries are configure_bounds and wm_capabilities, which exist from versions 4 and 5
// of xdg_wm_base. libwayland aborts on an event with a null handler, so binding such a version
// needs handlers here first.
static const xdg_toplevel_listener kToplevelListener = {xdg_toplevel_configure_cb, xdg_toplevel_close_cb, nullptr,
                                                        nullptr};
static const xdg_surface_listener kXdgSurfaceListener = {SurfaceListeners::xdg_configure};

// Creates the surface with its role and waits for the first configure, since the protocols allow
// no buffer before it. After a false return the destructor frees whatever was made.
bool Surface::start(Size requested, const std::string& title, const std::string& app_id, bool gl, std::string* error)
{
    m_surface = wl_compositor_create_surface(m_display.compositor());
    // This size stands if the compositor leaves the choice open by sending 0.
    m_pending_size = requested;
    if (wp_fractional_scale_manager_v1* manager = m_display.fractional_scale()) {
        m_fractional = wp_fractional_scale_manager_v1_get_fractional_scale(manager, m_surface);
        wp_fractional_scale_v1_add_listener(m_fractional, &kFractionalListener, this);
        m_viewport = wp_viewporter_get_viewport(m_display.viewporter(), m_surface);
    }
    if (m_role == Role::Layer) {
        auto* layer = zwlr_layer_shell_v1_get_layer_surface(m_display.layer_shell(), m_surface, m_output->output,
                                                            ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "savers");
        m_role_object = layer;
        zwlr_layer_surface_v1_add_listener(layer, &kLayerListener, this);
        zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // With all four edges anchored, a size of 0 x 0 asks the compositor to stretch the surface
        // over the output and to send the real size in configure.
        zwlr_layer_surface_v1_set_size(layer, 0, 0);
        // Over panels too: no other surface's exclusive zone moves it.
        zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
        zwlr_layer_surface_v1_set_keyboard_interactivity(layer, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    } else {
        auto* xs = xdg_wm_base_get_xdg_surface(m_display.wm_base(), m_surface);
        m_role_object = xs;
        xdg_surface_add_listener(xs, &kXdgSurfaceListener, this);
        auto* top = xdg_surface_get_toplevel(xs);
        m_toplevel = top;
        xdg_toplevel_add_listener(top, &kToplevelListener, this);
        xdg_toplevel_set_title(top, title.c_str());
        xdg_toplevel_set_app_id(top, app_id.c_str());
        if (m_role == Role::Fullscreen)
            xdg_toplevel_set_fullscreen(top, m_output->output);
    }
    // This commit carries no buffer; it is what makes the compositor send the first configure.
    wl_surface_commit(m_surface);
    // The callbacks run inside roundtrip() and set the two flags. The limit of 50 ends the wait
    // when neither event comes.
    for (int i = 0; i < 50 && !m_configured && !m_closed; ++i)
        if (!m_display.roundtrip()) {
            m_display.check_connection();
            break;
        }
    if (!m_configured) {
        set_error(error, m_closed ? "the Wayland compositor closed the saver's surface at once"
                                  : "the Wayland compositor did not configure the saver's surface");
        return false;
    }
    m_gl = gl;
    // A compositor tells a surface its fractional scale once it shows it: a full-screen
    // one, whose layout waits for that, is shown black until its EGL context swaps.
    if (gl && (!m_fractional || m_role == Role::Toplevel))
        return true; // shown with the first swap of its EGL context
    // m_size was set by on_configure() during the wait, so the buffers get the configured size,
    // not the requested one.
    if (!make_buffers(error))
        return false;
    damage({0, 0, m_size.width, m_size.height});
    // Shows the black picture at once. The commit that damage() posted then finds nothing to send,
    // unless more was drawn meanwhile.
    commit();
    return true;
}

// The serial 0 is a filler: for a toplevel size on_configure() returns before it acknowledges
// anything.
void xdg_toplevel_configure_cb(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    auto* s = static_cast<Surface*>(data);
    s->on_configure(0, width, height);
}

void xdg_toplevel_close_cb(void* data, xdg_toplevel*)
{
    static_cast<Surface*>(data)->on_closed();
}

// Takes both kinds of configure. For xdg surfaces the toplevel event only stores a size, and the
// xdg_surface event after it, with width -1, acknowledges and applies that size. A layer surface
// gets size and serial in one event and passes straight through.
void Surface::on_configure(uint32_t serial, int width, int height)
{
    if (m_role != Role::Layer && width >= 0) {
        // xdg_toplevel.configure: a size (0 for "choose"), applied by the xdg_surface configure
        if (width > 0 && height > 0)
            m_pending_size = {width, height};
        return;
    }
    if (m_role == Role::Layer) {
        if (width > 0 && height > 0)
            m_pending_size = {width, height};
        zwlr_layer_surface_v1_ack_configure(static_cast<zwlr_layer_surface_v1*>(m_role_object), serial);
    } else {
        xdg_surface_ack_configure(static_cast<xdg_surface*>(m_role_object), serial);
    }
    // Sizes come in logical units; the buffers are the output's own pixels.
    m_logical = {std::max(m_pending_size.width, 1), std::max(m_pending_size.height, 1)};
    Size size = apply_scale();
    bool first = !m_configured;
    m_configured = true;
    // The first size is only stored: start() makes the buffers afterwards, and a window still
    // being made needs no Resize event.
    if (first)
        m_size = size;
    else
        resize(size); // an ordinary window resized
}

// Reads m_logical, so a configure must have come first. Either setting is pending state, which
// takes effect with the next commit of the surface.
Size Surface::apply_scale()
{
    // With a viewport the buffer scale stays 1 and the compositor shows the buffer's
    // pixels over the logical size as they are, at any scale.
    if (m_viewport)
        wp_viewport_set_destination(m_viewport, m_logical.width, m_logical.height);
    else
        wl_surface_set_buffer_scale(m_surface, int(m_scale.in_120ths() / SurfaceScale::kDenominator));
    return m_scale.pixels(m_logical);
}

// m_size changes before make_buffers(), which reads it. With OpenGL there is no picture to
// replace, and only the window is told.
void Surface::resize(Size size)
{
    if (size == m_size)
        return;
    // New buffers, once per change, never per frame.
    m_size = size;
    if (!m_gl) {
        std::string ignored;
        make_buffers(&ignored);
        damage({0, 0, m_size.width, m_size.height});
    }
    m_window.resized(m_size);
}

void Surface::on_preferred_scale(uint32_t scale)
{
    // Once the layout is handed out the pixels stay: the viewport shows them at the new scale.
    if (m_settled || !m_scale.prefer(scale))
        return;
    if (m_output)
        m_output->preferred = m_scale.fractional;
    // Before the first configure there is no logical size to scale; on_configure() will use the
    // new scale by itself.
    if (m_configured)
        resize(apply_scale());
}

void Surface::settle()
{
    // This must come before m_settled is set, or origin() would just return the m_origin being
    // filled in here.
    m_origin = origin();
    // From here on scale events no longer change the pixels. The null passed below stands for no
    // live buffer: it only repeats the check in on_release(), in case the release came before
    // settling.
    m_settled = true;
    // The black frame a GL surface was first shown with goes once the compositor lets go of it.
    if (m_gl)
        on_release(nullptr);
}

// A close before the first configure only ends the wait in start(), which then fails; there is no
// running window yet to get a Close event.
void Surface::on_closed()
{
    m_closed = true;
    if (m_configured)
        m_window.close_once();
}

// Replaces the picture and the three buffers to fit m_size. After a failure m_pool_data is null,
// which keeps commit() from running, and the next free_buffers() closes the file.
bool Surface::make_buffers(std::string* error)
{
    free_buffers();
    Image old = std::move(m_picture);
    m_picture = Image(m_size.width, m_size.height, PixelFormat::Xrgb32);
    std::memset(m_picture.data(), 0, size_t(m_picture.stride()) * m_size.height);
    // The old picture stays at the top left in its own size: going from 800 x 600 to 1000 x 700
    // leaves the added strips black until something is drawn there.
    if (!old.empty()) {
        BlitTarget t {m_picture.row32(0), m_picture.width(), m_picture.height(), m_picture.stride()};
        blit_to(old.view(), {0, 0, old.width(), old.height()}, t, {0, 0, old.width(), old.height()}, false);
    }
    // One file holds the three buffers end to end. At 1920 x 1080 a row takes 7680 bytes and a
    // buffer 8294400, so they start at 0, 8294400 and 16588800 in a pool of 24883200.
    const size_t stride = size_t(m_size.width) * 4;
    const size_t one = stride * size_t(m_size.height);
    m_pool_size = one * 3;
    m_pool_fd = memfd_create("savers-shm", MFD_CLOEXEC);
    if (m_pool_fd < 0 || ftruncate(m_pool_fd, off_t(m_pool_size)) != 0) {
        set_error(error, std::string("cannot make shared memory for the picture: ") + std::strerror(errno));
        return false;
    }
    m_pool_data = mmap(nullptr, m_pool_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_pool_fd, 0);
    if (m_pool_data == MAP_FAILED) {
        // MAP_FAILED is not null, and the other methods test this pointer for null.
        m_pool_data = nullptr;
        set_error(error, std::string("cannot map shared memory for the picture: ") + std::strerror(errno));
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_display.shm(), m_pool_fd, int32_t(m_pool_size));
    for (int i = 0; i < 3; ++i) {
        Buffer& b = m_buffers[i];
        b.buffer = wl_shm_pool_create_buffer(pool, int32_t(one * i), m_size.width, m_size.height, int32_t(stride),
                                             WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(b.buffer, &kBufferListener, this);
        b.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(m_pool_data) + one * i);
        b.busy = false;
        // New buffers hold none of the picture yet, so the first commit of each copies all of it.
        b.stale.assign(1, Rect {0, 0, m_size.width, m_size.height});
    }
    wl_shm_pool_destroy(pool); // the buffers keep it
    return true;
}

// May be called at any stage and repeatedly, as each handle is put back to its empty value.
// commit() and on_release() take a null m_pool_data as the sign that there are no buffers.
void Surface::free_buffers()
{
    for (Buffer& b : m_buffers) {
        if (b.buffer)
            wl_buffer_destroy(b.buffer);
        b = Buffer();
    }
    if (m_pool_data)
        munmap(m_pool_data, m_pool_size);
    m_pool_data = nullptr;
    if (m_pool_fd >= 0)
        ::close(m_pool_fd);
    m_pool_fd = -1;
}

// The area is in surface pixels and may reach outside; only the part inside counts. Several calls
// in one turn share a single posted commit.
void Surface::damage(Rect area)
{
    Rect r = clip(area, m_size);
    if (r.empty())
        return;
    add_rect(m_damage, r);
    if (m_commit_posted)
        return;
    // What one turn of the loop draws goes to the compositor in one commit.
    m_commit_posted = true;
    // The surface may be destroyed before the loop gets to the callback, so the callback checks
    // m_alive before it touches any member.
    std::weak_ptr<bool> alive = m_alive;
    m_display.loop().post([this, alive] {
        auto a = alive.lock();
        if (a && *a) {
            m_commit_posted = false;
            commit();
        }
    });
}

// Each buffer has its own stale list, as it misses what was committed through the others. Once all
// are filled, if A carries r1 and B then carries r2, B copies both r1 and r2, and A must copy r2
// on its next turn.
void Surface::commit()
{
    if (m_damage.empty() || !m_configured || m_closed || !m_pool_data)
        return;
    Buffer* free = nullptr;
    for (Buffer& b : m_buffers)
        if (!b.busy) {
            free = &b;
            break;
        }
    if (!free)
        return; // the next release commits what is waiting
    // Joined before the copy, so that afterwards the buffer equals the picture.
    for (const Rect& r : m_damage)
        add_rect(free->stale, r);
    const size_t stride = size_t(m_size.width) * 4;
    for (const Rect& r : free->stale)
        for (int y = r.y; y < r.bottom(); ++y)
            std::memcpy(reinterpret_cast<uint8_t*>(free->pixels) + y * stride + size_t(r.x) * 4,
                        m_picture.row32(y) + r.x, size_t(r.width) * 4);
    free->stale.clear();
    for (Buffer& b : m_buffers)
        if (&b != free)
            for (const Rect& r : m_damage)
                add_rect(b.stale, r);
    wl_surface_attach(m_surface, free->buffer, 0, 0);
    // The compositor hears only of what changed since the last commit; the older stale parts are
    // already on the screen.
    for (const Rect& r : m_damage)
        wl_surface_damage_buffer(m_surface, r.x, r.y, r.width, r.height);
    wl_surface_commit(m_surface);
    // Until on_release() the compositor may be reading this buffer, and writing to it could show a
    // half-drawn frame. m_damage is cleared only on this path, so damage that found no free buffer
    // is kept.
    free->busy = true;
    m_damage.clear();
}

// With OpenGL the buffers only carried the black frame, and they go once the surface is settled
// and none is held. Otherwise the freed buffer takes the damage that commit() had to leave
// waiting.
void Surface::on_release(wl_buffer* buffer)
{
    bool busy = false;
    for (Buffer& b : m_buffers) {
        if (b.buffer == buffer)
            b.busy = false;
        busy = busy || b.busy;
    }
    if (m_gl) {
        if (m_settled && !busy && m_pool_data) {
            free_buffers();
            m_picture = Image();
        }
        return;
    }
    if (!m_damage.empty())
        commit();
}

// ---- WaylandWindow

WaylandWindow::WaylandWindow(WaylandDisplay& display, const WindowSpec& window_spec)
    : m_display(display)
    , m_spec(window_spec)
{
}

std::unique_ptr<platform::Window> WaylandWindow::create(WaylandDisplay& display, const WindowSpec& window_spec,
                                                        std::string* error)
{
    auto window = std::unique_ptr<WaylandWindow>(new WaylandWindow(display, window_spec));
    if (!window->make(error))
        return nullptr;
    return window;
}

bool WaylandWindow::make(std::string* error)
{
    // Each name stands in for the other when empty: with no title and the class name Saver, both
    // become Saver.
    const std::string title = m_spec.title.empty() ? m_spec.class_name : m_spec.title;
    const std::string app_id = m_spec.class_name.empty() ? title : m_spec.class_name;
    switch (m_spec.kind) {
    case WindowKind::Child: {
        // A view of a full-screen window: the surface on the output at that place.
        WaylandWindow* parent = m_display.find(m_spec.parent);
        // The view is found by place: the corner of the area must equal a surface's origin
        // exactly. m_view only points to the surface, which the parent goes on owning.
        if (parent)
            for (const auto& s : parent->surfaces())
                if (s->origin() == Point {m_spec.area.x, m_spec.area.y})
                    m_view = s.get();
        if (!m_view) {
            set_error(error, "a host's window is an X window: --root, --window-id and previews need --backend x11");
            return false;
        }
        m_origin = m_view->origin();
        m_size = m_spec.area.empty() ? m_view->size() : Size {m_spec.area.width, m_spec.area.height};
        m_display.add(this);
        return true;
    }
    case WindowKind::Normal: {
        auto s = std::make_unique<Surface>(m_display, *this, Surface::Role::Toplevel, nullptr);
        m_display.add(this);
        Size want {std::max(m_spec.size.width, 1), std::max(m_spec.size.height, 1)};
        if (!s->start(want, title, app_id, m_spec.opengl, error))
            return false;
        // Read after start(), as the compositor may have chosen another size and the scale turns
        // it into pixels.
        m_size = s->size();
        m_surfaces.push_back(std::move(s));
        return true;
    }
    case WindowKind::FullScreen:
        break;
    }
    // One full-screen saver per session: an idle daemon may start another while one runs.
    if (!m_display.claim_instance("full-screen")) {
        set_error(error, "a screen saver already runs on this Wayland display");
        return false;
    }
    m_display.add(this);
    // A layer surface can lie over panels and take the keyboard for itself; without the layer
    // shell, xdg fullscreen is the fallback.
    Surface::Role role = m_display.layer_shell() ? Surface::Role::Layer : Surface::Role::Fullscreen;
    for (const auto& output : m_display.outputs()) {
        auto s = std::make_unique<Surface>(m_display, *this, role, output.get());
        Surface* raw = s.get();
        m_surfaces.push_back(std::move(s));
        if (!raw->start({output->logical.width, output->logical.height}, title, app_id, m_spec.opengl, error)) {
            // One failed output drops the surfaces of the others too, rather than leave just some
            // of them covered.
            m_surfaces.clear();
            return false;
        }
    }
    // Where the fractional scale is offered, the sizes and places are known once each
    // surface was told its scale.
    auto scales_known = [&] {
        return std::all_of(m_surfaces.begin(), m_surfaces.end(), [](const auto& s) { return s->scale_known(); });
    };
    // At most ten roundtrips: if the compositor stays silent, the surfaces settle with the scale
    // they have.
    for (int i = 0; i < 10 && !scales_known(); ++i)
        if (!m_display.roundtrip()) {
            m_display.check_connection();
            break;
        }
    for (const auto& s : m_surfaces)
        s->settle();
    m_size = m_display.screen_size();
    // The saver takes the pointer's place now as where it starts: wait for the enter the
    // compositor sends once the surfaces are shown.
    for (int i = 0; i < 10 && m_display.has_pointer() && !m_display.pointer_known(); ++i)
        m_display.roundtrip();
    m_display.refresh_pointer();
    return true;
}

// The window leaves the display before its surfaces go, so that a lookup there cannot find it half
// destroyed. libwayland queues requests, and the flush sends the destroy requests now.
WaylandWindow::~WaylandWindow()
{
    *m_alive = false;
    m_display.remove(this);
    m_surfaces.clear();
    wl_display_flush(m_display.wl());
}

void* WaylandWindow::native_surface() const
{
    if (m_view)
        return m_view->surface();
    // A full-screen window on several outputs draws on its views.
    return m_surfaces.size() == 1 ? m_surfaces[0]->surface() : nullptr;
}

// Calls fn for the surfaces that area touches, with each one's place inside the window, which fn
// subtracts to get surface pixels. With the window at 0,0 and outputs at x 0 and 1920, a rect from
// x 1900 to 2000 reaches both, with offsets 0 and 1920. The area is passed on uncut, so fn has to
// clip.
template <class Fn> void WaylandWindow::each_target(Rect area, Fn fn)
{
    if (m_spec.opengl)
        return; // EGL draws there
    if (m_spec.kind == WindowKind::Child) {
        // The full-screen window may be gone first.
        WaylandWindow* parent = m_display.find(m_spec.parent);
        if (!parent)
            return;
        // m_view is only compared until a living surface matches it, so a view whose window is
        // gone is not read. A child's coordinates start at the corner of its view, hence the zero
        // offset.
        for (const auto& s : parent->surfaces())
            if (s.get() == m_view)
                fn(*m_view, Point {0, 0});
        return;
    }
    for (const auto& s : m_surfaces) {
        Point offset {s->origin().x - m_origin.x, s->origin().y - m_origin.y};
        if (m_spec.kind == WindowKind::Normal)
            offset = {0, 0};
        Rect on {offset.x, offset.y, s->size().width, s->size().height};
        if (area.x < on.right() && on.x < area.right() && area.y < on.bottom() && on.y < area.bottom())
            fn(*s, offset);
    }
}

// A negative width or height runs left or up from dst and includes that pixel: x 10 with width -4
// covers pixels 7 to 10, so covered gets x 7 and width 4. The signs are kept in moved, since
// blit_to() takes the direction from them.
void WaylandWindow::blit(const ImageView& image, Rect src, Rect dst, bool smooth)
{
    Rect covered {dst.width < 0 ? dst.x + dst.width + 1 : dst.x, dst.height < 0 ? dst.y + dst.height + 1 : dst.y,
                  dst.width < 0 ? -dst.width : dst.width, dst.height < 0 ? -dst.height : dst.height};
    each_target(covered, [&](Surface& s, Point offset) {
        Image& picture = s.picture();
        BlitTarget target {picture.row32(0), picture.width(), picture.height(), picture.stride()};
        Rect moved {dst.x - offset.x, dst.y - offset.y, dst.width, dst.height};
        blit_to(image, src, target, moved, smooth);
        s.damage(blit_covers(moved, s.size()));
    });
}

void WaylandWindow::fill(Rect area, uint32_t rgb)
{
    if (area.empty())
        return;
    each_target(area, [&](Surface& s, Point offset) {
        Rect r = clip({area.x - offset.x, area.y - offset.y, area.width, area.height}, s.size());
        if (r.empty())
            return;
        Image& picture = s.picture();
        // The top byte of an Xrgb32 pixel carries no colour and is written as 0.
        for (int y = r.y; y < r.bottom(); ++y)
            std::fill_n(picture.row32(y) + r.x, r.width, rgb & 0xffffff);
        s.damage(r);
    });
}

// Commits now what the posted commits would send later. The area runs from -2^29 to 2^29 both
// ways, wide enough to touch the surfaces while its far edge still fits an int.
void WaylandWindow::flush()
{
    each_target({-(1 << 29), -(1 << 29), 1 << 30, 1 << 30}, [](Surface& s, Point) { s.commit(); });
    wl_display_flush(m_display.wl());
}

Point WaylandWindow::pointer_position() const
{
    return m_display.pointer_position();
}

// The event goes through the loop together with m_alive, which the destructor sets to false. Each
// call posts an event of its own, unlike close_once().
void WaylandWindow::request_close()
{
    Event close;
    close.type = EventType::Close;
    deliver_later(m_display.loop(), m_alive, close);
}

void WaylandWindow::close_once()
{
    // Posted, not sent inside the compositor's event: the handler may destroy this window.
    if (!m_closed)
        request_close();
    m_closed = true;
}

// Full-screen and child windows keep the size make() gave them. m_size is set before the handler
// runs, and Resize goes before Expose, so that the new size is known when the redraw is asked for.
void WaylandWindow::resized(Size size)
{
    if (m_spec.kind != WindowKind::Normal || size == m_size)
        return;
    m_size = size;
    Event e;
    e.type = EventType::Resize;
    e.size = size;
    deliver(e);
    Event expose;
    expose.type = EventType::Expose;
    expose.area = {0, 0, size.width, size.height};
    deliver(expose);
}

} // namespace platform::wayland
