#pragma once
// Runs a step that could block for ever (opening a FIFO, say) in a child process, so a
// regression fails the test instead of hanging the suite.

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// The child's exit status, or nullopt when it was still running after `seconds`.
inline std::optional<int> ExitWithin(double seconds, const std::function<int()>& step)
{
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(step());
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
