// The intrinsic controls over Qt widgets, with the members and events the components use.
// Events that code triggers (a different Text, ListIndex or Value) run before the write
// returns; writing an unchanged value raises nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/control.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"

class QLineEdit;
class QPlainTextEdit;
class QLabel;
class QPushButton;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QListWidget;
class QComboBox;
class QAction;
class QMenu;

namespace platform::gdi {
class DeviceContext;
class BitmapObject;
struct LogFont;
}  // namespace platform::gdi

namespace platform::forms {

class PLATFORM_FORMS_API TextBox : public Control {
public:
    TextBox(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "TextBox"; }
    std::string Text() const { return text_; }
    void setText(const std::string& text);
    std::int32_t MaxLength() const { return maxLength_; }
    void setMaxLength(std::int32_t n);
    std::string PasswordChar() const { return passwordChar_; }
    void setPasswordChar(const std::string& c);
    std::int32_t SelStart() const;
    void setSelStart(std::int32_t s);
    std::int32_t SelLength() const;
    void setSelLength(std::int32_t n);

    Event<> Change;
    Event<std::int16_t&> KeyPress;
    Event<> GotFocus;
    // A double click on the text.
    Event<> DblClick;
    // The focus left the box for another control of its form (not when its window loses
    // the activation or a pop-up opens).
    Event<> LostFocus;
    // Several lines (set as the form's controls are made, before the text): line breaks are
    // CR LF in Text; Enter still presses the form's default button, Ctrl+Enter breaks the
    // line. ScrollBars 0 none, 1 horizontal, 2 vertical, 3 both (others 380); a box of one
    // line shows none.
    bool MultiLine() const { return area_ != nullptr; }
    void setMultiLine(bool multiLine);
    std::int16_t ScrollBars() const { return scrollBars_; }
    void setScrollBars(std::int16_t bars);

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<TextBox>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class TextKeyFilter;
    void userEdited();
    QLineEdit* edit_;
    QPlainTextEdit* area_ = nullptr;
    std::string text_, passwordChar_;
    std::int32_t maxLength_ = 0;
    std::int16_t scrollBars_ = 0;
};

class PLATFORM_FORMS_API Label : public Control {
public:
    Label(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "Label"; }
    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // What the label shows: "&" marks the access key and is not shown, "&&" shows one "&".
    std::string shownText() const;
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool a);
    std::int16_t Alignment() const { return alignment_; }
    void setAlignment(std::int16_t a);

    Event<> Click;
    // Button, Shift, and X, Y in twips from the label's own corner.
    Event<> DblClick;
    Event<std::int16_t, std::int16_t, float, float> MouseDown, MouseMove, MouseUp;
    // A different caption, before the write returns.
    Event<> Change;
    // Breaks the shown text at word boundaries within the label's width.
    bool WordWrap() const { return wordWrap_; }
    void setWordWrap(bool w);
    // 1 fills the label with its BackColor (a colour swatch); 0, the default here, lets the
    // container show through. Others raise 380.
    std::int16_t BackStyle() const { return backStyle_; }
    void setBackStyle(std::int16_t s);

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Label>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    QLabel* label_;
    std::string caption_;
    bool autoSize_ = false;
    std::int16_t alignment_ = 0;
    bool wordWrap_ = false;
    std::int16_t backStyle_ = 0;
};

class PLATFORM_FORMS_API CommandButton : public Control {
public:
    CommandButton(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "CommandButton"; }
    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // Enter presses the form's default button (the focused button when one has the focus),
    // Escape its cancel button; setting either on one button clears it on the form's others.
    bool Default() const { return default_; }
    void setDefault(bool d);
    bool Cancel() const { return cancel_; }
    void setCancel(bool c);
    // Value = True presses the button from code (Click).
    void setValue(bool pressed);

    Event<> Click;
    // A typed character while the button has the focus; the button uses none but the space.
    Event<std::int16_t&> KeyPress;
    // Button, shift, x and y in twips over the button, on the press before any Click.
    Event<std::int16_t, std::int16_t, float, float> MouseDown;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<CommandButton>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class ButtonKeyFilter;
    QPushButton* button_;
    std::string caption_;
    bool default_ = false, cancel_ = false;
};

