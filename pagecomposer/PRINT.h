// Printing the view's page on the default printer (the view's Print, BufferedPrint and
// PseudoRenderScale live in PRINT.cpp), and the printer's paper checks the page uses.
#pragma once

#include <string_view>

#include "orbel/DXFORM.h"

namespace pagecomposer {

// The name of the print job and of the PDF it becomes.
inline constexpr const char* kPrintJobName = "OrbelGIS Pageshow";

// Whether the printer offers the paper number in the orientation: a landscape page needs a
// printer that turns, and the number must be in its list of papers.
bool PrinterSupportsPaper(std::string_view device, std::string_view port, int paper, bool portrait);

// 0 when the printer takes a page of that size (millimetres) in the orientation; else the
// sum of 4 (length below the least), 8 (above the largest), 1 (width below) and 2 (above).
int CheckPaperExtent(std::string_view device, std::string_view port, double width, double height, bool portrait);

// The paper's width and length on the printer in tenths of a millimetre, truncated: landscape
// turns the page, so its width becomes the length.
void PaperTenths(double width, double height, bool portrait, int* tenthsWidth, int* tenthsLength);

// The view's transform on a printer of that resolution: paper (0, 0) at the sheet's
// lower-left corner, device (0, 0) at the printable part's upper-left corner, which lies
// offsetX and offsetY device pixels from the sheet's corner.
clsViewTransform PrinterTransform(double pageHeight, int dpiX, int dpiY, int offsetX, int offsetY);

}  // namespace pagecomposer
