/*
 * Connects to a Wayland compositor and turns its callbacks into window events, screen geometry and
 * per-session instance locks. The listener functions at the top receive the protocol events and
 * hand them on through their data pointer to an Output or to the WaylandDisplay. Work starts in
 * open, which binds the globals, waits until the outputs are described and then adds the display
 * to the event loop as a source. Input finds its window by looking up the remembered focus surface
 * among the surfaces of m_windows. Output changes are held back during the start and later reach
 * full-screen windows as MonitorsChanged.
 */
#include "wayland.h"

#include "platform/monitors.h"
#include "platform/process.h"

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "wlr-layer-shell-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::wayland {

namespace {

// ---- listeners: each hands the event to the display or the output it belongs to

void output_geometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                     int32_t)
{
    auto* output = static_cast<Output*>(data);
    // With an xdg_output the position comes from xdg_output_position. A later geometry event must
    // not overwrite it, so this value serves only as the fallback.
    if (!output->xdg) {
        output->logical.x = x;
        output->logical.y = y;
    }
}

void output_mode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // An output may list modes that it is not using. Only the current one describes the picture,
    // so the others are skipped.
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output*>(data)->mode = {width, height};
}

void output_done(void* data, wl_output*)
{
    // Without xdg_output the logical size is the mode over the scale.
    auto* output = static_cast<Output*>(data);
    // Mode and scale arrive as separate events, so the division waits for done, when both are
    // known. A 3840x2160 mode at scale 2 gives a logical size of 1920x1080.
    if (!output->xdg)
        output->logical = {output->logical.x, output->logical.y, output->mode.width / output->scale,
                           output->mode.height / output->scale};
    output->display->on_output_done(*output);
}

void output_scale(void* data, wl_output*, int32_t factor)
{
    // The lower bound of 1 keeps the divisions in output_done away from zero.
    static_cast<Output*>(data)->scale = std::max(factor, 1);
}

// The two null entries are for name and description, which belong to version 4 of wl_output.
// add_output binds version 2 at most, so they are not called.
const wl_output_listener kOutputListener = {output_geometry, output_mode, output_done, output_scale, nullptr, nullptr};

void xdg_output_position(void* data, zxdg_output_v1*, int32_t x, int32_t y)
{
    auto* output = static_cast<Output*>(data);
    output->logical.x = x;
    output->logical.y = y;
}

void xdg_output_size(void* data, zxdg_output_v1*, int32_t width, int32_t height)
{
    auto* output = static_cast<Output*>(data);
    output->logical.width = width;
    output->logical.height = height;
}

// Before version 3 of xdg_output its own done ends its part of a description.
void xdg_output_done(void* data, zxdg_output_v1*)
{
    // From version 3 on, wl_output's done covers both descriptions. If both kinds of done do
    // arrive, the second finds nothing changed in on_output_done and stays quiet.
    auto* output = static_cast<Output*>(data);
    output->display->on_output_done(*output);
}

void xdg_output_name(void* data, zxdg_output_v1*, const char* name)
{
    static_cast<Output*>(data)->name = name ? name : "";
}

void xdg_output_description(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {xdg_output_position, xdg_output_size, xdg_output_done,
                                                    xdg_output_name, xdg_output_description};

void registry_global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    static_cast<WaylandDisplay*>(data)->on_global(registry, name, interface, version);
}

void registry_global_remove(void* data, wl_registry*, uint32_t name)
{
    static_cast<WaylandDisplay*>(data)->on_global_remove(name);
}

const wl_registry_listener kRegistryListener = {registry_global, registry_global_remove};

void seat_capabilities(void* data, wl_seat*, uint32_t caps)
{
    static_cast<WaylandDisplay*>(data)->on_seat_capabilities(caps);
}

