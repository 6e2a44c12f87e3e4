/*
 * Shows a caption inside a drawn frame, using two child controls: a picture that carries the frame
 * and a label on it that carries the text. Both are created on first need by Picture1(), which
 * also wires their events and does the first layout. Property puts change a child or a field,
 * announce the change, and repaint or lay out again where the code asks for it. resize() places
 * the caption and ends in paint(), which draws from the border style, tag colour and pressed
 * state. Mouse input from either child meets in the same handlers, in the picture's pixels, before
 * being raised to clients.
 */
#include "panelkit/OBLABEL.h"

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR_LAYOUT.h"
#include "platform/com/bstr.h"
#include "platform/com/connpt.h"
#include "platform/forms/form.h"
#include "platform/ole/font.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

namespace panelkit {

namespace forms = platform::forms;
namespace vb = platform::vb;
namespace com = platform::com;
using platform::com::Variant;

namespace {

// The set high bit marks a system colour, with its index in the low byte, so these follow the
// user's colour scheme. The cast is needed because the literals exceed the positive range of a
// signed 32-bit integer.
constexpr std::int32_t kButtonFace = static_cast<std::int32_t>(0x8000000F);
constexpr std::int32_t kButtonText = static_cast<std::int32_t>(0x80000012);
constexpr std::int32_t kButtonShadow = static_cast<std::int32_t>(0x80000010);
constexpr std::int32_t k3DHighlight = static_cast<std::int32_t>(0x80000014);
constexpr std::int32_t kWindow = static_cast<std::int32_t>(0x80000005);
constexpr std::int32_t kWindowText = static_cast<std::int32_t>(0x80000008);

}  // namespace

// No child control is made here; the form is kept so that Picture1() can add them later.
ObLabel::ObLabel(forms::Form& form, std::string name, forms::Control* container)
    : UserControl(form, std::move(name), container), form_(form) {}

// Creates both children on the first call and returns the same picture afterwards. The order
// matters: picture_ is set before resize() leads to paint(), which calls back into this method,
// and label_ must exist before routeEvents() and resize() dereference it.
forms::PictureBox& ObLabel::Picture1() {
    if (!picture_) {
        picture_ = &form_.add<forms::PictureBox>(Name() + "_Picture1", this);
        picture_->setScaleMode(forms::vbPixels);
        picture_->canvas().setBackColor(kWindow);
        picture_->canvas().setForeColor(kWindowText);
        picture_->Paint = [this] { paint(); };
        label_ = &form_.add<forms::Label>(Name() + "_Label1", picture_);
        label_->setAutoSize(true);
        label_->setCaption("Label1");
        routeEvents();
        resize();
    }
    return *picture_;
}

forms::Label& ObLabel::Label1() {
    // Called for its side effect: it guarantees that label_ is set.
    Picture1();
    return *label_;
}

// Reading does not create the children; the fallback is the same colour Picture1() gives a new
// picture.
std::int32_t ObLabel::BackColor() const { return picture_ ? picture_->canvas().BackColor() : kWindow; }

void ObLabel::BackColor(std::int32_t c) {
    auto& pic = Picture1();
    if (pic.canvas().BackColor() == c) return;
    pic.canvas().setBackColor(c);
    // The picture and its canvas hold separate background colours, so both are set together;
    // UserControl_ReadProperties does the same.
    pic.setBackColor(c);
    PropertyChanged("BackColor");
    paint();
}

std::int32_t ObLabel::ForeColor() const { return label_ ? label_->ForeColor() : 0; }

void ObLabel::ForeColor(std::int32_t c) {
    Label1().setForeColor(c);
    PropertyChanged("ForeColor");
}

// The variant is converted before the comparison, so a put of the current style does nothing. A
// real change needs a full layout and not just a repaint, because a tag strip moves the caption's
// left edge from 2 to 13.
void ObLabel::BorderStyle(const VARIANT& v) {
    const auto style = vb::CLng(v);
    if (style == borderStyle_) return;
    borderStyle_ = style;
    PropertyChanged("BorderStyle");
    resize();
}

void ObLabel::Highlighted(bool v) {
    highlighted_ = v;
    PropertyChanged("Highlighted");
}

std::int16_t ObLabel::Alignment() const { return label_ ? label_->Alignment() : 0; }

void ObLabel::Alignment(std::int16_t a) {
    Label1().setAlignment(a);
    PropertyChanged("Alignment");
}

std::string ObLabel::Caption() const { return label_ ? label_->Caption() : "Label1"; }

void ObLabel::Caption(const std::string& c) {
    Label1().setCaption(c);
    PropertyChanged("Caption");
}

void ObLabel::TagColor(std::int32_t c) {
    if (c == tagColor_) return;
    tagColor_ = c;
    PropertyChanged("TagColor");
    paint();
}

// The caption's width, cut to a whole number, plus 5 pixels, plus 11 for the strip in the two
// styles that have one. A 40 pixel caption needs 56 with a strip and 45 without. Before the
// children exist the caption counts as 0 wide.
Variant ObLabel::MinimumWidth() const {
    if (!Ambient().UserMode) return {};
    const double width = label_ ? label_->Width() : 0;
    return Variant(static_cast<std::int32_t>(width) + 5 + (tagged() ? 11 : 0));
}

void ObLabel::MinimumWidth(const VARIANT&) {
    vb::raise(Ambient().UserMode ? 393 : 394);
}

// Lays out the picture and caption, then paints. It does nothing until Picture1() has made the
// children, so early size changes are harmless; creation calls it again.
void ObLabel::resize() {
    if (!picture_) return;
    auto& pic = *picture_;
    pic.setAutoRedraw(false);
    pic.canvas().Cls();
    pic.Move(0, 0, Width() * scale(), Height() * scale());
    auto& label = *label_;
    const double width = pic.ScaleWidth();
    switch (label.Alignment()) {
    // With a strip the caption starts at 13, just past the divider that paint() draws at 11.
    case 0: label.Move(tagged() ? 13 : 2); break;
    // Without a strip, a 40 pixel caption in a 100 pixel picture lands at 30.
    case 2: label.Move(toInteger((width - label.Width() - (tagged() ? 11 : 0)) / 2)); break;
    // Right: its end near the right border, as the frame and shadow leave room.
    case 1: label.Move(toInteger(width - label.Width() - 4)); break;
    default: break;
    }
    // The control must be at least the caption's height plus 5 pixels. If it is lower, it is
    // grown, keeping its position and width. The growth may come back here through sizeChanged();
    // that inner pass finds the height already at the minimum.
    const double least = (label.Height() + 5) * forms::kTwipsPerPixel;
    if (Height() * scale() < least) Move(Left(), Top(), Width(), least / scale());
    // Vertical centring comes after the height correction, which may have changed the picture's
    // height.
    label.Move(label.Left(), toInteger((pic.ScaleHeight() - label.Height()) / 2));
    paint();
    pic.setAutoRedraw(true);
}

// Redraws everything from the current fields, after clearing. Going through Picture1() means a
// paint request on a new label also creates its children.
void ObLabel::paint() {
    auto& pic = Picture1();
    auto& c = pic.canvas();
    ++paints;
    c.Cls();
    const bool flat = borderStyle_ == bsFlat;
    // w and h are the frame's far edges. Flat uses the last pixel; the others stop one short,
    // leaving a row and a column for the shadow. In a 100 by 20 picture, flat gives 99 and 19,
    // while a shadowed frame gives 98 and 18 with its shadow at 99 and 19.
    const double w = pic.ScaleWidth() - (flat ? 1 : 2), h = pic.ScaleHeight() - (flat ? 1 : 2);
    constexpr std::int32_t black = 0;
    if (borderStyle_ == bstag || borderStyle_ == bsShadow) {
        c.Line(0, 0, w, h, black, true);
        if (borderStyle_ == bstag) {
            c.Line(11, 0, 11, h, black);
            // Fills the strip between the frame's left edge at 0 and the divider at 11, leaving
            // both lines visible.
            c.Line(1, 1, 10, h - 1, tagColor_, true, true);
        }
        c.Line(1, h + 1, w + 2, h + 1, kButtonShadow);
        c.Line(w + 1, 1, w + 1, h + 2, kButtonShadow);
        // The bottom-left and top-right corner pixels lie outside both frame and shadow. They take
        // the container's colour, or the button face without one, so that the shadow looks offset
        // from the frame.
        const auto* container = Container();
        const std::int32_t around = container ? container->BackColor() : kButtonFace;
        c.PSet(0, h + 1, around);
        c.PSet(w + 1, 0, around);
    } else if (borderStyle_ == bsIndent) {
        // Light on the bottom and right with shadow on the top and left makes the area look
        // sunken. The pair at 10 and 11 forms a groove where the tag style has its divider, which
        // is why tagged() treats both styles alike.
        c.Line(0, h, w, h, k3DHighlight);
        c.Line(w, 0, w, h, k3DHighlight);
        c.Line(0, 0, 0, h, kButtonShadow);
        c.Line(0, 0, w, 0, kButtonShadow);
        c.Line(11, 1, 11, h, kButtonShadow);
        c.Line(10, 0, 10, h - 1, k3DHighlight);
    } else {
        c.Line(0, 0, w, h, black, true);
    }
    // The pressed frame is red, as colours keep red in the low byte. The indented style shows
    // none, and the earlier draw style is put back so that later lines are not dotted.
    if (pressed_ && borderStyle_ != bsIndent) {
        const auto style = c.DrawStyle();
        c.setDrawStyle(2);  // dotted
        c.Line(0, 0, w, h, 0x0000FF, true);
        c.setDrawStyle(style);
    }
}

// Connects both children to the control's own events; Picture1() calls it once, when both exist.
// The caption covers part of the picture and receives its own mouse input, so clicks and mouse
// events are wired twice, while keys come from the picture alone.
void ObLabel::routeEvents() {
    auto& pic = *picture_;
    auto& label = *label_;
    pic.Click = [this] { raiseClick(Click, indexOrNone(), evClick); };
    label.Click = [this] { raiseClick(Click, indexOrNone(), evClick); };
    pic.DblClick = [this] { raiseClick(DblClick, indexOrNone(), evDblClick); };
    label.DblClick = [this] { raiseClick(DblClick, indexOrNone(), evDblClick); };
    // The key code is passed by reference all the way, so a handler's change to it reaches the
    // picture.
    pic.KeyDown = [this](std::int16_t& code, std::int16_t shift) {
        raiseKey(KeyDown, indexOrNone(), evKeyDown, code, shift);
    };
    pic.KeyUp = [this](std::int16_t& code, std::int16_t shift) {
        raiseKey(KeyUp, indexOrNone(), evKeyUp, code, shift);
    };
    pic.KeyPress = [this](std::int16_t& ascii) { raiseKeyPress(KeyPress, indexOrNone(), evKeyPress, ascii); };
    pic.MouseDown = [this](std::int16_t b, std::int16_t s, float x, float y) { mouseDown(b, s, x, y); };
    pic.MouseMove = [this](std::int16_t b, std::int16_t s, float x, float y) {
        raiseMouse(MouseMove, indexOrNone(), evMouseMove, b, s, x, y);
    };
    pic.MouseUp = [this](std::int16_t b, std::int16_t s, float x, float y) { mouseUp(b, s, x, y); };
    // The caption's twips from its own corner become the picture's pixels.
    const auto inPicture = [this](float x, float y) {
        return std::pair{static_cast<float>(x / forms::kTwipsPerPixel + label_->Left()),
                         static_cast<float>(y / forms::kTwipsPerPixel + label_->Top())};
    };
    label.MouseDown = [this, inPicture](std::int16_t b, std::int16_t s, float x, float y) {
        const auto [px, py] = inPicture(x, y);
        mouseDown(b, s, px, py);
    };
    label.MouseMove = [this, inPicture](std::int16_t b, std::int16_t s, float x, float y) {
        const auto [px, py] = inPicture(x, y);
        raiseMouse(MouseMove, indexOrNone(), evMouseMove, b, s, px, py);
    };
    label.MouseUp = [this, inPicture](std::int16_t b, std::int16_t s, float x, float y) {
        const auto [px, py] = inPicture(x, y);
        mouseUp(b, s, px, py);
    };
}

bool ObLabel::Enabled() const { return picture_ ? picture_->Enabled() : true; }

void ObLabel::Enabled(bool e) {
    Picture1().setEnabled(e);
    PropertyChanged("Enabled");
}

// Creates the children if needed, since the font lives on the caption.
platform::com::Ptr<platform::com::IDispatch> ObLabel::Font() const { return fontObjectOf(labelForRead()); }

void ObLabel::Font(platform::com::IDispatch* font) {
    takeFont(Label1(), font);
    PropertyChanged("Font");
}

// Label1's font, property by property.
forms::Label& ObLabel::labelForRead() const { return const_cast<ObLabel*>(this)->Label1(); }

// The font getters, though const, may create the children through labelForRead(). Caption() and
// ForeColor() differ: they return a fixed default until then.
bool ObLabel::FontBold() const { return labelForRead().FontBold(); }

void ObLabel::FontBold(bool v) {
    Label1().setFontBold(v);
    PropertyChanged("FontBold");
}

bool ObLabel::FontItalic() const { return labelForRead().FontItalic(); }

void ObLabel::FontItalic(bool v) {
    Label1().setFontItalic(v);
    PropertyChanged("FontItalic");
}

std::string ObLabel::FontName() const { return labelForRead().FontName(); }

void ObLabel::FontName(const std::string& v) {
    Label1().setFontName(v);
    PropertyChanged("FontName");
}

float ObLabel::FontSize() const { return static_cast<float>(labelForRead().FontSize()); }

void ObLabel::FontSize(float v) {
    Label1().setFontSize(v);
    PropertyChanged("FontSize");
}

bool ObLabel::FontStrikethru() const { return labelForRead().FontStrikethru(); }

void ObLabel::FontStrikethru(bool v) {
    Label1().setFontStrikethru(v);
    PropertyChanged("FontStrikethru");
}

bool ObLabel::FontUnderline() const { return labelForRead().FontUnderline(); }

void ObLabel::FontUnderline(bool v) {
    Label1().setFontUnderline(v);
    PropertyChanged("FontUnderline");
}

// The state is set and painted before the event is raised, so a handler already sees the pressed
// frame; mouseUp() likewise removes it first.
void ObLabel::mouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
    pressed_ = true;
    paint();
    raiseMouse(MouseDown, indexOrNone(), evMouseDown, button, shift, x, y);
}

