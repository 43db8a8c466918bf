/*
 * Gives command-line tools their common front end: choosing a command, moving binary data through
 * standard streams or files, and showing progress. The arguments are collected as UTF-8 on Windows
 * and as given elsewhere, and parse matches them against the commands registered before it. The
 * command it settles on is remembered, and later usage errors and message prefixes name it.
 * Failures are handed back as a status or an error text, so the caller decides when to exit.
 * Summaries move to standard error when standard output carries the data, which keeps the two
 * apart.
 */
#include "platform/tool.h"

#include <CLI/CLI.hpp>

#include "platform/version.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <filesystem>
#include <fstream>
#include <io.h>
#include <process.h>
#include <windows.h>
#include <shellapi.h>
#endif

namespace platform::tool {

namespace {

// A command's help names each option's value as the tool does ("--fps N"), without what
// CLI11 would add to it: the validators' ranges, "REQUIRED", "Excludes: ..." (the
// descriptions say those in words).
class ToolFormatter : public CLI::Formatter {
public:
    std::string make_option_opts(const CLI::Option* option) const override
    {
        if (!option->get_option_text().empty())
            return " " + option->get_option_text();
        // Positionals and flags, whose type size is 0, have no value to name.
        if (!option->nonpositional() || option->get_type_size() == 0)
            return {};
        std::string value = option->get_type_name();
        // CLI11 appends validator descriptions to the type name after a colon, so "N:INT in [1 -
        // 60]" becomes "N". Without a colon the whole name stays.
        value = value.substr(0, value.find(':'));
        return value.empty() ? std::string() : " " + value;
    }
};

} // namespace

// The App is built from m_program, not from the moved-from parameter, so m_program must be
// declared before m_app in the class.
CommandLine::CommandLine(std::string program, std::string description, std::string synopsis)
    : m_program(std::move(program)), m_app(std::make_unique<CLI::App>(std::move(description), m_program))
{
    m_app->set_version_flag("--version", m_program + " " + kVersion, "print the name and version, and exit");
    m_app->set_help_flag("-h,--help", "print this help, and exit");
    // The program's own synopsis must be the first entry: synopsis_of falls back to it, and the
    // help text in parse skips it.
    m_synopses.emplace_back(m_app.get(), std::move(synopsis));
}

// Defined here, where CLI::App is a complete type, as deleting it through the unique_ptr requires.
CommandLine::~CommandLine() = default;

// The returned command belongs to m_app and lives as long as it does; options are added to it
// before parse is called.
CLI::App* CommandLine::add_command(const std::string& name, const std::string& description,
                                   const std::string& synopsis)
{
    CLI::App* command = m_app->add_subcommand(name, description);
    command->set_help_flag("-h,--help", "print this help, and exit");
    command->formatter(std::make_shared<ToolFormatter>());
    m_synopses.emplace_back(command, synopsis);
    return command;
}

std::string CommandLine::synopsis_of(const CLI::App* command) const
{
    for (const auto& [app, synopsis] : m_synopses)
        if (app == command)
            return synopsis;
    return m_synopses.front().second;
}

std::string CommandLine::prefix() const
{
    return m_command ? m_program + " " + m_command->get_name() : m_program;
}

int CommandLine::usage_error(const std::string& message) const
{
    std::cerr << "usage: " << synopsis_of(m_command ? m_command : m_app.get()) << "\n"
              << prefix() << ": " << message << "\n";
    return kUsage;
}

// Returns true only when a command was chosen. Otherwise *status holds the exit status, and the
// help, version or usage text has already been printed.
bool CommandLine::parse(std::vector<std::string> args, int* status)
{
    // The program's own help lists every command's synopsis; a command's help is CLI11's.
    m_app->formatter_fn([this](const CLI::App*, std::string, CLI::AppFormatMode) {
        std::ostringstream out;
        out << m_app->get_description() << "\n\n";
        // Entry 0 is the program itself. The first command gets "usage: " and the others seven
        // spaces, so the synopses line up.
        for (size_t i = 1; i < m_synopses.size(); ++i)
            out << (i == 1 ? "usage: " : "       ") << m_synopses[i].second << "\n";
        out << "       " << m_program << " --help | --version\n\n"
            << m_program << " COMMAND --help describes one command. Exit status: 0 done, 1 failed, 2 usage.\n"
            << "A FILE given as \"-\" is standard input or output.\n";
        if (!m_app->get_footer().empty())
            out << "\n" << m_app->get_footer() << "\n";
        return out.str();
    });
    // Until a command is chosen, errors have to show the program's synopsis, even if parse ran
    // before.
    m_command = nullptr;
    if (args.empty()) {
        *status = usage_error("no command given");
        return false;
    }
    if (args[0] == "help")
        args[0] = "--help";
    const std::string& first = args[0];
    // The name is checked before CLI11 sees it, so the message can quote it. An empty argument
    // counts as an unknown command, while options such as --version pass through. first refers to
    // args[0] and must not be used after the reversal below.
    if (first.empty() || first[0] != '-') {
        // With a filter, get_subcommands searches all registered commands; without one, as further
        // down, it returns those that were parsed.
        auto commands = m_app->get_subcommands([&](const CLI::App* c) { return c->get_name() == first; });
        if (commands.empty()) {
            *status = usage_error("unknown command \"" + first + "\"");
            return false;
        }
    }
    std::reverse(args.begin(), args.end()); // CLI11 takes them last first
    try {
        // CLI11 reports help and version requests as exceptions derived from ParseError, so their
        // handlers have to stand before the general one.
        m_app->parse(args);
    } catch (const CLI::CallForHelp& e) {
        *status = m_app->exit(e, std::cout, std::cerr) == 0 ? kDone : kFailed;
        return false;
    } catch (const CLI::CallForVersion& e) {
        *status = m_app->exit(e, std::cout, std::cerr) == 0 ? kDone : kFailed;
        return false;
    } catch (const CLI::ParseError& e) {
        auto parsed = m_app->get_subcommands();
        // Parsing can fail after the command was recognised. Setting it for this one call makes
        // usage_error show that command's synopsis.
        m_command = parsed.empty() ? nullptr : parsed.back();
        *status = usage_error(e.what());
        m_command = nullptr;
        return false;
    }
    auto parsed = m_app->get_subcommands();
    // An argument list starting with an option skips the name check above, so it can be parsed
    // without naming a command.
    if (parsed.empty()) {
        *status = usage_error("no command given");
        return false;
    }
    m_command = parsed.back();
    return true;
}

#ifdef _WIN32
namespace {

// The command prompt hands wildcards on as typed: a * or ? in an argument's last part
// becomes the files and folders it matches, in name order, as a Linux shell expands it;
// with no match the argument stays as it is, for the error to name.
void add_expanded(const std::wstring& arg, std::vector<std::string>* args)
{
    // A colon also ends the folder part, so in "C:*.txt" the name starts at position 2.
    size_t slash = arg.find_last_of(L"\\/:");
    size_t name = slash == std::wstring::npos ? 0 : slash + 1;
    std::vector<std::string> found;
    // Both conditions together accept wildcards in the last part only, since FindFirstFileExW does
    // not expand them in folders.
    if (arg.find_first_of(L"*?", name) != std::wstring::npos && arg.find_first_of(L"*?") >= name) {
        WIN32_FIND_DATAW entry;
        HANDLE h = FindFirstFileExW(arg.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring file = entry.cFileName;
                // The entry holds a bare name, so the folder part of the argument is put back in
                // front: "C:\a\*.txt" keeps "C:\a\".
                if (file != L"." && file != L"..")
                    found.push_back(path_text(std::filesystem::path(arg.substr(0, name) + file)));
            } while (FindNextFileW(h, &entry));
            FindClose(h);
        }
    }
    if (found.empty()) {
        args->push_back(path_text(std::filesystem::path(arg)));
        return;
    }
    // The search promises no order, so the names are sorted here as the encoded text.
    std::sort(found.begin(), found.end());
    args->insert(args->end(), found.begin(), found.end());
}

} // namespace
#endif