void seat_name(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {seat_capabilities, seat_name};

void pointer_enter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    // Surface positions come in 24.8 fixed point, so a raw 384 is 1.5. They stay fractional until
    // to_screen maps them.
    static_cast<WaylandDisplay*>(data)->on_pointer_enter(serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void pointer_leave(void* data, wl_pointer*, uint32_t, wl_surface* surface)
{
    static_cast<WaylandDisplay*>(data)->on_pointer_leave(surface);
}

void pointer_motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    static_cast<WaylandDisplay*>(data)->on_pointer_motion(wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void pointer_button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state)
{
    static_cast<WaylandDisplay*>(data)->on_pointer_button(button, state);
}

// libwayland aborts when an event arrives whose listener entry is null, so events that are ignored
// still need an empty function.
void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointer_frame(void*, wl_pointer*) {}
void pointer_axis_source(void*, wl_pointer*, uint32_t) {}
void pointer_axis_stop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointer_axis_discrete(void*, wl_pointer*, uint32_t, int32_t) {}

// wl_seat version 5: everything up to axis_discrete comes.
const wl_pointer_listener kPointerListener = {pointer_enter,     pointer_leave,       pointer_motion,
                                              pointer_button,    pointer_axis,        pointer_frame,
                                              pointer_axis_source, pointer_axis_stop, pointer_axis_discrete,
                                              nullptr};

// The received descriptor is the client's to close. Leaving it open because the keymap goes unread
// would leak one with each keymap event.
void keyboard_keymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t)
{
    ::close(fd); // keys are told apart by their evdev codes
}

void keyboard_enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*)
{
    static_cast<WaylandDisplay*>(data)->on_keyboard_enter(surface);
}

void keyboard_leave(void* data, wl_keyboard*, uint32_t, wl_surface* surface)
{
    static_cast<WaylandDisplay*>(data)->on_keyboard_leave(surface);
}

void keyboard_key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state)
{
    static_cast<WaylandDisplay*>(data)->on_key(key, state);
}

