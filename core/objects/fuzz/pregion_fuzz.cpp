// Feeds arbitrary bytes to both readers of polygon regions: the first byte picks the text
// form (even) or the binary record (odd), the rest is the input, held in a block of exactly
// its size. Beyond memory errors it checks that whatever reads survives a trip through the
// binary record unchanged, and that small regions grow and clip without harm.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/objects/PREGION.h"
#include "platform/sys/file.h"
#include "platform/testing/quiet_prompter.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

using Quiet = platform::testing::QuietPrompter;

// A file over bytes in memory: reads stop at the end, writes append.
class MemoryFile : public platform::sys::File {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}
    MemoryFile() = default;

    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        const std::size_t n = std::min<std::size_t>(count, Size() - m_At);
        std::memcpy(buffer, Data() + m_At, n);
        m_At += n;
        return static_cast<std::uint32_t>(n);
    }
    void Write(const void* buffer, std::uint32_t count) override {
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        m_Written.insert(m_Written.end(), bytes, bytes + count);
    }
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override {
        m_At = static_cast<std::size_t>(offset) + (from == begin ? 0 : from == current ? m_At : Size());
        return m_At;
    }
    std::uint64_t GetPosition() const override { return m_At; }
    std::uint64_t GetLength() const override { return Size(); }
    void ReadBack() {
        m_Data = nullptr;
        m_At = 0;
    }

private:
    const std::uint8_t* Data() const { return m_Data ? m_Data : m_Written.data(); }
    std::size_t Size() const { return m_Data ? m_Size : m_Written.size(); }

    const std::uint8_t* m_Data = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_At = 0;
    std::vector<std::uint8_t> m_Written;
};

std::int64_t PointCount(const clsPolyRegion& region) {
    std::int64_t n = 0;
    PointRun run;
    for (std::int32_t i = 0; i < region.GetRingCount(); ++i) {
        region.GetRing(&run, i);
        n += run.count;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    static bool quiet = (platform::ui::installPrompter(std::make_unique<Quiet>()), true);
    (void)quiet;
    if (length < 1) return 0;
    const std::size_t size = length - 1;
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), input + 1, size);

    clsPolyRegion region;
    if (input[0] % 2 == 0) {
        clsPolyRegion fromText(std::string_view(reinterpret_cast<const char*>(bytes.get()), size));
        region.Assign(fromText);
    } else {
        MemoryFile file(bytes.get(), size);
        const bool read = region.Read(file);
        Check(file.GetPosition() <= size);
        Check(read || region.IsEmpty());
    }

    MemoryFile stored;
    Check(region.Write(stored));
    stored.ReadBack();
    clsPolyRegion back;
    Check(back.Read(stored));
    Check(back.AsString() == region.AsString());

    if (PointCount(region) <= 64) {
        const std::string before = region.AsString();
        if (!region.GrowBy(1000)) Check(region.AsString() == before);
        const clsPointRing square(Rectangle(-1e6, -1e6, 2e6, 2e6));
        clsPolyRegion clip(square);
        region.Intersect(clip);
        region.ContainsPointInclusive(clsDPoint(0, 0));
    }
    return 0;
}
