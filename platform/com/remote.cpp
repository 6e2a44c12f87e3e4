#include "platform/com/remote.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "platform/com/callfilter.h"
#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/sys/sys.h"

namespace platform::com {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxFrame = 64 * 1024;  // whole frame, length field included
constexpr std::uint16_t kRelease = 2;
constexpr std::uint16_t kCreate = 3;
constexpr std::uint32_t kRequestHeader = 10;  // call id, object id, slot
constexpr std::uint32_t kReplyHeader = 8;     // call id, HRESULT

void put16(std::string& s, std::uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
std::uint32_t get32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return v;
}
std::uint16_t get16(const char* p) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(p[0]) | (static_cast<std::uint8_t>(p[1]) << 8));
}
void set32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

std::string iidBytes(REFIID iid) {
    std::string s;
    put32(s, iid.Data1);
    put16(s, iid.Data2);
    put16(s, iid.Data3);
    for (std::uint8_t b : iid.Data4) s.push_back(char(b));
    return s;
}
IID iidFrom(const char* p) {
    IID iid;
    iid.Data1 = get32(p);
    iid.Data2 = get16(p + 4);
    iid.Data3 = get16(p + 6);
    for (int i = 0; i < 8; ++i) iid.Data4[i] = static_cast<std::uint8_t>(p[8 + i]);
    return iid;
}

// ---- descriptions ----

struct Descriptions {
    std::mutex lock;
    std::vector<std::shared_ptr<const RemoteInterface>> entries;
};
Descriptions& descriptions() {
    static Descriptions* d = new Descriptions;  // used until exit by proxies and servers
    return *d;
}
std::shared_ptr<const RemoteInterface> describedAs(REFIID iid) {
    Descriptions& d = descriptions();
    std::lock_guard guard(d.lock);
    for (const auto& e : d.entries)
        if (e->iid == iid) return e;
    return nullptr;
}

std::uint32_t sizeOf(const std::vector<RecordSpec>& specs, bool request) {
    std::uint32_t n = 0;
    for (const RecordSpec& r : specs)
        if (r.kind == RecordKind::InOut || (request ? r.kind == RecordKind::In : r.kind == RecordKind::Out))
            n += r.size;
    return n;
}

// ---- the run folder ----

fs::path runFolder() { return sys::dataFolder() / "run"; }

// The folder must be ours and closed to others; made so when it is ours.
bool secureRunFolder(const fs::path& dir, bool create) {
    if (create) ::mkdir(dir.c_str(), 0700);
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && (!create || ::chmod(dir.c_str(), 0700) != 0)) return false;
    return true;
}

bool fitsSocketPath(const fs::path& p) { return p.native().size() < sizeof(sockaddr_un{}.sun_path); }

int connectTo(const fs::path& p) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.c_str(), p.native().size());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool peerUid(int fd, uid_t& uid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    uid = cred.uid;
    return true;
}

std::atomic<long> peerUidOverride{-1};

// ---- server side (the publishing thread, a Qt thread) ----

struct Served {
    Ptr<IUnknown> itf;  // the described interface
    std::shared_ptr<const RemoteInterface> desc;
};

struct ServerConn {
    QLocalSocket* socket = nullptr;
    QByteArray buffer;
    Ptr<IUnknown> classObject;
    std::map<std::uint32_t, Served> objects;
    std::uint32_t nextId = 1;
    bool busy = false;
    bool closed = false;
    bool finished = false;
};

struct ClassServer {
    CLSID clsid;
    Ptr<IUnknown> classObject;
    std::unique_ptr<QLocalServer> server;
    fs::path path;
};

// Kept until exit and never destroyed: a connection a peer dropped just before the end may
// still hold the engine's objects, and releasing them from a static destructor would call
// into libraries already torn down.
std::vector<std::unique_ptr<ClassServer>>& servers = *new std::vector<std::unique_ptr<ClassServer>>;
std::vector<std::shared_ptr<ServerConn>>& conns = *new std::vector<std::shared_ptr<ServerConn>>;

