#include "Mywnd.h"

#include "Cube.h"
#include "Star.h"

#include "platform/profile.h"

std::unique_ptr<CScene> MakeScene(int model, const _sceneconfstruct& conf)
{
    if (model == 0)
        return std::make_unique<CCube>(conf);
    if (model == 1)
        return std::make_unique<CStar>(conf);
    return nullptr;
}

CMyWnd::CMyWnd(platform::Display& display)
    : m_display(display)
{
}

CMyWnd::~CMyWnd()
{
    if (m_timer >= 0)
        m_display.loop().stop_timer(m_timer);
    // the scene's lists die with the context; both before the window
    m_pScene.reset();
    if (m_gl)
        m_gl->release_current();
    m_gl.reset();
}

bool CMyWnd::Create(const platform::WindowSpec& want, std::string* error)
{
    platform::Profile profile = SettingsProfile();
    profile.set_overrides(m_settings);
    m_conf = ReadSceneConf(profile, &m_iModel);
    if (m_iModel != 0 && m_iModel != 1) {
        *error = "the stored model " + std::to_string(m_iModel) + " is neither 0 (cube) nor 1 (star)";
        return false;
    }
    // the desktop as it is before our window covers it (unless the host kept it for us)
    if (m_conf.iSurfaceStyle && m_desktop.empty()) {
        platform::Image shot = m_display.capture_screen({0, 0, kTextureSize, kTextureSize});
        if (shot.width() == kTextureSize && shot.height() == kTextureSize) {
            m_desktop.resize(size_t(kTextureSize) * kTextureSize);
            platform::ImageView v = shot.view();
            for (int y = 0; y < kTextureSize; ++y)
                for (int x = 0; x < kTextureSize; ++x)
                    m_desktop[size_t(y) * kTextureSize + x] = v.rgb(x, y);
        }
    }
    platform::WindowSpec s = want;
    s.opengl = true;
    m_window = m_display.create_window(s, error);
    if (!m_window)
        return false;
    m_window->set_event_handler([this](const platform::Event& e) { OnEvent(e); });
    if (!CreateScene(error))
        return false;
    m_timer = m_display.loop().start_timer(std::chrono::milliseconds(50), [this] { OnTimer(); });
    return true;
}

bool CMyWnd::CreateScene(std::string* error)
{
    m_pScene = MakeScene(m_iModel, m_conf);
    if (!m_pScene)
        return false;
    // a context that cannot be made does not stop the window: the first frame closes it
    std::string why;
    m_gl = platform::GlContext::for_window(m_display, *m_window, &why);
    m_bContext = m_gl && m_gl->make_current();
    if (!m_bContext)
        std::fprintf(stderr, "hexsav: no OpenGL context: %s\n", why.c_str());
    platform::Size size = m_window->size();
    m_pScene->Init(this, size.width, size.height);
    return true;
}

void CMyWnd::SwapBuffers()
{
    if (m_gl)
        m_gl->swap_buffers();
}

void CMyWnd::PostClose()
{
    if (m_window)
        m_window->request_close();
}

bool CMyWnd::CaptureScreen(std::vector<uint32_t>& pixels)
{
    if (m_desktop.empty())
        return false;
    pixels = m_desktop;
    return true;
}

void CMyWnd::OnTimer()
{
    if (m_pScene)
        m_pScene->DrawScene();
}

void CMyWnd::OnClose()
{
    if (m_timer >= 0)
        m_display.loop().stop_timer(m_timer);
    m_timer = -1;
    m_display.loop().quit(0);
}

void CMyWnd::OnEvent(const platform::Event& e)
{
    // a size change leaves the scene as it was made
    if (e.type == platform::EventType::Close)
        OnClose();
}