void keyboard_modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void keyboard_repeat_info(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {keyboard_keymap, keyboard_enter, keyboard_leave, keyboard_key,
                                                keyboard_modifiers, keyboard_repeat_info};

void wm_base_ping(void*, xdg_wm_base* base, uint32_t serial)
{
    // The pong has to return the serial of the ping. A compositor may treat a client that does not
    // answer as hung.
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {wm_base_ping};

// evdev key codes to the keysym numbering of platform::key, for the keys a saver tells
// apart (a US layout for letters and digits); any other key is still a key.
uint32_t keysym(uint32_t code)
{
    // Indexed by code - KEY_Q, following the rows of the keyboard. The zeros stand for the keys
    // between the letter rows. KEY_A is 30 and KEY_Q is 16, so index 14 is taken: ten letters,
    // four zeros, then 'a'.
    static const char kLetters[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    switch (code) {
    case KEY_ESC: return key::Escape;
    case KEY_BACKSPACE: return key::Backspace;
    case KEY_TAB: return key::Tab;
    case KEY_ENTER: return key::Return;
    case KEY_LEFT: return key::Left;
    case KEY_UP: return key::Up;
    case KEY_RIGHT: return key::Right;
    case KEY_DOWN: return key::Down;
    case KEY_LEFTSHIFT: return key::ShiftLeft;
    case KEY_RIGHTSHIFT: return key::ShiftRight;
    case KEY_LEFTCTRL: return key::ControlLeft;
    case KEY_RIGHTCTRL: return key::ControlRight;
    case KEY_LEFTALT: return key::AltLeft;
    case KEY_RIGHTALT: return key::AltRight;
    case KEY_SPACE: return ' ';
    // The evdev codes of F11 and F12 do not follow that of F10 (68, then 87 and 88), so the range
    // below cannot include them.
    case KEY_F11: return key::F1 + 10;
    case KEY_F12: return key::F1 + 11;
    default: break;
    }
    if (code >= KEY_F1 && code <= KEY_F10)
        return key::F1 + (code - KEY_F1);
    // evdev numbers the digits as they lie on the keyboard, with 0 after 9, so 0 needs its own
    // test. KEY_3 is code 4 and gives '1' + 2, which is '3'.
    if (code >= KEY_1 && code <= KEY_9)
        return '1' + (code - KEY_1);
    if (code == KEY_0)
        return '0';
    // The - 1 leaves out the string's terminator. A zero entry fails the last test, and its key
    // falls through to the fallback below.
    if (code >= KEY_Q && code < KEY_Q + sizeof kLetters - 1 && kLetters[code - KEY_Q])
        return uint32_t(kLetters[code - KEY_Q]);
    // The high bit keeps a raw code from passing for a character. KEY_SEMICOLON is 39 and becomes
    // 0x10000027, where a bare 39 would read as an apostrophe.
    return 0x10000000 | code; // no keysym of ours: still a key down
}

} // namespace

// Returns null on failure, with the reason in *error if the caller gave a string. On success the
// display has a compositor, shared memory, a shell to make surfaces with and at least one output.
std::unique_ptr<WaylandDisplay> WaylandDisplay::open(std::string* error)
{
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return nullptr;
    };
    const char* name = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // libwayland would say so on a line of its own.
    if (!runtime || !*runtime)
        return fail("cannot reach the Wayland compositor: XDG_RUNTIME_DIR is not set");
    // Given nullptr, libwayland chooses the display from the environment itself. The name read
    // above serves only the error text.
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return fail(std::string("cannot connect to the Wayland compositor \"") + (name ? name : "") + "\"" +
                    (name && *name ? "" : " (WAYLAND_DISPLAY is not set)"));
    // From here on the object owns the connection, so each failing return below also runs the
    // destructor, which disconnects.
    auto d = std::unique_ptr<WaylandDisplay>(new WaylandDisplay(display));
    d->m_registry = wl_display_get_registry(display);
    wl_registry_add_listener(d->m_registry, &kRegistryListener, d.get());
    // The globals, then the outputs' descriptions and the seat's capabilities.
    if (!d->roundtrip() || !d->roundtrip())
        return fail("the Wayland compositor broke the connection at once");
    if (!d->m_compositor || !d->m_shm)
        return fail("the Wayland compositor offers no wl_compositor or wl_shm");
    // Either shell is enough. With SAVERS_NO_LAYER_SHELL set, m_layer_shell stays null and
    // xdg_wm_base becomes a requirement.
    if (!d->m_layer_shell && !d->m_wm_base)
        return fail("the Wayland compositor offers neither zwlr_layer_shell_v1 nor xdg_wm_base");
    if (d->m_outputs.empty())
        return fail("the Wayland compositor has no output");
    // The first descriptions have arrived by now. Without this mark on_output_done only records
    // them, so that learning an output's size for the first time is not reported as a change.
    for (auto& output : d->m_outputs)
        output->started = true;
    d->m_started = true;
    Size screen = d->screen_size();
    // Until the compositor reports a pointer position, the middle of the screen stands in for it:
    // 960, 540 on a 1920x1080 screen.
    d->m_pointer = {screen.width / 2, screen.height / 2};
    d->m_loop.add_source(d.get());
    return d;
}

WaylandDisplay::WaylandDisplay(wl_display* display)
    : m_display(display)
{
}

// Objects go before the ones they were made from: each xdg_output before its wl_output, pointer
// and keyboard before the seat. The null tests matter because open may fail before everything is
// bound.
WaylandDisplay::~WaylandDisplay()
{
    m_loop.remove_source(this);
    // Closing a descriptor gives up the lock that claim_instance took on it.
    for (auto& [name, fd] : m_claims)
        ::close(fd);
    for (auto& output : m_outputs) {
        if (output->xdg)
            zxdg_output_v1_destroy(output->xdg);
        wl_output_destroy(output->output);
    }
    if (m_wl_pointer)
        wl_pointer_destroy(m_wl_pointer);
    if (m_keyboard)
        wl_keyboard_destroy(m_keyboard);
    if (m_seat)
        wl_seat_destroy(m_seat);
    if (m_output_manager)
        zxdg_output_manager_v1_destroy(m_output_manager);
    if (m_layer_shell)
        zwlr_layer_shell_v1_destroy(m_layer_shell);
    if (m_fractional_scale)
        wp_fractional_scale_manager_v1_destroy(m_fractional_scale);
    if (m_viewporter)
        wp_viewporter_destroy(m_viewporter);
    if (m_wm_base)
        xdg_wm_base_destroy(m_wm_base);
    if (m_shm)
        wl_shm_destroy(m_shm);
    if (m_compositor)
        wl_compositor_destroy(m_compositor);
    if (m_registry)
        wl_registry_destroy(m_registry);
    // Destroy requests are only queued, and disconnecting does not send them, so they are flushed
    // first.
    wl_display_flush(m_display);
    wl_display_disconnect(m_display);
}

void WaylandDisplay::on_global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    // Asking for a version above the offered one is a protocol error, and one above highest could
    // bring events that the listeners here have no entry for. The smaller of the two avoids both.
    auto bind = [&](const wl_interface* iface, uint32_t highest) {
        return wl_registry_bind(registry, name, iface, std::min(version, highest));
    };
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        m_compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        m_shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !m_seat) {
        m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        wl_seat_add_listener(m_seat, &kSeatListener, this);
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        m_wm_base = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
        xdg_wm_base_add_listener(m_wm_base, &kWmBaseListener, this);
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        m_output_manager = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
        // Globals may be announced in any order. Outputs that came before the manager get their
        // xdg_output here, later ones in add_output.
        for (auto& output : m_outputs)
            if (!output->xdg) {
                output->xdg = zxdg_output_manager_v1_get_xdg_output(m_output_manager, output->output);
                zxdg_output_v1_add_listener(output->xdg, &kXdgOutputListener, output.get());
            }
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !std::getenv("SAVERS_NO_LAYER_SHELL"))
        m_layer_shell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
    else if (std::strcmp(interface, wl_output_interface.name) == 0)
        add_output(name, version);
    else if (std::strcmp(interface, wp_viewporter_interface.name) == 0 && !m_viewporter)
        m_viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
    else if (std::strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 && !m_fractional_scale)
        m_fractional_scale =
            static_cast<wp_fractional_scale_manager_v1*>(bind(&wp_fractional_scale_manager_v1_interface, 1));
}

