// The standard renderer's three style types: THICKLINE (a line on a wider edge line),
// BOXEDTEXT (a text in a filled, framed box) and MULTIBANDLINE (parallel bands of repeating
// coloured segments that may carry a text), their section readers and their drawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modules/common/RENDERKIT.h"

namespace stdrender {

using renderkit::clsRendererStyle;
using renderkit::clsStyleDraw;
namespace gdi = platform::gdi;

inline constexpr std::int32_t SER_THICKLINE = 1;
inline constexpr std::int32_t SER_MULTIBANDLINE = 2;
inline constexpr std::int32_t SER_BOXEDTEXT = 3;

// A MULTIBANDLINE holds at most this many bands and a band this many segments.
inline constexpr std::size_t MAX_BANDS = 100;
inline constexpr std::size_t MAX_SEGMENTS = 100;

// The family's base: the type code.
class clsSERStyle : public clsRendererStyle {
public:
    explicit clsSERStyle(std::int32_t type) : m_nType(type) {}
    std::int32_t m_nType;
};

class clsThickLineStyle final : public clsSERStyle {
public:
    clsThickLineStyle() : clsSERStyle(SER_THICKLINE) {}
    HRESULT DrawLine(const clsStyleDraw& draw) override;

    gdi::Colour m_LineColor = 255;
    double m_dLineThickness = 3.0;
    gdi::Colour m_EdgeColor = 0;
    double m_dEdgeThickness = 1.0;
};

class clsBoxedTextStyle final : public clsSERStyle {
public:
    clsBoxedTextStyle() : clsSERStyle(SER_BOXEDTEXT) {}
    HRESULT DrawText(const clsStyleDraw& draw) override;

    gdi::Colour m_TextColor = 0;
    gdi::Colour m_BackgroundColor = 0xFFFFFF;
    gdi::Colour m_BorderColor = 255;
};

struct clsBandSegment {
    gdi::Colour colour = 0;
    double thickness = 0.0;
    double length = 0.0;
    gdi::Colour textColour = 0;
    std::string text;
};

struct clsBand {
    double offset = 0.0;
    std::vector<clsBandSegment> segments;
};

class clsMultiBandStyle final : public clsSERStyle {
public:
    clsMultiBandStyle() : clsSERStyle(SER_MULTIBANDLINE) {}
    HRESULT DrawLine(const clsStyleDraw& draw) override;

    std::vector<clsBand> m_Bands;
};

// The style of a STYLE section of type THICKLINE, BOXEDTEXT or MULTIBANDLINE (any case) with
// one reference; null for another type or a body that does not read.
clsRendererStyle* ReadStyleSection(structread::IStructuredFileReader* reader, const char* type);

// The walk gives up on a band whose pattern would take more pieces than this over the
// polyline and draws it whole in its first segment's colour.
inline constexpr double MAX_BAND_PIECES = 1'000'000.0;

}  // namespace stdrender
