#pragma once
// kvpack's commands. Each gets the arguments after its own name and returns the exit
// status: 0 done, 1 failed (one line on stderr said why), 2 bad command line.

#include <string>
#include <vector>

namespace kvpack {

using Args = std::vector<std::string>;

int RunBuild(const Args& args);
int RunPack(const Args& args);
int RunExtract(const Args& args);
int RunInfo(const Args& args);
int RunRender(const Args& args);

// "kvpack: " + message on stderr; returns 1.
int Fail(const std::string& message);
// A usage complaint on stderr; returns 2.
int Usage(const std::string& message);

} // namespace kvpack
