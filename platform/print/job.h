// Print jobs: CreateDC answers a printer device context (platform/gdi's DeviceContext of the
// printer kind) configured by a settings record, and the job calls run on it. The built-in
// "Orbel PDF" writes each job as a PDF file; a CUPS printer prints through the system.
// Failures answer <= 0 with their cause in sys::GetLastError: ERROR_ACCESS_DENIED for an
// output that cannot be written, ERROR_INVALID_PRINTER_NAME for a printer gone,
// ERROR_PRINT_CANCELLED when the print target refuses the job.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi/dc.h"
#include "platform/print/devmode.h"
#include "platform/print/export.h"

namespace platform::print {

inline constexpr int SP_ERROR = -1;
inline constexpr int NEXTBAND = 3;

struct PLATFORM_PRINT_API DOCINFO {
    int cbSize = sizeof(DOCINFO);
    const char* lpszDocName = nullptr;
    // A file to print to instead of the printer's own place (the PDF printer's folder).
    const char* lpszOutput = nullptr;
    const char* lpszDatatype = nullptr;
    std::uint32_t fwType = 0;
};

// A printer device context for a listed printer (an empty device: the default printer), in
// its current settings with the fields settings names merged over them (not stored); null
// for a printer not listed. The driver and the port are not consulted.
PLATFORM_PRINT_API std::unique_ptr<gdi::DeviceContext> CreateDC(std::string_view driver, std::string_view device,
                                                                std::string_view port, const DEVMODE* settings);

// The job's number (> 0), or <= 0 when it cannot start; a second StartDoc before EndDoc fails.
PLATFORM_PRINT_API int StartDoc(gdi::DeviceContext& dc, const DOCINFO& info);
PLATFORM_PRINT_API int StartPage(gdi::DeviceContext& dc);
PLATFORM_PRINT_API int EndPage(gdi::DeviceContext& dc);
// Finishes the job: the PDF printer's file appears whole, under its final name, only now.
PLATFORM_PRINT_API int EndDoc(gdi::DeviceContext& dc);
// Drops the job; nothing of it is left.
PLATFORM_PRINT_API int AbortDoc(gdi::DeviceContext& dc);
// No escape is supported: NEXTBAND and every other answer SP_ERROR (pages are never banded).
PLATFORM_PRINT_API int Escape(gdi::DeviceContext& dc, int escape, int inCount, const void* in, void* out);

// The file the PDF printer's last finished job on this thread went to (tests and callers that
// show it).
PLATFORM_PRINT_API std::string lastPdfFile();

// What a CUPS printer's job is sent with.
struct PLATFORM_PRINT_API JobSettings {
    std::string printer;
    std::string docName;
    int copies = 1;
    bool collate = false;
    short paperSize = DMPAPER_A4;
    int paperWidth = 0;   // tenths of a millimetre, portrait
    int paperLength = 0;
    bool landscape = false;
    int pages = 0;  // at the end of the job
    friend bool operator==(const JobSettings&, const JobSettings&) = default;
};

// Stands in for the system's printing of CUPS jobs (tests: no CUPS server). begin answers
// false to cancel the job; end is told how it went (the pages printed, or aborted).
class PLATFORM_PRINT_API PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual bool begin(const JobSettings& job) = 0;
    virtual void end(const JobSettings& job, bool finished) = 0;
};
// Installs a target (null: the system again) and answers the one it replaces.
PLATFORM_PRINT_API std::unique_ptr<PrintTarget> installPrintTarget(std::unique_ptr<PrintTarget> target);

}  // namespace platform::print
