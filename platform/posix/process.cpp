/*
 * Tells a Linux program about its own process and lets its loop end in order on SIGTERM, SIGINT or
 * SIGHUP. The signal handler notes the signal and writes to a pipe; the loop finds the pipe
 * readable and runs the stop callback outside the handler. end_as_signalled() then raises the
 * noted signal again, so that the parent sees a death by signal.
 */
#include "platform/process.h"

#include "platform/loop.h"

#include <fcntl.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

std::string saver_file_name(const std::string& stem)
{
    return stem;
}

std::filesystem::path self_executable_path()
{
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::filesystem::path self_executable_file()
{
    // Opening this link reaches the running program even after its file was renamed or deleted.
    return "/proc/self/exe";
}

uint32_t process_id()
{
    return static_cast<uint32_t>(getpid());
}

std::string program_name()
{
    return program_invocation_short_name;
}

std::span<const uint8_t> program_data_resource(int)
{
    return {};
}

int usable_cpus()
{
    // The mask is as wide as the kernel's CPU count, which may exceed CPU_SETSIZE.
    for (size_t cpus = CPU_SETSIZE; cpus <= (size_t(1) << 20); cpus *= 2) {
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(cpus), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set)
            break;
        if (sched_getaffinity(0, bytes, set.get()) == 0)
            return std::max(1, CPU_COUNT_S(bytes, set.get()));
        // EINVAL means the mask is too small: 1024 CPUs are tried first, then 2048, and so on up
        // to 1048576.
        if (errno != EINVAL)
            break;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void set_environment_default(const std::string& name, const std::string& value)
{
    // The final 0 keeps a value that is already set.
    setenv(name.c_str(), value.c_str(), 0);
}

namespace {

// The handler only writes a byte to a pipe the loop watches.
int g_signal_pipe[2] = {-1, -1};
volatile sig_atomic_t g_stop_signal = 0;

// Uses only what a signal handler may. A full pipe loses the byte harmlessly, since others already
// wait to wake the loop.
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
        // Empties the pipe, so signals that arrived together give one call of on_stop.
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
        // With on_end_signal still installed, raise() would only note the signal and return.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

} // namespace platform
