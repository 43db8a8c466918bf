#include "figures/TizmoMath.h"

#include "figures/Figures.h"

#include <cstddef>
#include <new>

namespace {

// No calls into the C library here: a program may load tizmo_32.scr with LoadLibrary, and
// Wine then leaves the saver's own imports (and relocations) unresolved. (CMake also keeps the compiler from
// turning these loops back into memset or memcpy calls.)
void copy_bytes(char* to, const char* from, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        to[i] = from[i];
}

// strncpy: up to n characters, zero-padded to n.
void copy_padded(char* to, const char* from, size_t n)
{
    size_t i = 0;
    for (; i < n && from[i]; ++i)
        to[i] = from[i];
    for (; i < n; ++i)
        to[i] = 0;
}

bool same_text(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b) { }
    return *a == *b;
}

class TTIZMOMath {
public:
    static constexpr int kSlots = 40;
    static constexpr int kSlotSize = 23;
    static constexpr int kLookupSlots = 23; // the lookups never reach slot 23

    TTIZMOMath()
    {
        // Characters, not pointers: Wine applies no relocations to an image loaded so.
        static const char titles[24][kSlotSize] = {
            "Round Crater", "Star Crater 1", "Star Crater 2", "Rombus Crater", "Square Crater 1",
            "Square Crater 2", "Octagonal Crater", "Craters + Peaks 1", "Craters + Peaks 2",
            "Conical Deep", "Pyramids", "Sinusoidal Pyramids", "Sinusoidal Hills", "Spiral Deep",
            "Spiral Crater", "Wind Mill 1", "Wind Mill 2", "Sinusoidal Spiral", "Sinusoidal Crater",
            "Spiral Lanes 1", "Spiral Lanes 2", "Spiral Lanes 3", "Spiral Lanes 4", "Flat Plane",
        };
        for (int i = 0; i < kSlots; ++i)
            copy_padded(m_slots[i], i < 24 ? titles[i] : "", kSlotSize);
        for (int i = 0; i < 24; ++i)
            m_slots[i][kSlotSize - 1] = 0;
    }

    const char* slot(int index) const { return m_slots[index]; }

private:
    char m_slots[kSlots][kSlotSize];
};

// The table lives in static storage rather than on the heap, for the same reason; a new
// table is made in its place.
alignas(TTIZMOMath) unsigned char g_storage[sizeof(TTIZMOMath)];
TTIZMOMath* g_titles = nullptr;

char* copy_undefined(char* buffer)
{
    copy_bytes(buffer, "UNDEFINED", 10);
    return buffer;
}

} // namespace

extern "C" {

char* _GetLibVersion(char* buffer)
{
    copy_bytes(buffer, "3.40", 5);
    return buffer;
}

void _InitFigureTitles(void)
{
    // A second call replaces the table.
    g_titles = new (g_storage) TTIZMOMath;
}

void _UnloadFigureTitles(void)
{
    g_titles = nullptr;
}

int _GetFigureCount(void) { return tizmo::kFigureCount; }

int _GetFigureIndex(const char* title)
{
    if (!g_titles || !title)
        return -1;
    for (int i = 0; i < TTIZMOMath::kLookupSlots; ++i) {
        if (same_text(g_titles->slot(i), title))
            return i;
    }
    return -1;
}

char* _GetFigureTitle(int index, char* buffer, int size)
{
    if (!g_titles || index < 0 || index >= TTIZMOMath::kLookupSlots)
        return copy_undefined(buffer);
    if (size > 0)
        copy_padded(buffer, g_titles->slot(index), static_cast<size_t>(size));
    return buffer;
}

int _GetFigureLevel(int x, int y, int centreX, int centreY, int rotation, int figure)
{
    return tizmo::figure_level(x, y, centreX, centreY, rotation, figure);
}

} // extern "C"
