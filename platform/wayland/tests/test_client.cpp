// A small Wayland client for the tests under a headless sway:
//   wayland_test_client pointer       a virtual pointer device on the default seat, so that
//                                     the seat offers a wl_pointer and `swaymsg seat -
//                                     cursor move|press` reaches the clients (a headless
//                                     compositor has no pointer of its own)
//   wayland_test_client window RRGGBB  an xdg_toplevel (app_id savers-test) of one colour,
//                                     at whatever size the compositor gives it
// Prints "ready" once it is set up and lives until the compositor ends.
#include "wlr-virtual-pointer-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Filled in by global() during the first roundtrip in main. Each stays null if the compositor does
// not advertise it, so main checks the ones its mode needs before using them.
zwlr_virtual_pointer_manager_v1* g_pointers = nullptr;
wl_compositor* g_compositor = nullptr;
wl_shm* g_shm = nullptr;
xdg_wm_base* g_wm_base = nullptr;
wl_surface* g_surface = nullptr;
uint32_t g_colour = 0;
// The size drawn when the compositor leaves the choice to the client.
int g_width = 320, g_height = 240;
bool g_configured = false;

// Binds by interface name. wl_compositor is bound at version 4 because draw() uses
// wl_surface_damage_buffer, which came with that version.
void global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g_pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        g_compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        g_shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        g_wm_base = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

// Does nothing, but the slot must be filled because libwayland calls it when a global goes away.
void global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {global, global_remove};

// The pong must carry the ping's serial; a client that does not answer may be treated as hung.
void ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase = {ping};

void draw()
{
    // A buffer per configure: this client is for tests, not for speed.
    size_t size = size_t(g_width) * g_height * 4;
    int fd = memfd_create("test-client", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(size)) != 0)
        std::exit(1);
    auto* pixels = static_cast<uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    for (size_t i = 0; i < size / 4; ++i)
        pixels[i] = g_colour;
    // The pixels stay in the memfd after unmapping, and the compositor maps it through the
    // descriptor.
    munmap(pixels, size);
    wl_shm_pool* pool = wl_shm_create_pool(g_shm, fd, int32_t(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, g_width, g_height, g_width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and libwayland duplicates the descriptor when it
    // queues the request, so both can be released here.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    // Attach and damage are pending state; the commit puts them into effect together.
    wl_surface_attach(g_surface, buffer, 0, 0);
    wl_surface_damage_buffer(g_surface, 0, 0, g_width, g_height);
    wl_surface_commit(g_surface);
}

// The acknowledgement has to come before the commit in draw(), so that this commit counts as the
// answer to the configure.
void surface_configure(void*, xdg_surface* surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    g_configured = true;
    draw();
}
const xdg_surface_listener kSurface = {surface_configure};

// Arrives before the xdg_surface configure that completes the sequence, so it just stores the size
// and surface_configure draws with it. A zero width or height means the client may choose, and the
// current size stays.
void toplevel_configure(void*, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    if (width > 0 && height > 0) {
        g_width = width;
        g_height = height;
    }
}
void toplevel_close(void*, xdg_toplevel*) { std::exit(0); }
// The two null slots are for events of later xdg_toplevel versions, which a compositor does not
// send to a client that bound xdg_wm_base at version 1.
const xdg_toplevel_listener kToplevel = {toplevel_configure, toplevel_close, nullptr, nullptr};

int fail(const char* text)
{
    std::fprintf(stderr, "wayland_test_client: %s\n", text);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return fail("no Wayland display");
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    // Waits until the registry's initial globals have been announced and bound.
    wl_display_roundtrip(display);
    if (mode == "pointer") {
        if (!g_pointers)
            return fail("the compositor has no zwlr_virtual_pointer_manager_v1");
        // The returned handle is dropped: the device lasts as long as the connection, which the
        // loop at the end holds open.
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_pointers, nullptr);
    } else if (mode == "window" && argc > 2) {
        if (!g_compositor || !g_shm || !g_wm_base)
            return fail("the compositor has no wl_compositor, wl_shm or xdg_wm_base");
        g_colour = uint32_t(std::strtoul(argv[2], nullptr, 16));
        xdg_wm_base_add_listener(g_wm_base, &kWmBase, nullptr);
        g_surface = wl_compositor_create_surface(g_compositor);
        xdg_surface* surface = xdg_wm_base_get_xdg_surface(g_wm_base, g_surface);
        xdg_surface_add_listener(surface, &kSurface, nullptr);
        xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
        xdg_toplevel_add_listener(toplevel, &kToplevel, nullptr);
        xdg_toplevel_set_app_id(toplevel, "savers-test");
        // A first commit without a buffer asks for the initial configure. Attaching a buffer
        // before that configure is a protocol error.
        wl_surface_commit(g_surface);
        while (!g_configured && wl_display_dispatch(display) >= 0) { }
    } else {
        return fail("usage: wayland_test_client pointer | window RRGGBB");
    }
    // By the time this returns the compositor has processed the requests sent so far, so "ready"
    // is not printed too early.
    wl_display_roundtrip(display);
    std::printf("ready\n");
    // Needed when stdout is a pipe: it is then block buffered, and the process stays alive without
    // flushing.
    std::fflush(stdout);
    // Keeps answering pings and configures until the connection fails, as it does when the
    // compositor ends.
    while (wl_display_dispatch(display) >= 0) { }
    return 0;
}
