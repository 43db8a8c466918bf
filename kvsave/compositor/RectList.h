#pragma once
// CRectList: the dirty rectangles of one tick, merged so that no pixel is recomposed twice.

#include "dib/Rect.h"

#include <cstddef>
#include <list>

namespace kvsave {

class CRectList {
public:
    using Items = std::list<Rect>;

    // Grows the head rectangle when r overlaps it, else puts r in front. Only the head is
    // tested; Consolidate catches the rest. An empty r would draw nothing and is dropped.
    void AddDirty(const Rect& r);
    // Merges overlapping pairs until none is left; touching rectangles stay apart.
    void Consolidate();
    void RemoveAll() { m_items.clear(); }

    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    Items::const_iterator begin() const { return m_items.begin(); }
    Items::const_iterator end() const { return m_items.end(); }

private:
    Items m_items;
};

} // namespace kvsave
