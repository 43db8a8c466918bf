// CHexsavApp: reads the host's command line and runs the options dialog, the preview,
// the full-screen saver, a host's window or a headless render.
#include "Cube.h"
#include "Mywnd.h"
#include "SaverDlg.h"
#include "Savewnd.h"
#include "Star.h"
#include "hexsav.h"
#include "resources.h"

#include "platform/host.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/setting_options.h"

#include <cstdio>
#include <cstdlib>

namespace {

int Fail(const std::string& why)
{
    std::fprintf(stderr, "hexsav: %s\n", why.c_str());
    return 1;
}

// Simulated time for --render: the pauses count the ticks' 50 ms, not the wall clock.
int g_renderTicks = 0;
std::time_t RenderClock() { return 1000000 + g_renderTicks / 20; }

class RenderHost : public SceneHost {
public:
    bool HasContext() override { return true; }
    void SwapBuffers() override {}
    void PostClose() override {}
    bool CaptureScreen(std::vector<uint32_t>& pixels) override
    {
        if (desktop.empty())
            return false;
        pixels = desktop;
        return true;
    }
    std::vector<uint32_t> desktop;
};

int Render(const Launch& l)
{
    int model = 1;
    platform::Profile profile = SettingsProfile();
    profile.set_overrides(l.settings);
    _sceneconfstruct conf = ReadSceneConf(profile, &model);
    std::unique_ptr<CScene> scene = MakeScene(model, conf);
    if (!scene)
        return Fail("the stored model " + std::to_string(model) + " is neither 0 (cube) nor 1 (star)");

    RenderHost host;
    // the screen texture comes from the X server when there is one
    if (conf.iSurfaceStyle) {
        std::string ignored;
        if (auto display = platform::Display::open(&ignored))
            host.desktop = DesktopPixels(display->capture_screen({0, 0, kTextureSize, kTextureSize}));
    }

    std::string error;
    auto gl = platform::GlContext::headless({l.renderWidth, l.renderHeight}, &error);
    if (!gl || !gl->make_current())
        return Fail("no headless OpenGL context: " + error);
    scene->SetClock(&RenderClock);
    scene->Init(&host, l.renderWidth, l.renderHeight);
    for (g_renderTicks = 0; g_renderTicks < l.renderFrames; ++g_renderTicks)
        scene->DrawScene();
    platform::Image frame = gl->read_pixels();
    scene.reset();
    gl->release_current();
    if (!platform::write_png(l.renderPath, frame.view(), &error))
        return Fail(error);
    return 0;
}

int Config(const Launch& l)
{
    // The host's display settings dialog, when it is in front: the options dialog stays above it.
    uintptr_t parent = l.configOwner;
    std::string ignored;
    if (l.configFromHost && !parent)
        if (auto display = platform::Display::open(&ignored))
            parent = display->focused_window_titled("Display Properties");
    platform::Profile profile = SettingsProfile();
    CSaverDlg dialog;
    if (DoConfig(profile, dialog, parent) < 0)
        return Fail("cannot show the options dialog (no display?)");
    return dialog.save_failed() ? 1 : 0;
}

// A window of the host's (--root, --window-id) or a plain one (--window).
class HostWnd : public CMyWnd {
public:
    using CMyWnd::CMyWnd;

protected:
    void OnEvent(const platform::Event& e) override
    {
        if (e.type == platform::EventType::KeyDown && e.key == platform::key::Escape && m_window
            && m_window->kind() == platform::WindowKind::Normal)
            PostClose();
        CMyWnd::OnEvent(e);
    }
};

} // namespace

int main(int argc, char** argv)
{
    // On Mesa's software renderer a frame of this small scene costs several times more CPU
    // spread over its worker threads than on one; a saver should stay light. A user's own
    // setting wins, and other drivers ignore it.
    platform::set_environment_default("LP_NUM_THREADS", "1");

    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<platform::HostOptions> hostOptions = platform::take_host_options(args, &error);
    if (!hostOptions)
        return platform::usage_error("hexsav", error, kUsage);
    bool hosted = hostOptions->target != platform::HostOptions::Target::None;

    Launch l = ParseLaunch(args, hosted);
    switch (l.mode) {
    case Launch::Mode::Help: std::fputs(kUsage.c_str(), stdout); return 0;
    case Launch::Mode::Version: return platform::print_version("hexsav");
    case Launch::Mode::Render: return Render(l);
    case Launch::Mode::Config: return Config(l);
    case Launch::Mode::Exit:
        if (l.usage)
            return platform::usage_error("hexsav", l.error, kUsage);
        return Fail(l.error.empty() ? "nothing to do" : l.error);
    case Launch::Mode::Preview:
    case Launch::Mode::Saver: break;
    }

    if (platform::hosted_by_xscreensaver(*hostOptions))
        platform::Profile::read_no_stored_settings();
    std::unique_ptr<platform::Display> display = platform::Display::open(*hostOptions, &error);
    if (!display)
        return Fail(error);
    // one full-screen saver at a time; a preview or a second saver yields to it
    if (l.singleInstance) {
        bool free = l.mode == Launch::Mode::Saver ? display->claim_instance(res::kSaverClass)
                                                  : !display->instance_claimed(res::kSaverClass);
        if (!free)
            return Fail("a screen saver is already running");
    }

    std::unique_ptr<CMyWnd> wnd;
    bool ok = false;
    if (hosted || l.mode == Launch::Mode::Preview) {
        platform::WindowSpec fallback;
        fallback.kind = platform::WindowKind::Child;
        fallback.parent = l.previewWindow;
        fallback.title = res::kAppTitle;
        fallback.class_name = res::kSaverClass;
        platform::WindowSpec want = hosted ? platform::host_window_spec(*hostOptions, *display, fallback) : fallback;
        want.title = res::kAppTitle;
        want.class_name = res::kSaverClass;
        auto host = std::make_unique<HostWnd>(*display);
        host->SetSettings(l.settings);
        // XScreenSaver has blanked the screen before it starts us; it keeps the desktop
        if (hosted && hostOptions->target != platform::HostOptions::Target::Windowed)
            host->SetDesktop(
                DesktopPixels(display->host_screenshot(hostOptions->window_id, {kTextureSize, kTextureSize})));
        ok = host->Create(want, &error);
        wnd = std::move(host);
    } else {
        auto saver = std::make_unique<CSaveWnd>(*display);
        saver->SetSettings(l.settings);
        ok = saver->Create(&error);
        wnd = std::move(saver);
    }
    if (!ok)
        return Fail(error);
    return display->loop().run();
}
