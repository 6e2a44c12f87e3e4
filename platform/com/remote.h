// The local-server link: calls on custom interfaces between processes of one user.
//
// A published class (LocalClassRegistry::publish) listens on $ORBEL_HOME/run/<CLSID>, a socket
// in a folder only the user may open; peers of another user are refused. Only interfaces
// described here cross: each slot after IUnknown's three carries fixed-size records (in,
// in-out, out, in slot order) and answers an HRESULT. The client side is a RemoteProxy,
// a real object of the interface whose members pack their records and call through.
//
// Frames, little-endian: request  u32 length, u32 call id, u32 object id, u16 slot, records
// (in and in-out); reply  u32 length, u32 call id, i32 HRESULT, records (in-out and out).
// The length counts the bytes after itself; a frame is at most 64 KiB. A slot is a member's
// place in the interface's table, as both processes number them (IUnknown's three first), so
// the numbers are part of the wire format. Object 0 is the class object: its CreateInstance
// slot makes an object (in: 16-byte IID; out: u32 object id). An object's Release slot lets
// go of the client's hold on it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "platform/com/com.h"
#include "platform/com/runtime_export.h"

namespace platform::com {

inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = make_hresult(0x80080005u);

enum class RecordKind : std::uint8_t { In, InOut, Out };

struct RecordSpec {
    RecordKind kind;
    std::uint32_t size;
};

// A record handed to or filled by a call; `size` must be the described one.
struct RecordRef {
    void* data;
    std::uint32_t size;
};

inline RecordRef in_record(const void* data, std::uint32_t size) { return {const_cast<void*>(data), size}; }
inline RecordRef out_record(void* data, std::uint32_t size) { return {data, size}; }

namespace detail {
class ClientLink;
}

// Where a proxy's calls go: the connection and the object's id on the server.
struct RemoteBinding {
    std::shared_ptr<detail::ClientLink> link;
    std::uint32_t object = 0;
    IID iid{};
};

struct RemoteInterface {
    IID iid;
    // The records of each member after IUnknown's, in slot and then parameter order.
    std::vector<std::vector<RecordSpec>> members;
    // Server side: runs member `slot` (one after IUnknown's) on `itf`, the object's interface of this IID,
    // with the records in order (sizes already checked).
    std::function<HRESULT(IUnknown* itf, std::uint16_t slot, std::span<const RecordRef> records)> invoke;
    // Client side: a new proxy for the bound object, with one reference.
    std::function<IUnknown*(RemoteBinding binding)> make_proxy;

    // Describes an interface for the link (both processes do); a later description of the same
    // IID replaces the earlier one.
    static PLATFORM_COM_RUNTIME_API void describe(RemoteInterface description);
    static PLATFORM_COM_RUNTIME_API bool is_described(REFIID iid);
};

// The client end of one object. Derived classes implement the interface's members as calls.
class PLATFORM_COM_RUNTIME_API RemoteProxy {
public:
    explicit RemoteProxy(RemoteBinding binding);
    virtual ~RemoteProxy();  // releases the server's object
    RemoteProxy(const RemoteProxy&) = delete;
    RemoteProxy& operator=(const RemoteProxy&) = delete;

    // Sends member `slot` with its records and waits for the answer, handling no UI event.
    // RPC_E_DISCONNECTED when the server is gone, RPC_E_CALL_CANCELED past the time-out or when
    // the thread's call filter cancels; E_INVALIDARG when the records do not fit the slot.
    HRESULT call(std::uint16_t slot, std::initializer_list<RecordRef> records);

    // How long a call waits for its answer (30 s unless set; for tests).
    static void set_call_timeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds call_timeout();

private:
    RemoteBinding binding_;
};

// The proxy object of interface I: IUnknown answers I's IID and IUnknown only, counts are the
// client's own; the last Release ends the server's object.
template <class I>
class RemoteProxyOf : public I, public RemoteProxy {
public:
    explicit RemoteProxyOf(RemoteBinding binding) : RemoteProxy(binding), iid_(binding.iid) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == iid_) {
            *out = static_cast<I*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }

private:
    IID iid_;
    std::atomic<ULONG> count_{1};
};

namespace remote {
// Client: a class object of the class published by another process (an IClassFactory whose
// CreateInstance makes proxies), or an object made through it. CO_E_SERVER_EXEC_FAILURE when
// no server of this user answers.
PLATFORM_COM_RUNTIME_API HRESULT class_object(REFCLSID clsid, REFIID iid, void** out);
PLATFORM_COM_RUNTIME_API HRESULT create(REFCLSID clsid, REFIID iid, void** out);

// Server side, used by LocalClassRegistry: starts serving a published class object, or ends
// it. Without a Qt application in the process nothing is served (S_FALSE).
HRESULT serve(REFCLSID clsid, IUnknown* classObject);
void stop_serving(REFCLSID clsid);

// Objects the server side holds for clients now (all classes).
PLATFORM_COM_RUNTIME_API std::size_t served_object_count();
// Test seam: the user id taken as the peer's (negative: the socket's own credentials).
PLATFORM_COM_RUNTIME_API void set_peer_uid_for_tests(long uid);
}  // namespace remote

}  // namespace platform::com

using platform::com::CO_E_SERVER_EXEC_FAILURE;
