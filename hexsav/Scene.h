#pragma once

#include "Config.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// What the scene needs from the window it draws in: a current GL context (made by the
// window), the buffer swap, a way to ask for closing, and the desktop as it was before
// the saver appeared.
class SceneHost {
public:
    virtual ~SceneHost() = default;
    virtual bool HasContext() = 0;
    virtual void SwapBuffers() = 0;
    virtual void PostClose() = 0;
    // The top-left 256 x 256 of the desktop, 0x00RRGGBB, top row first.
    virtual bool CaptureScreen(std::vector<uint32_t>& pixels) = 0;
};

// Palette displays only: the pixel format as the platform describes it.
struct PixelFormatInfo {
    bool needPalette = false;
    int colorBits = 24;
    int redBits = 8, redShift = 16, greenBits = 8, greenShift = 8, blueBits = 8, blueShift = 0;
};

struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
constexpr uint8_t PC_NOCOLLAPSE = 0x04;

uint8_t ComponentFromIndex(int i, unsigned nbits, unsigned shift);
// Empty when the format needs no palette (every true-colour visual).
std::vector<PaletteEntry> CreateRGBPalette(const PixelFormatInfo& format);

// The projection onto y = -g along the light direction, in the order glLoadMatrixf takes.
void ShadowMatrix(const float light[4], float g, float m[16]);

// 256 x 256 texels of red, green, blue, row 0 first.
constexpr int kTextureSize = 256;
using TextureImage = std::vector<uint8_t>;
struct DecodedBitmap;
// The bitmap tiled from its bottom-left corner, or cropped to it.
TextureImage TextureFromBitmap(const DecodedBitmap& bitmap);
// Image row 0 is screen row 255: the screen is read as a bottom-up bitmap.
TextureImage TextureFromScreen(const std::vector<uint32_t>& topDown);

struct Frustum {
    float left, right, bottom, top, zNear, zFar;
};

// Seconds, as the pauses count them.
using SceneClock = std::time_t (*)();

struct ViewMotion;

class CScene {
public:
    explicit CScene(const _sceneconfstruct& conf);
    virtual ~CScene();
    CScene(const CScene&) = delete;
    CScene& operator=(const CScene&) = delete;

    // With the host's context current: projection, texture, light, lists. False when there
    // is no context; the first DrawScene then asks the host to close.
    bool Init(SceneHost* host, int width, int height);
    virtual void DrawScene();

    void SetClock(SceneClock clock) { m_clock = clock; }
    // The motions of the view (monitor) the scene draws on. They outlive the scene, so a
    // new scene on that view carries on where the last one stopped; a scene given none
    // moves motions of its own.
    void SetView(ViewMotion& motion) { m_pMotion = &motion; }
    ViewMotion& Motion() { return *m_pMotion; }
    void SetPixelFormat(const PixelFormatInfo& format) { m_pixelFormat = format; }

    Frustum GetFrustum() const;
    float Speed() const { return m_fSpeed; }
    float Size() const { return m_fSize; }
    bool Textured() const { return m_bTexture; }
    bool TexFromFile() const { return m_bTexFromFile; }
    const std::vector<PaletteEntry>& Palette() const { return m_palette; }

    static void Material(unsigned face, int index);

protected:
    virtual void BuildList();
    virtual void InitObject() {}
    virtual void DrawObject(int bShadowPass) {}

    bool SetTexture();
    bool SetTextureImageFromScreen(TextureImage& image);
    bool SetTextureImageFromBitmap(TextureImage& image);
    std::time_t Now() const { return m_clock(); }

    SceneHost* m_pParent = nullptr;
    float m_fSpeed;
    int m_iBackColor;
    int m_iFrontColor;
    int m_iGroundMaterial = kPearl;
    float m_lightPos[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    bool m_bShadow;
    bool m_bGround;
    float m_fNear = 5.0f;
    float m_fFar = 100.0f;
    bool m_bTexture;
    bool m_bTexFromFile;
    bool m_bDefaultQuality;
    std::string m_strBitmapFile;
    float m_fSize;
    float m_fUnit = 4.0f;
    float m_fViewHeight = 4.0f;
    float m_fAspect = 1.0f;
    int m_width = 0, m_height = 0;
    std::vector<PaletteEntry> m_palette;
    PixelFormatInfo m_pixelFormat;
    SceneClock m_clock;
    std::unique_ptr<ViewMotion> m_ownMotion;
    ViewMotion* m_pMotion;
};

// The fold, tumble and drift of a model on one view.
struct FoldMotion {
    float wAngleX = 70.0f, wAngleY = 20.0f, wAngleZ = 10.0f;
    float angle;
    float transX = 0.0f, transY = 0.0f;
    std::time_t time_tFirstNoMove = 0;
    // fixed by the first call, from that scene's speed
    bool bStepsSet = false;
    float incr = 0.0f, incrTransX = 0.0f, incrTransY = 0.0f;
    int iTimeNoMove = 0;

    explicit FoldMotion(float startAngle) : angle(startAngle) {}
    // The model of another view (monitor) starts turned further, so that neighbouring
    // monitors do not tumble in step.
    FoldMotion(float startAngle, size_t view) : FoldMotion(startAngle)
    {
        wAngleX += 45.0f * static_cast<float>(view % 8);
        wAngleY += 90.0f * static_cast<float>(view % 4);
    }
    void SetSteps(float speed, float fold, float driftX, float driftY);
    void Tumble(float speed);
    // Moves towards the limit, pausing there iTimeNoMove..iTimeNoMove + 1 seconds.
    void Fold(float limit, std::time_t now);
    // Adds the step; past [lo, hi] the step turns round and is added again.
    static void Bounce(float& value, float& step, float lo, float hi);
};

// What each model moves on one view: the cube starts closed, the star flat.
struct ViewMotion {
    explicit ViewMotion(size_t view = 0) : cube(90.0f, view), star(0.0f, view) {}
    FoldMotion cube;
    FoldMotion star;
};
