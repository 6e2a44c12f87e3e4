/*
 * Shows one picture in a scroll area at a zoom, lets the mouse draw, select and type marks over
 * it, and writes the result to a file or the clipboard. The canvas widget holds little state: it
 * paints from the control's members and hands its mouse events back to canvasPress, canvasMove and
 * canvasRelease. Marks, the floating paste, the drag and the selection are all kept in picture
 * pixels, so the zoom matters just when painting, placing the text editor, scrolling or turning a
 * mouse position into a picture point. A text being typed lives in a line editor until commitText
 * moves it into its mark, which is why many methods call that first. The table at the end makes
 * the members reachable by name.
 */
#include "platform/forms/imageedit.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "platform/com/bstr.h"
#include "platform/forms/clipboardpicture.h"
#include "platform/forms/forms_internal.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/imagefile.h"
#include "platform/vb/error.h"

namespace platform::forms {

namespace {

[[noreturn]] void invalidPicture() { throw vb::VbError(kInvalidPicture, "ImageEdit", "Invalid picture"); }

QColor colourOf(std::int32_t c) { return oleColour(c); }

// The rectangle of picture pixels with corners a and b, both inside, whichever corner came
// first.
QRect spanning(QPoint a, QPoint b) {
    // This QRect constructor counts both corners as inside, so (5,2) and (1,4) give left 1, top 2,
    // width 5, height 3, and two equal corners give a 1 by 1 rectangle.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// The resolution every saved picture carries.
constexpr int kSavedDotsPerInch = 200;

}  // namespace

// A mark: its kind, its points in picture pixels and the settings in force when it was made.
struct ImageEdit::Mark {
    std::int16_t kind = 0;
    // Start and end for a line or rectangle, the path for a freehand line, and the top left corner
    // alone for a typed text or stamp.
    std::vector<QPoint> points;
    QColor line, fill, fontColour;
    // In picture pixels: on the canvas the painter's scale makes it thicker or thinner with the
    // zoom.
    int width = 1;
    QFont font;
    // Stays empty while the editor for a typed text is open; commitText fills it in.
    QString text;
    bool selected = false;

    // The box in picture pixels that clicks and rubber bands are tested against and that the
    // selected outline follows.
    QRect bounds() const {
        if (points.empty()) return {};
        if (kind == annotation::TypedText || kind == annotation::RubberStamp) {
            const QFontMetrics metrics(font);
            // An empty text is measured as one space, so a mark still being typed has a box with
            // some width.
            const QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
            return QRect(points[0], QSize(metrics.horizontalAdvance(shown), metrics.height()));
        }
        int l = points[0].x(), t = points[0].y(), r = l, b = t;
        for (const QPoint& p : points) {
            l = std::min(l, p.x());
            t = std::min(t, p.y());
            r = std::max(r, p.x());
            b = std::max(b, p.y());
        }
        QRect box(QPoint(l, t), QPoint(r, b));
        // The pen runs along the middle of its path, so these kinds reach past their points by
        // half the width, rounded up. A line from (10,10) to (20,10) of width 3 gets half = 2 and
        // a box from (8,8) to (22,12). A filled rectangle has no pen and keeps its plain box.
        if (kind == annotation::StraightLine || kind == annotation::Freehand || kind == annotation::HollowRect) {
            const int half = (width + 1) / 2;
            box.adjust(-half, -half, half, half);
        }
        return box;
    }

