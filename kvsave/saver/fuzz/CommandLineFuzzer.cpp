// The saver's command line: arguments separated by NUL bytes.
#include "saver/CommandLine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Starting with one empty argument means empty input still passes one. "a", NUL, "b" gives two
    // arguments, and a trailing NUL adds an empty last one.
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += char(data[i]);
    }
    std::string error;
    kvsave::ParseCommandLine(args, &error);
    return 0;
}
