/*
 * Builds finished savers from a player and a scene stream, and takes them apart again. The slot,
 * found by its marker, ties the two together: it stores the offset where the scene starts, which
 * is also the length of the player part. Writing a saver reads the player, cuts off a scene it may
 * already carry, patches offset and text in place, appends the new scene and writes the result.
 * Slot text is UTF-8 in memory and Windows-1252 in the file, so the size limits are checked after
 * conversion.
 */
#include "kvpack/SaverFile.h"
#include "kvpack/WindowsStrings.h"

#include "scene/AppendedScene.h"
#include "scene/KvsaveDoc.h"
#include "scene/Windows1252.h"
#include "platform/tool.h"

#include "platform/file.h"
#include "platform/process.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace kvpack {

namespace {

// Assembled here so this program does not carry the marker as one piece itself.
std::string Marker()
{
    std::string m = "KvSave";
    m += "SceneSlot";
    // The closing zero belongs to the marker. It is added as a character of its own, since a zero
    // inside a literal would end the text there.
    m += '\0';
    return m;
}

} // namespace

bool ReadWholeFile(const std::string& path, platform::FileLimit limit, Bytes* out, std::string* error)
{
    std::string why;
    platform::ReadResult result = platform::read_file(platform::utf8_path(path), limit, out, &why);
    // The platform's reason is kept in both cases; the wording before it tells a missing file from
    // one that is there but could not be read.
    if (result == platform::ReadResult::Ok)
        return true;
    *error = (result == platform::ReadResult::Missing ? "cannot open " : "cannot read ") + path + ": " + why;
    return false;
}

bool ReadInput(const std::string& path, platform::FileLimit limit, Bytes* out, std::string* error)
{
    if (platform::tool::is_standard_stream(path))
        return platform::tool::read_standard_input(limit, out, error);
    return ReadWholeFile(path, limit, out, error);
}

std::string InputName(const std::string& path)
{
    return platform::tool::is_standard_stream(path) ? "standard input" : path;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes, bool executable, std::string* error)
{
    return platform::tool::write_output(path, bytes, executable, error);
}

// Fills the slot from the first marker, then looks for a second one. The slot is already filled
// when that later check fails, so its contents count only if the result is true.
bool FindSlot(const Bytes& file, SlotInfo* slot, std::string* error)
{
    const std::string marker = Marker();
    auto it = std::search(file.begin(), file.end(), marker.begin(), marker.end());
    if (it == file.end()) {
        *error = "no scene slot found: not a kvsave player";
        return false;
    }
    size_t at = size_t(it - file.begin());
    // Checked before any field is read, because a marker close to the end of the file would
    // otherwise lead the reads past the buffer.
    if (file.size() - at < sizeof(kvsave::AppendedSlot)) {
        *error = "the scene slot is cut off";
        return false;
    }
    slot->position = at;
    const uint8_t* o = file.data() + at + kvsave::kSlotOffsetField;
    // The lowest byte comes first: 00 50 01 00 gives 0x15000, or 86016. The top byte is widened to
    // unsigned before the shift so that values from 0x80 up do not run into the sign bit.
    slot->sceneOffset = o[0] | (o[1] << 8) | (o[2] << 16) | (uint32_t(o[3]) << 24);
    const char* t = reinterpret_cast<const char*>(file.data() + at + kvsave::kSlotTitleField);
    // A text that fills the field has no closing zero, so the length is capped at the field size.
    slot->titleAndNotice = kvsave::Windows1252ToUtf8(std::string_view(t, strnlen(t, kvsave::kTitleSlotSize)));

    // A second marker in the player part means we cannot tell which slot is the player's.
    // The slot's own title and the appended scene are text of the author's, and may hold
    // the marker's letters without harm.
    size_t playerEnd = file.size();
    // The search ends at the scene only if the offset points past the slot and inside the file.
    // Otherwise, as with an offset of 0, the rest of the file is searched.
    if (slot->sceneOffset > at + sizeof(kvsave::AppendedSlot) && slot->sceneOffset < file.size())
        playerEnd = slot->sceneOffset;
    auto again = std::search(file.begin() + std::ptrdiff_t(at + sizeof(kvsave::AppendedSlot)),
                             file.begin() + std::ptrdiff_t(playerEnd), marker.begin(), marker.end());
    if (again != file.begin() + std::ptrdiff_t(playerEnd)) {
        *error = "more than one scene slot found";
        return false;
    }
    return true;
}

