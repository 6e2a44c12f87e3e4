// The toolbar's geometry: measuring and sizing entries, placing them in lines that wrap,
// sharing spare length among stretchable panels, the lengths a host docks by, and the
// resize rule. Coordinates are pixels of the drawing surface; the control's size and the
// results for the host are in container units (pixels times the scale factor).
#pragma once

#include <cstdint>
#include <string>

#include "panelkit/OBBUTTONS.h"

namespace panelkit {

enum ButtonTextAlginmentConstants : std::int32_t {
    btaDefault = 0, btaLeft = 1, btaTop = 2, btaRight = 3, btaBottom = 4,
};
enum LineWrapStyleConstants : std::int32_t {
    lwsWrapAtGapsAndSeparators = 0, lwsNone = 1,
};

struct TextSize {
    std::int32_t cx = 0, cy = 0;
};

// What the layout needs of the control around it.
class LayoutHost {
public:
    virtual ~LayoutHost() = default;
    // The control's size in container units and the container's units per pixel.
    virtual double controlWidth() const = 0;
    virtual double controlHeight() const = 0;
    virtual void setControlWidth(double) {}
    virtual void setControlHeight(double) {}
    virtual double ScaleFactorX() const { return 1; }
    virtual double ScaleFactorY() const { return 1; }
    // The extent of a text in the bar's font, pixels.
    virtual TextSize textExtent(const std::string& text) const = 0;
    // The bar laid out and to be painted; only the borders to be drawn again.
    virtual void paint() {}
    virtual void drawBorders() {}
};

class ObToolbarLayout {
public:
    ObToolbarLayout(LayoutHost& host, ObButtonsPtr buttons) : host_(host), buttons_(std::move(buttons)) {}

    // Bar state the layout reads.
    bool Vertical = false;
    LineWrapStyleConstants LineWrapStyle = lwsWrapAtGapsAndSeparators;
    bool RowSeparators = true;
    std::int16_t EdgeGap = 2;
    std::int32_t EdgeFlags1 = 0, EdgeFlags2 = 0, BorderFlags1 = 0, BorderFlags2 = 0;
    ButtonTextAlginmentConstants ButtonTextAlignment = btaDefault;
    std::int16_t mGapSize = 2, mSpacing = 1;
    std::int16_t mImageWidth = 16, mImageHeight = 15;
    std::int16_t mPadX = 3, mPadY = 4;
    std::int16_t mBarHeight = 0;
    bool mLayoutSuppressed = false, mLayoutPending = false;
    // Results.
    std::int32_t mMaxButtonLength = 0;
    std::int16_t mInsetLeft = 0, mInsetRight = 0, mInsetTop = 0, mInsetBottom = 0;
    std::int32_t IdealDepth = 0, IntegralLength = 0, MinLength = 0;
    // Layouts run so far (a test and bench counter).
    std::int32_t layoutCount = 0;

    // The property puts that lay out again.
    void setVertical(bool v);
    void setLineWrapStyle(LineWrapStyleConstants v);
    void setRowSeparators(bool v);
    void setEdgeGap(std::int16_t v);
    void setEdgeFlags1(std::int32_t v) { setFlags(EdgeFlags1, v); }
    void setEdgeFlags2(std::int32_t v) { setFlags(EdgeFlags2, v); }
    void setBorderFlags1(std::int32_t v) { setFlags(BorderFlags1, v); }
    void setBorderFlags2(std::int32_t v) { setFlags(BorderFlags2, v); }
    void SetBarHeight(std::int16_t h) { mBarHeight = h; }
    void SuppressLayout(bool suppress);
    void UpdateLayout() { LayoutLines(); }

    void CalcButtonSize(std::int32_t tw, std::int32_t th, bool imagesUsed, std::int16_t& bW,
                        std::int16_t& bH, std::int32_t BWIDTH = 0, std::int32_t BHeight = 0,
                        std::int32_t ImageWidth = 16, std::int32_t ImageHeight = 15) const;
    void SetPushButtonLayout(Button& b, std::int32_t tw, std::int32_t th, std::int16_t bW,
                             std::int16_t bH) const;
    void MeasureButtons();
    void LayoutLines();
    void MeasureInsets();
    void ExpandButtonDepths(std::int32_t startIndex, std::int32_t endIndex, std::int16_t depth,
                            bool isVertical);
    // The control and its drawing surface resized (pixels for the surface).
    void controlResized();
    void surfaceResized(std::int32_t width, std::int32_t height);
    const ObButtons& buttonsOf() const { return *buttons_; }

private:
    void setFlags(std::int32_t& field, std::int32_t v);
    void FinishLine(std::int32_t start, std::int32_t end, std::int32_t depth, std::int32_t lineEnd,
                    std::int32_t count, std::int32_t limit, bool lastLine);
    void ShareSpareLength(std::int32_t start, std::int32_t last, std::int32_t spare, std::int32_t count);
    Button& at(std::int32_t i) const { return *buttons_->entries()[static_cast<std::size_t>(i - 1)]; }
    bool displayed(const Button& b) const { return b.ShouldBeDisplayed(Vertical); }

    LayoutHost& host_;
    ObButtonsPtr buttons_;
    bool inLayout_ = false;
    std::int32_t lastWidth_ = 0, lastHeight_ = 0;
};

// Nearest integer, halves to the even neighbour.
std::int16_t toInteger(double v);

}  // namespace panelkit
