// Reads an arbitrary file as a profile, then writes keys into it: the writes must read
// back, the keys of other sections must read as before, and the file keeps its encoding.
// The conversions between encodings are checked on the same bytes.
#include "platform/profile.h"

#include "platform/text_encoding.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

using platform::Profile;
namespace te = platform::text_encoding;

namespace {

void check_conversions(const std::string& bytes)
{
    // Every byte of Windows-1252 reads as something, and back as itself.
    std::string utf8 = te::cp1252_to_utf8(bytes), back;
    if (!te::valid_utf8(utf8) || !te::utf8_to_cp1252(utf8, &back) || back != bytes)
        abort();
    for (bool big : {false, true}) {
        std::string from16 = te::utf16_to_utf8(bytes, big);
        if (!te::valid_utf8(from16) || te::utf16_to_utf8(te::utf8_to_utf16(from16, big), big) != from16)
            abort();
    }
    if (te::valid_utf8(bytes) && te::utf16_to_utf8(te::utf8_to_utf16(bytes, false), false) != bytes)
        abort();
}

std::string read_back(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = "/tmp/platform_profile_fuzz." + std::to_string(getpid());
    static const std::string path = dir + "/fuzz.ini";
    std::string text(reinterpret_cast<const char*>(data), size);
    check_conversions(text);
    std::filesystem::create_directories(dir);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

    Profile p(path);
    // Names from the file itself reach the interesting sections and keys.
    std::string section = "Settings", key = "Delay";
    if (size_t open = text.find('['); open != std::string::npos) {
        size_t close = text.find(']', open);
        if (close != std::string::npos)
            section = text.substr(open + 1, close - open - 1);
    }
    if (size_t eq = text.find('='); eq != std::string::npos) {
        size_t start = text.rfind('\n', eq);
        key = text.substr(start == std::string::npos ? 0 : start + 1, eq - (start == std::string::npos ? 0 : start + 1));
    }
    int before_other = p.get_int("Other", "k", 7);
    std::string before_string = p.get_string("Other", "s", "none");
    (void)p.get_int(section, key, 1);
    (void)p.get_int(section, key, 1, 0, 10);
    if (!te::valid_utf8(p.get_string(section, key, "x")))
        abort(); // whatever the file's encoding, values read as UTF-8

    // One save of several keys, one outside ASCII and one outside Windows-1252.
    platform::ProfileWrites writes;
    writes.set_int("Fz", "Key", int(size) - 100).set_string("Fz", "Name", "C:\\Anim\xC3\xA9s\\\xE6\xB0\xB4.rlx");
    if (!p.write(writes))
        abort();
    for (const Profile& q : {p, Profile(path)}) {
        if (q.get_int("fz", "key", 0) != int(size) - 100 || q.get_string("Fz", "Name", "") != "C:\\Anim\xC3\xA9s\\\xE6\xB0\xB4.rlx")
            abort();
        if (q.get_int("Other", "k", 7) != before_other || q.get_string("Other", "s", "none") != before_string)
            abort();
    }
    // A UTF-16 file stays UTF-16, with its mark.
    std::string after = read_back(path);
    for (std::string_view mark : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"})
        if (text.starts_with(mark) != after.starts_with(mark))
            abort();
    // Writing a name from the file may be refused, never crash.
    (void)p.write_string(section, key, "v");
    return 0;
}
