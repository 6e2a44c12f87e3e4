/*
 * Shows the file, colour, font and printer dialogs through ui::prompter. The Show methods fill a
 * request from the control's fields and wait for the answer. For files, colours and fonts the
 * result goes back into those fields; for printers it goes to the default device in the profile
 * and to the printer's settings. A cancelled dialog changes none of these, and raises CdlCancel if
 * cancelError_ is set.
 */
#include "platform/forms/commondialog.h"

#include <QColor>

#include <algorithm>

#include "platform/gdi/printer.h"
#include "platform/ini/ini.h"
#include "platform/print/devmode.h"
#include "platform/print/printers.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {
// Both slashes separate, so a mixed path such as C:\data/x.txt splits just before x.txt; npos
// means a bare name.
std::string::size_type lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

// Callers give the default extension as a pattern too ("*.qdf"): only its letters count.
std::string bareExtension(const std::string& ext) {
    // Leading stars and dots are skipped: "*.qdf" and ".qdf" both give "qdf", while "*.*" has
    // nothing else and gives an empty string. An inner dot stays, as in "tar.gz".
    const auto from = ext.find_first_not_of("*.");
    if (from == std::string::npos) return {};
    std::string bare = ext.substr(from);
    // A pattern of any extension ("*.*") names none.
    return bare.find_first_of("*?") == std::string::npos ? bare : std::string();
}

// Red goes into the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023, or
// 0x0080FF.
std::uint32_t bgr(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// Folds only A to Z, whatever the locale; other bytes must match exactly.
bool sameAsciiName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}
}  // namespace

CommonDialog::CommonDialog(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container) {}

void CommonDialog::setMaxFileSize(std::int16_t n) {
    // The size counts the closing NUL, so 1 is the least that can hold even an empty name.
    if (n < 1) vb::raise(vb::err::InvalidProperty);
    maxFileSize_ = n;
}

// Runs a dialog by number, 1 to 5; 0 or 6 raises InvalidProperty.
void CommonDialog::setAction(std::int16_t action) {
    switch (action) {
    case 1: ShowOpen(); return;
    case 2: ShowSave(); return;
    case 3: ShowColor(); return;
    case 4: ShowFont(); return;
    case 5: ShowPrinter(); return;
    default: vb::raise(vb::err::InvalidProperty);
    }
}

void CommonDialog::ShowOpen() { show(false); }

void CommonDialog::ShowSave() { show(true); }