void finishDrop(const std::shared_ptr<ServerConn>& c, bool now = false) {
    if (c->finished) return;
    c->finished = true;
    std::map<std::uint32_t, Served> gone;
    gone.swap(c->objects);
    std::erase(conns, c);
    if (now) {
        QObject::disconnect(c->socket, nullptr, nullptr, nullptr);
        delete c->socket;
    } else {
        c->socket->deleteLater();
    }
    gone.clear();  // the client's objects go with its connection
    c->classObject.reset();
}

void refuse(const std::shared_ptr<ServerConn>& c) {
    c->closed = true;
    c->socket->abort();
}

void reply(const std::shared_ptr<ServerConn>& c, std::uint32_t callId, HRESULT hr, const std::string& records) {
    if (c->closed) return;
    std::string out;
    put32(out, kReplyHeader + static_cast<std::uint32_t>(records.size()));
    put32(out, callId);
    put32(out, static_cast<std::uint32_t>(hr));
    out += records;
    c->socket->write(out.data(), static_cast<qint64>(out.size()));
    c->socket->flush();
}

// One request; false when it breaks the protocol (the connection is then closed, no call).
bool handle(const std::shared_ptr<ServerConn>& c, const char* f, std::size_t n) {
    std::uint32_t callId = get32(f);
    std::uint32_t object = get32(f + 4);
    std::uint16_t slot = get16(f + 8);
    const char* payload = f + kRequestHeader;
    std::size_t size = n - kRequestHeader;

    if (object == 0) {
        if (slot != kCreate || size != 16) return false;
        IID iid = iidFrom(payload);
        std::shared_ptr<const RemoteInterface> desc = describedAs(iid);
        HRESULT hr = E_NOINTERFACE;
        std::uint32_t id = 0;
        if (desc) {
            Ptr<IClassFactory> factory = Ptr<IClassFactory>::query(c->classObject.get(), IID_IClassFactory);
            Ptr<IUnknown> made;
            hr = factory ? factory->CreateInstance(nullptr, iid, made.put_void()) : E_NOINTERFACE;
            if (SUCCEEDED(hr) && made && !c->closed) {
                id = c->nextId++;
                c->objects[id] = Served{std::move(made), desc};
            } else if (SUCCEEDED(hr)) {
                hr = E_UNEXPECTED;
            }
        }
        std::string out;
        put32(out, id);
        reply(c, callId, hr, out);
        return true;
    }

    auto it = c->objects.find(object);
    if (it == c->objects.end()) return false;
    if (slot == kRelease) {
        if (size != 0) return false;
        Served gone = std::move(it->second);
        c->objects.erase(it);
        gone = {};
        reply(c, callId, S_OK, {});
        return true;
    }
    Served target = it->second;  // held for the call: a nested turn may drop the connection
    if (slot < 3 || slot - 3u >= target.desc->members.size()) return false;
    const std::vector<RecordSpec>& specs = target.desc->members[slot - 3u];
    if (size != sizeOf(specs, true)) return false;

    std::vector<std::string> buffers;
    std::vector<RecordRef> refs;
    buffers.reserve(specs.size());
    std::size_t at = 0;
    for (const RecordSpec& r : specs) {
        if (r.kind == RecordKind::Out) {
            buffers.emplace_back(r.size, '\0');
        } else {
            buffers.emplace_back(payload + at, r.size);
            at += r.size;
        }
    }
    for (std::string& b : buffers) refs.push_back({b.data(), static_cast<std::uint32_t>(b.size())});
    HRESULT hr;
    try {
        hr = target.desc->invoke(target.itf.get(), slot, refs);
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    std::string out;
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (specs[i].kind != RecordKind::In) out += buffers[i];
    reply(c, callId, hr, out);
    return true;
}

void pump(const std::shared_ptr<ServerConn>& c) {
    if (c->busy || c->closed) return;
    c->busy = true;
    c->buffer += c->socket->readAll();
    while (!c->closed && c->buffer.size() >= 4) {
        std::uint32_t len = get32(c->buffer.constData());
        if (len < kRequestHeader || len > kMaxFrame - 4) {
            refuse(c);
            break;
        }
        if (static_cast<std::size_t>(c->buffer.size()) < 4u + len) {
            c->buffer += c->socket->readAll();
            if (static_cast<std::size_t>(c->buffer.size()) < 4u + len) break;
        }
        QByteArray frame = c->buffer.mid(4, len);
        c->buffer.remove(0, 4 + len);
        if (!handle(c, frame.constData(), static_cast<std::size_t>(frame.size()))) {
            refuse(c);
            break;
        }
        if (!c->closed) c->buffer += c->socket->readAll();  // what came during the call
    }
    c->busy = false;
    if (c->closed) finishDrop(c);
}

void accept(ClassServer& cs) {
    while (QLocalSocket* s = cs.server->nextPendingConnection()) {
        s->setParent(nullptr);  // outlives a revoked server: its objects stay served
        uid_t uid = 0;
        bool known = peerUid(static_cast<int>(s->socketDescriptor()), uid);
        long forced = peerUidOverride.load();
        if (forced >= 0) uid = static_cast<uid_t>(forced);
        if (!known || uid != ::getuid()) {  // another user: refused before any frame is read
            s->abort();
            s->deleteLater();
            continue;
        }
        auto c = std::make_shared<ServerConn>();
        c->socket = s;
        c->classObject = cs.classObject;
        conns.push_back(c);
        std::weak_ptr<ServerConn> weak = c;
        QObject::connect(s, &QLocalSocket::readyRead, s, [weak] {
            if (auto c = weak.lock()) pump(c);
        });
        QObject::connect(s, &QLocalSocket::disconnected, s, [weak] {
            if (auto c = weak.lock()) {
                c->closed = true;
                if (!c->busy) finishDrop(c);
            }
        });
        pump(c);
    }
}

// ---- client side ----

std::atomic<long long> callTimeoutMs{30000};

}  // namespace

