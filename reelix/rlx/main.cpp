// rlx: inspects, unpacks and makes ".rlx" animations for the reelix saver.

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "rlx/Commands.h"

namespace {

void Usage(std::FILE* out = stderr)
{
    std::fputs("usage: rlx info FILE.rlx\n"
               "       rlx extract FILE.rlx DIR\n"
               "       rlx create -o OUT.rlx [--fps N | --interval MS] [--ping-pong] [--double-width]\n"
               "                  [--double-height] [--depth 1|2|4|8|16|32 | --true-colour] [--name NAME]\n"
               "                  INPUT.png|INPUT.gif...\n",
               out);
}

} // namespace

static int Run(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        Usage();
        return 2;
    }
    const std::string command = args[0];
    if (command == "info" && args.size() == 2)
        return rlx::Info(args[1]);
    if (command == "extract" && args.size() == 3)
        return rlx::Extract(args[1], args[2]);
    if (command == "create")
        return rlx::Create(std::vector<std::string>(args.begin() + 1, args.end()));
    if (command == "-h" || command == "--help" || command == "help") {
        Usage(stdout);
        return 0;
    }
    Usage();
    return 2;
}

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("rlx: out of memory\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rlx: %s\n", e.what());
    }
    return 1;
}
