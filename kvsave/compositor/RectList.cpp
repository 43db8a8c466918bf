/*
 * Keeps a list of rectangles in which AddDirty cheaply merges a newcomer into the head only, and
 * Consolidate later merges the overlapping pairs that this leaves.
 */
#include "compositor/RectList.h"

namespace kvsave {

void CRectList::AddDirty(const Rect& r)
{
    if (r.IsEmpty())
        return;
    if (!m_items.empty() && Overlaps(m_items.front(), r)) {
        m_items.front() = UnionRect(m_items.front(), r);
        return;
    }
    m_items.push_front(r);
}

void CRectList::Consolidate()
{
    bool merged = true;
    while (merged) {
        merged = false;
        for (auto a = m_items.begin(); a != m_items.end() && !merged; ++a) {
            for (auto b = std::next(a); b != m_items.end(); ++b) {
                if (Overlaps(*a, *b)) {
                    *a = UnionRect(*a, *b);
                    // Erasing b ends both loops at once, so the iterator to the erased element is
                    // not used again.
                    m_items.erase(b);
                    merged = true; // the grown rectangle may now meet earlier ones: start over
                    break;
                }
            }
        }
    }
}

} // namespace kvsave