    // Draws in picture pixels and leaves the zoom to the caller's painter, so the canvas,
    // composedPicture and BurnInAnnotations can share it. The save and restore keep one mark's
    // pen, brush and font from reaching the next.
    void draw(QPainter& p) const {
        if (points.empty()) return;
        p.save();
        QPen pen(line, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        switch (kind) {
        case annotation::StraightLine:
            p.setPen(pen);
            if (points.size() >= 2) p.drawLine(points.front(), points.back());
            break;
        case annotation::Freehand:
            p.setPen(pen);
            // A polyline of one point draws nothing, so a freehand click without movement is drawn
            // as a dot.
            if (points.size() == 1) p.drawPoint(points[0]);
            else p.drawPolyline(points.data(), static_cast<int>(points.size()));
            break;
        case annotation::HollowRect:
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            if (points.size() >= 2) p.drawRect(spanning(points.front(), points.back()));
            break;
        case annotation::FilledRect:
            if (points.size() >= 2) p.fillRect(spanning(points.front(), points.back()), fill);
            break;
        case annotation::TypedText:
        case annotation::RubberStamp: {
            p.setFont(font);
            p.setPen(fontColour);
            const QFontMetrics metrics(font);
            // drawText takes the baseline, so the ascent is added to make the mark's point the top
            // left corner, as bounds assumes.
            p.drawText(points[0] + QPoint(0, metrics.ascent()), text);
            break;
        }
        default:
            break;
        }
        p.restore();
    }
};

// A pasted picture floating over the picture until it is fixed.
struct ImageEdit::Pending {
    // Kept apart from picture_ and marks_: composedPicture does not include it, so a paste reaches
    // a saved file or a copy after FixPendingPaste has run.
    QImage picture;
    QPoint at;
};

// What a press began: a mark being drawn, a rubber band, a selection rectangle, a paste moved.
struct ImageEdit::Drag {
    enum Kind { MarkDrawn, Band, Selection, MovePaste } kind = MarkDrawn;
    // Both in picture pixels. MovePaste needs last to move the paste by the step since the
    // previous event; the rubber band and selection span from start to last.
    QPoint start, last;
    // Used by MarkDrawn alone; it joins marks_ when the button is released.
    Mark mark;
};

// The picture's surface inside the scroll area: paints at the zoom and takes the mouse.
class ImageEditCanvas : public QWidget {
public:
    explicit ImageEditCanvas(ImageEdit& edit) : edit_(edit) {
        // Qt no longer clears the background with this attribute, so paintEvent must fill the
        // whole widget itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, move events arrive just while a button is held.
        setMouseTracking(false);
    }
    // Null when no text is being typed. It is set and cleared together with editedMark, which is
    // an index into marks_ and goes stale if marks before it are removed while the editor is open.
    QLineEdit* editor = nullptr;
    // The mark the editor types into (its place in the list), -1 none.
    std::ptrdiff_t editedMark = -1;

protected:
    // Paints from back to front: picture, finished marks, the mark being drawn, the floating
    // paste, then the outlines. The first layers share the zoomed painter; the outlines come after
    // the restore and work out their own screen positions.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (!edit_.displayed_) return;
        const double z = edit_.zoom_ / 100;
        const QImage& picture = gdi::qimage(edit_.picture_);
        p.drawImage(QRectF(0, 0, picture.width() * z, picture.height() * z), picture);
        p.save();
        p.scale(z, z);
        for (std::size_t i = 0; i < edit_.marks_.size(); ++i)
            if (static_cast<std::ptrdiff_t>(i) != editedMark) edit_.marks_[i].draw(p);
        // The mark under the mouse is not in marks_ before the release, so it is drawn separately.
        if (edit_.drag_ && edit_.drag_->kind == ImageEdit::Drag::MarkDrawn) edit_.drag_->mark.draw(p);
        if (edit_.pending_) p.drawImage(edit_.pending_->at, edit_.pending_->picture);
        p.restore();
        // Outlines in screen pixels, one pixel wide whatever the zoom.
        auto outline = [&](QRect r, Qt::PenStyle style, QColor colour) {
            // Rounds outward so that the outline takes in every screen pixel the rectangle
            // touches. Picture columns 3 to 4 at 150% cover 4.5 to 7.5, which gives screen columns
            // 4 to 7. The + 1 is there because right() is the last column inside.
            const QRect shown(QPoint(static_cast<int>(std::floor(r.left() * z)), static_cast<int>(std::floor(r.top() * z))),
                              QPoint(static_cast<int>(std::ceil((r.right() + 1) * z)) - 1,
                                     static_cast<int>(std::ceil((r.bottom() + 1) * z)) - 1));
            p.setPen(QPen(colour, 1, style));
            p.setBrush(Qt::NoBrush);
            p.drawRect(shown);
        };
        for (const auto& m : edit_.marks_)
            if (m.selected) outline(m.bounds(), Qt::DotLine, Qt::black);
        if (edit_.drag_ && edit_.drag_->kind == ImageEdit::Drag::Band)
            outline(spanning(edit_.drag_->start, edit_.drag_->last), Qt::DotLine, Qt::black);
        // A selection being dragged is shown in place of the stored one, which stays in selection_
        // until the release replaces it.
        if (edit_.drag_ && edit_.drag_->kind == ImageEdit::Drag::Selection)
            outline(spanning(edit_.drag_->start, edit_.drag_->last), Qt::DashLine, Qt::black);
        else if (edit_.selection_) {
            const auto& s = *edit_.selection_;
            outline(QRect(s[0], s[1], s[2], s[3]), Qt::DashLine, Qt::black);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { edit_.canvasPress(*e); }
    void mouseMoveEvent(QMouseEvent* e) override { edit_.canvasMove(*e); }
    void mouseReleaseEvent(QMouseEvent* e) override { edit_.canvasRelease(*e); }

private:
    ImageEdit& edit_;
};

// The control's own small tool window: the seven tools, pressed one at a time.
class ImageToolPalette : public QWidget {
public:
    // Has no parent widget, so it is a window of its own and the control's palette_ pointer
    // deletes it. That also keeps the edit reference in the button handlers valid for the
    // palette's life.
    explicit ImageToolPalette(ImageEdit& edit) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint) {
        setWindowTitle(QStringLiteral("Annotation"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(1);
        struct Tool {
            std::int16_t code;
            const char* label;
            const char* tip;
        };
        static const Tool tools[] = {
            {annotation::Select, "Sel", "Select"},          {annotation::Freehand, "Free", "Freehand line"},
            {annotation::StraightLine, "Line", "Straight line"}, {annotation::HollowRect, "Rect", "Hollow rectangle"},
            {annotation::FilledRect, "Fill", "Filled rectangle"}, {annotation::TypedText, "Text", "Typed text"},
            {annotation::RubberStamp, "Stamp", "Rubber stamp"},
        };
        for (const Tool& t : tools) {
            auto* b = new QToolButton(this);
            b->setText(QString::fromLatin1(t.label));
            b->setToolTip(QString::fromLatin1(t.tip));
            b->setCheckable(true);
            // Qt applies this among buttons with the same parent, so pressing one tool releases
            // the others.
            b->setAutoExclusive(true);
            // Carries the tool's code, so a button can be looked up by it under the palette.
            b->setObjectName(QStringLiteral("tool%1").arg(t.code));
            QObject::connect(b, &QToolButton::clicked, this, [&edit, code = t.code] { edit.toolChosen(code); });
            layout->addWidget(b);
        }
    }
};

ImageEdit::ImageEdit(Form& form, std::string name, Control* container) : Control(form, std::move(name), container) {
    area_ = new QScrollArea;
    area_->setFrameShape(QFrame::NoFrame);
    // The canvas keeps the size layoutCanvas gives it; if the area resized it to fit, there would
    // be nothing to scroll.
    area_->setWidgetResizable(false);
    area_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    canvas_ = new ImageEditCanvas(*this);
    canvas_->resize(0, 0);
    area_->setWidget(canvas_);
    setWidget(area_);
    const std::u16string arial = u"Arial";
    com::FONTDESC desc;
    desc.lpstrName = reinterpret_cast<const com::OLECHAR*>(arial.c_str());
    // The size is a currency value, counted in ten-thousandths, so 12 points is 120000.
    desc.cySize.int64 = 12 * 10000;
    com::IFont* font = nullptr;
    // Takes over the reference the call returned. On failure font_ stays null and newMark falls
    // back to 12 point Arial.
    if (SUCCEEDED(com::OleCreateFontIndirect(&desc, com::IID_IFont, reinterpret_cast<void**>(&font))))
        font_ = com::Ptr<com::IFont>::adopt(font);
    // 3000 twips, 200 pixels at 15 a pixel, divided into the container's units.
    setWidth(3000 / scale());
    setHeight(3000 / scale());
}

// Defined here because the owning pointers to Pending, Drag and the palette need the complete
// types to delete them.
ImageEdit::~ImageEdit() = default;

QWidget* ImageEdit::canvas() const { return canvas_; }
QWidget* ImageEdit::toolPalette() const { return palette_.get(); }

// --- the picture ---

void ImageEdit::showPicture(const gdi::Image& picture) {
    // The typed text is dropped without a commit, since dropMarks removes its mark below. The
    // pointer and index are reset so that no later commitText touches the deleted editor.
    if (canvas_->editor) {
        delete canvas_->editor;
        canvas_->editor = nullptr;
        canvas_->editedMark = -1;
    }
    // One fixed format for every source: QPainter cannot draw on an indexed image, and
    // BurnInAnnotations paints straight onto this one.
    picture_ = gdi::toImage(gdi::qimage(picture).convertToFormat(QImage::Format_RGB32));
    displayed_ = true;
    dropMarks();
    layoutCanvas();
}

// All of these hold coordinates of the picture being replaced. Dropping the drag also makes the
// remaining move and release events of a held button do nothing. Callers remove the text editor
// first, as its index would point into an emptied list.
void ImageEdit::dropMarks() {
    marks_.clear();
    pending_.reset();
    drag_.reset();
    selection_.reset();
}

void ImageEdit::setImage(const std::string& file) {
    gdi::ImageFile reader;
    gdi::Dib dib;
    // The file is read and converted before any member changes, so a failure leaves the old
    // picture, its marks and its path in place.
    if (!reader.open(file) || !reader.readAll(dib)) invalidPicture();
    gdi::Image picture = gdi::dibToImage(dib);
    if (picture.isNull()) invalidPicture();
    imageFile_ = file;
    showPicture(picture);
}

void ImageEdit::Display() {
    // Reads the file again, which discards marks and a floating paste. A picture that came from no
    // file is just repainted.
    if (!imageFile_.empty()) setImage(imageFile_);
    else canvas_->update();
}

void ImageEdit::DisplayBlankImage(std::int32_t width, std::int32_t height, std::int32_t, std::int32_t, std::int16_t) {
    // Each side may be 1 to 30000 pixels. The three unnamed parameters are accepted and ignored.
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000) vb::raise(vb::err::InvalidProperty);
    QImage blank(width, height, QImage::Format_RGB32);
    // QImage gives a null image when it cannot get the memory.
    if (blank.isNull()) vb::raise(vb::err::OutOfMemory);
    blank.fill(Qt::white);
    // Forgets the earlier file; otherwise the next Display would load it over the blank picture.
    imageFile_.clear();
    showPicture(gdi::toImage(std::move(blank)));
}

void ImageEdit::ClearDisplay() {
    if (canvas_->editor) {
        delete canvas_->editor;
        canvas_->editor = nullptr;
        canvas_->editedMark = -1;
    }
    // The zoom, the tool and the annotation settings are kept for the next picture.
    picture_ = gdi::Image();
    displayed_ = false;
    imageFile_.clear();
    dropMarks();
    layoutCanvas();
}

void ImageEdit::displayPicture(const gdi::Image& picture) {
    if (picture.isNull()) invalidPicture();
    imageFile_.clear();
    showPicture(picture);
}

bool ImageEdit::ImageDisplayed() const { return displayed_; }
std::int32_t ImageEdit::ImageWidth() const { return displayed_ ? picture_.width() : 0; }
std::int32_t ImageEdit::ImageHeight() const { return displayed_ ? picture_.height() : 0; }

gdi::Image ImageEdit::composedPicture() const {
    if (!displayed_) return {};
    if (marks_.empty()) return picture_;  // shares the pixels until someone writes
    // Draws on a deep copy, so the marks stay separate from picture_ and can still be selected or
    // deleted afterwards.
    QImage out = gdi::qimage(picture_).copy();
    QPainter p(&out);
    for (const auto& m : marks_) m.draw(p);
    // The painter has to let go of the image before the image is moved away.
    p.end();
    return gdi::toImage(std::move(out));
}

void ImageEdit::SaveAs(const std::string& file, std::int16_t fileType, std::int16_t, std::int16_t) {
    gdi::ImageWriteOptions options;
    // The type is checked before the picture, so an unknown type raises InvalidProperty even when
    // nothing is displayed. The last two parameters are ignored.
    if (fileType == 3) options.format = gdi::ImageFormat::Bmp;
    else if (fileType == 1) options.format = gdi::ImageFormat::Tiff;
    else vb::raise(vb::err::InvalidProperty);
    if (!displayed_) vb::raise(vb::err::InvalidCall);
    // Puts a text still in the editor into its mark, so that it is in the file.
    commitText();
    options.tiffUncompressed = true;
    options.dotsPerInch = kSavedDotsPerInch;
    gdi::Dib dib;
    if (!gdi::imageToDib(composedPicture(), 24, dib)) vb::raise(vb::err::OutOfMemory);
    std::string why;
    if (!gdi::writeImageFile(file, dib, options, &why)) throw vb::VbError(vb::err::PathFileAccess, "ImageEdit", why);
}

// --- the view ---

void ImageEdit::layoutCanvas() {
    const double z = zoom_ / 100;
    if (!displayed_) {
        canvas_->resize(0, 0);
    } else {
        // Rounds to whole pixels but keeps at least one: 640 at 33% is 211, and 3 at 10% would
        // round to 0 and becomes 1.
        canvas_->resize(std::max(1, static_cast<int>(std::lround(picture_.width() * z))),
                        std::max(1, static_cast<int>(std::lround(picture_.height() * z))));
    }
    canvas_->update();
}

void ImageEdit::setZoom(double percent) {
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(percent > 0) || percent > 100000) vb::raise(vb::err::InvalidProperty);
    commitText();  // its editor sits at the old zoom
    zoom_ = percent;
    layoutCanvas();
}

void ImageEdit::setMousePointer(std::int16_t pointer) {
    if (pointer != 0 && pointer != 2) vb::raise(vb::err::InvalidProperty);
    mousePointer_ = pointer;
    canvas_->setCursor(pointer == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
}

// --- marks ---

void ImageEdit::setAnnotationType(std::int16_t code) {
    // An unknown code is refused before commitText, so a failed call changes neither the tool nor
    // the text being typed.
    switch (code) {
    case annotation::None: case annotation::StraightLine: case annotation::Freehand: case annotation::HollowRect:
    case annotation::FilledRect: case annotation::TypedText: case annotation::RubberStamp: case annotation::Select:
        break;
    default:
        vb::raise(vb::err::InvalidProperty);
    }
    commitText();
    tool_ = code;
}

// Sets the tool as the property does and then raises ToolSelected; setting the property alone
// raises no event. A refused code raises the error before the event.
void ImageEdit::SelectTool(std::int16_t code) {
    setAnnotationType(code);
    ToolSelected.raise(indexOrNone(), code);
}

// The palette's click arrives from Qt's signal code, which does not support exceptions passing
// through it, so the call goes through runGuarded.
void ImageEdit::toolChosen(std::int16_t code) { runGuarded([&] { SelectTool(code); }); }

void ImageEdit::ShowAnnotationToolPalette() {
    // Made at the first showing and kept when hidden, so the pressed tool is still pressed when it
    // is shown again.
    if (!palette_) palette_ = std::make_unique<ImageToolPalette>(*this);
    palette_->show();
}

void ImageEdit::HideAnnotationToolPalette() {
    if (palette_) palette_->hide();
}

void ImageEdit::setAnnotationLineWidth(std::int16_t w) {
    if (w < 1 || w > 10) vb::raise(vb::err::InvalidProperty);
    lineWidth_ = w;
}

void ImageEdit::setAnnotationFont(com::IFont* font) {
    if (!font) vb::raise(vb::err::ObjectNotSet);
    // Keeps a reference of its own to the caller's object. newMark reads the font for each mark,
    // so a later change to that object shows in new marks and not in those already made.
    font_ = com::Ptr<com::IFont>::retain_raw(font);
}

// Copies the current settings into the mark, so changing a colour, width or font later leaves
// existing marks as they are.
ImageEdit::Mark ImageEdit::newMark(std::int16_t kind) const {
    Mark m;
    m.kind = kind;
    m.line = colourOf(lineColour_);
    m.fill = colourOf(fillColour_);
    m.fontColour = colourOf(fontColour_);
    m.width = lineWidth_;
    QString face = QStringLiteral("Arial");
    double points = 12;
    bool bold = false, italic = false;
    // Each getter that fails leaves its own default standing, so a partly readable font still
    // gives a usable one.
    if (font_) {
        BSTR name = nullptr;
        if (SUCCEEDED(font_->get_Name(&name)) && name) {
            face = QString::fromStdString(com::bstr_to_utf8(name));
            // The getter hands its string over to the caller, who frees it.
            com::SysFreeString(name);
        }
        com::CY size{};
        if (SUCCEEDED(font_->get_Size(&size))) points = static_cast<double>(size.int64) / 10000;
        std::int32_t b = 0, i = 0;
        if (SUCCEEDED(font_->get_Bold(&b))) bold = b != 0;
        if (SUCCEEDED(font_->get_Italic(&i))) italic = i != 0;
    }
    // Points at 96 pixels an inch, whole pixels, without smoothing: the same pixels at every
    // zoom and on every screen.
    m.font = QFont(face);
    // 12 points become 12 * 96 / 72 = 16 pixels and 10 points become 13; a tiny size is held at 1,
    // as QFont refuses a pixel size of 0.
    m.font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96 / 72))));
    m.font.setBold(bold);
    m.font.setItalic(italic);
    m.font.setStyleStrategy(QFont::NoAntialias);
    return m;
}

