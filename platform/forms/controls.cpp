/*
 * Puts a classic set of form controls on top of Qt widgets: text box, label, buttons, lists,
 * picture box, lines, shapes, timer and menu. A control holds its own state (text_, value_,
 * listIndex_) and writes it to its widget with signals blocked, so that its event is raised from
 * the control's code and not a second time by Qt. User input comes in through event filters,
 * widget overrides and Qt signals, and leaves as events raised with the control's array index.
 * copyFrom fills a control from another of its class: the base part first, then handlers and
 * state, in an order the setters rely on. PictureBox draws through Canvas onto an off-screen image
 * that its widget paints, while Line and Shape are drawn afresh at each paint. The classMembers
 * tables offer the same getters and setters by name.
 */
#include "platform/forms/controls.h"

#include <algorithm>
#include <functional>
#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include "platform/forms/forms_internal.h"
#include "platform/gdi/image_qt.h"
#include "platform/window/window.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/syscolours.h"
#include "platform/win/timers.h"

namespace platform::forms {

namespace {
// The controls' strings are UTF-8. Lengths and positions taken on the QString are in UTF-16 units,
// not in the bytes of the std::string.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Hands the indexed handler of one control's event to the same event of another. The copyFrom
// methods call it once for each event, so an event left out there stays silent on the copy.
template <class T>
void copyIndexed(T& to, const T& from) {
    to.setIndexed(from.indexed());
}
}  // namespace

// --- TextBox ---

int detail::keyAsciiOf(const QKeyEvent& e) {
    // The character code a key stands for in KeyPress, or 0 when it types none, such as an arrow
    // key. Callers take 0 as "no KeyPress for this key" and let the event go on.
    const int key = e.key();
    // Ctrl with a letter is tested before the text, giving the control codes 1 to 26: Ctrl+C is
    // Key_C - Key_A + 1 = 3.
    if ((e.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    default: break;
    }
    // Everything else goes by the text Qt worked out from layout and shift state. Text of more
    // than one unit, or below 32 such as a tab, counts as no character.
    const QString t = e.text();
    if (t.size() == 1 && t[0].unicode() >= 32) return t[0].unicode();
    return 0;
}

// Watches a TextBox's widget and raises the focus, double click and key events before the widget
// acts on them. Returning true keeps an event from the widget; returning false lets it through.
class TextKeyFilter : public QObject {
public:
    TextKeyFilter(TextBox& box, QObject* parent) : QObject(parent), box_(box) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) box_.GotFocus.raise(box_.indexOrNone());
        if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
            // Switching to another window or opening a popup takes Qt's focus away for a while,
            // but the box remains the form's current control, so neither counts as LostFocus.
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) box_.LostFocus.raise(box_.indexOrNone());
        }
        // The second press of a double click; the line edit still selects its word.
        if (e->type() == QEvent::MouseButtonDblClick) box_.DblClick.raise(box_.indexOrNone());
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter in a box of several lines leaves before the KeyPress code below, so it raises no
        // KeyPress here; lineKey decides between the form and a line break.
        if (box_.area_ && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) return lineKey(*k);
        const int ascii = detail::keyAsciiOf(*k);
        if (ascii == 0) return false;
        std::int16_t keyAscii = static_cast<std::int16_t>(ascii);
        // The handler gets keyAscii by reference. Left alone, the original event goes on to the
        // widget; set to 0, the key is dropped; set to another code, that character is typed in
        // its place. With "a" (97) changed to 65, the box receives "A".
        box_.KeyPress.raise(box_.indexOrNone(), keyAscii);
        if (keyAscii == 0) return true;  // swallowed
        if (keyAscii == ascii) return false;
        // The handler gave another character: type that one instead.
        if (keyAscii >= 32) {
            const QString typed(QChar(static_cast<char16_t>(keyAscii)));
            if (box_.area_)
                box_.area_->insertPlainText(typed);
            else
                box_.edit_->insert(typed);
        }
        // The original key is withheld in either case. A replacement below 32 types nothing, since
        // only printable characters are inserted above.
        return true;
    }

private:
    // Enter in a box of several lines goes to the form first (its default button); where
    // nothing takes it, and for Ctrl+Enter, it breaks the line.
    bool lineKey(QKeyEvent& k) {
        if (!(k.modifiers() & Qt::ControlModifier)) {
            // The form's window answers it as it answers a key no control took: accepted
            // when a button took it.
            QKeyEvent forwarded(QEvent::KeyPress, k.key(), k.modifiers(), k.text());
            // sendEvent returns after the window has dealt with the key, so the event may live on
            // the stack and its accepted flag can be read straight after.
            QCoreApplication::sendEvent(box_.area_->window(), &forwarded);
            if (forwarded.isAccepted()) return true;
        }
        // Returning true after this insert keeps the edit from handling the same Enter and
        // breaking the line twice.
        box_.area_->insertPlainText(QStringLiteral("\n"));
        return true;
    }

public:

private:
    TextBox& box_;
};

TextBox::TextBox(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    // The box starts with one line. edit_ stays alive when the box switches to several lines, and
    // it is used again on the way back.
    edit_ = new QLineEdit;
    // The filter is a child of the widget it watches and is destroyed with it, so nothing here has
    // to delete it.
    edit_->installEventFilter(new TextKeyFilter(*this, edit_));
    // textEdited comes from editing and not from QLineEdit::setText, so a text set by program does
    // not come back through userEdited.
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this] { userEdited(); });
    setWidget(edit_);
    useWindowColours();
}

