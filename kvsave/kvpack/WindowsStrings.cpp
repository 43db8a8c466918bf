/*
 * Finds, reads and overwrites strings in the string table of a Windows program held in memory. The
 * lookup goes from the PE headers to the section table, then down the resource tree by type, block
 * and language, and ends with the file offset and length of the string in each language. Reading
 * uses the first language found, while writing changes them all. Writes keep the string's stored
 * length and pad with zeros, so nothing in the file moves and no header needs changing.
 */
#include "kvpack/WindowsStrings.h"

#include "platform/text_encoding.h"

namespace kvpack {

namespace {

constexpr uint32_t kStringType = 6; // RT_STRING
constexpr uint32_t kSubdirectory = 0x80000000u;

// Bounds-checked little-endian reads. A read past the end gives 0 and clears `ok`, which stays
// cleared, so several reads can be made in a row and checked once afterwards.
struct Reader {
    const Bytes& b;
    bool ok = true;
    uint32_t u16(size_t at)
    {
        // The size is compared by subtraction, since at + 2 could wrap around for a huge offset.
        if (at > b.size() || b.size() - at < 2) {
            ok = false;
            return 0;
        }
        return b[at] | (b[at + 1] << 8);
    }
    uint32_t u32(size_t at) { return u16(at) | (u16(at + 2) << 16); }
};

struct Section {
    uint32_t address, size, raw, raw_size;
};

// The file offset of `length` bytes at virtual address `rva`, or SIZE_MAX when no section
// holds them all.
size_t FileOffset(const std::vector<Section>& sections, size_t file_size, uint64_t rva, uint64_t length)
{
    for (const Section& s : sections) {
        // The limit is the section's size in the file, as bytes that exist just in memory have no
        // file offset. With address 0x3000, raw 0x1200 and raw_size 0x400, rva 0x3010 gives
        // 0x1210. The sums are 64-bit so that large header values cannot wrap.
        const uint64_t end = uint64_t(s.address) + s.raw_size;
        if (rva >= s.address && rva + length <= end && uint64_t(s.raw) + (rva - s.address) + length <= file_size)
            return size_t(s.raw + (rva - s.address));
    }
    return SIZE_MAX;
}

} // namespace

bool IsWindowsProgram(const Bytes& file)
{
    return file.size() >= 2 && file[0] == 'M' && file[1] == 'Z';
}

// On success `found` has at least one entry and none of length 0, which ReadWindowsString relies
// on when it takes the first. On failure it is empty. The offsets are good for as long as the
// file's bytes are not moved.
bool FindWindowsString(const Bytes& file, int id, std::vector<WindowsString>* found, std::string* error)
{
    found->clear();
    const std::string missing = "the program has no string " + std::to_string(id);
    auto fail = [&](const std::string& why) {
        *error = why;
        found->clear();
        return false;
    };
    Reader r {file};
    if (!IsWindowsProgram(file))
        return fail("not a Windows program");
    // The word at 0x3C holds the offset of the PE header. The file header after the signature ends
    // at pe + 24, where the optional header starts.
    const size_t pe = r.u32(0x3C);
    if (!r.ok || r.u32(pe) != 0x4550) // "PE\0\0"
        return fail("not a Windows program: no PE header");
    const uint32_t section_count = r.u16(pe + 6), optional_size = r.u16(pe + 20);
    const size_t optional = pe + 24;
    const uint32_t magic = r.u16(optional);
    size_t directories = 0, directory_count = 0;
    // The two header formats differ in the width of some fields, so the directory list starts 16
    // bytes later in PE32+.
    if (magic == 0x20B) { // PE32+
        directory_count = r.u32(optional + 108);
        directories = optional + 112;
    } else if (magic == 0x10B) {
        directory_count = r.u32(optional + 92);
        directories = optional + 96;
    } else {
        return fail("not a Windows program: unknown optional header");
    }
    // Resources are the third directory, so at least three entries of 8 bytes must lie inside the
    // optional header; the third starts at 2 * 8 = 16.
    if (!r.ok || directory_count < 3 || directories + 3 * 8 > optional + optional_size)
        return fail("the program has no resource directory");
    const uint32_t resources = r.u32(directories + 16), resources_size = r.u32(directories + 20);
    std::vector<Section> sections;
    for (uint32_t i = 0; i < section_count && r.ok; ++i) {
        const size_t at = optional + optional_size + size_t(i) * 40;
        // The fields are read in the order of the Section struct, not in their order in the file:
        // address, size, raw offset, raw size.
        sections.push_back({r.u32(at + 12), r.u32(at + 8), r.u32(at + 20), r.u32(at + 16)});
    }
    if (!r.ok)
        return fail("the program's section table is cut off");
    if (resources == 0 || resources_size < 16)
        return fail("the program has no resources");
    // The whole resource area must be in one section's file data. After that, a position below
    // resources_size can be read at base plus that position without another lookup.
    const size_t base = FileOffset(sections, file.size(), resources, resources_size);
    if (base == SIZE_MAX)
        return fail("the program's resources lie outside its sections");

    // One level of the resource tree: the entry with that id, or every entry (id < 0).
    auto entries = [&](uint32_t directory, int64_t id, std::vector<uint32_t>* out) {
        out->clear();
        if (uint64_t(directory) + 16 > resources_size)
            return false;
        const size_t d = base + directory;
        // Entries with names come first and those with numbers after them, each kind with its own
        // count. A named entry has the top bit set in its first field, so it does not match the
        // small ids asked for here.
        const uint32_t count = r.u16(d + 12) + r.u16(d + 14);
        if (uint64_t(directory) + 16 + uint64_t(count) * 8 > resources_size)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t name = r.u32(d + 16 + size_t(i) * 8), target = r.u32(d + 20 + size_t(i) * 8);
            if (id < 0 || name == uint32_t(id))
                out->push_back(target);
        }
        return r.ok;
    };
    std::vector<uint32_t> types, blocks, languages;
    // The top bit of a target says that it leads to another directory, not to data; it is masked
    // off before the target is used as an offset.
    if (!entries(0, kStringType, &types) || types.size() != 1 || !(types[0] & kSubdirectory))
        return fail("the program has no string table");
    // Strings 0 to 15 make block 1.
    if (id < 1 || id > 15)
        return fail(missing);
    if (!entries(types[0] & ~kSubdirectory, 1, &blocks) || blocks.size() != 1 || !(blocks[0] & kSubdirectory))
        return fail(missing);
    // The last level is keyed by language, and -1 takes them all, so a program with several
    // languages gives several results.
    if (!entries(blocks[0] & ~kSubdirectory, -1, &languages) || languages.empty())
        return fail(missing);
    for (uint32_t language : languages) {
        if ((language & kSubdirectory) || uint64_t(language) + 16 > resources_size)
            return fail("the program's string table is malformed");
        // Unlike the offsets in the tree, this address is relative to the program's image, so it
        // goes through the section table again.
        const uint32_t rva = r.u32(base + language), size = r.u32(base + language + 4);
        const size_t block = FileOffset(sections, file.size(), rva, size);
        if (!r.ok || block == SIZE_MAX)
            return fail("the program's string table lies outside its sections");
        // Each string: a count of UTF-16 characters, then the characters, from string 0 on.
        uint64_t skip = 0;
        // Strings have no index, so the ones before are stepped over. If string 0 is empty and
        // string 1 has 5 characters, string 2 has its count at 2 + 12 = 14 and its text at 16.
        for (int before = 0; before < id; ++before) {
            if (skip + 2 > size)
                return fail(missing);
            skip += 2 + 2 * uint64_t(r.u16(block + size_t(skip)));
        }
        if (skip + 2 > size)
            return fail(missing);
        const size_t length = r.u16(block + size_t(skip));
        // An empty entry counts as missing: it has no room to write into, and unused places in a
        // block look the same.
        if (length == 0 || skip + 2 + 2 * uint64_t(length) > size)
            return fail(missing);
        found->push_back({block + size_t(skip) + 2, length});
    }
    return true;
}