void ObLabel::mouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
    pressed_ = false;
    paint();
    raiseMouse(MouseUp, indexOrNone(), evMouseUp, button, shift, x, y);
}

// The fields are set before the children are created, because creation lays out and paints from
// them.
void ObLabel::UserControl_InitProperties() {
    borderStyle_ = bstag;
    highlighted_ = false;
    tagColor_ = 0;
    Picture1();
}

// Writes to the children and fields directly, bypassing the property puts, so loading announces no
// changes and one resize() at the end does the layout. The defaults must match those in
// UserControl_WriteProperties, as a value equal to its default need not be stored.
void ObLabel::UserControl_ReadProperties(const forms::PropertyBag& bag) {
    auto& pic = Picture1();
    auto& label = Label1();
    const auto read = [&](const char* name, const Variant& d) { return bag.ReadProperty(name, d); };
    pic.canvas().setBackColor(vb::CLng(read("BackColor", Variant(kButtonFace))));
    pic.setBackColor(pic.canvas().BackColor());
    label.setForeColor(vb::CLng(read("ForeColor", Variant(kButtonText))));
    pic.setEnabled(vb::CBool(read("Enabled", Variant(true))));
    label.setFontBold(vb::CBool(read("FontBold", Variant(false))));
    label.setFontItalic(vb::CBool(read("FontItalic", Variant(false))));
    if (const auto name = vb::CStr(read("FontName", Variant::from_utf8(""))); !name.empty())
        label.setFontName(name);
    // A size of 0, the default, keeps the caption's own size; passing it on would replace a usable
    // font size.
    if (const auto size = vb::CSng(read("FontSize", Variant(0.0))); size > 0) label.setFontSize(size);
    label.setFontStrikethru(vb::CBool(read("FontStrikethru", Variant(false))));
    label.setFontUnderline(vb::CBool(read("FontUnderline", Variant(false))));
    borderStyle_ = vb::CLng(read("BorderStyle", Variant(std::int32_t{0})));
    highlighted_ = vb::CBool(read("Highlighted", Variant(false)));
    label.setAlignment(vb::CInt(read("Alignment", Variant(std::int16_t{0}))));
    label.setCaption(vb::CStr(read("Caption", Variant::from_utf8("Label1"))));
    tagColor_ = vb::CLng(read("TagColor", Variant(std::int32_t{0})));
    resize();
}