namespace {
// A box of several lines holds its breaks as LF; its Text has them as CR LF.
QString areaText(const std::string& text) {
    QString t = QString::fromStdString(text);
    // The pair must go first. Replacing lone CR beforehand would turn each CR LF into two line
    // breaks: "a\r\nb\rc" has to end as "a\nb\nc".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
std::string boxText(const QString& shown) {
    QString t = shown;
    // The way back from areaText, for text that came from the widget and so holds LF alone. Given
    // text that already has CR LF it would double the CR.
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toStdString();
}
}  // namespace

// Swaps the widget behind the control while text_ carries the content across. The new widget is
// put in place with setWidget before the old one is hidden and detached, so the control is never
// left without one.
void TextBox::setMultiLine(bool multiLine) {
    if (multiLine == MultiLine()) return;
    QWidget* old = multiLine ? static_cast<QWidget*>(edit_) : static_cast<QWidget*>(area_);
    if (multiLine) {
        area_ = new QPlainTextEdit;
        area_->setTabChangesFocus(true);
        area_->installEventFilter(new TextKeyFilter(*this, area_));
        // In a scroll area mouse events go to the viewport, while keys and focus go to the area
        // itself. Both need a filter, or DblClick would never be seen.
        area_->viewport()->installEventFilter(new TextKeyFilter(*this, area_));
        QObject::connect(area_, &QPlainTextEdit::textChanged, area_, [this] { userEdited(); });
        {
            // Unlike the line edit's textEdited, textChanged is also emitted for setPlainText. The
            // blocker keeps this first fill from being taken for typing.
            QSignalBlocker block(area_);
            area_->setPlainText(areaText(text_));
        }
        setWidget(area_);
        // The setter only remembers the value while there is no area, so it is run again here to
        // apply it to the new one.
        setScrollBars(scrollBars_);
    } else {
        area_ = nullptr;
        setWidget(edit_);
    }
    old->hide();
    // The one-line box waits inside the other, and goes with it.
    old->setParent(multiLine ? static_cast<QWidget*>(area_) : nullptr);
    // deleteLater, not delete: MultiLine may be set from a handler that the old area is still
    // running, and the area has to outlive that call.
    if (!multiLine) old->deleteLater();
    useWindowColours();
}

void TextBox::setScrollBars(std::int16_t bars) {
    // The value is two bits: 1 for the horizontal bar, 2 for the vertical one, so 3 shows both and
    // 0 none.
    if (bars < 0 || bars > 3) vb::raise(vb::err::InvalidProperty);
    scrollBars_ = bars;
    if (!area_) return;
    area_->setHorizontalScrollBarPolicy((bars & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy((bars & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // With a horizontal bar long lines run on and are scrolled to; without it they wrap at the
    // width of the box, as nothing could bring their ends into view.
    area_->setLineWrapMode((bars & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

// The way in for typing, from either widget. text_ is brought up to date before Change is raised,
// so a handler that reads Text sees the new content.
void TextBox::userEdited() {
    std::string now = area_ ? boxText(area_->toPlainText()) : edit_->text().toStdString();
    // The widget may report a change that leaves the text as it was; it raises no Change.
    if (now == text_) return;
    text_ = std::move(now);
    Change.raise(indexOrNone());
}

// The way in for the program. It shares text_ and Change with userEdited, and the blocked signals
// see to it that one write gives one Change.
void TextBox::setText(const std::string& text) {
    std::string t = text;
    if (maxLength_ > 0) {
        const QString qt = q(t);
        // The limit counts UTF-16 units, so the cut is made on the QString. With a limit of 3,
        // "abcd" is stored as "abc", and storing it again is no change.
        if (qt.size() > maxLength_) t = qt.left(maxLength_).toStdString();
    }
    if (t == text_) return;
    text_ = t;
    if (area_) {
        QSignalBlocker block(area_);
        area_->setPlainText(areaText(text_));
    } else {
        QSignalBlocker block(edit_);
        edit_->setText(q(text_));
    }
    // Before the write returns, on this thread; a nested write inside runs its own Change.
    Change.raise(indexOrNone());
}

void TextBox::setMaxLength(std::int32_t n) {
    if (n < 0) vb::raise(vb::err::InvalidProperty);
    maxLength_ = n;
    // 0 means that no limit was set. The line edit has no such value, so it gets 32767, Qt's own
    // default.
    edit_->setMaxLength(n > 0 ? n : 32767);
}

namespace {

// The name of the dynamic property that ties the two halves together: setPasswordChar writes the
// mask's code under it and PasswordCharStyle reads it back.
constexpr const char* kMaskProperty = "orbelPasswordChar";

// A password box masks with its own PasswordChar, whatever the desktop style's mask is.
class PasswordCharStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override {
        if (hint == SH_LineEdit_PasswordCharacter && widget) {
            const QVariant mask = widget->property(kMaskProperty);
            // A widget without the property gets the mask of the underlying style, so one shared
            // style object can serve boxes with different characters.
            if (mask.isValid()) return mask.toInt();
        }
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};

}  // namespace

void TextBox::setPasswordChar(const std::string& c) {
    passwordChar_ = c;
    edit_->setEchoMode(c.empty() ? QLineEdit::Normal : QLineEdit::Password);
    // Without a mask character the echo mode alone shows the text. The style may stay on the
    // widget, as it changes nothing but the mask hint.
    if (c.empty()) return;
    // The line edit reads its mask from its style when the style changes.
    edit_->setProperty(kMaskProperty, static_cast<int>(q(c).at(0).unicode()));
    // One style serves all boxes. A widget does not take ownership of its style, so the object
    // must not go away while a box still uses it.
    static PasswordCharStyle* masking = new PasswordCharStyle;  // for the life of the process
    // Setting the style for the first time makes the line edit ask for its mask. For a later
    // change, say from "*" to "#", the style is already in place, so the StyleChange event is sent
    // by hand to make it ask again.
    if (edit_->style() != masking) {
        edit_->setStyle(masking);
    } else {
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(edit_, &changed);
    }
}

std::int32_t TextBox::SelStart() const {
    if (area_) return area_->textCursor().selectionStart();
    // With nothing selected QLineEdit gives -1 as the start of the selection, so the caret
    // position is the answer then.
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}
void TextBox::setSelStart(std::int32_t s) {
    if (s < 0) vb::raise(vb::err::InvalidProperty);
    if (area_) {
        QTextCursor cursor = area_->textCursor();
        // QTextCursor refuses a position past the end and would stay where it was, so the value is
        // cut down to the end of the text first.
        cursor.setPosition(std::min<int>(s, static_cast<int>(area_->toPlainText().size())));
        area_->setTextCursor(cursor);
        return;
    }
    edit_->setCursorPosition(std::min<int>(s, static_cast<int>(edit_->text().size())));
}
std::int32_t TextBox::SelLength() const {
    if (area_) return static_cast<std::int32_t>(area_->textCursor().selectedText().size());
    return static_cast<std::int32_t>(edit_->selectedText().size());
}
void TextBox::setSelLength(std::int32_t n) {
    if (n < 0) vb::raise(vb::err::InvalidProperty);
    if (area_) {
        QTextCursor cursor = area_->textCursor();
        const int from = cursor.selectionStart();
        cursor.setPosition(from);
        // The first setPosition drops the anchor at the start and this one drags the caret away
        // from it. From position 2 with n = 3 in a text of 4 characters the end is min(5, 4) = 4,
        // so two characters are selected.
        cursor.setPosition(std::min<int>(from + n, static_cast<int>(area_->toPlainText().size())), QTextCursor::KeepAnchor);
        area_->setTextCursor(cursor);
        return;
    }
    edit_->setSelection(edit_->cursorPosition(), n);
}

void TextBox::copyFrom(const Control& from) {
    Control::copyFrom(from);
    // The cast is unchecked: from has to be a TextBox. The other copyFrom methods ask the same of
    // their own class.
    const auto& t = static_cast<const TextBox&>(from);
    copyIndexed(Change, t.Change);
    copyIndexed(KeyPress, t.KeyPress);
    copyIndexed(GotFocus, t.GotFocus);
    copyIndexed(DblClick, t.DblClick);
    copyIndexed(LostFocus, t.LostFocus);
    maxLength_ = t.maxLength_;
    setPasswordChar(t.passwordChar_);
    // text_ and scrollBars_ have to be set before setMultiLine, which fills the new area from the
    // one and sets its bars from the other.
    text_ = t.text_;
    scrollBars_ = t.scrollBars_;
    setMultiLine(t.MultiLine());
    // setMultiLine returns at once when the mode already matches, so a box that had its area
    // before still needs the text written here. Blocked, as copying raises no Change.
    if (area_) {
        QSignalBlocker block(area_);
        area_->setPlainText(areaText(text_));
    }
    QSignalBlocker block(edit_);
    edit_->setText(q(text_));
}

const MemberMap& TextBox::classMembers() {
    // Built on the first call and kept; the address of Control's table goes in as the parent. An
    // entry pairs a name with a getter and, where the property can be written, a putter.
    static const MemberMap table(&Control::classMembers(), {
        {"Text", getter<&TextBox::Text>, putter<&TextBox::setText>},
        {"MaxLength", getter<&TextBox::MaxLength>, putter<&TextBox::setMaxLength>},
        {"PasswordChar", getter<&TextBox::PasswordChar>, putter<&TextBox::setPasswordChar>},
        {"SelStart", getter<&TextBox::SelStart>, putter<&TextBox::setSelStart>},
        {"SelLength", getter<&TextBox::SelLength>, putter<&TextBox::setSelLength>},
        {"MultiLine", getter<&TextBox::MultiLine>, putter<&TextBox::setMultiLine>},
        {"ScrollBars", getter<&TextBox::ScrollBars>, putter<&TextBox::setScrollBars>},
    });
    return table;
}

// --- Label ---

// Mouse input on a label, in the order a picture box gives it, in twips from its corner.
class LabelMouseFilter : public QObject {
public:
    // Turns Qt's mouse events on a QLabel into the label's events. A click gives MouseDown,
    // MouseUp, Click; the second half of a double click gives DblClick and then MouseUp.
    LabelMouseFilter(Label& label, QObject* parent) : QObject(parent), label_(label) {}
    bool eventFilter(QObject*, QEvent* e) override {
        const auto t = e->type();
        if (t == QEvent::MouseButtonDblClick) {
            // Qt sends this event in place of the second press. The flag tells the release that
            // follows not to raise another Click.
            afterDouble_ = true;
            label_.DblClick.raise(label_.indexOrNone());
            return true;
        }
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove) return false;
        const auto& m = *static_cast<QMouseEvent*>(e);
        const auto& event = t == QEvent::MouseButtonPress ? label_.MouseDown
                            : t == QEvent::MouseButtonRelease ? label_.MouseUp
                                                              : label_.MouseMove;
        event.raise(label_.indexOrNone(), detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()),
                    static_cast<float>(m.position().x() * kTwipsPerPixel),
                    static_cast<float>(m.position().y() * kTwipsPerPixel));
        // The exchange reads and clears the flag in one step, so just the one release after a
        // double click is without its Click.
        if (t == QEvent::MouseButtonRelease && !std::exchange(afterDouble_, false)) label_.Click.raise(label_.indexOrNone());
        return true;  // the label's own: its container does not see it
    }

private:
    Label& label_;
    bool afterDouble_ = false;
};

Label::Label(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    label_ = new QLabel;
    // By default a QLabel guesses the format and would read a caption such as "<b>x</b>" as
    // markup.
    label_->setTextFormat(Qt::PlainText);
    label_->installEventFilter(new LabelMouseFilter(*this, label_));
    setWidget(label_);
}

// The caption as it is seen: a single "&" only marks an access key and is dropped, "&&" stands for
// one "&". "&Salt && Oil" gives "Salt & Oil", and a lone "&" at the end vanishes.
std::string Label::shownText() const {
    std::string out;
    for (std::size_t i = 0; i < caption_.size(); ++i) {
        if (caption_[i] == '&') {
            if (i + 1 < caption_.size() && caption_[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += caption_[i];
    }
    return out;
}

void Label::setCaption(const std::string& c) {
    // Compared before caption_ is overwritten. The widget is written either way, but Change is
    // raised only for a caption that differs.
    const bool changed = c != caption_;
    caption_ = c;
    // A line break is CR LF, CR or LF alone, as the system's labels take them.
    QString shown = q(shownText());
    // The pair goes before the lone CR, or each CR LF would show as two breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    label_->setText(shown);
    // The fit measures the text the QLabel now holds, so it must follow setText. It also comes
    // before Change, so a handler reads the new size.
    if (autoSize_) setAutoSize(true);
    if (changed) Change.raise(indexOrNone());
}

void Label::setWordWrap(bool w) {
    wordWrap_ = w;
    label_->setWordWrap(w);
}

void Label::setBackStyle(std::int16_t style) {
    if (style < 0 || style > 1) vb::raise(vb::err::InvalidProperty);
    backStyle_ = style;
    // Style 1 paints the background colour; style 0 leaves the label see-through.
    label_->setAutoFillBackground(style == 1);
}

void Label::setAutoSize(bool a) {
    autoSize_ = a;
    if (a) {
        // sizeHint is in pixels. Times kTwipsPerPixel it is in twips, and divided by scale(), the
        // twips in one unit, it is in the units Width and Height take. Turning AutoSize off leaves
        // the last size.
        const QSize s = label_->sizeHint();
        setWidth(s.width() * kTwipsPerPixel / scale());
        setHeight(s.height() * kTwipsPerPixel / scale());
    }
}

void Label::setAlignment(std::int16_t a) {
    if (a < 0 || a > 2) vb::raise(vb::err::InvalidProperty);
    alignment_ = a;
    // 0 is left, 1 right, 2 centred. No vertical flag is given, so the text sits at the top of the
    // label.
    label_->setAlignment(a == 0 ? Qt::AlignLeft : a == 1 ? Qt::AlignRight : Qt::AlignHCenter);
}

void Label::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& l = static_cast<const Label&>(from);
    copyIndexed(Click, l.Click);
    copyIndexed(DblClick, l.DblClick);
    copyIndexed(MouseDown, l.MouseDown);
    copyIndexed(MouseMove, l.MouseMove);
    copyIndexed(MouseUp, l.MouseUp);
    setAlignment(l.alignment_);
    setWordWrap(l.wordWrap_);
    setBackStyle(l.backStyle_);
    // The field is set without its setter, so that the fit runs once, inside setCaption, when the
    // text to measure is there.
    autoSize_ = l.autoSize_;
    setCaption(l.caption_);
    // A new element takes the caption without raising Change.
    copyIndexed(Change, l.Change);
}

const MemberMap& Label::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Caption", getter<&Label::Caption>, putter<&Label::setCaption>},
        {"AutoSize", getter<&Label::AutoSize>, putter<&Label::setAutoSize>},
        {"Alignment", getter<&Label::Alignment>, putter<&Label::setAlignment>},
        {"WordWrap", getter<&Label::WordWrap>, putter<&Label::setWordWrap>},
        {"BackStyle", getter<&Label::BackStyle>, putter<&Label::setBackStyle>},
    });
    return table;
}

// --- CommandButton ---

// KeyPress of a focused button. The space goes on to the button (it presses it), Enter and
// Escape on to the form (its default and cancel buttons); other characters end here, so the
// form never sees a key twice.
class ButtonKeyFilter : public QObject {
public:
    ButtonKeyFilter(CommandButton& button, QObject* parent) : QObject(parent), button_(button) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // On the press, before the button's Click (which comes on the release).
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            const auto& m = *static_cast<QMouseEvent*>(e);
            // Pixels times this give the units of the scale in force: kTwipsPerPixel turns them
            // into twips and scale() is the number of twips in a unit.
            const double unit = kTwipsPerPixel / button_.scale();
            button_.MouseDown.raise(button_.indexOrNone(), detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()),
                                    static_cast<float>(m.position().x() * unit),
                                    static_cast<float>(m.position().y() * unit));
            // The press still goes to the button, which needs it to sink and later to report its
            // click.
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        const int ascii = detail::keyAsciiOf(*static_cast<QKeyEvent*>(e));
        // Keys without a character, such as arrows and Tab, raise no KeyPress and keep their Qt
        // meaning, for instance moving the focus.
        if (ascii == 0) return false;
        std::int16_t keyAscii = static_cast<std::int16_t>(ascii);
        button_.KeyPress.raise(button_.indexOrNone(), keyAscii);
        // A handler that hid or unloaded the form has had the key.
        if (keyAscii == 0 || !button_.widget() || !button_.widget()->isVisible()) return true;
        return keyAscii != 32 && keyAscii != 13 && keyAscii != 27;
    }

private:
    CommandButton& button_;
};

CommandButton::CommandButton(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container) {
    button_ = new QPushButton;
    // The default button is tracked in default_ and not by Qt, so the buttons must not claim Enter
    // on their own.
    button_->setAutoDefault(false);
    button_->installEventFilter(new ButtonKeyFilter(*this, button_));
    QObject::connect(button_, &QPushButton::clicked, button_, [this] { Click.raise(indexOrNone()); });
    setWidget(button_);
}

// At most one button of a form is the default: setting one clears the flag on all of them first,
// then sets its own. Clearing concerns this button alone.
void CommandButton::setDefault(bool d) {
    if (d)
        for (CommandButton* other : detail::buttonsOf(form_)) other->default_ = false;
    default_ = d;
}

void CommandButton::setCancel(bool c) {
    if (c)
        for (CommandButton* other : detail::buttonsOf(form_)) other->cancel_ = false;
    cancel_ = c;
}

void CommandButton::setCaption(const std::string& c) {
    caption_ = c;
    button_->setText(q(c));  // "&" marks the access key, "&&" is one "&", as in the language
}

// Writing True acts as a press and raises Click at once; writing False does nothing. No state is
// kept, which is why the member table answers False for every read.
void CommandButton::setValue(bool pressed) {
    if (pressed) Click.raise(indexOrNone());
}

// Default and Cancel are not carried over, as a form has at most one button with each.
void CommandButton::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& b = static_cast<const CommandButton&>(from);
    copyIndexed(Click, b.Click);
    copyIndexed(KeyPress, b.KeyPress);
    copyIndexed(MouseDown, b.MouseDown);
    setCaption(b.caption_);
}

const MemberMap& CommandButton::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Caption", getter<&CommandButton::Caption>, putter<&CommandButton::setCaption>},
        {"Default", getter<&CommandButton::Default>, putter<&CommandButton::setDefault>},
        {"Cancel", getter<&CommandButton::Cancel>, putter<&CommandButton::setCancel>},
        {"Value", [](Object&, Args) { return Variant(false); }, putter<&CommandButton::setValue>},
    });
    return table;
}

