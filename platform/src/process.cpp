#include "platform/process.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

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
        if (errno != EINVAL)
            break;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace platform