void WaylandDisplay::add_output(uint32_t name, uint32_t version)
{
    auto output = std::make_unique<Output>();
    output->display = this;
    output->global = name;
    output->output = static_cast<wl_output*>(wl_registry_bind(m_registry, name, &wl_output_interface, std::min(version, 2u)));
    // The listener keeps a plain pointer to the Output. That pointer stays valid when m_outputs
    // grows, because the vector moves the unique_ptr and not the Output itself.
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    if (m_output_manager) {
        output->xdg = zxdg_output_manager_v1_get_xdg_output(m_output_manager, output->output);
        zxdg_output_v1_add_listener(output->xdg, &kXdgOutputListener, output.get());
    }
    m_outputs.push_back(std::move(output));
    // During open no window needs telling yet; the outputs found then are simply part of the
    // start.
    if (m_started)
        monitors_changed();
}

void WaylandDisplay::on_global_remove(uint32_t name)
{
    // Only outputs are looked up by global name, so the removal of any other global has no effect
    // here.
    auto it = std::find_if(m_outputs.begin(), m_outputs.end(), [&](const auto& o) { return o->global == name; });
    if (it == m_outputs.end())
        return;
    // Windows keep pointing at the output until they end, which they do now.
    monitors_changed();
}

void WaylandDisplay::on_output_done(Output& output)
{
    // Compositors describe an output again when any of it changed, the parts the savers
    // do not use too (KWin, on a new colour profile), and some once more for nothing.
    // Only a new place, size or scale changes the pictures. An output that is disabled
    // closes the layer surface on it, which ends the saver there.
    const Output::Described now {output.logical, output.mode, output.scale};
    // The new values are stored whether or not a report follows, so the next done is compared with
    // the latest description. A repeated done with the same place, mode and scale ends here.
    const bool changed = now != output.described;
    output.described = now;
    if (m_started && output.started && changed)
        monitors_changed();
}

