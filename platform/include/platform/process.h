#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

namespace platform {

// The running program's own file (/proc/self/exe), for savers that read data appended to it.
std::filesystem::path self_executable_path();

// The file name of the saver program called `stem`: "kvsave" on Linux, "kvsave.scr" on
// Windows, where a screen saver is a .scr file.
std::string saver_file_name(const std::string& stem);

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

// Sets an environment variable of this process unless it is set already, so that a user's
// own setting wins.
void set_environment_default(const std::string& name, const std::string& value);

class Loop;

// A host that ends its saver with a signal (XScreenSaver sends SIGTERM; SIGINT and SIGHUP
// too): on_stop runs in the loop, so the saver stops the ordinary way. Nothing on Windows,
// which ends a saver with a window message that its window handles.
void stop_on_end_signals(Loop& loop, std::function<void()> on_stop);
// After a run that such a signal stopped, ends the program by that signal, as the host
// expects; returns when there was none.
void end_as_signalled();

} // namespace platform