void CommonDialog::show(bool save) {
    ui::FileDialogRequest request;
    request.save = save;
    request.title = dialogTitle_;
    request.filter = filter_;
    // Filters count from 1. A 0 or negative index is sent as 1, without changing the field itself.
    request.filterIndex = filterIndex_ < 1 ? 1 : filterIndex_;
    request.initialFile = fileName_;
    request.initialFolder = initDir_;
    request.flags = static_cast<std::uint32_t>(flags_);
    // With the hide flag set no box is sent, and takeReadOnly below then leaves cdlOFNReadOnly as
    // it was.
    const bool readOnlyBox = !(flags_ & cdlOFNHideReadOnly);
    if (readOnlyBox) request.checks.push_back({"Open as &read-only", (flags_ & cdlOFNReadOnly) != 0});
    const std::string ext = bareExtension(defaultExt_);
    // Only a refused replacement goes round again; every other path returns or raises.
    for (;;) {
        const ui::FileDialogAnswer answer = ui::prompter().fileDialog(request);
        if (answer.cancelled) {
            if (cancelError_) vb::raise(vb::err::CdlCancel);
            return;
        }
        // The box as the user left it, once the dialog's answer stands.
        const auto takeReadOnly = [&] {
            if (readOnlyBox && !answer.checks.empty())
                flags_ = answer.checks.front() ? (flags_ | cdlOFNReadOnly) : (flags_ & ~cdlOFNReadOnly);
        };
        std::string chosen = answer.file;
        // A NUL inside the answer marks a selection of several files. The default extension, the
        // replace question and the file title apply to a single name only.
        const bool several = chosen.find('\0') != std::string::npos;
        if (!several && !ext.empty() && !chosen.empty()) {
            const auto sep = lastSeparator(chosen);
            // The dot is sought in the last part alone: with "txt", /a.b/report becomes
            // /a.b/report.txt though its folder has a dot, and report.old stays. A path that ends
            // in a separator has no name and gets no extension.
            const std::string name = sep == std::string::npos ? chosen : chosen.substr(sep + 1);
            if (!name.empty() && name.find('.') == std::string::npos) chosen += "." + ext;
        }
        // The selection and its closing NUL must fit the buffer the caller sized.
        if (chosen.size() + 1 > static_cast<std::size_t>(maxFileSize_)) {
            // With a size of 260, 259 bytes fit and 260 end up here. The names are emptied before
            // the raise, so that a handler does not find those of an earlier dialog; the read-only
            // choice is kept all the same.
            takeReadOnly();
            fileName_.clear();
            fileTitle_.clear();
            vb::raise(vb::err::CdlBufferTooSmall);
        }
        // Asked after the extension was added, so the question names the very file that would be
        // stored.
        if (save && !several && (flags_ & cdlOFNOverwritePrompt) && !replaceConfirmed(chosen)) {
            // Back to the dialog as the user left it.
            request.initialFile = chosen;
            request.filterIndex = answer.filterIndex;
            // Bounded by both lists, since the answer may hold fewer checks than were sent.
            for (std::size_t i = 0; i < request.checks.size() && i < answer.checks.size(); ++i)
                request.checks[i].checked = answer.checks[i];
            continue;
        }
        // Taken only now: a refused replacement followed by a cancel leaves the flags as they
        // were.
        takeReadOnly();
        fileName_ = chosen;
        if (several) {
            fileTitle_.clear();
        } else {
            const auto sep = lastSeparator(chosen);
            fileTitle_ = sep == std::string::npos ? chosen : chosen.substr(sep + 1);
        }
        filterIndex_ = static_cast<std::int16_t>(answer.filterIndex);
        return;
    }
}

bool CommonDialog::replaceConfirmed(const std::string& path) const {
    sys::FileStatus status;
    // A path whose status cannot be read, such as a file not there yet, needs no question; nor
    // does a folder.
    if (sys::fileStatus(path, status) != 0 || status.isDirectory) return true;
    std::string text = "^1 already exists. Do you want to replace it?";
    // Replaces just the two characters of the mark at the start, so a path that itself holds "^1"
    // is shown as it is.
    text.replace(0, 2, path);
    const std::string caption = dialogTitle_.empty() ? "Save As" : dialogTitle_;
    // No is the default: a stray Enter, or a prompter with no user, keeps the file.
    return ui::messageBox(text, caption, ui::MB_YESNO | ui::MB_ICONEXCLAMATION | ui::MB_DEFBUTTON2) == ui::IDYES;
}

void CommonDialog::ShowColor() {
    ui::ColorDialogRequest request;
    request.title = dialogTitle_;
    request.color = bgr(oleColour(color_));
    request.startFromColor = (flags_ & cdlCCRGBInit) != 0;
    request.customOpen = (flags_ & cdlCCFullOpen) != 0;
    const ui::ColorDialogAnswer answer = ui::prompter().colorDialog(request);
    if (answer.cancelled) {
        if (cancelError_) vb::raise(vb::err::CdlCancel);
        return;
    }
    // Keeps the three colour bytes and clears the top one, so the stored value is a plain colour
    // and not negative.
    color_ = static_cast<std::int32_t>(answer.color & 0x00FFFFFFu);
}

void CommonDialog::setFontSize(double s) {
    // Written as a negation so that NaN, which fails every comparison, is refused too. 2048
    // passes, 0 does not.
    if (!(s > 0 && s <= 2048)) vb::raise(vb::err::InvalidProperty);
    fontSize_ = s;
}

