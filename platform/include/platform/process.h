#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace platform {

// The running program's own file (/proc/self/exe), for savers that read data appended to it.
std::filesystem::path self_executable_path();

// A path that opens the running program's own file: /proc/self/exe on Linux, which stays
// right when the file is renamed while it runs; the module's file on Windows.
std::filesystem::path self_executable_file();

// The running process's id.
uint32_t process_id();

// The program's short name, for messages ("tizmo_32").
std::string program_name();

// A data resource (RCDATA) of the running program, for as long as it runs; empty when it
// has none of that id, and always on Linux, whose programs carry no resources.
std::span<const uint8_t> program_data_resource(int id);

// The CPUs this process may run on (its affinity mask: taskset, containers), at least 1.
int usable_cpus();

} // namespace platform