// --- CheckBox ---

// The box's mouse and keys as the language's events. The release and the space bar are
// ours: Qt's own toggle would run before MouseUp and cycle through grey.
class CheckBoxInput : public QObject {
public:
    // Created without a Qt parent: the CheckBox owns it through input_, unlike the filters that
    // belong to their widget.
    explicit CheckBoxInput(CheckBox& box) : box_(box) {}
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressed_ = true;
            mouse(box_.MouseDown, *static_cast<QMouseEvent*>(e));
            // Qt still gets the press, so that the box is drawn as pressed. The release is the
            // part held back.
            return false;
        case QEvent::MouseMove:
            mouse(box_.MouseMove, *static_cast<QMouseEvent*>(e));
            return false;
        case QEvent::MouseButtonRelease: {
            const auto& m = *static_cast<QMouseEvent*>(e);
            // A click needs a press seen before, the left button, a release inside the box and an
            // enabled box. The exchange clears pressed_ even when one of the other tests fails.
            const bool click = std::exchange(pressed_, false) && m.button() == Qt::LeftButton &&
                               box_.box_->rect().contains(m.position().toPoint()) && box_.box_->isEnabled();
            // Qt never sees this release, so without the call the box would remain drawn as
            // pressed.
            box_.box_->setDown(false);
            if (!click) {
                mouse(box_.MouseUp, m);
                return true;
            }
            // The toggle, MouseUp (whose handler may set Value), then one Click.
            {
                QSignalBlocker block(box_.box_);
                // Written directly and not through setValue, which would raise Click before
                // MouseUp. The rule is that of userToggle: 0 becomes 1, while 1 and 2 become 0.
                box_.value_ = box_.value_ == 0 ? 1 : 0;
                box_.box_->setCheckState(box_.value_ == 1 ? Qt::Checked : Qt::Unchecked);
            }
            // While MouseUp runs, setValue notes in clickRaised_ that it raised a Click. If the
            // box went from 0 to 1 and the handler sets it back to 0, setValue raises the Click
            // and none follows here. If the handler sets 1 again nothing changes, and the Click
            // comes from here.
            box_.clickPending_ = true;
            box_.clickRaised_ = false;
            mouse(box_.MouseUp, m);
            box_.clickPending_ = false;
            if (!box_.clickRaised_) box_.Click.raise(box_.indexOrNone());
            return true;
        }
        case QEvent::KeyPress: {
            const auto& k = *static_cast<QKeyEvent*>(e);
            std::int16_t code = static_cast<std::int16_t>(win::vkOfQtKey(k.key()));
            if (code != 0) {
                box_.KeyDown.raise(box_.indexOrNone(), code, detail::shiftOf(k.modifiers()));
                // code is passed by reference: a KeyDown handler that sets it to 0 ends the key
                // before KeyPress and before any toggle.
                if (code == 0) return true;
            }
            std::int16_t ascii = static_cast<std::int16_t>(detail::keyAsciiOf(k));
            if (ascii != 0) {
                box_.KeyPress.raise(box_.indexOrNone(), ascii);
                // Repeats of a held space bar raise KeyPress but do not toggle, so the box changes
                // once for each press.
                if (ascii == ' ' && !k.isAutoRepeat()) box_.userToggle();
                if (ascii == 0 || ascii == ' ') return true;
            }
            // Even when the handler turned the space into another character, the key must not
            // reach Qt, which would start its own press.
            return k.key() == Qt::Key_Space;
        }
        case QEvent::KeyRelease: {
            const auto& k = *static_cast<QKeyEvent*>(e);
            std::int16_t code = static_cast<std::int16_t>(win::vkOfQtKey(k.key()));
            if (code != 0) box_.KeyUp.raise(box_.indexOrNone(), code, detail::shiftOf(k.modifiers()));
            // Qt toggles a check box on the release of the space bar. The toggle was done on the
            // press, so the release stops here.
            return k.key() == Qt::Key_Space;
        }
        default: return false;
        }
    }

private:
    void mouse(const Event<std::int16_t, std::int16_t, float, float>& ev, const QMouseEvent& m) {
        const double unit = kTwipsPerPixel / box_.scale();
        ev.raise(box_.indexOrNone(), detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()),
                 static_cast<float>(m.position().x() * unit), static_cast<float>(m.position().y() * unit));
    }
    CheckBox& box_;
    // Set by a press and taken by the next release, so a release whose press began elsewhere is no
    // click.
    bool pressed_ = false;
};

CheckBox::CheckBox(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    box_ = new QCheckBox;
    // Needed for the grey state, Value 2. It also makes Qt's own click step through grey, which is
    // why clicks are worked out from value_ and not from Qt's state.
    box_->setTristate(true);
    // Other activations (a mnemonic) still reach Qt's click.
    QObject::connect(box_, &QCheckBox::clicked, box_, [this] {
        // Qt has already moved its check state when clicked arrives. userToggle goes by value_,
        // and setValue writes the right state over it.
        QSignalBlocker block(box_);
        userToggle();
    });
    input_ = std::make_unique<CheckBoxInput>(*this);
    box_->installEventFilter(input_.get());
    setWidget(box_);
}

// A user toggle goes from grey or checked to unchecked, else to checked.
void CheckBox::userToggle() { setValue(value_ == 0 ? 1 : 0); }

void CheckBox::setCaption(const std::string& c) {
    caption_ = c;
    box_->setText(q(c));
}

void CheckBox::setValue(std::int16_t v) {
    if (v < 0 || v > 2) vb::raise(vb::err::InvalidProperty);
    {
        // The widget is written before the test for an unchanged value, so a state Qt changed by
        // itself is put right even when value_ stays the same.
        QSignalBlocker block(box_);
        box_->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
    }
    if (v == value_) return;
    value_ = v;
    // Tells the release code in CheckBoxInput that the Click of this mouse click has been given.
    if (clickPending_) clickRaised_ = true;
    Click.raise(indexOrNone());
}

void CheckBox::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& c = static_cast<const CheckBox&>(from);
    copyIndexed(Click, c.Click);
    copyIndexed(MouseDown, c.MouseDown);
    copyIndexed(MouseMove, c.MouseMove);
    copyIndexed(MouseUp, c.MouseUp);
    copyIndexed(KeyDown, c.KeyDown);
    copyIndexed(KeyUp, c.KeyUp);
    copyIndexed(KeyPress, c.KeyPress);
    setCaption(c.caption_);
    // Copied without setValue, so the new control raises no Click for the value it starts with.
    value_ = c.value_;
    QSignalBlocker block(box_);
    box_->setCheckState(value_ == 0 ? Qt::Unchecked : value_ == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

const MemberMap& CheckBox::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Caption", getter<&CheckBox::Caption>, putter<&CheckBox::setCaption>},
        {"Value", getter<&CheckBox::Value>, putter<&CheckBox::setValue>},
    });
    return table;
}

// --- OptionButton ---

OptionButton::OptionButton(Form& form, std::string name, Control* container)
    : Control(form, std::move(name), container) {
    button_ = new QRadioButton;
    // The group is kept here: Qt's own exclusivity refuses to clear the last checked button.
    button_->setAutoExclusive(false);
    // With autoExclusive off, Qt lets a click clear a set button. setValue(true) checks it again,
    // and as value_ was already true no second Click follows.
    QObject::connect(button_, &QRadioButton::clicked, button_, [this] { setValue(true); });
    setWidget(button_);
}

void OptionButton::setCaption(const std::string& c) {
    caption_ = c;
    button_->setText(q(c));
}

void OptionButton::setValue(bool v) {
    {
        // Blocked here and for the other buttons below, so that updating the widgets cannot start
        // a new round of events.
        QSignalBlocker block(button_);
        button_->setChecked(v);
    }
    // A button already set stays as it is: neither its group nor its Click is touched again.
    const bool was = value_;
    value_ = v;
    // Clearing a button leaves its group with none set, and raises no Click.
    if (!v || was) return;
    ControlsCollection& all = Parent().Controls();
    for (std::int16_t i = 0; i < all.Count(); ++i) {
        auto* other = dynamic_cast<OptionButton*>(&all.Item(i));
        // A group is the option buttons with the same container: those in one frame do not affect
        // those in another or directly on the form. The buttons cleared here raise no Click.
        if (!other || other == this || other->Container() != Container() || !other->value_) continue;
        other->value_ = false;
        QSignalBlocker block(other->button_);
        other->button_->setChecked(false);
    }
    // Raised last, when value_ is true on this button alone in its group, so a handler may read
    // any of them.
    Click.raise(indexOrNone());
}

void OptionButton::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& c = static_cast<const OptionButton&>(from);
    copyIndexed(Click, c.Click);
    setCaption(c.caption_);
    // A new element of an array starts cleared, as the group allows one set button.
    value_ = false;
}

const MemberMap& OptionButton::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Caption", getter<&OptionButton::Caption>, putter<&OptionButton::setCaption>},
        {"Value", getter<&OptionButton::Value>, putter<&OptionButton::setValue>},
    });
    return table;
}

// --- Frame ---

Frame::Frame(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    group_ = new QGroupBox;
    setWidget(group_);
}

void Frame::setCaption(const std::string& c) {
    caption_ = c;
    group_->setTitle(q(c));
}

void Frame::copyFrom(const Control& from) {
    Control::copyFrom(from);
    setCaption(static_cast<const Frame&>(from).caption_);
}

const MemberMap& Frame::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Caption", getter<&Frame::Caption>, putter<&Frame::setCaption>},
    });
    return table;
}

// --- Canvas ---

Canvas::Canvas(std::shared_ptr<gdi::BitmapObject> surface, std::function<CanvasScale()> scale)
    : scale_(std::move(scale)) {
    surfaceChanged(std::move(surface));
}

Canvas::~Canvas() = default;

void Canvas::surfaceChanged(std::shared_ptr<gdi::BitmapObject> surface) {
    surface_ = std::move(surface);
    // The context is bound to the image as it is now. Whoever replaces the image has to call this
    // again, and hDC() then answers for the new context.
    dc_ = gdi::DeviceContext::onSurface(surface_);
}

gdi::Handle Canvas::hDC() const { return dc_->handle(); }

namespace {
// A mapped coordinate as a pixel; one far outside any surface (or not a number) is held
// where the drawing surface still clips it, never rounded past an int.
int toPixel(double v) {
    // 2 to the 28th leaves room below the largest int, so the small offsets added later, such as a
    // dot's radius or the one pixel of a box, cannot overflow.
    constexpr double kFar = 1 << 28;
    // Written as "not greater" so that NaN, for which every comparison is false, ends here too and
    // never reaches lround.
    if (!(v > -kFar)) return -static_cast<int>(kFar);
    if (!(v < kFar)) return static_cast<int>(kFar);
    return static_cast<int>(std::lround(v));
}
}  // namespace