void WaylandDisplay::monitors_changed()
{
    Event e;
    e.type = EventType::MonitorsChanged;
    // The loop runs over a copy, so that a call to remove while an event is being handled cannot
    // invalidate its iterators.
    std::vector<WaylandWindow*> windows = m_windows;
    for (WaylandWindow* window : windows)
        if (window->kind() == WindowKind::FullScreen &&
            std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
            window->send(e);
}

// The event carries the full set of capabilities each time, not a difference. It is compared with
// the objects held: a gained device is created once, a lost one is destroyed and its pointer
// cleared so that it can come back.
void WaylandDisplay::on_seat_capabilities(uint32_t caps)
{
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !m_wl_pointer) {
        m_wl_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_wl_pointer, &kPointerListener, this);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && m_wl_pointer) {
        wl_pointer_destroy(m_wl_pointer);
        m_wl_pointer = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !m_keyboard) {
        m_keyboard = wl_seat_get_keyboard(m_seat);
        wl_keyboard_add_listener(m_keyboard, &kKeyboardListener, this);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && m_keyboard) {
        wl_keyboard_destroy(m_keyboard);
        m_keyboard = nullptr;
    }
}

// The surface is only compared, not dereferenced, so it may belong to a window that is already
// gone. *found is written only on a match, so callers set it to null beforehand.
WaylandWindow* WaylandDisplay::owner(wl_surface* surface, Surface** found) const
{
    for (WaylandWindow* window : m_windows)
        for (const auto& s : window->surfaces())
            if (s->surface() == surface) {
                if (found)
                    *found = s.get();
                return window;
            }
    return nullptr;
}

// Keyboard focus decides first, then the surface under the pointer, then the first window that has
// a surface. The last step lets input reach a window even when no focus is known. The result is
// null when no window has a surface.
WaylandWindow* WaylandDisplay::input_window() const
{
    if (WaylandWindow* w = owner(m_keyboard_surface))
        return w;
    if (WaylandWindow* w = owner(m_pointer_surface))
        return w;
    for (WaylandWindow* window : m_windows)
        if (!window->surfaces().empty())
            return window;
    return nullptr;
}

void WaylandDisplay::on_pointer_enter(uint32_t serial, wl_surface* surface, double x, double y)
{
    Surface* s = nullptr;
    if (!owner(surface, &s))
        return;
    m_pointer_surface = surface;
    // The pointer is hidden over every surface of ours.
    wl_pointer_set_cursor(m_wl_pointer, serial, nullptr, 0, 0);
    // Where it is now is where it starts: X reports no move when a window appears.
    m_pointer_x = x;
    m_pointer_y = y;
    m_pointer = s->to_screen(x, y);
}

// Works out the screen position again from the last surface position, for when the surface's place
// or scale has changed though the pointer has not moved. No event is sent.
void WaylandDisplay::refresh_pointer()
{
    Surface* s = nullptr;
    if (owner(m_pointer_surface, &s))
        m_pointer = s->to_screen(m_pointer_x, m_pointer_y);
}

void WaylandDisplay::on_pointer_leave(wl_surface* surface)
{
    // A leave for a surface other than the remembered one must not clear the newer focus.
    if (m_pointer_surface == surface)
        m_pointer_surface = nullptr;
}

