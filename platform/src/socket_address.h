#pragma once
// What each system's socket code gives the address rules of socket_address.cpp.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::socket_system {

// The first IPv4 address of a host name (host byte order), looked up by the system; it may
// block. nullopt, with the system's reason in *error, when there is none.
std::optional<uint32_t> look_up_ipv4(const std::string& host, std::string* error);

} // namespace platform::socket_system
