// The image edit control (TypeName "ImageEdit"): a picture shown at a zoom with scroll bars
// when it outgrows the control, annotation marks drawn over it with the mouse (our own
// display list, in picture pixels, each with the settings in force when it was made), a
// selection rectangle, burning the marks into the picture, saving as BMP or TIFF through
// the image files of platform/gdi, and the clipboard as a DIB with a PNG beside it.
// Pictures are read only through platform::gdi::ImageFile: a file that does not read
// raises 481 "Invalid picture" and leaves what was shown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/forms/control.h"
#include "platform/gdi/image.h"
#include "platform/ole/font.h"

class QMouseEvent;
class QScrollArea;
class QWidget;

namespace platform::forms {

// Annotation tool codes.
namespace annotation {
inline constexpr std::int16_t None = 0, StraightLine = 1, Freehand = 2, HollowRect = 3, FilledRect = 4,
                              TypedText = 7, RubberStamp = 8, Select = 11;
}

inline constexpr std::int32_t kInvalidPicture = 481;

// A mark as tests and callers see it: its kind, bounds in picture pixels, state and text.
struct AnnotationMarkInfo {
    std::int16_t type = 0;
    int left = 0, top = 0, width = 0, height = 0;
    bool selected = false;
    std::string text;
};

class ImageEditCanvas;
class ImageToolPalette;

class PLATFORM_FORMS_API ImageEdit : public Control {
public:
    ImageEdit(Form& form, std::string name, Control* container);
    ~ImageEdit() override;
    std::string typeName() const override { return "ImageEdit"; }

    // The picture.
    std::string Image() const { return imageFile_; }
    void setImage(const std::string& file);
    void Display();
    void DisplayBlankImage(std::int32_t width, std::int32_t height, std::int32_t resX, std::int32_t resY,
                           std::int16_t pageType);
    void ClearDisplay();
    // A picture made elsewhere (a scanned page) shown as a new picture, without a file.
    void displayPicture(const gdi::Image& picture);
    bool ImageDisplayed() const;
    std::int32_t ImageWidth() const;
    std::int32_t ImageHeight() const;
    // fileType 3 BMP, 1 TIFF (24-bit RGB, uncompressed, 200 dpi); the marks drawn in.
    void SaveAs(const std::string& file, std::int16_t fileType, std::int16_t pageType = 1, std::int16_t compression = 1);

    // The view.
    double Zoom() const { return zoom_; }
    void setZoom(double percent);
    std::int16_t MousePointer() const { return mousePointer_; }
    void setMousePointer(std::int16_t pointer);

    // Marks.
    std::int16_t AnnotationType() const { return tool_; }
    void setAnnotationType(std::int16_t code);
    void SelectTool(std::int16_t code);
    void ShowAnnotationToolPalette();
    void HideAnnotationToolPalette();
    std::int32_t AnnotationFillColor() const { return fillColour_; }
    void setAnnotationFillColor(std::int32_t c) { fillColour_ = c; }
    std::int32_t AnnotationLineColor() const { return lineColour_; }
    void setAnnotationLineColor(std::int32_t c) { lineColour_ = c; }
    std::int32_t AnnotationFontColor() const { return fontColour_; }
    void setAnnotationFontColor(std::int32_t c) { fontColour_ = c; }
    std::int16_t AnnotationLineWidth() const { return lineWidth_; }
    void setAnnotationLineWidth(std::int16_t w);
    // By reference: later changes to the font object reach marks made after them.
    com::IFont* AnnotationFont() const { return font_.get(); }
    void setAnnotationFont(com::IFont* font);
    std::string AnnotationStampText() const { return stampText_; }
    void setAnnotationStampText(const std::string& t) { stampText_ = t; }
    void DeleteSelectedAnnotations();
    void BurnInAnnotations(std::int16_t option, std::int16_t markType);
    std::vector<AnnotationMarkInfo> annotationMarks() const;

    // The selection rectangle, in picture pixels.
    bool SelectionRectangle() const { return selectionSwitch_; }
    void setSelectionRectangle(bool on) { selectionSwitch_ = on; }
    void DrawSelectionRect(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    void ZoomToSelection();

    // The clipboard.
    void ClipboardCopy(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    bool IsClipboardDataAvailable() const;
    void ClipboardPaste();
    void FixPendingPaste();
    bool pastePending() const { return pending_ != nullptr; }

    // The picture with the marks drawn in (what a save writes), and as shown (tests).
    gdi::Image composedPicture() const;
    QWidget* canvas() const;
    QScrollArea* scrollArea() const { return area_; }
    QWidget* toolPalette() const;

    // Picture pixels; button, shift as the language gives them.
    Event<std::int16_t> ToolSelected;
    Event<std::int32_t, std::int32_t, std::int32_t, std::int32_t> SelectionRectDrawn;
    Event<std::int16_t, std::int16_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int16_t, std::string>
        MarkSelect;
    Event<std::int16_t, std::int16_t, std::int32_t, std::int32_t> MouseDown;

    std::unique_ptr<Control> cloneElement(std::int16_t index) const override { return cloneAs<ImageEdit>(index); }
    static const MemberMap& classMembers();

protected:
    const MemberMap& members() const override { return classMembers(); }

private:
    friend class ImageEditCanvas;
    friend class ImageToolPalette;
    struct Mark;
    struct Pending;
    struct Drag;
    void showPicture(const gdi::Image& picture);
    void dropMarks();
    void layoutCanvas();
    void commitText();
    void toolChosen(std::int16_t code);
    void canvasPress(const QMouseEvent& e);
    void canvasMove(const QMouseEvent& e);
    void canvasRelease(const QMouseEvent& e);
    Mark newMark(std::int16_t kind) const;

    QScrollArea* area_;
    ImageEditCanvas* canvas_;
    std::unique_ptr<ImageToolPalette> palette_;
    gdi::Image picture_;
    bool displayed_ = false;
    std::string imageFile_;
    double zoom_ = 100;
    std::int16_t mousePointer_ = 0;
    std::int16_t tool_ = annotation::None;
    std::int32_t fillColour_ = 0x00FFFF, lineColour_ = 0x0000FF, fontColour_ = 0;
    std::int16_t lineWidth_ = 2;
    com::Ptr<com::IFont> font_;
    std::string stampText_ = "Not Set";
    std::vector<Mark> marks_;
    bool selectionSwitch_ = false;
    std::optional<std::array<int, 4>> selection_;
    std::unique_ptr<Pending> pending_;
    std::unique_ptr<Drag> drag_;
};

}  // namespace platform::forms
