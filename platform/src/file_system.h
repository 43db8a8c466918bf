#pragma once
// What each system's file code gives the reading rules of file.cpp: a file opened for
// reading that is known to be a regular file, its size, and reads at an offset; and where
// a replaced file lands.

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform::file_system {

class RegularFile {
public:
    virtual ~RegularFile() = default;
    virtual uint64_t size() const = 0;
    // Up to `length` bytes at `offset` into `to`: how many were read (0 at the end of the
    // file), or -1 with the reason in *error.
    virtual int64_t read_at(uint64_t offset, uint8_t* to, size_t length, std::string* error) = 0;
};

// Opens `path` without blocking on it (a FIFO, a device) and keeps it open only when it is a
// regular file. Missing or Failed, with the reason in *error, otherwise.
ReadResult open_regular_file(const std::filesystem::path& path, std::unique_ptr<RegularFile>* file,
                             std::string* error);

// Where a write to `path` lands: the file itself, or the final target of the links it is,
// so that a link stays a link.
std::filesystem::path link_target(const std::filesystem::path& path);

} // namespace platform::file_system
