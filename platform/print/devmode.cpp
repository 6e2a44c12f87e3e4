// Printer settings and capabilities. The paper table is Qt's: QPageSize::id(windowsId) for
// the DMPAPER numbers, so the PDF printer, the CUPS printers and the page set-up agree.
#include "platform/print/devmode.h"

#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/ini/ini.h"
#include "platform/print/paper_qt.h"
#include "platform/sys/sys.h"

namespace platform::print {

namespace {

constexpr std::string_view kSettingsFile = "PRINTERS.INI";
// The highest paper number looked up in Qt's table; larger ones are refused before Qt is asked.
constexpr int kLastStandardPaper = 68;
constexpr int kMaxCopies = 9999;

// Millimetres to the tenths of a millimetre that DEVMODE counts in. It rounds because a product
// such as 215.9 * 10 may land just under 2159, and cutting it off would lose a tenth.
int tenths(double mm) { return static_cast<int>(std::lround(mm * 10)); }

// Offers each standard number that Qt knows, leaving gaps where it knows none. The user paper goes
// last, so the front of the list is a standard paper, which defaults() relies on when it looks for
// a replacement for A4.
PrinterCapabilities pdfCapabilities() {
    PrinterCapabilities c;
    for (int n = 1; n <= kLastStandardPaper; ++n)
        if (standardPaper(n)) c.papers.push_back(static_cast<short>(n));
    c.papers.push_back(DMPAPER_USER);
    return c;
}

// The system's answer for a CUPS destination, none when it does not know it.
std::optional<PrinterCapabilities> systemCapabilities(const std::string& name) {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull()) return std::nullopt;
    PrinterCapabilities c;
    for (const QPageSize& size : info.supportedPageSizes()) {
        // A size without a Windows number fails the range test and is left out. Two of the
        // printer's sizes may share a number, so the search keeps each number in the list once.
        const int n = size.windowsId();
        if (n >= 1 && n <= kLastStandardPaper && standardPaper(n) &&
            std::find(c.papers.begin(), c.papers.end(), n) == c.papers.end())
            c.papers.push_back(static_cast<short>(n));
    }
    if (info.supportsCustomPageSizes()) {
        c.papers.push_back(DMPAPER_USER);
        const QSizeF least = info.minimumPhysicalPageSize().size(QPageSize::Millimeter);
        const QSizeF most = info.maximumPhysicalPageSize().size(QPageSize::Millimeter);
        // Without a usable answer the limits PrinterCapabilities starts with stay in force. The
        // clamp to 1 to 32767 keeps the sizes within the short fields of DEVMODE.
        if (least.isValid() && !least.isEmpty()) {
            c.minWidth = std::clamp(tenths(least.width()), 1, 32767);
            c.minLength = std::clamp(tenths(least.height()), 1, 32767);
        }
        if (most.isValid() && !most.isEmpty()) {
            // The lower bound is the minimum just found, so the largest paper can never be smaller
            // than the smallest, even if the system reports them that way round.
            c.maxWidth = std::clamp(tenths(most.width()), c.minWidth, 32767);
            c.maxLength = std::clamp(tenths(most.height()), c.minLength, 32767);
        }
    }
    return c;
}

bool offers(const PrinterCapabilities& c, int paper) {
    return std::find(c.papers.begin(), c.papers.end(), paper) != c.papers.end();
}

// All four limits are inclusive, in tenths of a millimetre.
bool userPaperFits(const PrinterCapabilities& c, int width, int length) {
    return width >= c.minWidth && width <= c.maxWidth && length >= c.minLength && length <= c.maxLength;
}

// What a printer starts from before stored settings are applied. The width and length are filled
// in from the paper, though dmFields does not name them.
DEVMODE defaults(const PrinterRecord& printer, const PrinterCapabilities& c) {
    DEVMODE d;
    // The copy writes no terminator; stopping one short leaves the last character of the field as
    // DEVMODE set it.
    printer.deviceName.copy(d.dmDeviceName, CCHDEVICENAME - 1);
    d.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE | DM_TTOPTION;
    // A printer without A4 starts from the first paper it lists.
    if (!offers(c, DMPAPER_A4) && !c.papers.empty() && c.papers.front() != DMPAPER_USER)
        d.dmPaperSize = c.papers.front();
    if (const auto paper = standardPaper(d.dmPaperSize)) {
        d.dmPaperWidth = static_cast<short>(paper->width);
        d.dmPaperLength = static_cast<short>(paper->length);
    }
    return d;
}

// The settings the printer takes, field by field; none when one named field is refused.
std::optional<DEVMODE> merged(DEVMODE d, const DEVMODE& in, const PrinterCapabilities& c) {
    // Only the flags of in decide what is looked at. The result keeps the dmFields of d, so it
    // does not tell which fields were changed.
    const std::uint32_t f = in.dmFields;
    if (f & DM_ORIENTATION) {
        // Portrait is taken by any printer, landscape only by one whose capabilities have it.
        if (in.dmOrientation != DMORIENT_PORTRAIT && !(in.dmOrientation == DMORIENT_LANDSCAPE && c.landscape))
            return std::nullopt;
        d.dmOrientation = in.dmOrientation;
    }
    if (f & DM_PAPERWIDTH) d.dmPaperWidth = in.dmPaperWidth;
    if (f & DM_PAPERLENGTH) d.dmPaperLength = in.dmPaperLength;
    if (f & DM_PAPERSIZE) {
        if (!offers(c, in.dmPaperSize)) return std::nullopt;
        d.dmPaperSize = in.dmPaperSize;
        // A standard paper brings its own size, but a width or length the caller named wins.
        // Asking for A4 alone gives 2100 by 2970 whatever size was set before; naming a width of
        // 2000 as well gives 2000 by 2970.
        if (const auto paper = standardPaper(d.dmPaperSize)) {
            if (!(f & DM_PAPERWIDTH)) d.dmPaperWidth = static_cast<short>(paper->width);
            if (!(f & DM_PAPERLENGTH)) d.dmPaperLength = static_cast<short>(paper->length);
        }
    }
    // Checked on the merged result, so it also catches a caller who names just a new width while
    // the user paper is already the current one.
    if (d.dmPaperSize == DMPAPER_USER && !userPaperFits(c, d.dmPaperWidth, d.dmPaperLength)) return std::nullopt;
    if (f & DM_COPIES) {
        if (in.dmCopies < 1 || in.dmCopies > kMaxCopies) return std::nullopt;
        d.dmCopies = in.dmCopies;
    }
    if (f & DM_COLLATE) {
        if (in.dmCollate != DMCOLLATE_FALSE && in.dmCollate != DMCOLLATE_TRUE) return std::nullopt;
        d.dmCollate = in.dmCollate;
    }
    if (f & DM_TTOPTION) {
        if (in.dmTTOption < DMTT_BITMAP || in.dmTTOption > DMTT_DOWNLOAD_OUTLINE) return std::nullopt;
        d.dmTTOption = in.dmTTOption;
    }
    return d;
}

// Accepts a whole decimal number within the range of a short, since callers cast it to one. "12x"
// stops before the end of the text and counts as absent; a number too large for long comes back at
// the limit of long and fails the range.
std::optional<int> storedNumber(const std::string& section, std::string_view key) {
    const std::string text = ini::readString(kSettingsFile, section, key);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || v < -32768 || v > 32767) return std::nullopt;
    return static_cast<int>(v);
}

