/*
 * Sets up the saver's window and draws the scenes on it. CMyWnd::Create reads the settings, takes
 * the desktop pixels, opens the window and makes one CSceneView per monitor view, or a single one
 * on the window itself when there are no views. A timer then draws them in turn. A scene reaches
 * back through its CSceneView for the desktop, the buffer swap and a request to close. SetDesktop
 * and SetSettings have to come before Create, which reads what they leave.
 */
#include "Mywnd.h"

#include "Cube.h"
#include "Star.h"

#include "platform/monitors.h"
#include "platform/profile.h"

#include <cstdio>

std::unique_ptr<CScene> MakeScene(int model, const _sceneconfstruct& conf)
{
    if (model == 0)
        return std::make_unique<CCube>(conf);
    if (model == 1)
        return std::make_unique<CStar>(conf);
    return nullptr;
}

// The size must match exactly because the texture code indexes a full 256 x 256 square. An empty
// result makes CaptureScreen report false, and a scene that needed the screen is then drawn with
// plain materials.
std::vector<uint32_t> DesktopPixels(const platform::Image& shot)
{
    std::vector<uint32_t> pixels;
    if (shot.width() != kTextureSize || shot.height() != kTextureSize)
        return pixels;
    platform::ImageView v = shot.view();
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x)
            pixels.push_back(v.rgb(x, y));
    return pixels;
}

// --- one scene on one window

CSceneView::CSceneView(CMyWnd& owner, platform::Window& window, std::vector<uint32_t> desktop)
    : m_owner(owner)
    , m_window(window)
    , m_desktop(std::move(desktop))
{
}

CSceneView::~CSceneView()
{
    // the scene's lists die with the context; both before the window
    m_pScene.reset();
    if (m_gl)
        m_gl->release_current();
    m_gl.reset();
}

bool CSceneView::Create(platform::Display& display, int model, const _sceneconfstruct& conf, size_t view)
{
    m_pScene = MakeScene(model, conf);
    if (!m_pScene)
        return false;
    m_motion = ViewMotion(view);
    m_pScene->SetView(m_motion);
    std::string why;
    m_gl = platform::GlContext::for_window(display, m_window, &why);
    m_bContext = m_gl && m_gl->make_current();
    if (!m_bContext)
        std::fprintf(stderr, "hexsav: no OpenGL context: %s\n", why.c_str());
    platform::Size size = m_window.size();
    m_pScene->Init(this, size.width, size.height);
    return true;
}

void CSceneView::Draw(bool makeCurrent)
{
    if (!m_pScene)
        return;
    if (makeCurrent && m_gl)
        m_gl->make_current();
    m_pScene->DrawScene();
}

void CSceneView::SwapBuffers()
{
    if (m_gl)
        m_gl->swap_buffers();
}

void CSceneView::PostClose()
{
    m_owner.PostClose();
}

bool CSceneView::CaptureScreen(std::vector<uint32_t>& pixels)
{
    if (m_desktop.empty())
        return false;
    pixels = m_desktop;
    return true;
}

// --- the saver's window

CMyWnd::CMyWnd(platform::Display& display)
    : m_display(display)
{
}

CMyWnd::~CMyWnd()
{
    // The timer goes first because its callback draws through m_scenes. The scenes go before the
    // views because a CSceneView holds a reference to its view's window.
    if (m_timer >= 0)
        m_display.loop().stop_timer(m_timer);
    m_scenes.clear();
    m_views.clear(); // children before their parent
}

std::vector<uint32_t> CMyWnd::Desktop(platform::Rect monitor)
{
    // The square starts at the monitor's own origin, so a second monitor at x = 1920 is captured
    // from 1920 to 2175.
    return DesktopPixels(m_display.capture_screen({monitor.x, monitor.y, kTextureSize, kTextureSize}));
}

bool CMyWnd::Create(const platform::WindowSpec& want, std::string* error)
{
    platform::Profile profile = SettingsProfile();
    // The overrides are set before the read, so they reach both m_conf and m_iModel.
    profile.set_overrides(m_settings);
    m_conf = ReadSceneConf(profile, &m_iModel);
    if (m_iModel != 0 && m_iModel != 1) {
        *error = "the stored model " + std::to_string(m_iModel) + " is neither 0 (cube) nor 1 (star)";
        return false;
    }
    // The desktop as it is before our window covers it (unless the host kept it for us):
    // full screen, each monitor shows its own top-left corner.
    std::vector<platform::Rect> monitors {{0, 0, kTextureSize, kTextureSize}};
    if (want.kind == platform::WindowKind::FullScreen)
        monitors = m_display.monitors();
    // One entry per monitor: a fresh capture when the surface is textured and no desktop was
    // handed in, otherwise a copy of m_desktop. For a solid surface that copy is usually empty,
    // which does no harm as the scene then asks for no pixels.
    std::vector<std::vector<uint32_t>> desktops;
    for (const platform::Rect& monitor : monitors)
        desktops.push_back(m_conf.iSurfaceStyle && m_desktop.empty() ? Desktop(monitor) : m_desktop);

    platform::WindowSpec s = want;
    s.opengl = true;
    m_window = m_display.create_window(s, error);
    if (!m_window)
        return false;
    m_window->set_event_handler([this](const platform::Event& e) { OnEvent(e); });
    m_views = platform::create_monitor_views(m_display, *m_window, true);

    std::vector<platform::Window*> targets;
    for (auto& view : m_views)
        targets.push_back(view.get());
    if (targets.empty())
        targets.push_back(m_window.get());
    for (size_t i = 0; i < targets.size(); ++i) {
        // Views match the monitors one to one; the one window shows the screen's corner.
        std::vector<uint32_t> desktop = m_views.empty() ? desktops.front() : desktops.at(i);
        auto scene = std::make_unique<CSceneView>(*this, *targets[i], std::move(desktop));
        if (!scene->Create(m_display, m_iModel, m_conf, i))
            return false;
        m_scenes.push_back(std::move(scene));
    }
    // Started last, so a failure above leaves no timer running and a tick cannot meet a
    // half-filled m_scenes. The cube's motion advances as it is drawn, not by the clock, so a
    // longer interval would slow it down.
    m_timer = m_display.loop().start_timer(std::chrono::milliseconds(50), [this] { OnTimer(); });
    return true;
}

void CMyWnd::PostClose()
{
    if (m_window)
        m_window->request_close();
}

void CMyWnd::OnTimer()
{
    // With one context it stays current, as it always was; several take turns.
    const bool several = m_scenes.size() > 1;
    for (auto& scene : m_scenes)
        scene->Draw(several);
}

void CMyWnd::OnClose()
{
    if (m_timer >= 0)
        m_display.loop().stop_timer(m_timer);
    // Marks the timer as stopped, so that the destructor or a second Close event does not stop it
    // again.
    m_timer = -1;
    m_display.loop().quit(0);
}

void CMyWnd::OnEvent(const platform::Event& e)
{
    // a size change leaves the scene as it was made
    if (e.type == platform::EventType::Close)
        OnClose();
}
