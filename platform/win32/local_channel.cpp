// No local channel on Windows: each saver there holds the hand-off port alone.
#include "platform/local_channel.h"

namespace platform {

// Always null, with the reason in error when the caller wants it.
std::unique_ptr<LocalConnection> LocalConnection::connect(const std::string&, std::string* error)
{
    if (error)
        *error = "no local channel on this system";
    return nullptr;
}

LocalConnection::~LocalConnection() = default;

bool LocalConnection::send(std::span<const uint8_t>)
{
    return false;
}

// Reports the channel as closed, not merely empty, so a caller need not wait for data. closed is
// written unchecked and must not be null.
std::optional<std::size_t> LocalConnection::receive(std::span<uint8_t>, bool* closed)
{
    *closed = true;
    return std::nullopt;
}

std::unique_ptr<LocalListener> LocalListener::open(const std::string&, std::string* error)
{
    if (error)
        *error = "no local channel on this system";
    return nullptr;
}

LocalListener::~LocalListener() = default;

// Null here means no connection, as open never yields a listener to ask.
std::unique_ptr<LocalConnection> LocalListener::accept()
{
    return nullptr;
}

} // namespace platform
