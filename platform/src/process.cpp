#include "platform/process.h"

#include <cerrno>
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

} // namespace platform