void CommonDialog::ShowFont() {
    ui::FontDialogRequest request;
    request.title = dialogTitle_;
    request.name = fontName_;
    request.size = fontSize_;
    request.bold = fontBold_;
    request.italic = fontItalic_;
    request.underline = fontUnderline_;
    request.strikethru = fontStrikethru_;
    request.color = bgr(oleColour(color_));
    request.screenFonts = (flags_ & cdlCFScreenFonts) != 0;
    request.printerFonts = (flags_ & cdlCFPrinterFonts) != 0;
    request.effects = (flags_ & cdlCFEffects) != 0;
    const ui::FontDialogAnswer answer = ui::prompter().fontDialog(request);
    if (answer.cancelled) {
        if (cancelError_) vb::raise(vb::err::CdlCancel);
        return;
    }
    // An empty name or a size outside setFontSize's range keeps the present one, so an answer
    // cannot bring in a size the setter would refuse.
    if (!answer.name.empty()) fontName_ = answer.name;
    if (answer.size > 0 && answer.size <= 2048) fontSize_ = answer.size;
    fontBold_ = answer.bold;
    fontItalic_ = answer.italic;
    fontUnderline_ = answer.underline;
    fontStrikethru_ = answer.strikethru;
    // Without the effects flag the colour stays as it was, whatever the answer holds.
    if (request.effects) color_ = static_cast<std::int32_t>(answer.color & 0x00FFFFFFu);
}

void CommonDialog::ShowPrinter() {
    // This one list fills the request and resolves the answer. chosen points into it, so it must
    // stay alive and unchanged to the end.
    const std::vector<print::PrinterRecord> listed = print::printers();
    ui::PrinterDialogRequest request;
    request.title = dialogTitle_;
    for (const auto& p : listed) request.printers.push_back(p.deviceName);
    request.current = gdi::defaultPrinterName();
    // Each printer's page as it stands: its papers by name and its current settings.
    for (const auto& p : listed) {
        ui::PrinterPage page;
        if (const auto offered = print::printerCapabilities(p.deviceName)) {
            for (const short number : offered->papers) page.papers.push_back({number, print::paperName(number)});
            page.landscape = offered->landscape;
        }
        if (const auto settings = print::currentSettings(p.deviceName)) {
            page.paper = settings->dmPaperSize;
            page.orientation = settings->dmOrientation;
            page.copies = settings->dmCopies;
        }
        // Pushed even when neither capabilities nor settings were found: pages and printers are
        // matched by position, and a skipped page would shift those after it.
        request.pages.push_back(std::move(page));
    }
    const ui::PrinterDialogAnswer answer = ui::prompter().printerDialog(request);
    const print::PrinterRecord* chosen = nullptr;
    if (!answer.cancelled) {
        for (const auto& p : listed)
            if (p.deviceName == answer.printer) chosen = &p;
        // A second pass, used only if no name matched exactly: "LASER" then finds "Laser", and the
        // first such printer wins. An exact match is preferred even when it stands later in the
        // list.
        for (const auto& p : listed)
            if (!chosen && sameAsciiName(p.deviceName, answer.printer)) chosen = &p;
    }
    // A name the list does not hold chooses nothing.
    if (!chosen) {
        // A cancel and an unknown name end alike, before anything is written.
        if (cancelError_) vb::raise(vb::err::CdlCancel);
        return;
    }
    const std::string device = chosen->deviceName + "," + chosen->driverName + "," + chosen->port;
    // The default device is written first; if that fails, the throw comes before the printer's
    // settings are touched.
    if (!ini::WriteProfileString("windows", "device", device.c_str()))
        throw vb::VbError(vb::err::PathFileAccess, "CommonDialog", "The default printer could not be written to WIN.INI.");
    // The page chosen becomes the printer's current settings (PRINTERS.INI). A page the
    // printer does not take leaves its settings as they were.
    print::DEVMODE page;
    // A value of 0 or less means no choice. Only the fields flagged in dmFields are meant to be
    // merged, so the rest of the printer's settings stay.
    if (answer.paper > 0) {
        page.dmFields |= print::DM_PAPERSIZE;
        page.dmPaperSize = answer.paper;
    }
    if (answer.orientation > 0) {
        page.dmFields |= print::DM_ORIENTATION;
        page.dmOrientation = answer.orientation;
    }
    if (answer.copies > 0) {
        page.dmFields |= print::DM_COPIES;
        // dmCopies is a short: 40000 copies become 32767 instead of overflowing.
        page.dmCopies = static_cast<short>(std::min(answer.copies, 32767));
    }
    // With no field flagged nothing is merged. When the merge fails, settingsTaken tells the two
    // cases apart: a page the printer does not take is passed over quietly, and one it does take
    // means that the write failed.
    if (page.dmFields != 0 && !print::mergeSettings(chosen->deviceName, page) &&
        print::settingsTaken(chosen->deviceName, page))
        throw vb::VbError(vb::err::PathFileAccess, "CommonDialog", "The printer settings could not be written to PRINTERS.INI.");
}

