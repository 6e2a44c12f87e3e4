// The plot programs' command lines: the text Command() gives read back into its arguments,
// and the viewer's and the print program's options read from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plot {

// The arguments of a command text: blanks outside double quotes separate them; a quoted run
// belongs to the argument it stands in (an empty pair is an empty argument) and a doubled
// quote inside it is one quote; a quote left open runs to the end.
std::vector<std::string> SplitCommand(const std::string& command);

// What the viewer and the designer take: a template (or "/D": ask for one), "/C" copies, "/M"
// and "USER=name", "/N" or "/NOSPLASH", "/S" scale, "--screenshot <file>".
struct PageshowOptions {
    std::string templatePath;
    bool askTemplate = false;
    std::int16_t copies = 1;
    std::string userName;
    double scale = 0;  // 0: none given
    std::string screenshot;
};
// Switches compare without case; a switch without its value, or a value that is not a number
// where one is wanted, is a bad argument (false, with the reason).
bool ParsePageshowArguments(const std::vector<std::string>& words, PageshowOptions& options, std::string* error);

// What the print program takes: TEMPLATE [SCALE [X Y]] [/FIT] [/LOG].
struct PagespoolOptions {
    std::string templatePath;
    std::optional<double> scale;  // a denominator
    std::optional<double> centreX, centreY;  // east and north in metres
    bool fit = false;
    bool log = false;
};
inline constexpr const char* kPagespoolUsage = "usage: pagespool TEMPLATE [SCALE [X Y]] [/FIT] [/LOG]";
bool ParsePagespoolArguments(const std::vector<std::string>& words, PagespoolOptions& options, std::string* error);

}  // namespace plot
