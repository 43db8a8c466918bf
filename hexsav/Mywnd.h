#pragma once

#include "Config.h"
#include "Scene.h"

#include "platform/gl.h"
#include "platform/loop.h"
#include "platform/window.h"

#include <memory>
#include <string>
#include <vector>

class CMyWnd;

// One scene on one window: its OpenGL context, its model with its own motion, and the
// desktop corner it shows. The window is the saver's own, or one of its monitor views.
class CSceneView : public SceneHost {
public:
    CSceneView(CMyWnd& owner, platform::Window& window, std::vector<uint32_t> desktop);
    ~CSceneView() override;
    CSceneView(const CSceneView&) = delete;
    CSceneView& operator=(const CSceneView&) = delete;

    // False for a model other than 0 or 1. A context that cannot be made does not stop
    // it: the first frame then closes the saver.
    bool Create(platform::Display& display, int model, const _sceneconfstruct& conf, size_t view);
    void Draw(bool makeCurrent);

    // SceneHost
    bool HasContext() override { return m_bContext; }
    void SwapBuffers() override;
    void PostClose() override;
    bool CaptureScreen(std::vector<uint32_t>& pixels) override;

private:
    CMyWnd& m_owner;
    platform::Window& m_window;
    std::unique_ptr<platform::GlContext> m_gl;
    std::unique_ptr<CScene> m_pScene;
    bool m_bContext = false;
    std::vector<uint32_t> m_desktop;
    ViewMotion m_motion;
};

// The saver's window: reads the options, makes the scene of the chosen model (one per
// monitor full screen) and draws a frame on every 50 ms tick. Used as it is for the
// preview and the host's windows.
class CMyWnd {
public:
    explicit CMyWnd(platform::Display& display);
    virtual ~CMyWnd();

    // Makes the window and its scenes; false, with the reason, when either fails.
    bool Create(const platform::WindowSpec& want, std::string* error);
    // The desktop to use in place of a capture (a host that already covers the screen
    // kept it): 256 x 256, 0x00RRGGBB, top row first. Before Create.
    void SetDesktop(std::vector<uint32_t> pixels) { m_desktop = std::move(pixels); }
    // Values that stand over the stored options for this window (the run's options).
    // Before Create.
    void SetSettings(std::vector<platform::SettingValue> values) { m_settings = std::move(values); }

    void PostClose();
    size_t ViewCount() const { return m_scenes.size(); }

protected:
    virtual void OnEvent(const platform::Event& event);
    void OnTimer();
    void OnClose();

    platform::Display& m_display;
    std::unique_ptr<platform::Window> m_window;
    int m_iModel = 1;
    _sceneconfstruct m_conf;

private:
    std::vector<uint32_t> Desktop(platform::Rect monitor);

    std::vector<std::unique_ptr<platform::Window>> m_views; // children of m_window, one per monitor
    std::vector<std::unique_ptr<CSceneView>> m_scenes;      // one per view, or one for m_window
    platform::Loop::TimerId m_timer = -1;
    std::vector<uint32_t> m_desktop;
    std::vector<platform::SettingValue> m_settings;
};

// The scene of a model (0 cube, 1 star); null for any other model.
std::unique_ptr<CScene> MakeScene(int model, const _sceneconfstruct& conf);
// A 256 x 256 screen capture as the scene takes the desktop; empty for any other size.
std::vector<uint32_t> DesktopPixels(const platform::Image& shot);
