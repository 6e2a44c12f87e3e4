// The page of a plot template: paper type, size (turned for landscape), orientation, colour
// and margins, with its notifier, and the PlotPage automation object over it. Also the
// paper tables that go with it: the 68 standard printer papers and the process-wide list
// of named sizes read from "paper.txt".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"

namespace pagecomposer {

class clsPlotGrid;

inline constexpr std::int32_t ntPageChanged = 0xB0001;
inline constexpr std::int32_t ntPaperChanged = 0xB0002;

inline constexpr std::uint16_t kUserPaper = 256;
inline constexpr std::uint16_t kStandardPaperCount = 68;

// The standard table's portrait size of a paper number (0 x 0 for rows without
// dimensions and for any number outside 1..68) and its name (empty likewise).
clsDSize StandardPaperSize(int paper);
std::string StandardPaperName(int paper);

// The process-wide paper size list: "name=%.1f,%.1f" entries joined by ";" in the byte
// order of the names; empty when there is no list.
std::string AvailablePaperSizes();
// Replaces the list from "paper.txt" in the folder (a trailing '\' or '/' accepted); an
// empty folder text discards it, a missing file leaves it empty.
void SetPaperSizes(std::string_view folder);
// The standard table as text: "name:number=width,height|" for every row with a width.
std::string StandardPaperSizes();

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

    // The margins clamped to the paper: left and bottom win when both of a pair do not fit.
    double GetLeftMargin() const;
    double GetRightMargin() const;
    double GetTopMargin() const;
    double GetBottomMargin() const;

    // User paper of that size, then the first standard paper of that size either way round.
    void SetPaperExtent(double width, double height);
    // Swaps width and height and tells ntPaperChanged when the orientation changes.
    void SetPortrait(bool portrait);
    // 256 makes the paper user-defined at 0 x 0; 1..68 takes the table's size, turned to
    // the page's orientation; others are ignored. No notice.
    void SetPaperType(int paper);
    void SetPaperColour(std::uint32_t colour) { m_nPaperColour = colour; }
    void SetShowMargins(bool show);
    // Stored as given (any value); each tells ntPageChanged.
    void SetLeftMargin(double value) { SetMargin(kLeft, value); }
    void SetRightMargin(double value) { SetMargin(kRight, value); }
    void SetTopMargin(double value) { SetMargin(kTop, value); }
    void SetBottomMargin(double value) { SetMargin(kBottom, value); }

    // The sheet, its margin bands (design mode only), the grid over it and its border and
    // drop shadow; nothing in print mode.
    void DrawPage(DrawContext& context, clsPlotGrid* grid);

    clsNotifier& GetNotifier() { return m_Notifier; }
    clsLiveToken& GetLiveToken() { return m_Live; }

private:
    enum { kLeft, kRight, kTop, kBottom };
    void SetMargin(int which, double value);
    void Notify(std::int32_t code) { m_Notifier.Notify(code, this, this); }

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
