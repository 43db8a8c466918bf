/*
 * Finds the running program's path and name on Linux, sets environment defaults, and turns end
 * signals into a callback run by the loop. The signal handler records the signal and writes to a
 * pipe; the loop's reader drains it and calls on_stop. end_as_signalled can then end the process
 * by that same signal.
 */
#include "platform/process.h"

#include "platform/loop.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace platform {

std::filesystem::path self_executable_path()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::filesystem::path self_executable_file()
{
    return "/proc/self/exe";
}

std::string program_name()
{
    return program_invocation_short_name;
}

std::span<const uint8_t> program_data_resource(int)
{
    return {};
}

void set_environment_default(const std::string& name, const std::string& value)
{
    // The 0 keeps a value that is already set.
    setenv(name.c_str(), value.c_str(), 0);
}

namespace {

// The handler only writes a byte to a pipe the loop watches.
int g_signal_pipe[2] = {-1, -1};
volatile sig_atomic_t g_stop_signal = 0;

void on_end_signal(int signal)
{
    g_stop_signal = signal;
    char c = 0;
    [[maybe_unused]] ssize_t n = write(g_signal_pipe[1], &c, 1);
}

} // namespace

void stop_on_end_signals(Loop& loop, std::function<void()> on_stop)
{
    if (g_signal_pipe[0] < 0 && pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    loop.watch_readable(g_signal_pipe[0], [on_stop = std::move(on_stop)] {
        char c;
        // Emptying the nonblocking pipe lets several waiting signals cause one on_stop call.
        while (read(g_signal_pipe[0], &c, 1) > 0) {
        }
        on_stop();
    });
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void end_as_signalled()
{
    if (int signal = g_stop_signal) {
        // With the default action restored, the parent sees a death by signal rather than a normal
        // exit.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace platform
