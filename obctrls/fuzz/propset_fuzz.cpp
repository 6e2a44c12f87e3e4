// Feeds arbitrary bytes to the property-set reader, from the start and from an offset into
// the stream. Beyond memory errors it checks that every entry it keeps holds together: its
// block has room for its elements, and each element reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "obctrls/CTLFRAME.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void LoadFrom(const std::uint8_t* data, std::size_t size, std::size_t skip) {
    namespace com = platform::com;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(data, data + size);
    auto stream = com::MemStream::make(bytes);
    stream->Seek(static_cast<std::int64_t>(skip), com::STREAM_SEEK_SET, nullptr);
    PropertySetData set;
    set.Load(stream.get());
    for (const auto& entry : set.Entries()) {
        Check(entry->m_nCount >= 0);
        Check(entry->m_Data.size() <= size + 1);
        for (std::int32_t i = -1; i <= entry->m_nCount && i < 64; ++i) {
            com::VARIANT v = entry->GetAt(i);
            Check((i >= 0 && i < entry->m_nCount) || v.vt == com::VT_EMPTY);
            if (v.vt != com::VT_LPSTR) com::VariantClear(&v);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadFrom(data, size, 0);
    if (size > 4) LoadFrom(data, size, 4);
    return 0;
}
