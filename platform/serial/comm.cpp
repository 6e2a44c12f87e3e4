#include "platform/serial/comm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <linux/serial.h>

#include <cerrno>
#include <charconv>
#include <utility>
#include <vector>

#include "platform/serial/ports.h"
#include "platform/sys/clock.h"
#include "platform/vb/error.h"
#include "platform/win/loop.h"
#include "platform/win/timers.h"

namespace platform::serial {

namespace {

speed_t speedOf(unsigned baud) {
    switch (baud) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool number(std::string_view s, unsigned& out) {
    s = trimmed(s);
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// TIOCMGET; a device without modem lines (a pseudo-terminal) holds CTS true.
class StandardModemLines : public ModemLines {
public:
    bool cts(int fd) override {
        int lines = 0;
        if (::ioctl(fd, TIOCMGET, &lines) != 0) return true;
        return (lines & TIOCM_CTS) != 0;
    }
};

// The frame-error counter of a real port; -1 where the device keeps none.
long frameCount(int fd) {
    serial_icounter_struct counts{};
    if (::ioctl(fd, TIOCGICOUNT, &counts) != 0) return -1;
    return counts.frame;
}

}  // namespace

bool parseSettings(std::string_view text, LineSettings& out) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (parts.size() != 4) return false;
    LineSettings s;
    unsigned data = 0, stop = 0;
    if (!number(parts[0], s.baud) || speedOf(s.baud) == B0) return false;
    const std::string_view parity = trimmed(parts[1]);
    if (parity.size() != 1) return false;
    s.parity = static_cast<char>(parity[0] & ~0x20);
    if (std::string_view("NEOMS").find(s.parity) == std::string_view::npos) return false;
    if (!number(parts[2], data) || data < 5 || data > 8) return false;
    if (!number(parts[3], stop) || (stop != 1 && stop != 2)) return false;
    s.dataBits = static_cast<int>(data);
    s.stopBits = static_cast<int>(stop);
    out = s;
    return true;
}

bool setLine(int fd, const LineSettings& line, std::int16_t handshaking) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    const speed_t speed = speedOf(line.baud);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    switch (line.dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    default: t.c_cflag |= CS8; break;
    }
    switch (line.parity) {
    case 'E': t.c_cflag |= PARENB; break;
    case 'O': t.c_cflag |= PARENB | PARODD; break;
    case 'M': t.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case 'S': t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    if (handshaking == comm::HandshakeRtsCts || handshaking == comm::HandshakeBoth) t.c_cflag |= CRTSCTS;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | IGNPAR | ISTRIP);
    if (handshaking == comm::HandshakeXonXoff || handshaking == comm::HandshakeBoth) t.c_iflag |= IXON | IXOFF;
    t.c_iflag |= PARMRK | INPCK;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSADRAIN, &t) == 0) return true;
    if (errno != EINVAL) return false;
    // A device that frames no bytes itself (a pseudo-terminal) keeps 8 data bits without
    // parity whatever is asked, and the C library reports that as EINVAL although the rest
    // was applied: accept it when the rest holds.
    termios now{};
    if (::tcgetattr(fd, &now) != 0) return false;
    const tcflag_t cflags = CSTOPB | CRTSCTS | PARODD | CMSPAR | CREAD | CLOCAL;
    const tcflag_t iflags = IXON | IXOFF | PARMRK | INPCK;
    const tcflag_t lflags = ICANON | ECHO | ISIG | IEXTEN;
    return ::cfgetospeed(&now) == speed && ::cfgetispeed(&now) == speed && (now.c_cflag & cflags) == (t.c_cflag & cflags) &&
           (now.c_iflag & iflags) == (t.c_iflag & iflags) && (now.c_lflag & lflags) == (t.c_lflag & lflags);
}

void MarkDecoder::feed(std::string_view chunk, std::string& out, const std::function<void(unsigned char)>& onError) {
    std::string bytes = std::exchange(pending_, {});
    bytes.append(chunk);
    std::size_t i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c != '\377') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size()) break;  // cut after the mark's first byte
        if (bytes[i + 1] == '\377') {
            out.push_back('\377');
            i += 2;
            continue;
        }
        if (bytes[i + 1] == '\0') {
            if (i + 2 >= bytes.size()) break;  // cut before the byte in error
            if (onError) onError(static_cast<unsigned char>(bytes[i + 2]));
            i += 3;
            continue;
        }
        // Not a mark (the terminal never makes one): keep the byte.
        out.push_back(c);
        ++i;
    }
    pending_ = bytes.substr(i);
}

