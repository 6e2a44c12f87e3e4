// Tests only: a pseudo-terminal standing in for a serial port, and a simulated instrument on
// its far end that follows a script. The kit knows no protocol; each driver's tests write
// their instrument's script. The instrument runs on the message loop (no thread), so a test
// on the manual clock is deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::serial::testing {

// An openpty pair whose near end is COM `port` (mapped in the test's registry store). The
// near end is kept open in raw mode, so that the line lives while the control closes and
// opens it and no echo comes back.
class PtyPort {
public:
    explicit PtyPort(int port);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool ok() const { return master_ >= 0; }
    int port() const { return port_; }
    const std::string& device() const { return device_; }
    int master() const { return master_; }
    int near() const { return near_; }
    // Bytes waiting to be read on the near end.
    int waiting() const;
    // Closes the far end: the near end hangs up.
    void closeMaster();

private:
    int port_;
    int master_ = -1;
    int near_ = -1;
    std::string device_;
};

// A child process that waits until this object goes, holding the device with
// flock(LOCK_EX) when one is named: another process's hold on a port, or a live process for
// a lock file to name.
class OtherProcess {
public:
    explicit OtherProcess(const std::string& flockDevice = {});
    ~OtherProcess();
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;
    // The child's process id; -1 when it could not be made or could not take the flock.
    int pid() const { return pid_; }

private:
    int pid_ = -1;
    int release_[2] = {-1, -1};
};

struct Step {
    enum class Kind { Expect, Send, Silence, HangUp };
    enum class Match { Exact, Prefix, Predicate };
    Kind kind = Kind::Send;
    Match match = Match::Exact;
    std::string bytes;
    std::function<bool(const std::string&)> predicate;
    std::uint32_t ms = 0;  // silence; the longest an expectation waits
};
using Script = std::vector<Step>;

// Script steps. An expectation takes from the bytes received and not yet matched: exact
// takes its bytes when they come first; prefix and a predicate take all of them.
Step expect(std::string bytes, std::uint32_t timeoutMs = 2000);
Step expectPrefix(std::string bytes, std::uint32_t timeoutMs = 2000);
Step expectWhen(std::function<bool(const std::string&)> predicate, std::uint32_t timeoutMs = 2000);
Step send(std::string bytes);
Step silence(std::uint32_t ms);
Step hangUp();
// Sends bytes in pieces of `size` with `pauseMs` between them.
void sendPieces(Script& script, const std::string& bytes, std::size_t size, std::uint32_t pauseMs);
// n bytes of 0-255 from a seeded generator.
std::string garbage(std::size_t n, std::uint32_t seed);

// Reads a script from text, one step a line: "expect T", "prefix T", "send T",
// "pieces SIZE PAUSE T", "silence MS", "hangup", "garbage N SEED"; T takes \r \n \t \\ and
// \xHH; blank lines and lines starting with # are skipped. False with a message on a bad line.
bool parseScript(std::string_view text, Script& out, std::string& error);

class SimulatedInstrument {
public:
    // On a pseudo-terminal: sends wait until the bytes are on the near end, and a hang-up
    // until the near end has read what was sent.
    SimulatedInstrument(PtyPort& port, Script script);
    // On any descriptor (serialsim); owns nothing.
    SimulatedInstrument(int fd, Script script);
    ~SimulatedInstrument();
    SimulatedInstrument(const SimulatedInstrument&) = delete;
    SimulatedInstrument& operator=(const SimulatedInstrument&) = delete;

    // Begins the script on the loop.
    void start();
    bool finished() const { return finished_; }
    // Why the script stopped early (an expectation that timed out); empty when it did not.
    const std::string& failure() const { return failure_; }

    struct Arrival {
        std::uint64_t at;  // tickCount64
        std::string bytes;
    };
    const std::vector<Arrival>& received() const { return received_; }
    std::string receivedBytes() const;
    // Everything sent so far.
    const std::string& sent() const { return sent_; }

private:
    void run();
    void later(std::uint32_t ms, std::function<void()> then);
    void readFar();
    bool tryExpect();
    void write(const std::string& bytes);
    void finish(std::string failure);

    PtyPort* pty_ = nullptr;
    int fd_ = -1;
    Script script_;
    std::size_t next_ = 0;
    bool started_ = false, finished_ = false, waiting_ = false;
    std::uint64_t watch_ = 0;
    std::uintptr_t timer_ = 0;
    std::uint64_t deadline_ = 0;
    unsigned hangTries_ = 0;
    std::string unmatched_, sent_, failure_;
    std::vector<Arrival> received_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::serial::testing