int Canvas::pxX(double v) const {
    const CanvasScale s = scale_();
    // The distance from the left edge as a share of the width, in pixels: with left 0 and 100
    // units over 200 pixels, 25 lands on pixel 50.
    return toPixel((v - s.left) * s.xPixels / s.xUnits);
}

int Canvas::pxY(double v) const {
    const CanvasScale s = scale_();
    // A negative yUnits makes y grow upwards. With top 100, yUnits -100 and 200 pixels, 75 gives
    // (75 - 100) * 200 / -100 = 50.
    return toPixel((v - s.top) * s.yPixels / s.yUnits);
}

double Canvas::unitX(double pixelX) const {
    const CanvasScale s = scale_();
    // The inverse of pxX, not rounded. In the example there, pixel 50 gives 0 + 50 * 100 / 200 =
    // 25. The mouse events of a picture box report their positions this way.
    return s.left + pixelX * s.xUnits / s.xPixels;
}

double Canvas::unitY(double pixelY) const {
    const CanvasScale s = scale_();
    return s.top + pixelY * s.yUnits / s.yPixels;
}

gdi::Colour Canvas::colourOf(std::int32_t c) const {
    // -1 stands for the current ForeColor, the way a drawing call leaves its colour out.
    auto u = static_cast<std::uint32_t>(c == -1 ? foreColor_ : c);
    // A top byte of 0x80 marks a system colour whose number is in the low byte: 0x8000000F asks
    // GetSysColor for 15. Otherwise the low three bytes are the colour and the top byte is
    // dropped.
    if ((u & 0xFF000000u) == 0x80000000u) return gdi::GetSysColor(static_cast<int>(u & 0xFF));
    return u & 0x00FFFFFFu;
}

void Canvas::setDrawWidth(std::int16_t w) {
    if (w < 1) vb::raise(vb::err::InvalidProperty);
    drawWidth_ = w;
}

void Canvas::setDrawMode(std::int16_t m) {
    // The range is that of the GDI raster operations, as the number is handed to SetROP2
    // unchanged.
    if (m < 1 || m > 16) vb::raise(vb::err::InvalidProperty);
    drawMode_ = m;
}

void Canvas::Cls() {
    const gdi::Handle brush = gdi::CreateSolidBrush(colourOf(backColor_));
    // The fill goes by the image's pixels, not by the scale, so it covers the whole surface under
    // any ScaleMode.
    const QSize s = qimage(surface_->image).size();
    dc_->FillRect(gdi::RectL{0, 0, s.width(), s.height()}, brush);
    gdi::DeleteObject(brush);
    // The position returns to the upper left corner of the scale, which is not 0, 0 when ScaleLeft
    // or ScaleTop has been set.
    currentX_ = scale_().left, currentY_ = scale_().top;
}

void Canvas::PSet(double x, double y, std::int32_t colour) {
    const gdi::Colour c = colourOf(colour);
    const int old = dc_->SetROP2(drawMode_);
    if (drawWidth_ <= 1) {
        const gdi::Handle pen = gdi::CreatePen(gdi::PS_SOLID, 1, c);
        const gdi::Handle oldPen = dc_->SelectObject(pen);
        dc_->MoveToEx(pxX(x), pxY(y));
        // LineTo leaves out its end point, so a line to the next pixel paints exactly one.
        dc_->LineTo(pxX(x) + 1, pxY(y));
        // GDI objects must be out of the context before they are deleted. The drawing methods here
        // put the old object back first, and so leave the context as they found it.
        dc_->SelectObject(oldPen);
        gdi::DeleteObject(pen);
    } else {
        const gdi::Handle brush = gdi::CreateSolidBrush(c);
        const gdi::Handle oldBrush = dc_->SelectObject(brush);
        const gdi::Handle oldPen = dc_->SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
        const int r = drawWidth_ / 2;
        const int cx = pxX(x), cy = pxY(y);
        // A filled disc without an outline. With no pen GDI leaves out one more row and column,
        // hence the + 1: a width of 4 gives r = 2 and a box 5 wide, of which 4 pixels are painted,
        // from cx - 2 to cx + 1.
        dc_->Ellipse(cx - r, cy - r, cx - r + drawWidth_ + 1, cy - r + drawWidth_ + 1);
        dc_->SelectObject(oldPen);
        dc_->SelectObject(oldBrush);
        gdi::DeleteObject(brush);
    }
    dc_->SetROP2(old);
    // The position is kept in scale units, not pixels, so it means the same point after a resize
    // and takes no rounding along.
    currentX_ = x, currentY_ = y;
}

void Canvas::Line(double x1, double y1, double x2, double y2, std::int32_t colour, bool box, bool filled) {
    const gdi::Colour c = colourOf(colour);
    const int old = dc_->SetROP2(drawMode_);
    // Style 2 is dotted and 5 draws no line; the other values come out solid.
    const unsigned style = drawStyle_ == 2 ? gdi::PS_DOT : drawStyle_ == 5 ? 5u /* PS_NULL */ : gdi::PS_SOLID;
    const gdi::Handle pen = gdi::CreatePen(style, drawWidth_, c);
    const gdi::Handle oldPen = dc_->SelectObject(pen);
    const int ax = pxX(x1), ay = pxY(y1), bx = pxX(x2), by = pxY(y2);
    if (box) {
        // A filled box uses one colour for border and inside. Otherwise the stock null brush keeps
        // what is underneath, and as a stock object it is not deleted below.
        const gdi::Handle brush = filled ? gdi::CreateSolidBrush(c) : gdi::GetStockObject(gdi::NULL_BRUSH);
        const gdi::Handle oldBrush = dc_->SelectObject(brush);
        // The corners may come in any order, so they are sorted. Rectangle excludes its right and
        // bottom edge, and the + 1 brings the second corner back in.
        dc_->Rectangle(std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1);
        dc_->SelectObject(oldBrush);
        if (filled) gdi::DeleteObject(brush);
    } else {
        dc_->MoveToEx(ax, ay);
        dc_->LineTo(bx, by);
        // The language draws the end point too, except in the xor-like modes where a
        // redraw must erase exactly.
        if (drawWidth_ <= 1) dc_->LineTo(bx + 1, by);
    }
    dc_->SelectObject(oldPen);
    gdi::DeleteObject(pen);
    dc_->SetROP2(old);
    // The next drawing call can start where this line ended.
    currentX_ = x2, currentY_ = y2;
}

namespace {
// The lines of a printed text, at CR LF, CR or LF.
std::vector<std::string_view> printedLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // The loop runs one step past the last character, so the end of the text closes the last line.
    // Empty text therefore gives one empty line, and "a\r\n" gives "a" and an empty one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        // Steps over the LF of a pair. In "a\r\nb" the CR at 1 closes "a", i moves to 2 and the
        // next line starts at 3. The views point into text and are valid only as long as it is.
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

// The font selected into a device context for as long as it lives.
class SelectedFont {
public:
    SelectedFont(gdi::DeviceContext& dc, const gdi::LogFont& font)
        : dc_(dc), font_(gdi::CreateFontIndirect(font)), old_(dc.SelectObject(font_)) {}
    ~SelectedFont() {
        // The old font goes back in before this one is deleted, as a selected font must not be
        // deleted.
        dc_.SelectObject(old_);
        gdi::DeleteObject(font_);
    }
    // A copy would put the old font back and delete the same handle a second time.
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    gdi::DeviceContext& dc_;
    // The order counts: members are initialised as declared, and old_ is the result of selecting
    // font_.
    gdi::Handle font_, old_;
};
}  // namespace

void Canvas::Print(std::string_view text, const gdi::LogFont& font, std::int32_t colour) {
    // Declared first, so its destructor puts the old font back after colour, mode and alignment
    // have been restored.
    SelectedFont selected(*dc_, font);
    const gdi::Colour oldColour = dc_->SetTextColor(colourOf(colour));
    // Only the strokes are painted; what was drawn before shows between them.
    const int oldMode = dc_->SetBkMode(gdi::TRANSPARENT);
    // 0 sets the reference point to the upper left corner of the text, whatever a user of hDC had
    // chosen.
    const unsigned oldAlign = dc_->SetTextAlign(0);
    gdi::TextMetric tm;
    dc_->GetTextMetrics(tm);
    const CanvasScale s = scale_();
    // One line down the surface, whichever way the scale's y grows.
    const double lineUnits = tm.tmHeight * s.yUnits / s.yPixels;
    for (std::string_view line : printedLines(text)) {
        // Just the first line starts at the current x; those after it start at the left edge. The
        // position ends below the last line, so one Print continues under another. With a text
        // height of 16 pixels and 100 units over 200, each line moves y by 8.
        dc_->TextOut(pxX(currentX_), pxY(currentY_), line);
        currentY_ += lineUnits;
        currentX_ = s.left;
    }
    dc_->SetTextAlign(oldAlign);
    dc_->SetBkMode(oldMode);
    dc_->SetTextColor(oldColour);
}

double Canvas::TextWidth(std::string_view text, const gdi::LogFont& font) {
    SelectedFont selected(*dc_, font);
    int widest = 0;
    // Text of several lines is as wide as its longest line, measured in pixels and turned into
    // units once at the end.
    for (std::string_view line : printedLines(text)) widest = std::max(widest, dc_->GetTextExtentPoint(line).cx);
    const CanvasScale s = scale_();
    // xUnits may be negative on a scale that grows leftwards; a width is still given as a positive
    // number.
    return std::abs(widest * s.xUnits / s.xPixels);
}

double Canvas::TextHeight(std::string_view text, const gdi::LogFont& font) {
    SelectedFont selected(*dc_, font);
    gdi::TextMetric tm;
    dc_->GetTextMetrics(tm);
    const CanvasScale s = scale_();
    // Counts lines as Print does, so empty text is one line high and a break at the end adds
    // another.
    return std::abs(static_cast<double>(printedLines(text).size()) * tm.tmHeight * s.yUnits / s.yPixels);
}

// --- PictureBox ---

class PictureWidget : public QWidget {
public:
    explicit PictureWidget(PictureBox& box) : box_(box) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The widget only shows the surface. Drawing happens on the image beforehand, so an
        // uncovered part is restored without running any program code.
        p.drawImage(0, 0, qimage(box_.image()));
    }
    void resizeEvent(QResizeEvent*) override { box_.resized(width(), height()); }
    // The language's order: MouseDown, MouseUp, Click; a double click gives DblClick and
    // MouseUp in place of the second press and click.
    void mousePressEvent(QMouseEvent* m) override { mouse(box_.MouseDown, *m); }
    void mouseMoveEvent(QMouseEvent* m) override { mouse(box_.MouseMove, *m); }
    void mouseReleaseEvent(QMouseEvent* m) override {
        mouse(box_.MouseUp, *m);
        if (!std::exchange(afterDouble_, false)) box_.Click.raise(box_.indexOrNone());
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        afterDouble_ = true;
        box_.DblClick.raise(box_.indexOrNone());
    }
    // Keys of the box itself; one a control inside it left goes on to the form (Enter and
    // Escape for its default and cancel buttons), as it does from a frame.
    void keyPressEvent(QKeyEvent* k) override {
        // Qt offers a key that a child ignored to its parent. Ignoring it in turn passes it
        // further up, and the box raises no event for a key that was meant for a control inside
        // it.
        if (fromInside()) return k->ignore();
        key(box_.KeyDown, *k);
        std::int16_t ascii = static_cast<std::int16_t>(detail::keyAsciiOf(*k));
        // KeyPress follows KeyDown whatever the KeyDown handler did with its code: key() hands out
        // a local copy and does not give it back.
        if (ascii != 0) box_.KeyPress.raise(box_.indexOrNone(), ascii);
    }
    void keyReleaseEvent(QKeyEvent* k) override {
        if (fromInside()) return k->ignore();
        key(box_.KeyUp, *k);
    }
    // A key a focused control inside the box passed on.
    bool fromInside() const {
        // The event does not say where it started, so the focus does: a focus widget below this
        // one means the key was passed up.
        const QWidget* focus = window()->focusWidget();
        return focus && focus != this && isAncestorOf(focus);
    }
    void focusInEvent(QFocusEvent*) override { box_.GotFocus.raise(box_.indexOrNone()); }