struct CommControl::Port {
    PortHold hold;
    termios saved{};
    std::uint64_t watch = 0;
    std::uintptr_t modemTimer = 0;
    long frames = -1;
    MarkDecoder decoder;
};

CommControl::CommControl() : modem_(std::make_unique<StandardModemLines>()), alive_(std::make_shared<bool>(true)) {
    parseSettings(settings_, line_);
}

CommControl::~CommControl() {
    alive_.reset();
    close();
}

void CommControl::setCommPort(std::int16_t port) {
    if (port_) vb::raise(comm::OpenNotAllowed);
    if (port < 1) vb::raise(comm::InvalidPort);
    commPort_ = port;
}

void CommControl::setSettings(const std::string& text) {
    LineSettings parsed;
    if (!parseSettings(text, parsed)) vb::raise(vb::err::InvalidProperty);
    settings_ = text;
    line_ = parsed;
    if (port_) apply();
}

bool CommControl::PortOpen() const { return port_ != nullptr; }

void CommControl::setPortOpen(bool open) {
    if (open) this->open();
    else close();
}

void CommControl::setHandshaking(std::int16_t code) {
    if (code < 0 || code > 3) vb::raise(vb::err::InvalidProperty);
    handshaking_ = code;
    if (port_) apply();
}

void CommControl::setInputLen(std::int16_t n) {
    if (n < 0) vb::raise(vb::err::InvalidProperty);
    inputLen_ = n;
}

void CommControl::setRThreshold(std::int16_t n) {
    if (n < 0) vb::raise(vb::err::InvalidProperty);
    rThreshold_ = n;
}

int CommControl::descriptor() const { return port_ ? port_->hold.fd : -1; }

void CommControl::open() {
    if (port_) vb::raise(comm::PortAlreadyOpen);
    auto port = std::make_unique<Port>();
    port->hold = holdPort(commPort_, true);
    switch (port->hold.failure) {
    case PortHold::Failure::None: break;
    case PortHold::Failure::Held: vb::raise(comm::PortAlreadyOpen);
    default: vb::raise(vb::err::DeviceUnavailable);
    }
    const int fd = port->hold.fd;
    if (::tcgetattr(fd, &port->saved) != 0) {
        releasePort(port->hold);
        vb::raise(vb::err::DeviceUnavailable);
    }
    ::ioctl(fd, TIOCEXCL);
    port->frames = frameCount(fd);
    port_ = std::move(port);
    hungUp_ = false;
    input_.clear();
    output_.clear();
    commEvent_ = 0;
    try {
        apply();
    } catch (...) {
        close();
        throw;
    }
    cts_ = modem_->cts(fd);
    std::weak_ptr<bool> alive = alive_;
    // The token expires with the control, also while its own callback runs.
    port_->watch = win::MessageLoop::watchReadable(fd, [this, alive] {
        if (!alive.expired()) readArrivals();
    });
    port_->modemTimer = win::startThreadTimer(50, [this, alive](std::uintptr_t) {
        if (!alive.expired()) pollModem();
    });
}

void CommControl::apply() {
    if (!setLine(port_->hold.fd, line_, handshaking_)) vb::raise(vb::err::DeviceUnavailable);
}

void CommControl::close() {
    if (!port_) return;
    std::unique_ptr<Port> port = std::move(port_);
    if (port->watch) win::MessageLoop::removeWatch(port->watch);
    if (port->modemTimer) win::killThreadTimer(port->modemTimer);
    ::tcsetattr(port->hold.fd, TCSANOW, &port->saved);
    ::ioctl(port->hold.fd, TIOCNXCL);
    releasePort(port->hold);
    output_.clear();
}

std::string CommControl::Input() {
    if (!port_) vb::raise(comm::PortNotOpen);
    const std::size_t take = inputLen_ == 0 ? input_.size() : std::min<std::size_t>(input_.size(), static_cast<std::size_t>(inputLen_));
    std::string out = input_.substr(0, take);
    input_.erase(0, take);
    return out;
}

void CommControl::setOutput(const std::string& bytes) {
    if (!port_) vb::raise(comm::PortNotOpen);
    if (hungUp_) vb::raise(vb::err::DeviceUnavailable);
    output_.append(bytes);
    flushOutput();
}

