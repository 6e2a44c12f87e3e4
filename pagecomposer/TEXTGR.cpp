// The text frame's fields.
#include "pagecomposer/TEXTGR.h"

#include <utility>

namespace pagecomposer {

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