class PLATFORM_FORMS_API CheckBox : public Control {
public:
    CheckBox(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "CheckBox"; }
    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c);
    // 0 unchecked, 1 checked, 2 grey; a change from code raises Click; others raise 380.
    std::int16_t Value() const { return value_; }
    void setValue(std::int16_t v);

    Event<> Click;
    // A click runs MouseDown, the box's own toggle, MouseUp and then one Click, so a MouseUp
    // handler that sets Value decides the final state. X, Y in twips over the box; KeyCode
    // (the virtual-key code) and KeyAscii by reference: 0 swallows the key, and the space
    // bar toggles (0 to 1, 1 or 2 to 0) only when its KeyPress lets it through.
    Event<std::int16_t, std::int16_t, float, float> MouseDown, MouseMove, MouseUp;
    Event<std::int16_t&, std::int16_t> KeyDown, KeyUp;
    Event<std::int16_t&> KeyPress;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<CheckBox>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class CheckBoxInput;
    void userToggle();
    QCheckBox* box_;
    std::unique_ptr<QObject> input_;
    std::string caption_;
    std::int16_t value_ = 0;
    // While a click's MouseUp runs: whether a Click was raised meanwhile.
    bool clickPending_ = false, clickRaised_ = false;
};

// An option button: setting one True (from code or by a click) sets False the others of
// the same container, the form's own controls counting as one container.
class PLATFORM_FORMS_API OptionButton : public Control {
public:
    OptionButton(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "OptionButton"; }
    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c);
    bool Value() const { return value_; }
    // True raises Click once, when it was not set already; False raises none.
    void setValue(bool v);

    Event<> Click;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<OptionButton>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    QRadioButton* button_;
    std::string caption_;
    bool value_ = false;
};

class PLATFORM_FORMS_API Frame : public Control {
public:
    Frame(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "Frame"; }
    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c);
    QWidget* clientArea() const override { return widget(); }
    double childTwipsPerUnit() const override { return 1; }

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Frame>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    QGroupBox* group_;
    std::string caption_;
};

// The graphics methods over a device context of the drawing surface, in the owner's scale.
class PLATFORM_FORMS_API Canvas {
public:
    // `surface` is the drawing surface; `scale` answers the owner's scale at each use.
    Canvas(std::shared_ptr<gdi::BitmapObject> surface, std::function<CanvasScale()> scale);
    ~Canvas();
    gdi::Handle hDC() const;
    void Cls();
    void PSet(double x, double y, std::int32_t colour = -1);
    // Line (x1, y1)-(x2, y2), colour, B (box) or BF (filled box); the last point is drawn.
    void Line(double x1, double y1, double x2, double y2, std::int32_t colour = -1, bool box = false,
              bool filled = false);
    double CurrentX() const { return currentX_; }
    double CurrentY() const { return currentY_; }
    void setCurrentX(double v) { currentX_ = v; }
    void setCurrentY(double v) { currentY_ = v; }
    std::int16_t DrawWidth() const { return drawWidth_; }
    void setDrawWidth(std::int16_t w);
    std::int16_t DrawMode() const { return drawMode_; }
    void setDrawMode(std::int16_t m);
    std::int16_t DrawStyle() const { return drawStyle_; }
    void setDrawStyle(std::int16_t s) { drawStyle_ = s; }
    std::int32_t ForeColor() const { return foreColor_; }
    void setForeColor(std::int32_t c) { foreColor_ = c; }
    std::int32_t BackColor() const { return backColor_; }
    void setBackColor(std::int32_t c) { backColor_ = c; }
    // The surface was replaced (a resize).
    void surfaceChanged(std::shared_ptr<gdi::BitmapObject> surface);
    // Printed text: each line at CurrentX, CurrentY (its top left) in `font` and `colour`,
    // the background left as it is; then CurrentY moves one line down and CurrentX back to
    // the left edge.
    void Print(std::string_view text, const gdi::LogFont& font, std::int32_t colour);
    // The text's size in the owner's units (never negative): its widest line, all its lines.
    double TextWidth(std::string_view text, const gdi::LogFont& font);
    double TextHeight(std::string_view text, const gdi::LogFont& font);
    // A pixel of the surface in the owner's units.
    double unitX(double pixelX) const;
    double unitY(double pixelY) const;

private:
    int pxX(double v) const;
    int pxY(double v) const;
    gdi::Colour colourOf(std::int32_t c) const;
    std::shared_ptr<gdi::BitmapObject> surface_;
    std::function<CanvasScale()> scale_;
    std::unique_ptr<gdi::DeviceContext> dc_;
    double currentX_ = 0, currentY_ = 0;
    std::int16_t drawWidth_ = 1, drawMode_ = 13, drawStyle_ = 0;
    std::int32_t foreColor_ = static_cast<std::int32_t>(0x80000012u);
    std::int32_t backColor_ = static_cast<std::int32_t>(0x8000000Fu);
};

