// The communications control on pseudo-terminals, with the simulated instrument on the far
// end: settings as the terminal holds them, opening and its refusals, bytes both ways, the
// receive, hang-up, line-error and CTS events, and the waits.
#include "platform/serial/comm.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/forms/app.h"
#include "platform/registry/registry.h"
#include "platform/serial/ports.h"
#include "platform/serial/testing/instrument.h"
#include "platform/sys/clock.h"
#include "platform/testing/testing.h"
#include "platform/vb/error.h"
#include "platform/win/loop.h"
#include "platform/win/timers.h"

namespace {

namespace serial = platform::serial;
namespace kit = platform::serial::testing;
using platform::vb::VbError;
using platform::win::MessageLoop;

// Shared set-up for the tests that need terminals or the loop. Each test gets its own lock
// directory setting and the manual clock, and both are put back afterwards because an environment
// variable and the loop's static clock switch outlast the fixture object.
class Comm : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("ORBEL_SERIAL_LOCK_DIR", platform::testing::testHome().c_str(), 1);
        // With the manual clock, waits can be checked to the exact millisecond, as the test of
        // 4000 ms and four ticks does.
        MessageLoop::useManualClock(true);
    }
    void TearDown() override {
        MessageLoop::useManualClock(false);
        ::unsetenv("ORBEL_SERIAL_LOCK_DIR");
    }
};

