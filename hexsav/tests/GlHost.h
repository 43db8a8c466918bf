#pragma once

#include "Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

// The platform's headless GL context (EGL on Mesa's software renderer) as the scene's
// window: it counts close requests and hands out a chosen desktop image.
class GlHost : public SceneHost {
public:
    GlHost(int width, int height);
    ~GlHost() override;

    bool ok() const { return m_ok; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    bool HasContext() override { return m_ok && m_hasContext; }
    void SwapBuffers() override { ++swaps; }
    void PostClose() override { ++closes; }
    bool CaptureScreen(std::vector<uint32_t>& pixels) override
    {
        if (desktop.empty())
            return false;
        pixels = desktop;
        return true;
    }

    void DropContext() { m_hasContext = false; }
    // 0x00RRGGBB, top row first
    std::vector<uint32_t> Read();
    // With HEXSAV_TEST_DUMP set to a folder: the frame as NAME.ppm there, to look at.
    void Dump(const char* name);

    std::vector<uint32_t> desktop;
    int swaps = 0;
    int closes = 0;

private:
    struct Egl;
    std::unique_ptr<Egl> m_egl;
    int m_width, m_height;
    bool m_ok = false;
    bool m_hasContext = true;
};