class PLATFORM_FORMS_API PictureBox : public Control {
public:
    PictureBox(Form& form, std::string name, Control* container);
    ~PictureBox() override;
    std::string typeName() const override { return "PictureBox"; }
    QWidget* clientArea() const override { return widget(); }
    // Controls inside a box with a user scale are placed in twips.
    double childTwipsPerUnit() const override { return scale_.childTwipsPerUnit(); }
    // The box's scale (see ScaleState).
    std::int16_t ScaleMode() const { return scale_.mode(); }
    void setScaleMode(std::int16_t m);
    double ScaleWidth() const;
    double ScaleHeight() const;
    double ScaleLeft() const { return scale_.left(); }
    double ScaleTop() const { return scale_.top(); }
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v);
    void setScaleHeight(double v);
    void Scale(double x1, double y1, double x2, double y2) { scale_.scale(x1, y1, x2, y2); }
    void Scale() { scale_.reset(); }
    // Print, TextWidth and TextHeight in the box's font, colour and scale.
    void Print(std::string_view text);
    double TextWidth(std::string_view text);
    double TextHeight(std::string_view text);
    bool AutoRedraw() const { return autoRedraw_; }
    void setAutoRedraw(bool a) { autoRedraw_ = a; }
    Canvas& canvas() { return *canvas_; }
    gdi::Handle hDC() const { return canvas_->hDC(); }
    // The pixels drawn so far.
    const gdi::Image& image() const;
    // A picture drawn from the top left; the box takes its size, so Width and Height measure
    // it (clipboardpicture.cpp).
    const gdi::Image& Picture() const { return picture_; }
    void setPicture(const gdi::Image& picture);
    // The clipboard's picture (CF_DIB, else PNG) as the Picture; 481 when it holds none.
    void setPictureFromClipboard();

    Event<> Click;
    Event<> Paint;
    // Input: X, Y in the box's scale; KeyCode is the virtual-key code. KeyCode and KeyAscii
    // are passed by reference as the language passes them; the box itself uses no key.
    Event<> DblClick;
    Event<std::int16_t, std::int16_t, float, float> MouseDown, MouseMove, MouseUp;
    Event<std::int16_t&, std::int16_t> KeyDown, KeyUp;
    Event<std::int16_t&> KeyPress;
    Event<> GotFocus;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<PictureBox>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class PictureWidget;
    void sizeChanged() override;
    void resized(int w, int h);
    std::shared_ptr<gdi::BitmapObject> surface_;
    std::unique_ptr<Canvas> canvas_;
    ScaleState scale_;
    gdi::LogFont logFont() const;
    bool autoRedraw_ = false;
    gdi::Image picture_;
};

class PLATFORM_FORMS_API Image : public Control {
public:
    Image(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "Image"; }
    const gdi::Image& Picture() const { return picture_; }
    void setPicture(const gdi::Image& p);

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Image>(index); }

protected:
    void copyFrom(const Control& from) override;

private:
    QLabel* label_;
    gdi::Image picture_;
};

// The list part shared by ListBox and ComboBox: items with ItemData, NewIndex, ListIndex
// (-1 none; code that sets a different one raises Click), an injectable capacity (7 when
// full).
class PLATFORM_FORMS_API ListControl : public Control {
public:
    using Control::Control;
    void AddItem(const std::string& item, std::int16_t index = -1);
    void RemoveItem(std::int16_t index);
    void Clear();
    std::int16_t ListCount() const { return static_cast<std::int16_t>(items_.size()); }
    std::string List(std::int16_t index) const;
    void setList(std::int16_t index, const std::string& text);
    std::int32_t ItemData(std::int16_t index) const;
    void setItemData(std::int16_t index, std::int32_t data);
    std::int16_t NewIndex() const { return newIndex_; }
    std::int16_t ListIndex() const { return listIndex_; }
    void setListIndex(std::int16_t index);
    bool Sorted() const { return sorted_; }
    void setSorted(bool s) { sorted_ = s; }
    virtual std::string Text() const;
    // The most items a list holds (32767 by default); for tests of the full list.
    void setCapacity(std::int32_t n) { capacity_ = n; }