private:
    void mouse(const Event<std::int16_t, std::int16_t, float, float>& e, const QMouseEvent& m) {
        e.raise(box_.indexOrNone(), detail::mouseButtonOf(m), detail::shiftOf(m.modifiers()),
                static_cast<float>(box_.canvas_->unitX(m.position().x())),
                static_cast<float>(box_.canvas_->unitY(m.position().y())));
    }
    void key(const Event<std::int16_t&, std::int16_t>& e, const QKeyEvent& k) {
        std::int16_t code = static_cast<std::int16_t>(win::vkOfQtKey(k.key()));
        if (code != 0) e.raise(box_.indexOrNone(), code, detail::shiftOf(k.modifiers()));
    }
    PictureBox& box_;
    bool afterDouble_ = false;
};

PictureBox::PictureBox(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    surface_ = std::make_shared<gdi::BitmapObject>();
    // One pixel is enough to build the canvas on; resized() replaces it once the widget is there.
    qimage(surface_->image) = QImage(1, 1, QImage::Format_RGB32);
    // The function asks widget() for its size, and there is no widget yet. That works because the
    // Canvas constructor only stores it, and nothing may draw before setWidget below.
    canvas_ = std::make_unique<Canvas>(surface_, [this] { return scale_.canvasScale(widget()->width(), widget()->height()); });
    auto* w = new PictureWidget(*this);
    w->setMouseTracking(true);  // MouseMove comes with no button held too
    setWidget(w);
    setBackColor(static_cast<std::int32_t>(0x8000000Fu));
    // The first surface is copied into every larger one: it must hold no stray pixel.
    qimage(surface_->image).fill(oleColour(BackColor()));
    resized(w->width(), w->height());
}

PictureBox::~PictureBox() = default;

const gdi::Image& PictureBox::image() const { return surface_->image; }

void PictureBox::sizeChanged() {
    if (surface_) resized(widget()->width(), widget()->height());
}

void PictureBox::resized(int w, int h) {
    // An image without width or height is a null QImage that cannot be drawn on, so the surface
    // never goes below one pixel each way.
    w = std::max(1, w), h = std::max(1, h);
    // Both sizeChanged and the widget's resize event lead here. When the second arrives with the
    // same size, the drawing and its context are left alone.
    if (qimage(surface_->image).width() == w && qimage(surface_->image).height() == h) return;
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(oleColour(BackColor()));
    {
        // The old drawing keeps its upper left corner. Growing adds background colour on the right
        // and below; shrinking cuts for good, and growing again does not bring the lost part back.
        // The block ends the painter before the image is handed on.
        QPainter p(&next);
        p.drawImage(0, 0, qimage(surface_->image));
    }
    qimage(surface_->image) = next;
    // The image inside the shared surface was replaced, so the canvas needs a new context on it;
    // the old one was made for the old image.
    canvas_->surfaceChanged(surface_);
}

// scale_ does not know the widget, so the current size in pixels goes along with each of these
// calls.
void PictureBox::setScaleMode(std::int16_t m) { scale_.setMode(m, widget()->width(), widget()->height()); }
double PictureBox::ScaleWidth() const { return scale_.width(widget()->width()); }
double PictureBox::ScaleHeight() const { return scale_.height(widget()->height()); }
void PictureBox::setScaleLeft(double v) { scale_.setLeft(v, widget()->width(), widget()->height()); }
void PictureBox::setScaleTop(double v) { scale_.setTop(v, widget()->width(), widget()->height()); }
void PictureBox::setScaleWidth(double v) { scale_.setWidth(v, widget()->width(), widget()->height()); }
void PictureBox::setScaleHeight(double v) { scale_.setHeight(v, widget()->width(), widget()->height()); }

gdi::LogFont detail::logFontOf(const std::string& name, double size, bool bold, bool italic, bool underline,
                               bool strikethru) {
    gdi::LogFont lf;
    // Sizes are held to 2160 points, and an infinite or NaN size becomes that too, so that lround
    // gets a number it can represent.
    const double points = std::isfinite(size) ? std::min(size, 2160.0) : 2160.0;
    // Points to pixels at 96 to the inch: 12 points are 12 * 96 / 72 = 16, stored as -16. In a
    // LOGFONT a negative height means the height of the characters, a positive one that of the
    // whole cell.
    lf.lfHeight = -static_cast<std::int32_t>(std::lround(points * 96.0 / 72.0));
    lf.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikethru ? 1 : 0;
    // One less than LF_FACESIZE, which counts the closing null as well. A longer name is cut.
    lf.lfFaceName = name.substr(0, gdi::LF_FACESIZE - 1);
    return lf;
}

gdi::LogFont PictureBox::logFont() const {
    return detail::logFontOf(FontName(), FontSize(), FontBold(), FontItalic(), FontUnderline(), FontStrikethru());
}

void PictureBox::Print(std::string_view text) { canvas_->Print(text, logFont(), ForeColor()); }
double PictureBox::TextWidth(std::string_view text) { return canvas_->TextWidth(text, logFont()); }
double PictureBox::TextHeight(std::string_view text) { return canvas_->TextHeight(text, logFont()); }

void PictureBox::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& p = static_cast<const PictureBox&>(from);
    copyIndexed(Click, p.Click);
    copyIndexed(DblClick, p.DblClick);
    copyIndexed(MouseDown, p.MouseDown);
    copyIndexed(MouseMove, p.MouseMove);
    copyIndexed(MouseUp, p.MouseUp);
    copyIndexed(KeyDown, p.KeyDown);
    copyIndexed(KeyUp, p.KeyUp);
    copyIndexed(KeyPress, p.KeyPress);
    copyIndexed(GotFocus, p.GotFocus);
    // The scale and AutoRedraw come along, but not what was drawn: this box keeps its own surface.
    scale_ = p.scale_;
    autoRedraw_ = p.autoRedraw_;
}

const MemberMap& PictureBox::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"ScaleMode", getter<&PictureBox::ScaleMode>, putter<&PictureBox::setScaleMode>},
        {"ScaleWidth", getter<&PictureBox::ScaleWidth>, putter<&PictureBox::setScaleWidth>},
        {"ScaleHeight", getter<&PictureBox::ScaleHeight>, putter<&PictureBox::setScaleHeight>},
        {"ScaleLeft", getter<&PictureBox::ScaleLeft>, putter<&PictureBox::setScaleLeft>},
        {"ScaleTop", getter<&PictureBox::ScaleTop>, putter<&PictureBox::setScaleTop>},
        {.name = "Scale", .call = [](Object& o, Args a) {
             auto& box = static_cast<PictureBox&>(o);
             if (a.empty()) {
                 box.Scale();
             } else {
                 // Scale takes all four values or none; without any it calls the form that has no
                 // arguments.
                 if (a.size() != 4) vb::raise(vb::err::InvalidCall);
                 box.Scale(fromVariant<double>(a[0]), fromVariant<double>(a[1]), fromVariant<double>(a[2]),
                           fromVariant<double>(a[3]));
             }
             return Variant();
         }},
        {.name = "Print", .call = [](Object& o, Args a) {
             static_cast<PictureBox&>(o).Print(fromVariant<std::string>(argument(a, 0)));
             return Variant();
         }},
        {.name = "TextWidth", .call = [](Object& o, Args a) {
             return toVariant(static_cast<PictureBox&>(o).TextWidth(fromVariant<std::string>(argument(a, 0))));
         }},
        {.name = "TextHeight", .call = [](Object& o, Args a) {
             return toVariant(static_cast<PictureBox&>(o).TextHeight(fromVariant<std::string>(argument(a, 0))));
         }},
        {"AutoRedraw", getter<&PictureBox::AutoRedraw>, putter<&PictureBox::setAutoRedraw>},
        {"hDC", [](Object& o, Args) {
             return Variant(static_cast<std::int32_t>(static_cast<PictureBox&>(o).hDC()));
         }},
        {.name = "Cls", .call = [](Object& o, Args) { static_cast<PictureBox&>(o).canvas().Cls(); return Variant(); }},
    });
    return table;
}

// --- Image ---

Image::Image(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    label_ = new QLabel;
    setWidget(label_);
}

void Image::setPicture(const gdi::Image& p) {
    // The picture is kept beside the pixmap made for the label, so copyFrom can pass on the
    // original.
    picture_ = p;
    label_->setPixmap(QPixmap::fromImage(qimage(p)));
}

void Image::copyFrom(const Control& from) {
    Control::copyFrom(from);
    setPicture(static_cast<const Image&>(from).picture_);
}

// --- lists ---

void ListControl::checkIndex(std::int16_t index) const {
    // The common test for calls that need an existing row; -1, the value for "none selected",
    // fails it as well.
    if (index < 0 || index >= ListCount()) throw vb::VbError(381, {}, "Invalid property array index");
}

void ListControl::AddItem(const std::string& item, std::int16_t index) {
    // The limit is checked before anything changes, so a full list stays as it was.
    if (static_cast<std::int32_t>(items_.size()) >= capacity_) vb::raise(vb::err::OutOfMemory);
    int row = index;
    if (index < 0) {
        row = static_cast<int>(items_.size());
        if (sorted_) {
            // upper_bound puts an item after those equal to it. Case does not count: with "Apple"
            // and "pear" in the list, "Banana" goes to row 1, and so does "apple". This holds only
            // while the items are in order.
            row = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), item, [](const std::string& a, const Item& b) {
                                       return QString::compare(q(a), q(b.text), Qt::CaseInsensitive) < 0;
                                   }) - items_.begin());
        }
    } else if (index > ListCount()) {
        throw vb::VbError(5, {}, "Invalid procedure call or argument");
    }
    // An index equal to the number of items passes the test above and appends. An explicit index
    // is followed even in a sorted list.
    items_.insert(items_.begin() + row, Item{item, 0});
    newIndex_ = static_cast<std::int16_t>(row);
    // The selection stays with its item: with row 2 selected, an insert at row 1 makes it 3. This
    // has to happen before widgetInsert, as the combo box sets its widget's current row from
    // listIndex_.
    if (listIndex_ >= row) ++listIndex_;
    widgetInsert(row, item);
}

void ListControl::RemoveItem(std::int16_t index) {
    checkIndex(index);
    items_.erase(items_.begin() + index);
    widgetRemove(index);
    // Removing the selected item leaves none selected, and removing one above it moves the index
    // down with the item. Neither raises Click.
    if (listIndex_ == index) listIndex_ = -1;
    else if (listIndex_ > index) --listIndex_;
    newIndex_ = -1;
}

void ListControl::Clear() {
    items_.clear();
    widgetClear();
    listIndex_ = -1;
    newIndex_ = -1;
}

std::string ListControl::List(std::int16_t index) const {
    // Past the end reads as empty, as the language's lists answer.
    if (index < 0 || index >= ListCount()) return {};
    return items_[static_cast<std::size_t>(index)].text;
}

void ListControl::setList(std::int16_t index, const std::string& text) {
    checkIndex(index);
    items_[static_cast<std::size_t>(index)].text = text;
    widgetSetText(index, text);
}

