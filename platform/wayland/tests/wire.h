// The little of the Wayland wire format that wayland_test_unplug_proxy reads: messages
// framed by their header (object id, then size << 16 | opcode, in the host's byte order),
// the registries a client asks for and the wl_output globals the compositor advertises.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wire {

// The largest message libwayland sends or accepts.
constexpr size_t kMaxMessage = 4096;
constexpr size_t kHeader = 8;

struct Message {
    uint32_t object;
    uint32_t opcode;
    const uint8_t* body;
    size_t body_size;
};

inline uint32_t word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The length of the whole messages at the front of data, each given to on; -1 when a
// header is malformed (a size below the header's or above kMaxMessage). A message cut off
// at the end is left for more bytes.
template <class On>
long frame(const uint8_t* data, size_t size, On&& on)
{
    size_t at = 0;
    while (size - at >= kHeader) {
        const uint32_t second = word(data + at + 4);
        const size_t length = second >> 16;
        if (length < kHeader || length > kMaxMessage || length % 4 != 0)
            return -1;
        if (size - at < length)
            break;
        on(Message {word(data + at), second & 0xffff, data + at + kHeader, length - kHeader});
        at += length;
    }
    return long(at);
}

// wl_output globals advertised to the clients, oldest first: the last one is the one to unplug.
using Outputs = std::vector<uint32_t>;

// What one client's two streams tell: the ids of its registries.
struct Watch {
    std::vector<uint32_t> registries;

    // A request from the client: wl_display.get_registry(new_id) names a registry.
    void request(const Message& m)
    {
        if (m.object == 1 && m.opcode == 1 && m.body_size == 4) {
            const uint32_t id = word(m.body);
            if (std::find(registries.begin(), registries.end(), id) == registries.end())
                registries.push_back(id);
        }
    }

    // An event from the compositor: wl_registry.global(name, interface, version) and
    // wl_registry.global_remove(name).
    void event(const Message& m, Outputs& outputs) const
    {
        if (std::find(registries.begin(), registries.end(), m.object) == registries.end() || m.body_size < 4)
            return;
        const uint32_t name = word(m.body);
        if (m.opcode == 1) {
            outputs.erase(std::remove(outputs.begin(), outputs.end(), name), outputs.end());
            return;
        }
        if (m.opcode != 0 || m.body_size < 8)
            return;
        // The string's length counts its NUL; its bytes are padded to a multiple of 4.
        const size_t length = word(m.body + 4);
        const size_t padded = (length + 3) & ~size_t(3);
        if (length == 0 || padded > m.body_size - 8 || m.body_size - 8 - padded < 4)
            return;
        static const char kOutput[] = "wl_output";
        const auto* interface = reinterpret_cast<const char*>(m.body + 8);
        if (length == sizeof kOutput && std::memcmp(interface, kOutput, sizeof kOutput) == 0
            && std::find(outputs.begin(), outputs.end(), name) == outputs.end())
            outputs.push_back(name);
    }
};

// wl_registry.global_remove(name) to the registry.
inline std::vector<uint8_t> global_remove(uint32_t registry, uint32_t name)
{
    const uint32_t words[3] = {registry, uint32_t(12) << 16 | 1, name};
    std::vector<uint8_t> bytes(sizeof words);
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

} // namespace wire