void ObLabel::UserControl_WriteProperties(forms::PropertyBag& bag) {
    auto& pic = Picture1();
    auto& label = Label1();
    bag.WriteProperty("BackColor", Variant(pic.canvas().BackColor()), Variant(kButtonFace));
    bag.WriteProperty("ForeColor", Variant(label.ForeColor()), Variant(kButtonText));
    bag.WriteProperty("Enabled", Variant(pic.Enabled()), Variant(true));
    // detach() gives up the font's reference and adopt() takes it over, so the count stays
    // balanced.
    bag.WriteProperty("Font", Variant::adopt(Font().detach()));
    bag.WriteProperty("FontBold", Variant(label.FontBold()), Variant(false));
    bag.WriteProperty("FontItalic", Variant(label.FontItalic()), Variant(false));
    bag.WriteProperty("FontName", Variant::from_utf8(label.FontName()), Variant::from_utf8(""));
    bag.WriteProperty("FontSize", Variant(label.FontSize()), Variant(0.0));
    bag.WriteProperty("FontStrikethru", Variant(label.FontStrikethru()), Variant(false));
    bag.WriteProperty("FontUnderline", Variant(label.FontUnderline()), Variant(false));
    bag.WriteProperty("BorderStyle", Variant(borderStyle_), Variant(std::int32_t{0}));
    bag.WriteProperty("Highlighted", Variant(highlighted_), Variant(false));
    bag.WriteProperty("Alignment", Variant(label.Alignment()), Variant(std::int16_t{0}));
    bag.WriteProperty("Caption", Variant::from_utf8(label.Caption()), Variant::from_utf8("Label1"));
    bag.WriteProperty("TagColor", Variant(tagColor_), Variant(std::int32_t{0}));
}

}  // namespace panelkit
