#include "platform/forms/control.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform/forms/forms_internal.h"
#include "platform/gdi/syscolours.h"

namespace platform::forms {

QColor oleColour(std::int32_t colour) {
    auto c = static_cast<std::uint32_t>(colour);
    if ((c & 0xFF000000u) == 0x80000000u) c = gdi::GetSysColor(static_cast<int>(c & 0xFFu));
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

struct WidgetWatch::Watched {
    QPointer<QWidget> widget;
};

WidgetWatch::WidgetWatch(const Control& control) : watched_(std::make_unique<Watched>(Watched{control.widget()})) {}
WidgetWatch::~WidgetWatch() = default;
WidgetWatch::WidgetWatch(const WidgetWatch& other) : watched_(std::make_unique<Watched>(*other.watched_)) {}
WidgetWatch& WidgetWatch::operator=(const WidgetWatch& other) {
    *watched_ = *other.watched_;
    return *this;
}
WidgetWatch::operator bool() const { return !watched_->widget.isNull(); }

Control::Control(Form& form, std::string name, Control* container)
    : form_(form), name_(std::move(name)), container_(container) {}

Control::~Control() { delete widget_.data(); }

std::int16_t Control::Index() const {
    if (index_ < 0) throw vb::VbError(343, {}, "Object not an array");
    return index_;
}

QWidget* Control::parentArea() const {
    if (container_ && container_->clientArea()) return container_->clientArea();
    return form_.clientWidget();
}

double Control::scale() const {
    return container_ && container_->clientArea() ? container_->childTwipsPerUnit() : form_.twipsPerUnit();
}

void Control::setWidget(QWidget* w) {
    widget_ = w;
    if (!w) return;
    w->setParent(parentArea());
    applyGeometry();
    applyColours();
    applyFont();
    w->setEnabled(enabled_);
    w->setToolTip(QString::fromStdString(toolTip_));
    w->setVisible(visible_);
}

using detail::pixels;

void Control::applyGeometry() {
    if (!widget_) return;
    widget_->setGeometry(pixels(left_), pixels(top_), std::max(0, pixels(width_)), std::max(0, pixels(height_)));
    sizeChanged();
}

void Control::setLeft(double v) { left_ = v * scale(); applyGeometry(); }
void Control::setTop(double v) { top_ = v * scale(); applyGeometry(); }
void Control::setWidth(double v) {
    if (v < 0) vb::raise(vb::err::InvalidProperty);
    width_ = v * scale();
    applyGeometry();
}
void Control::setHeight(double v) {
    if (v < 0) vb::raise(vb::err::InvalidProperty);
    height_ = v * scale();
    applyGeometry();
}
void Control::Move(double left, double top, double width, double height) {
    if (width < 0 && width != kOmitted) vb::raise(vb::err::InvalidProperty);
    if (height < 0 && height != kOmitted) vb::raise(vb::err::InvalidProperty);
    left_ = left * scale();
    if (top != kOmitted) top_ = top * scale();
    if (width != kOmitted) width_ = width * scale();
    if (height != kOmitted) height_ = height * scale();
    applyGeometry();
}

void Control::setVisible(bool v) {
    visible_ = v;
    if (widget_) widget_->setVisible(v);
}
void Control::setEnabled(bool v) {
    enabled_ = v;
    if (widget_) widget_->setEnabled(v);
}
void Control::setToolTipText(const std::string& t) {
    toolTip_ = t;
    if (widget_) widget_->setToolTip(QString::fromStdString(t));
}

void Control::applyColours() {
    if (!widget_) return;
    QPalette p = widget_->palette();
    p.setColor(QPalette::WindowText, oleColour(foreColor_));
    p.setColor(QPalette::Text, oleColour(foreColor_));
    p.setColor(QPalette::ButtonText, oleColour(foreColor_));
    p.setColor(QPalette::Window, oleColour(backColor_));
    p.setColor(QPalette::Base, oleColour(backColor_));
    p.setColor(QPalette::Button, oleColour(backColor_));
    widget_->setPalette(p);
}
void Control::useWindowColours() {
    backColor_ = static_cast<std::int32_t>(0x80000005u);
    foreColor_ = static_cast<std::int32_t>(0x80000008u);
    applyColours();
}
void Control::setForeColor(std::int32_t c) { foreColor_ = c; applyColours(); }
void Control::setBackColor(std::int32_t c) { backColor_ = c; applyColours(); }

void Control::applyFont() {
    if (!widget_) return;
    QFont f(QString::fromStdString(fontName_));
    f.setPointSizeF(fontSize_ > 0 ? fontSize_ : 8.25);
    f.setBold(bold_);
    f.setItalic(italic_);
    f.setUnderline(underline_);
    f.setStrikeOut(strikethru_);
    widget_->setFont(f);
}
void Control::setFontName(const std::string& n) { fontName_ = n; applyFont(); }
void Control::setFontSize(double s) {
    if (s <= 0) vb::raise(vb::err::InvalidProperty);
    fontSize_ = s;
    applyFont();
}
void Control::setFontBold(bool b) { bold_ = b; applyFont(); }
void Control::setFontItalic(bool b) { italic_ = b; applyFont(); }
void Control::setFontUnderline(bool b) { underline_ = b; applyFont(); }
void Control::setFontStrikethru(bool b) { strikethru_ = b; applyFont(); }

void Control::ZOrder(std::int16_t position) {
    if (!widget_) return;
    if (position == 0) widget_->raise();
    else widget_->lower();
}
void Control::SetFocus() {
    if (!widget_ || !widget_->isVisible() || !widget_->isEnabled()) throw vb::VbError(5, {}, "Invalid procedure call or argument");
    widget_->setFocus();
}
void Control::Refresh() {
    if (widget_) widget_->repaint();
}

NativeWindowId Control::nativeWindowId() const {
    return NativeWindowId{widget_ ? static_cast<std::int32_t>(widget_->winId()) : 0};
}

void Control::Invalidate(int left, int top, int width, int height) {
    if (widget_) widget_->update(left, top, width, height);
}

void Control::copyFrom(const Control& from) {
    tag_ = from.tag_;
    toolTip_ = from.toolTip_;
    left_ = from.left_, top_ = from.top_, width_ = from.width_, height_ = from.height_;
    enabled_ = from.enabled_;
    foreColor_ = from.foreColor_, backColor_ = from.backColor_;
    fontName_ = from.fontName_, fontSize_ = from.fontSize_, bold_ = from.bold_, italic_ = from.italic_;
    underline_ = from.underline_, strikethru_ = from.strikethru_;
    if (widget_) {
        applyGeometry();
        applyColours();
        applyFont();
        widget_->setEnabled(enabled_);
        widget_->setToolTip(QString::fromStdString(toolTip_));
    }
}

const MemberMap& Control::classMembers() {
    static const MemberMap table(&Object::classMembers(), {
        {"Name", [](Object& o, Args) { return toVariant(static_cast<Control&>(o).Name()); }},
        {"Index", getter<&Control::Index>},
        {"Tag", getter<&Control::Tag>, putter<&Control::setTag>},
        {"Left", getter<&Control::Left>, putter<&Control::setLeft>},
        {"Top", getter<&Control::Top>, putter<&Control::setTop>},
        {"Width", getter<&Control::Width>, putter<&Control::setWidth>},
        {"Height", getter<&Control::Height>, putter<&Control::setHeight>},
        {"Visible", getter<&Control::Visible>, putter<&Control::setVisible>},
        {"Enabled", getter<&Control::Enabled>, putter<&Control::setEnabled>},
        {"ToolTipText", getter<&Control::ToolTipText>, putter<&Control::setToolTipText>},
        {"ForeColor", getter<&Control::ForeColor>, putter<&Control::setForeColor>},
        {"BackColor", getter<&Control::BackColor>, putter<&Control::setBackColor>},
        {"FontName", getter<&Control::FontName>, putter<&Control::setFontName>},
        {"FontSize", getter<&Control::FontSize>, putter<&Control::setFontSize>},
        {"FontBold", getter<&Control::FontBold>, putter<&Control::setFontBold>},
        {"FontItalic", getter<&Control::FontItalic>, putter<&Control::setFontItalic>},
        {"FontUnderline", getter<&Control::FontUnderline>, putter<&Control::setFontUnderline>},
        {"FontStrikethru", getter<&Control::FontStrikethru>, putter<&Control::setFontStrikethru>},
        {.name = "SetFocus", .call = method<&Control::SetFocus>},
        {.name = "Refresh", .call = method<&Control::Refresh>},
        {.name = "ZOrder", .call = [](Object& o, Args a) {
             static_cast<Control&>(o).ZOrder(hasArgument(a, 0) ? fromVariant<std::int16_t>(a[0]) : 0);
             return Variant();
         }},
        {.name = "Move", .call = [](Object& o, Args a) {
             auto opt = [&](std::size_t i) { return hasArgument(a, i) ? fromVariant<double>(a[i]) : kOmitted; };
             static_cast<Control&>(o).Move(fromVariant<double>(argument(a, 0)), opt(1), opt(2), opt(3));
             return Variant();
         }},
        {.name = "Parent", .object = [](Object& o, Args) -> Object* { return &static_cast<Control&>(o).Parent(); }},
        {.name = "Container", .object = [](Object& o, Args) -> Object* {
             auto& c = static_cast<Control&>(o);
             return c.Container() ? static_cast<Object*>(c.Container()) : &c.Parent();
         }},
    });
    return table;
}

// --- control arrays ---

ControlArrayBase::~ControlArrayBase() = default;

std::int16_t ControlArrayBase::LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
std::int16_t ControlArrayBase::UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }

namespace {
[[noreturn]] void noElement(const std::string& name, std::int16_t index) {
    throw vb::VbError(340, {}, "Control array element '" + std::to_string(index) + "' doesn't exist");
    (void)name;
}
}  // namespace

Control& ControlArrayBase::Item(std::int16_t index) const {
    auto it = elements_.find(index);
    if (it == elements_.end()) noElement(name_, index);
    return *it->second;
}

Control& ControlArrayBase::Load(std::int16_t index) {
    if (index < 0) noElement(name_, index);
    if (exists(index)) vb::raise(vb::err::ObjectLoaded);
    auto clone = elements_.begin()->second->cloneElement(index);
    Control* raw = clone.get();
    auto after = elements_.lower_bound(index);
    raw->placeAfter(after == elements_.begin() ? *after->second : *std::prev(after)->second);
    // After the last element, so that walks of the flat list keep the array together.
    auto& list = form_.controls_;
    auto last = std::find_if(list.rbegin(), list.rend(), [&](const auto& c) { return c.get() == elements_.rbegin()->second; });
    list.insert(last.base(), std::move(clone));
    elements_[index] = raw;
    return *raw;
}

void ControlArrayBase::Unload(std::int16_t index) {
    auto it = elements_.find(index);
    if (it == elements_.end()) noElement(name_, index);
    if (index == 0 || it == elements_.begin())
        throw vb::VbError(362, {}, "Can't unload controls created at design time");
    Control* c = it->second;
    elements_.erase(it);
    auto& list = form_.controls_;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; }), list.end());
}

const MemberMap& ControlArrayBase::classMembers() {
    static const MemberMap table(&Object::classMembers(), {
        {"Count", getter<&ControlArrayBase::Count>},
        {"LBound", getter<&ControlArrayBase::LBound>},
        {"UBound", getter<&ControlArrayBase::UBound>},
        {.name = "Item", .object = [](Object& o, Args a) -> Object* {
             return &static_cast<ControlArrayBase&>(o).Item(fromVariant<std::int16_t>(argument(a, 0)));
         }},
    });
    return table;
}

namespace {
ControlArrayBase& asArray(Object& array) {
    auto* a = dynamic_cast<ControlArrayBase*>(&array);
    if (!a) throw vb::VbError(343, {}, "Object not an array");
    return *a;
}
}  // namespace

Control& LoadElement(Object& array, std::int16_t index) { return asArray(array).Load(index); }
void UnloadElement(Object& array, std::int16_t index) { asArray(array).Unload(index); }

}  // namespace platform::forms