std::mutex& handlesMutex() {
    static std::mutex m;
    return m;
}
// The open handles and the device each stands for. Hold handlesMutex() for as long as the returned
// reference is in use.
std::map<PrinterHandle, std::string>& handles() {
    static std::map<PrinterHandle, std::string> h;
    return h;
}

// Returns a copy, so the name stays good after the lock is released, even if another thread closes
// the handle.
std::optional<std::string> deviceOfHandle(PrinterHandle printer) {
    const std::lock_guard lock(handlesMutex());
    const auto it = handles().find(printer);
    if (it == handles().end()) return std::nullopt;
    return it->second;
}

}  // namespace

// Having no answer is the default; printerCapabilities() then goes on to the system or to the PDF
// printer's set.
std::optional<PrinterCapabilities> PrinterSource::capabilities(const PrinterRecord&) { return std::nullopt; }

FixedPrinters::FixedPrinters(std::vector<PrinterRecord> list) : list_(std::move(list)) {}
FixedPrinters::~FixedPrinters() = default;

std::optional<PrinterCapabilities> FixedPrinters::capabilities(const PrinterRecord& printer) {
    // Device names match without regard to case, while the map orders them by exact spelling, so a
    // plain find would miss some.
    for (const auto& [name, c] : offered_)
        if (sys::equalsNoCase(name, printer.deviceName)) return *c;
    return std::nullopt;
}