std::vector<std::string> arguments(int argc, char** argv)
{
#ifdef _WIN32
    // The program's own arguments in UTF-8, whatever the ANSI code page holds.
    (void)argv;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's name. If the command line cannot be split, wide is
    // null and the result is empty.
    for (int i = 1; wide && i < count; ++i)
        add_expanded(wide[i], &args);
    if (wide)
        LocalFree(wide);
    return args;
#else
    return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

bool read_standard_input(FileLimit limit, std::vector<uint8_t>* bytes, std::string* error)
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    // The stricter of the caller's limit and the one set by memory applies.
    const uint64_t most = std::min(limit.bytes, file_limit_of_memory());
    bytes->clear();
    uint8_t chunk[1 << 16];
    try {
        for (;;) {
            ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            // A signal interrupted the read before any data came, so it is simply repeated.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *error = std::string("cannot read standard input: ") + std::strerror(errno);
                bytes->clear();
                return false;
            }
            if (n == 0)
                return true;
            // Checked before appending, so bytes never grows past the limit. With a limit of
            // 100000, chunks of 65536 and 34464 bytes still pass, and one further byte fails.
            if (bytes->size() + size_t(n) > most) {
                *error = "standard input: more than " + std::to_string(most) + " bytes is too large for " + limit.kind;
                bytes->clear();
                return false;
            }
            bytes->insert(bytes->end(), chunk, chunk + n);
        }
    } catch (const std::bad_alloc&) {
        *error = "standard input: not enough memory after " + std::to_string(bytes->size()) + " bytes";
        bytes->clear();
        // clear alone keeps the capacity, so this asks for the memory back when it has run out.
        bytes->shrink_to_fit();
        return false;
    }
}

