/*
 * Shows an 8-bit picture buffer in a platform window, either pixel for pixel or, as a preview,
 * stretched to the window's size. CreateBuffer makes the buffer and its 32-bit colour table,
 * Attach supplies the window, and Blit then sends changed areas while Paint redraws the whole
 * window. Preview output goes through m_stretched, which keeps the last complete stretched picture
 * so that small changes can be patched into it. Without a window nothing is drawn, and without a
 * buffer Paint just fills the window with black.
 */
#include "compositor/OffscreenWnd.h"

#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace kvsave {

void COffscreenWnd::Attach(platform::Window* window, bool preview)
{
    // The window is borrowed, not owned: it has to outlive its use here or be replaced by another
    // Attach. Null is allowed and turns drawing off.
    m_window = window;
    m_preview = preview;
}

platform::ImageView COffscreenWnd::BufferView() const
{
    platform::ImageView view;
    view.format = platform::PixelFormat::Indexed8;
    if (!m_pBuffer || !m_pBuffer->HasImage())
        return view;
    view.width = m_nBufWidth;
    view.height = m_nBufHeight;
    // DIB rows are stored bottom-up: the top row is the last one, the next row down is
    // one stride before it.
    view.pixels = m_pBuffer->GetPixelPtr(0, 0);
    // The cast comes before the minus sign so that an unsigned stride can't wrap round.
    view.stride = -static_cast<std::ptrdiff_t>(m_pBuffer->GetStride());
    // The view only points into the buffer and m_colours, so it must not be kept past the next
    // CreateBuffer or Destroy.
    view.palette = m_colours.data();
    return view;
}

void COffscreenWnd::Blit(const Rect* r)
{
    if (!m_window || !m_pBuffer || !m_pBuffer->HasImage())
        return;
    if (m_preview) {
        ShowPreview(r ? StretchPart(*r) : StretchWhole());
        return;
    }
    const platform::Size size = m_window->size();
    Rect area = r ? *r : Rect{0, 0, size.width, size.height};
    Rect clipped;
    // Clipped to the window and then to the buffer, since either may be the smaller: a 640 x 480
    // buffer in an 800 x 600 window sends 640 x 480. An empty result sends nothing.
    if (!IntersectRect(&clipped, area, Rect{0, 0, size.width, size.height}) ||
        !IntersectRect(&clipped, clipped, Rect{0, 0, m_nBufWidth, m_nBufHeight}))
        return;
    const platform::Rect pr{clipped.left, clipped.top, clipped.Width(), clipped.Height()};
    m_window->blit(BufferView(), pr, pr);
    m_window->flush();
}

void COffscreenWnd::Blit(const CRectList& rects)
{
    if (!m_preview) {
        for (const Rect& r : rects)
            Blit(&r);
        return;
    }
    if (!m_window || !m_pBuffer || !m_pBuffer->HasImage() || rects.IsEmpty())
        return;
    // Each rectangle stretched into the preview picture, what they reach sent at once.
    platform::Rect reached{};
    for (const Rect& r : rects) {
        const platform::Rect part = StretchPart(r);
        if (part.empty())
            continue;
        if (reached.empty()) {
            reached = part;
            continue;
        }
        // Grows to the box around both parts: {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0, 30,
        // 15}. The gaps it takes in are harmless because m_stretched holds valid picture there
        // too.
        const int x0 = std::min(reached.x, part.x), y0 = std::min(reached.y, part.y);
        const int x1 = std::max(reached.right(), part.right()), y1 = std::max(reached.bottom(), part.bottom());
        reached = {x0, y0, x1 - x0, y1 - y0};
    }
    ShowPreview(reached);
}

platform::Rect COffscreenWnd::StretchWhole()
{
    // Callers must have checked the window and the buffer. The size is read on each call, so a
    // resized window gets a new picture here.
    const platform::Size size = m_window->size();
    if (m_stretched.width() != size.width || m_stretched.height() != size.height)
        m_stretched = platform::Image(size.width, size.height, platform::PixelFormat::Xrgb32);
    platform::blit(BufferView(), {0, 0, m_nBufWidth, m_nBufHeight}, m_stretched, {0, 0, size.width, size.height}, true);
    return {0, 0, size.width, size.height};
}

