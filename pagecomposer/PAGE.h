// The page of a plot template: paper type, size (turned for landscape), orientation, colour
// and margins, with its notifier, and the PlotPage automation object over it. Paper tables,
// margin clamping and drawing come with the page's own work; a new page is A4 portrait.
#pragma once

#include <cstdint>

#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"

namespace pagecomposer {

inline constexpr std::int32_t ntPageChanged = 0xB0001;
inline constexpr std::int32_t ntPaperChanged = 0xB0002;

class clsPage {
public:
    clsPage() = default;
    virtual ~clsPage() { m_Live.Clear(); }
    clsPage(const clsPage&) = delete;
    clsPage& operator=(const clsPage&) = delete;

    // The sheet: origin (0, 0), the paper's width and height.
    void GetExtent(Rectangle* out) const { *out = Rectangle(0.0, 0.0, m_dWidth, m_dHeight); }
    double GetPaperWidth() const { return m_dWidth; }
    double GetPaperHeight() const { return m_dHeight; }
    std::uint16_t GetPaperType() const { return m_nPaperType; }
    bool IsPortrait() const { return m_bPortrait; }
    std::uint32_t GetPaperColour() const { return m_nPaperColour; }
    bool GetShowMargins() const { return m_bShowMargins; }

    clsNotifier& GetNotifier() { return m_Notifier; }
    clsLiveToken& GetLiveToken() { return m_Live; }

private:
    std::uint16_t m_nPaperType = 9;  // A4
    double m_dWidth = 210.0;
    double m_dHeight = 297.0;
    bool m_bPortrait = true;
    std::uint32_t m_nPaperColour = 0xFFFFFF;
    bool m_bShowMargins = true;
    double m_dMargins[4] = {20.0, 20.0, 20.0, 20.0};  // left, right, top, bottom
    clsNotifier m_Notifier;
    clsLiveToken m_Live;
};

// A new PlotPage over the page (one reference). Once the page is gone every member answers
// E_FAIL.
IPlotPage* MakePlotPage(clsPage* page);

}  // namespace pagecomposer
