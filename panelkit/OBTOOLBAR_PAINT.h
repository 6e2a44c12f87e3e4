// How the toolbar draws its entries and where their pictures come from: image sets cut
// from bitmap strips into one image list under "X<set>.<name>" keys; entries drawn one at
// a time through an off-screen buffer and copied onto the drawing surface.
#pragma once

#include <cstdint>
#include <string>

#include "panelkit/OBTOOLBAR_LAYOUT.h"
#include "platform/forms/packages.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image.h"

namespace panelkit {

// The marker of an image inside a panel text ("€", code 128 of the ANSI code page); the
// image's name ends at a character 0.
inline constexpr std::string_view kPanelImageMarker = "\xE2\x82\xAC";

// The latched-toggle halftone brush: one per process, black where x + y is even.
platform::gdi::Handle latchedHalftoneBrush();

class ObToolbarPainter {
public:
    ObToolbarPainter(ObToolbarLayout& layout, platform::forms::ImageList& iml,
                     platform::forms::PictureClip& clp)
        : layout_(layout), iml_(iml), clp_(clp) {}

    std::int16_t IconSetIndex = 0;
    std::int16_t mNextSetNumber = 4444;
    // The entry under the pointer, for the hot looks.
    const Button* hot = nullptr;
    // picBar's background colour.
    platform::gdi::Colour backColour = 0xC0C0C0;

    // Cuts pic into cells picWidth x picHeight and adds the first row's cells under the
    // names of imagenames (","-separated; an empty name is the column number). 20000 when
    // names are left over, or when a cell size is below 1 (nothing added then).
    void AddImageSet(const platform::gdi::Image& pic, std::string setname = {}, std::string imagenames = {},
                     const VARIANT& picWidth = platform::com::Variant(std::int32_t{16}),
                     const VARIANT& picHeight = platform::com::Variant(std::int32_t{15}));
    void SetImageSize(std::int16_t width, std::int16_t height);
    bool ImageKeyExists(const std::string& key) const { return iml_.hasKey(key); }

    // The whole bar on target (width x height pixels), through buffer.
    void paint(platform::gdi::DeviceContext& target, platform::gdi::DeviceContext& buffer,
               std::int32_t width, std::int32_t height);
    void DrawBorders(platform::gdi::DeviceContext& target, std::int32_t width, std::int32_t height);
    // Answers the rectangle of target it drew.
    platform::gdi::RectL DrawButton(platform::gdi::DeviceContext& target, platform::gdi::DeviceContext& buffer,
                                    const Button& b, std::int32_t width, std::int32_t height);
    void DrawPanelText(std::string_view text, platform::gdi::DeviceContext& dc,
                       platform::gdi::RectL rect, bool disabled);
    static void FillLatchedBackground(platform::gdi::DeviceContext& dc, const platform::gdi::RectL& r);

private:
    void drawImage(platform::gdi::DeviceContext& dc, const std::string& image, int x, int y,
                   bool enabled);

    ObToolbarLayout& layout_;
    platform::forms::ImageList& iml_;
    platform::forms::PictureClip& clp_;
};

}  // namespace panelkit
