// Reads an arbitrary file as a profile, then writes a key into it: the write must read
// back, and the keys of other sections must read as before.
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

using platform::Profile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = "/tmp/platform_profile_fuzz." + std::to_string(getpid());
    static const std::string path = dir + "/fuzz.ini";
    std::string text(reinterpret_cast<const char*>(data), size);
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
    (void)p.get_string(section, key, "x");

    if (!p.write_int("Fz", "Key", int(size) - 100))
        abort();
    if (p.get_int("fz", "key", 0) != int(size) - 100)
        abort();
    if (p.get_int("Other", "k", 7) != before_other || p.get_string("Other", "s", "none") != before_string)
        abort();
    // Writing a name from the file may be refused, never crash.
    (void)p.write_string(section, key, "v");
    return 0;
}
