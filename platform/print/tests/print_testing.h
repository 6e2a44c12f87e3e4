// Shared by the printing tests: a fixed system printer list for one case, a file's text, a
// command's output and a printed word's place.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/devmode.h"
#include "platform/print/printers.h"

namespace printtest {

// The system's part answered by a fixed list (with what some of its printers offer) while
// the case runs.
class InstalledPrinters {
public:
    explicit InstalledPrinters(std::vector<platform::print::PrinterRecord> list,
                               std::vector<std::pair<std::string, platform::print::PrinterCapabilities>> offers = {}) {
        auto source = std::make_unique<platform::print::FixedPrinters>(std::move(list));
        for (const auto& [name, c] : offers) source->offer(name, c);
        previous_ = platform::print::installPrinterSource(std::move(source));
    }
    ~InstalledPrinters() { platform::print::installPrinterSource(std::move(previous_)); }

private:
    std::unique_ptr<platform::print::PrinterSource> previous_;
};

// What a shell command writes on its standard output (and error).
inline std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// A text quoted for the shell.
inline std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// A CUPS-like printer that offers A4 and Letter only, no landscape, user paper within
// 100-2159 x 100-3556 tenths of a millimetre.
inline platform::print::PrinterCapabilities officePrinter() {
    platform::print::PrinterCapabilities c;
    c.papers = {platform::print::DMPAPER_A4, platform::print::DMPAPER_LETTER};
    c.landscape = false;
    c.minWidth = 100;
    c.minLength = 100;
    c.maxWidth = 2159;
    c.maxLength = 3556;
    return c;
}

// Where pdftotext -bbox finds the first word of that text on the first page, in points from
// the sheet's upper-left corner; a negative xMin when the word is not there.
struct WordBox {
    double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};
inline WordBox wordBox(const std::string& pdf, const std::string& word) {
    const std::string html = commandOutput("pdftotext -bbox -f 1 -l 1 " + quoted(pdf) + " -");
    const std::string end = ">" + word + "</word>";
    const auto at = html.find(end);
    if (at == std::string::npos) return {};
    const auto start = html.rfind("<word", at);
    if (start == std::string::npos) return {};
    const std::string tag = html.substr(start, at - start);
    const auto number = [&](const char* name) {
        const auto p = tag.find(std::string(name) + "=\"");
        return p == std::string::npos ? -1.0 : std::strtod(tag.c_str() + p + std::string(name).size() + 2, nullptr);
    };
    return {number("xMin"), number("yMin"), number("xMax"), number("yMax")};
}

}  // namespace printtest

#include <QGuiApplication>

namespace printtest {

// The GUI application the PDF writer and the text's fonts need, made once for the program.
inline void ensureGuiApplication() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "platform_print_tests";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // kept to the end: fonts and writers outlive the cases
}

}  // namespace printtest
