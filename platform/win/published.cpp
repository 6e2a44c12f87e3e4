// Windows that other processes of the user address. A published window gets a handle of its
// own range and a handle file $ORBEL_HOME/run/windows/<handle> naming the owning process and
// its socket in the same folder (0700, the user's only). The owner's listener thread takes
// each request, checks the peer's credentials and has the loop's thread deliver the message;
// the sender waits for the answer and, on the loop's thread, keeps serving the sends that
// arrive for its own windows meanwhile. A handle whose owner is gone loses its file.
#include "platform/win/published.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/sys/sys.h"
#include "platform/win/loop.h"

namespace platform::win {

namespace fs = std::filesystem;

// File-local, named so that no other unit of the library clashes with it in a unity build.
namespace publink {

// ---- the wire: one request and one reply per connection ----

constexpr std::uint32_t kRequestMagic = 0x4F425752;
constexpr std::uint32_t kReplyMagic = 0x4F425741;
enum : std::uint32_t { kKindSend = 1, kKindProbe = 2 };
enum : std::uint32_t { kStatusDelivered = 0, kStatusNoWindow = 1 };

struct Request {
    std::uint32_t magic = kRequestMagic;
    std::uint32_t kind = 0;
    std::uint32_t handle = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};
static_assert(sizeof(Request) == 32);

struct Reply {
    std::uint32_t magic = kReplyMagic;
    std::uint32_t status = kStatusNoWindow;
    std::int64_t result = 0;
};
static_assert(sizeof(Reply) == 16);

// How long the owner waits for the rest of a request before it drops the connection.
constexpr int kRequestDeadlineMs = 2000;
// How often a waiting sender on the loop's thread looks at its own queue.
constexpr int kServePollMs = 5;

std::atomic<long> peerUidOverride{-1};

// ---- the folder and the handle files ----

fs::path windowsFolder() { return sys::dataFolder() / "run" / "windows"; }

// The folder must be ours and closed to others; made so when it is ours.
bool securePrivateFolder(const fs::path& dir, bool create) {
    if (create) ::mkdir(dir.c_str(), 0700);
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    if ((st.st_mode & 077) != 0 && (!create || ::chmod(dir.c_str(), 0700) != 0)) return false;
    return true;
}

bool secureWindowsFolder(const fs::path& dir, bool create) {
    return securePrivateFolder(dir.parent_path(), create) && securePrivateFolder(dir, create);
}

bool fitsSocketPath(const fs::path& p) { return p.native().size() < sizeof(sockaddr_un{}.sun_path); }

struct HandleFile {
    long pid = 0;
    std::string socketName;
    bool operator==(const HandleFile&) const = default;
};

std::string handleFileText(const HandleFile& f) {
    return "orbel-window\n" + std::to_string(f.pid) + "\n" + f.socketName + "\n";
}

// A handle file as published; false for anything else (missing, a link, too long, garbage).
bool readHandleFile(const fs::path& p, HandleFile& out) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char buf[256];
    struct stat st{};
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < static_cast<off_t>(sizeof buf))
        n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n <= 0) return false;
    const std::string text(buf, static_cast<std::size_t>(n));
    constexpr std::string_view head = "orbel-window\n";
    if (text.compare(0, head.size(), head) != 0) return false;
    const std::size_t pidEnd = text.find('\n', head.size());
    if (pidEnd == std::string::npos) return false;
    const std::string pidText = text.substr(head.size(), pidEnd - head.size());
    if (pidText.empty() || pidText.size() > 9 || pidText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const std::size_t nameEnd = text.find('\n', pidEnd + 1);
    if (nameEnd == std::string::npos || nameEnd + 1 != text.size()) return false;
    std::string name = text.substr(pidEnd + 1, nameEnd - pidEnd - 1);
    // The socket lives in the same folder: no path of any other kind is followed.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    out.pid = std::stol(pidText);
    out.socketName = std::move(name);
    return out.pid > 0;
}

// Removes the handle file when it still says what it said.
void removeHandleFileIf(const fs::path& p, const HandleFile& expected) {
    HandleFile now;
    if (readHandleFile(p, now) && now == expected) ::unlink(p.c_str());
}

// ---- sockets ----

bool peerOf(int fd, uid_t& uid, pid_t& pid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    const long forced = peerUidOverride.load();
    uid = forced >= 0 ? static_cast<uid_t>(forced) : cred.uid;
    pid = cred.pid;
    return true;
}