void ImageEdit::DeleteSelectedAnnotations() {
    // Must come before the removal: the editor finds its mark by index, and erasing earlier marks
    // would shift it.
    commitText();
    std::erase_if(marks_, [](const Mark& m) { return m.selected; });
    canvas_->update();
}

void ImageEdit::BurnInAnnotations(std::int16_t option, std::int16_t markType) {
    if (option < 0 || option > 2 || markType < 0 || markType > 2) vb::raise(vb::err::InvalidProperty);
    if (!displayed_) return;
    commitText();
    {
        // Paints into picture_ itself, after which the marks are plain pixels and can no longer be
        // selected or removed. The inner block ends the painter before the repaint is asked for.
        QPainter p(&gdi::qimage(picture_));
        for (const auto& m : marks_) m.draw(p);
    }
    marks_.clear();
    canvas_->update();
}

std::vector<AnnotationMarkInfo> ImageEdit::annotationMarks() const {
    std::vector<AnnotationMarkInfo> out;
    for (const auto& m : marks_) {
        const QRect b = m.bounds();
        // A text still in the editor is listed with empty text, because this does not commit it.
        out.push_back({m.kind, b.left(), b.top(), b.width(), b.height(), m.selected, m.text.toStdString()});
    }
    return out;
}

// Ends typing, and does nothing when no editor is open, so any method may call it first. The
// editor pointer and index are cleared before the widget is touched, so a call that comes in while
// it is being hidden returns at once. Deletion is deferred because Return gets here from the
// editor's own signal.
void ImageEdit::commitText() {
    if (!canvas_->editor) return;
    QLineEdit* editor = canvas_->editor;
    canvas_->editor = nullptr;
    const std::ptrdiff_t at = canvas_->editedMark;
    canvas_->editedMark = -1;
    const QString text = editor->text();
    // Out of the canvas at once (it may be ending inside its own signal).
    editor->hide();
    editor->setParent(nullptr);
    editor->deleteLater();
    if (at >= 0 && at < static_cast<std::ptrdiff_t>(marks_.size())) {
        // Leaving the editor empty removes the mark that the click had added, so no invisible text
        // mark stays in the list.
        if (text.isEmpty()) marks_.erase(marks_.begin() + at);
        else marks_[static_cast<std::size_t>(at)].text = text;
    }
    canvas_->update();
}