void CommonDialog::copyFrom(const Control& from) {
    // The base part goes first; the cast after it relies on from being a CommonDialog as well.
    Control::copyFrom(from);
    const auto& d = static_cast<const CommonDialog&>(from);
    fileName_ = d.fileName_;
    filter_ = d.filter_;
    filterIndex_ = d.filterIndex_;
    defaultExt_ = d.defaultExt_;
    dialogTitle_ = d.dialogTitle_;
    initDir_ = d.initDir_;
    flags_ = d.flags_;
    cancelError_ = d.cancelError_;
    maxFileSize_ = d.maxFileSize_;
    color_ = d.color_;
    fontName_ = d.fontName_;
    fontSize_ = d.fontSize_;
    fontBold_ = d.fontBold_;
    fontItalic_ = d.fontItalic_;
    fontUnderline_ = d.fontUnderline_;
    fontStrikethru_ = d.fontStrikethru_;
}

const MemberMap& CommonDialog::classMembers() {
    // Built once, at the first call, and chained to Control's table. FileTitle can only be read
    // and Action only set; the Show entries are methods and have neither getter nor putter.
    static const MemberMap table(&Control::classMembers(), {
        {"FileName", getter<&CommonDialog::FileName>, putter<&CommonDialog::setFileName>},
        {"FileTitle", getter<&CommonDialog::FileTitle>},
        {"Filter", getter<&CommonDialog::Filter>, putter<&CommonDialog::setFilter>},
        {"FilterIndex", getter<&CommonDialog::FilterIndex>, putter<&CommonDialog::setFilterIndex>},
        {"DefaultExt", getter<&CommonDialog::DefaultExt>, putter<&CommonDialog::setDefaultExt>},
        {"DialogTitle", getter<&CommonDialog::DialogTitle>, putter<&CommonDialog::setDialogTitle>},
        {"InitDir", getter<&CommonDialog::InitDir>, putter<&CommonDialog::setInitDir>},
        {"Flags", getter<&CommonDialog::Flags>, putter<&CommonDialog::setFlags>},
        {"CancelError", getter<&CommonDialog::CancelError>, putter<&CommonDialog::setCancelError>},
        {"MaxFileSize", getter<&CommonDialog::MaxFileSize>, putter<&CommonDialog::setMaxFileSize>},
        {"Color", getter<&CommonDialog::Color>, putter<&CommonDialog::setColor>},
        {"FontName", getter<&CommonDialog::FontName>, putter<&CommonDialog::setFontName>},
        {"FontSize", getter<&CommonDialog::FontSize>, putter<&CommonDialog::setFontSize>},
        {"FontBold", getter<&CommonDialog::FontBold>, putter<&CommonDialog::setFontBold>},
        {"FontItalic", getter<&CommonDialog::FontItalic>, putter<&CommonDialog::setFontItalic>},
        {"FontUnderline", getter<&CommonDialog::FontUnderline>, putter<&CommonDialog::setFontUnderline>},
        {"FontStrikethru", getter<&CommonDialog::FontStrikethru>, putter<&CommonDialog::setFontStrikethru>},
        {"ShowFont", nullptr, nullptr, method<&CommonDialog::ShowFont>},
        {"Action", nullptr, putter<&CommonDialog::setAction>},
        {"ShowOpen", nullptr, nullptr, method<&CommonDialog::ShowOpen>},
        {"ShowSave", nullptr, nullptr, method<&CommonDialog::ShowSave>},
        {"ShowColor", nullptr, nullptr, method<&CommonDialog::ShowColor>},
        {"ShowPrinter", nullptr, nullptr, method<&CommonDialog::ShowPrinter>},
    });
    return table;
}

}  // namespace platform::forms
