// What every control has (the extender: name, index, tag, position in the container's
// scale, visibility, colours, font, tool tip) and control arrays. A control is a real Qt
// widget; its Qt signals never reach handlers: our code raises the language's events.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QPointer>
#include <QWidget>

#include "platform/forms/export.h"
#include "platform/forms/form.h"
#include "platform/forms/object.h"

class QColor;

namespace platform::forms {

// An OLE colour (0x00BBGGRR, or 0x800000xx for system colour xx) as Qt's.
PLATFORM_FORMS_API QColor oleColour(std::int32_t colour);

// A widget's native window id (the X window), 0 none. Not a platform window handle: it
// converts to nothing and nothing converts to it, so it cannot reach a win:: call.
enum class NativeWindowId : std::int32_t {};

class Control;

// Whether a control's widget still stands, for code that keeps a control beyond its form's
// life: false once the widget is gone (with its form), never a dangling pointer.
class PLATFORM_FORMS_API WidgetWatch {
public:
    explicit WidgetWatch(const Control& control);
    ~WidgetWatch();
    WidgetWatch(const WidgetWatch& other);
    WidgetWatch& operator=(const WidgetWatch& other);
    explicit operator bool() const;

private:
    struct Watched;
    std::unique_ptr<Watched> watched_;
};

class PLATFORM_FORMS_API Control : public Object {
public:
    Control(Form& form, std::string name, Control* container);
    ~Control() override;

    Form& Parent() const { return form_; }
    Control* Container() const { return container_; }
    const std::string& Name() const { return name_; }
    // Reading Index outside a control array raises 343.
    std::int16_t Index() const;
    bool isArrayElement() const { return index_ >= 0; }
    std::int16_t indexOrNone() const { return index_; }

    std::string Tag() const { return tag_; }
    void setTag(const std::string& t) { tag_ = t; }
    double Left() const { return left_ / scale(); }
    double Top() const { return top_ / scale(); }
    double Width() const { return width_ / scale(); }
    double Height() const { return height_ / scale(); }
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);
    void Move(double left, double top = kOmitted, double width = kOmitted, double height = kOmitted);
    virtual bool Visible() const { return visible_; }
    virtual void setVisible(bool v);
    virtual bool Enabled() const { return enabled_; }
    virtual void setEnabled(bool v);
    std::string ToolTipText() const { return toolTip_; }
    void setToolTipText(const std::string& t);
    std::int32_t ForeColor() const { return foreColor_; }
    void setForeColor(std::int32_t c);
    std::int32_t BackColor() const { return backColor_; }
    void setBackColor(std::int32_t c);
    std::string FontName() const { return fontName_; }
    void setFontName(const std::string& n);
    double FontSize() const { return fontSize_; }
    void setFontSize(double s);
    bool FontBold() const { return bold_; }
    void setFontBold(bool b);
    bool FontItalic() const { return italic_; }
    void setFontItalic(bool b);
    bool FontUnderline() const { return underline_; }
    void setFontUnderline(bool b);
    bool FontStrikethru() const { return strikethru_; }
    void setFontStrikethru(bool b);
    void ZOrder(std::int16_t position = 0);
    void SetFocus();
    void Refresh();
    // The widget's native window id (0 without a widget), and a rectangle of it (pixels)
    // marked for repainting without erasing. The id is no platform window handle (a form's
    // hWnd, what the win:: calls take): its own type keeps the two from being mixed.
    NativeWindowId nativeWindowId() const;
    void Invalidate(int left, int top, int width, int height);

    // Set c.Container = frame: the widget moves into a Frame, a PictureBox or a tabbed dialog
    // (onto its current tab) of the same form,
    // or onto the form itself; Left and Top keep their values, now in the new container's
    // scale. Any other control, one of another form, or the control itself or one inside it
    // raises 425.
    void setContainer(Control& container);
    void setContainer(Form& form);

    // The widget (null for controls that have none, such as menus and timers).
    QWidget* widget() const { return widget_.data(); }
    // Where a container's children live (null: no container).
    virtual QWidget* clientArea() const { return nullptr; }
    // Twips per unit of the scale a container gives its children.
    virtual double childTwipsPerUnit() const { return 1; }

