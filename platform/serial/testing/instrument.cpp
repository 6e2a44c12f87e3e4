#include "platform/serial/testing/instrument.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#include "platform/registry/registry.h"
#include "platform/serial/ports.h"
#include "platform/sys/clock.h"
#include "platform/win/loop.h"
#include "platform/win/timers.h"

namespace platform::serial::testing {

PtyPort::PtyPort(int port) : port_(port) {
    char name[256] = {};
    int far = -1, near = -1;
    if (::openpty(&far, &near, name, nullptr, nullptr) != 0) return;
    termios t{};
    ::tcgetattr(near, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(near, TCSANOW, &t);
    ::fcntl(far, F_SETFL, ::fcntl(far, F_GETFL) | O_NONBLOCK);
    ::fcntl(far, F_SETFD, FD_CLOEXEC);
    ::fcntl(near, F_SETFD, FD_CLOEXEC);
    master_ = far;
    near_ = near;
    device_ = name;
    if (auto key = registry::Key::create(registry::HKEY_LOCAL_MACHINE, kPortsKey)) key->setString(portValueName(port), device_);
}

PtyPort::~PtyPort() {
    closeMaster();
    if (near_ >= 0) ::close(near_);
}

OtherProcess::OtherProcess(const std::string& flockDevice) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(release_) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        release_[0] = release_[1] = -1;
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only system calls in the child: the parent may have threads.
        char ok = 'y';
        if (!flockDevice.empty()) {
            const int fd = ::open(flockDevice.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        }
        (void)!::write(ready[1], &ok, 1);
        char c;
        (void)!::read(release_[0], &c, 1);
        ::_exit(0);
    }
    char ok = 'n';
    if (pid > 0) (void)!::read(ready[0], &ok, 1);
    ::close(ready[0]);
    ::close(ready[1]);
    pid_ = pid;
    if (ok != 'y' && pid > 0) {
        (void)!::write(release_[1], "x", 1);
        ::waitpid(pid, nullptr, 0);
        pid_ = -1;
    }
}

OtherProcess::~OtherProcess() {
    if (release_[1] >= 0) {
        if (pid_ > 0) (void)!::write(release_[1], "x", 1);
        ::close(release_[1]);
        ::close(release_[0]);
    }
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

int PtyPort::waiting() const {
    int n = 0;
    if (near_ < 0 || ::ioctl(near_, FIONREAD, &n) != 0) return 0;
    return n;
}

void PtyPort::closeMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

Step expect(std::string bytes, std::uint32_t timeoutMs) {
    Step s;
    s.kind = Step::Kind::Expect;
    s.bytes = std::move(bytes);
    s.ms = timeoutMs;
    return s;
}

Step expectPrefix(std::string bytes, std::uint32_t timeoutMs) {
    Step s = expect(std::move(bytes), timeoutMs);
    s.match = Step::Match::Prefix;
    return s;
}

Step expectWhen(std::function<bool(const std::string&)> predicate, std::uint32_t timeoutMs) {
    Step s = expect({}, timeoutMs);
    s.match = Step::Match::Predicate;
    s.predicate = std::move(predicate);
    return s;
}

Step send(std::string bytes) {
    Step s;
    s.bytes = std::move(bytes);
    return s;
}

Step silence(std::uint32_t ms) {
    Step s;
    s.kind = Step::Kind::Silence;
    s.ms = ms;
    return s;
}

Step hangUp() {
    Step s;
    s.kind = Step::Kind::HangUp;
    return s;
}

void sendPieces(Script& script, const std::string& bytes, std::size_t size, std::uint32_t pauseMs) {
    if (size == 0) size = 1;
    for (std::size_t i = 0; i < bytes.size(); i += size) {
        if (i > 0) script.push_back(silence(pauseMs));
        script.push_back(send(bytes.substr(i, size)));
    }
}

std::string garbage(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

namespace {

bool unescape(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case '\\': out.push_back('\\'); break;
        case 'x': {
            if (i + 2 >= text.size() + 1) return false;
            const std::string hex(text.substr(i + 1, 2));
            char* end = nullptr;
            const long v = std::strtol(hex.c_str(), &end, 16);
            if (hex.size() != 2 || *end != '\0') return false;
            out.push_back(static_cast<char>(v));
            i += 2;
            break;
        }
        default: return false;
        }
    }
    return true;
}

bool count(std::string_view word, unsigned long& out) {
    if (word.empty() || word.size() > 9) return false;
    out = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

// The next word of a line (spaces between), taken off its front.
std::string_view word(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const auto space = rest.find(' ');
    const std::string_view w = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    return w;
}

}  // namespace

bool parseScript(std::string_view text, Script& out, std::string& error) {
    Script script;
    unsigned lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view rest = line;
        const std::string_view verb = word(rest);
        if (verb.empty() || verb.front() == '#') continue;
        const auto bad = [&] {
            error = "line " + std::to_string(lineNumber) + ": cannot read \"" + std::string(line) + "\"";
            return false;
        };
        std::string bytes;
        unsigned long a = 0, b = 0;
        if (verb == "expect" || verb == "prefix" || verb == "send") {
            if (!unescape(rest, bytes)) return bad();
            script.push_back(verb == "expect" ? expect(bytes) : verb == "prefix" ? expectPrefix(bytes) : send(bytes));
        } else if (verb == "pieces") {
            if (!count(word(rest), a) || !count(word(rest), b) || !unescape(rest, bytes)) return bad();
            sendPieces(script, bytes, a, static_cast<std::uint32_t>(b));
        } else if (verb == "silence") {
            if (!count(word(rest), a) || !rest.empty()) return bad();
            script.push_back(silence(static_cast<std::uint32_t>(a)));
        } else if (verb == "hangup") {
            if (!rest.empty()) return bad();
            script.push_back(hangUp());
        } else if (verb == "garbage") {
            if (!count(word(rest), a) || !count(word(rest), b) || !rest.empty() || a > 65536) return bad();
            script.push_back(send(garbage(a, static_cast<std::uint32_t>(b))));
        } else {
            return bad();
        }
    }
    out = std::move(script);
    return true;
}

SimulatedInstrument::SimulatedInstrument(PtyPort& port, Script script)
    : pty_(&port), fd_(port.master()), script_(std::move(script)) {}

SimulatedInstrument::SimulatedInstrument(int fd, Script script) : fd_(fd), script_(std::move(script)) {}

SimulatedInstrument::~SimulatedInstrument() {
    *alive_ = false;
    if (watch_) win::MessageLoop::removeWatch(watch_);
    if (timer_) win::killThreadTimer(timer_);
}

void SimulatedInstrument::start() {
    if (started_) return;
    started_ = true;
    if (fd_ >= 0) {
        std::weak_ptr<bool> alive = alive_;
        watch_ = win::MessageLoop::watchReadable(fd_, [this, alive] {
            if (!alive.expired()) readFar();
        });
    }
    run();
}

std::string SimulatedInstrument::receivedBytes() const {
    std::string all;
    for (const Arrival& a : received_) all += a.bytes;
    return all;
}

void SimulatedInstrument::later(std::uint32_t ms, std::function<void()> then) {
    std::weak_ptr<bool> alive = alive_;
    if (timer_) win::killThreadTimer(timer_);
    timer_ = win::startThreadTimer(ms, [this, alive, then = std::move(then)](std::uintptr_t id) {
        if (alive.expired()) return;
        win::killThreadTimer(id);
        if (timer_ == id) timer_ = 0;
        then();
    });
}

void SimulatedInstrument::finish(std::string failure) {
    failure_ = std::move(failure);
    finished_ = true;
    waiting_ = false;
    if (timer_) win::killThreadTimer(timer_);
    timer_ = 0;
}

void SimulatedInstrument::run() {
    while (!finished_ && !waiting_) {
        if (next_ >= script_.size()) {
            finish({});
            return;
        }
        const Step& step = script_[next_];
        switch (step.kind) {
        case Step::Kind::Send:
            write(step.bytes);
            ++next_;
            break;
        case Step::Kind::Silence:
            waiting_ = true;
            later(step.ms, [this] {
                waiting_ = false;
                ++next_;
                run();
            });
            return;
        case Step::Kind::Expect:
            if (tryExpect()) {
                ++next_;
                break;
            }
            waiting_ = true;
            later(step.ms, [this] { finish("expected bytes did not come in time"); });
            return;
        case Step::Kind::HangUp:
            // What was sent reaches the near end before the line drops.
            if (pty_ && pty_->waiting() > 0 && hangTries_++ < 100) {
                waiting_ = true;
                later(10, [this] {
                    waiting_ = false;
                    run();
                });
                return;
            }
            hangTries_ = 0;
            readFar();
            if (watch_) win::MessageLoop::removeWatch(watch_);
            watch_ = 0;
            if (pty_) pty_->closeMaster();
            fd_ = -1;
            ++next_;
            break;
        }
    }
}

bool SimulatedInstrument::tryExpect() {
    const Step& step = script_[next_];
    switch (step.match) {
    case Step::Match::Exact:
        if (unmatched_.compare(0, step.bytes.size(), step.bytes) != 0 || unmatched_.size() < step.bytes.size()) return false;
        unmatched_.erase(0, step.bytes.size());
        return true;
    case Step::Match::Prefix:
        if (unmatched_.size() < step.bytes.size() || unmatched_.compare(0, step.bytes.size(), step.bytes) != 0) return false;
        unmatched_.clear();
        return true;
    case Step::Match::Predicate:
        if (!step.predicate || !step.predicate(unmatched_)) return false;
        unmatched_.clear();
        return true;
    }
    return false;
}

void SimulatedInstrument::readFar() {
    if (fd_ < 0) return;
    char buffer[4096];
    std::string got;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (got.empty()) return;
    received_.push_back({sys::tickCount64(), got});
    unmatched_ += got;
    if (waiting_ && next_ < script_.size() && script_[next_].kind == Step::Kind::Expect && tryExpect()) {
        if (timer_) win::killThreadTimer(timer_);
        timer_ = 0;
        waiting_ = false;
        ++next_;
        run();
    }
}

void SimulatedInstrument::write(const std::string& bytes) {
    if (fd_ < 0) return;
    using clock = std::chrono::steady_clock;
    const int before = pty_ ? pty_->waiting() : 0;
    std::size_t done = 0;
    const auto giveUp = clock::now() + std::chrono::seconds(1);
    while (done < bytes.size() && clock::now() < giveUp) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    sent_.append(bytes, 0, done);
    if (!pty_) return;
    // The pseudo-terminal hands bytes over a moment later: wait (in real time, briefly) until
    // they wait on the near end, so that the next turn sees them.
    const auto settled = clock::now() + std::chrono::milliseconds(200);
    while (pty_->waiting() < before + static_cast<int>(done) && clock::now() < settled)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

}  // namespace platform::serial::testing
