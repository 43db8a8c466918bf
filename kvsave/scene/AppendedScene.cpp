#include "scene/AppendedScene.h"

#include "scene/KvsaveDoc.h"

#include <climits>
#include <cstring>
#include <unistd.h>

namespace kvsave {

// kvpack finds this by its marker in a copy of the player and patches the offset and the
// text. volatile: the values on disk are not the ones the compiler saw.
volatile AppendedSlot g_appendedSlot = {
    {'K', 'v', 'S', 'a', 'v', 'e', 'S', 'c', 'e', 'n', 'e', 'S', 'l', 'o', 't', 0},
    0,
    "kvsave|Lecteur de scenes (aucune scene)",
    {0, 0, 0},
};

volatile uint32_t& g_dwSceneOffset = g_appendedSlot.dwSceneOffset;

std::string TitleAndNotice()
{
    std::string text;
    for (size_t i = 0; i < kTitleSlotSize && g_appendedSlot.szTitleAndNotice[i] != 0; ++i)
        text += g_appendedSlot.szTitleAndNotice[i];
    return text;
}

void SplitTitleAndNotice(const std::string& text, std::string* title, std::string* notice)
{
    size_t bar = text.find('|');
    *title = text.substr(0, bar);
    *notice = bar == std::string::npos ? std::string() : text.substr(bar + 1);
}

std::string ModulePath()
{
    // The whole path, however long it is.
    std::string path(PATH_MAX, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return "/proc/self/exe";
        if (size_t(n) < path.size()) {
            path.resize(size_t(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

bool CKvsaveDoc::LoadFromModule(std::string* error)
{
    std::string path = ModulePath();
    uint32_t offset = g_dwSceneOffset;
    if (offset == 0) {
        DeleteContents();
        if (error)
            *error = path + ": no scene is appended to this player (make a saver with kvpack)";
        return false;
    }
    // Opened through /proc/self/exe: the running file even if its path has changed since.
    if (LoadFromFile("/proc/self/exe", offset, error))
        return true;
    if (error && error->rfind("/proc/self/exe", 0) == 0)
        error->replace(0, std::strlen("/proc/self/exe"), path);
    return false;
}

} // namespace kvsave
