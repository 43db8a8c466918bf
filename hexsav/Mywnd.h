#pragma once

#include "Config.h"
#include "Scene.h"

#include "platform/gl.h"
#include "platform/loop.h"
#include "platform/window.h"

#include <memory>
#include <string>

// The saver's window: reads the options, makes the scene of the chosen model and draws a
// frame on every 50 ms tick. Used as it is for the preview and the host's windows.
class CMyWnd : public SceneHost {
public:
    explicit CMyWnd(platform::Display& display);
    ~CMyWnd() override;

    // Makes the window and its scene; false, with the reason, when either fails.
    bool Create(const platform::WindowSpec& want, std::string* error);
    // The desktop to use in place of a capture (a host that already covers the screen
    // kept it): 256 x 256, 0x00RRGGBB, top row first. Before Create.
    void SetDesktop(std::vector<uint32_t> pixels) { m_desktop = std::move(pixels); }
    // Values that stand over the stored options for this window (the run's options).
    // Before Create.
    void SetSettings(std::vector<platform::SettingValue> values) { m_settings = std::move(values); }

    // SceneHost
    bool HasContext() override { return m_bContext; }
    void SwapBuffers() override;
    void PostClose() override;
    bool CaptureScreen(std::vector<uint32_t>& pixels) override;

protected:
    virtual void OnEvent(const platform::Event& event);
    void OnTimer();
    void OnClose();

    platform::Display& m_display;
    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<platform::GlContext> m_gl;
    std::unique_ptr<CScene> m_pScene;
    int m_iModel = 1;
    _sceneconfstruct m_conf;

private:
    bool CreateScene(std::string* error);

    bool m_bContext = false;
    platform::Loop::TimerId m_timer = -1;
    std::vector<uint32_t> m_desktop;
    std::vector<platform::SettingValue> m_settings;
};

// The scene of a model (0 cube, 1 star); null for any other model.
std::unique_ptr<CScene> MakeScene(int model, const _sceneconfstruct& conf);
