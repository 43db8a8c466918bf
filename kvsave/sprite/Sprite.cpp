/*
 * Stores, draws and moves the sprites of a scene. Each class reads or writes its base's fields
 * first and then its own, so the order of calls in Serialize is the stream format. A sprite keeps
 * its stored picture in m_source, and Prepare converts that into the 8-bit image and key used for
 * drawing and hit tests. Changes of place, depth and cell are reported through m_pNotify when it
 * is set. Update works out motion and cell for one step and passes the new place to SetPosition
 * once, at the end.
 */
#include "sprite/Sprite.h"

#include "dib/Halftone.h"
#include "scene/Archive.h"
#include "sprite/SpriteList.h"
#include "platform/rand15.h"
#include "sprite/SpriteView.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvsave {

namespace {

template <class T>
std::unique_ptr<CObject> Make()
{
    return std::make_unique<T>();
}

// Runs during static initialization, so the three names are known to the archive before a scene is
// read. The bool exists only to hold the calls.
[[maybe_unused]] const bool kRegistered = CArchive::RegisterClass(CSprite::kClassName, Make<CSprite>) &&
                                          CArchive::RegisterClass(CPhasedSprite::kClassName, Make<CPhasedSprite>) &&
                                          CArchive::RegisterClass(CAnimSprite::kClassName, Make<CAnimSprite>);

} // namespace

namespace {

// Positions and edges saturate: stored numbers may be anything.
int Saturate(int64_t v)
{
    return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

// Sums of stored speeds and angles wrap as 32-bit values instead of overflowing.
int Wrap(int64_t v)
{
    // Keeps the low 32 bits: negating -2147483648 gives 2147483648, which comes back as
    // -2147483648.
    return static_cast<int>(static_cast<uint32_t>(v));
}

// The stored picture's height, or 0 when its rows could not even fit in its block (such a
// picture converts to nothing).
int SourceHeight(const CDIB& source)
{
    const DibBlock& b = source.GetBlock();
    int h = DibHeight(b);
    // A DIB row takes at least 4 bytes, so a block of 60 bytes cannot hold more than 15 rows.
    return h > 0 && size_t(h) <= b.size() / 4 ? h : 0;
}

} // namespace

void CSprite::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_source.Serialize(ar);
        ar.WriteString(m_strFile1);
        ar.WriteString(m_strFile2);
        // Positions and depth take 16 bits in the stream, so only values from -32768 to 32767 come
        // back unchanged.
        ar.WriteShort(int16_t(m_x));
        ar.WriteShort(int16_t(m_y));
        ar.WriteShort(int16_t(m_z));
        ar.WriteWord(uint16_t(m_wReserved1));
        ar.WriteWord(uint16_t(m_wReserved2));
        return;
    }
    {
        CArchive::Scope scope(ar, "source image");
        m_source.Serialize(ar);
    }
    m_strFile1 = ar.ReadString("first name string");
    m_strFile2 = ar.ReadString("second name string");
    m_x = ar.ReadShort("x");
    m_y = ar.ReadShort("y");
    m_z = ar.ReadShort("z");
    m_wReserved1 = ar.ReadWord("reserved 1");
    m_wReserved2 = ar.ReadWord("reserved 2");
}

void CSprite::GetRect(Rect* r) const
{
    *r = Rect{m_x, m_y, Saturate(int64_t(m_x) + GetWidth()), Saturate(int64_t(m_y) + GetHeight())};
}

bool CSprite::Load(std::span<const uint8_t>, std::string*)
{
    return true;
}

// Fills only the stored picture. Prepare has to follow before the new picture is drawn.
bool CSprite::LoadFile(const std::string& path)
{
    m_source.LoadFile(path);
    return m_source.HasImage();
}

void CSprite::SetPosition(int x, int y)
{
    // Both rectangles are needed to repaint the place left and the place entered. The notice goes
    // out even when the position is the same, unlike in SetZ.
    Rect before, after;
    GetRect(&before);
    m_x = x;
    m_y = y;
    GetRect(&after);
    if (m_pNotify)
        m_pNotify->Notify(this, kNotifyMoved, &before, &after);
}

void CSprite::SetZ(int z)
{
    if (z == m_z)
        return;
    m_z = z;
    if (m_pNotify)
        m_pNotify->Notify(this, kNotifyDepth, nullptr, nullptr);
}

bool CSprite::HitTest(int x, int y) const
{
    return m_x < x && x < m_x + GetWidth() && m_y < y && y < m_y + GetHeight() &&
           GetPixel(x - m_x, y - m_y) != m_bKey;
}