void CommControl::flushOutput() {
    while (port_ && !output_.empty() && !hungUp_) {
        const ssize_t n = ::write(port_->hold.fd, output_.data(), output_.size());
        if (n > 0) {
            output_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        // The device refuses the bytes: the line is gone.
        output_.clear();
        vb::raise(vb::err::DeviceUnavailable);
    }
}

void CommControl::setInBufferCount(std::int32_t n) {
    if (n != 0) vb::raise(vb::err::InvalidProperty);
    if (!port_) vb::raise(comm::PortNotOpen);
    input_.clear();
    ::tcflush(port_->hold.fd, TCIFLUSH);
}

std::int32_t CommControl::OutBufferCount() const {
    if (!port_) return 0;
    int queued = 0;
    if (::ioctl(port_->hold.fd, TIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
    return static_cast<std::int32_t>(output_.size()) + queued;
}

void CommControl::setOutBufferCount(std::int32_t n) {
    if (n != 0) vb::raise(vb::err::InvalidProperty);
    if (!port_) vb::raise(comm::PortNotOpen);
    output_.clear();
    ::tcflush(port_->hold.fd, TCOFLUSH);
}

void CommControl::readArrivals() {
    if (!port_ || hungUp_) return;
    const int fd = port_->hold.fd;
    const std::size_t before = input_.size();
    std::vector<bool> errors;  // framing or parity, in order
    bool ended = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            port_->decoder.feed(std::string_view(buffer, static_cast<std::size_t>(n)), input_, [&](unsigned char) {
                const long frames = frameCount(fd);
                errors.push_back(frames >= 0 && frames != port_->frames);
                port_->frames = frames;
            });
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // Readable with nothing to read: look whether the line hung up.
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) ended = true;
        } else {
            ended = true;  // end of file, EIO, or another failure of the device
        }
        break;
    }
    if (ended) hangUp();
    std::weak_ptr<bool> alive = alive_;
    // The handler may close the port or drop the control.
    for (bool framing : errors) {
        raise(framing ? comm::ErFrame : comm::ErRxParity);
        if (alive.expired() || !port_) return;
    }
    if (rThreshold_ > 0 && input_.size() > before && input_.size() >= static_cast<std::size_t>(rThreshold_))
        raise(comm::EvReceive);
    if (alive.expired() || !port_) return;
    if (ended) raise(comm::EvCD);
    if (!alive.expired() && port_ && !output_.empty()) {
        try {
            flushOutput();
        } catch (const vb::VbError&) {
        }
    }
}

void CommControl::hangUp() {
    hungUp_ = true;
    if (port_ && port_->watch) {
        win::MessageLoop::removeWatch(port_->watch);
        port_->watch = 0;
    }
    output_.clear();
}

void CommControl::pollModem() {
    if (!port_) return;
    if (!output_.empty() && !hungUp_) {
        try {
            flushOutput();
        } catch (const vb::VbError&) {
        }
    }
    if (hungUp_) return;
    const bool cts = modem_->cts(port_->hold.fd);
    if (cts == cts_) return;
    cts_ = cts;
    raise(comm::EvCTS);
}

void CommControl::injectLineError(bool framing) { raise(framing ? comm::ErFrame : comm::ErRxParity); }

void CommControl::setModemLines(std::unique_ptr<ModemLines> lines) {
    modem_ = lines ? std::move(lines) : std::make_unique<StandardModemLines>();
    if (port_) cts_ = modem_->cts(port_->hold.fd);
}

void CommControl::raise(std::int16_t event) {
    commEvent_ = event;
    if (OnComm) {
        // A copy: the handler may replace OnComm.
        const auto handler = OnComm;
        handler();
    }
}

void pumpFor(std::uint32_t ms) {
    pumpUntil([] { return false; }, ms);
}

bool pumpUntil(const std::function<bool()>& done, std::uint32_t ms) {
    const std::uint64_t end = sys::tickCount64() + ms;
    for (;;) {
        // A turn first, so that what falls due at the deadline still runs.
        const bool ran = win::MessageLoop::pumpOnce();
        if (done && done()) return true;
        if (sys::tickCount64() >= end) return false;
        if (!ran) sys::Sleep(1);
    }
}

}  // namespace platform::serial
