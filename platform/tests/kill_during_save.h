#pragma once
// Kills a process at random moments while it saves settings over and over, and checks the
// file after each kill: a save is one write of the whole file, so the file always holds
// one save's values, all of them. Linux only (fork, SIGKILL).

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// save(n) writes the n-th set of values (each set tells its n by itself); whole() says
// what is wrong with the file, or "" when it holds one whole set (or nothing yet). After
// the kills one more save must leave no temporary file beside `file`. The first fault
// found, or "".
inline std::string KillDuringSaves(const std::filesystem::path& file, int kills, const std::function<bool(int)>& save,
                                   const std::function<std::string()>& whole)
{
    std::mt19937 random(std::random_device{}());
    int generation = 1;
    for (int kill = 0; kill < kills; ++kill) {
        const int first = generation;
        pid_t pid = ::fork();
        if (pid == 0) {
            for (int n = first;; ++n)
                if (!save(n))
                    ::_exit(1);
        }
        generation += 1000000; // the next child's sets differ from this one's
        // Some kills land before the first save ends, most in the middle of one.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFSIGNALED(status))
            return "the saving process ended by itself (status " + std::to_string(status) + ")";
        std::string fault = whole();
        if (!fault.empty())
            return "after kill " + std::to_string(kill + 1) + ": " + fault;
    }
    if (!save(generation))
        return "the save after the kills failed";
    if (std::string fault = whole(); !fault.empty())
        return "after the last save: " + fault;
    std::string prefix = "."; // appended: "." + name is a false alarm of GCC 12 (bug 105329)
    prefix += file.filename().string();
    prefix += ".";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(prefix))
            return "a temporary file stayed after the next save: " + entry.path().filename().string();
    return "";
}
