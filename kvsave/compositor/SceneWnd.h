#pragma once
// CSceneWnd: plays one scene on the off-screen buffer: the background, the sprites' playing
// copies, and the dirty rectangles each tick recomposes and copies out.

#include "compositor/OffscreenWnd.h"
#include "compositor/RectList.h"
#include "sprite/SpriteList.h"
#include "sprite/SpriteView.h"

#include <memory>

namespace kvsave {

class CKvsaveDoc;

// Redraw requests.
constexpr int kRedrawBackground = 1; // object: the new background image (CDIB8BPP)
constexpr int kRedrawSprite = 2;     // object: a sprite (CSprite), its rectangle
constexpr int kRedrawAddDirty = 3;   // object: a Rect, remembered only
constexpr int kRedrawDirty = 4;      // flush the dirty rectangles
constexpr int kRedrawAll = 0;        // any other value: everything

class CSceneWnd : public COffscreenWnd, public CSpriteView {
public:
    CSceneWnd() { m_sprites.SetView(this); }
    ~CSceneWnd() override { Destroy(); }

    // Plays doc (not owned) at width x height: background, buffer, sprites, first frame.
    void SetScene(CKvsaveDoc* doc, int width, int height);
    void SetSize(CKvsaveDoc* doc, int width, int height);
    void LoadSprites(CKvsaveDoc* doc);
    // One animation step; true when some sprite changed (and so something was drawn).
    bool Tick();
    void Redraw(int request, const void* object = nullptr);
    // Recomposes r (the whole buffer when null): background, then sprites back to front.
    void RenderRect(const Rect* r);
    void Destroy() override;

    int GetSceneWidth() const override { return m_nWidth; }
    int GetSceneHeight() const override { return m_nHeight; }
    void AddDirty(const Rect& r) override { Redraw(kRedrawAddDirty, &r); }

    const CRectList& GetDirty() const { return m_dirty; }
    const CSpriteList& GetSprites() const { return m_sprites; }
    const CDIB8BPP* GetBackground() const { return m_pBackground.get(); }

private:
    std::unique_ptr<CDIB8BPP> m_pBackground;
    CSpriteList m_sprites;
    int m_nWidth = 0;
    int m_nHeight = 0;
    CRectList m_dirty;
    CKvsaveDoc* m_pDoc = nullptr;
};

} // namespace kvsave