    // A new element of this control's array: a copy of this one (its handlers included),
    // invisible, in the same container.
    virtual std::unique_ptr<Control> cloneElement(std::int16_t index) const = 0;

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }
    // Takes the widget, parents it in the container and applies the extender.
    void setWidget(QWidget* w);
    // Copies the extender and the handlers of `from` (the element 0 of an array).
    virtual void copyFrom(const Control& from);
    // A new array element goes after the array's last one (menus keep their order).
    virtual void placeAfter(const Control& previous) { (void)previous; }
    // The widget's size was set (its resize event waits until it is shown).
    virtual void sizeChanged() {}
    void applyGeometry();
    // The window's colours (text boxes, lists) in place of the button face's.
    void useWindowColours();
    void applyColours();
    void applyFont();
    QWidget* parentArea() const;
    double scale() const;
    // For cloneElement: a new T in the same form and container, copied from *this.
    template <class T, class... A>
    std::unique_ptr<Control> cloneAs(std::int16_t index, A&&... extra) const {
        auto c = std::make_unique<T>(form_, name_, container_, std::forward<A>(extra)...);
        c->index_ = index;
        static_cast<Control&>(*c).copyFrom(*this);
        c->setVisible(false);
        return c;
    }

    Form& form_;

private:
    friend class ControlArrayBase;
    friend class Form;
    void moveInto(Control* container);
    std::string name_;
    Control* container_;
    QPointer<QWidget> widget_;
    std::int16_t index_ = -1;
    std::string tag_, toolTip_;
    double left_ = 0, top_ = 0, width_ = 1215, height_ = 495;
    bool visible_ = true, enabled_ = true;
    std::int32_t foreColor_ = static_cast<std::int32_t>(0x80000012u);  // button text
    std::int32_t backColor_ = static_cast<std::int32_t>(0x8000000Fu);  // button face
    std::string fontName_ = "MS Sans Serif";
    double fontSize_ = 8.25;
    bool bold_ = false, italic_ = false, underline_ = false, strikethru_ = false;
};

// A control array: element 0 made with the form, others loaded at run time as copies of it.
class PLATFORM_FORMS_API ControlArrayBase : public Object {
public:
    ControlArrayBase(Form& form, std::string name) : form_(form), name_(std::move(name)) {}
    ~ControlArrayBase() override;
    std::string typeName() const override { return "Object"; }
    const std::string& Name() const { return name_; }
    std::int16_t Count() const { return static_cast<std::int16_t>(elements_.size()); }
    std::int16_t LBound() const;
    std::int16_t UBound() const;
    bool exists(std::int16_t index) const { return elements_.count(index) != 0; }
    // A missing element raises 340.
    Control& Item(std::int16_t index) const;
    // Load arr(n): 360 when n is there; Unload arr(n): element 0 raises 362, a missing one 340.
    Control& Load(std::int16_t index);
    void Unload(std::int16_t index);

    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class Form;
    Form& form_;
    std::string name_;
    std::map<std::int16_t, Control*> elements_;  // owned by the form's control list
};

template <class C>
class ControlArray : public ControlArrayBase {
public:
    using ControlArrayBase::ControlArrayBase;
    C& operator()(std::int16_t index) const { return static_cast<C&>(Item(index)); }
    C& Load(std::int16_t index) { return static_cast<C&>(ControlArrayBase::Load(index)); }
    // One handler for an event of every element, element 0's included, given the Index;
    // elements loaded later copy it.
    template <class... A, class F>
    void handle(Event<A...> C::*event, F&& handler) {
        typename Event<A...>::IndexedHandler h(std::forward<F>(handler));
        for (std::int16_t i = LBound(); i <= UBound(); ++i)
            if (exists(i)) (operator()(i).*event).setIndexed(h);
    }
};

template <class C>
auto& Form::addArray(std::string name, Control* container) {
    auto array = std::make_unique<ControlArray<C>>(*this, name);
    auto element = std::make_unique<C>(*this, std::move(name), container);
    element->index_ = 0;
    array->elements_[0] = element.get();
    adopt(std::move(element));
    ControlArray<C>& ref = *array;
    adoptArray(std::move(array));
    return ref;
}

// `Load frm.bar(n)` late-bound: the array reached by name from another component.
PLATFORM_FORMS_API Control& LoadElement(Object& array, std::int16_t index);
PLATFORM_FORMS_API void UnloadElement(Object& array, std::int16_t index);
// Whether arr(index) is loaded: false for a missing element, never an error.
PLATFORM_FORMS_API bool IsElementLoaded(const ControlArrayBase& array, std::int16_t index);

}  // namespace platform::forms
