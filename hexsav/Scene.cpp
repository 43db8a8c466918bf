/*
 * Draws an animated model with its texture or materials, shadow and ground through OpenGL display
 * lists, and does the pixel and motion arithmetic behind it. Init sets the projection, texture and
 * lights, then calls the model's InitObject, where the cube builds its lists; DrawScene replays
 * them for each frame, with the shadow pass before the model. Lists 1 to 5 belong to this class
 * and the cube uses 11 to 18, so the numbers must not overlap. A bitmap that fails gives way to
 * the screen, and a screen that fails to plain materials.
 */
#include "Scene.h"

#include "BmpFile.h"

#include "platform/process.h"

#include <GL/gl.h>

#include <cstdio>
#include <string>

namespace {

// The steps of a 3, 2 or 1 bit component spread evenly over 0..255 and rounded: 3 of 7 gives 109.
const uint8_t threeto8[8] = {0, 36, 73, 109, 146, 182, 219, 255};
const uint8_t twoto8[4] = {0, 85, 170, 255};
const uint8_t oneto8[2] = {0, 255};

std::time_t SystemClock() { return std::time(nullptr); }

} // namespace

// Cuts the field of nbits at shift out of a palette index and scales it. With 3 bits at shift 3,
// index 29 (binary 011101) gives 3 and so 109. A width other than 1 to 3 gives 0.
uint8_t ComponentFromIndex(int i, unsigned nbits, unsigned shift)
{
    // C++ leaves a shift by 32 or more undefined for a 32-bit value, so such a field counts as 0.
    unsigned v = shift < 32 ? static_cast<unsigned>(i) >> shift : 0;
    switch (nbits) {
    case 1: return oneto8[v & 0x1];
    case 2: return twoto8[v & 0x3];
    case 3: return threeto8[v & 0x7];
    default: return 0;
    }
}

std::vector<PaletteEntry> CreateRGBPalette(const PixelFormatInfo& f)
{
    std::vector<PaletteEntry> pal;
    // a logical palette for more than 8 bits would be pointless and huge
    if (!f.needPalette || f.colorBits <= 0 || f.colorBits > 8)
        return pal;
    int n = 1 << f.colorBits;
    pal.resize(n);
    for (int i = 0; i < n; ++i) {
        pal[i].red = ComponentFromIndex(i, f.redBits, f.redShift);
        pal[i].green = ComponentFromIndex(i, f.greenBits, f.greenShift);
        pal[i].blue = ComponentFromIndex(i, f.blueBits, f.blueShift);
        // Asks Windows for a palette slot of its own instead of a match with a colour already
        // there.
        pal[i].flags = PC_NOCOLLAPSE;
    }
    // black and white stay the system's own
    if (n == 256) {
        pal[0].flags = 0;
        pal[255].flags = 0;
    }
    return pal;
}

// The matrix is column by column, as glLoadMatrixf takes it. It flattens the model onto the plane
// y = -g: y comes out as -L[1] * g and w as L[1], so the division leaves -g for any point. L[1]
// must not be zero.
void ShadowMatrix(const float L[4], float g, float m[16])
{
    const float v[16] = {
        L[1], 0, 0, 0,
        L[0], 0, -L[2], 0,
        0, 0, L[1], 0,
        -L[0] * g, -L[1] * g, -L[2] * g, L[1],
    };
    for (int i = 0; i < 16; ++i)
        m[i] = v[i];
}

