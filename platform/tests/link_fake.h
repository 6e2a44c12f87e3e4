// A fake served interface for the link's tests: the record sizes of a map server (a 64-byte
// in-out record, an 8-byte in record, a 10-byte in-out record), Ping, and a control member
// through which a test steers the serving process.
#pragma once

#include <cstdint>
#include <span>

#include "platform/com/com.h"
#include "platform/com/remote.h"

namespace link_fake {

using namespace platform::com;

inline constexpr CLSID CLSID_FakeServer{0x5B0E7A10, 0x2C31, 0x4D52, {0x9E, 0x01, 0x7A, 0x11, 0x22, 0x33, 0x44, 0x01}};
inline constexpr IID IID_IFakeServer{0x5B0E7A10, 0x2C31, 0x4D52, {0x9E, 0x01, 0x7A, 0x11, 0x22, 0x33, 0x44, 0x02}};

// Control commands (first u32 of the command record; the second is the argument).
enum Command : std::uint32_t {
    kCounts = 1,      // answer: calls made (Counts aside), objects served
    kHang = 2,        // sleeps arg ms without the loop
    kNest = 3,        // turns a nested loop until kUnnest or arg ms; answer: calls served inside, 1 if released
    kUnnest = 4,
    kRevoke = 5,      // revokes the class
    kNestDepth = 6,   // answer: nesting depth
};

class IFakeServer : public IUnknown {
public:
    virtual HRESULT Render(std::uint8_t* view64, const std::uint8_t* mode8, std::uint8_t* options10) = 0;
    virtual HRESULT Ping() = 0;
    virtual HRESULT Control(const std::uint8_t* command8, std::uint8_t* answer8) = 0;

protected:
    ~IFakeServer() = default;
};

class FakeProxy final : public RemoteProxyOf<IFakeServer> {
public:
    using RemoteProxyOf::RemoteProxyOf;
    HRESULT Render(std::uint8_t* view64, const std::uint8_t* mode8, std::uint8_t* options10) override {
        return call(3, {out_record(view64, 64), in_record(mode8, 8), out_record(options10, 10)});
    }
    HRESULT Ping() override { return call(4, {}); }
    HRESULT Control(const std::uint8_t* command8, std::uint8_t* answer8) override {
        return call(5, {in_record(command8, 8), out_record(answer8, 8)});
    }
};

inline void describe() {
    RemoteInterface d;
    d.iid = IID_IFakeServer;
    d.members = {
        {{RecordKind::InOut, 64}, {RecordKind::In, 8}, {RecordKind::InOut, 10}},
        {},
        {{RecordKind::In, 8}, {RecordKind::Out, 8}},
    };
    d.invoke = [](IUnknown* itf, std::uint16_t slot, std::span<const RecordRef> r) -> HRESULT {
        auto* f = static_cast<IFakeServer*>(itf);
        auto bytes = [&](std::size_t i) { return static_cast<std::uint8_t*>(r[i].data); };
        switch (slot) {
        case 3: return f->Render(bytes(0), bytes(1), bytes(2));
        case 4: return f->Ping();
        case 5: return f->Control(bytes(0), bytes(1));
        default: return E_UNEXPECTED;
        }
    };
    d.make_proxy = [](RemoteBinding b) -> IUnknown* { return static_cast<IFakeServer*>(new FakeProxy(std::move(b))); };
    RemoteInterface::describe(std::move(d));
}

// What the fake server does to Render's records, for the test to expect.
inline void renderRecords(std::uint8_t* view64, const std::uint8_t* mode8, std::uint8_t* options10) {
    for (int i = 0; i < 64; ++i) view64[i] = static_cast<std::uint8_t>(view64[i] ^ 0xFF);
    for (int i = 0; i < 5; ++i) std::swap(options10[i], options10[9 - i]);
    for (int i = 0; i < 8; ++i) options10[i] = static_cast<std::uint8_t>(options10[i] ^ mode8[i]);
}

inline std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline void putLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace link_fake
