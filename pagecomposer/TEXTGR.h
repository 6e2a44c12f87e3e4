// The text frame: a rectangle with a text, a font description and an alignment. Its
// layout, drawing and editing come with the text frames; this holds what the template and
// the automation members set and read.
#pragma once

#include <string>

#include "orbel/DPOINT.h"
#include "pagecomposer/RECTGR.h"
#include "platform/gdi/gdi.h"

namespace pagecomposer {

// A font from a description "Face, points" at the device units a paper millimetre makes,
// turned by the angle; the caller deletes it. The description's other words come with the
// text frames.
platform::gdi::Handle MakeFont(const std::string& spec, double unitsPerMm, BinaryAngle angle);

class clsTextGraphic : public clsRectGraphic {
public:
    explicit clsTextGraphic(std::string name = "Text");
    clsTextGraphic(const Rectangle& rect, std::string name);

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidText; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidText || clsRectGraphic::IsKindOf(cid); }

    void SetText(const std::string& text);
    const std::string& GetText() const { return m_strText; }
    void SetFontSpec(const std::string& font);
    const std::string& GetFontSpec() const { return m_strFontSpec; }
    void SetTextAlign(std::int32_t align);
    std::int32_t GetTextAlign() const { return m_nAlign; }

private:
    std::string m_strText;
    std::string m_strFontSpec;  // empty: the defaults
    std::int32_t m_nAlign = taCentre;
};

}  // namespace pagecomposer