// --- the selection rectangle ---

void ImageEdit::DrawSelectionRect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    selection_.reset();
    // Four zeros mean no selection: the old one is already gone and none is stored.
    if (left || top || width || height) {
        const QRect r = QRect(left, top, width, height).normalized();  // a negative size runs back
        selection_ = std::array<int, 4>{r.left(), r.top(), r.width(), r.height()};
    }
    canvas_->update();
}

void ImageEdit::ZoomToSelection() {
    if (!selection_ || !displayed_) return;
    const auto& s = *selection_;
    if (s[2] <= 0 || s[3] <= 0) return;
    const QSize view = area_->size();
    // Takes the smaller ratio so that the whole selection fits: a 50 by 50 selection in a 200 by
    // 100 view gives min(4, 2) * 100 = 200%.
    zoom_ = std::min(static_cast<double>(view.width()) / s[2], static_cast<double>(view.height()) / s[3]) * 100;
    // The canvas must have its new size before the scrolling below, because a scroll bar cuts a
    // value to its current range.
    layoutCanvas();
    const double z = zoom_ / 100;
    area_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(s[0] * z)));
    area_->verticalScrollBar()->setValue(static_cast<int>(std::lround(s[1] * z)));
}

// --- the clipboard ---

void ImageEdit::ClipboardCopy(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    if (!displayed_) vb::raise(vb::err::InvalidCall);
    commitText();
    const QImage whole = gdi::qimage(composedPicture());
    // Four zeros mean the whole picture.
    QRect part = (left || top || width || height) ? QRect(left, top, width, height).normalized() : whole.rect();
    // Cuts the request to the picture: 50 by 50 at (80,80) of a 100 by 100 picture copies 20 by
    // 20. A request wholly outside leaves nothing and raises the error.
    part &= whole.rect();
    if (part.isEmpty()) vb::raise(vb::err::InvalidProperty);
    if (!putClipboardPicture(gdi::toImage(whole.copy(part)))) vb::raise(vb::err::PathFileAccess);
}

