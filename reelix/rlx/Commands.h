#pragma once
// The commands of the rlx tool and its command line. Each returns the exit status (0 done,
// 1 failed, 2 usage) and prints its own messages (errors on stderr).

#include <string>
#include <vector>

#include "anim/MemBlock.h"
#include "rlx/Pack.h"

namespace rlx {

// The whole command line after the program's name.
int Main(const std::vector<std::string>& args);

// The text `rlx info` prints for a file image.
std::string Describe(reelix::CLocalMemBlock& file, bool& ok);

struct CreateOptions {
    std::string output;
    std::vector<std::string> inputs;
    PackOptions pack;
    bool nameGiven = false;
};

int Info(const std::string& path);
int Extract(const std::string& path, const std::string& dir);
int Create(const CreateOptions& options);

} // namespace rlx
