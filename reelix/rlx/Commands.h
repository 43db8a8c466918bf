#pragma once
// The three commands of the rlx tool. Each returns the exit status and prints its own
// messages (errors on stderr).

#include <string>
#include <vector>

#include "anim/MemBlock.h"

namespace rlx {

// The text `rlx info` prints for a file image.
std::string Describe(reelix::CLocalMemBlock& file, bool& ok);

int Info(const std::string& path);
int Extract(const std::string& path, const std::string& dir);
int Create(const std::vector<std::string>& args);

} // namespace rlx