namespace detail {

class ClientLink {
public:
    explicit ClientLink(int fd) : fd_(fd) {}
    ~ClientLink() { ::close(fd_); }
    ClientLink(const ClientLink&) = delete;
    ClientLink& operator=(const ClientLink&) = delete;

    HRESULT call(std::uint32_t object, std::uint16_t slot, const std::vector<RecordSpec>& specs,
                 std::span<const RecordRef> records) {
        std::lock_guard guard(lock_);
        if (dead_) return RPC_E_DISCONNECTED;
        std::uint32_t callId = nextCall_++;
        std::string frame;
        put32(frame, 0);
        put32(frame, callId);
        put32(frame, object);
        put16(frame, slot);
        for (std::size_t i = 0; i < specs.size(); ++i)
            if (specs[i].kind != RecordKind::Out)
                frame.append(static_cast<const char*>(records[i].data), specs[i].size);
        set32(frame, 0, static_cast<std::uint32_t>(frame.size() - 4));
        if (frame.size() > kMaxFrame) return E_INVALIDARG;

        const auto start = Clock::now();
        const long long timeout = callTimeoutMs.load();
        auto elapsedMs = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        };
        std::size_t sent = 0;
        while (sent < frame.size()) {
            ssize_t n = ::send(fd_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return disconnect();
            if (elapsedMs() >= timeout) return RPC_E_CALL_CANCELED;
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }

        const std::uint32_t expected = kReplyHeader + sizeOf(specs, false);
        for (;;) {
            while (pending_.size() >= 4) {
                std::uint32_t len = get32(pending_.data());
                if (len < kReplyHeader || len > kMaxFrame - 4) return disconnect();
                if (pending_.size() < 4u + len) break;
                std::uint32_t id = get32(pending_.data() + 4);
                if (id != callId) {  // the late answer of a cancelled call or of a release
                    pending_.erase(0, 4 + len);
                    continue;
                }
                if (len != expected) return disconnect();
                HRESULT hr = static_cast<HRESULT>(get32(pending_.data() + 8));
                std::size_t at = 4 + kReplyHeader;
                for (std::size_t i = 0; i < specs.size(); ++i)
                    if (specs[i].kind != RecordKind::In) {
                        std::memcpy(records[i].data, pending_.data() + at, specs[i].size);
                        at += specs[i].size;
                    }
                pending_.erase(0, 4 + len);
                return hr;
            }
            long long elapsed = elapsedMs();
            if (elapsed >= timeout) return RPC_E_CALL_CANCELED;
            // No UI event is handled here; the thread's filter may only cancel.
            if (outgoing_call_pending(nullptr, static_cast<DWORD>(elapsed), 2) == PENDINGMSG_CANCELCALL)
                return RPC_E_CALL_CANCELED;
            pollfd p{fd_, POLLIN, 0};
            int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(50, timeout - elapsed)));
            if (ready <= 0) continue;
            char buf[16384];
            ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n == 0) return disconnect();
            if (n < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return disconnect();
            }
            pending_.append(buf, static_cast<std::size_t>(n));
        }
    }

    // A release needs no answer: its reply is skipped by the next call.
    void sendRelease(std::uint32_t object) {
        std::lock_guard guard(lock_);
        if (dead_) return;
        std::string frame;
        put32(frame, kRequestHeader);
        put32(frame, nextCall_++);
        put32(frame, object);
        put16(frame, kRelease);
        if (::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != static_cast<ssize_t>(frame.size()))
            dead_ = true;
    }