FixedPrinters& FixedPrinters::offer(const std::string& device, const PrinterCapabilities& capabilities) {
    // Offering the same spelling again replaces the earlier capabilities. The return value lets
    // calls be chained.
    offered_[device] = std::make_shared<const PrinterCapabilities>(capabilities);
    return *this;
}

std::optional<PaperSize> standardPaper(int number) {
    if (number < 1 || number > kLastStandardPaper) return std::nullopt;
    const QPageSize::PageSizeId id = QPageSize::id(number);
    // Custom is Qt's answer for a number it has no paper for, so numbers inside the range can
    // still give nothing.
    if (id == QPageSize::Custom) return std::nullopt;
    const QSizeF mm = QPageSize::size(id, QPageSize::Millimeter);
    return PaperSize{static_cast<short>(number), QPageSize::name(id).toStdString(), tenths(mm.width()),
                     tenths(mm.height())};
}

// The user paper is named first because it lies outside the standard table. A number nobody knows
// gives an empty name.
std::string paperName(int number) {
    if (number == DMPAPER_USER) return "User-defined";
    const auto paper = standardPaper(number);
    return paper ? paper->name : std::string();
}

QPageSize pageSizeOf(const DEVMODE& settings) {
    if (settings.dmPaperSize != DMPAPER_USER) {
        const QPageSize::PageSizeId id = QPageSize::id(static_cast<int>(settings.dmPaperSize));
        // A number Qt does not know falls through to the stored width and length, as the user
        // paper does: 1000 by 1500 becomes a page of 100 by 150 mm.
        if (id != QPageSize::Custom) return QPageSize(id);
    }
    return QPageSize(QSizeF(settings.dmPaperWidth / 10.0, settings.dmPaperLength / 10.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

QPageLayout::Orientation orientationOf(const DEVMODE& settings) {
    // Anything that is not landscape counts as portrait.
    return settings.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The order is the rule here: the built-in printer has its fixed set, then a printer source may
// answer, then the system for CUPS printers. A known printer therefore gets some answer in the
// end, and none means the device itself is unknown.
std::optional<PrinterCapabilities> printerCapabilities(std::string_view device) {
    const auto printer = printerRecord(device);
    if (!printer) return std::nullopt;
    if (*printer == builtInPrinter()) return pdfCapabilities();
    if (auto source = currentPrinterSource()) {
        if (auto c = source->capabilities(*printer)) return c;
    }
    if (printer->driverName == "CUPS") {
        if (auto c = systemCapabilities(printer->deviceName)) return c;
    }
    // A printer the system cannot describe (the profile's own) takes what the PDF printer takes.
    return pdfCapabilities();
}

std::optional<DEVMODE> currentSettings(std::string_view device) {
    const auto printer = printerRecord(device);
    if (!printer) return std::nullopt;
    // From here on the record's own spelling of the name is used, not the caller's, so that one
    // printer has one section in the settings file.
    const auto c = printerCapabilities(printer->deviceName);
    if (!c) return std::nullopt;
    DEVMODE d = defaults(*printer, *c);
    const std::string& section = printer->deviceName;
    // Each stored field is taken alone, so one damaged value loses only itself.
    const auto take = [&](std::string_view key, std::uint32_t field, short DEVMODE::*member) {
        const auto v = storedNumber(section, key);
        if (!v) return;
        // Starting from d and naming a single field makes merged() judge that field by itself. If
        // it refuses, d stays as it was and the default or earlier value holds.
        DEVMODE in = d;
        in.dmFields = field;
        in.*member = static_cast<short>(*v);
        if (auto m = merged(d, in, *c)) d = *m;
    };
    // The user paper's size before the paper, so a stored user paper finds it.
    const auto width = storedNumber(section, "PaperWidth");
    const auto length = storedNumber(section, "PaperLength");
    const auto paper = storedNumber(section, "PaperSize");
    {
        DEVMODE in = d;
        in.dmFields = DM_PAPERSIZE;
        in.dmPaperSize = static_cast<short>(paper.value_or(d.dmPaperSize));
        // The stored size counts only for the user paper and only when both numbers are readable;
        // a standard paper takes its size from the table. With one of them missing, the user paper
        // is tried with the size already in d, that of the default paper.
        if (paper == DMPAPER_USER && width && length) {
            in.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
            in.dmPaperWidth = static_cast<short>(*width);
            in.dmPaperLength = static_cast<short>(*length);
        }
        if (paper)
            if (auto m = merged(d, in, *c)) d = *m;
    }
    take("Orientation", DM_ORIENTATION, &DEVMODE::dmOrientation);
    take("Copies", DM_COPIES, &DEVMODE::dmCopies);
    take("Collate", DM_COLLATE, &DEVMODE::dmCollate);
    take("TTOption", DM_TTOPTION, &DEVMODE::dmTTOption);
    return d;
}

PrintableOffset printableOffset(std::string_view device) {
    const auto printer = printerRecord(device);
    if (!printer) return {};
    const auto read = [&](std::string_view key) {
        // A missing, damaged or negative offset counts as 0.
        return std::max(storedNumber(printer->deviceName, key).value_or(0), 0);
    };
    return {read("OffsetX"), read("OffsetY")};
}

// Lays the named fields over the printer's current settings without storing anything. None means
// an unknown device or a refused field.
std::optional<DEVMODE> settingsWith(std::string_view device, const DEVMODE& in) {
    const auto printer = printerRecord(device);
    if (!printer) return std::nullopt;
    const auto c = printerCapabilities(printer->deviceName);
    const auto current = currentSettings(printer->deviceName);
    if (!c || !current) return std::nullopt;
    return merged(*current, in, *c);
}

// A trial run of mergeSettings(): the same checks, with nothing written.
bool settingsTaken(std::string_view device, const DEVMODE& in) { return settingsWith(device, in).has_value(); }

std::optional<DEVMODE> mergeSettings(std::string_view device, const DEVMODE& in) {
    const auto printer = printerRecord(device);
    if (!printer) return std::nullopt;
    auto d = settingsWith(printer->deviceName, in);
    if (!d) return std::nullopt;
    const auto text = [](int v) { return std::to_string(v); };
    // All seven values are written, not just those the caller named, so defaults in force now
    // become stored settings. If the write fails the caller gets none, even though the settings
    // themselves were acceptable.
    if (ini::writeStrings(kSettingsFile, printer->deviceName,
                          {{"Orientation", text(d->dmOrientation)},
                           {"PaperSize", text(d->dmPaperSize)},
                           {"PaperWidth", text(d->dmPaperWidth)},
                           {"PaperLength", text(d->dmPaperLength)},
                           {"Copies", text(d->dmCopies)},
                           {"Collate", text(d->dmCollate)},
                           {"TTOption", text(d->dmTTOption)}}) == 0)
        return std::nullopt;
    return d;
}

bool OpenPrinter(std::string_view device, PrinterHandle* printer, const void*) {
    if (!printer) return false;
    *printer = 0;
    // The caller's handle is already 0 at this point, so an unknown device leaves no old value in
    // it.
    const auto record = printerRecord(device);
    if (!record) return false;
    static PrinterHandle next = 0x5000;
    // The lock covers the counter as well as the map, so two threads cannot get the same handle.
    // Counting on, without reusing closed numbers, keeps an old handle from meaning a newer
    // printer.
    const std::lock_guard lock(handlesMutex());
    *printer = ++next;
    handles()[*printer] = record->deviceName;
    return true;
}

bool ClosePrinter(PrinterHandle printer) {
    const std::lock_guard lock(handlesMutex());
    // False for a handle that was never given or is already closed.
    return handles().erase(printer) == 1;
}

long DocumentProperties(std::uint32_t, PrinterHandle printer, std::string_view device, DEVMODE* out,
                        const DEVMODE* in, std::uint32_t mode) {
    std::string name(device);
    // An open handle decides the device and the name passed beside it is ignored. A closed or
    // unknown handle fails; it does not fall back on that name.
    if (printer != 0) {
        auto held = deviceOfHandle(printer);
        if (!held) return -1;
        name = *held;
    }
    if (!printerRecord(name)) return -1;
    // Mode 0 asks how large a buffer to provide, and answers only for a known printer.
    if (mode == 0) return static_cast<long>(sizeof(DEVMODE));
    // Settings passed in are stored for the printer, not just checked, and the merged outcome is
    // copied out when that is asked for too. With the flag set but no settings given, the call
    // goes on as a plain read.
    if ((mode & DM_IN_BUFFER) && in) {
        const auto d = mergeSettings(name, *in);
        if (!d) return -1;
        if ((mode & DM_OUT_BUFFER) && out) *out = *d;
        return IDOK;
    }
    if (mode & DM_OUT_BUFFER) {
        if (!out) return -1;
        const auto d = currentSettings(name);
        if (!d) return -1;
        *out = *d;
        return IDOK;
    }
    // Reached when there are no settings to take in and no output was asked for.
    return -1;
}

long DeviceCapabilities(std::string_view device, std::string_view, int capability, void* out) {
    const auto c = printerCapabilities(device);
    if (!c) return -1;
    // Width goes in the low word and length in the high word, 16 bits each: 2100 by 2970 (0x0834
    // and 0x0B9A) packs to 0x0B9A0834.
    const auto pack = [](int low, int high) {
        return static_cast<long>((static_cast<unsigned long>(high & 0xFFFF) << 16) | (low & 0xFFFF));
    };
    switch (capability) {
    case DC_PAPERS:
        // Without a buffer this just counts the papers, so a caller asks once for the count and
        // again with room for that many 16-bit numbers. The buffer's size is not passed, so it has
        // to hold the whole list.
        if (out) {
            auto* papers = static_cast<std::uint16_t*>(out);
            for (std::size_t i = 0; i < c->papers.size(); ++i) papers[i] = static_cast<std::uint16_t>(c->papers[i]);
        }
        return static_cast<long>(c->papers.size());
    // The angle between portrait and landscape in degrees, where 0 says the printer has no
    // landscape.
    case DC_ORIENTATION: return c->landscape ? 90 : 0;
    case DC_MINEXTENT: return pack(c->minWidth, c->minLength);
    case DC_MAXEXTENT: return pack(c->maxWidth, c->maxLength);
    case DC_TRUETYPE: return c->trueType;
    // A capability not handled here gives the same -1 as an unknown device.
    default: return -1;
    }
}

}  // namespace platform::print