bool ImageEdit::IsClipboardDataAvailable() const { return clipboardPicture().has_value(); }

void ImageEdit::ClipboardPaste() {
    std::optional<gdi::Image> picture = clipboardPicture();
    if (!picture) invalidPicture();
    if (!displayed_) vb::raise(vb::err::InvalidCall);
    // There is room for one floating paste, so an earlier one becomes part of the picture first.
    // This follows the checks, so a failed paste leaves the earlier one floating.
    FixPendingPaste();
    pending_ = std::make_unique<Pending>();
    pending_->picture = gdi::qimage(*picture).convertToFormat(QImage::Format_RGB32);
    pending_->at = QPoint(0, 0);
    canvas_->update();
}

void ImageEdit::FixPendingPaste() {
    if (!pending_) return;
    // The paste is drawn on a copy that then replaces picture_. The picture keeps its size, so
    // whatever hangs over an edge is lost.
    QImage fixed = gdi::qimage(picture_).copy();
    QPainter p(&fixed);
    p.drawImage(pending_->at, pending_->picture);
    p.end();
    picture_ = gdi::toImage(std::move(fixed));
    pending_.reset();
    canvas_->update();
}

// --- the mouse ---

namespace {
QPoint picturePoint(const QPointF& at, double zoom) {
    const double z = zoom / 100;
    // Rounds down, not towards zero, so that points left of or above the picture do not fall into
    // its first pixel: at 200%, x = 7 is column 3 and x = -1 is column -1.
    return QPoint(static_cast<int>(std::floor(at.x() / z)), static_cast<int>(std::floor(at.y() / z)));
}
}  // namespace