    Event<> Click;
    Event<> DblClick;

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;
    void userSelected(int row);
    virtual void widgetInsert(int row, const std::string& text) = 0;
    virtual void widgetRemove(int row) = 0;
    virtual void widgetClear() = 0;
    virtual void widgetSetText(int row, const std::string& text) = 0;
    virtual void widgetSelect(int row) = 0;
    void checkIndex(std::int16_t index) const;

    struct Item {
        std::string text;
        std::int32_t data = 0;
    };
    std::vector<Item> items_;
    std::int16_t listIndex_ = -1, newIndex_ = -1;
    bool sorted_ = false;
    std::int32_t capacity_ = 32767;
};

class PLATFORM_FORMS_API ListBox : public ListControl {
public:
    ListBox(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "ListBox"; }
    bool Selected(std::int16_t index) const;
    void setSelected(std::int16_t index, bool s);
    QListWidget* listWidget() const { return list_; }

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<ListBox>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void widgetInsert(int row, const std::string& text) override;
    void widgetRemove(int row) override;
    void widgetClear() override;
    void widgetSetText(int row, const std::string& text) override;
    void widgetSelect(int row) override;

private:
    QListWidget* list_;
};

class PLATFORM_FORMS_API ComboBox : public ListControl {
public:
    // Style 0 editable drop-down, 2 drop-down list (fixed at creation).
    ComboBox(Form& form, std::string name, Control* container, std::int16_t style = 0);
    std::string typeName() const override { return "ComboBox"; }
    std::int16_t Style() const { return style_; }
    std::string Text() const override;
    void setText(const std::string& t);

    Event<> Change;
    // A character typed into the editable box's field, as a text box's: 0 swallows it,
    // another code is typed in its place.
    Event<std::int16_t&> KeyPress;
    // The list is about to open (by the user or the widget's showPopup).
    Event<> DropDown;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override;
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void widgetInsert(int row, const std::string& text) override;
    void widgetRemove(int row) override;
    void widgetClear() override;
    void widgetSetText(int row, const std::string& text) override;
    void widgetSelect(int row) override;

private:
    QComboBox* combo_;
    std::int16_t style_;
    std::string editText_;
};

// Interval 0 never fires even when enabled; at most 65535 (380 above); setting Interval or
// Enabled restarts the count; ticks missed during a handler do not queue.
class PLATFORM_FORMS_API Timer : public Control {
public:
    Timer(Form& form, std::string name, Control* container);
    ~Timer() override;
    std::string typeName() const override { return "Timer"; }
    bool Enabled() const override { return Control::Enabled(); }
    void setEnabled(bool e) override;
    std::int32_t Interval() const { return interval_; }
    void setInterval(std::int32_t ms);

    Event<> Tick;  // the Timer event

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Timer>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    void rearm();
    std::int32_t interval_ = 0;
    std::uintptr_t timerId_ = 0;
};

// The Line control: a segment from (X1, Y1) to (X2, Y2) in the container's scale, drawn
// BorderWidth pixels wide in BorderColor over the container; it takes no input. Its widget
// covers the segment's bounding box (a line cannot be moved as a box: Move places that box).
// BorderStyle 0 transparent (nothing drawn), 1 solid, 2 dash, 3 dot, 4 dash-dot,
// 5 dash-dot-dot, 6 inside solid: the drawing surface's styled pens, so a line wider than one
// pixel draws solid.
class PLATFORM_FORMS_API LineShape : public Control {
public:
    LineShape(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "Line"; }
    double X1() const { return x1_ / scale(); }
    double Y1() const { return y1_ / scale(); }
    double X2() const { return x2_ / scale(); }
    double Y2() const { return y2_ / scale(); }
    void setX1(double v);
    void setY1(double v);
    void setX2(double v);
    void setY2(double v);
    std::int32_t BorderColor() const { return borderColor_; }
    void setBorderColor(std::int32_t c);
    // 1 to 8192 pixels; others raise 380.
    std::int16_t BorderWidth() const { return borderWidth_; }
    void setBorderWidth(std::int16_t w);
    // 0 to 6; others raise 380.
    std::int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(std::int16_t s);

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<LineShape>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class LineWidget;
    void place();
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;  // twips
    std::int32_t borderColor_ = static_cast<std::int32_t>(0x80000008u);  // window text
    std::int16_t borderWidth_ = 1;
    std::int16_t borderStyle_ = 1;
};

