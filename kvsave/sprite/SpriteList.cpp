/*
 * Keeps the owned sprites in stacking order and acts on their change notices. Insert points a
 * sprite at the list's notifier, so a depth notice comes back through Notify to Reorder, while a
 * move notice reaches the view as dirty rectangles. Saving writes front to back and loading
 * appends, which restores the order.
 */
#include "sprite/SpriteList.h"

#include "scene/Archive.h"
#include "sprite/Sprite.h"
#include "sprite/SpriteView.h"

#include <algorithm>

namespace kvsave {

void CSpriteNotifier::Notify(CSprite* sprite, int event, const Rect* r1, const Rect* r2)
{
    // Events are bits: 3 reorders and then marks rectangles, 4 alone does nothing here.
    if ((event & kNotifyDepth) && m_pList)
        m_pList->Reorder(sprite);
    if ((event & kNotifyMoved) && m_pView) {
        if (r1)
            m_pView->AddDirty(*r1);
        if (r2)
            m_pView->AddDirty(*r2);
    }
}

bool CSpriteList::Insert(CSprite* sprite)
{
    sprite->SetNotify(&m_notify);
    m_items.push_back(sprite);
    return true;
}

CSprite* CSpriteList::Remove(CSprite* sprite)
{
    auto it = std::find(m_items.begin(), m_items.end(), sprite);
    if (it == m_items.end())
        return nullptr;
    m_items.erase(it);
    // The caller now owns the sprite, which may outlive this list and its notifier.
    sprite->SetNotify(nullptr);
    return sprite;
}

void CSpriteList::Reorder(CSprite* sprite)
{
    // A sprite that is not in the list must not be adopted by it.
    if (Remove(sprite))
        Insert(sprite);
}

void CSpriteList::DeleteAll()
{
    for (CSprite* sprite : m_items)
        delete sprite;
    // Lets the destructor call this again without deleting twice.
    m_items.clear();
}

void CSpriteList::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteDword(uint32_t(m_items.size()));
        for (CSprite* sprite : m_items)
            ar.WriteObject(sprite);
        return;
    }
    // With 10 bytes left after the count, 5 passes and 6 fails.
    uint32_t count = ar.ReadDword("sprite count");
    // Every record takes at least its two-byte tag.
    if (count > ar.Remaining() / 2)
        ar.Fail("sprite count " + std::to_string(count) + " is more than the remaining bytes can hold",
                "sprite count");
    for (uint32_t i = 0; i < count; ++i) {
        CArchive::Scope scope(ar, "sprite " + std::to_string(i + 1) + " of " + std::to_string(count));
        std::unique_ptr<CSprite> sprite = ar.ReadObject<CSprite>("sprite record", "sprite");
        if (!sprite)
            ar.Fail("null object where a sprite is required", "sprite record");
        // Sprites already in the list stay in front of the loaded ones.
        Insert(sprite.release());
    }
}

} // namespace kvsave
