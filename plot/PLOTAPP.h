// The plot programs' runs: the viewer and the designer (one window over the plot control)
// and the command-line print program. Each main records its arguments and hands over here.
#pragma once

#include <cstdio>
#include <string>

#include "pagecomposer/PCLIB.h"

namespace plot {

// Registers the plot control's module, the structured reader's and the form controls' that the
// program was built with; false, with the reason, when one cannot be loaded or registered.
bool RegisterPlotModules(std::string* error);

// The print result's name ("prOK"); "PrintResult <n>" for a value without one.
std::string PrintResultName(pagecomposer::PrintResult result);

// The viewer (vmPreview) or the designer (vmDesign): parses Command(), shows the window on
// the template and runs until it is closed; with --screenshot writes the window's picture
// after its first complete paint, prints the file's path and ends. 3 for a bad argument
// (with the usage line), 1 when the plot control cannot be started.
int RunViewer(int& argc, char** argv, pagecomposer::ViewMode mode, const char* title);

// The exit codes of the print program.
inline constexpr int kSpoolPrinted = 0, kSpoolStartFailed = 1, kSpoolUnreadable = 2, kSpoolBadArgument = 3,
                     kSpoolPrintFailed = 4;
// The print program: parses Command(), opens the template in a window never shown, gives its
// view frames the scale and the centre, fits them to their areas with /FIT, prints one copy.
// /LOG writes a line a step to `log`; failures go to `errors`.
int RunPagespool(int& argc, char** argv, std::FILE* log, std::FILE* errors);

}  // namespace plot
