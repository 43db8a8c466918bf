#pragma once
// COffscreenWnd: the 8-bit off-screen buffer in the background's palette and its copy to a
// window. The window is any platform::Window (X11 or headless); nothing here knows X11.

#include "dib/DIB8BPP.h"
#include "compositor/RectList.h"
#include "dib/Rect.h"

#include "platform/image.h"

#include <array>
#include <cstdint>
#include <memory>

namespace platform {
class Window;
struct ImageView;
}

namespace kvsave {

class COffscreenWnd {
public:
    COffscreenWnd() = default;
    virtual ~COffscreenWnd() = default;
    COffscreenWnd(const COffscreenWnd&) = delete;
    COffscreenWnd& operator=(const COffscreenWnd&) = delete;

    // preview: the whole buffer is stretched smoothly onto the whole window, and a
    // rectangle of it onto the window pixels it reaches; otherwise it is copied unscaled,
    // rectangle for rectangle.
    void Attach(platform::Window* window, bool preview);
    void Detach() { m_window = nullptr; }
    platform::Window* GetWindow() const { return m_window; }

    // Copies r (the whole buffer when null) to the window.
    void Blit(const Rect* r);
    // Copies the rectangles to the window; the preview sends what they reach at once.
    void Blit(const CRectList& rects);
    // The window must be drawn again: the buffer, and black wherever the buffer does not reach.
    void Paint();

    virtual void Destroy();

    const CDIB8BPP* GetBuffer() const { return m_pBuffer.get(); }
    // The buffer as the window sees it: top row first, colours 0x00RRGGBB. Valid while the
    // buffer lives.
    platform::ImageView BufferView() const;

protected:
    bool CreateBuffer(const CDIB8BPP* background);
    bool CreatePalette(const CDIB8BPP* background);
    CDIB8BPP* Buffer() { return m_pBuffer.get(); }

    std::unique_ptr<CDIB8BPP> m_pBuffer;
    std::unique_ptr<CDIBPalette> m_pPalette;
    int m_nBufWidth = 0;
    int m_nBufHeight = 0;

private:
    // The preview picture (the buffer stretched to the window's size) brought up to
    // date, all of it or the window pixels that rectangle r of the buffer reaches;
    // each answers the part made new.
    platform::Rect StretchWhole();
    platform::Rect StretchPart(const Rect& r);
    void ShowPreview(const platform::Rect& part);

    platform::Window* m_window = nullptr;
    platform::Image m_stretched; // the preview picture
    platform::Image m_part;      // one part of it, as it is stretched
    bool m_preview = false;
    std::array<uint32_t, 256> m_colours{};
};

} // namespace kvsave