void ImageEdit::canvasPress(const QMouseEvent& e) {
    if (!displayed_) return;
    const QPoint at = picturePoint(e.position(), zoom_);
    const std::int16_t button = detail::mouseButtonOf(e);
    const std::int16_t shift = detail::shiftOf(e.modifiers());
    // A click away from a text being typed ends it.
    commitText();
    // Raised for every button, with the point in picture pixels and before the tool acts, so a
    // handler can still change the tool or the picture for this press.
    MouseDown.raise(indexOrNone(), button, shift, at.x(), at.y());
    // The handler may have cleared the picture.
    if (!displayed_ || e.button() != Qt::LeftButton) return;
    // Made up front for the branches that drag; those that finish with the press must reset it, or
    // the release would add its mark to the list.
    drag_ = std::make_unique<Drag>();
    drag_->start = drag_->last = at;
    // The floating paste comes first, then selectionSwitch_, and the tool is consulted last.
    if (pending_ && QRect(pending_->at, pending_->picture.size()).contains(at)) {
        drag_->kind = Drag::MovePaste;
        return;
    }
    if (selectionSwitch_) {
        drag_->kind = Drag::Selection;
        return;
    }
    switch (tool_) {
    case annotation::StraightLine: case annotation::Freehand: case annotation::HollowRect: case annotation::FilledRect:
        drag_->kind = Drag::MarkDrawn;
        drag_->mark = newMark(tool_);
        // Start and end begin at the same point; canvasMove overwrites the last one and leaves the
        // start alone. A freehand line begins with one point and grows instead.
        drag_->mark.points = {at, at};
        if (tool_ == annotation::Freehand) drag_->mark.points = {at};
        break;
    case annotation::TypedText: {
        drag_.reset();
        Mark m = newMark(annotation::TypedText);
        m.points = {at};
        // The mark enters the list empty, and the editor refers to it by index because a pointer
        // would break when the vector grows.
        marks_.push_back(std::move(m));
        auto* editor = new QLineEdit(canvas_);
        const double z = zoom_ / 100;
        editor->setFrame(false);
        QFont shown = marks_.back().font;
        // The editor is a widget outside the painter's scale, so its font is zoomed by hand: 16
        // pixels at 150% is 24.
        shown.setPixelSize(std::max(1, static_cast<int>(std::lround(shown.pixelSize() * z))));
        editor->setFont(shown);
        editor->move(static_cast<int>(std::lround(at.x() * z)), static_cast<int>(std::lround(at.y() * z)));
        // 200 picture pixels wide at the zoom, but at least 60 on screen: at 25% the 50 is raised
        // to 60.
        editor->resize(std::max(60, static_cast<int>(200 * z)), QFontMetrics(shown).height() + 4);
        QObject::connect(editor, &QLineEdit::returnPressed, canvas_, [this] { commitText(); });
        canvas_->editor = editor;
        canvas_->editedMark = static_cast<std::ptrdiff_t>(marks_.size()) - 1;
        editor->show();
        editor->setFocus();
        canvas_->update();
        break;
    }
    case annotation::RubberStamp: {
        drag_.reset();
        Mark m = newMark(annotation::RubberStamp);
        m.points = {at};
        // The stamp text is copied at the press; changing it later does not alter stamps already
        // placed.
        m.text = QString::fromStdString(stampText_);
        marks_.push_back(std::move(m));
        canvas_->update();
        break;
    }
    case annotation::Select: {
        // Goes backwards because later marks are drawn over earlier ones, so the topmost mark
        // under the point is chosen.
        for (auto it = marks_.rbegin(); it != marks_.rend(); ++it) {
            if (!it->bounds().contains(at)) continue;
            // Bit 1 is the Shift key: with it the other marks stay selected. Clicking a selected
            // mark again does not deselect it.
            if (!(shift & 1))
                for (auto& m : marks_) m.selected = false;
            it->selected = true;
            drag_.reset();
            canvas_->update();
            const QRect b = it->bounds();
            // Raised last, with a return straight after: a handler may change marks_ and leave the
            // iterator invalid.
            MarkSelect.raise(indexOrNone(), button, shift, b.left(), b.top(), b.width(), b.height(), it->kind,
                             std::string());
            return;
        }
        // No mark was hit, so the press begins a rubber band; earlier selections are left until
        // the release.
        drag_->kind = Drag::Band;
        break;
    }
    default:
        drag_.reset();
        break;
    }
}

