#include "figures/TizmoMath.h"

#include "figures/Figures.h"

#include <cstring>
#include <new>

namespace {

// The title table: 40 slots of 23 bytes; slots 0..23 are used, 23 being the flat plane's.
class TTIZMOMath {
public:
    static constexpr int kSlots = 40;
    static constexpr int kSlotSize = 23;
    static constexpr int kLookupSlots = 23; // the lookups never reach slot 23

    TTIZMOMath()
    {
        static const char* const titles[] = {
            "Round Crater", "Star Crater 1", "Star Crater 2", "Rombus Crater", "Square Crater 1",
            "Square Crater 2", "Octagonal Crater", "Craters + Peaks 1", "Craters + Peaks 2",
            "Conical Deep", "Pyramids", "Sinusoidal Pyramids", "Sinusoidal Hills", "Spiral Deep",
            "Spiral Crater", "Wind Mill 1", "Wind Mill 2", "Sinusoidal Spiral", "Sinusoidal Crater",
            "Spiral Lanes 1", "Spiral Lanes 2", "Spiral Lanes 3", "Spiral Lanes 4", "Flat Plane",
        };
        std::memset(m_slots, 0, sizeof m_slots);
        for (int i = 0; i < 24; ++i)
            std::strncpy(m_slots[i], titles[i], kSlotSize - 1);
    }

    const char* slot(int index) const { return m_slots[index]; }

private:
    char m_slots[kSlots][kSlotSize];
};

TTIZMOMath* g_titles = nullptr;

char* copy_undefined(char* buffer)
{
    std::memcpy(buffer, "UNDEFINED", 10);
    return buffer;
}

} // namespace

extern "C" {

char* _GetLibVersion(char* buffer)
{
    std::memcpy(buffer, "3.40", 5);
    return buffer;
}

void _InitFigureTitles(void)
{
    // A second call replaces the table; the old one is released rather than leaked.
    TTIZMOMath* table = new (std::nothrow) TTIZMOMath;
    delete g_titles;
    g_titles = table;
}

void _UnloadFigureTitles(void)
{
    delete g_titles;
    g_titles = nullptr;
}

int _GetFigureCount(void) { return tizmo::kFigureCount; }

int _GetFigureIndex(const char* title)
{
    if (!g_titles || !title)
        return -1;
    for (int i = 0; i < TTIZMOMath::kLookupSlots; ++i) {
        if (std::strcmp(g_titles->slot(i), title) == 0)
            return i;
    }
    return -1;
}

char* _GetFigureTitle(int index, char* buffer, int size)
{
    if (!g_titles || index < 0 || index >= TTIZMOMath::kLookupSlots)
        return copy_undefined(buffer);
    if (size > 0)
        std::strncpy(buffer, g_titles->slot(index), static_cast<size_t>(size));
    return buffer;
}

int _GetFigureLevel(int x, int y, int centreX, int centreY, int rotation, int figure)
{
    return tizmo::figure_level(x, y, centreX, centreY, rotation, figure);
}

} // extern "C"
