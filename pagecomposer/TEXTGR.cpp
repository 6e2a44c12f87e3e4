// The text frame's fields.
#include "pagecomposer/TEXTGR.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/gdi/font.h"

namespace pagecomposer {

platform::gdi::Handle MakeFont(const std::string& spec, double unitsPerMm, BinaryAngle angle) {
    namespace gdi = platform::gdi;
    const std::size_t comma = spec.find(',');
    std::string face = spec.substr(0, comma);
    while (!face.empty() && face.back() == ' ') face.pop_back();
    double points = 10.0;
    if (comma != std::string::npos) {
        const double read = std::strtod(spec.c_str() + comma + 1, nullptr);
        if (read > 0.0 && read < 1000.0) points = read;
    }
    double height = points * 25.4 / 72.0 * unitsPerMm;
    if (!std::isfinite(height) || height < 1.0) height = 1.0;
    if (height > 10000.0) height = 10000.0;
    const int tenths = static_cast<int>(std::lround(BinaryAngleToRadians(angle) * 1800.0 / PI));
    return gdi::CreateFont(-static_cast<int>(std::lround(height)), 0, tenths, tenths, gdi::FW_NORMAL, 0, 0, 0,
                           gdi::ANSI_CHARSET, 0, 0, 0, 0, face);
}

clsTextGraphic::clsTextGraphic(std::string name) : clsRectGraphic(std::move(name)) {}

clsTextGraphic::clsTextGraphic(const Rectangle& rect, std::string name) : clsRectGraphic(rect, std::move(name)) {}

clsGraphic* clsTextGraphic::Clone() const {
    auto* copy = new clsTextGraphic(std::string("Text"));
    copy->CopyFrom(*this);
    copy->m_strText = m_strText;
    copy->m_strFontSpec = m_strFontSpec;
    copy->m_nAlign = m_nAlign;
    return copy;
}

void clsTextGraphic::SetText(const std::string& text) {
    m_strText = text;
    Changed();
}

void clsTextGraphic::SetFontSpec(const std::string& font) {
    m_strFontSpec = font;
    Changed();
}

void clsTextGraphic::SetTextAlign(std::int32_t align) {
    m_nAlign = align;
    Changed();
}

}  // namespace pagecomposer
