// The printer list. The system's part is read on a thread of its own so that a print
// service that takes the connection and never answers costs each call one time-out, not
// the program: the late reading goes on alone, and the next call waits for it again.
#include "platform/print/printers.h"

#include <QPrinterInfo>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gdi/printer.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"

namespace platform::print {

namespace {

// Installed at start-up (tests: around a case) and read on the UI thread.
std::unique_ptr<PrinterSource>& installed() {
    static std::unique_ptr<PrinterSource> source;
    return source;
}

// One reading of the system's destinations, shared by the calls that wait for it.
struct SystemRead {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<std::string> names;
};

std::mutex& inFlightMutex() {
    static std::mutex m;
    return m;
}

// The reading still going on, if any; a call starts one only when none is, so a hung
// service never has more than one thread waiting on it.
std::shared_ptr<SystemRead>& inFlight() {
    static std::shared_ptr<SystemRead> read;
    return read;
}

void readSystem(const std::shared_ptr<SystemRead>& read) {
    std::vector<std::string> names;
    try {
        // The names alone: a destination's details would ask the service once more each.
        for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
    } catch (...) {
        names.clear();
    }
    const std::lock_guard lock(read->mutex);
    read->names = std::move(names);
    read->finished = true;
    read->done.notify_all();
}

bool finishedRead(SystemRead& read) {
    const std::lock_guard lock(read.mutex);
    return read.finished;
}

std::vector<std::string> systemPrinterNames() {
    std::shared_ptr<SystemRead> read;
    {
        const std::lock_guard lock(inFlightMutex());
        // A reading that ended after its callers gave up is old news: read again.
        if (inFlight() && finishedRead(*inFlight())) inFlight().reset();
        if (!inFlight()) {
            auto started = std::make_shared<SystemRead>();
            try {
                std::thread([started] { readSystem(started); }).detach();
            } catch (const std::system_error&) {
                return {};
            }
            inFlight() = started;
        }
        read = inFlight();
    }
    std::vector<std::string> names;
    {
        std::unique_lock lock(read->mutex);
        if (!read->done.wait_for(lock, std::chrono::milliseconds(kSystemPrinterTimeoutMs),
                                 [&] { return read->finished; }))
            return {};
        names = read->names;
    }
    const std::lock_guard lock(inFlightMutex());
    if (inFlight() == read) inFlight().reset();
    return names;
}

std::string_view trimmed(std::string_view s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The n-th comma-separated field of a profile value, trimmed; empty when there is none.
std::string field(std::string_view value, std::size_t n) {
    for (; n > 0; --n) {
        const auto comma = value.find(',');
        if (comma == std::string_view::npos) return {};
        value.remove_prefix(comma + 1);
    }
    return std::string(trimmed(value.substr(0, value.find(','))));
}

}  // namespace

PrinterRecord builtInPrinter() { return {std::string(gdi::kBuiltInPrinter), "Orbel", "PDF:"}; }

std::unique_ptr<PrinterSource> installPrinterSource(std::unique_ptr<PrinterSource> source) {
    installed().swap(source);
    return source;
}

PrinterSource* currentPrinterSource() { return installed().get(); }

std::vector<PrinterRecord> printers() {
    std::vector<PrinterRecord> list;
    const PrinterRecord builtIn = builtInPrinter();
    const auto add = [&](PrinterRecord r) {
        r.deviceName = std::string(trimmed(r.deviceName));
        if (r.deviceName.empty() || sys::equalsNoCase(r.deviceName, builtIn.deviceName)) return;
        for (const auto& listed : list)
            if (sys::equalsNoCase(listed.deviceName, r.deviceName)) return;
        list.push_back(std::move(r));
    };
    if (installed()) {
        for (auto& r : installed()->printers()) add(std::move(r));
    } else {
        for (auto& name : systemPrinterNames()) add({name, "CUPS", name});
    }
    for (const auto& name : ini::keyNames("WIN.INI", "Devices")) {
        const std::string value = ini::readString("WIN.INI", "Devices", name);
        add({name, field(value, 0), field(value, 1)});
    }
    list.push_back(builtIn);
    return list;
}

std::optional<PrinterRecord> printerRecord(std::string_view deviceName) {
    const std::string_view name = trimmed(deviceName);
    for (auto& r : printers())
        if (sys::equalsNoCase(r.deviceName, name)) return std::move(r);
    return std::nullopt;
}

PrinterRecord defaultPrinter() {
    std::string name = gdi::defaultPrinterName();
    if (auto listed = printerRecord(name)) return *std::move(listed);
    const std::string device = ini::readString("WIN.INI", "windows", "device");
    return {std::move(name), field(device, 1), field(device, 2)};
}

}  // namespace platform::print
