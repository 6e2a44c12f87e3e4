#include "platform/win/display.h"

namespace platform::win {

namespace {

// Installed at start-up and read on the UI thread.
std::unique_ptr<DisplaySource>& installed() {
    static std::unique_ptr<DisplaySource> source;
    return source;
}

}  // namespace

std::unique_ptr<DisplaySource> installDisplaySource(std::unique_ptr<DisplaySource> source) {
    installed().swap(source);
    return source;
}

DisplayProfile displayProfile() {
    const DisplayProfile fixed;
    if (!installed()) return fixed;
    DisplayProfile p = installed()->profile();
    // The engine divides by these: a source that cannot tell never yields zero.
    if (p.widthPixels <= 0) p.widthPixels = fixed.widthPixels;
    if (p.heightPixels <= 0) p.heightPixels = fixed.heightPixels;
    if (p.dpiX <= 0) p.dpiX = fixed.dpiX;
    if (p.dpiY <= 0) p.dpiY = fixed.dpiY;
    return p;
}

}  // namespace platform::win
