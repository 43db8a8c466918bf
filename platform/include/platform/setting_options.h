#pragma once

#include "platform/profile.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One of a saver's settings as a long option. XScreenSaver passes a hack's settings on
// its command line; each option stands for one key of the saver's settings file and
// overrides it for that run only.
struct SettingOption {
    enum class Kind {
        Number, // --NAME N, N from min to max
        Flag,   // --NAME stores 1, --OFF stores 0
        Choice, // --NAME WORD, stored as the word's index; the index itself is taken too
        Text,   // --NAME TEXT (a file, a host name), stored as given
    };
    Kind kind = Kind::Number;
    std::string name; // without the dashes
    std::string section;
    std::string key;
    int min = 0;
    int max = 0;
    std::string off;                  // Flag
    std::vector<std::string> choices; // Choice
    std::string meta;                 // the value's name in the usage: "N", "FILE", "HOST"
    std::string help;
};

using SettingOptions = std::vector<SettingOption>;

// Takes the options of `table` out of `args` ("--NAME VALUE" or "--NAME=VALUE"; a later
// one wins) and returns the values they set; everything else stays in `args`, in order.
// nullopt, with the reason in *error, for a missing or unacceptable value.
std::optional<std::vector<SettingValue>> take_setting_options(std::vector<std::string>& args,
                                                              const SettingOptions& table,
                                                              std::string* error);

// The options' lines for a usage text, one per option, starting with two blanks.
std::string setting_options_usage(const SettingOptions& table);

// True when `arg` looks like a long option ("--" and a letter): what a saver that takes
// any argument string refuses when it does not know it.
bool is_long_option(const std::string& arg);

// True when `arg` is a switch or option of any kind ("/x", "-x", "--x"), which a saver
// does not take for the window id or word that a switch may be followed by.
bool looks_like_switch(const std::string& arg);

// The reason for refusing `arg`, left over after a complete command line: "unknown option
// "--sped"" or "unexpected argument "10"".
std::string leftover_argument_error(const std::string& arg);

// "PROGRAM VERSION" on standard output; the exit code 0.
int print_version(const std::string& program);

// "PROGRAM: WHY", then the usage, on standard error; the exit code 2.
int usage_error(const std::string& program, const std::string& why, const std::string& usage);

} // namespace platform
