#pragma once
// Finished savers: a copy of the player whose slot (scene offset, title and notice) is
// patched, with the scene stream appended.

#include "platform/file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvpack {

using Bytes = std::vector<uint8_t>;

// The error names the file; FIFOs, devices and files past the limit are refused.
bool ReadWholeFile(const std::string& path, platform::FileLimit limit, Bytes* out, std::string* error);
// ReadWholeFile, or all of standard input for "-".
bool ReadInput(const std::string& path, platform::FileLimit limit, Bytes* out, std::string* error);
// How messages name an input: its path, or "standard input".
std::string InputName(const std::string& path);
// Writes through a temporary file and a rename, or to standard output for "-";
// `executable` sets mode 0755.
bool WriteWholeFile(const std::string& path, const Bytes& bytes, bool executable, std::string* error);

struct SlotInfo {
    size_t position = 0;      // of the marker in the file
    uint32_t sceneOffset = 0; // 0: no scene appended
    std::string titleAndNotice;
};

// The one slot in a player or saver file. False when there is none or more than one.
bool FindSlot(const Bytes& file, SlotInfo* slot, std::string* error);

// "title|notice", or the title alone without a notice; false when it does not fit the
// 61-character slot, the title holds a bar or a character Windows-1252 has not. The slot
// text here and in SlotInfo is UTF-8; the file holds it as Windows-1252.
bool MakeTitleAndNotice(const std::string& title, const std::string& notice, std::string* text,
                        std::string* error);

// The player part of `player` (a finished saver loses its old scene), patched with the
// offset and text, followed by `scene`.
bool MakeSaver(const Bytes& player, const Bytes& scene, const std::string& titleAndNotice, Bytes* saver,
               std::string* error);

// The scene stream of a finished saver, exactly as appended (up to where its last record ends).
bool SceneOfSaver(const Bytes& saver, Bytes* scene, std::string* error);

// The player next to this program (its own directory + "/kvsave").
std::string DefaultPlayer();

// Reads the player at playerPath, appends the scene and writes the finished saver to
// outPath (executable); *saverBytes gets its size. The error names the file at fault.
bool WriteSaverFile(const std::string& playerPath, const Bytes& scene, const std::string& titleAndNotice,
                    const std::string& outPath, std::string* error, size_t* saverBytes = nullptr);

} // namespace kvpack