std::int32_t ListControl::ItemData(std::int16_t index) const {
    // Unlike List, which gives an empty string past the end, a row that does not exist is an error
    // here.
    checkIndex(index);
    return items_[static_cast<std::size_t>(index)].data;
}

void ListControl::setItemData(std::int16_t index, std::int32_t data) {
    checkIndex(index);
    items_[static_cast<std::size_t>(index)].data = data;
}

void ListControl::setListIndex(std::int16_t index) {
    if (index < -1 || index >= ListCount()) throw vb::VbError(380, {}, "Invalid property value");
    // The widget follows even when the index is the same, which puts it back in step. Its signals
    // are blocked in widgetSelect, so userSelected does not raise the same Click.
    widgetSelect(index);
    if (index == listIndex_) return;
    listIndex_ = index;
    Click.raise(indexOrNone());
}

void ListControl::userSelected(int row) {
    // Choosing the row that is already selected is no change and raises no Click.
    if (row == listIndex_) return;
    listIndex_ = static_cast<std::int16_t>(row);
    Click.raise(indexOrNone());
}

std::string ListControl::Text() const { return listIndex_ < 0 ? std::string() : items_[static_cast<std::size_t>(listIndex_)].text; }

void ListControl::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& l = static_cast<const ListControl&>(from);
    copyIndexed(Click, l.Click);
    copyIndexed(DblClick, l.DblClick);
    // sorted_ and capacity_ have to be set before the items are added, because AddItem goes by
    // both.
    sorted_ = l.sorted_;
    capacity_ = l.capacity_;
    Clear();
    for (const Item& i : l.items_) {
        AddItem(i.text);
        items_.back().data = i.data;
    }
    // AddItem left the last row here, but a copied list has had nothing added by the program yet.
    newIndex_ = -1;
}

const MemberMap& ListControl::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {.name = "AddItem", .call = [](Object& o, Args a) {
             static_cast<ListControl&>(o).AddItem(fromVariant<std::string>(argument(a, 0)),
                                                  hasArgument(a, 1) ? fromVariant<std::int16_t>(a[1]) : -1);
             return Variant();
         }},
        {.name = "RemoveItem", .call = [](Object& o, Args a) {
             static_cast<ListControl&>(o).RemoveItem(fromVariant<std::int16_t>(argument(a, 0)));
             return Variant();
         }},
        {.name = "Clear", .call = method<&ListControl::Clear>},
        {"ListCount", getter<&ListControl::ListCount>},
        {"List", indexedGetter<&ListControl::List>, indexedPutter<&ListControl::setList>},
        {"ItemData", indexedGetter<&ListControl::ItemData>, indexedPutter<&ListControl::setItemData>},
        {"NewIndex", getter<&ListControl::NewIndex>},
        {"ListIndex", getter<&ListControl::ListIndex>, putter<&ListControl::setListIndex>},
        {"Sorted", getter<&ListControl::Sorted>},
        {"Text", [](Object& o, Args) { return toVariant(static_cast<ListControl&>(o).Text()); }},
    });
    return table;
}

ListBox::ListBox(Form& form, std::string name, Control* container) : ListControl(form, std::move(name), container) {
    list_ = new QListWidget;
    QObject::connect(list_, &QListWidget::currentRowChanged, list_, [this](int row) {
        // Qt reports -1 when no row is current any more. That is not a choice by the user, and
        // listIndex_ is cleared by the list's own code.
        if (row >= 0) userSelected(row);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, list_, [this] { DblClick.raise(indexOrNone()); });
    setWidget(list_);
    useWindowColours();
}

void ListBox::widgetInsert(int row, const std::string& text) {
    // Inserting and removing can make Qt move its current row. Blocked, so that this does not look
    // like a selection and raise Click.
    QSignalBlocker block(list_);
    list_->insertItem(row, q(text));
}
void ListBox::widgetRemove(int row) {
    QSignalBlocker block(list_);
    // takeItem gives up ownership of the item, so it must be deleted here.
    delete list_->takeItem(row);
}
void ListBox::widgetClear() {
    QSignalBlocker block(list_);
    list_->clear();
}
void ListBox::widgetSetText(int row, const std::string& text) { list_->item(row)->setText(q(text)); }
void ListBox::widgetSelect(int row) {
    QSignalBlocker block(list_);
    list_->setCurrentRow(row);
}

bool ListBox::Selected(std::int16_t index) const {
    checkIndex(index);
    return list_->item(index)->isSelected();
}
void ListBox::setSelected(std::int16_t index, bool s) {
    checkIndex(index);
    // Selecting goes through setListIndex, so ListIndex follows and Click is raised if the row is
    // new. Unselecting only clears the mark and leaves ListIndex as it is.
    if (s) setListIndex(index);
    QSignalBlocker block(list_);
    list_->item(index)->setSelected(s);
}

const MemberMap& ListBox::classMembers() {
    static const MemberMap table(&ListControl::classMembers(), {
        {"Selected", indexedGetter<&ListBox::Selected>, indexedPutter<&ListBox::setSelected>},
    });
    return table;
}

// The editable field's typed characters go through the box's KeyPress first.
class ComboKeyFilter : public QObject {
public:
    // The rules of a text box's KeyPress, for the line edit inside an editable combo box: 0 drops
    // the key, another code types that character, an unchanged one lets the key through.
    ComboKeyFilter(ComboBox& box, QLineEdit* edit) : QObject(edit), box_(box), edit_(edit) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int ascii = detail::keyAsciiOf(*static_cast<QKeyEvent*>(e));
        if (ascii == 0) return false;
        std::int16_t keyAscii = static_cast<std::int16_t>(ascii);
        box_.KeyPress.raise(box_.indexOrNone(), keyAscii);
        if (keyAscii == 0) return true;
        if (keyAscii == ascii) return false;
        if (keyAscii >= 32) edit_->insert(QString(QChar(static_cast<char16_t>(keyAscii))));
        // Reached only when the handler changed the code, so the key first pressed must not be
        // typed as well.
        return true;
    }

private:
    ComboBox& box_;
    QLineEdit* edit_;
};

// The language's drop-down list opens as wide as its box and clips what does not fit, so an
// entry that hides its end behind blanks keeps it out of sight (Qt widens the list to its
// longest entry, and its menu-like rows elide in the middle).
class BoxWideCombo final : public QComboBox {
public:
    BoxWideCombo() {
        setItemDelegate(new QStyledItemDelegate(this));
        view()->setTextElideMode(Qt::ElideNone);
    }
    // Told just before the list opens (the language's DropDown).
    std::function<void()> droppingDown;
    void showPopup() override {
        // Called before Qt builds the popup, so items that a DropDown handler adds are already in
        // the list when it opens.
        if (droppingDown) droppingDown();
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        // Only a popup wider than the box is touched; one that fits keeps the place and size Qt
        // gave it.
        if (!popup || popup == window() || popup->width() <= width()) return;
        // Lined up with the left edge of the box and cut to its width. Qt's y and height stay, so
        // a list that opened upwards remains above the box.
        popup->setGeometry(mapToGlobal(QPoint(0, 0)).x(), popup->y(), width(), popup->height());
    }
};

ComboBox::ComboBox(Form& form, std::string name, Control* container, std::int16_t style)
    : ListControl(form, std::move(name), container), style_(style) {
    auto* combo = new BoxWideCombo;
    combo->droppingDown = [this] { DropDown.raise(indexOrNone()); };
    combo_ = combo;
    // Style 2 is the drop-down list without an edit field. combo_->lineEdit() is null then, so the
    // code for typed text has to test the style.
    combo_->setEditable(style != 2);
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), combo_, [this](int row) {
        if (row >= 0) {
            // activated comes only from a choice by the user. editText_ is set before userSelected
            // raises Click, so a handler reads the chosen text.
            editText_ = items_[static_cast<std::size_t>(row)].text;
            userSelected(row);
        }
    });
    if (style != 2) {
        QObject::connect(combo_, &QComboBox::editTextChanged, combo_, [this](const QString& t) {
            // Text the control already knows raises no Change, as when Qt reports what is in
            // editText_ anyway.
            if (t.toStdString() == editText_) return;
            editText_ = t.toStdString();
            Change.raise(indexOrNone());
        });
        combo_->lineEdit()->installEventFilter(new ComboKeyFilter(*this, combo_->lineEdit()));
    }
    setWidget(combo_);
    useWindowColours();
}

// The style is given at construction and has no setter, so a clone needs it as an argument and
// cannot get it through copyFrom.
std::unique_ptr<Control> ComboBox::cloneElement(std::int16_t index) const { return cloneAs<ComboBox>(index, style_); }

std::string ComboBox::Text() const { return style_ == 2 ? ListControl::Text() : editText_; }

void ComboBox::setText(const std::string& t) {
    if (style_ == 2) {
        // A drop-down list takes only one of its items.
        auto it = std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.text == t; });
        // The match is exact, including case, and the first of several equal items is taken. A
        // text that is not in the list is refused.
        if (it == items_.end()) throw vb::VbError(383, {}, "'Text' property is read-only");
        // Here the text is a selection, so a new one raises Click through setListIndex and not
        // Change.
        setListIndex(static_cast<std::int16_t>(it - items_.begin()));
        return;
    }
    if (t == editText_) return;
    editText_ = t;
    {
        QSignalBlocker block(combo_);
        combo_->setEditText(q(t));
    }
    Change.raise(indexOrNone());
}

void ComboBox::widgetInsert(int row, const std::string& text) {
    QSignalBlocker block(combo_);
    combo_->insertItem(row, q(text));
    // Qt selects the first item inserted; the language's lists start with none.
    combo_->setCurrentIndex(listIndex_);
    // Setting the current index makes Qt overwrite the edit field. What the user had typed is put
    // back, so that adding an item does not lose it.
    if (style_ != 2) combo_->setEditText(q(editText_));
}
void ComboBox::widgetRemove(int row) {
    QSignalBlocker block(combo_);
    combo_->removeItem(row);
}
void ComboBox::widgetClear() {
    QSignalBlocker block(combo_);
    combo_->clear();
    if (style_ != 2) {
        // Emptying the list also empties the edit field, without a Change.
        editText_.clear();
        combo_->setEditText({});
    }
}
void ComboBox::widgetSetText(int row, const std::string& text) {
    QSignalBlocker block(combo_);
    combo_->setItemText(row, q(text));
}
void ComboBox::widgetSelect(int row) {
    QSignalBlocker block(combo_);
    combo_->setCurrentIndex(row);
    // The signals are blocked, so the editTextChanged code does not run; editText_ is updated by
    // hand to keep Text equal to what the field shows.
    if (row >= 0 && style_ != 2) editText_ = items_[static_cast<std::size_t>(row)].text;
}

const MemberMap& ComboBox::classMembers() {
    static const MemberMap table(&ListControl::classMembers(), {
        {"Text", [](Object& o, Args) { return toVariant(static_cast<ComboBox&>(o).Text()); },
         putter<&ComboBox::setText>},
        {"Style", getter<&ComboBox::Style>},
    });
    return table;
}

// --- lightweight controls: Line and Shape ---