bool MakeTitleAndNotice(const std::string& title, const std::string& notice, std::string* text,
                        std::string* error)
{
    // The bar separates title from notice and readers split at the first one, so a bar in the
    // title would move the split. A notice may hold bars.
    if (title.find('|') != std::string::npos) {
        *error = "the title cannot hold a \"|\"";
        return false;
    }
    // The slot holds one byte a character.
    std::string t = notice.empty() ? title : title + "|" + notice, stored, why;
    // The title is converted alone first so that a bad character is blamed on the right part; the
    // second conversion then leaves the full text in `stored` for the length check.
    if (!kvsave::Utf8ToWindows1252(title, &stored, &why)) {
        *error = "the title cannot be stored: " + why;
        return false;
    }
    if (!kvsave::Utf8ToWindows1252(t, &stored, &why)) {
        *error = "the notice cannot be stored: " + why;
        return false;
    }
    // The length must stay below the field size to leave room for a closing zero, and a zero
    // inside the text would cut it short when read back. "Fish" with the notice "By me" counts 4 +
    // 1 + 5 = 10.
    if (t.find('\0') != std::string::npos || stored.size() >= kvsave::kTitleSlotSize) {
        *error = "title and notice are " + std::to_string(stored.size()) + " characters; at most " +
                 std::to_string(kvsave::kTitleSlotSize - 1) + " fit, the bar included";
        return false;
    }
    *text = t;
    return true;
}

// `saver` must be a different object from `player` and `scene`, as it is assigned from one and
// extended from the other. It may hold a partly built file when the result is false.
bool MakeSaver(const Bytes& player, const Bytes& scene, const std::string& titleAndNotice, Bytes* saver,
               std::string* error)
{
    SlotInfo slot;
    if (!FindSlot(player, &slot, error))
        return false;
    size_t length = player.size();
    // The old scene offset doubles as the player's length, so it must lie within the file and not
    // before the end of the slot; otherwise the cut would lose part of the slot that is patched
    // below.
    if (slot.sceneOffset != 0) {
        // Already a finished saver: keep only the player part.
        if (slot.sceneOffset > player.size() || slot.sceneOffset < slot.position + sizeof(kvsave::AppendedSlot)) {
            *error = "the player's scene offset is out of range";
            return false;
        }
        length = slot.sceneOffset;
    }
    // The offset field has four bytes, and this length is what goes into it.
    if (length > UINT32_MAX) {
        *error = "the player is too large";
        return false;
    }
    std::string stored;
    if (!kvsave::Utf8ToWindows1252(titleAndNotice, &stored, error))
        return false;
    if (stored.size() >= kvsave::kTitleSlotSize) {
        *error = "title and notice do not fit the slot";
        return false;
    }
    saver->assign(player.begin(), player.begin() + std::ptrdiff_t(length));
    uint8_t* o = saver->data() + slot.position + kvsave::kSlotOffsetField;
    for (int i = 0; i < 4; ++i)
        o[i] = uint8_t(length >> (8 * i));
    uint8_t* t = saver->data() + slot.position + kvsave::kSlotTitleField;
    // Clearing the whole field first removes the tail of a longer earlier title and supplies the
    // closing zero.
    std::memset(t, 0, kvsave::kTitleSlotSize);
    std::memcpy(t, stored.data(), stored.size());
    // A Windows player: the host lists the saver by its string 1.
    if (IsWindowsProgram(*saver) && !WriteSaverStrings(saver, titleAndNotice, error))
        return false;
    // The scene goes on last. The patches above overwrite bytes in place and keep the size, so the
    // end of the buffer is still at `length`, the offset just stored.
    saver->insert(saver->end(), scene.begin(), scene.end());
    return true;
}

bool SceneOfSaver(const Bytes& saver, Bytes* scene, std::string* error)
{
    SlotInfo slot;
    if (!FindSlot(saver, &slot, error))
        return false;
    if (slot.sceneOffset == 0) {
        *error = "no scene is appended (a bare player)";
        return false;
    }
    if (slot.sceneOffset > saver.size()) {
        *error = "the scene offset lies beyond the end of the file";
        return false;
    }
    std::span<const uint8_t> rest(saver.data() + slot.sceneOffset, saver.size() - slot.sceneOffset);
    kvsave::CKvsaveDoc doc;
    size_t consumed = 0;
    std::string why;
    // The scene's length is not stored in the slot, so the stream is loaded to learn where it
    // ends; the document itself is then dropped.
    if (!doc.LoadFromBytes(rest, &why, &consumed)) {
        *error = "the appended scene cannot be read: " + why;
        return false;
    }
    scene->assign(rest.begin(), rest.begin() + std::ptrdiff_t(consumed));
    return true;
}

std::string DefaultPlayer()
{
    const std::string player = platform::saver_file_name("kvsave");
    const std::filesystem::path self = platform::self_executable_path();
    // If the program's own path is unknown, the bare file name is returned, which is then looked
    // up in the current directory.
    if (self.empty())
        return player;
    return platform::path_text(self.parent_path() / player);
}

bool WriteSaverFile(const std::string& playerPath, const Bytes& scene, const std::string& titleAndNotice,
                    const std::string& outPath, std::string* error, size_t* saverBytes)
{
    Bytes player, saver;
    if (!ReadInput(playerPath, platform::kSceneFileLimit, &player, error))
        return false;
    // Errors from building get the player's name in front. Those from reading and writing are
    // passed on as they come.
    if (!MakeSaver(player, scene, titleAndNotice, &saver, error)) {
        *error = InputName(playerPath) + ": " + *error;
        return false;
    }
    // The size is set before the write, so it says nothing about whether the write succeeded.
    if (saverBytes)
        *saverBytes = saver.size();
    return WriteWholeFile(outPath, saver, true, error);
}

} // namespace kvpack