void ImageEdit::canvasMove(const QMouseEvent& e) {
    if (!drag_) return;
    const QPoint at = picturePoint(e.position(), zoom_);
    // Adds just the step since the last event: from (10,10) to (13,8) moves the paste by (3,-2).
    // The paste may have been fixed during the drag, hence the test.
    if (drag_->kind == Drag::MovePaste && pending_) pending_->at += at - drag_->last;
    if (drag_->kind == Drag::MarkDrawn) {
        if (drag_->mark.kind == annotation::Freehand) {
            // At a high zoom several moves land on the same picture pixel; repeats are not stored.
            if (drag_->mark.points.back() != at) drag_->mark.points.push_back(at);
        } else {
            drag_->mark.points.back() = at;
        }
    }
    drag_->last = at;
    canvas_->update();
}

void ImageEdit::canvasRelease(const QMouseEvent& e) {
    // Releasing another button does not end the drag.
    if (!drag_ || e.button() != Qt::LeftButton) return;
    // Takes in the release point, which may differ from that of the last move.
    canvasMove(e);
    // Clears drag_ before any event is raised, so handlers and repaints find the drag already
    // over.
    std::unique_ptr<Drag> done = std::move(drag_);
    const QRect band = spanning(done->start, done->last);
    switch (done->kind) {
    case Drag::MarkDrawn:
        marks_.push_back(std::move(done->mark));
        break;
    case Drag::Selection:
        // Stored before the event, so a handler can use it at once, for instance with
        // ZoomToSelection. A click without movement selects one pixel.
        selection_ = std::array<int, 4>{band.left(), band.top(), band.width(), band.height()};
        canvas_->update();
        SelectionRectDrawn.raise(indexOrNone(), band.left(), band.top(), band.width(), band.height());
        return;
    case Drag::Band: {
        const std::int16_t shift = detail::shiftOf(e.modifiers());
        std::vector<std::size_t> chosen;
        for (std::size_t i = 0; i < marks_.size(); ++i) {
            if (!(shift & 1)) marks_[i].selected = false;
            // The mark's whole box, pen width included, must lie in the band; touching it is not
            // enough.
            if (band.contains(marks_[i].bounds())) {
                marks_[i].selected = true;
                chosen.push_back(i);
            }
        }
        canvas_->update();
        // Events wait until every flag is set, so the first handler already sees the full
        // selection. Handlers may remove marks, so indexes are kept instead of references and
        // checked against the current size each time.
        for (std::size_t i : chosen) {
            if (i >= marks_.size()) break;
            const QRect b = marks_[i].bounds();
            MarkSelect.raise(indexOrNone(), 1, shift, b.left(), b.top(), b.width(), b.height(), marks_[i].kind,
                             std::string());
        }
        return;
    }
    case Drag::MovePaste:
        // canvasMove has already moved the paste, which goes on floating.
        break;
    }
    canvas_->update();
}

// --- late binding ---

