#include "compositor/OffscreenWnd.h"

#include "platform/window.h"

#include <algorithm>

namespace kvsave {

void COffscreenWnd::Attach(platform::Window* window, bool preview)
{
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
    view.stride = -static_cast<std::ptrdiff_t>(m_pBuffer->GetStride());
    view.palette = m_colours.data();
    return view;
}

void COffscreenWnd::Blit(const Rect* r)
{
    if (!m_window || !m_pBuffer || !m_pBuffer->HasImage())
        return;
    const platform::ImageView view = BufferView();
    const platform::Size size = m_window->size();
    if (m_preview) {
        m_window->blit(view, {0, 0, m_nBufWidth, m_nBufHeight}, {0, 0, size.width, size.height}, true);
        m_window->flush();
        return;
    }
    Rect area = r ? *r : Rect{0, 0, size.width, size.height};
    Rect clipped;
    if (!IntersectRect(&clipped, area, Rect{0, 0, size.width, size.height}) ||
        !IntersectRect(&clipped, clipped, Rect{0, 0, m_nBufWidth, m_nBufHeight}))
        return;
    const platform::Rect pr{clipped.left, clipped.top, clipped.Width(), clipped.Height()};
    m_window->blit(view, pr, pr);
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
        if (size.width > m_nBufWidth)
            m_window->fill({m_nBufWidth, 0, size.width - m_nBufWidth, size.height}, 0);
        if (size.height > m_nBufHeight)
            m_window->fill({0, m_nBufHeight, std::min(m_nBufWidth, size.width), size.height - m_nBufHeight}, 0);
    }
    Blit(nullptr);
}

void COffscreenWnd::Destroy()
{
    m_pBuffer.reset();
    m_pPalette.reset();
    m_nBufWidth = m_nBufHeight = 0;
}

bool COffscreenWnd::CreateBuffer(const CDIB8BPP* background)
{
    m_pBuffer.reset();
    auto buffer = std::make_unique<CDIB8BPP>();
    if (!buffer->Create(background->GetWidth(), background->GetHeight()))
        return false;
    m_pBuffer = std::move(buffer);
    m_nBufWidth = m_pBuffer->GetWidth();
    m_nBufHeight = m_pBuffer->GetHeight();
    const RgbQuad* table = m_pBuffer->GetColorTable();
    const int count = std::min(m_pBuffer->GetNumColors(), 256);
    m_colours.fill(0);
    for (int i = 0; i < count; ++i)
        m_colours[i] = (uint32_t(table[i].rgbRed) << 16) | (uint32_t(table[i].rgbGreen) << 8) | table[i].rgbBlue;
    return CreatePalette(background);
}

bool COffscreenWnd::CreatePalette(const CDIB8BPP* background)
{
    m_pPalette = std::make_unique<CDIBPalette>();
    if (!m_pPalette->CreateFromDIB(background)) {
        m_pPalette.reset();
        return false;
    }
    m_pPalette->MakeIdentity();
    return true;
}

} // namespace kvsave
