#pragma once
// What the command-line tools (kvpack, rlx) share: their command lines, parsed with CLI11;
// the exit statuses 0 done, 1 failed, 2 usage; "-" for standard input or output; and
// progress on a terminal.

#include "platform/file.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

// CLI11 is a large header: only the files that build a command line include <CLI/CLI.hpp>.
namespace CLI {
class App;
}

namespace platform::tool {

enum Status : int { kDone = 0, kFailed = 1, kUsage = 2 };

// "-" stands for standard input or output wherever a tool reads or writes a file.
inline bool is_standard_stream(const std::string& path) { return path == "-"; }

// A tool's command line: a program with subcommands, each with a one-line synopsis that a
// usage error prints before saying what was wrong.
class CommandLine {
public:
    CommandLine(std::string program, std::string description, std::string synopsis);
    ~CommandLine();

    CLI::App& app() { return *m_app; }
    CLI::App* add_command(const std::string& name, const std::string& description, const std::string& synopsis);

    // False when no command is to run, with *status 0 after --help or --version (printed on
    // standard output) and 2 after a usage error (printed on standard error). "help" as the
    // first word is --help.
    bool parse(std::vector<std::string> args, int* status);

    // Whether parse chose this command.
    bool chose(const CLI::App* command) const { return m_command == command; }

    // For checks CLI11 cannot make: the chosen command's synopsis and "program command:
    // message" on standard error; returns kUsage.
    int usage_error(const std::string& message) const;

private:
    std::string synopsis_of(const CLI::App* command) const;
    std::string prefix() const;

    std::string m_program;
    std::unique_ptr<CLI::App> m_app;
    std::vector<std::pair<const CLI::App*, std::string>> m_synopses;
    CLI::App* m_command = nullptr;
};

// The arguments after the program's name, as UTF-8 (on Windows from the wide command line,
// with wildcards in file names expanded as a Linux shell expands them).
std::vector<std::string> arguments(int argc, char** argv);

// All of standard input, at most `limit.bytes` (and what memory holds).
bool read_standard_input(FileLimit limit, std::vector<uint8_t>* bytes, std::string* error);

// False, with the reason, when write_output would refuse `path` before writing a byte
// ("-" on a terminal): a tool asks first, so that it does no long work for nothing.
bool output_allowed(const std::string& path, std::string* error);

// Writes `bytes` to `path` through a temporary file beside it and a rename, so a failure
// leaves nothing behind, with mode 0755 when `executable`. "-" writes standard output,
// unless that is a terminal. The error names the file.
bool write_output(const std::string& path, std::span<const uint8_t> bytes, bool executable, std::string* error);

// Where a tool's summary line goes: standard output, or standard error when the result
// itself is written there.
std::FILE* summary_stream(const std::string& output_path);

// One line of progress, rewritten in place, on standard error when that is a terminal;
// nothing otherwise. The line is cleared when the work ends.
class Progress {
public:
    explicit Progress(std::string prefix);
    Progress(std::string prefix, std::FILE* out, bool shown);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool shown() const { return m_shown; }
    // "prefix: step 45%"; redrawn at most every 100 ms, and whenever the step changes.
    void update(const std::string& step, uint64_t done, uint64_t total);
    void clear();

private:
    std::string m_prefix;
    std::FILE* m_out;
    bool m_shown;
    std::string m_step;
    size_t m_width = 0;
    std::chrono::steady_clock::time_point m_last{};
};

} // namespace platform::tool