platform::Rect COffscreenWnd::StretchPart(const Rect& r)
{
    const platform::Size size = m_window->size();
    if (m_stretched.width() != size.width || m_stretched.height() != size.height)
        return StretchWhole(); // the window changed size: all of it is new
    // Window pixel t takes the source span [t * bufW / W, (t + 1) * bufW / W); one pixel
    // more on each side keeps the boxes' rounded edges inside.
    auto span = [](int lo, int hi, int source, int target, int* first, int* last) {
        *first = std::max<int>(0, int(int64_t(lo) * target / source) - 1);
        *last = std::min<int>(target, int((int64_t(hi) * target + source - 1) / source) + 1);
    };
    int x0, x1, y0, y1;
    // For a 640 wide buffer in a 160 wide window, columns 100 to 110 give 25 - 1 = 24 and 28 + 1 =
    // 29. The products are formed in 64 bits so that large sizes can't overflow.
    span(r.left, r.right, m_nBufWidth, size.width, &x0, &x1);
    span(r.top, r.bottom, m_nBufHeight, size.height, &y0, &y1);
    if (x0 >= x1 || y0 >= y1)
        return {};
    // The whole frame's stretch, clipped to the part: there the same pixels as
    // stretching everything, for the cost of the part.
    const platform::Rect part{x0, y0, x1 - x0, y1 - y0};
    if (m_part.width() != part.width || m_part.height() != part.height)
        m_part = platform::Image(part.width, part.height, platform::PixelFormat::Xrgb32);
    // The target is the full window size moved by the part's origin, so column part.x of the
    // stretch lands in column 0 of m_part. Scaling just the part by itself would round differently
    // and leave seams.
    platform::blit(BufferView(), {0, 0, m_nBufWidth, m_nBufHeight}, m_part, {-part.x, -part.y, size.width, size.height},
                   true);
    // Copied back, at 4 bytes a pixel, so that m_stretched stays a complete picture for later
    // calls.
    for (int y = 0; y < part.height; ++y)
        std::memcpy(m_stretched.row32(part.y + y) + part.x, m_part.row32(y), size_t(part.width) * 4);
    return part;
}

void COffscreenWnd::ShowPreview(const platform::Rect& part)
{
    if (part.empty())
        return;
    m_window->blit(m_stretched.view(), part, part);
    m_window->flush();
}

void COffscreenWnd::Paint()
{
    if (!m_window)
        return;
    const platform::Size size = m_window->size();
    // Black, as the saver window's class background, wherever the buffer does not reach.
    if (!m_pBuffer || !m_pBuffer->HasImage()) {
        m_window->fill({0, 0, size.width, size.height}, 0);
        m_window->flush();
        return;
    }
    if (!m_preview) {
        // The two bars don't overlap: an 800 x 600 window with a 640 x 480 buffer gets {640, 0,
        // 160, 600} and {0, 480, 640, 120}. A preview needs none, as its stretch covers the
        // window.
        if (size.width > m_nBufWidth)
            m_window->fill({m_nBufWidth, 0, size.width - m_nBufWidth, size.height}, 0);
        if (size.height > m_nBufHeight)
            m_window->fill({0, m_nBufHeight, std::min(m_nBufWidth, size.width), size.height - m_nBufHeight}, 0);
    }
    Blit(nullptr);
}

void COffscreenWnd::Destroy()
{
    // The window and the preview flag stay, so a later CreateBuffer is enough to draw again.
    m_pBuffer.reset();
    m_pPalette.reset();
    m_nBufWidth = m_nBufHeight = 0;
}

bool COffscreenWnd::CreateBuffer(const CDIB8BPP* background)
{
    // The old buffer goes first, so a failed Create leaves none and drawing stops at the checks
    // for m_pBuffer. The background must not be null; its pixels are not copied here.
    m_pBuffer.reset();
    auto buffer = std::make_unique<CDIB8BPP>();
    if (!buffer->Create(background->GetWidth(), background->GetHeight()))
        return false;
    m_pBuffer = std::move(buffer);
    m_nBufWidth = m_pBuffer->GetWidth();
    m_nBufHeight = m_pBuffer->GetHeight();
    const RgbQuad* table = m_pBuffer->GetColorTable();
    const int count = std::min(m_pBuffer->GetNumColors(), 256);
    // Indices beyond the table's end come out black instead of keeping an earlier buffer's
    // colours.
    m_colours.fill(0);
    for (int i = 0; i < count; ++i)
        m_colours[i] = (uint32_t(table[i].rgbRed) << 16) | (uint32_t(table[i].rgbGreen) << 8) | table[i].rgbBlue;
    return CreatePalette(background);
}

bool COffscreenWnd::CreatePalette(const CDIB8BPP* background)
{
    m_pPalette = std::make_unique<CDIBPalette>();
    if (!m_pPalette->CreateFromDIB(background)) {
        // Dropped on failure, so m_pPalette is either null or fully set up.
        m_pPalette.reset();
        return false;
    }
    m_pPalette->MakeIdentity();
    return true;
}

} // namespace kvsave
