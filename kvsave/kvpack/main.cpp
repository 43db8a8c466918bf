// kvpack: makes finished kvsave screen savers from scenes, and looks inside them.

#include "kvpack/Commands.h"
#include "platform/tool.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace {

// Footer of the pack help. The default it promises is filled in by main after parsing, where an
// empty player means that none was given.
const char kPlayerNote[] = "PLAYER defaults to the kvsave next to kvpack.";
// Footer of the build help and of the help for the whole program. The bar counts towards the 60: a
// title of 30 and a notice of 29 just fit, as 30 + 1 + 29.
const char kDescriptionNote[] =
    "PLAYER defaults to the kvsave next to kvpack. Title and notice share 60 characters,\n"
    "the bar between them included. The description format is in man kvpack and, in\n"
    "full, in /usr/share/doc/classic-savers/kvpack.md (kvsave/kvpack/README.md in the\n"
    "sources); in short:\n"
    "\n"
    "  title ORCHID1\n"
    "  notice Made with kvpack\n"
    "  background gradient #000000 #000080 [vertical|horizontal]\n"
    "  background solid #204060\n"
    "  background image sky.bmp [fit|centre|tile]\n"
    "  sprite fish.png x=420 y=420 [z=50] [phases=2] [delay=8] [vx=34] [vy=12]\n"
    "         [motion=linear|arc|none] [edge=wrap|pause|bounce] [class=CAnimSprite]";

// --size as WxH, checked when parsed so that a bad one is a usage error.
CLI::Validator SizeCheck()
{
    // CLI11 takes an empty string from the check as a pass and other text as the error message.
    // "WxH" is the description it shows for the value.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Both numbers are dropped after the check; the option itself stays text in
            // render.size.
            int w, h;
            if (kvpack::ParseSize(text, &w, &h))
                return {};
            return "wants WxH, each 1 to " + std::to_string(kvpack::kMaxRenderSide) + ", not \"" + text + "\"";
        },
        "WxH");
}

} // namespace

// Each command binds its options to a struct of its own, then one parse fills the structs, the
// default players are put in, and the chosen command's Run function gives the exit status.
int main(int argc, char** argv)
{
    platform::tool::CommandLine line("kvpack", "kvpack: makes finished kvsave screen savers and looks inside them.",
                                     "kvpack COMMAND ... (build, pack, extract, info, render)");

    // The options below keep references to these fields, so the struct has to live until parse is
    // done. A field whose option is absent keeps its initial value.
    kvpack::BuildOptions build;
    // The pointer is kept because line.chose compares by it after parsing.
    CLI::App* buildCommand = line.add_command("build", "make a finished saver from a text description and its pictures",
                                              "kvpack build DESCRIPTION -o SAVER [--player PLAYER]");
    buildCommand->footer(kDescriptionNote);
    buildCommand->add_option("DESCRIPTION", build.description, "the description (\"-\": standard input)")->required();
    buildCommand->add_option("-o,--output", build.output, "the saver to write (\"-\": standard output)")
        ->required()->type_name("SAVER");
    buildCommand->add_option("--player", build.player, "the kvsave player to copy")->type_name("PLAYER");

    // A separate struct from build's, so --player can belong to both commands without one
    // overwriting the other.
    kvpack::PackOptions pack;
    CLI::App* packCommand = line.add_command(
        "pack", "make a finished saver from a raw scene stream",
        "kvpack pack --scene FILE [--title T] [--notice N] -o SAVER [--player PLAYER]");
    packCommand->footer(kPlayerNote);
    packCommand->add_option("--scene", pack.scene, "the scene stream (\"-\": standard input)")
        ->required()->type_name("FILE");
    packCommand->add_option("--title", pack.title, "the title (default: the scene's)")->type_name("T");
    packCommand->add_option("--notice", pack.notice, "the line under the title")->type_name("N");
    packCommand->add_option("-o,--output", pack.output, "the saver to write (\"-\": standard output)")
        ->required()->type_name("SAVER");
    packCommand->add_option("--player", pack.player, "the kvsave player to copy")->type_name("PLAYER");

    kvpack::ExtractOptions extract;
    CLI::App* extractCommand = line.add_command("extract", "write the scene stream of a finished saver, byte for byte",
                                                "kvpack extract SAVER -o FILE");
    extractCommand->add_option("SAVER", extract.saver, "the finished saver (\"-\": standard input)")->required();
    extractCommand->add_option("-o,--output", extract.output, "the scene stream to write (\"-\": standard output)")
        ->required()->type_name("FILE");

    kvpack::InfoOptions info;
    CLI::App* infoCommand = line.add_command("info", "print every field of a scene or of a finished saver's scene",
                                             "kvpack info FILE|SAVER");
    infoCommand->add_option("FILE", info.file, "a scene stream or a finished saver (\"-\": standard input)")
        ->required();

    kvpack::RenderOptions render;
    CLI::App* renderCommand = line.add_command(
        "render", "draw the scene as the saver shows it after N ticks",
        "kvpack render FILE|SAVER --size WxH [--ticks N] [--seed N] -o OUT.png");
    renderCommand->add_option("FILE", render.file, "a scene stream or a finished saver (\"-\": standard input)")
        ->required();
    renderCommand->add_option("--size", render.size, "the screen size")->type_name("WxH")->required()->check(SizeCheck());
    // The zero is spelled as uint64_t because Range takes both bounds as one type. Both ends are
    // allowed, so 0 ticks draws the scene unplayed.
    renderCommand->add_option("--ticks", render.ticks, "animation ticks to play first (default 0)")
        ->check(CLI::Range(uint64_t(0), kvpack::kMaxRenderTicks))->type_name("N");
    // The seed must fit 32 bits: 4294967295 is accepted, 4294967296 is a usage error.
    renderCommand->add_option("--seed", render.seed, "the random seed (default 1)")
        ->check(CLI::Range(uint64_t(0), uint64_t(UINT32_MAX)))->type_name("N");
    renderCommand->add_option("-o,--output", render.output, "the PNG to write (\"-\": standard output)")
        ->required()->type_name("OUT.png");

    line.app().footer(kDescriptionNote);

    int status = 0;
    // When parse returns false there is nothing to run, and status already holds the exit code; a
    // missing -o, for one, ends here with 2.
    if (!line.parse(platform::tool::arguments(argc, argv), &status))
        return status;
    // Done for build and pack whichever was chosen, since an unused struct does no harm. An
    // explicit empty --player gets the default too.
    if (build.player.empty())
        build.player = kvpack::DefaultPlayer();
    if (pack.player.empty())
        pack.player = kvpack::DefaultPlayer();
    // Standard input can be read through only once. This stands before the dispatch so that
    // nothing is read or written first.
    if (pack.scene == "-" && pack.player == "-")
        return line.usage_error("standard input can be the scene or the player, not both");
    // Only running out of memory is turned into a message here; other exceptions pass through.
    try {
        if (line.chose(buildCommand))
            return kvpack::RunBuild(build);
        if (line.chose(packCommand))
            return kvpack::RunPack(pack);
        if (line.chose(extractCommand))
            return kvpack::RunExtract(extract);
        if (line.chose(infoCommand))
            return kvpack::RunInfo(info);
        if (line.chose(renderCommand))
            return kvpack::RunRender(render);
    } catch (const std::bad_alloc&) {
        return kvpack::Fail("out of memory");
    }
    // Reached only if parse succeeded and none of the five commands matched, so a command added
    // above also needs its branch in the dispatch.
    return kvpack::Fail("no command ran");
}
