// The communications control: one serial port by COM number over termios, with the members
// and events of the drivers. Bytes go in and out as std::string, unchanged (NUL and
// 0x80-0xFF included). Arrivals are read on the message loop's thread (a watch on the
// port's descriptor) and raise OnComm there. Errors are vb::VbError with the control's
// numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial/export.h"

namespace platform::serial {

namespace comm {
// CommEvent values.
enum : std::int16_t { EvReceive = 2, EvCTS = 3, EvCD = 5, ErFrame = 1004, ErRxParity = 1009 };
// Handshaking values.
enum : std::int16_t { HandshakeNone = 0, HandshakeXonXoff = 1, HandshakeRtsCts = 2, HandshakeBoth = 3 };
// Error numbers (also vb's 68 device unavailable and 380 invalid property value).
enum : std::int32_t { InvalidPort = 8002, PortAlreadyOpen = 8005, OpenNotAllowed = 8000, PortNotOpen = 8012 };
}  // namespace comm

// A port's line settings, parsed from "baud,parity,data,stop" (parity N, E, O, M or S in
// either case; data 5-8; stop 1 or 2; baud 110-115200 among the standard rates).
struct LineSettings {
    unsigned baud = 9600;
    char parity = 'N';
    int dataBits = 8;
    int stopBits = 1;
};
// The settings of a text; false for one that does not parse or is out of range.
PLATFORM_SERIAL_API bool parseSettings(std::string_view text, LineSettings& out);

// Puts a terminal in raw mode with the settings and handshaking (0-3), at once after what
// it is sending (TCSADRAIN). Line errors are marked (PARMRK|INPCK). False when it refuses.
PLATFORM_SERIAL_API bool setLine(int fd, const LineSettings& line, std::int16_t handshaking);

// Decodes what the terminal marks under PARMRK|INPCK: "\377\377" is a data byte 0xFF and
// "\377\0c" a line error on byte c. A mark cut at the end of one read is completed by the
// next.
class PLATFORM_SERIAL_API MarkDecoder {
public:
    // Appends the data bytes of chunk to out; onError(c) for each byte with a line error
    // (the byte is not kept).
    void feed(std::string_view chunk, std::string& out, const std::function<void(unsigned char)>& onError);

private:
    std::string pending_;  // the start of a mark waiting for its end
};

// The state of the CTS line, asked every 50 ms while a port is open; the standard one reads
// TIOCMGET and holds CTS true on a device without modem lines.
class PLATFORM_SERIAL_API ModemLines {
public:
    virtual ~ModemLines() = default;
    virtual bool cts(int fd) = 0;
};

class PLATFORM_SERIAL_API CommControl {
public:
    CommControl();
    ~CommControl();  // closes the port
    CommControl(const CommControl&) = delete;
    CommControl& operator=(const CommControl&) = delete;

    std::int16_t CommPort() const { return commPort_; }
    void setCommPort(std::int16_t port);  // 8000 while open, 8002 below 1
    std::string Settings() const { return settings_; }
    void setSettings(const std::string& text);  // 380 for a text that does not parse
    bool PortOpen() const;
    void setPortOpen(bool open);
    std::int16_t Handshaking() const { return handshaking_; }
    void setHandshaking(std::int16_t code);  // 380 outside 0-3
    std::int16_t InputLen() const { return inputLen_; }
    void setInputLen(std::int16_t n);  // 380 below 0
    std::int16_t RThreshold() const { return rThreshold_; }
    void setRThreshold(std::int16_t n);  // 380 below 0
    // The buffers' nominal sizes: input beyond it is kept (the buffer grows); output beyond
    // it waits its turn.
    std::int32_t InBufferSize() const { return 1024; }
    std::int32_t OutBufferSize() const { return 512; }

    // Takes up to InputLen (0: all) waiting bytes; 8012 on a closed port.
    std::string Input();
    // Writes the bytes; 8012 on a closed port, 68 once the line hung up or refuses them.
    void setOutput(const std::string& bytes);
    std::int32_t InBufferCount() const { return static_cast<std::int32_t>(input_.size()); }
    void setInBufferCount(std::int32_t n);  // 0 discards the waiting input
    std::int32_t OutBufferCount() const;
    void setOutBufferCount(std::int32_t n);  // 0 discards unsent output
    std::int16_t CommEvent() const { return commEvent_; }
    bool CTSHolding() const { return cts_; }

    // Set by the owner; runs on the loop's thread with CommEvent set.
    std::function<void()> OnComm;

    // For tests: raises 1004 or 1009 for a byte as the line would (framing when framing is
    // true), and replaces the source of the modem lines (null: the standard one).
    void injectLineError(bool framing);
    void setModemLines(std::unique_ptr<ModemLines> lines);
    // The descriptor of the open port (-1 when closed).
    int descriptor() const;

private:
    struct Port;
    void open();
    void close();
    void apply();
    void readArrivals();
    void hangUp();
    void pollModem();
    void flushOutput();
    void raise(std::int16_t event);

    std::int16_t commPort_ = 1;
    std::string settings_ = "9600,N,8,1";
    LineSettings line_;
    std::int16_t handshaking_ = 0;
    std::int16_t inputLen_ = 0;
    std::int16_t rThreshold_ = 0;
    std::int16_t commEvent_ = 0;
    bool cts_ = true;
    std::string input_;
    std::string output_;  // written but not yet taken by the device
    bool hungUp_ = false;
    std::unique_ptr<Port> port_;
    std::unique_ptr<ModemLines> modem_;
    std::shared_ptr<bool> alive_;
};

// The waits of the drivers: message-loop turns against the monotonic tick count, 1 ms of
// sleep after a turn that ran nothing (on the manual clock the sleep moves it). pumpUntil
// returns true as soon as done() holds, false at the deadline.
PLATFORM_SERIAL_API void pumpFor(std::uint32_t ms);
PLATFORM_SERIAL_API bool pumpUntil(const std::function<bool()>& done, std::uint32_t ms);

}  // namespace platform::serial