namespace {
gdi::Colour surfaceColour(std::int32_t c) {
    // oleColour resolves system colours first, so the drawing surface receives plain red, green
    // and blue.
    const QColor q = oleColour(c);
    return gdi::RGB(q.red(), q.green(), q.blue());
}

// What a lightweight control draws on a device context, each colour passed through `ink`.
using InkedDrawing = std::function<void(gdi::DeviceContext& dc, const std::function<gdi::Colour(gdi::Colour)>& ink)>;

// Paints a drawing of the drawing surface onto a widget without a background of its own: the
// drawing runs once in its colours and once more in black on white, and only the pixels that
// second run inks are painted, so whatever lies under the widget shows through the rest
// (hatch gaps, dash gaps, outside an oval).
void paintThroughSurface(QWidget& widget, const InkedDrawing& draw) {
    const int w = widget.width(), h = widget.height();
    if (w <= 0 || h <= 0) return;
    // The first pass holds the colours, the second the mask. One would not do: a pixel drawn in
    // white looks the same as blank paper, while in the mask it is black.
    QImage passes[2];
    for (int maskPass = 0; maskPass < 2; ++maskPass) {
        auto surface = std::make_shared<gdi::BitmapObject>();
        QImage blank(w, h, QImage::Format_RGB32);
        blank.fill(Qt::white);
        qimage(surface->image) = blank;
        {
            // The block ends the context before the finished image is read from the surface.
            auto dc = gdi::DeviceContext::onSurface(surface);
            dc->SetBkMode(gdi::TRANSPARENT);
            // draw runs twice, so it has to give the same figure both times and send every colour
            // through ink. A colour that went past ink would not be black here, and its pixels
            // would be missing on screen.
            if (maskPass) draw(*dc, [](gdi::Colour) { return gdi::Colour(0); });
            else draw(*dc, [](gdi::Colour c) { return c; });
        }
        passes[maskPass] = qimage(surface->image).convertToFormat(QImage::Format_RGB32);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    for (int y = 0; y < h; ++y) {
        const auto* colour = reinterpret_cast<const QRgb*>(passes[0].constScanLine(y));
        const auto* mask = reinterpret_cast<const QRgb*>(passes[1].constScanLine(y));
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // A pixel that is black in the mask takes its colour at full opacity, for which the
        // premultiplied format needs no conversion. The others keep the transparent fill.
        for (int x = 0; x < w; ++x)
            if ((mask[x] & 0x00FFFFFFu) == 0) row[x] = colour[x] | 0xFF000000u;
    }
    QPainter(&widget).drawImage(0, 0, out);
}

// The pen style of a BorderStyle: 1 solid, 2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot,
// 6 inside solid (BorderStyle 0 draws nothing and takes no pen).
unsigned penStyleOf(std::int16_t borderStyle) {
    switch (borderStyle) {
        case 2: return gdi::PS_DASH;
        case 3: return gdi::PS_DOT;
        case 4: return gdi::PS_DASHDOT;
        case 5: return gdi::PS_DASHDOTDOT;
        case 6: return gdi::PS_INSIDEFRAME;
        default: return gdi::PS_SOLID;
    }
}
}  // namespace

// --- LineShape ---

class LineWidget : public QWidget {
public:
    explicit LineWidget(LineShape& line) : line_(line) {
        // Clicks go to whatever lies under the line, and with no background of its own the widget
        // hides nothing but the line's pixels.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const int w = line_.borderWidth_;
        const std::int16_t style = line_.borderStyle_;
        if (style == 0) return;
        // GDI draws dashes and dots only with a pen one pixel wide, so wider lines of these styles
        // go to the solid code below.
        if (w == 1 && style >= 2 && style <= 5) {
            // Dashes and dots are the drawing surface's, with its dash lengths.
            const double left = std::min(line_.x1_, line_.x2_), top = std::min(line_.y1_, line_.y2_);
            const auto px = [](double twips) { return detail::pixels(twips); };
            paintThroughSurface(*this, [&](gdi::DeviceContext& dc, const auto& ink) {
                const gdi::Handle pen = gdi::CreatePen(penStyleOf(style), 1, ink(surfaceColour(line_.borderColor_)));
                const gdi::Handle old = dc.SelectObject(pen);
                // The widget starts at the line's upper left corner, so the ends are taken
                // relative to that. For a pen of one pixel place() adds no margin, and no offset
                // is needed.
                dc.MoveToEx(px(line_.x1_ - left), px(line_.y1_ - top));
                dc.LineTo(px(line_.x2_ - left), px(line_.y2_ - top));
                dc.SelectObject(old);
                gdi::DeleteObject(pen);
            });
            return;
        }
        // Solid, and every style wider than a pixel.
        QPainter p(this);
        QPen pen(oleColour(line_.borderColor_), w);
        // The square cap carries the line half its width past both ends, into the margin that
        // place() leaves for it.
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        // The box starts half a pen before the segment's nearer ends.
        const double left = std::min(line_.x1_, line_.x2_), top = std::min(line_.y1_, line_.y2_);
        const auto at = [&](double x, double y) {
            return QPointF(detail::pixels(x - left) + w / 2, detail::pixels(y - top) + w / 2);
        };
        p.drawLine(at(line_.x1_, line_.y1_), at(line_.x2_, line_.y2_));
    }

private:
    LineShape& line_;
};

LineShape::LineShape(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    setWidget(new LineWidget(*this));
    place();
}

void LineShape::place() {
    // The bounding box of the segment, widened by the pen so that a level line shows.
    const double pen = double(borderWidth_) * kTwipsPerPixel;
    // The ends are stored in twips and Move takes the container's units, so each value is divided
    // by scale().
    const double unit = scale();
    // For a pen of 3 pixels the box starts floor(1.5) = 1 pixel up and left of the nearer ends and
    // is 3 pixels larger each way, so a level line gets a widget 3 pixels high and not 0.
    Move((std::min(x1_, x2_) - std::floor(borderWidth_ / 2.0) * kTwipsPerPixel) / unit,
         (std::min(y1_, y2_) - std::floor(borderWidth_ / 2.0) * kTwipsPerPixel) / unit,
         (std::abs(x2_ - x1_) + pen) / unit, (std::abs(y2_ - y1_) + pen) / unit);
    // The line can turn over inside the same box, and then Move changes nothing and would cause no
    // repaint.
    if (widget()) widget()->update();
}

// Stored in twips, independent of the container's scale. Each end moves the box, so all four
// setters finish with place().
void LineShape::setX1(double v) { x1_ = v * scale(); place(); }
void LineShape::setY1(double v) { y1_ = v * scale(); place(); }
void LineShape::setX2(double v) { x2_ = v * scale(); place(); }
void LineShape::setY2(double v) { y2_ = v * scale(); place(); }

void LineShape::setBorderColor(std::int32_t c) {
    borderColor_ = c;
    if (widget()) widget()->update();
}

void LineShape::setBorderWidth(std::int16_t w) {
    if (w < 1 || w > 8192) vb::raise(vb::err::InvalidProperty);
    borderWidth_ = w;
    place();
}

void LineShape::setBorderStyle(std::int16_t s) {
    if (s < 0 || s > 6) vb::raise(vb::err::InvalidProperty);
    borderStyle_ = s;
    if (widget()) widget()->update();
}

void LineShape::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& l = static_cast<const LineShape&>(from);
    // The fields are copied directly and placed once at the end, so the widget does not pass
    // through boxes made of old and new ends.
    x1_ = l.x1_, y1_ = l.y1_, x2_ = l.x2_, y2_ = l.y2_;
    borderColor_ = l.borderColor_;
    borderWidth_ = l.borderWidth_;
    borderStyle_ = l.borderStyle_;
    place();
}

const MemberMap& LineShape::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"X1", getter<&LineShape::X1>, putter<&LineShape::setX1>},
        {"Y1", getter<&LineShape::Y1>, putter<&LineShape::setY1>},
        {"X2", getter<&LineShape::X2>, putter<&LineShape::setX2>},
        {"Y2", getter<&LineShape::Y2>, putter<&LineShape::setY2>},
        {"BorderColor", getter<&LineShape::BorderColor>, putter<&LineShape::setBorderColor>},
        {"BorderWidth", getter<&LineShape::BorderWidth>, putter<&LineShape::setBorderWidth>},
        {"BorderStyle", getter<&LineShape::BorderStyle>, putter<&LineShape::setBorderStyle>},
    });
    return table;
}

// --- Shape ---

class ShapeWidget : public QWidget {
public:
    explicit ShapeWidget(Shape& shape) : shape_(shape) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void changeEvent(QEvent* e) override {
        // BackColor reaches the widget as its palette.
        if (e->type() == QEvent::PaletteChange) update();
        // The base class still has to see the event, whichever kind it is.
        QWidget::changeEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        paintThroughSurface(*this, [this](gdi::DeviceContext& dc, const auto& ink) { draw(dc, ink); });
    }

private:
    // The figure in the box [l, r) x [t, b): a rectangle, an ellipse, or a rounded rectangle
    // as a polygon (corners of an eighth of the shorter side, at least two pixels).
    void figure(gdi::DeviceContext& dc, int l, int t, int r, int b) const {
        if (shape_.shape_ == 2 || shape_.shape_ == 3) {
            dc.Ellipse(l, t, r, b);
        } else if (shape_.shape_ == 4 || shape_.shape_ == 5) {
            // A polygon includes its corner points, while Ellipse and Rectangle leave out the
            // right and bottom edge, hence the - 1.
            const auto corners = roundedOutline(l, t, r - 1, b - 1);
            dc.Polygon(corners.data(), static_cast<int>(corners.size()));
        } else {
            dc.Rectangle(l, t, r, b);
        }
    }
    static std::vector<gdi::PointL> roundedOutline(int l, int t, int r, int b) {
        // An outline 80 by 40 gets a radius of 40 / 8 = 5; one of 10 by 10 would get 1.25 and is
        // raised to 2.
        const double radius = std::max(2.0, std::min(r - l, b - t) / 8.0);
        // The centres of the four arcs, from the upper right counterclockwise to the lower right,
        // the order in which the angle below runs.
        const double cx[4] = {r - radius, l + radius, l + radius, r - radius};
        const double cy[4] = {t + radius, t + radius, b - radius, b - radius};
        constexpr int kSteps = 6;
        std::vector<gdi::PointL> points;
        for (int corner = 0; corner < 4; ++corner)
            for (int step = 0; step <= kSteps; ++step) {
                // A quarter turn for each corner in steps of 15 degrees: corner 1, step 3 is 90 +
                // 45 = 135 degrees. The straight sides come from joining the end of one arc to the
                // start of the next, 28 points in all.
                const double a = (corner * 90.0 + step * 90.0 / kSteps) * 3.14159265358979323846 / 180;
                points.push_back({static_cast<std::int32_t>(std::lround(cx[corner] + radius * std::cos(a))),
                                  static_cast<std::int32_t>(std::lround(cy[corner] - radius * std::sin(a)))});
            }
        return points;
    }
    template <class Ink>
    void draw(gdi::DeviceContext& dc, const Ink& ink) const {
        int l = 0, t = 0, r = width(), b = height();
        // The odd kinds are the square forms of the even ones, centred in the widget. In 100 by 60
        // the side is 60, so l = 20, r = 80, t = 0 and b = 60.
        if (shape_.shape_ == 1 || shape_.shape_ == 3 || shape_.shape_ == 5) {
            const int side = std::min(r, b);
            l = (r - side) / 2, t = (b - side) / 2, r = l + side, b = t + side;
        }
        // Takes over the brush it is given and deletes it, after the old one is back in the
        // context.
        const auto fill = [&](gdi::Handle brush) {
            // Without a pen the figures leave out their right and bottom pixels: one more.
            const gdi::Handle oldBrush = dc.SelectObject(brush);
            const gdi::Handle oldPen = dc.SelectObject(gdi::GetStockObject(gdi::NULL_PEN));
            const bool rounded = shape_.shape_ == 4 || shape_.shape_ == 5;
            figure(dc, l, t, rounded ? r : r + 1, rounded ? b : b + 1);
            dc.SelectObject(oldPen);
            dc.SelectObject(oldBrush);
            gdi::DeleteObject(brush);
        };
        // Background, then fill, then border: the gaps of a hatch show the background colour if
        // BackStyle is 1, and otherwise what lies under the shape.
        if (shape_.backStyle_ == 1) fill(gdi::CreateSolidBrush(ink(surfaceColour(shape_.BackColor()))));
        const gdi::Colour fillColour = ink(surfaceColour(shape_.fillColor_));
        // FillStyle 0 is solid and 1 draws no fill at all, so the hatches start at 2, which
        // becomes GDI hatch 0.
        if (shape_.fillStyle_ == 0) fill(gdi::CreateSolidBrush(fillColour));
        // The hatches in the plot page's order: horizontal, vertical, the two diagonals, the crosses.
        else if (shape_.fillStyle_ >= 2) fill(gdi::CreateHatchBrush(shape_.fillStyle_ - 2, fillColour));
        if (shape_.borderStyle_ == 0) return;
        const int w = shape_.borderWidth_;
        const gdi::Colour borderColour = ink(surfaceColour(shape_.borderColor_));
        // As with lines, dashes exist only one pixel wide; a wider border is drawn solid.
        const bool styled = w == 1 && shape_.borderStyle_ >= 2 && shape_.borderStyle_ <= 5;
        const bool rounded = shape_.shape_ == 4 || shape_.shape_ == 5;
        // A wide border lies inside the box, as the widget shows nothing past it.
        const gdi::Handle pen = gdi::CreatePen(styled ? penStyleOf(shape_.borderStyle_)
                                               : rounded ? gdi::PS_SOLID : gdi::PS_INSIDEFRAME,
                                               w, borderColour);
        const gdi::Handle oldPen = dc.SelectObject(pen);
        // The null brush keeps the outline from painting over the fill below it.
        const gdi::Handle oldBrush = dc.SelectObject(gdi::GetStockObject(gdi::NULL_BRUSH));
        if (rounded && w > 1) {
            // A wide pen covers half its width on either side of the outline.
            const int in = w / 2;
            // A border of 5 moves the outline in by 2 pixels. Rectangles and ellipses need no
            // shift, as PS_INSIDEFRAME keeps their pen within the box.
            figure(dc, l + in, t + in, r - in, b - in);
        } else {
            figure(dc, l, t, r, b);
        }
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        gdi::DeleteObject(pen);
    }