// Repeats a small picture across the texture: with a width of 100, column 250 reads column 50.
// Width and height must be above zero, as they divide. Row 0 is the bottom in both the bitmap and
// the texture, so rows keep their order and just the bytes turn from BGR to RGB.
TextureImage TextureFromBitmap(const DecodedBitmap& b)
{
    TextureImage t(kTextureSize * kTextureSize * 3);
    for (int r = 0; r < kTextureSize; ++r) {
        // rows and columns beyond what was kept are never needed: kept = min(size, 256)
        int sy = r % b.height;
        for (int c = 0; c < kTextureSize; ++c) {
            const uint8_t* p = b.Pixel(c % b.width, sy);
            uint8_t* q = &t[(r * kTextureSize + c) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    return t;
}

// The screen comes top row first and OpenGL wants the bottom row first, so texture row 0 reads
// screen row 255. The input must hold the full 256 x 256 pixels; SetTextureImageFromScreen checks
// that.
TextureImage TextureFromScreen(const std::vector<uint32_t>& topDown)
{
    TextureImage t(kTextureSize * kTextureSize * 3);
    for (int r = 0; r < kTextureSize; ++r) {
        const uint32_t* row = &topDown[(kTextureSize - 1 - r) * kTextureSize];
        for (int c = 0; c < kTextureSize; ++c) {
            uint8_t* q = &t[(r * kTextureSize + c) * 3];
            q[0] = (row[c] >> 16) & 0xFF;
            q[1] = (row[c] >> 8) & 0xFF;
            q[2] = row[c] & 0xFF;
        }
    }
    return t;
}

// Speed 1..10 becomes 0.1..1.0 and size 1..10 becomes 0.4..4.0; the cube later takes a third of
// the size, so 10 ends as about 1.33. The scene starts on a motion of its own and so can run
// without SetView.
CScene::CScene(const _sceneconfstruct& c)
    : m_fSpeed(static_cast<float>(c.iSpeed) * 0.1f)
    , m_iBackColor(c.iBackColor)
    , m_iFrontColor(c.iFrontColor)
    , m_bShadow(c.bShadow != 0)
    , m_bGround(c.bGround != 0)
    , m_bTexture(c.iSurfaceStyle != 0)
    , m_bTexFromFile(c.bTexFromFile != 0)
    , m_bDefaultQuality(c.bDefaultQuality != 0)
    , m_strBitmapFile(c.strBitmapFile)
    , m_fSize(static_cast<float>(c.iSize) * 4.0f * 0.1f) // m_fUnit, not yet set here
    , m_clock(&SystemClock)
    , m_ownMotion(std::make_unique<ViewMotion>())
    , m_pMotion(m_ownMotion.get())
{
}

CScene::~CScene() = default;

Frustum CScene::GetFrustum() const
{
    // The bottom edge lies 0.1 lower than the top is high, which keeps the ground, just under
    // -m_fUnit, in view from the near plane on.
    float h = m_fViewHeight, a = m_fAspect;
    return {-h * a, h * a, -h - 0.1f, h, m_fNear, m_fFar};
}

bool CScene::Init(SceneHost* host, int width, int height)
{
    // Kept even when there is no context, because DrawScene needs the host to ask for the close.
    m_pParent = host;
    if (!host || !host->HasContext())
        return false;
    m_palette = CreateRGBPalette(m_pixelFormat);

    m_width = width;
    m_height = height;
    m_fViewHeight = m_fUnit;
    // a window of no height would make the aspect infinite
    m_fAspect = static_cast<float>(width) / static_cast<float>(height > 0 ? height : 1);

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Frustum f = GetFrustum();
    glFrustum(f.left, f.right, f.bottom, f.top, f.zNear, f.zFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The texture comes before the lights and lists because a failure clears m_bTexture, and the
    // code after it branches on that flag.
    if (m_bTexture && !SetTexture())
        m_bTexture = false;

    if (!m_bTexture || m_bShadow) {
        const float ambient[4] = {0.8f, 0.8f, 0.8f, 1.0f};
        const float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        // OpenGL transforms the position by the modelview matrix of this moment. It is the
        // identity here, so the light stays put while the model moves.
        glLightfv(GL_LIGHT0, GL_POSITION, m_lightPos);
        // Without two-sided lighting the back faces would not show the GL_BACK material that
        // DrawScene sets.
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        // with a texture, lists 4 and 5 turn lighting on for the shadow pass only
        if (!m_bTexture) {
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            glShadeModel(GL_SMOOTH);
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    InitObject();
    return true;
}

void CScene::Material(unsigned face, int index)
{
    const float* row = MaterialRow(index);
    const float ambient[4] = {row[0], row[1], row[2], 1.0f};
    const float diffuse[4] = {row[3], row[4], row[5], 1.0f};
    const float specular[4] = {row[6], row[7], row[8], 1.0f};
    glMaterialfv(face, GL_AMBIENT, ambient);
    glMaterialfv(face, GL_DIFFUSE, diffuse);
    glMaterialfv(face, GL_SPECULAR, specular);
    glMaterialf(face, GL_SHININESS, row[9] * 128.0f);
}

// Compiles just the lists that the flags call for. DrawScene tests the same flags, and they must
// stay in step, since OpenGL silently ignores a call to a list that does not exist.
void CScene::BuildList()
{
    glNewList(1, GL_COMPILE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEndList();

    if (m_bShadow) {
        float m[16];
        ShadowMatrix(m_lightPos, m_fUnit, m);
        glNewList(2, GL_COMPILE);
        // This replaces the modelview matrix, so DrawScene pushes it first and pops it after the
        // shadow. The model's own moves multiply in afterwards and so act before the flattening.
        glLoadMatrixf(m);
        glEndList();
    }

    if (m_bShadow && m_bGround) {
        // Slightly below the shadow's plane at -m_fUnit, so that the two do not fight over the
        // same depth.
        float y = -m_fUnit - 0.001f;
        glNewList(3, GL_COMPILE);
        glBegin(GL_QUADS);
        glNormal3f(-1, 0, 1);
        glVertex3f(-50, y, -m_fNear);
        glNormal3f(1, 0, 1);
        glVertex3f(50, y, -m_fNear);
        glNormal3f(1, 0, -1);
        glVertex3f(50, y, -m_fFar);
        glNormal3f(-1, 0, -1);
        glVertex3f(-50, y, -m_fFar);
        glEnd();
        glEndList();
    }

    if (m_bTexture && m_bShadow) {
        glNewList(4, GL_COMPILE);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glShadeModel(GL_SMOOTH);
        glEndList();

        // Has to undo everything list 4 does, or the textured model would be drawn lit and without
        // its texture.
        glNewList(5, GL_COMPILE);
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        glEnable(GL_TEXTURE_2D);
        glShadeModel(GL_FLAT);
        glEndList();
    }
}

void CScene::DrawScene()
{
    if (!m_pParent || !m_pParent->HasContext()) {
        if (m_pParent)
            m_pParent->PostClose();
        return;
    }
    glCallList(1);
    if (m_bShadow) {
        if (m_bTexture)
            glCallList(4);
        if (m_bGround) {
            Material(GL_FRONT, m_iGroundMaterial);
            glCallList(3);
        }
        glShadeModel(GL_FLAT);
        // The shadow needs to stand out from what is behind it: the ground, or the cleared
        // background when there is none.
        Material(GL_FRONT_AND_BACK, m_bGround ? kBlackRubber : kPearl);
        glPushMatrix();
        glCallList(2);
        DrawObject(1);
        glPopMatrix();
        if (m_bTexture)
            glCallList(5);
        else
            glShadeModel(GL_SMOOTH);
    }
    if (!m_bTexture) {
        Material(GL_FRONT, m_iFrontColor);
        Material(GL_BACK, m_iBackColor);
    }
    DrawObject(0);
    glFinish();
    m_pParent->SwapBuffers();
}

bool CScene::SetTexture()
{
    TextureImage image;
    if (m_bTexFromFile && !SetTextureImageFromBitmap(image))
        m_bTexFromFile = false;
    if (!m_bTexFromFile && !SetTextureImageFromScreen(image))
        return false;

    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, kTextureSize, kTextureSize, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    GLint filter = m_bDefaultQuality ? GL_NEAREST : GL_LINEAR;
    // Both filters are set because OpenGL's default for shrinking expects mipmaps; with this
    // single level the texture would not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    // With an RGB texture, decal mode shows the texel colour alone, so no material is needed for a
    // textured model.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_FLAT);
    return true;
}

bool CScene::SetTextureImageFromScreen(TextureImage& image)
{
    std::vector<uint32_t> pixels;
    if (!m_pParent->CaptureScreen(pixels) || pixels.size() != size_t(kTextureSize) * kTextureSize)
        return false;
    image = TextureFromScreen(pixels);
    return true;
}

bool CScene::SetTextureImageFromBitmap(TextureImage& image)
{
    // No file chosen is not an error, so the screen is used without a message.
    if (m_strBitmapFile.empty())
        return false;
    DecodedBitmap bitmap;
    std::string error;
    if (!ReadBmpFile(m_strBitmapFile, bitmap, &error)) {
        // The saver goes on with the screen on the model; the reason is not lost.
        std::fprintf(stderr, "%s: %s: %s; the model shows the screen instead\n", platform::program_name().c_str(),
                     m_strBitmapFile.c_str(), error.c_str());
        return false;
    }
    image = TextureFromBitmap(bitmap);
    return true;
}

// Acts on the first call alone, although the cube calls it on every draw: a later reset would undo
// the sign changes made by Fold and Bounce. At speed 0.8 the cube gets a fold step of -1.6 and a
// rest of 4 * 1 = 4. The speed must not be zero; the cube keeps it at 0.1 or more.
void FoldMotion::SetSteps(float speed, float fold, float driftX, float driftY)
{
    if (bStepsSet)
        return;
    bStepsSet = true;
    incr = speed * fold;
    incrTransX = speed * driftX;
    incrTransY = speed * driftY;
    // the division in double on the single-precision speed: 1 / 0.1f gives 9.99..., so 36 s
    iTimeNoMove = 4 * static_cast<int>(1.0 / static_cast<double>(speed));
}

void FoldMotion::Tumble(float speed)
{
    wAngleX += 2.0f * speed;
    wAngleY += 4.0f * speed;
    wAngleZ += -4.0f * speed;
}

void FoldMotion::Fold(float limit, std::time_t now)
{
    float tmp = angle + incr;
    if (tmp >= limit || tmp <= -limit) {
        angle = angle > 0 ? limit : -limit;
        if (time_tFirstNoMove == 0)
            time_tFirstNoMove = now;
        else if (now - time_tFirstNoMove > iTimeNoMove)
            time_tFirstNoMove = 0;
    }
    if (time_tFirstNoMove == 0) {
        // After a rest the step still points outward: -90 goes to -91.6, the step turns to 1.6 and
        // the angle returns to -90. The way back starts with the next call.
        angle += incr;
        if (angle > limit || angle < -limit) {
            incr = -incr;
            angle += incr;
        }
    }
}

// A step that would leave lo..hi is taken back and reversed, so a value that starts inside stays
// inside: 0.98 with step 0.04 and hi 1 stays at 0.98, then moves to 0.94.
void FoldMotion::Bounce(float& value, float& step, float lo, float hi)
{
    value += step;
    if (value < lo || value > hi) {
        step = -step;
        value += step;
    }
}
