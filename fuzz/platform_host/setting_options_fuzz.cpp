// take_setting_options on argument vectors split at NUL bytes, with a table of every kind.
// A value it returns is always one the option can store; what it leaves are the
// arguments that are no options of the table, in order.
#include "platform/setting_options.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;
using Kind = SettingOption::Kind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const SettingOptions table = {
        {Kind::Number, "speed", "S", "speed", 1, 10, {}, {}, "N", ""},
        {Kind::Flag, "shadow", "S", "shadow", 0, 0, "no-shadow", {}, {}, ""},
        {Kind::Choice, "front", "S", "front", 0, 0, {}, {"Gold", "Black plastic"}, {}, ""},
        {Kind::Text, "film", "S", "film", 0, 0, {}, {}, "FILE", ""},
    };
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    const std::vector<std::string> original = args;
    std::string error;
    auto values = take_setting_options(args, table, &error);
    if (!values) {
        if (error.empty() || args != original)
            abort();
        return 0;
    }
    for (const SettingValue& v : *values) {
        if (v.key == "film") {
            if (v.value.find_first_of(std::string("\n\r\0", 3)) != std::string::npos)
                abort();
            continue;
        }
        int n = std::atoi(v.value.c_str());
        if (std::to_string(n) != v.value)
            abort();
        if ((v.key == "speed" && (n < 1 || n > 10)) || (v.key == "shadow" && n != 0 && n != 1)
            || (v.key == "front" && (n < 0 || n > 1)))
            abort();
    }
    size_t j = 0;
    for (const std::string& a : args) {
        while (j < original.size() && original[j] != a)
            ++j;
        if (j++ == original.size())
            abort();
        if (a == "--speed" || a == "--shadow" || a == "--no-shadow" || a == "--front" || a == "--film")
            abort();
    }
    (void)setting_options_usage(table);
    return 0;
}