void WaylandDisplay::on_pointer_motion(double x, double y)
{
    Surface* s = nullptr;
    // Motion events name no surface, so the one remembered from the last enter is used.
    WaylandWindow* window = owner(m_pointer_surface, &s);
    if (!window)
        return;
    m_pointer_x = x;
    m_pointer_y = y;
    m_pointer = s->to_screen(x, y);
    Event e;
    e.type = EventType::MouseMove;
    e.screen_position = m_pointer;
    // The window position is the screen position less the window's origin. With the pointer at
    // 2500, 300 and an origin of 1920, 0 it is 580, 300.
    e.position = {m_pointer.x - window->screen_origin().x, m_pointer.y - window->screen_origin().y};
    window->send(e);
}

void WaylandDisplay::on_pointer_button(uint32_t button, uint32_t state)
{
    WaylandWindow* window = owner(m_pointer_surface);
    if (!window)
        window = input_window();
    if (!window)
        return;
    Event e;
    switch (button) {
    case BTN_LEFT: e.button = 1; break;
    case BTN_MIDDLE: e.button = 2; break;
    case BTN_RIGHT: e.button = 3; break;
    default: return; // extra buttons are no buttons here, as on X
    }
    e.type = state == WL_POINTER_BUTTON_STATE_PRESSED ? EventType::ButtonDown : EventType::ButtonUp;
    e.screen_position = m_pointer;
    e.position = {m_pointer.x - window->screen_origin().x, m_pointer.y - window->screen_origin().y};
    window->send(e);
}

void WaylandDisplay::on_key(uint32_t code, uint32_t state)
{
    WaylandWindow* window = input_window();
    if (!window)
        return;
    Event e;
    e.type = state == WL_KEYBOARD_KEY_STATE_PRESSED ? EventType::KeyDown : EventType::KeyUp;
    e.key = keysym(code);
    bool is_alt = code == KEY_LEFTALT || code == KEY_RIGHTALT;
    // Modifier events are ignored, so Alt is followed through its own keys. It is updated before
    // the event copies it: an Alt press carries alt set, its release carries it clear.
    if (is_alt)
        m_alt = e.type == EventType::KeyDown;
    e.alt = m_alt;
    e.screen_position = m_pointer;
    window->send(e);
}

void WaylandDisplay::on_keyboard_enter(wl_surface* surface)
{
    m_keyboard_surface = surface;
}

void WaylandDisplay::on_keyboard_leave(wl_surface* surface)
{
    if (m_keyboard_surface == surface)
        m_keyboard_surface = nullptr;
    // A release of Alt after the focus is lost is not delivered here. Without the reset, Alt would
    // seem held at the next key.
    m_alt = false;
}

std::string WaylandDisplay::name() const
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    // wayland-0 is also libwayland's own default when the variable is unset. claim_instance cuts
    // off the eight characters of the "wayland:" prefix, so the two must change together.
    return std::string("wayland:") + (name && *name ? name : "wayland-0");
}

// Outputs are placed together, as the place of one can depend on the logical areas and scales of
// the others. So the whole list is built each time and the entry at this output's index is
// returned. An output that is not in the list gets the first entry.
Rect WaylandDisplay::on_screen(const Output& output) const
{
    std::vector<OutputArea> areas;
    size_t index = 0;
    for (const auto& o : m_outputs) {
        if (o.get() == &output)
            index = areas.size();
        areas.push_back({o->logical, o->pixel_scale()});
    }
    return areas.empty() ? Rect {} : place_outputs(areas)[index];
}

