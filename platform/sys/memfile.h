// A stream held in memory, for code that reads and writes through File without a file on
// disk (tests, fuzz targets, scratch copies).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/file.h"

namespace platform::sys {

class MemoryFile : public File {
public:
    MemoryFile() = default;
    explicit MemoryFile(const std::string& bytes) : data(bytes.begin(), bytes.end()) {}

    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        const std::uint64_t n = pos < data.size() ? std::min<std::uint64_t>(count, data.size() - pos) : 0;
        if (n > 0) std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        return static_cast<std::uint32_t>(n);
    }
    std::uint32_t ReadAt(void* buffer, std::uint32_t count, std::uint64_t position) override {
        const std::uint64_t n = position < data.size() ? std::min<std::uint64_t>(count, data.size() - position) : 0;
        if (n > 0) std::memcpy(buffer, data.data() + position, n);
        return static_cast<std::uint32_t>(n);
    }
    // Writing past the end grows the bytes; a gap left by a seek beyond the end reads as zeros.
    void Write(const void* buffer, std::uint32_t count) override {
        if (pos + count > data.size()) data.resize(pos + count);
        if (count > 0) std::memcpy(data.data() + pos, buffer, count);
        pos += count;
    }
    void WriteAt(const void* buffer, std::uint32_t count, std::uint64_t position) override {
        if (position + count > data.size()) data.resize(position + count);
        if (count > 0) std::memcpy(data.data() + position, buffer, count);
    }
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override {
        const std::int64_t base = from == begin     ? 0
                                  : from == current ? static_cast<std::int64_t>(pos)
                                                    : static_cast<std::int64_t>(data.size());
        if (base + offset < 0) throw FileException(FileException::badSeek);
        pos = static_cast<std::uint64_t>(base + offset);
        return pos;
    }
    std::uint64_t GetPosition() const override { return pos; }
    std::uint64_t GetLength() const override { return data.size(); }
    void SetLength(std::uint64_t length) override { data.resize(length); }
    void Flush() override {}

    std::string Text() const { return std::string(data.begin(), data.end()); }

    std::vector<std::uint8_t> data;
    std::uint64_t pos = 0;
};

}  // namespace platform::sys