// Turns a thrown VbError into its number so that a refusal can be compared in one line. 0 means
// the statement completed; an exception of another type passes through and fails the test.
std::int32_t errorOf(const std::function<void()>& statement) {
    try {
        statement();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

// Returns void because ASSERT_TRUE needs that; a failed check leaves only this helper. The port
// number goes in before opening, since an open control refuses a new one with 8000.
void openOn(serial::CommControl& comm, const kit::PtyPort& pty) {
    ASSERT_TRUE(pty.ok());
    comm.setCommPort(static_cast<std::int16_t>(pty.port()));
    comm.setPortOpen(true);
}

// Reads through the descriptor the test holds, yet sees what the control set through its own,
// because termios settings belong to the terminal and not to a descriptor.
termios attributes(int fd) {
    termios t{};
    ::tcgetattr(fd, &t);
    return t;
}

TEST_F(Comm, SettingsAndHandshakingReachTheTerminal) {
    kit::PtyPort pty(1);
    serial::CommControl comm;
    EXPECT_EQ(comm.CommPort(), 1);
    EXPECT_EQ(comm.Settings(), "9600,N,8,1");
    EXPECT_EQ(comm.InBufferSize(), 1024);
    EXPECT_EQ(comm.OutBufferSize(), 512);
    openOn(comm, pty);

    struct Case {
        const char* text;
        speed_t speed;
        tcflag_t parity;
        bool twoStops;
    };
    // Parity is told by two bits: even sets neither, odd sets PARODD, space sets CMSPAR and mark
    // sets both. Upper and lower case letters are mixed on purpose, as both must be taken. The
    // last row also matters to the refusals below, which expect its text to survive.
    const Case cases[] = {
        {"9600,N,8,1", B9600, 0, false},
        {"4800,E,7,2", B4800, 0, true},
        {"19200,o,8,1", B19200, PARODD, false},
        {"115200,M,5,1", B115200, PARODD | CMSPAR, false},
        {"300,s,6,2", B300, CMSPAR, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        comm.setSettings(c.text);
        const termios t = attributes(pty.near());
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        EXPECT_EQ(::cfgetispeed(&t), c.speed);
        // A pseudo-terminal holds 8 data bits and no parity enable whatever it is told; the
        // parity's kind and the stop bits stay as set.
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), c.parity);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        // INPCK turns on input checking and PARMRK makes the terminal put errors into the byte
        // stream as marks, the form MarkDecoder takes apart.
        EXPECT_EQ(t.c_iflag & (PARMRK | INPCK), tcflag_t(PARMRK | INPCK));
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    }
    for (const char* bad : {"9600,X,8,1", "9600,N,9,1", "abc", "9600,N,8,1.5", "14400,N,8,1", "9600,N,8", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(errorOf([&] { comm.setSettings(bad); }), 380);
        // A refused text changes nothing: the setting is still the last good row, in the letter
        // case it was given.
        EXPECT_EQ(comm.Settings(), "300,s,6,2");
    }

    struct Shake {
        std::int16_t code;
        bool rtscts, xonxoff;
    };
    // The code works as two bits: 1 is XON/XOFF in both directions, 2 is RTS/CTS, and 3 is both.
    // The port is open throughout, so each change must reach the live terminal at once.
    for (const Shake& s : {Shake{0, false, false}, Shake{1, false, true}, Shake{2, true, false}, Shake{3, true, true}}) {
        SCOPED_TRACE(s.code);
        comm.setHandshaking(s.code);
        const termios t = attributes(pty.near());
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, s.rtscts);
        EXPECT_EQ((t.c_iflag & IXON) != 0, s.xonxoff);
        EXPECT_EQ((t.c_iflag & IXOFF) != 0, s.xonxoff);
    }
    EXPECT_EQ(errorOf([&] { comm.setHandshaking(4); }), 380);
    EXPECT_EQ(errorOf([&] { comm.setHandshaking(-1); }), 380);
    // Neither 4 nor -1 replaced the last accepted code.
    EXPECT_EQ(comm.Handshaking(), 3);
}

TEST_F(Comm, OpeningRefusesWhatIsNoFreeTerminal) {
    const auto home = platform::testing::testHome();
    std::ofstream(home / "plain") << "x";
    auto key = platform::registry::Key::create(platform::registry::HKEY_LOCAL_MACHINE, serial::kPortsKey);
    ASSERT_TRUE(key);
    // COM2 names a path that was never created, and COM3 a file that exists but is no terminal.
    // Both must give 68, and the control must stay closed.
    key->setString("COM2", (home / "missing").string());
    key->setString("COM3", (home / "plain").string());
    kit::PtyPort pty(4), held(5);
    ASSERT_TRUE(pty.ok() && held.ok());

    serial::CommControl comm;
    struct Case {
        const char* name;
        std::int16_t port;
        std::int32_t error;
    };
    for (const Case& c : {Case{"a missing device", 2, 68}, Case{"a regular file", 3, 68}}) {
        SCOPED_TRACE(c.name);
        comm.setCommPort(c.port);
        EXPECT_EQ(errorOf([&] { comm.setPortOpen(true); }), c.error);
        EXPECT_FALSE(comm.PortOpen());
    }
    EXPECT_EQ(errorOf([&] { comm.setCommPort(0); }), 8002);
    EXPECT_EQ(errorOf([&] { comm.Input(); }), 8012);
    EXPECT_EQ(errorOf([&] { comm.setOutput("x"); }), 8012);

    // Taken before the control opens the port, to prove below that closing restores all four flag
    // words. The comparison works because PtyPort keeps the near end open, so the terminal's
    // settings outlive the control's own descriptor.
    const termios before = attributes(pty.near());
    openOn(comm, pty);
    EXPECT_TRUE(comm.PortOpen());
    EXPECT_EQ(errorOf([&] { comm.setCommPort(5); }), 8000);
    EXPECT_EQ(errorOf([&] { comm.setPortOpen(true); }), 8005);
    serial::CommControl second;
    second.setCommPort(4);
    // A second control in the same process gets the same 8005 as a control opened twice, and
    // canOpen agrees while the first one holds the port.
    EXPECT_EQ(errorOf([&] { second.setPortOpen(true); }), 8005);
    EXPECT_FALSE(serial::canOpen(4));
    comm.setPortOpen(false);
    const termios after = attributes(pty.near());
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_TRUE(serial::canOpen(4));
    second.setPortOpen(true);  // free again
    second.setPortOpen(false);

    // Another process's flock.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    // After the fork the child makes plain system calls and leaves through _exit, so it neither
    // runs the parent's exit handlers nor goes on into the rest of the tests.
    if (child == 0) {
        const int fd = ::open(held.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        // Blocks until the parent writes a byte. Closing the parent's end would not be enough,
        // because the child inherited a copy of the write end and would see no end of file.
        char c;
        (void)!::read(release[0], &c, 1);
        ::_exit(0);
    }
    char ok = 'n';
    // Waiting for the verdict first means the flock is already held when the control tries COM5.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    comm.setCommPort(5);
    EXPECT_EQ(errorOf([&] { comm.setPortOpen(true); }), 8005);
    (void)!::write(release[1], "x", 1);
    ::waitpid(child, nullptr, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);
    // The child has been waited for, so its descriptor is closed and the flock gone; the same
    // control that was refused can now open the port.
    comm.setPortOpen(true);
    EXPECT_TRUE(comm.PortOpen());
}

TEST_F(Comm, BytesPassUnchangedBothWays) {
    kit::PtyPort pty(1);
    // The length of 8 is given because the text starts with a NUL. The 12 bytes include control
    // characters that a cooked terminal would act on, such as 0x03 and 0x11, and 0xFF, which
    // PARMRK doubles on input and the control must fold back to one.
    const std::string line = std::string("\0\x03\x06\x11\x12\xFF\r\n", 8) + "\xFF\xFF\x80z";
    kit::Script script{kit::send(line), kit::expect(line)};
    kit::SimulatedInstrument instrument(pty, script);
    serial::CommControl comm;
    openOn(comm, pty);
    instrument.start();
    ASSERT_TRUE(serial::pumpUntil([&] { return comm.InBufferCount() == static_cast<std::int32_t>(line.size()); }, 1000));
    // A length of 3 takes the first 3 of the 12 bytes and leaves 9; a length of 0 takes all that
    // is left.
    comm.setInputLen(3);
    EXPECT_EQ(comm.Input(), line.substr(0, 3));
    EXPECT_EQ(comm.InBufferCount(), static_cast<std::int32_t>(line.size() - 3));
    comm.setInputLen(0);
    EXPECT_EQ(comm.Input(), line.substr(3));
    EXPECT_EQ(comm.Input(), "");
    comm.setOutput(line);
    ASSERT_TRUE(serial::pumpUntil([&] { return instrument.finished(); }, 1000));
    EXPECT_EQ(instrument.failure(), "");
    EXPECT_EQ(instrument.receivedBytes(), line);
}

TEST_F(Comm, ABufferBeyondItsSizeKeepsEverything) {
    kit::PtyPort pty(1);
    const std::string block = kit::garbage(3000, 7);
    kit::Script script;
    // Six pieces of 500 bytes go well past the default InBufferSize of 1024, and nothing reads in
    // between, so the size must not act as a limit.
    kit::sendPieces(script, block, 500, 10);
    kit::SimulatedInstrument instrument(pty, script);
    serial::CommControl comm;
    openOn(comm, pty);
    instrument.start();
    ASSERT_TRUE(serial::pumpUntil([&] { return instrument.finished(); }, 2000));
    // The instrument is finished once its last piece is sent; the control still needs a turn of
    // the loop to read it.
    serial::pumpFor(20);
    EXPECT_EQ(comm.InBufferCount(), 3000);
    EXPECT_EQ(comm.Input(), block);
}

TEST_F(Comm, DiscardingTheOutputBufferDropsAStalledWrite) {
    kit::PtyPort pty(1);
    serial::CommControl comm;
    openOn(comm, pty);
    // Suspends output on the terminal itself, so the control's write stays queued although it goes
    // through another descriptor.
    ASSERT_EQ(::tcflow(pty.near(), TCOOFF), 0);
    comm.setOutput("HELD BACK");
    EXPECT_GT(comm.OutBufferCount(), 0);
    comm.setOutBufferCount(0);
    EXPECT_EQ(comm.OutBufferCount(), 0);
    ASSERT_EQ(::tcflow(pty.near(), TCOON), 0);
    // The instrument starts only after output flows again. Any byte that survived the discard
    // would reach it within the 200 ms, and its silent script sends nothing that could confuse the
    // result.
    kit::SimulatedInstrument instrument(pty, {kit::silence(100)});
    instrument.start();
    serial::pumpFor(200);
    EXPECT_EQ(instrument.receivedBytes(), "");
    // Shows that the line still works after the discard. The script has ended by now, but the
    // instrument goes on recording what arrives.
    comm.setOutput("ok");
    serial::pumpUntil([&] { return !instrument.received().empty(); }, 1000);
    EXPECT_EQ(instrument.receivedBytes(), "ok");
}

TEST_F(Comm, ReceiveEventsFollowTheThreshold) {
    struct Case {
        std::int16_t threshold;
        std::size_t piece;
        std::vector<std::int32_t> counts;  // InBufferCount at each event
    };
    // An event comes with each arrival that leaves at least the threshold in the buffer, not once
    // per threshold's worth. With threshold 5 and pieces of 2 the counts run 2, 4, 6, 8, 10, so
    // events come at 6, 8 and 10. A threshold of 0 turns them off, and 50 is never reached.
    const Case cases[] = {
        {0, 10, {}},          {1, 10, {10}},        {3, 10, {10}},     {5, 10, {10}},  {50, 10, {}},
        {1, 2, {2, 4, 6, 8, 10}}, {3, 2, {4, 6, 8, 10}}, {5, 2, {6, 8, 10}}, {50, 2, {}}, {3, 1, {3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("threshold " + std::to_string(c.threshold) + ", pieces of " + std::to_string(c.piece));
        kit::PtyPort pty(1);
        kit::Script script;
        kit::sendPieces(script, "0123456789", c.piece, 20);
        kit::SimulatedInstrument instrument(pty, script);
        serial::CommControl comm;
        std::vector<std::int32_t> counts;
        // The handler leaves the bytes unread, so the counts keep growing from one event to the
        // next.
        comm.OnComm = [&] {
            EXPECT_EQ(comm.CommEvent(), serial::comm::EvReceive);
            counts.push_back(comm.InBufferCount());
        };
        openOn(comm, pty);
        comm.setRThreshold(c.threshold);
        instrument.start();
        serial::pumpUntil([&] { return instrument.finished(); }, 2000);
        serial::pumpFor(50);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(comm.Input(), "0123456789");
    }
}

TEST_F(Comm, AHandlerThatWaitsGetsOnlyNewBytesNested) {
    kit::PtyPort pty(1);
    kit::SimulatedInstrument instrument(pty, {kit::send("AB"), kit::silence(100), kit::send("CD")});
    serial::CommControl comm;
    int depth = 0;
    std::vector<std::string> events;  // depth:count
    std::string taken;
    comm.OnComm = [&] {
        events.push_back(std::to_string(depth) + ":" + std::to_string(comm.InBufferCount()));
        // The nested call only records itself. The outer one reads the buffer once its wait is
        // over, so it takes AB and CD together.
        if (depth > 0) return;
        ++depth;
        platform::forms::doEvents();
        serial::pumpFor(600);
        --depth;
        taken += comm.Input();
    };
    openOn(comm, pty);
    comm.setRThreshold(1);
    instrument.start();
    serial::pumpFor(1000);
    // AB raises the first event. While its handler waits, the unread AB raises nothing again; CD,
    // 100 ms later, raises one nested event that sees 4 bytes.
    EXPECT_EQ(events, (std::vector<std::string>{"0:2", "1:4"}));
    EXPECT_EQ(taken, "ABCD");
}

TEST_F(Comm, AHangUpIsOneEventAndOutputThenFails) {
    kit::PtyPort pty(1);
    kit::SimulatedInstrument instrument(pty, {kit::send("XY"), kit::hangUp()});
    serial::CommControl comm;
    std::vector<std::int16_t> events;
    comm.OnComm = [&] { events.push_back(comm.CommEvent()); };
    openOn(comm, pty);
    comm.setRThreshold(1);
    instrument.start();
    serial::pumpFor(500);
    EXPECT_TRUE(instrument.finished());
    // The received bytes are announced (2) before the hang-up (5), and the hang-up comes once
    // although the loop runs on.
    EXPECT_EQ(events, (std::vector<std::int16_t>{2, 5}));
    // Bytes that came before the hang-up can still be read after it; only output is refused, with
    // 68.
    EXPECT_EQ(comm.Input(), "XY");
    EXPECT_EQ(errorOf([&] { comm.setOutput("more"); }), 68);
    comm.setPortOpen(false);
}

TEST_F(Comm, AHandlerMayCloseOrDropItsControl) {
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "closed");
        kit::PtyPort pty(1);
        // These three data bytes look like an error mark, but a real 0xFF arrives doubled, so they
        // must raise a receive event and no line error.
        kit::SimulatedInstrument instrument(pty, {kit::send(std::string("\xFF\0x", 3)), kit::hangUp()});
        auto comm = std::make_unique<serial::CommControl>();
        int events = 0;
        comm->OnComm = [&] {
            ++events;
            // reset() destroys the control and with it the OnComm that holds this lambda, so
            // nothing captured may be used after this statement.
            if (drop) comm.reset();
            else comm->setPortOpen(false);
        };
        openOn(*comm, pty);
        comm->setRThreshold(1);
        instrument.start();
        serial::pumpFor(300);
        // The hang-up that follows finds the control closed or gone and raises no second event.
        EXPECT_EQ(events, 1);
        EXPECT_EQ(comm == nullptr, drop);
    }
}

// Modem lines whose CTS follows a bool of the test, since a pseudo-terminal has none. It keeps a
// reference, so the flag must live as long as cts() can be called.
class SwitchedLines : public serial::ModemLines {
public:
    explicit SwitchedLines(bool& cts) : cts_(cts) {}
    bool cts(int) override { return cts_; }

private:
    bool& cts_;
};

TEST_F(Comm, LineErrorsAndCtsChangesRaiseTheirEvents) {
    kit::PtyPort pty(1);
    serial::CommControl comm;
    std::vector<std::int16_t> events;
    comm.OnComm = [&] { events.push_back(comm.CommEvent()); };
    openOn(comm, pty);
    EXPECT_TRUE(comm.CTSHolding());  // no modem lines on a pseudo-terminal
    serial::pumpFor(200);
    EXPECT_TRUE(events.empty());
    comm.injectLineError(true);
    comm.injectLineError(false);
    bool cts = true;
    // The new lines start out holding, as the control already reported, so the swap itself is no
    // change.
    comm.setModemLines(std::make_unique<SwitchedLines>(cts));
    cts = false;
    serial::pumpFor(100);
    EXPECT_FALSE(comm.CTSHolding());
    // A second wait with CTS still low must add no event: changes count, not the level.
    serial::pumpFor(100);
    cts = true;
    serial::pumpFor(100);
    // The two injected errors give 1004 and 1009, and the fall and rise of CTS give one 3 each.
    EXPECT_EQ(events, (std::vector<std::int16_t>{1004, 1009, 3, 3}));
}

// In the marked stream 0xFF 0xFF stands for one data byte 0xFF, and 0xFF 0x00 c for an error on c,
// which goes to the callback and not into the data. The decoder must remember a half-read mark
// between reads.
TEST(CommMarks, MarksDecodeAcrossReads) {
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        std::string data;
        std::string errors;
    };
    // The 0xFF is written in octal because \xFF followed by b would be read as one longer hex
    // escape. Strings that hold a NUL need their length given.
    const Case cases[] = {
        {"a data byte 0xFF", {std::string("a\377\377b")}, "a\377b", ""},
        {"an error on A", {std::string("x\377\0Ay", 5)}, "xy", "A"},
        {"an error on NUL", {std::string("\377\0\0", 3)}, "", std::string("\0", 1)},
        {"cut after the first byte", {"a\377", std::string("\377b")}, "a\377b", ""},
        {"cut inside an error mark", {std::string("\377\0", 2), "Bc"}, "c", "B"},
        {"cut one byte at a time", {"\377", std::string("\0", 1), "C", "\377", "\377"}, "\377", "C"},
        {"plain bytes", {"\r\n\x03"}, "\r\n\x03", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One decoder takes all reads of a case. For the reads 0xFF 0x00 and then "Bc", B is
        // reported as the error and only c becomes data.
        serial::MarkDecoder decoder;
        std::string data, errors;
        for (const std::string& r : c.reads) decoder.feed(r, data, [&](unsigned char b) { errors.push_back(static_cast<char>(b)); });
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(errors, c.errors);
    }
}

TEST_F(Comm, WaitsRunTheLoopOnTheMonotonicClock) {
    int ticks = 0;
    const auto timer = platform::win::startThreadTimer(1000, [&](std::uintptr_t) { ++ticks; });
    const std::uint64_t start = platform::sys::tickCount64();
    serial::pumpFor(4000);
    // The tick due at exactly 4000 ms still runs before the wait returns.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(platform::sys::tickCount64() - start, 4000u);
    // The callback refers to a local of this test, so the timer must not outlive it.
    platform::win::killThreadTimer(timer);
    const std::uint64_t before = platform::sys::tickCount64();
    EXPECT_FALSE(serial::pumpUntil([] { return false; }, 300));
    EXPECT_EQ(platform::sys::tickCount64() - before, 300u);
    // 300 ms have passed since the mark, so this wait ends after 50 more, as soon as the condition
    // holds and not at its limit.
    EXPECT_TRUE(serial::pumpUntil([&] { return platform::sys::tickCount64() >= before + 350; }, 1000));
    EXPECT_EQ(platform::sys::tickCount64() - before, 350u);
}

TEST(CommScripts, ScriptFilesReadAsSteps) {
    kit::Script script;
    std::string error;
    ASSERT_TRUE(kit::parseScript("# a greeting\nexpect GET\\r\\n\nsend OK\\x03\n\npieces 2 30 abc\nsilence 5\nhangup\ngarbage 4 9\n",
                                 script, error))
        << error;
    // The comment and the blank line give no step, and "pieces 2 30 abc" gives three: send ab,
    // silence 30, send c, with no pause after the last piece. With the five other lines that makes
    // 8.
    ASSERT_EQ(script.size(), 8u);
    EXPECT_EQ(script[0].bytes, "GET\r\n");
    EXPECT_EQ(script[1].bytes, "OK\x03");
    EXPECT_EQ(script[2].bytes, "ab");
    EXPECT_EQ(script[3].ms, 30u);
    EXPECT_EQ(script[4].bytes, "c");
    EXPECT_EQ(script[6].kind, kit::Step::Kind::HangUp);
    // The same count and seed must give the same bytes, so a script file can be checked against a
    // fresh call.
    EXPECT_EQ(script[7].bytes, kit::garbage(4, 9));
    for (const char* bad : {"shout x", "send \\q", "send \\x4", "silence", "silence 5 6", "pieces x 1 a", "hangup now"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(kit::parseScript(bad, script, error));
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

TEST_F(Comm, RandomScriptsDeliverEveryByteOnce) {
    // A fixed seed keeps failures repeatable. The handler draws from the same generator, so the
    // number of events in one run also shapes the scripts after it.
    std::mt19937 random(197);
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE("script " + std::to_string(run));
        kit::PtyPort pty(1);
        ASSERT_TRUE(pty.ok());
        kit::Script script;
        const int steps = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < steps; ++i) {
            const std::size_t size = 1 + random() % 60;
            switch (random() % 4) {
            case 0: script.push_back(kit::send(kit::garbage(size, static_cast<std::uint32_t>(random())))); break;
            // The compiler may choose the order in which these arguments draw their numbers, so
            // the same seed can give other scripts elsewhere.
            case 1: kit::sendPieces(script, kit::garbage(size, static_cast<std::uint32_t>(random())), 1 + random() % 7, static_cast<std::uint32_t>(random() % 30)); break;
            case 2: script.push_back(kit::silence(static_cast<std::uint32_t>(random() % 50))); break;
            default: script.push_back(kit::send(std::string(size, static_cast<char>('A' + random() % 26)))); break;
            }
        }
        const bool hangs = random() % 2 == 0;
        if (hangs) script.push_back(kit::hangUp());
        kit::SimulatedInstrument instrument(pty, script);
        serial::CommControl comm;
        comm.setRThreshold(static_cast<std::int16_t>(1 + random() % 4));
        std::string got;
        int hangUps = 0;
        comm.OnComm = [&] {
            if (comm.CommEvent() == serial::comm::EvCD) ++hangUps;
            // Waiting before the read lets nested events in. A nested call takes and appends the
            // older bytes first, so the outer one adds only what came later and the order holds.
            if (random() % 3 == 0) serial::pumpFor(static_cast<std::uint32_t>(random() % 20));
            got += comm.Input();
        };
        openOn(comm, pty);
        instrument.start();
        // The limit leaves room for the longest script: eight steps of 60 one-byte pieces with 59
        // pauses of 29 ms take 13,688 ms.
        ASSERT_TRUE(serial::pumpUntil([&] { return instrument.finished(); }, 20000));
        serial::pumpFor(30);
        // With a threshold of up to 4 the last few bytes may raise no event, so what is left is
        // read here before comparing.
        got += comm.Input();
        EXPECT_EQ(got, instrument.sent());
        EXPECT_EQ(hangUps, hangs ? 1 : 0);
    }
}

}  // namespace
