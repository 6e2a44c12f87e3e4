// A render object of its own record, for the renderers' tests and fuzz target: a polyline's
// device points or a text, handed out by GetRenderData as the engine's objects do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "platform/com/object.h"

namespace rendertest {

namespace com = platform::com;

// A render object of its own record: a polyline's device points or a text. It doubles as the
// transform handed to the renderer (renderers only pass that on).
class RenderObject final : public com::ObjectBase<RenderObject, IMapRenderObject> {
public:
    RenderObject(std::vector<std::int32_t> xy, bool closed) : points_(std::move(xy)) {
        polyline_.header.version = 256;
        polyline_.header.size = static_cast<std::int32_t>(sizeof polyline_);
        polyline_.header.stateType = CLSID_MapPolyline;
        polyline_.devicePoints = points_.data();
        polyline_.count = static_cast<std::int32_t>(points_.size() / 2);
        polyline_.closed = closed ? 1 : 0;
        record_ = &polyline_.header;
    }
    RenderObject(std::string text, std::int32_t x, std::int32_t y, const clsRenderLogFont& font) : text_(std::move(text)) {
        text_record_.header.version = 256;
        text_record_.header.size = static_cast<std::int32_t>(sizeof text_record_);
        text_record_.header.stateType = CLSID_MapText;
        text_record_.text = text_.c_str();
        text_record_.x = x;
        text_record_.y = y;
        text_record_.font = font;
        record_ = &text_record_.header;
    }
    // Any other class of record.
    void SetClass(const GUID& type) { record_->stateType = type; }
    void SetFailing() { failing_ = true; }

    HRESULT GetRenderData(IUnknown*, clsTrevastObjectState** record) override {
        if (!record) return E_INVALIDARG;
        *record = failing_ ? nullptr : record_;
        return failing_ ? E_FAIL : S_OK;
    }
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<RenderObject, IMapRenderObject>(IID_IMapRenderObject)};
        return map;
    }

private:
    std::vector<std::int32_t> points_;
    std::string text_;
    clsPolylineRenderState polyline_;
    clsTextRenderState text_record_;
    clsTrevastObjectState* record_ = nullptr;
    bool failing_ = false;
};

inline com::Ptr<RenderObject> Polyline(std::vector<std::int32_t> xy, bool closed = false) {
    return com::make_object<RenderObject>(std::move(xy), closed);
}

}  // namespace rendertest
