#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/ini/ini.h"
#include "platform/print/printers.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

namespace print = platform::print;
using print::PrinterRecord;

namespace {

// The system's part answered by a fixed list while the case runs.
class InstalledPrinters {
public:
    explicit InstalledPrinters(std::vector<PrinterRecord> list)
        : previous_(print::installPrinterSource(std::make_unique<print::FixedPrinters>(std::move(list)))) {}
    ~InstalledPrinters() { print::installPrinterSource(std::move(previous_)); }

private:
    std::unique_ptr<print::PrinterSource> previous_;
};

// CUPS_SERVER pointed elsewhere while the case runs.
class CupsServerAt {
public:
    explicit CupsServerAt(const std::string& where) : previous_(platform::sys::getEnv("CUPS_SERVER")) {
        platform::sys::setEnv("CUPS_SERVER", where);
    }
    ~CupsServerAt() {
        previous_ ? platform::sys::setEnv("CUPS_SERVER", *previous_) : platform::sys::unsetEnv("CUPS_SERVER");
    }

private:
    std::optional<std::string> previous_;
};

// A print service that takes connections and never answers: a socket that listens and
// never accepts, so the client's connection waits in its queue.
class SilentService {
public:
    explicit SilentService(const std::string& path) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(fd_, 8) == 0;
    }
    ~SilentService() { close(); }
    bool ok() const { return ok_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
    }

private:
    std::string path_;
    int fd_ = -1;
    bool ok_ = false;
};

std::vector<std::string> deviceNamesOf(const std::vector<PrinterRecord>& list) {
    std::vector<std::string> names;
    for (const auto& r : list) names.push_back(r.deviceName);
    return names;
}

long long millisecondsOf(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

const PrinterRecord kAlpha{"Alpha", "CUPS", "Alpha"};
const PrinterRecord kBeta{"Beta", "CUPS", "Beta"};
const PrinterRecord kGamma{"Gamma Plotter", "CUPS", "Gamma Plotter"};

}  // namespace

TEST(PrinterList, SystemThenProfileThenBuiltIn) {
    const InstalledPrinters system({kAlpha, kBeta, kGamma});
    // A fourth printer, one repeating a listed name in another case, one naming the
    // built-in printer and a damaged entry without driver or port.
    ASSERT_EQ(WriteProfileString("Devices", "Delta", "HPPCL5E, LPT1:"), 1);
    ASSERT_EQ(WriteProfileString("Devices", "beta", "winspool,Ne00:"), 1);
    ASSERT_EQ(WriteProfileString("Devices", "orbel pdf", "winspool,FILE:"), 1);
    ASSERT_EQ(WriteProfileString("Devices", "Bare", ""), 1);

    const auto list = print::printers();
    const std::vector<PrinterRecord> expected{
        kAlpha, kBeta, kGamma, {"Delta", "HPPCL5E", "LPT1:"}, {"Bare", "", ""}, print::builtInPrinter()};
    EXPECT_EQ(list, expected) << ::testing::PrintToString(deviceNamesOf(list));
    EXPECT_EQ(print::builtInPrinter(), (PrinterRecord{"Orbel PDF", "Orbel", "PDF:"}));

    // Found by device name, ASCII case ignored.
    const struct {
        const char* name;
        std::optional<PrinterRecord> record;
    } lookups[] = {
        {"gamma plotter", kGamma},
        {" Delta ", PrinterRecord{"Delta", "HPPCL5E", "LPT1:"}},
        {"ORBEL PDF", print::builtInPrinter()},
        {"Gamma", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : lookups) EXPECT_EQ(print::printerRecord(c.name), c.record) << '"' << c.name << '"';
}

TEST(PrinterList, DefaultPrinterFollowsWinIni) {
    const InstalledPrinters system({kAlpha, kBeta});
    EXPECT_EQ(print::defaultPrinter(), print::builtInPrinter());  // no WIN.INI yet
    const struct {
        const char* device;
        PrinterRecord record;
    } cases[] = {
        {"beta,winspool,Ne00:", kBeta},  // a listed printer: its own record
        {"Epsilon, EPSON , USB1:", {"Epsilon", "EPSON", "USB1:"}},  // unlisted: WIN.INI's fields
        {"Zeta", {"Zeta", "", ""}},
        {",winspool,Ne00:", print::builtInPrinter()},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(WriteProfileString("windows", "device", c.device), 1);
        EXPECT_EQ(print::defaultPrinter(), c.record) << c.device;
    }
}

TEST(PrinterList, WithoutAPrintServiceOnlyTheBuiltInPrinter) {
    const CupsServerAt nowhere((platform::testing::testHome() / "no-such-folder" / "cups.sock").string());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(print::printers(), std::vector<PrinterRecord>{print::builtInPrinter()});
    EXPECT_LT(millisecondsOf(std::chrono::steady_clock::now() - start), print::kSystemPrinterTimeoutMs);
}

TEST(PrinterList, AServiceThatNeverAnswersCostsTheTimeOut) {
    const std::string socket = (platform::testing::testHome() / "cups.sock").string();
    SilentService service(socket);
    ASSERT_TRUE(service.ok());
    const CupsServerAt silent(socket);
    ASSERT_EQ(WriteProfileString("Devices", "Delta", "HPPCL5E,LPT1:"), 1);
    const std::vector<PrinterRecord> withoutSystem{{"Delta", "HPPCL5E", "LPT1:"}, print::builtInPrinter()};

    // Each call waits for the reading still going on, at most the time-out.
    for (int call = 0; call < 2; ++call) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(print::printers(), withoutSystem);
        const auto waited = millisecondsOf(std::chrono::steady_clock::now() - start);
        EXPECT_GE(waited, print::kSystemPrinterTimeoutMs - 50) << "call " << call;
        EXPECT_LT(waited, print::kSystemPrinterTimeoutMs + 1000) << "call " << call;
    }

    // Once the service is gone the late reading ends and the list comes at once again.
    service.close();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(print::printers(), withoutSystem);
    EXPECT_LT(millisecondsOf(std::chrono::steady_clock::now() - start), print::kSystemPrinterTimeoutMs);
}