void CSprite::Render(CDIB8BPP* target, const Rect* clip) const
{
    Rect r, a;
    GetRect(&r);
    if (clip ? !IntersectRect(&a, r, *clip) : r.IsEmpty())
        return;
    if (!clip)
        a = r;
    // The source offset skips what the clip cuts off: a sprite at x 10 clipped from 14 starts at
    // its column 4. CellOffset moves down to the current cell, and pixels of the key colour are
    // left out.
    CopyKeyed(target, a.left, a.top, a.Width(), a.Height(), a.left - m_x, a.top - m_y + CellOffset(),
              kKeyFlag | m_bKey);
}

void CSprite::ResetImageState()
{
    m_bKey = 1;
}

void CSprite::Prepare()
{
    if (!m_source.HasImage())
        return;
    Free();
    SetBlock(ConvertSpriteDib(m_source.GetBlock(), HalftonePalette()));
    // The top left pixel names the transparent colour. It is read after the conversion because the
    // key is an index into the converted image.
    m_bKey = GetPixel(0, 0);
}

namespace {

// A cell count the int member cannot hold, or a strip too short for it, draws nothing.
int CellHeightFor(const CDIB& source, int count)
{
    // A stored count above 2147483647 arrives here negative and gives 0; 5 rows in 8 cells also
    // give 0.
    return count > 0 ? SourceHeight(source) / count : 0;
}

} // namespace

void CPhasedSprite::Serialize(CArchive& ar)
{
    CSprite::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDword(uint32_t(m_nPhaseCount));
        ar.WriteDword(uint32_t(m_nPhaseDelay));
        return;
    }
    uint32_t count = ar.ReadDword("phase count");
    m_nPhaseCount = count == 0 ? 1 : int(count);
    m_nPhaseDelay = int(ar.ReadDword("phase delay"));
    // Needs both the picture and the count, so it has to follow their reading.
    m_nCellHeight = CellHeightFor(m_source, m_nPhaseCount);
    m_nPhase = 0;
}

void CPhasedSprite::GetRect(Rect* r) const
{
    CSprite::GetRect(r);
}

bool CPhasedSprite::HitTest(int x, int y) const
{
    // The cell height bounds the test, but the pixel comes from the top cell.
    return CSprite::HitTest(x, y);
}

void CPhasedSprite::ResetImageState()
{
    CSprite::ResetImageState();
    m_nCellHeight = SourceHeight(m_source);
    m_nPhaseCount = 1;
    m_nPhase = 0;
}

bool CPhasedSprite::SetPhase(int n)
{
    // A number out of range is refused, not wrapped, and choosing the current cell again sends no
    // notice.
    if (n < 0 || n >= m_nPhaseCount || n == m_nPhase)
        return false;
    m_nPhase = n;
    if (m_pNotify) {
        Rect r;
        GetRect(&r);
        m_pNotify->Notify(this, kNotifyCell, &r, nullptr);
    }
    return true;
}

bool CPhasedSprite::SetPhaseCount(int n)
{
    int height = SourceHeight(m_source);
    // Testing n first keeps the division from meeting zero. Refusal leaves the old cells in place;
    // 8 rows in 3 cells give cells of 2, with two rows unused.
    if (n < 1 || height / n < 1)
        return false;
    m_nPhaseCount = n;
    m_nCellHeight = height / n;
    m_nPhase = 0;
    return true;
}

CAnimSprite::CAnimSprite()
{
    m_nWait = platform::rand15() % 300;
}

CAnimSprite::CAnimSprite(const CSprite& other)
{
    m_x = other.m_x;
    m_y = other.m_y;
    m_z = other.m_z;
    m_wReserved1 = other.m_wReserved1;
    m_wReserved2 = other.m_wReserved2;
    m_bKey = other.m_bKey;
    // Only the stored picture is taken over, so the copy needs Prepare before it can draw.
    m_source.Copy(other.m_source);
    if (auto* phased = dynamic_cast<const CPhasedSprite*>(&other)) {
        m_nCellHeight = phased->m_nCellHeight;
        m_nPhaseCount = phased->m_nPhaseCount;
        m_nPhase = phased->m_nPhase;
        m_nPhaseDelay = phased->m_nPhaseDelay;
    } else {
        // A plain sprite is one cell as tall as its image.
        m_nCellHeight = SourceHeight(m_source);
    }
    if (auto* anim = dynamic_cast<const CAnimSprite*>(&other)) {
        m_nVelX = anim->m_nVelX;
        m_nVelY = anim->m_nVelY;
        m_nAccX = anim->m_nAccX;
        m_nAccY = anim->m_nAccY;
        m_nTick = anim->m_nTick;
        m_nMotion = anim->m_nMotion;
        m_nEdgeMode = anim->m_nEdgeMode;
    }
    m_nAngle = 90;
    m_nWait = platform::rand15() % 300;
}

