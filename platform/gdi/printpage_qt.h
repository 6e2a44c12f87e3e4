// What a printer device context draws on: the painter of the page being printed, which the
// print job (platform/print) opens at StartPage and closes at EndPage. For platform/ only.
#pragma once

class QPainter;

namespace platform::gdi {

class PrintSurface {
public:
    virtual ~PrintSurface() = default;
    // The page being drawn, in device pixels from the printable part's corner; null between
    // pages, when drawing lands nowhere.
    virtual QPainter* pagePainter() = 0;
};

}  // namespace platform::gdi