Size WaylandDisplay::screen_size() const
{
    // Starting at 1 keeps the size from being empty when there are no outputs. A 1920x1080 output
    // at 0, 0 and a 2560x1440 one at 1920, 0 give 4480x1440.
    int right = 1, bottom = 1;
    for (const auto& out : m_outputs) {
        Rect r = on_screen(*out);
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    return {right, bottom};
}

std::vector<Rect> WaylandDisplay::monitors() const
{
    std::vector<Rect> rects;
    for (const auto& out : m_outputs)
        rects.push_back(on_screen(*out));
    return arrange_monitors(rects, screen_size());
}

std::unique_ptr<platform::Window> WaylandDisplay::create_window(const WindowSpec& window_spec, std::string* error)
{
    return WaylandWindow::create(*this, window_spec, error);
}

void WaylandDisplay::remove(WaylandWindow* window)
{
    // Drops the entry and nothing more: the list holds plain pointers and does not own the
    // windows.
    std::erase(m_windows, window);
}

WaylandWindow* WaylandDisplay::find(uintptr_t id) const
{
    for (WaylandWindow* window : m_windows)
        if (window->native_id() == id)
            return window;
    return nullptr;
}

// Returns false when the lock cannot be taken. A name this process already holds is answered from
// m_claims, because a second open of the file would conflict with its own lock.
bool WaylandDisplay::claim_instance(const std::string& name)
{
    // A lock on a file of the session's runtime folder, held while the process lives.
    if (m_claims.count(name))
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // On display wayland-1 the name "main" gives savers-wayland-1-main.lock, so each display has
    // locks of its own. The file is left behind afterwards; only the lock on it counts.
    std::string path = std::string(runtime && *runtime ? runtime : "/tmp") + "/savers-" +
        this->name().substr(8) + "-" + name + ".lock";
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and keep the lock after this process has ended.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no lock to be had: do not refuse to run for that
    // LOCK_NB makes a held lock fail at once instead of waiting for its holder to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_claims[name] = fd;
    return true;
}

bool WaylandDisplay::instance_claimed(const std::string& name)
{
    if (m_claims.count(name))
        return true;
    if (!claim_instance(name))
        return true;
    ::close(m_claims[name]);
    m_claims.erase(name);
    return false;
}

int WaylandDisplay::fd() const
{
    return wl_display_get_fd(m_display);
}

// Returns normally if libwayland has recorded no error. Otherwise the process ends at once,
// without running destructors or exit handlers, since the connection cannot be used again.
void WaylandDisplay::check_connection()
{
    if (int code = wl_display_get_error(m_display)) {
        std::fprintf(stderr, "%s: lost the connection to the Wayland compositor (%s)\n", program_name().c_str(),
                     std::strerror(code));
        std::_Exit(1);
    }
}

bool WaylandDisplay::has_pending()
{
    // What we queued goes out before the loop sleeps.
    if (wl_display_flush(m_display) < 0 && errno != EAGAIN)
        check_connection();
    // prepare_read fails when events are already queued, which is the question asked here. When it
    // succeeds it announces a read, which has to be cancelled because this method does not read.
    if (wl_display_prepare_read(m_display) != 0)
        return true; // events already queued
    wl_display_cancel_read(m_display);
    return false;
}

void WaylandDisplay::dispatch()
{
    // If events are already queued, reading is skipped and they are dispatched first. A successful
    // prepare_read must be followed by exactly one read or cancel, and the two branches see to
    // that.
    if (wl_display_prepare_read(m_display) == 0) {
        pollfd p {wl_display_get_fd(m_display), POLLIN, 0};
        // The zero timeout keeps this from waiting; the waiting is left to the event loop.
        if (::poll(&p, 1, 0) > 0)
            wl_display_read_events(m_display);
        else
            wl_display_cancel_read(m_display);
    }
    // This runs the listeners for the queued events. A failed read above also shows up here,
    // because libwayland keeps the error and returns it from this call.
    if (wl_display_dispatch_pending(m_display) < 0)
        check_connection();
    // Handlers may have queued requests, such as the pong to a ping, which are sent now.
    wl_display_flush(m_display);
}

// Blocks until the compositor has answered everything sent so far, running listeners meanwhile.
// False means that the connection has failed.
bool WaylandDisplay::roundtrip()
{
    return wl_display_roundtrip(m_display) >= 0;
}

} // namespace platform::wayland