bool peerIsUser(int fd, pid_t& pid) {
    uid_t uid = 0;
    return peerOf(fd, uid, pid) && uid == ::getuid();
}

bool sendAll(int fd, const void* data, std::size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// Deadlines between processes are real time: a test's manual clock must not hold them.
using Clock = std::chrono::steady_clock;

// Reads exactly n bytes; false when the peer closes first or the deadline passes (-1: none).
// With serveLoop, the loop's posted work runs between looks, so sends arriving for this
// process's windows are delivered while it waits.
bool readAll(int fd, void* data, std::size_t n, int deadlineMs, bool serveLoop) {
    char* p = static_cast<char*>(data);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(deadlineMs, 0));
    while (n > 0) {
        if (serveLoop) MessageLoop::runReady();
        int wait = serveLoop ? kServePollMs : 100;
        if (deadlineMs >= 0) {
            const Clock::time_point now = Clock::now();
            if (now >= end) return false;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
            wait = static_cast<int>(std::min<std::int64_t>(wait, left));
        }
        pollfd pfd{fd, POLLIN, 0};
        const int r = ::poll(&pfd, 1, wait);
        if (r < 0 && errno != EINTR) return false;
        if (r <= 0) continue;
        const ssize_t k = ::recv(fd, p, n, 0);
        if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

enum class Connect { Connected, Gone, Failed };

// With a time-out (ms, negative none) the connection and the writes on it wait at most that
// long: an owner that has stopped accepting fills its backlog, and a connect would wait on.
Connect connectTo(const fs::path& p, int& fd, int timeoutMs = -1) {
    fd = -1;
    if (!fitsSocketPath(p)) return Connect::Failed;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return Connect::Failed;
    if (timeoutMs >= 0) {
        const int ms = std::max(timeoutMs, 1);  // 0 would mean no time-out at all
        timeval tv{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.c_str(), p.native().size());
    int r = 0;
    do r = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int e = errno;
        ::close(s);
        // Nobody listens there any more: the owner has ended.
        return e == ECONNREFUSED || e == ENOENT ? Connect::Gone : Connect::Failed;
    }
    fd = s;
    return Connect::Connected;
}

// ---- the owner's side ----

struct Publication {
    HWND local = 0;
    fs::path file;
    HandleFile named;  // what the file says
};

struct Server {
    std::mutex lock;
    std::unordered_map<HWND, Publication> toLocal;  // by published handle
    std::unordered_map<HWND, HWND> toPublished;
    int listenFd = -1;
    pid_t pid = 0;  // the process that listens (a forked child is not it)
    fs::path folder;
    HandleFile self;
    std::mt19937 random{std::random_device{}()};
};

// Lives to the end of the process: the listener and connection threads use it.
Server& server() {
    static Server* s = new Server;
    return *s;
}

// Answers the loop's thread has given whose replies are not written back yet: a window
// withdrawn, or a process ending, right after its answer must not lose it on the way.
std::atomic<int> answersInFlight{0};

void awaitAnswersInFlight() {
    for (int i = 0; i < 1000 && answersInFlight.load() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void removeOwnFiles() {
    awaitAnswersInFlight();
    Server& s = server();
    std::lock_guard guard(s.lock);
    if (s.listenFd < 0 || s.pid != ::getpid()) return;
    for (const auto& [published, p] : s.toLocal) removeHandleFileIf(p.file, p.named);
    ::unlink((s.folder / s.self.socketName).c_str());
}

void serveConnection(int fd) {
    Request rq;
    if (!readAll(fd, &rq, sizeof rq, kRequestDeadlineMs, false) || rq.magic != kRequestMagic) {
        ::close(fd);
        return;
    }
    Reply rp;
    const HWND local = detail::ownWindowOf(rq.handle);
    if (rq.kind == kKindProbe) {
        if (local && windowTarget(local)) rp.status = kStatusDelivered;
        rp.result = ::getpid();
    } else if (rq.kind == kKindSend && local) {
        auto done = std::make_shared<std::promise<Reply>>();
        std::future<Reply> answer = done->get_future();
        MessageLoop::post([done, rq] {
            Reply r;
            // Looked up again on the loop's thread: the window may have gone meanwhile.
            const HWND window = detail::ownWindowOf(rq.handle);
            WindowTarget* target = window ? windowTarget(window) : nullptr;
            const auto answer = [&] {
                ++answersInFlight;
                done->set_value(r);
            };
            if (!target) {
                answer();
                return;
            }
            try {
                r.result = target->deliver(rq.message, static_cast<std::uintptr_t>(rq.wParam),
                                           static_cast<std::intptr_t>(rq.lParam));
                r.status = kStatusDelivered;
                answer();
            } catch (...) {
                // The sender gets 0; the fault stays the owner's, as with its posted work.
                r.status = kStatusDelivered;
                answer();
                throw;
            }
        });
        try {
            rp = answer.get();
        } catch (const std::exception&) {  // the work was dropped undone
            ::close(fd);
            return;
        }
        sendAll(fd, &rp, sizeof rp);
        ::close(fd);
        --answersInFlight;
        return;
    }
    sendAll(fd, &rp, sizeof rp);
    ::close(fd);
}

void listenLoop(int listenFd) {
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK) {  // shut down: replaced
                ::close(listenFd);
                return;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        pid_t pid = 0;
        if (!peerIsUser(fd, pid)) {  // another user: refused before anything is read
            ::close(fd);
            continue;
        }
        try {
            std::thread(serveConnection, fd).detach();
        } catch (const std::exception&) {
            ::close(fd);
        }
    }
}

// Under the server's lock. A listener whose folder went, or whose data folder is no longer
// the process's, is replaced.
bool startListening(Server& s) {
    const fs::path folder = windowsFolder();
    struct stat st{};
    if (s.listenFd >= 0 && s.pid == ::getpid()) {
        if (folder == s.folder && ::lstat((s.folder / s.self.socketName).c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return true;
        ::shutdown(s.listenFd, SHUT_RDWR);  // its thread closes it
        s.listenFd = -1;
    }
    s.folder = folder;
    if (!secureWindowsFolder(s.folder, true)) return false;
    char nonce[16];
    std::snprintf(nonce, sizeof nonce, "%08x", static_cast<unsigned>(s.random()));
    s.self.pid = ::getpid();
    s.self.socketName = "w" + std::to_string(s.self.pid) + "." + nonce;
    const fs::path path = s.folder / s.self.socketName;
    if (!fitsSocketPath(path)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.native().size());
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, 32) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    try {
        std::thread(listenLoop, fd).detach();
    } catch (const std::exception&) {
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    }
    const bool first = s.pid == 0;
    s.listenFd = fd;
    s.pid = ::getpid();
    if (first) std::atexit(removeOwnFiles);
    return true;
}

// Writes the handle file whole under a temporary name and links it in place, which fails
// when the handle is taken.
enum class Claim { Claimed, Taken, Failed };

Claim claimHandle(Server& s, HWND handle) {
    static std::atomic<unsigned> serial{0};
    const fs::path tmp = s.folder / (".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Claim::Failed;
    const std::string text = handleFileText(s.self);
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    Claim result = Claim::Failed;
    if (written) {
        const fs::path final = s.folder / std::to_string(handle);
        if (::link(tmp.c_str(), final.c_str()) == 0) result = Claim::Claimed;
        else if (errno == EEXIST) result = Claim::Taken;
    }
    ::unlink(tmp.c_str());
    return result;
}

// ---- the sender's side ----

enum class Exchange { Answered, NoWindow, TimedOut };

Exchange exchange(const Request& rq, Reply& rp, std::int64_t& pid, const detail::SendBounds& bounds = {}) {
    const bool bounded = bounds.timeoutMs >= 0;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(bounds.timeoutMs, 0));
    const auto left = [&]() -> int {
        if (!bounded) return -1;
        const Clock::time_point now = Clock::now();
        return now >= end ? 0 : static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(end - now).count());
    };
    const auto late = [&] { return bounded && Clock::now() >= end; };
    const fs::path folder = windowsFolder();
    if (!secureWindowsFolder(folder, false)) return Exchange::NoWindow;
    const fs::path file = folder / std::to_string(rq.handle);
    HandleFile named;
    if (!readHandleFile(file, named)) return Exchange::NoWindow;
    const fs::path socketPath = folder / named.socketName;
    int fd = -1;
    switch (connectTo(socketPath, fd, left())) {
    case Connect::Gone:
        removeHandleFileIf(file, named);
        return Exchange::NoWindow;
    case Connect::Failed: return late() ? Exchange::TimedOut : Exchange::NoWindow;
    case Connect::Connected: break;
    }
    pid_t owner = 0;
    if (!peerIsUser(fd, owner)) {  // a socket of another user: nothing is said to it
        ::close(fd);
        return Exchange::NoWindow;
    }
    const bool answered = sendAll(fd, &rq, sizeof rq) &&
                          readAll(fd, &rp, sizeof rp, left(), bounds.serveOwn && MessageLoop::onLoopThread()) &&
                          rp.magic == kReplyMagic;
    ::close(fd);
    if (!answered) {
        // Out of time: the owner lives and may still deliver the message.
        if (late()) return Exchange::TimedOut;
        // The owner broke off: forgotten when it has ended (else the next call tries again).
        int again = -1;
        if (connectTo(socketPath, again) == Connect::Gone) removeHandleFileIf(file, named);
        if (again >= 0) ::close(again);
        return Exchange::NoWindow;
    }
    if (rp.status != kStatusDelivered) {
        // The owner lives but has no such window: the file outlived its publication.
        removeHandleFileIf(file, named);
        return Exchange::NoWindow;
    }
    pid = owner;
    return Exchange::Answered;
}

}  // namespace publink

namespace detail {

using namespace publink;

HWND ownWindowOf(HWND published) {
    Server& s = server();
    std::lock_guard guard(s.lock);
    auto it = s.toLocal.find(published);
    return it == s.toLocal.end() ? 0 : it->second.local;
}

HWND publish(HWND local) {
    Server& s = server();
    std::lock_guard guard(s.lock);
    if (auto it = s.toPublished.find(local); it != s.toPublished.end()) return it->second;
    if (!startListening(s)) return 0;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const HWND handle = kPublishedBit | (static_cast<HWND>(s.random()) & 0x3FFFFFFFu);
        if (handle == kPublishedBit) continue;
        switch (claimHandle(s, handle)) {
        case Claim::Claimed:
            s.toLocal[handle] = Publication{local, s.folder / std::to_string(handle), s.self};
            s.toPublished[local] = handle;
            return handle;
        case Claim::Taken: continue;
        case Claim::Failed: return 0;
        }
    }
    return 0;
}

void withdraw(HWND published) {
    awaitAnswersInFlight();
    Server& s = server();
    std::lock_guard guard(s.lock);
    auto it = s.toLocal.find(published);
    if (it == s.toLocal.end()) return;
    removeHandleFileIf(it->second.file, it->second.named);
    s.toPublished.erase(it->second.local);
    s.toLocal.erase(it);
}

void windowEnded(HWND local) {
    HWND published = 0;
    {
        Server& s = server();
        std::lock_guard guard(s.lock);
        auto it = s.toPublished.find(local);
        if (it == s.toPublished.end()) return;
        published = it->second;
    }
    withdraw(published);
}

SendOutcome sendToOtherProcess(HWND published, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                               std::intptr_t& result, SendBounds bounds) {
    Request rq;
    rq.kind = kKindSend;
    rq.handle = published;
    rq.message = message;
    rq.wParam = wParam;
    rq.lParam = lParam;
    Reply rp;
    std::int64_t pid = 0;
    switch (exchange(rq, rp, pid, bounds)) {
    case Exchange::Answered: result = static_cast<std::intptr_t>(rp.result); return SendOutcome::Answered;
    case Exchange::TimedOut: return SendOutcome::TimedOut;
    case Exchange::NoWindow: break;
    }
    return SendOutcome::NoWindow;
}

bool probeOtherProcess(HWND published, std::int64_t& pid) {
    Request rq;
    rq.kind = kKindProbe;
    rq.handle = published;
    Reply rp;
    return exchange(rq, rp, pid) == Exchange::Answered;
}

std::vector<PublishedElsewhere> publishedByOtherProcesses() {
    std::vector<PublishedElsewhere> out;
    const fs::path folder = windowsFolder();
    if (!secureWindowsFolder(folder, false)) return out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Handle files only: the sockets and temporaries have names of other forms.
        if (name.empty() || name.size() > 10 || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const unsigned long value = std::stoul(name);
        const HWND handle = static_cast<HWND>(value);
        if (value != handle || !isPublishedHandle(handle) || std::to_string(handle) != name || ownWindowOf(handle))
            continue;
        HandleFile named;
        if (!readHandleFile(it->path(), named) || named.pid == ::getpid()) continue;
        out.push_back({handle, named.pid});
    }
    std::sort(out.begin(), out.end(), [](const PublishedElsewhere& a, const PublishedElsewhere& b) {
        return a.pid != b.pid ? a.pid < b.pid : a.handle < b.handle;
    });
    return out;
}

}  // namespace detail

void setWindowPeerUidForTests(long uid) { publink::peerUidOverride = uid; }

}  // namespace platform::win