namespace {
template <class T>
T arg(Args a, std::size_t i) {
    return fromVariant<T>(argument(a, i));
}
}  // namespace

const MemberMap& ImageEdit::classMembers() {
    // Built once, at the first call, on top of the table of Control. Entries without a putter have
    // no way to be set here. Methods that take arguments use a lambda that converts each by
    // position, and those with no result return an empty Variant.
    static const MemberMap table(&Control::classMembers(), {
        {"Image", getter<&ImageEdit::Image>, putter<&ImageEdit::setImage>},
        {"Zoom", getter<&ImageEdit::Zoom>, putter<&ImageEdit::setZoom>},
        {"MousePointer", getter<&ImageEdit::MousePointer>, putter<&ImageEdit::setMousePointer>},
        {"AnnotationType", getter<&ImageEdit::AnnotationType>, putter<&ImageEdit::setAnnotationType>},
        {"AnnotationFillColor", getter<&ImageEdit::AnnotationFillColor>, putter<&ImageEdit::setAnnotationFillColor>},
        {"AnnotationLineColor", getter<&ImageEdit::AnnotationLineColor>, putter<&ImageEdit::setAnnotationLineColor>},
        {"AnnotationFontColor", getter<&ImageEdit::AnnotationFontColor>, putter<&ImageEdit::setAnnotationFontColor>},
        {"AnnotationLineWidth", getter<&ImageEdit::AnnotationLineWidth>, putter<&ImageEdit::setAnnotationLineWidth>},
        {"AnnotationStampText", getter<&ImageEdit::AnnotationStampText>, putter<&ImageEdit::setAnnotationStampText>},
        {"SelectionRectangle", getter<&ImageEdit::SelectionRectangle>, putter<&ImageEdit::setSelectionRectangle>},
        {"ImageDisplayed", getter<&ImageEdit::ImageDisplayed>},
        {"ImageWidth", getter<&ImageEdit::ImageWidth>},
        {"ImageHeight", getter<&ImageEdit::ImageHeight>},
        {.name = "Display", .call = method<&ImageEdit::Display>},
        {.name = "ClearDisplay", .call = method<&ImageEdit::ClearDisplay>},
        {.name = "ZoomToSelection", .call = method<&ImageEdit::ZoomToSelection>},
        {.name = "DeleteSelectedAnnotations", .call = method<&ImageEdit::DeleteSelectedAnnotations>},
        {.name = "ClipboardPaste", .call = method<&ImageEdit::ClipboardPaste>},
        {.name = "FixPendingPaste", .call = method<&ImageEdit::FixPendingPaste>},
        {.name = "ShowAnnotationToolPalette", .call = method<&ImageEdit::ShowAnnotationToolPalette>},
        {.name = "HideAnnotationToolPalette", .call = method<&ImageEdit::HideAnnotationToolPalette>},
        {.name = "IsClipboardDataAvailable",
         .call = [](Object& o, Args) { return toVariant(static_cast<ImageEdit&>(o).IsClipboardDataAvailable()); }},
        {.name = "SelectTool",
         .call = [](Object& o, Args a) {
             static_cast<ImageEdit&>(o).SelectTool(arg<std::int16_t>(a, 0));
             return Variant();
         }},
        {.name = "DisplayBlankImage",
         .call = [](Object& o, Args a) {
             // All five arguments are converted, although DisplayBlankImage uses just the width
             // and height, so a value that cannot be converted matters in the ignored places too.
             static_cast<ImageEdit&>(o).DisplayBlankImage(arg<std::int32_t>(a, 0), arg<std::int32_t>(a, 1),
                                                          arg<std::int32_t>(a, 2), arg<std::int32_t>(a, 3),
                                                          arg<std::int16_t>(a, 4));
             return Variant();
         }},
        {.name = "SaveAs",
         .call = [](Object& o, Args a) {
             static_cast<ImageEdit&>(o).SaveAs(arg<std::string>(a, 0), arg<std::int16_t>(a, 1), arg<std::int16_t>(a, 2),
                                               arg<std::int16_t>(a, 3));
             return Variant();
         }},
        {.name = "BurnInAnnotations",
         .call = [](Object& o, Args a) {
             static_cast<ImageEdit&>(o).BurnInAnnotations(arg<std::int16_t>(a, 0), arg<std::int16_t>(a, 1));
             return Variant();
         }},
        {.name = "DrawSelectionRect",
         .call = [](Object& o, Args a) {
             static_cast<ImageEdit&>(o).DrawSelectionRect(arg<std::int32_t>(a, 0), arg<std::int32_t>(a, 1),
                                                          arg<std::int32_t>(a, 2), arg<std::int32_t>(a, 3));
             return Variant();
         }},
        {.name = "ClipboardCopy",
         .call = [](Object& o, Args a) {
             static_cast<ImageEdit&>(o).ClipboardCopy(arg<std::int32_t>(a, 0), arg<std::int32_t>(a, 1),
                                                      arg<std::int32_t>(a, 2), arg<std::int32_t>(a, 3));
             return Variant();
         }},
    });
    return table;
}

}  // namespace platform::forms