void CAnimSprite::Serialize(CArchive& ar)
{
    CPhasedSprite::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDword(uint32_t(m_nVelX));
        ar.WriteDword(uint32_t(m_nVelY));
        ar.WriteDword(uint32_t(m_nMotion));
        ar.WriteDword(uint32_t(m_nEdgeMode));
        return;
    }
    m_nVelX = int(ar.ReadDword("horizontal velocity"));
    m_nVelY = int(ar.ReadDword("vertical velocity"));
    m_nMotion = int(ar.ReadDword("motion"));
    m_nEdgeMode = int(ar.ReadDword("edge mode"));
}

void CAnimSprite::ResetImageState()
{
    CPhasedSprite::ResetImageState();
    m_nPhaseCount = 1;
    m_nPhase = 0;
}

bool CAnimSprite::Update(CSpriteView* view)
{
    const int W = view ? view->GetSceneWidth() : 0;
    const int H = view ? view->GetSceneHeight() : 0;
    const int width = GetWidth();
    const int height = GetHeight();
    int nx = m_x, ny = m_y;
    bool changed = false;

    // A waiting sprite stands still and keeps its cell. Each update draws a number from 0 to 299,
    // and the wait ends when it equals m_nWait; 0 means no wait.
    if (m_nEdgeMode == 1) {
        if (m_nWait != 0 && platform::rand15() % 300 == m_nWait)
            m_nWait = 0;
        if (m_nWait != 0)
            return false;
    }

    // One axis of straight motion: accumulate tenths, move by whole pixels, apply the edge rule.
    auto step = [&](int& vel, int& acc, int& pos, int from, int limit, int size) {
        if (vel == 0)
            return;
        // Speeds are tenths of a pixel per update. At 34 the sprite moves 3 and keeps 4, then
        // moves 3 and keeps 8, then moves 4 and keeps 2. Negative speeds round towards zero in the
        // same way.
        acc = Wrap(int64_t(acc) + vel);
        int d = acc / 10;
        if (d == 0)
            return;
        changed = true;
        pos = Saturate(int64_t(from) + d);
        acc %= 10;
        // The speed turns only while it points outwards, so a sprite already past the edge comes
        // back instead of turning at each step.
        if (m_nEdgeMode == 2) {
            if (pos <= 0 && vel < 0)
                vel = Wrap(-int64_t(vel));
            else if (int64_t(pos) > int64_t(limit) - size && vel > 0)
                vel = -vel;
            return;
        }
        // Otherwise the sprite leaves fully and enters on the other side: in a scene 640 wide, a
        // sprite of 50 goes from 641 to -50.
        bool wrapped = false;
        if (vel > 0 && pos > limit) {
            pos = -size;
            wrapped = true;
        } else if (vel < 0 && int64_t(pos) < -int64_t(size)) {
            pos = limit;
            wrapped = true;
        }
        if (wrapped && m_nEdgeMode == 1) {
            m_nWait = platform::rand15() % 300;
            // A draw of 0 would mean no wait at all.
            if (m_nWait == 0)
                m_nWait = 1;
        }
    };

    if (m_nMotion == 1 || m_nMotion == 2)
        step(m_nVelX, m_nAccX, nx, m_x, W, width);
    if (m_nMotion == 1)
        step(m_nVelY, m_nAccY, ny, m_y, H, height);
    if (m_nMotion == 2) {
        // Here the vertical speed turns the bounce angle, in tenths of a degree. Zero would freeze
        // the bounce, so it becomes one degree in ten updates.
        if (m_nVelY == 0)
            m_nVelY = 1;
        m_nAccY = Wrap(int64_t(m_nAccY) + m_nVelY);
        int d = m_nAccY / 10;
        if (d != 0) {
            changed = true;
            m_nAngle = Wrap(int64_t(m_nAngle) + d);
            m_nAccY %= 10;
            m_nAngle %= 360;
            // All in floating point, truncated once: stored scenes were designed with this
            // (at 90 degrees the designed position; 180 stands 1 px above the edge).
            double fy = double(H) - std::fabs(std::sin(m_nAngle * 6.2832 / 360) * m_nBounceHeight) - double(height);
            // With a scene height of 480, a sprite of 50 and a bounce height of 100, 0 degrees
            // gives 430 and 90 degrees gives 330.
            ny = Saturate(int64_t(fy));
        }
    }

    m_nTick += 1;
    // A delay of 8 changes the cell every 13 updates, and 20 or more at each one. The 64-bit
    // subtraction cannot overflow on a stored delay.
    if (m_nTick >= 21 - int64_t(m_nPhaseDelay)) {
        m_nTick = 0;
        changed = true;
        if (GetPhaseCount() > 1)
            SetPhase((GetPhase() + 1) % GetPhaseCount());
    }

    // Comes after SetPhase, whose notice therefore still carries the rectangle of the old
    // position.
    if (changed)
        SetPosition(nx, ny);
    return changed;
}

} // namespace kvsave
