/*
 * Composes a scene into the off-screen buffer and copies it to the window. SetScene stores the
 * document first, because SetSize (background and buffer) and LoadSprites (playing copies) ignore
 * any other document; the sprites come last since they need the new size and palette. From then on
 * Tick updates the sprites, changed rectangles gather in m_dirty through AddDirty, and one Redraw
 * merges, recomposes and copies them.
 */
#include "compositor/SceneWnd.h"

#include "scene/KvsaveDoc.h"
#include "sprite/Sprite.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace kvsave {

namespace {

// a * b / c in 64 bits, brought back into int: stored positions come from outside.
int ScaleDesign(int a, int b, int c)
{
    const int64_t v = int64_t(a) * b / c;
    return int(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2));
}

} // namespace

void CSceneWnd::SetScene(CKvsaveDoc* doc, int width, int height)
{
    m_pDoc = doc;
    SetSize(doc, width, height);
    LoadSprites(doc);
}

void CSceneWnd::SetSize(CKvsaveDoc* doc, int width, int height)
{
    if (!doc || doc != m_pDoc)
        return;
    m_nWidth = width;
    m_nHeight = height;
    m_pBackground.reset();
    DibBlock block = doc->BuildBackground(width, height);
    auto background = std::make_unique<CDIB8BPP>();
    if (block.empty() || !background->SetBlock(std::move(block))) {
        // The base version is named on purpose: the override would also drop m_pDoc, and the
        // LoadSprites call that follows in SetScene would then do nothing.
        COffscreenWnd::Destroy(); // no background: no buffer, the window stays black
        return;
    }
    // Must be stored before Redraw, because RenderRect reads the member and draws nothing while it
    // is null.
    m_pBackground = std::move(background);
    Redraw(kRedrawBackground, m_pBackground.get());
}

void CSceneWnd::LoadSprites(CKvsaveDoc* doc)
{
    if (!doc || doc != m_pDoc)
        return;
    m_sprites.DeleteAll();
    const int W = m_nWidth, H = m_nHeight;
    for (CSprite* stored : doc->m_sprites) {
        auto* sprite = new CAnimSprite(*stored);
        sprite->m_pDoc = doc;
        sprite->Prepare();
        sprite->SetPalette(m_pPalette ? &m_pPalette->GetEntries() : nullptr);
        m_sprites.Insert(sprite);
        const int x = stored->m_x, y = stored->m_y;
        // With H = 960, y = 60 and a sprite 10 high, this is 960 - 10 - 120 = 830.
        sprite->m_nBounceHeight = H - sprite->GetHeight() - ScaleDesign(H, y, 480);
        sprite->SetPosition(ScaleDesign(x, W, 640), ScaleDesign(y, H, 480));
    }
    RenderRect(nullptr);
    Blit(nullptr);
    // The whole buffer is on the window now; the rectangles the placing queued would only
    // be copied again on the first tick.
    m_dirty.RemoveAll();
}

bool CSceneWnd::Tick()
{
    bool changed = false;
    // The |= operator does not short-circuit, so the remaining sprites are still updated once one
    // has changed.
    for (CSprite* sprite : m_sprites)
        changed |= static_cast<CAnimSprite*>(sprite)->Update(this);
    if (changed)
        Redraw(kRedrawDirty);
    return changed;
}

void CSceneWnd::Redraw(int request, const void* object)
{
    if (!m_pDoc)
        return;
    switch (request) {
    case kRedrawBackground: {
        const auto* background = static_cast<const CDIB8BPP*>(object);
        if (!background)
            break;
        CreateBuffer(background);
        if (m_pPalette && m_pBackground)
            m_pBackground->SetPalette(&m_pPalette->GetEntries());
        RenderRect(nullptr);
        Blit(nullptr);
        break;
    }
    case kRedrawSprite: {
        Rect r;
        static_cast<const CSprite*>(object)->GetRect(&r);
        RenderRect(&r);
        Blit(&r);
        break;
    }
    case kRedrawAddDirty:
        m_dirty.AddDirty(*static_cast<const Rect*>(object));
        break;
    case kRedrawDirty:
        m_dirty.Consolidate();
        for (const Rect& r : m_dirty)
            RenderRect(&r);
        // Copied only after all rectangles are recomposed, so the window gets finished pixels.
        Blit(m_dirty);
        m_dirty.RemoveAll();
        break;
    default:
        RenderRect(nullptr);
        Blit(nullptr);
        break;
    }
}

void CSceneWnd::RenderRect(const Rect* r)
{
    if (!m_pDoc || !m_pBackground || !m_pBackground->HasImage() || !Buffer())
        return;
    Rect area;
    m_pBackground->GetRect(&area);
    if (r && !IntersectRect(&area, area, *r))
        return;
    m_pBackground->CopyKeyed(Buffer(), area.left, area.top, area.Width(), area.Height(), area.left, area.top,
                             kNoKey);
    // Walks from the tail to the head, so the head sprite is drawn last and ends up in front.
    for (auto it = m_sprites.rbegin(); it != m_sprites.rend(); ++it)
        (*it)->Render(Buffer(), &area);
}

void CSceneWnd::Destroy()
{
    COffscreenWnd::Destroy();
    m_sprites.DeleteAll();
    m_pBackground.reset();
    m_dirty.RemoveAll();
    m_pDoc = nullptr;
}

} // namespace kvsave