private:
    HRESULT disconnect() {
        dead_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        return RPC_E_DISCONNECTED;
    }

    int fd_;
    std::mutex lock_;
    std::uint32_t nextCall_ = 1;
    bool dead_ = false;
    std::string pending_;
};

}  // namespace detail

namespace {

const std::vector<RecordSpec> kCreateSpecs{{RecordKind::In, 16}, {RecordKind::Out, 4}};

HRESULT connectLink(REFCLSID clsid, std::shared_ptr<detail::ClientLink>& link) {
    fs::path dir = runFolder();
    fs::path path = dir / clsid.to_string();
    if (!fitsSocketPath(path) || !secureRunFolder(dir, false)) return CO_E_SERVER_EXEC_FAILURE;
    int fd = connectTo(path);
    if (fd < 0) return CO_E_SERVER_EXEC_FAILURE;
    uid_t uid = 0;
    if (!peerUid(fd, uid) || uid != ::getuid()) {
        ::close(fd);
        return CO_E_SERVER_EXEC_FAILURE;
    }
    try {
        link = std::make_shared<detail::ClientLink>(fd);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT createOn(const std::shared_ptr<detail::ClientLink>& link, REFIID iid, void** out) {
    *out = nullptr;
    std::shared_ptr<const RemoteInterface> desc = describedAs(iid);
    if (!desc || !desc->make_proxy) return E_NOINTERFACE;
    std::string iidData = iidBytes(iid);
    std::uint32_t id = 0;
    RecordRef records[] = {in_record(iidData.data(), 16), out_record(&id, 4)};
    HRESULT hr = link->call(0, kCreate, kCreateSpecs, records);
    if (FAILED(hr)) return hr;
    // The id came as little-endian bytes.
    unsigned char raw[4];
    std::memcpy(raw, &id, 4);
    id = get32(reinterpret_cast<const char*>(raw));
    if (id == 0) return E_UNEXPECTED;
    IUnknown* proxy = nullptr;
    try {
        proxy = desc->make_proxy(RemoteBinding{link, id, iid});
    } catch (const std::bad_alloc&) {
    }
    if (!proxy) {
        link->sendRelease(id);
        return E_OUTOFMEMORY;
    }
    *out = proxy;
    return S_OK;
}

// The class object of a class served by another process.
class RemoteFactory final : public IClassFactory {
public:
    explicit RemoteFactory(std::shared_ptr<detail::ClientLink> link) : link_(std::move(link)) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = static_cast<IClassFactory*>(this);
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
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return createOn(link_, iid, out);
    }
    // The server lives as long as the connection; nothing to lock.
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    std::shared_ptr<detail::ClientLink> link_;
    std::atomic<ULONG> count_{1};
};

}  // namespace

// ---- public ----

void RemoteInterface::describe(RemoteInterface description) {
    auto entry = std::make_shared<const RemoteInterface>(std::move(description));
    Descriptions& d = descriptions();
    std::lock_guard guard(d.lock);
    for (auto& e : d.entries)
        if (e->iid == entry->iid) {
            e = entry;
            return;
        }
    d.entries.push_back(entry);
}

bool RemoteInterface::is_described(REFIID iid) { return describedAs(iid) != nullptr; }

RemoteProxy::RemoteProxy(RemoteBinding binding) : binding_(std::move(binding)) {}

RemoteProxy::~RemoteProxy() {
    if (binding_.link) binding_.link->sendRelease(binding_.object);
}

HRESULT RemoteProxy::call(std::uint16_t slot, std::initializer_list<RecordRef> records) {
    std::shared_ptr<const RemoteInterface> desc = describedAs(binding_.iid);
    if (!desc || slot < 3 || slot - 3u >= desc->members.size()) return E_INVALIDARG;
    const std::vector<RecordSpec>& specs = desc->members[slot - 3u];
    if (specs.size() != records.size()) return E_INVALIDARG;
    std::size_t i = 0;
    for (const RecordRef& r : records)
        if (!r.data || r.size != specs[i++].size) return E_INVALIDARG;
    return binding_.link->call(binding_.object, slot, specs, std::span<const RecordRef>(records.begin(), records.size()));
}

void RemoteProxy::set_call_timeout(std::chrono::milliseconds timeout) { callTimeoutMs = timeout.count(); }
std::chrono::milliseconds RemoteProxy::call_timeout() { return std::chrono::milliseconds(callTimeoutMs.load()); }

namespace remote {

HRESULT class_object(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::shared_ptr<detail::ClientLink> link;
    HRESULT hr = connectLink(clsid, link);
    if (FAILED(hr)) return hr;
    RemoteFactory* factory = new (std::nothrow) RemoteFactory(std::move(link));
    if (!factory) return E_OUTOFMEMORY;
    hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

HRESULT create(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::shared_ptr<detail::ClientLink> link;
    HRESULT hr = connectLink(clsid, link);
    if (FAILED(hr)) return hr;
    return createOn(link, iid, out);
}

HRESULT serve(REFCLSID clsid, IUnknown* classObject) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return S_FALSE;
    fs::path dir = runFolder();
    fs::path path = dir / clsid.to_string();
    if (!secureRunFolder(dir, true)) return E_ACCESSDENIED;
    if (!fitsSocketPath(path)) return E_FAIL;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0) {
        int fd = S_ISSOCK(st.st_mode) ? connectTo(path) : -1;
        if (fd >= 0) {  // another process serves the class
            ::close(fd);
            return CO_E_OBJISREG;
        }
        ::unlink(path.c_str());  // stale: nobody behind it
    }
    try {
        auto cs = std::make_unique<ClassServer>();
        cs->clsid = clsid;
        cs->classObject = Ptr<IUnknown>::retain_raw(classObject);
        cs->server = std::make_unique<QLocalServer>();
        cs->path = path;
        if (!cs->server->listen(QString::fromStdString(path.string()))) return E_FAIL;
        ClassServer* raw = cs.get();
        QObject::connect(cs->server.get(), &QLocalServer::newConnection, cs->server.get(), [raw] { accept(*raw); });
        // The loop is ending: the clients' objects go while it still runs.
        static bool watchingQuit = false;
        if (!watchingQuit) {
            watchingQuit = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
                std::vector<std::shared_ptr<ServerConn>> all = conns;
                for (const auto& c : all)
                    if (!c->busy) finishDrop(c, true);
            });
        }
        servers.push_back(std::move(cs));
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

void stop_serving(REFCLSID clsid) {
    for (auto it = servers.begin(); it != servers.end(); ++it)
        if ((*it)->clsid == clsid) {
            std::unique_ptr<ClassServer> gone = std::move(*it);
            servers.erase(it);
            gone->server->close();
            ::unlink(gone->path.c_str());
            return;
        }
}

std::size_t served_object_count() {
    std::size_t n = 0;
    for (const auto& c : conns) n += c->objects.size();
    return n;
}

void set_peer_uid_for_tests(long uid) { peerUidOverride = uid; }

}  // namespace remote

}  // namespace platform::com