namespace {

// write may take only part of the data, as pipes often do, so the rest is offered again from done
// onwards. A result of 0 counts as failure, which keeps the loop from running forever.
bool write_all(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool output_allowed(const std::string& path, std::string* error)
{
    // Applies only to standard output. A tool can call this before long work to fail early;
    // write_output repeats the check itself.
    if (is_standard_stream(path) && ::isatty(STDOUT_FILENO)) {
        *error = "will not write binary data to a terminal: redirect standard output";
        return false;
    }
    return true;
}

bool write_output(const std::string& path, std::span<const uint8_t> bytes, bool executable, std::string* error)
{
    if (is_standard_stream(path)) {
        if (!output_allowed(path, error))
            return false;
        // The bytes go straight to the descriptor, so text still buffered in stdout has to leave
        // first or it would land after them.
        std::fflush(stdout);
#ifdef _WIN32
        // In text mode Windows would write each 0x0a byte as 0x0d 0x0a and damage binary data.
        _setmode(_fileno(stdout), _O_BINARY);
#else
        // A closed pipe is a write error to report, not a signal that ends the tool quietly.
        std::signal(SIGPIPE, SIG_IGN);
#endif
        if (!write_all(STDOUT_FILENO, bytes)) {
            *error = std::string("cannot write standard output: ") + std::strerror(errno);
            return false;
        }
        return true;
    }
    // The executable flag matters only here and is ignored for standard output.
    return write_file_atomically(utf8_path(path), bytes, error, executable);
}

std::FILE* summary_stream(const std::string& output_path)
{
    return is_standard_stream(output_path) ? stderr : stdout;
}

// The line is shown only when standard error is a terminal, so logs and pipes do not fill with
// carriage returns.
Progress::Progress(std::string prefix) : Progress(std::move(prefix), stderr, ::isatty(STDERR_FILENO) == 1) {}

Progress::Progress(std::string prefix, std::FILE* out, bool shown)
    : m_prefix(std::move(prefix)), m_out(out), m_shown(shown)
{
}

Progress::~Progress() { clear(); }

void Progress::update(const std::string& step, uint64_t done, uint64_t total)
{
    if (!m_shown)
        return;
    auto now = std::chrono::steady_clock::now();
    // Redraws within one step are at least 100 ms apart. A new step, or done reaching total, is
    // drawn at once so that the final 100% is not lost.
    if (step == m_step && done < total && now - m_last < std::chrono::milliseconds(100))
        return;
    m_step = step;
    m_last = now;
    // done is capped at total, so the result stays within 100, and a total of 0 counts as
    // finished: 50 of 200 gives 25.
    unsigned percent = total ? unsigned(std::min<uint64_t>(done, total) * 100 / total) : 100;
    std::string line = m_prefix + ": " + step + " " + std::to_string(percent) + "%";
    size_t width = line.size();
    // A shorter line must cover the longer one before it: after 20 characters, a line of 18 gets
    // two spaces. m_width keeps the 18, as the rest is blank by then.
    if (width < m_width)
        line.append(m_width - width, ' ');
    m_width = width;
    std::fprintf(m_out, "\r%s", line.c_str());
    std::fflush(m_out);
}

void Progress::clear()
{
    if (!m_shown || m_width == 0)
        return;
    // Overwrites the line with blanks and returns the cursor to its start, so that other output
    // begins on an empty line. With m_width back at 0, a second call, such as the destructor's,
    // prints nothing.
    std::fprintf(m_out, "\r%s\r", std::string(m_width, ' ').c_str());
    std::fflush(m_out);
    m_width = 0;
    m_step.clear();
}

} // namespace platform::tool
