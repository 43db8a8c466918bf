#pragma once
// The sprites in stacking order, head = front (drawn last), tail = back (drawn first), and
// the notifier that turns their change notices into reordering and dirty rectangles.

#include "dib/Rect.h"

#include <list>

namespace kvsave {

class CArchive;
class CSprite;
class CSpriteList;
class CSpriteView;

class CSpriteNotifier {
public:
    virtual ~CSpriteNotifier() = default;
    // Bit 1: Reorder the sprite; bit 2 with a view: r1 then r2 become dirty.
    virtual void Notify(CSprite* sprite, int event, const Rect* r1, const Rect* r2);

    CSpriteList* m_pList = nullptr;
    CSpriteView* m_pView = nullptr;
};

class CSpriteList {
public:
    using Items = std::list<CSprite*>;

    CSpriteList() { m_notify.m_pList = this; }
    // The owner normally calls DeleteAll; anything left is deleted here.
    ~CSpriteList() { DeleteAll(); }
    CSpriteList(const CSpriteList&) = delete;
    CSpriteList& operator=(const CSpriteList&) = delete;

    static constexpr const char* kClassName = "CSpriteList";

    // Takes ownership; the sprite goes to the back and reports to this list.
    bool Insert(CSprite* sprite);
    // Unlinks and hands the sprite back; null when it is not here.
    CSprite* Remove(CSprite* sprite);
    // Moves the sprite to the back.
    void Reorder(CSprite* sprite);
    void DeleteAll();
    void Serialize(CArchive& ar);

    // Sets the view of the list and of its notifier.
    void SetView(CSpriteView* view)
    {
        m_pView = view;
        m_notify.m_pView = view;
    }

    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    CSprite* GetHead() const { return m_items.empty() ? nullptr : m_items.front(); }
    CSprite* GetTail() const { return m_items.empty() ? nullptr : m_items.back(); }
    Items::const_iterator begin() const { return m_items.begin(); }
    Items::const_iterator end() const { return m_items.end(); }
    Items::const_reverse_iterator rbegin() const { return m_items.rbegin(); }
    Items::const_reverse_iterator rend() const { return m_items.rend(); }

    CSpriteNotifier m_notify;
    CSpriteView* m_pView = nullptr;

private:
    Items m_items;
};

} // namespace kvsave
