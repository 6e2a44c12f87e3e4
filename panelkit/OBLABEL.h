// A label with a framed look: a caption on a picture with one of four border styles, an
// optional coloured tag strip at its left end, and a dotted frame while the mouse is held
// on it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/forms/usercontrol.h"

#include "panelkit/FACES.h"

namespace platform::com {
class ConnectionPoint;
class EventArgs;
}

namespace panelkit {

// The label's events as late-bound clients know them: dispatch ids 1 to 8 in this order.
enum ObLabelEvent : platform::com::DISPID {
    evClick = 1, evDblClick, evKeyDown, evKeyPress, evKeyUp, evMouseDown, evMouseMove, evMouseUp
};

enum BorderStyles : std::int32_t { bstag = 0, bsShadow = 1, bsFlat = 2, bsIndent = 3 };

class ObLabel : public platform::forms::UserControl, public EventRaiser {
public:
    ObLabel(platform::forms::Form& form, std::string name, platform::forms::Control* container);
    std::string typeName() const override { return "ObLabel"; }
    std::unique_ptr<platform::forms::Control> cloneElement(std::int16_t index) const override {
        return cloneAs<ObLabel>(index);
    }

    std::int32_t BackColor() const;
    void BackColor(std::int32_t c);
    std::int32_t ForeColor() const;
    void ForeColor(std::int32_t c);
    bool Enabled() const;
    void Enabled(bool e);
    // Label1's font: a font object of its description (a copy: changing it changes nothing
    // until it is put back); a put takes the object's description.
    platform::com::Ptr<platform::com::IDispatch> Font() const;
    void Font(platform::com::IDispatch* font);
    bool FontBold() const;
    void FontBold(bool v);
    bool FontItalic() const;
    void FontItalic(bool v);
    std::string FontName() const;
    void FontName(const std::string& v);
    float FontSize() const;
    void FontSize(float v);
    bool FontStrikethru() const;
    void FontStrikethru(bool v);
    bool FontUnderline() const;
    void FontUnderline(bool v);
    platform::com::Variant BorderStyle() const { return platform::com::Variant(borderStyle_); }
    void BorderStyle(const VARIANT& v);
    bool Highlighted() const { return highlighted_; }
    void Highlighted(bool v);
    std::int16_t Alignment() const;
    void Alignment(std::int16_t a);
    std::string Caption() const;
    void Caption(const std::string& c);
    std::int32_t TagColor() const { return tagColor_; }
    void TagColor(std::int32_t c);
    // The width the caption needs, in pixels; empty in design mode. A put fails (394 in
    // design mode, 393 at run time).
    platform::com::Variant MinimumWidth() const;
    void MinimumWidth(const VARIANT&);
    void Refresh() {}

    // The mouse held on the label and let go: the pressed frame, then the events.
    void mouseDown(std::int16_t button, std::int16_t shift, float x, float y);
    void mouseUp(std::int16_t button, std::int16_t shift, float x, float y);

    // Clicks of the picture and the caption; keys of the picture; mouse input in the
    // picture's pixels, the caption's converted to them.
    platform::forms::Event<> Click, DblClick;
    platform::forms::Event<std::int16_t&, std::int16_t> KeyDown, KeyUp;
    platform::forms::Event<std::int16_t&> KeyPress;
    platform::forms::Event<std::int16_t, std::int16_t, float, float> MouseDown, MouseMove, MouseUp;
    // The sinks of a late-bound client (the face of a label made by its class) are the
    // EventRaiser's.

    platform::forms::PictureBox& Picture1();
    platform::forms::Label& Label1();
    void resize();
    void paint();
    std::int32_t paints = 0;

protected:
    void sizeChanged() override { resize(); }
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::forms::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::forms::PropertyBag& bag) override;

private:
    bool tagged() const { return borderStyle_ == bstag || borderStyle_ == bsIndent; }
    void routeEvents();
    platform::forms::Label& labelForRead() const;

    platform::forms::Form& form_;
    platform::forms::PictureBox* picture_ = nullptr;
    platform::forms::Label* label_ = nullptr;
    std::int32_t tagColor_ = 0, borderStyle_ = bstag;
    bool highlighted_ = false, pressed_ = false;
};

}  // namespace panelkit
