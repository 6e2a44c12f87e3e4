// The default toolbar configuration: BARS.INI with the main window's five bar sets (one per
// working mode and the floating views' "SubView") and every function the window drives by
// name, the symbol palette bar "Symbols" (its edit button) at the end of CAPTURE's set, and the button
// bitmap BARS16.BMP it names, each glyph drawn here pixel by pixel.
// make_runhome writes both into the program's databases folder; tests write them where
// their toolbar library looks.
#pragma once

#include <string>

namespace BARSGEN {

// The configuration file's text (CR LF line ends).
std::string DefaultBarsIni();
// The bitmap strip's file name, as IconSet0 names it.
inline constexpr const char* kBitmapFile = "BARS16.BMP";
// The size of one glyph in the strip.
inline constexpr int kGlyphWidth = 16;
inline constexpr int kGlyphHeight = 15;
// The number of glyphs in the strip.
int GlyphCount();

// BARS.INI and the bitmap strip written into the folder (which must exist); false, with the
// reason, when a file could not be written.
bool WriteDefaultToolbars(const std::string& folder, std::string* error = nullptr);

}  // namespace BARSGEN
