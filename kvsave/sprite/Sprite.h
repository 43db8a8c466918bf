#pragma once
// Sprites: a positioned 8-bit image with one transparent index (CSprite), a strip of
// equally tall cells (CPhasedSprite), and motion with edge rules (CAnimSprite).

#include "dib/DIB.h"
#include "dib/DIB8BPP.h"

#include <string>

namespace kvsave {

class CKvsaveDoc;
class CSpriteNotifier;
class CSpriteView;

// Change notices passed to CSpriteNotifier::Notify.
constexpr int kNotifyDepth = 1;
constexpr int kNotifyMoved = 2;
constexpr int kNotifyCell = 4;

class CSprite : public CDIB8BPP, public CObject {
public:
    CSprite() = default;
    ~CSprite() override = default;

    static constexpr const char* kClassName = "CSprite";
    const char* GetClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;

    void GetRect(Rect* r) const override;
    bool Load(std::span<const uint8_t> file, std::string* message = nullptr) override;
    bool LoadFile(const std::string& path) override;

    virtual int GetX() const { return m_x; }
    virtual int GetY() const { return m_y; }
    virtual void SetPosition(int x, int y);
    virtual void SetZ(int z);
    virtual void SetNotify(CSpriteNotifier* notify) { m_pNotify = notify; }
    virtual bool HitTest(int x, int y) const;
    virtual void Render(CDIB8BPP* target, const Rect* clip) const;
    virtual void ResetImageState();

    // Converts m_source into the halftone palette and takes the key from the top-left pixel.
    void Prepare();

    int m_x = 0;
    int m_y = 0;
    int m_z = 50;
    int m_wReserved1 = 0;
    int m_wReserved2 = 0;
    uint8_t m_bKey = 0;
    CSpriteNotifier* m_pNotify = nullptr;
    CDIB m_source;
    CKvsaveDoc* m_pDoc = nullptr;
    std::string m_strFile1;
    std::string m_strFile2;

protected:
    // Row of the source strip the drawn cell starts at.
    virtual int CellOffset() const { return 0; }
};

class CPhasedSprite : public CSprite {
public:
    static constexpr const char* kClassName = "CPhasedSprite";
    const char* GetClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;

    int GetHeight() const override { return m_nCellHeight; }
    void GetRect(Rect* r) const override;
    bool HitTest(int x, int y) const override;
    void ResetImageState() override;

    virtual int GetPhaseCount() const { return m_nPhaseCount; }
    virtual int GetPhase() const { return m_nPhase; }
    virtual bool SetPhase(int n);
    virtual bool SetPhaseCount(int n);

    int m_nCellHeight = 0;
    int m_nPhaseCount = 1;
    int m_nPhase = 0;
    int m_nPhaseDelay = 8;

protected:
    int CellOffset() const override { return m_nPhase * m_nCellHeight; }
};

class CAnimSprite : public CPhasedSprite {
public:
    // m_nWait starts at platform::rand15() % 300.
    CAnimSprite();
    // The compositor's playing copy of any stored sprite. Numbers the source's class does
    // not have keep the CAnimSprite defaults (velocities 0, motion 1, edge mode 0; one cell
    // as tall as the image). The source image is copied deeply; strings, notifier,
    // document, 8-bit block and bounce height are not. Angle 90, m_nWait = platform::rand15() % 300.
    explicit CAnimSprite(const CSprite& other);
    CAnimSprite(const CAnimSprite& other) : CAnimSprite(static_cast<const CSprite&>(other)) {}

    static constexpr const char* kClassName = "CAnimSprite";
    const char* GetClassName() const override { return kClassName; }
    void Serialize(CArchive& ar) override;
    void ResetImageState() override;

    // One tick of motion and cell timing in the view's scene size; true when it changed.
    bool Update(CSpriteView* view);

    int m_nVelX = 0;
    int m_nVelY = 0;
    int m_nAccX = 0;
    int m_nAccY = 0;
    int m_nTick = 0;
    int m_nMotion = 1;
    int m_nEdgeMode = 0;
    int m_nBounceHeight = 0;
    int m_nAngle = 90;
    int m_nWait = 0;
};

} // namespace kvsave
