// Printer settings and capabilities: the settings record (DEVMODE) with the fields a
// program asks for, the printer handles of OpenPrinter, DocumentProperties over each
// printer's current settings (PRINTERS.INI of the data folder, one section a device name)
// and DeviceCapabilities. The paper numbers are the DMPAPER ones, 1-68 and DMPAPER_USER;
// lengths are in tenths of a millimetre.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/export.h"
#include "platform/print/printers.h"

namespace platform::print {

// dmFields
inline constexpr std::uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr std::uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr std::uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr std::uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr std::uint32_t DM_COPIES = 0x00000100;
inline constexpr std::uint32_t DM_TTOPTION = 0x00004000;
inline constexpr std::uint32_t DM_COLLATE = 0x00008000;

inline constexpr short DMORIENT_PORTRAIT = 1;
inline constexpr short DMORIENT_LANDSCAPE = 2;
inline constexpr short DMPAPER_LETTER = 1;
inline constexpr short DMPAPER_A4 = 9;
inline constexpr short DMPAPER_USER = 256;
inline constexpr short DMCOLLATE_FALSE = 0;
inline constexpr short DMCOLLATE_TRUE = 1;
inline constexpr short DMTT_BITMAP = 1;
inline constexpr short DMTT_DOWNLOAD = 2;
inline constexpr short DMTT_SUBDEV = 3;
inline constexpr short DMTT_DOWNLOAD_OUTLINE = 4;

// DocumentProperties modes
inline constexpr std::uint32_t DM_UPDATE = 1;
inline constexpr std::uint32_t DM_OUT_BUFFER = 2;
inline constexpr std::uint32_t DM_IN_PROMPT = 4;
inline constexpr std::uint32_t DM_IN_BUFFER = 8;
inline constexpr long IDOK = 1;

// DeviceCapabilities
inline constexpr int DC_PAPERS = 2;
inline constexpr int DC_MINEXTENT = 4;
inline constexpr int DC_MAXEXTENT = 5;
inline constexpr int DC_ORIENTATION = 17;
inline constexpr int DC_TRUETYPE = 28;
inline constexpr long DCTT_BITMAP = 1;
inline constexpr long DCTT_DOWNLOAD = 2;
inline constexpr long DCTT_SUBDEV = 4;

inline constexpr int CCHDEVICENAME = 32;

struct PLATFORM_PRINT_API DEVMODE {
    char dmDeviceName[CCHDEVICENAME] = {};
    std::uint16_t dmSpecVersion = 0x0401;
    std::uint16_t dmDriverVersion = 0;
    std::uint16_t dmSize = sizeof(DEVMODE);
    std::uint16_t dmDriverExtra = 0;
    std::uint32_t dmFields = 0;
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = DMPAPER_A4;
    short dmPaperLength = 0;  // tenths of a millimetre
    short dmPaperWidth = 0;
    short dmScale = 100;
    short dmCopies = 1;
    short dmDefaultSource = 0;
    short dmPrintQuality = 0;
    short dmColor = 0;
    short dmDuplex = 0;
    short dmYResolution = 0;
    short dmTTOption = DMTT_DOWNLOAD;
    short dmCollate = DMCOLLATE_FALSE;
    friend bool operator==(const DEVMODE&, const DEVMODE&) = default;
};

// What a printer offers: its DMPAPER numbers, whether it prints landscape, the smallest and
// largest paper it takes (tenths of a millimetre, width by length) and its DCTT_ flags.
struct PLATFORM_PRINT_API PrinterCapabilities {
    std::vector<short> papers;
    bool landscape = true;
    int minWidth = 100, minLength = 100;
    int maxWidth = 32767, maxLength = 32767;
    long trueType = DCTT_DOWNLOAD;
};

// A standard paper: its DMPAPER number, name and portrait size in tenths of a millimetre.
struct PLATFORM_PRINT_API PaperSize {
    short number = 0;
    std::string name;
    int width = 0;
    int length = 0;
};
// The paper of a DMPAPER number the page-size table knows, none for others (256 included).
PLATFORM_PRINT_API std::optional<PaperSize> standardPaper(int number);
// The name a paper goes by in a list: the standard name, "User-defined" for 256.
PLATFORM_PRINT_API std::string paperName(int number);

// What the printer of that device name offers: the installed source's answer, the system's
// (CUPS) for its printers, the built-in printer's for the others. None for a printer not
// listed.
PLATFORM_PRINT_API std::optional<PrinterCapabilities> printerCapabilities(std::string_view device);

// The current settings of a listed printer (PRINTERS.INI, else A4 portrait, one copy); none
// for a printer not listed. Values the printer does not take are left at the default.
PLATFORM_PRINT_API std::optional<DEVMODE> currentSettings(std::string_view device);
// Checks the fields of `in` named by its dmFields against the printer and, when it takes
// each, stores the merge as the printer's current settings (written whole, atomically).
// Answers the merge, or none with the settings unchanged.
PLATFORM_PRINT_API std::optional<DEVMODE> mergeSettings(std::string_view device, const DEVMODE& in);
// Whether the printer takes the fields of `in` its dmFields names (nothing is stored), so a
// refused merge can be told from one that could not be written.
PLATFORM_PRINT_API bool settingsTaken(std::string_view device, const DEVMODE& in);

// How far the printable part lies from the sheet's upper-left corner, in tenths of a
// millimetre: OffsetX and OffsetY of the printer's section of PRINTERS.INI. A printer whose
// page the platform makes (the PDF printer, a printer the system cannot describe) keeps that
// margin clear on each side of the sheet; a CUPS printer reports its own. A value missing,
// negative or no number reads 0; 0 for a printer not listed.
struct PLATFORM_PRINT_API PrintableOffset {
    int x = 0;
    int y = 0;
    friend bool operator==(const PrintableOffset&, const PrintableOffset&) = default;
};
PLATFORM_PRINT_API PrintableOffset printableOffset(std::string_view device);

using PrinterHandle = std::uintptr_t;
// A handle to a listed printer (0 with *printer 0 for one that is not), closed by ClosePrinter.
PLATFORM_PRINT_API bool OpenPrinter(std::string_view device, PrinterHandle* printer, const void* defaults);
PLATFORM_PRINT_API bool ClosePrinter(PrinterHandle printer);

// Mode 0: the size of the record. DM_OUT_BUFFER: the printer's current settings into out.
// DM_IN_BUFFER | DM_OUT_BUFFER: in's named fields merged (mergeSettings), IDOK when the
// printer takes each, else -1 with the settings and out unchanged. The printer is the
// handle's, else the device name's; -1 for neither. The window is not used (no prompt).
PLATFORM_PRINT_API long DocumentProperties(std::uint32_t window, PrinterHandle printer, std::string_view device,
                                           DEVMODE* out, const DEVMODE* in, std::uint32_t mode);

// DC_PAPERS: the number of papers, written to out (std::uint16_t each) when it is given;
// DC_ORIENTATION: 90 when the printer prints landscape, else 0; DC_MINEXTENT, DC_MAXEXTENT:
// width in the low and length in the high 16 bits of the answer;
// DC_TRUETYPE: the DCTT_ flags. -1 for another capability or a printer not listed.
PLATFORM_PRINT_API long DeviceCapabilities(std::string_view device, std::string_view port, int capability,
                                           void* out);

}  // namespace platform::print