bool ReadWindowsString(const Bytes& file, int id, std::string* text, std::string* error)
{
    std::vector<WindowsString> found;
    if (!FindWindowsString(file, id, &found, error))
        return false;
    std::string utf16le;
    for (size_t i = 0; i < found[0].length; ++i) {
        const uint8_t lo = file[found[0].offset + 2 * i], hi = file[found[0].offset + 2 * i + 1];
        // Stops at the first zero unit, because WriteWindowsString fills the unused rest of a
        // string with zeros without changing its count.
        if (lo == 0 && hi == 0)
            break;
        utf16le += char(lo);
        utf16le += char(hi);
    }
    *text = platform::text_encoding::utf16_to_utf8(utf16le, false);
    return true;
}

bool WriteWindowsString(Bytes* file, int id, const std::string& text, std::string* error)
{
    std::vector<WindowsString> found;
    if (!FindWindowsString(*file, id, &found, error))
        return false;
    // A text that is not UTF-8 is taken in the ANSI code page, as names in settings are.
    const std::string utf16le =
        platform::text_encoding::utf8_to_utf16(platform::text_encoding::utf8_or_ansi(text), false);
    // The length is counted in UTF-16 units, so a character outside the basic plane takes two.
    const size_t units = utf16le.size() / 2;
    // Every language is checked before the first byte is written, so a text that is too long
    // leaves the file as it was. One unit is kept for a closing zero: a string of length 40 takes
    // at most 39.
    for (const WindowsString& at : found) {
        if (units >= at.length) {
            *error = std::string(id == 1 ? "the title" : "the text") + " is " + std::to_string(units) +
                " characters; the program's string " + std::to_string(id) + " holds " + std::to_string(at.length - 1);
            return false;
        }
    }
    for (const WindowsString& at : found) {
        // The zeros after the text wipe what a longer earlier text left behind. The count in front
        // is left alone, so the full room is there again the next time the saver is patched.
        for (size_t i = 0; i < 2 * at.length; ++i)
            (*file)[at.offset + i] = i < utf16le.size() ? uint8_t(utf16le[i]) : 0;
    }
    return true;
}

// A program without the notice string gets the joined text in string 1. With one, the text is
// split at the first bar: "Fish|By me" puts "Fish" in string 1 and "By me" in the notice string.
bool WriteSaverStrings(Bytes* file, const std::string& titleAndNotice, std::string* error)
{
    std::vector<WindowsString> notice;
    std::string ignored;
    if (!FindWindowsString(*file, kNoticeString, &notice, &ignored))
        return WriteWindowsString(file, 1, titleAndNotice, error);
    const size_t bar = titleAndNotice.find('|');
    const std::string title = titleAndNotice.substr(0, bar);
    // Without a bar the title is the whole text and the notice is empty. The empty text is still
    // written, so a notice from an earlier saver does not remain.
    const std::string rest = bar == std::string::npos ? std::string() : titleAndNotice.substr(bar + 1);
    return WriteWindowsString(file, 1, title, error) && WriteWindowsString(file, kNoticeString, rest, error);
}

} // namespace kvpack
