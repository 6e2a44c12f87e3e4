/*
 * Prints the view's single page as one job on the default printer. PrintPage opens the printer,
 * checks the page's paper against what the driver offers, merges its settings into the driver's
 * DEVMODE, starts the job and hands the device context to DrawForPrinter. That method borrows the
 * screen's drawing path: it swaps the view's transform, mode and printing flag, calls DrawView,
 * then puts them back. The paper helpers work in tenths of a millimetre, the unit of the driver's
 * extents and of the DEVMODE sizes, so limits and request compare directly.
 */
#include "pagecomposer/PRINT.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/PAGE.h"
#include "pagecomposer/PAGESHOW.h"
#include "pagecomposer/PCCONTROL.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer.h"
#include "platform/print/devmode.h"
#include "platform/print/job.h"
#include "platform/print/printers.h"
#include "platform/sys/lasterror.h"
#include "platform/ui/prompter.h"

using namespace platform::com;
namespace gdi = platform::gdi;
namespace print = platform::print;
namespace win = platform::win;

namespace pagecomposer {
namespace {

clsDPoint PrintOrigin(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// Tenths of a millimetre, truncated; a size that is no number or beyond any paper is kept
// within the integers, so a page read from an outside file cannot overflow the cast.
int PrintTenths(double millimetres) {
    // Clamping does not remove a NaN, and converting one to int is undefined, so non-finite sizes
    // leave here as 0.
    if (!std::isfinite(millimetres)) return 0;
    // The bound of 1e9 fits a 32-bit int. 148.56 mm becomes 1485.6 and is cut to 1485.
    return static_cast<int>(std::clamp(millimetres * 10.0, -1e9, 1e9));
}

// The low and high 16-bit halves of a packed extent, as the driver gives them.
void PackedHalves(long packed, int* low, int* high) {
    // The value goes through unsigned bits so that the shift brings in no sign; each half then
    // gets its own sign back. 0x0B9A0834 gives low 2100 and high 2970, while -1 gives -1 twice.
    const auto bits = static_cast<std::uint32_t>(packed);
    *low = static_cast<std::int16_t>(bits & 0xFFFF);
    *high = static_cast<std::int16_t>(bits >> 16);
}

// Closes the printer handle whichever way Print leaves.
struct OpenedPrinter {
    // 0 means not opened, and the destructor then closes nothing.
    print::PrinterHandle handle = 0;
    ~OpenedPrinter() {
        if (handle) print::ClosePrinter(handle);
    }
};

std::string StartDocFailure(std::uint32_t error) {
    char text[160];
    if (error == platform::sys::ERROR_PRINT_CANCELLED)
        std::snprintf(text, sizeof text, "%s%ld: %s", "StartDoc failed:\nError ", static_cast<long>(error),
                      "'Your file waiting to be printed was deleted'");
    else
        std::snprintf(text, sizeof text, "%s%ld", "StartDoc failed:\nError ", static_cast<long>(error));
    return text;
}

}  // namespace

bool PrinterSupportsPaper(std::string_view device, std::string_view port, int paper, bool portrait) {
    // Orientation is asked for landscape alone; an answer of 0 means the driver cannot turn the
    // page.
    if (!portrait && print::DeviceCapabilities(device, port, print::DC_ORIENTATION, nullptr) == 0) return false;
    // Asked twice: with a null buffer the driver answers the number of papers, then it fills a
    // buffer of that size. A second answer that differs from the first counts as unsupported.
    const long count = print::DeviceCapabilities(device, port, print::DC_PAPERS, nullptr);
    if (count <= 0) return false;
    std::vector<std::uint16_t> papers(static_cast<std::size_t>(count));
    if (print::DeviceCapabilities(device, port, print::DC_PAPERS, papers.data()) != count) return false;
    return std::find(papers.begin(), papers.end(), static_cast<std::uint16_t>(paper)) != papers.end();
}

// A landscape page 297 wide and 210 high gives width 2100 and length 2970, the sheet as it is fed.
void PaperTenths(double width, double height, bool portrait, int* tenthsWidth, int* tenthsLength) {
    *tenthsWidth = PrintTenths(portrait ? width : height);
    *tenthsLength = PrintTenths(portrait ? height : width);
}

int CheckPaperExtent(std::string_view device, std::string_view port, double width, double height, bool portrait) {
    int paperWidth = 0, paperLength = 0;
    PaperTenths(width, height, portrait, &paperWidth, &paperLength);
    int minWidth = 0, minLength = 0, maxWidth = 0, maxLength = 0;
    PackedHalves(print::DeviceCapabilities(device, port, print::DC_MINEXTENT, nullptr), &minWidth, &minLength);
    PackedHalves(print::DeviceCapabilities(device, port, print::DC_MAXEXTENT, nullptr), &maxWidth, &maxLength);
    int result = 0;
    // Sizes equal to a limit pass. With a maximum of 2160 by 3560, a portrait page of 297 x 420 mm
    // is 2970 by 4200: 8 for the length plus 2 for the width gives 10.
    if (paperLength < minLength) result += 4;
    else if (paperLength > maxLength) result += 8;
    if (paperWidth < minWidth) result += 1;
    else if (paperWidth > maxWidth) result += 2;
    return result;
}

clsViewTransform PrinterTransform(double pageHeight, int dpiX, int dpiY, int offsetX, int offsetY) {
    clsViewTransform transform;
    // A resolution of zero or less counts as 600 dpi, which keeps the divisions below defined.
    const double perMmX = (dpiX > 0 ? dpiX : 600) / 25.4, perMmY = (dpiY > 0 ? dpiY : 600) / 25.4;
    // The y size is negative because paper y grows upwards and device y downwards.
    transform.SetUnitSizes(perMmX, -perMmY);
    transform.SetScale(1.0);
    // At 600 dpi a millimetre is about 23.62 pixels, so offsets of 100 pixels on a 297 mm high
    // page put device (0, 0) at about paper (4.23, 292.77).
    transform.SetOrigin(PrintOrigin(offsetX / perMmX, pageHeight - offsetY / perMmY));
    return transform;
}

// ---- the view's printing members ----

HRESULT clsPlotView::put_BufferedPrint(VARIANT_BOOL value) {
    // While this is set, PrintPage answers prError before it touches the printer.
    m_bBufferedPrint = value != 0;
    return S_OK;
}

HRESULT clsPlotView::put_PseudoRenderScale(double value) {
    // The value is kept whole, but the graphics receive it truncated: 2500.9 reaches them as 2500.
    m_dPseudoRenderScale = value;
    // Truncated as a long would be; a value no long holds gives no scale rather than an
    // undefined conversion.
    std::int32_t scale = 0;
    if (std::isfinite(value) && std::fabs(value) < 2147483648.0) scale = static_cast<std::int32_t>(value);
    if (clsGraphicList* graphics = m_pTemplate->GetGraphics())
        for (std::int32_t i = 0; i < graphics->GetCount(); ++i)
            if (clsGraphic* graphic = graphics->At(i)) graphic->ApplyDefaultScale(scale);
    return S_OK;
}

void clsPlotView::DrawForPrinter(gdi::DeviceContext& dc, bool banding) {
    clsPage* page = m_pTemplate->GetPage();
    if (!page) return;
    // DrawView reads the view's own state, so what is replaced here must be restored before the
    // screen is drawn again.
    const clsViewTransform saved = m_Transform;
    m_Transform = PrinterTransform(page->GetPaperHeight(), dc.GetDeviceCaps(gdi::LOGPIXELSX),
                                   dc.GetDeviceCaps(gdi::LOGPIXELSY), dc.GetDeviceCaps(gdi::PHYSICALOFFSETX),
                                   dc.GetDeviceCaps(gdi::PHYSICALOFFSETY));
    SetPrinting(true);
    const ViewMode mode = m_nViewMode;
    m_nViewMode = vmPrint;
    bool complete = false;
    if (banding) {
        // Asked, though no printer of the platform offers bands: the first answer ends it.
        for (;;) {
            win::RECT band{};
            // An answer of zero or less leaves complete false, and the page is then drawn whole
            // below. An empty band means that the bands have covered the page.
            if (print::Escape(dc, print::NEXTBAND, 0, nullptr, &band) <= 0) break;
            if (band.left >= band.right || band.top >= band.bottom) {
                complete = true;
                break;
            }
            DrawView(dc, &band);
        }
    }
    if (!complete && print::StartPage(dc) > 0) DrawView(dc, nullptr);
    m_nViewMode = mode;
    SetPrinting(false);
    m_Transform = saved;
}

HRESULT clsPlotView::Print(std::int16_t copies, PrintResult* out) {
    // The outcome of printing travels in out; the HRESULT is S_OK even when the job failed.
    if (!out) return E_POINTER;
    *out = PrintPage(copies);
    return S_OK;
}

PrintResult clsPlotView::PrintPage(std::int16_t copies) {
    clsPage* page = m_pTemplate->GetPage();
    if (!page) return prNothingToDo;
    if (m_bBufferedPrint) return prError;

    const print::PrinterRecord printer = print::defaultPrinter();
    const std::string& device = printer.deviceName;
    OpenedPrinter handle;
    if (!print::OpenPrinter(device, &handle.handle, nullptr) || !handle.handle) return prFailedPrinterOpen;
    bool banding = false;
    // An information context is enough to read capabilities; without one the page is drawn
    // unbanded.
    if (auto info = gdi::CreateIC(printer.driverName, device))
        banding = (info->GetDeviceCaps(gdi::RASTERCAPS) & gdi::RC_BANDING) != 0;
    // Stays so unless the driver both supplies its settings and accepts the merged ones. Printing
    // goes on regardless, so a printed page can still report prPartialConfig.
    PrintResult result = prPartialConfig;

    const win::HWND window = HostWindow();
    // Mode 0 asks for the size of the driver's settings; a negative answer is a failure.
    if (print::DocumentProperties(window, handle.handle, device, nullptr, nullptr, 0) < 0) return prError;
    print::DEVMODE settings;
    // CreateDC receives this structure even when the driver fills in nothing.
    std::memset(static_cast<void*>(&settings), 0, sizeof settings);
    if (print::DocumentProperties(window, handle.handle, device, &settings, nullptr, print::DM_OUT_BUFFER) ==
        print::IDOK) {
        // dmFields tells the driver which members to take, so after this reset just the ones
        // marked below count as changes.
        settings.dmFields = 0;
        // Zero or a negative count leaves the driver's own number of copies.
        if (copies > 0) {
            settings.dmCopies = copies;
            settings.dmCollate = print::DMCOLLATE_TRUE;
            settings.dmFields |= print::DM_COPIES | print::DM_COLLATE;
        }
        const bool portrait = page->IsPortrait();
        const int paper = page->GetPaperType();
        const double width = page->GetPaperWidth(), height = page->GetPaperHeight();
        bool userPaper = paper == print::DMPAPER_USER;
        if (userPaper) {
            if (!PrinterSupportsPaper(device, printer.port, print::DMPAPER_USER, portrait))
                return prUserDefinedPaperNotSupported;
            if (CheckPaperExtent(device, printer.port, width, height, portrait) != 0) return prExtentOutsideLimits;
        } else if (!PrinterSupportsPaper(device, printer.port, paper, portrait)) {
            // A paper number missing from the printer's list is still printed as a user-defined
            // size, provided its measurements lie within the limits.
            if (CheckPaperExtent(device, printer.port, width, height, portrait) != 0) return prExtentOutsideLimits;
            userPaper = true;
        }
        settings.dmOrientation = portrait ? print::DMORIENT_PORTRAIT : print::DMORIENT_LANDSCAPE;
        settings.dmFields |= print::DM_ORIENTATION | print::DM_PAPERSIZE;
        if (userPaper) {
            int tenthsWidth = 0, tenthsLength = 0;
            PaperTenths(width, height, portrait, &tenthsWidth, &tenthsLength);
            settings.dmPaperSize = print::DMPAPER_USER;
            settings.dmPaperLength = static_cast<short>(tenthsLength);  // within the limits checked
            settings.dmPaperWidth = static_cast<short>(tenthsWidth);
            settings.dmFields |= print::DM_PAPERLENGTH | print::DM_PAPERWIDTH;
        } else {
            settings.dmPaperSize = static_cast<short>(paper);
        }
        const long trueType = print::DeviceCapabilities(device, printer.port, print::DC_TRUETYPE, nullptr);
        if (trueType > 0) {
            short option = 0;
            // The first way the driver offers wins, in the order download, bitmap, substitution;
            // with none of them its default stays.
            if (trueType & print::DCTT_DOWNLOAD) option = print::DMTT_DOWNLOAD;
            else if (trueType & print::DCTT_BITMAP) option = print::DMTT_BITMAP;
            else if (trueType & print::DCTT_SUBDEV) option = print::DMTT_SUBDEV;
            if (option) {
                settings.dmTTOption = option;
                settings.dmFields |= print::DM_TTOPTION;
            }
        }
        // The same structure serves as input and output, so it ends up holding the settings as the
        // driver adjusted them.
        if (print::DocumentProperties(window, handle.handle, device, &settings, &settings,
                                      print::DM_IN_BUFFER | print::DM_OUT_BUFFER) == print::IDOK)
            result = prOK;
    }
    std::unique_ptr<gdi::DeviceContext> dc = print::CreateDC(printer.driverName, device, printer.port, &settings);

    // Before the job starts, so a job that cannot start still leaves the new translations.
    TranslateMetaTexts();

    print::DOCINFO info;
    info.lpszDocName = kPrintJobName;
    if (!dc || print::StartDoc(*dc, info) <= 0) {
        // Read before the message box, whose own calls could replace the last error. Without a
        // device context a fixed code is reported instead.
        const std::uint32_t error = dc ? platform::sys::GetLastError() : platform::sys::ERROR_INVALID_PRINTER_NAME;
        platform::ui::messageBox(StartDocFailure(error), "Printing Error",
                                 platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
        result = prError;
    } else {
        DrawForPrinter(*dc, banding);
        // Closes the page that DrawForPrinter began; the job ends after it.
        print::EndPage(*dc);
        print::EndDoc(*dc);
    }
    // Released before the printer handle, which closes on return.
    dc.reset();
    InvalidateAll();
    return result;
}

}  // namespace pagecomposer
