// kvpack: makes finished kvsave screen savers from scenes, and looks inside them.

#include "kvpack/Commands.h"

#include <cstdio>
#include <cstring>
#include <iostream>

namespace kvpack {

int Fail(const std::string& message)
{
    std::cerr << "kvpack: " << message << "\n";
    return 1;
}

int Usage(const std::string& message)
{
    std::cerr << "kvpack: " << message << " (kvpack --help lists the commands)\n";
    return 2;
}

} // namespace kvpack

namespace {

const char kHelp[] =
    "usage: kvpack COMMAND ...\n"
    "\n"
    "  build DESCRIPTION -o SAVER [--player PLAYER]\n"
    "      make a finished saver from a text description and its pictures\n"
    "  pack --scene FILE [--title T] [--notice N] -o SAVER [--player PLAYER]\n"
    "      make a finished saver from a raw scene stream\n"
    "  extract SAVER -o FILE\n"
    "      write the scene stream of a finished saver, byte for byte\n"
    "  info FILE|SAVER\n"
    "      print every field of a scene or of a finished saver's scene\n"
    "  render FILE|SAVER --size WxH [--ticks N] [--seed N] -o OUT.png\n"
    "      draw the scene as the saver shows it after N ticks\n"
    "\n"
    "PLAYER defaults to the kvsave next to kvpack. Title and notice share 60 characters,\n"
    "the bar between them included. The description format is in kvsave/kvpack/README.md;\n"
    "in short:\n"
    "\n"
    "  title ORCHID1\n"
    "  notice Made with kvpack\n"
    "  background gradient #000000 #000080 [vertical|horizontal]\n"
    "  background solid #204060\n"
    "  background image sky.bmp [fit|centre|tile]\n"
    "  sprite fish.png x=420 y=420 [z=50] [phases=2] [delay=8] [vx=34] [vy=12]\n"
    "         [motion=linear|arc|none] [edge=wrap|pause|bounce] [class=CAnimSprite]\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return kvpack::Usage("no command given");
    std::string command = argv[1];
    kvpack::Args args(argv + 2, argv + argc);
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "build")
        return kvpack::RunBuild(args);
    if (command == "pack")
        return kvpack::RunPack(args);
    if (command == "extract")
        return kvpack::RunExtract(args);
    if (command == "info")
        return kvpack::RunInfo(args);
    if (command == "render")
        return kvpack::RunRender(args);
    return kvpack::Usage("unknown command \"" + command + "\"");
}