// The Shape control: a rectangle (0), square (1), oval (2), circle (3), rounded rectangle (4)
// or rounded square (5) in the box Left, Top, Width, Height of the container's scale, drawn
// over the container as the Line control is and, like it, transparent to the mouse: a press
// on a shape is the container's. Squares and circles take the box's shorter side, centred.
// Drawn in layers: BackColor when BackStyle is 1 (opaque), then FillStyle in FillColor
// (0 solid, 1 transparent, 2 horizontal, 3 vertical, 4 upward diagonal, 5 downward diagonal,
// 6 cross, 7 diagonal cross: the drawing surface's hatches, whose gaps show what lies under),
// then the border: BorderStyle as the Line control's, BorderWidth pixels inside the box.
// Out-of-range values of each raise 380.
class PLATFORM_FORMS_API Shape : public Control {
public:
    Shape(Form& form, std::string name, Control* container);
    std::string typeName() const override { return "Shape"; }
    // The member "Shape".
    std::int16_t ShapeKind() const { return shape_; }
    void setShapeKind(std::int16_t s);
    std::int16_t BackStyle() const { return backStyle_; }
    void setBackStyle(std::int16_t s);
    std::int16_t FillStyle() const { return fillStyle_; }
    void setFillStyle(std::int16_t s);
    std::int32_t FillColor() const { return fillColor_; }
    void setFillColor(std::int32_t c);
    std::int16_t BorderStyle() const { return borderStyle_; }
    void setBorderStyle(std::int16_t s);
    std::int16_t BorderWidth() const { return borderWidth_; }
    void setBorderWidth(std::int16_t w);
    std::int32_t BorderColor() const { return borderColor_; }
    void setBorderColor(std::int32_t c);

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Shape>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;

private:
    friend class ShapeWidget;
    void redraw();
    std::int16_t shape_ = 0, backStyle_ = 0, fillStyle_ = 1, borderStyle_ = 1, borderWidth_ = 1;
    std::int32_t fillColor_ = 0;
    std::int32_t borderColor_ = static_cast<std::int32_t>(0x80000008u);  // window text
};

// A menu of the form's bar (parent null) or an item of a menu. Caption "-" is a separator;
// Checked on a top-level menu raises 387; an invisible top-level menu serves as a pop-up.
class PLATFORM_FORMS_API Menu : public Control {
public:
    Menu(Form& form, std::string name, Control* parent);
    ~Menu() override;
    std::string typeName() const override { return "Menu"; }
    Menu* parentMenu() const { return parent_; }
    bool topLevel() const { return parent_ == nullptr; }
    std::string Caption() const { return caption_; }
    void setCaption(const std::string& c);
    bool Checked() const { return checked_; }
    void setChecked(bool c);
    void setVisible(bool v) override;
    void setEnabled(bool e) override;
    QAction* action() const { return action_; }
    // The items below this menu, in order.
    std::vector<Menu*> items() const;
    // Clicks the item as the user would.
    void click();
    // Opens this menu's drop-down at the screen point (pixels) without waiting for a choice,
    // as the bar opens it; its window, for a test to look at (null for a menu without items).
    QWidget* openDropDown(int x, int y);

    Event<> Click;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<Menu>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    void copyFrom(const Control& from) override;
    void placeAfter(const Control& previous) override;

private:
    friend class Form;
    QMenu* subMenu();
    Menu* parent_;
    QAction* action_ = nullptr;
    QMenu* menu_ = nullptr;
    std::string caption_;
    bool checked_ = false;
};

// The pop-up menus of tests: given the menu shown, answers the item to click (or null).
using PopupHandler = std::function<Menu*(Menu&)>;
PLATFORM_FORMS_API PopupHandler setPopupHandler(PopupHandler handler);

}  // namespace platform::forms