    Shape& shape_;
};

Shape::Shape(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    setWidget(new ShapeWidget(*this));
    setBackColor(static_cast<std::int32_t>(0x80000005u));  // window background
}

void Shape::redraw() {
    if (widget()) widget()->update();
}

namespace {
void checkRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    // Raising leaves the function, so in the setters below the assignment after the comma is not
    // reached and the old value stays.
    if (value < low || value > high) vb::raise(vb::err::InvalidProperty);
}
}  // namespace

// The kinds: 0 rectangle, 1 square, 2 ellipse, 3 circle, 4 rounded rectangle, 5 rounded square.
// The comma fixes the order: check, store, redraw.
void Shape::setShapeKind(std::int16_t s) { checkRange(s, 0, 5), shape_ = s, redraw(); }
void Shape::setBackStyle(std::int16_t s) { checkRange(s, 0, 1), backStyle_ = s, redraw(); }
void Shape::setFillStyle(std::int16_t s) { checkRange(s, 0, 7), fillStyle_ = s, redraw(); }
void Shape::setFillColor(std::int32_t c) { fillColor_ = c, redraw(); }
void Shape::setBorderStyle(std::int16_t s) { checkRange(s, 0, 6), borderStyle_ = s, redraw(); }
void Shape::setBorderWidth(std::int16_t w) { checkRange(w, 1, 8192), borderWidth_ = w, redraw(); }
void Shape::setBorderColor(std::int32_t c) { borderColor_ = c, redraw(); }

void Shape::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& o = static_cast<const Shape&>(from);
    shape_ = o.shape_, backStyle_ = o.backStyle_, fillStyle_ = o.fillStyle_;
    borderStyle_ = o.borderStyle_, borderWidth_ = o.borderWidth_;
    fillColor_ = o.fillColor_, borderColor_ = o.borderColor_;
    redraw();
}

const MemberMap& Shape::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Shape", getter<&Shape::ShapeKind>, putter<&Shape::setShapeKind>},
        {"BackStyle", getter<&Shape::BackStyle>, putter<&Shape::setBackStyle>},
        {"FillStyle", getter<&Shape::FillStyle>, putter<&Shape::setFillStyle>},
        {"FillColor", getter<&Shape::FillColor>, putter<&Shape::setFillColor>},
        {"BorderStyle", getter<&Shape::BorderStyle>, putter<&Shape::setBorderStyle>},
        {"BorderWidth", getter<&Shape::BorderWidth>, putter<&Shape::setBorderWidth>},
        {"BorderColor", getter<&Shape::BorderColor>, putter<&Shape::setBorderColor>},
    });
    return table;
}

// --- Timer ---

Timer::Timer(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {}

Timer::~Timer() {
    // The timer's callback holds this, so it must not outlive the control.
    if (timerId_) win::killThreadTimer(timerId_);
}

// The one place that starts the timer. It stops the running one first, so there is never more than
// one, and every call begins a full new interval.
void Timer::rearm() {
    if (timerId_) win::killThreadTimer(timerId_);
    timerId_ = 0;
    // An interval of 0 means that the timer does not run, even when it is enabled.
    if (!Enabled() || interval_ == 0) return;
    timerId_ = win::startThreadTimer(static_cast<unsigned>(interval_), [this](std::uintptr_t) { Tick.raise(indexOrNone()); });
}

void Timer::setEnabled(bool e) {
    // The base has to store the new state first, as rearm reads it through Enabled().
    Control::setEnabled(e);
    rearm();
}

void Timer::setInterval(std::int32_t ms) {
    if (ms < 0 || ms > 65535) vb::raise(vb::err::InvalidProperty);
    interval_ = ms;
    rearm();
}

void Timer::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& t = static_cast<const Timer&>(from);
    // The handler is copied before rearm starts the timer, so it is in place for the first tick.
    copyIndexed(Tick, t.Tick);
    interval_ = t.interval_;
    rearm();
}

const MemberMap& Timer::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Interval", getter<&Timer::Interval>, putter<&Timer::setInterval>},
    });
    return table;
}

// --- Menu ---

Menu::Menu(Form& form, std::string name, Control* parent)
    : Control(form, std::move(name), parent), parent_(dynamic_cast<Menu*>(parent)) {
    action_ = new QAction;
    QObject::connect(action_, &QAction::triggered, action_, [this] { Click.raise(indexOrNone()); });
    // Asking the parent for its subMenu creates that menu if this is its first entry.
    if (parent_) parent_->subMenu()->addAction(action_);
    else detail::menuBarOf(form)->addAction(action_);
    detail::relayout(form);
}

Menu::~Menu() {
    // Neither object was given a Qt parent, so both are deleted here. Either deletion also takes
    // the entry off the screen.
    delete menu_;
    delete action_;
    // When the form's widget is already gone there is no menu bar left to make room for.
    if (form_.widget()) detail::relayout(form_);
}

QWidget* Menu::openDropDown(int x, int y) {
    if (!menu_) return nullptr;
    // popup returns at once and leaves the menu open, unlike exec. The position is in screen
    // coordinates.
    menu_->popup(QPoint(x, y));
    return menu_;
}

QMenu* Menu::subMenu() {
    // Made on first use, so an entry without children remains a plain action that can be chosen.
    if (!menu_) {
        menu_ = new QMenu;
        action_->setMenu(menu_);
    }
    return menu_;
}

void Menu::setCaption(const std::string& c) {
    caption_ = c;
    // Set on every call, so a caption other than "-" turns a separator back into a normal entry.
    action_->setSeparator(c == "-");
    // A separator is a line: its caption is not drawn beside it.
    action_->setText(c == "-" ? QString() : q(c));
}

void Menu::setChecked(bool c) {
    if (topLevel()) vb::raise(vb::err::CantSet);
    checked_ = c;
    // The action must be checkable before setChecked has any effect. Once it has been, it stays
    // so, and an entry that was never checked gets no room for a mark.
    action_->setCheckable(c || action_->isCheckable());
    action_->setChecked(c);
}

void Menu::setVisible(bool v) {
    Control::setVisible(v);
    action_->setVisible(v);
    // Showing or hiding a top entry can change the space the menu bar takes; an entry inside a
    // menu cannot.
    if (topLevel()) detail::relayout(form_);
}

void Menu::setEnabled(bool e) {
    Control::setEnabled(e);
    action_->setEnabled(e);
}

std::vector<Menu*> Menu::items() const {
    std::vector<Menu*> out;
    // Goes through all controls of the form and keeps the direct children, in the order of the
    // collection; entries of deeper menus belong to their own parent.
    for (int i = 0, n = form_.Controls().Count(); i < n; ++i)
        if (auto* m = dynamic_cast<Menu*>(&form_.Controls().Item(static_cast<std::int16_t>(i))); m && m->parent_ == this)
            out.push_back(m);
    return out;
}

void Menu::click() {
    // Choosing by program follows the same limits as the mouse: a disabled or hidden entry raises
    // nothing.
    if (Enabled() && Visible()) Click.raise(indexOrNone());
}


void Menu::copyFrom(const Control& from) {
    Control::copyFrom(from);
    const auto& m = static_cast<const Menu&>(from);
    copyIndexed(Click, m.Click);
    setCaption(m.caption_);
    // setChecked raises an error for a top entry whatever the value, so it must not be called for
    // one.
    if (!topLevel()) setChecked(m.checked_);
    action_->setEnabled(Enabled());
}

void Menu::placeAfter(const Control& previous) {
    const auto& p = static_cast<const Menu&>(previous);
    QWidget* host = parent_ ? static_cast<QWidget*>(parent_->subMenu()) : static_cast<QWidget*>(detail::menuBarOf(form_));
    // A list taken before action_ is removed, so the positions below refer to the order as it was.
    const auto actions = host->actions();
    const auto at = actions.indexOf(p.action_);
    host->removeAction(action_);
    // The entry goes in front of the one that followed previous. With A, B, C and C to be placed
    // after A, at is 0 and actions[1] is B, which gives A, C, B. If previous is last or not found,
    // the entry goes to the end.
    if (at >= 0 && at + 1 < actions.size() && actions[at + 1] != action_) host->insertAction(actions[at + 1], action_);
    else host->addAction(action_);
}

const MemberMap& Menu::classMembers() {
    static const MemberMap table(&Control::classMembers(), {
        {"Caption", getter<&Menu::Caption>, putter<&Menu::setCaption>},
        {"Checked", getter<&Menu::Checked>, putter<&Menu::setChecked>},
    });
    return table;
}

namespace {
PopupHandler& popupHandler() {
    // Created on first use, so setPopupHandler works however early it is called.
    static PopupHandler h;
    return h;
}
}  // namespace

// Gives back the handler it replaces, so a caller can restore it afterwards.
PopupHandler setPopupHandler(PopupHandler handler) { return std::exchange(popupHandler(), std::move(handler)); }

void Form::PopupMenu(Menu& menu) {
    touch();
    if (popupHandler()) {
        // A handler stands in for the popup on screen. It may return null for "nothing chosen";
        // otherwise click() still checks that the entry is enabled and visible.
        if (Menu* chosen = popupHandler()(menu)) chosen->click();
        return;
    }
    QMenu popup;
    // The actions are lent to the popup, which does not own them and leaves them intact when it
    // goes. Choosing one triggers it, and that raises the entry's Click.
    for (Menu* item : menu.items()) popup.addAction(item->action());
    // exec returns only when the popup has closed, so a local object is enough and the caller
    // continues after the choice.
    popup.exec(QCursor::pos());
}

}  // namespace platform::forms
