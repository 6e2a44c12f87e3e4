// The meta-text frame's least form.
#include "pagecomposer/METATEXT.h"

#include "ifaces/TAGSOURCE.h"
#include "pagecomposer/PAGESHOW.h"

#include <utility>

namespace pagecomposer {

clsMetaTextGraphic::clsMetaTextGraphic(std::string name) : clsTextGraphic(std::move(name)) {}

clsMetaTextGraphic::clsMetaTextGraphic(const Rectangle& rect, std::string name)
    : clsTextGraphic(rect, std::move(name)) {}

clsGraphic* clsMetaTextGraphic::Clone() const {
    auto* copy = new clsMetaTextGraphic(std::string("MetaText"));
    copy->CopyFrom(*this);
    return copy;
}

clsMetaTextGraphic& clsMetaTextGraphic::CopyFrom(const clsMetaTextGraphic& other) {
    m_strServer = other.m_strServer;
    clsTextGraphic::CopyFrom(other);
    return *this;
}

void clsPlotView::TranslateMetaTexts() {}

}  // namespace pagecomposer
