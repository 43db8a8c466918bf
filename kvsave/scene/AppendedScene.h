#pragma once
// The data a finished saver carries for the authoring tool to patch: the offset of the
// appended scene and the 61-character title-and-notice slot ("title|notice", NUL inside).
// A unique marker in front lets the tool find them in a copy of the player.

#include <cstdint>
#include <string>

namespace kvsave {

constexpr size_t kSlotMarkerSize = 16;
constexpr size_t kTitleSlotSize = 61;

struct AppendedSlot {
    char szMarker[kSlotMarkerSize];   // "KvSaveSceneSlot" and a NUL
    uint32_t dwSceneOffset;           // little-endian; 0 in the bare player: no scene
    char szTitleAndNotice[kTitleSlotSize];
    char pad[3];
};
static_assert(sizeof(AppendedSlot) == 84);

// Byte positions inside the slot, for the tool that patches a file.
constexpr size_t kSlotOffsetField = 16;
constexpr size_t kSlotTitleField = 20;

// In the player's initialised data.
extern volatile AppendedSlot g_appendedSlot;
// The 32-bit scene offset inside g_appendedSlot.
extern volatile uint32_t& g_dwSceneOffset;

// The title-and-notice text up to its NUL, as UTF-8 (the slot holds Windows-1252).
std::string TitleAndNotice();
// "title|notice" split at the first bar; without a bar it is all title.
void SplitTitleAndNotice(const std::string& text, std::string* title, std::string* notice);

// The running program's own file.
std::string ModulePath();

} // namespace kvsave
