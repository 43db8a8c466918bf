#include "scene/AppendedScene.h"

#include "scene/KvsaveDoc.h"
#include "scene/Windows1252.h"

#include "platform/file.h"
#include "platform/process.h"

#include <cstring>

namespace kvsave {

// kvpack finds this by its marker in a copy of the player and patches the offset and the
// text. volatile: the values on disk are not the ones the compiler saw.
volatile AppendedSlot g_appendedSlot = {
    {'K', 'v', 'S', 'a', 'v', 'e', 'S', 'c', 'e', 'n', 'e', 'S', 'l', 'o', 't', 0},
    0,
    "kvsave|Lecteur de sc\xE8nes (aucune sc\xE8ne)", // Windows-1252
    {0, 0, 0},
};

volatile uint32_t& g_dwSceneOffset = g_appendedSlot.dwSceneOffset;

std::string TitleAndNotice()
{
    std::string text;
    for (size_t i = 0; i < kTitleSlotSize && g_appendedSlot.szTitleAndNotice[i] != 0; ++i)
        text += g_appendedSlot.szTitleAndNotice[i];
    return Windows1252ToUtf8(text);
}

void SplitTitleAndNotice(const std::string& text, std::string* title, std::string* notice)
{
    size_t bar = text.find('|');
    *title = text.substr(0, bar);
    *notice = bar == std::string::npos ? std::string() : text.substr(bar + 1);
}

std::string ModulePath()
{
    std::filesystem::path path = platform::self_executable_path();
    return path.empty() ? platform::path_text(platform::self_executable_file()) : platform::path_text(path);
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
    // The running file even if its path has changed since (/proc/self/exe on Linux).
    const std::string self = platform::path_text(platform::self_executable_file());
    if (LoadFromFile(self, offset, error))
        return true;
    if (error && error->rfind(self, 0) == 0)
        error->replace(0, self.size(), path);
    return false;
}

} // namespace kvsave
