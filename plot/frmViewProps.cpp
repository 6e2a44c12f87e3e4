/*
 * Edits one plot frame through three tabbed pages: name, scale and size, then grid, then rendering
 * and areas. The form builds its controls in code, and loading takes the frame shared by the main
 * view, fills the lists and then copies the frame's values into the controls. Edits stay in the
 * controls until a page's Apply button validates that page and writes it to the frame, so each
 * page is applied on its own. Scale, map extent and paper extent recalculate one another, with
 * m_bUpdating stopping the handlers from triggering each other. The area list is an external
 * control whose row text carries the tick state in its first character.
 */
#include "plot/frmViewProps.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/forms/control.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/forms/packages.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "plot/GRAPHICPROPS.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
namespace shell = SHELL_MODULE;
using com::Variant;
using namespace pagecomposer;

namespace {

// Both key filters must let this code through, or the user could no longer delete what was typed.
constexpr std::int16_t kBackspace = 8;
// OK and Cancel with the information icon.
constexpr unsigned kValidationBox = 1 | 64;

// One row of a fixed list: the text shown and the value stored as the row's item data. Selections
// are read and set through the tag, so rows can be reordered without changing what is saved.
struct Entry {
    const char* text;
    std::int32_t tag;
};
constexpr Entry kBindings[] = {
    {"Document", pvbDocument},       {"Main View", pvbMainview},      {"Sub-view 1", pvbSubview1},
    {"Sub-view 2", pvbSubview2},     {"Sub-view 3", pvbSubview3},     {"Sub-view 4", pvbSubview4},
    {"Sub-view 5", pvbSubview5},     {"Sub-view 6", pvbSubview6},     {"Sub-view 7", pvbSubview7},
    {"Sub-view 8", pvbSubview8},     {"Sub-view 9", pvbSubview9},     {"Sub-view 10", pvbSubview10},
};
// The scale list also takes typed values, so these are only shortcuts. InitialiseControls selects
// the first one as the starting scale.
constexpr const char* kScalePresets[] = {"1250", "2500", "10000"};
constexpr Entry kLineStyles[] = {{"Hidden", glsHidden}, {"Solid", glsLine}, {"Heavy", glsHeavy}, {"Dotted", glsDotted}};
constexpr Entry kUnits[] = {
    {"Metres", unMetres}, {"Kilometres", unKm}, {"Feet", unFeet}, {"Miles", unMiles}, {"Nautical Miles", unNautical}};

// The area list's icon strip: 0 blank, 1 an empty box, 2 a box with a cross; magenta is
// transparent.
constexpr int kIconWidth = 16, kIconHeight = 15;
constexpr std::uint32_t kTransparent = 0xFF00FF;

// Gives the colour of one pixel inside a 16 by 15 cell. The box covers columns 2 to 13 and rows 1
// to 12 with a grey border and a white inside.
std::uint32_t TickIconPixel(int slot, int x, int y) {
    if (slot == 0) return kTransparent;
    const int left = 2, top = 1, right = 13, bottom = 12;
    if (x < left || x > right || y < top || y > bottom) return kTransparent;
    if (x == left || x == right || y == top || y == bottom) return 0x404040;
    // The cross is the two diagonals of the box, cut short so that a white gap stays between it
    // and the border: columns 4 to 11 only. Pixel (4, 3) is 2 from the left and 2 from the top, so
    // it is black; (3, 2) is on the same diagonal but too near the border and stays white.
    if (slot == 2 && (x - left == y - top || x - left == bottom - y) && x > left + 1 && x < right - 1) return 0x000000;
    return 0xFFFFFF;
}

// Draws the three cells side by side in a 48 pixel wide bitmap, so slot 2 begins at column 32. The
// negative height is the GDI way to ask for top-down rows, which fits TickIconPixel counting y
// from the top.
gdi::Dib TickIconStrip() {
    gdi::Dib dib = gdi::blankDib(3 * kIconWidth, -kIconHeight, 24, {});
    for (int slot = 0; slot < 3; ++slot)
        for (int y = 0; y < kIconHeight; ++y)
            for (int x = 0; x < kIconWidth; ++x)
                gdi::putDibPixel(dib.row(y), slot * kIconWidth + x, 24, TickIconPixel(slot, x, y));
    return dib;
}

// The strip as a picture object the list takes as its Icons; empty when it cannot be made.
Variant PictureOf(const gdi::Dib& dib) {
    // From here until the picture object exists the bitmap belongs to this function, so a failure
    // further down has to delete it.
    const gdi::Handle bitmap = gdi::CreateDIBitmap(dib, false);
    if (!bitmap) return Variant();
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    void* picture = nullptr;
    // The true argument makes the picture object own the bitmap and free it with itself. After
    // success the handle must therefore not be deleted here; after a failure nobody else owns it.
    if (com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, true, &picture) != com::S_OK) {
        gdi::DeleteObject(bitmap);
        return Variant();
    }
    // The pointer came back as the interface that was asked for, so it is cast to that type first
    // and only then to its IDispatch base. The reference returned by the creation call is handed
    // on to the variant.
    return Variant::adopt(static_cast<com::IDispatch*>(static_cast<com::IPictureDisp*>(picture)));
}

// Factory passed to the hosted control. When the component cannot be created it returns an empty
// pointer, and the form still opens; code that fills, refills or bulk-ticks the list tests
// object() first for that reason.
com::Ptr<com::IUnknown> NewAreaList() {
    com::Ptr<com::IUnknown> control;
    if (com::Runtime::create_by_progid("ObList.ObList", nullptr, com::IID_IUnknown,
                                       reinterpret_cast<void**>(control.put())) != com::S_OK)
        control = {};
    return control;
}

// A number rounded as the language's CLng rounds (halves to the even neighbour), held
// within the 32-bit range instead of overflowing.
std::int32_t RoundLong(double value) {
    // Only NaN differs from itself. It has to be caught first, since it would fail both range
    // tests below and reach the cast, where the result is undefined.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    // In the default rounding mode nearbyint sends halves to the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4. The range tests above guarantee that the result fits the cast.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

// Has no clamp of its own, unlike RoundLong, so callers check the range before they convert to 16
// bits.
std::int16_t RoundInt(double value) { return vb::CInt(Variant(value)); }

std::string Trimmed(const std::string& text) { return vb::Trim(text); }

}  // namespace

// Plain pointers to controls that the form creates and keeps. They are null until createControls
// has run, and deleting this struct frees the table of pointers but none of the controls.
struct frmViewProps::Controls {
    forms::TabStrip* Tabs = nullptr;
    forms::ControlArray<forms::PictureBox>* picPage = nullptr;
    forms::Image* picIcons = nullptr;
    forms::Frame* fraContent = nullptr;
    forms::TextBox *txtName = nullptr, *txtMapWidth = nullptr, *txtMapHeight = nullptr, *txtPaperWidth = nullptr,
                   *txtPaperHeight = nullptr, *txtRotation = nullptr;
    forms::ComboBox *cmbBinding = nullptr, *cmbPlotScale = nullptr;
    forms::Label* lblAtScale = nullptr;
    forms::CommandButton *cmdApply = nullptr, *cmdCancel = nullptr;
    forms::TextBox *txtInterval = nullptr, *txtMajor = nullptr, *txtNormal = nullptr, *txtMask = nullptr;
    forms::ComboBox *cmbUnits = nullptr, *cmbMinor = nullptr, *cmbMajor = nullptr;
    forms::Label* lblColour = nullptr;
    forms::CheckBox *chkLeft = nullptr, *chkTop = nullptr, *chkRight = nullptr, *chkBottom = nullptr;
    forms::CommandButton *cmdGridApply = nullptr, *cmdGridCancel = nullptr;
    forms::TextBox *txtMinLine = nullptr, *txtVectorSf = nullptr, *txtBitmapSf = nullptr;
    forms::CheckBox *chkAutoVectorSf = nullptr, *chkAutoBitmapSf = nullptr;
    forms::HostedControl* lstAreas = nullptr;
    forms::CommandButton *cmdAll = nullptr, *cmdVector = nullptr, *cmdRaster = nullptr, *cmdRenderApply = nullptr,
                         *cmdRenderCancel = nullptr;
};

// Allocates only the empty pointer table; the controls themselves are made later in
// createControls.
frmViewProps::frmViewProps(forms::Module& module) : Form("frmViewProps", module), c_(new Controls) {}

frmViewProps::~frmViewProps() { delete c_; }

// Stores a factory under the form's name. No form is constructed here, only when the factory is
// called.
void frmViewProps::Register() {
    shell::RegisterDesignerForm("frmViewProps",
                                [](forms::Module& module) { return std::make_unique<frmViewProps>(module); });
}

// In this and the accessors below, the comma operator runs touch() before the pointer is read.
// That order matters because the pointers start out null. The form's own methods go straight to c_
// and so skip touch(), which means they rely on createControls having run.
forms::TabStrip& frmViewProps::Tabs() { return touch(), *c_->Tabs; }
forms::ControlArray<forms::PictureBox>& frmViewProps::picPage() { return touch(), *c_->picPage; }
forms::Image& frmViewProps::picIcons() { return touch(), *c_->picIcons; }
forms::TextBox& frmViewProps::txtName() { return touch(), *c_->txtName; }
forms::ComboBox& frmViewProps::cmbBinding() { return touch(), *c_->cmbBinding; }
forms::ComboBox& frmViewProps::cmbPlotScale() { return touch(), *c_->cmbPlotScale; }
forms::Label& frmViewProps::lblAtScale() { return touch(), *c_->lblAtScale; }
forms::TextBox& frmViewProps::txtMapWidth() { return touch(), *c_->txtMapWidth; }
forms::TextBox& frmViewProps::txtMapHeight() { return touch(), *c_->txtMapHeight; }
forms::TextBox& frmViewProps::txtPaperWidth() { return touch(), *c_->txtPaperWidth; }
forms::TextBox& frmViewProps::txtPaperHeight() { return touch(), *c_->txtPaperHeight; }
forms::TextBox& frmViewProps::txtRotation() { return touch(), *c_->txtRotation; }
forms::CommandButton& frmViewProps::cmdApply() { return touch(), *c_->cmdApply; }
forms::CommandButton& frmViewProps::cmdCancel() { return touch(), *c_->cmdCancel; }
forms::TextBox& frmViewProps::txtInterval() { return touch(), *c_->txtInterval; }
forms::ComboBox& frmViewProps::cmbUnits() { return touch(), *c_->cmbUnits; }
forms::TextBox& frmViewProps::txtMajor() { return touch(), *c_->txtMajor; }
forms::ComboBox& frmViewProps::cmbMinor() { return touch(), *c_->cmbMinor; }
forms::ComboBox& frmViewProps::cmbMajor() { return touch(), *c_->cmbMajor; }
forms::Label& frmViewProps::lblColour() { return touch(), *c_->lblColour; }
forms::CheckBox& frmViewProps::chkLeft() { return touch(), *c_->chkLeft; }
forms::CheckBox& frmViewProps::chkTop() { return touch(), *c_->chkTop; }
forms::CheckBox& frmViewProps::chkRight() { return touch(), *c_->chkRight; }
forms::CheckBox& frmViewProps::chkBottom() { return touch(), *c_->chkBottom; }
forms::TextBox& frmViewProps::txtNormal() { return touch(), *c_->txtNormal; }
forms::TextBox& frmViewProps::txtMask() { return touch(), *c_->txtMask; }
forms::CommandButton& frmViewProps::cmdGridApply() { return touch(), *c_->cmdGridApply; }
forms::CommandButton& frmViewProps::cmdGridCancel() { return touch(), *c_->cmdGridCancel; }
forms::TextBox& frmViewProps::txtMinLine() { return touch(), *c_->txtMinLine; }
forms::TextBox& frmViewProps::txtVectorSf() { return touch(), *c_->txtVectorSf; }
forms::CheckBox& frmViewProps::chkAutoVectorSf() { return touch(), *c_->chkAutoVectorSf; }
forms::TextBox& frmViewProps::txtBitmapSf() { return touch(), *c_->txtBitmapSf; }
forms::CheckBox& frmViewProps::chkAutoBitmapSf() { return touch(), *c_->chkAutoBitmapSf; }
forms::HostedControl& frmViewProps::lstAreas() { return touch(), *c_->lstAreas; }
forms::CommandButton& frmViewProps::cmdAll() { return touch(), *c_->cmdAll; }
forms::CommandButton& frmViewProps::cmdVector() { return touch(), *c_->cmdVector; }
forms::CommandButton& frmViewProps::cmdRaster() { return touch(), *c_->cmdRaster; }
forms::CommandButton& frmViewProps::cmdRenderApply() { return touch(), *c_->cmdRenderApply; }
forms::CommandButton& frmViewProps::cmdRenderCancel() { return touch(), *c_->cmdRenderCancel; }

// Shared by the text boxes and the range messages, so limits and values are written in the same
// form. Integer arguments are widened to double on the way in, and vb::Val reads the boxes back.
std::string frmViewProps::NumberText(double value) { return vb::CStr(Variant(value)); }

// ---- building the form ----

namespace {

// Labels are all 255 high. Callers put a label 45 lower than the box beside it, for instance 165
// against 120 for the name, to keep the caption level with the box's text.
forms::Label& AddLabel(forms::Form& form, const std::string& name, const std::string& text, forms::Control* in,
                      double left, double top, double width) {
    auto& label = form.add<forms::Label>(name, in);
    label.setCaption(text);
    label.Move(left, top, width, 255);
    return label;
}

// Sets the standard height of 315, the same that the combo boxes are given, so that boxes and
// lists in one row match.
forms::TextBox& AddBox(forms::Form& form, const std::string& name, forms::Control* in, double left, double top,
                    double width) {
    auto& box = form.add<forms::TextBox>(name, in);
    box.Move(left, top, width, 315);
    return box;
}

forms::CommandButton& AddButton(forms::Form& form, const std::string& name, const std::string& caption,
                             forms::Control* in, double left, double top) {
    auto& button = form.add<forms::CommandButton>(name, in);
    button.setCaption(caption);
    button.Move(left, top, 1095, 375);
    return button;
}

}  // namespace

// Builds the complete control tree before any value is loaded. The page array has to exist before
// the three page builders run, because each of them fetches its parent from it.
void frmViewProps::createControls() {
    setCaption("View Properties");
    // The position is left out and only a size is given. That size is provisional, as ShowPage
    // later fits the window to the page on display.
    Move(forms::kOmitted, forms::kOmitted, 5700, 5200);
    c_->Tabs = &add<forms::TabStrip>("Tabs");
    c_->Tabs->Move(0, 0, 5600, 4800);
    // The order of these calls decides each tab's index, and the Click handler derives the page
    // number from it. A new or moved tab needs the same change in picPage. The doubled ampersand
    // shows as one character instead of marking an access key.
    c_->Tabs->Tabs().Add(0, "SCL", "Size && Scale");
    c_->Tabs->Tabs().Add(0, "GRD", "Grid");
    c_->Tabs->Tabs().Add(0, "RND", "Rendering");
    c_->Tabs->Click = [this] {
        // Tab indexes start at 1 and pages at 0, so the second tab, index 2, opens page 1. With no
        // tab selected the pointer is null and the page stays as it is.
        if (forms::PackageItem* tab = c_->Tabs->SelectedItem()) ShowPage(static_cast<std::int16_t>(tab->Index() - 1));
    };
    c_->picPage = &addArray<forms::PictureBox>("picPage");
    // Element 0 comes with the array; only the other two pages have to be loaded. The sizes set
    // below are what ShowPage later fits the tab strip and the window to.
    for (std::int16_t i = 1; i <= 2; ++i) c_->picPage->Load(i);
    c_->picPage->operator()(0).Move(0, 0, 5160, 3990);
    c_->picPage->operator()(1).Move(0, 0, 5160, 4500);
    c_->picPage->operator()(2).Move(0, 0, 5160, 4845);
    // An invisible holder for the tick icon strip, filled in InitialiseControls.
    c_->picIcons = &add<forms::Image>("picIcons");
    c_->picIcons->setVisible(false);
    CreateSizePage();
    CreateGridPage();
    CreateRenderingPage();
}

// Lays out the name, binding, scale, extent and rotation fields. The extents appear twice, in
// metres on the map and in millimetres on paper, and a handler on each side keeps the two in step.
void frmViewProps::CreateSizePage() {
    forms::PictureBox* page = &c_->picPage->operator()(0);
    AddLabel(*this, "lblName", "Name:", page, 120, 165, 1000);
    c_->txtName = &AddBox(*this, "txtName", page, 1200, 120, 3840);
    c_->fraContent = &add<forms::Frame>("fraContent", page);
    c_->fraContent->setCaption("Content");
    c_->fraContent->Move(120, 555, 4920, 2880);
    forms::Control* in = c_->fraContent;
    AddLabel(*this, "lblBinding", "Binding:", in, 120, 345, 1000);
    c_->cmbBinding = &add<forms::ComboBox>("cmbBinding", in, std::int16_t(2));
    c_->cmbBinding->Move(1200, 300, 2160, 315);
    // Choosing a binding decides whether the scale can be edited and also reloads the area list on
    // the rendering page.
    c_->cmbBinding->Click = [this] { BindingChanged(); };
    AddLabel(*this, "lblPlotScale", "Plot Scale:", in, 120, 750, 1000);
    c_->cmbPlotScale = &add<forms::ComboBox>("cmbPlotScale", in, std::int16_t(0));
    c_->cmbPlotScale->Move(1200, 705, 2160, 315);
    // Typing raises Change and picking a preset raises Click, so both must lead to the same
    // recalculation. KeyPress runs before the text changes and can still reject the character.
    c_->cmbPlotScale->Change = [this] { PlotScaleChanged(); };
    c_->cmbPlotScale->Click = [this] { PlotScaleChanged(); };
    c_->cmbPlotScale->KeyPress = [this](std::int16_t& key) { cmbPlotScale_KeyPress(key); };
    c_->lblAtScale = &AddLabel(*this, "lblAtScale", "Extent @ 1:0:", in, 120, 1170, 2300);
    AddLabel(*this, "lblPaperExtent", "Paper Extent:", in, 2520, 1170, 2300);
    AddLabel(*this, "lblMapWidth", "Width:", in, 120, 1530, 660);
    c_->txtMapWidth = &AddBox(*this, "txtMapWidth", in, 780, 1485, 1200);
    AddLabel(*this, "lblMapWidthUnit", "m", in, 2010, 1530, 300);
    AddLabel(*this, "lblMapHeight", "Height:", in, 120, 1935, 660);
    c_->txtMapHeight = &AddBox(*this, "txtMapHeight", in, 780, 1890, 1200);
    AddLabel(*this, "lblMapHeightUnit", "m", in, 2010, 1935, 300);
    AddLabel(*this, "lblPaperWidth", "Width:", in, 2520, 1530, 660);
    c_->txtPaperWidth = &AddBox(*this, "txtPaperWidth", in, 3180, 1485, 1200);
    AddLabel(*this, "lblPaperWidthUnit", "mm", in, 4410, 1530, 420);
    AddLabel(*this, "lblPaperHeight", "Height:", in, 2520, 1935, 660);
    c_->txtPaperHeight = &AddBox(*this, "txtPaperHeight", in, 3180, 1890, 1200);
    AddLabel(*this, "lblPaperHeightUnit", "mm", in, 4410, 1935, 420);
    AddLabel(*this, "lblRotation", "Rotation:", in, 120, 2400, 1000);
    c_->txtRotation = &AddBox(*this, "txtRotation", in, 1200, 2355, 1200);
    AddLabel(*this, "lblRotationUnit", "degs", in, 2430, 2400, 600);
    // Width and height share one handler per side, which recalculates both values of the other
    // side. Writing those would call the opposite handler in turn, and m_bUpdating breaks that
    // circle.
    c_->txtMapWidth->Change = [this] { MapExtentChanged(); };
    c_->txtMapHeight->Change = [this] { MapExtentChanged(); };
    c_->txtPaperWidth->Change = [this] { PaperExtentChanged(); };
    c_->txtPaperHeight->Change = [this] { PaperExtentChanged(); };
    c_->cmdApply = &AddButton(*this, "cmdApply", "Apply", page, 2745, 3540);
    // Enter presses this button, and Escape presses Close below. The buttons on the other two
    // pages are not given these roles.
    c_->cmdApply->setDefault(true);
    // The returned success flag is dropped: the window stays open after Apply whether the values
    // were accepted or not, and only Close unloads it.
    c_->cmdApply->Click = [this] { ApplySizePage(); };
    c_->cmdCancel = &AddButton(*this, "cmdCancel", "Close", page, 3945, 3540);
    c_->cmdCancel->setCancel(true);
    c_->cmdCancel->Click = [this] { Unload(); };
}

// Lays out the grid's spacing, line styles, colour and edge annotations. Nothing here has a change
// handler that writes to the grid; values wait for ApplyGridPage.
void frmViewProps::CreateGridPage() {
    forms::PictureBox* page = &c_->picPage->operator()(1);
    auto* lines = &add<forms::Frame>("fraGridLines", page);
    lines->setCaption("Grid Lines");
    lines->Move(120, 60, 4920, 1230);
    AddLabel(*this, "lblInterval", "Grid Line Interval:", lines, 120, 345, 1500);
    c_->txtInterval = &AddBox(*this, "txtInterval", lines, 1680, 300, 1080);
    c_->cmbUnits = &add<forms::ComboBox>("cmbUnits", lines, std::int16_t(2));
    c_->cmbUnits->Move(2850, 300, 1935, 315);
    AddLabel(*this, "lblMajor", "Major Line Every:", lines, 120, 780, 1500);
    c_->txtMajor = &AddBox(*this, "txtMajor", lines, 1680, 735, 1080);
    AddLabel(*this, "lblMajorUnit", "lines", lines, 2850, 780, 600);
    auto* style = &add<forms::Frame>("fraGridStyle", page);
    style->setCaption("Grid Style");
    style->Move(120, 1350, 4920, 1170);
    AddLabel(*this, "lblMinor", "Minor Lines:", style, 120, 345, 1100);
    c_->cmbMinor = &add<forms::ComboBox>("cmbMinor", style, std::int16_t(2));
    c_->cmbMinor->Move(1260, 300, 1500, 315);
    AddLabel(*this, "lblMajorStyle", "Major Lines:", style, 120, 750, 1100);
    c_->cmbMajor = &add<forms::ComboBox>("cmbMajor", style, std::int16_t(2));
    c_->cmbMajor->Move(1260, 705, 1500, 315);
    // This label is the colour swatch and also the only place where the pending grid colour is
    // kept, as its back colour. It must be opaque, or that colour would not be painted.
    c_->lblColour = &add<forms::Label>("lblColour", style);
    c_->lblColour->Move(3060, 300, 1500, 720);
    c_->lblColour->setBackStyle(1);
    c_->lblColour->setToolTipText("Grid colour");
    c_->lblColour->Click = [this] { lblColour_Click(); };
    auto* notes = &add<forms::Frame>("fraAnnotations", page);
    notes->setCaption("Gridline Annotations");
    notes->Move(120, 2580, 4920, 1380);
    AddLabel(*this, "lblAnnotate", "Annotate:", notes, 120, 300, 900);
    // Takes the pointer by reference so that one call both creates the check box and fills its
    // field in c_.
    const auto side = [&](forms::CheckBox*& box, const char* name, const char* caption, double left) {
        box = &add<forms::CheckBox>(name, notes);
        box->setCaption(caption);
        box->Move(left, 255, 1080, 315);
    };
    side(c_->chkLeft, "chkLeft", "Left", 1020);
    side(c_->chkTop, "chkTop", "Top", 1920);
    side(c_->chkRight, "chkRight", "Right", 2820);
    side(c_->chkBottom, "chkBottom", "Bottom", 3720);
    AddLabel(*this, "lblNormal", "Normal Mask:", notes, 120, 660, 1600);
    c_->txtNormal = &AddBox(*this, "txtNormal", notes, 1740, 615, 3000);
    AddLabel(*this, "lblMask", "Abbreviation Mask:", notes, 120, 1020, 1600);
    c_->txtMask = &AddBox(*this, "txtMask", notes, 1740, 975, 3000);
    // Only the abbreviation mask filters its keys; the normal mask accepts free text.
    c_->txtMask->KeyPress = [this](std::int16_t& key) { txtMask_KeyPress(key); };
    c_->cmdGridApply = &AddButton(*this, "cmdGridApply", "Apply", page, 2745, 4050);
    c_->cmdGridApply->Click = [this] { ApplyGridPage(); };
    c_->cmdGridCancel = &AddButton(*this, "cmdGridCancel", "Close", page, 3945, 4050);
    c_->cmdGridCancel->Click = [this] { Unload(); };
}

// Lays out line thickness, symbol scaling and the area list. The list is a hosted external
// control, so it is driven by property and method names at run time rather than through a typed
// class.
void frmViewProps::CreateRenderingPage() {
    forms::PictureBox* page = &c_->picPage->operator()(2);
    AddLabel(*this, "lblMinLine", "Thin Line Thickness:", page, 120, 165, 2100);
    c_->txtMinLine = &AddBox(*this, "txtMinLine", page, 2280, 120, 900);
    AddLabel(*this, "lblMinLineUnit", "mm", page, 3240, 165, 420);
    AddLabel(*this, "lblVectorSf", "Vector Symbol Scaling:", page, 120, 570, 2100);
    c_->txtVectorSf = &AddBox(*this, "txtVectorSf", page, 2280, 525, 900);
    c_->chkAutoVectorSf = &add<forms::CheckBox>("chkAutoVectorSf", page);
    c_->chkAutoVectorSf->setCaption("Automatic");
    c_->chkAutoVectorSf->Move(3300, 525, 1500, 315);
    // Ticking Automatic greys out the number but leaves its text in place, so clearing the tick
    // brings back the earlier value.
    c_->chkAutoVectorSf->Click = [this] { c_->txtVectorSf->setEnabled(c_->chkAutoVectorSf->Value() == 0); };
    AddLabel(*this, "lblBitmapSf", "Bitmap Symbol Scaling:", page, 120, 975, 2100);
    c_->txtBitmapSf = &AddBox(*this, "txtBitmapSf", page, 2280, 930, 900);
    c_->chkAutoBitmapSf = &add<forms::CheckBox>("chkAutoBitmapSf", page);
    c_->chkAutoBitmapSf->setCaption("Automatic");
    c_->chkAutoBitmapSf->Move(3300, 930, 1500, 315);
    c_->chkAutoBitmapSf->Click = [this] { c_->txtBitmapSf->setEnabled(c_->chkAutoBitmapSf->Value() == 0); };
    AddLabel(*this, "lblAreas", "Areas:", page, 120, 1395, 1000);
    c_->lstAreas = &add<forms::HostedControl>("lstAreas", page, NewAreaList);
    c_->lstAreas->setTypeName("ObList");
    c_->lstAreas->Move(120, 1650, 3720, 2640);
    c_->lstAreas->ObjectEvent = [this](const std::string& event, std::vector<Variant>&) {
        // Events of the hosted control arrive as names through one callback, so the wanted one is
        // picked by text, ignoring case. Its arguments are not needed, because the handler asks
        // the list for its current row.
        if (vb::StrComp(event, "DblClick", vb::CompareMethod::Text) == 0) lstAreas_DblClick();
    };
    c_->cmdAll = &AddButton(*this, "cmdAll", "All", page, 3945, 1650);
    // An empty mark ticks every row. The marks used by the next two buttons must stay identical to
    // the suffixes that LoadAreas appends to the names.
    c_->cmdAll->Click = [this] { TickAreas(""); };
    c_->cmdVector = &AddButton(*this, "cmdVector", "Vector", page, 3945, 2085);
    c_->cmdVector->Click = [this] { TickAreas("(Vector)"); };
    c_->cmdRaster = &AddButton(*this, "cmdRaster", "Raster", page, 3945, 2520);
    c_->cmdRaster->Click = [this] { TickAreas("(Raster)"); };
    c_->cmdRenderApply = &AddButton(*this, "cmdRenderApply", "Apply", page, 2745, 4395);
    c_->cmdRenderApply->Click = [this] { ApplyRenderingPage(); };
    c_->cmdRenderCancel = &AddButton(*this, "cmdRenderCancel", "Close", page, 3945, 4395);
    c_->cmdRenderCancel->Click = [this] { Unload(); };
}

// ---- loading and closing ----

void frmViewProps::Form_Load() {
    shell::SetMainWindowOwner(*this);
    // The frame has to be taken before ShowFrameValues runs. Without a main view the pointer stays
    // empty: the lists are still filled, but no values are shown and Apply does nothing.
    if (frmMainView* main = shell::MainView()) m_pFrame = main->SharedGraphic;
    // The lists need their entries and item data first, since ShowFrameValues selects rows by item
    // data and would find nothing in an empty list.
    InitialiseControls();
    ShowFrameValues();
    setTag("");
}

// Gives up the frame reference on unload, so a closed form does not keep the frame alive.
// Form_Load fetches it anew, and the window owner set there is released here as its counterpart.
void frmViewProps::Form_Unload(std::int16_t&) {
    m_pFrame.reset();
    shell::ReleaseMainWindowOwner(*this);
}

void frmViewProps::InitialiseControls() {
    for (const Entry& e : kBindings) {
        c_->cmbBinding->AddItem(e.text);
        // NewIndex is the row just added, so text and tag stay paired wherever the list has put
        // it.
        c_->cmbBinding->setItemData(c_->cmbBinding->NewIndex(), e.tag);
    }
    for (const char* preset : kScalePresets) c_->cmbPlotScale->AddItem(preset);
    c_->cmbPlotScale->setListIndex(0);
    for (const Entry& e : kLineStyles) {
        c_->cmbMinor->AddItem(e.text);
        c_->cmbMinor->setItemData(c_->cmbMinor->NewIndex(), e.tag);
    }
    // The major style list is copied from the minor one, tags included, so both offer the same
    // styles from a single table.
    for (std::int16_t i = 0; i < c_->cmbMinor->ListCount(); ++i) {
        c_->cmbMajor->AddItem(c_->cmbMinor->List(i));
        c_->cmbMajor->setItemData(c_->cmbMajor->NewIndex(), c_->cmbMinor->ItemData(i));
    }
    for (const Entry& e : kUnits) {
        c_->cmbUnits->AddItem(e.text);
        c_->cmbUnits->setItemData(c_->cmbUnits->NewIndex(), e.tag);
    }
    const gdi::Dib strip = TickIconStrip();
    c_->picIcons->setPicture(gdi::dibToImage(strip));
    // Without the external component there is no object to configure, and the rest of the setup
    // carries on.
    if (c_->lstAreas->object()) {
        const Variant icons = PictureOf(strip);
        try {
            // The cell size must equal the one the strip was drawn with, because the list has to
            // find the separate icons within one wide picture.
            c_->lstAreas->put("IconWidth", Variant(std::int16_t(kIconWidth)));
            c_->lstAreas->put("IconHeight", Variant(std::int16_t(kIconHeight)));
            if (icons.vt == com::VT_DISPATCH) c_->lstAreas->put("Icons", icons);
        } catch (const vb::VbError&) {
            // A list without icons still lists the areas, the ticks as their codes.
        }
    }
    c_->Tabs->Move(0, 0);
    // Brings the pages inside the tab strip's client area. ShowPage positions the chosen page
    // again once the strip has its final size.
    for (std::int16_t i = 0; i <= 2; ++i)
        c_->picPage->operator()(i).Move(c_->Tabs->ClientLeft(), c_->Tabs->ClientTop());
    ShowPage(0);
}

// Shows one page and shrinks or grows the tab strip and the window to fit it. The work goes from
// the inside out: page size, then strip, then window.
void frmViewProps::ShowPage(std::int16_t page) {
    if (page < 0 || page > 2) return;
    // All pages are hidden before one is shown, so no page of another size stays visible during
    // the resize.
    for (std::int16_t i = 0; i <= 2; ++i) c_->picPage->operator()(i).setVisible(false);
    forms::TabStrip& tabs = *c_->Tabs;
    forms::PictureBox& shown = c_->picPage->operator()(page);
    // The difference between the strip's outer and client size is its border, which is kept around
    // the new page. With an outer width of 5600 and a client width of 5480, a 5160 wide page gives
    // 5160 + 120 = 5280.
    tabs.setWidth(tabs.Width() - tabs.ClientWidth() + shown.Width());
    tabs.setHeight(tabs.Height() - tabs.ClientHeight() + shown.Height());
    // The same sum for the window: strip width plus the window's own frame, plus the strip's left
    // offset on both sides. The height follows in the same way.
    setWidth(tabs.Width() + (Width() - ScaleWidth()) + 2 * tabs.Left());
    setHeight(tabs.Height() + (Height() - ScaleHeight()) + 2 * tabs.Top());
    // The window's frame may be known only once the first size has reached it: measure again.
    const double wider = tabs.Width() + 2 * tabs.Left() - ScaleWidth();
    const double taller = tabs.Height() + 2 * tabs.Top() - ScaleHeight();
    // Adds only the remaining difference, which may be negative, and keeps the window where it is.
    // When the first measurement was right both differences are zero and the move is skipped.
    if (wider != 0 || taller != 0) Move(Left(), Top(), Width() + wider, Height() + taller);
    // The client area is read again, since the strip was resized after the pages were first
    // placed.
    shown.Move(tabs.ClientLeft(), tabs.ClientTop());
    shown.setVisible(true);
    shown.setEnabled(true);
    shown.ZOrder(0);
    // Has to follow setVisible, because the refill only helps once the page is on display.
    if (page == 2) RefillShownAreas();
}

void frmViewProps::RefillShownAreas() {
    // The list draws no entry it was given while its page was hidden: it gets its own
    // entries again, ticks, tags and selection kept.
    forms::HostedControl& list = *c_->lstAreas;
    if (!list.object()) return;
    // Everything is copied out before Clear, which would otherwise take the texts, the item data
    // and the selection with it. The ticks need no separate copy, being part of the text.
    const std::int32_t count = vb::CLng(list.get("ListCount"));
    const Variant selected = list.get("ListIndex");
    std::vector<std::pair<Variant, Variant>> entries;
    for (std::int32_t i = 0; i < count; ++i)
        entries.emplace_back(list.get("List", {Variant(i)}), list.get("ItemData", {Variant(i)}));
    list.call("Clear");
    for (const auto& [text, tag] : entries) {
        list.call("AddItem", {text});
        list.put("ItemData", tag, {list.get("NewIndex")});
    }
    // A negative index means that no row was selected, and then none is set.
    if (vb::CLng(selected) >= 0) list.put("ListIndex", selected);
}

void frmViewProps::ShowFrameValues() {
    // This test also protects ShowGridValues and ShowRenderingValues, which use the frame without
    // checking it themselves.
    if (!m_pFrame) return;
    com::BStr name;
    m_pFrame->get_Name(name.receive());
    c_->txtName->setText(name.utf8());
    double width = 0, height = 0;
    m_pFrame->get_ExtentWidth(&width);
    m_pFrame->get_ExtentHeight(&height);
    c_->txtPaperWidth->setText(NumberText(width));
    c_->txtPaperHeight->setText(NumberText(height));
    // The results of the getters are not checked, so each variable starts with the value to show
    // if a call leaves it untouched.
    ViewBindingConstants binding = pvbDocument;
    m_pFrame->get_ViewBinding(&binding);
    shell::SelectByItemData(*c_->cmbBinding, binding);
    std::int32_t scale = 0;
    m_pFrame->get_ViewScale(&scale);
    // A stored scale of -1 is not a usable ratio, so the box shows 1250 in its place. Other values
    // are shown as they are.
    c_->cmbPlotScale->setText(scale == -1 ? std::string("1250") : std::to_string(scale));
    double rotation = 0;
    m_pFrame->get_ViewRotation(&rotation);
    c_->txtRotation->setText(NumberText(rotation));
    ShowGridValues();
    ShowRenderingValues();
}

// ---- Size & Scale ----

double frmViewProps::PlotScale() { return vb::Val(c_->cmbPlotScale->Text()); }

// Recalculates the map extent for a new scale while the paper size stays fixed. Millimetres times
// scale divided by 1000 gives metres: 200 mm at 1:2500 is 200 * 2500 / 1000 = 500 m. The paper
// size comes from the frame, not from the text boxes.
void frmViewProps::PlotScaleChanged() {
    // A set flag means that another handler is writing these fields, so the change is not the
    // user's and must not start a second calculation. The flag is cleared on the way out, so an
    // early return added below would have to clear it too.
    if (m_bUpdating) return;
    m_bUpdating = true;
    const double s = PlotScale();
    c_->lblAtScale->setCaption("Extent @ 1:" + NumberText(s) + ":");
    // An empty or unreadable scale gives 0, for which no map extent exists, so the fields are
    // emptied rather than showing zeros.
    if (!(s > 0)) {
        c_->txtMapWidth->setText("");
        c_->txtMapHeight->setText("");
    } else if (m_pFrame) {
        double width = 0, height = 0;
        m_pFrame->get_Width(&width);
        m_pFrame->get_Height(&height);
        c_->txtMapWidth->setText(NumberText(width * s / 1000));
        c_->txtMapHeight->setText(NumberText(height * s / 1000));
    }
    m_bUpdating = false;
}

// Works from map to paper, the reverse of the scale handler: 500 m at 1:2500 is 500 * 1000 / 2500
// = 200 mm. It matters beyond display, because ApplySizePage saves only the paper size, and a map
// extent typed by the user reaches the frame through these boxes.
void frmViewProps::MapExtentChanged() {
    if (m_bUpdating) return;
    m_bUpdating = true;
    const double s = PlotScale();
    // Here the scale is a divisor, so zero must not reach the calculation.
    if (!(s > 0)) {
        c_->txtPaperWidth->setText("");
        c_->txtPaperHeight->setText("");
    } else {
        c_->txtPaperWidth->setText(NumberText(vb::Val(c_->txtMapWidth->Text()) * 1000 / s));
        c_->txtPaperHeight->setText(NumberText(vb::Val(c_->txtMapHeight->Text()) * 1000 / s));
    }
    m_bUpdating = false;
}

// Works from the typed paper size to the map extent: 100 mm at 1:10000 gives 1000 m. Both paper
// boxes are read again even if only one changed.
void frmViewProps::PaperExtentChanged() {
    if (m_bUpdating) return;
    m_bUpdating = true;
    const double s = PlotScale();
    if (!(s > 0)) {
        c_->txtMapWidth->setText("");
        c_->txtMapHeight->setText("");
    } else {
        c_->txtMapWidth->setText(NumberText(vb::Val(c_->txtPaperWidth->Text()) * s / 1000));
        c_->txtMapHeight->setText(NumberText(vb::Val(c_->txtPaperHeight->Text()) * s / 1000));
    }
    m_bUpdating = false;
}

// Filters typing in the scale box. Setting the key to 0 discards the character, so only digits and
// backspace get through.
void frmViewProps::cmbPlotScale_KeyPress(std::int16_t& keyAscii) {
    if (keyAscii == kBackspace) return;
    if (keyAscii < '0' || keyAscii > '9') {
        keyAscii = 0;
        return;
    }
    const std::string text = Trimmed(c_->cmbPlotScale->Text());
    const double now = vb::Val(text);
    // A zero is refused where it would lead the number, and no digit is taken once the value has
    // reached the maximum. A value just below the maximum can still grow past it by one digit, so
    // ValidateSizePage checks the range again.
    if ((keyAscii == '0' && (text.empty() || now == 0)) || now >= kMaxScale) keyAscii = 0;
}

// Reports a missing selection through the flag and not through the return value, because 0 could
// also be the tag of a real entry. Callers must look at the flag before they store the tag.
std::int32_t frmViewProps::SelectedTag(forms::ComboBox& list, bool* selected) {
    const std::int16_t index = list.ListIndex();
    *selected = index >= 0;
    return *selected ? list.ItemData(index) : 0;
}

void frmViewProps::BindingChanged() {
    bool selected = false;
    const std::int32_t tag = SelectedTag(*c_->cmbBinding, &selected);
    if (!selected) return;
    // The scale can be edited only while the view is bound to the document; with a view binding
    // the box is disabled.
    c_->cmbPlotScale->setEnabled(tag == pvbDocument);
    // The area list depends on the binding as well, so it is rebuilt on each change. Ticks not yet
    // applied are replaced by the selection stored in the frame.
    LoadAreas();
}

// The box returns the button pressed, but the callers here ignore it and treat the message as
// information only.
int frmViewProps::Message(const std::string& text) { return vb::MsgBox(text, kValidationBox); }

// Checks the fields in page order and stops at the first bad one, moving the focus there so that
// the user sees one message at a time. The map extent is not checked, since only the paper size is
// saved.
bool frmViewProps::ValidateSizePage() {
    if (!clsGraphicProps::CheckGraphicName(c_->txtName->Text(), m_pFrame.get(), *c_->txtName)) return false;
    const double scale = PlotScale();
    if (scale < kMinScale || scale > kMaxScale) {
        Message("Scale value must be in range " + NumberText(kMinScale) + " to " + NumberText(kMaxScale));
        shell::FocusControl(*c_->cmbPlotScale);
        return false;
    }
    const double width = vb::Val(c_->txtPaperWidth->Text());
    if (width < kMinPaper || width > kMaxPaper) {
        Message("Paper width must be in range " + NumberText(kMinPaper) + " to " + NumberText(kMaxPaper));
        shell::FocusControl(*c_->txtPaperWidth);
        return false;
    }
    const double height = vb::Val(c_->txtPaperHeight->Text());
    if (height < kMinPaper || height > kMaxPaper) {
        Message("Paper height must be in range " + NumberText(kMinPaper) + " to " + NumberText(kMaxPaper));
        shell::FocusControl(*c_->txtPaperHeight);
        return false;
    }
    return true;
}

bool frmViewProps::ApplySizePage() {
    // Validation comes before the first write, so a rejected page leaves the frame unchanged.
    if (!m_pFrame || !ValidateSizePage()) return false;
    const com::BStr name = com::BStr::from_utf8(c_->txtName->Text());
    m_pFrame->put_Name(name.get());
    m_pFrame->SetExtent(vb::Val(c_->txtPaperWidth->Text()), vb::Val(c_->txtPaperHeight->Text()));
    bool selected = false;
    const std::int32_t binding = SelectedTag(*c_->cmbBinding, &selected);
    // A binding the list does not offer stays as it is.
    if (selected) m_pFrame->put_ViewBinding(static_cast<ViewBindingConstants>(binding));
    // The frame stores a whole number, so a typed 2500.5 is saved as 2500, halves going to the
    // even neighbour.
    m_pFrame->put_ViewScale(RoundLong(PlotScale()));
    m_pFrame->put_ViewRotation(vb::Val(c_->txtRotation->Text()));
    frmMainView* main = shell::MainView();
    // An open navigation window shows the view too and has to be told of the change. It is looked
    // up by name among the loaded forms, and setting its Signal text to "Refresh" is the message
    // it gets.
    if (main && main->NavigationOpen) {
        forms::FormsCollection& loaded = module().Forms();
        for (std::int16_t i = 0; i < loaded.Count(); ++i) {
            forms::Form& form = loaded.Item(i);
            if (form.Name() == "frmNavigate" && form.loaded()) form.Signal().setText("Refresh");
        }
    }
    return true;
}

// ---- Grid ----

void frmViewProps::ShowGridValues() {
    com::Ptr<IPlotGrid> grid;
    // If the frame hands out no grid, the grid fields keep their contents. The annotation settings
    // further down belong to the frame itself and are shown either way.
    if (SUCCEEDED(m_pFrame->GetViewGrid(grid.put())) && grid) {
        double interval = 0;
        std::int32_t major = 0, colour = 0;
        GridLineStyleConstants majorStyle = glsHidden, style = glsHidden;
        UnitConstants units = unMetres;
        grid->get_Interval(&interval);
        grid->get_MajorCount(&major);
        c_->txtInterval->setText(NumberText(interval));
        c_->txtMajor->setText(NumberText(major));
        grid->get_MajorStyle(&majorStyle);
        grid->get_Style(&style);
        grid->get_Units(&units);
        shell::SelectByItemData(*c_->cmbMajor, majorStyle);
        shell::SelectByItemData(*c_->cmbMinor, style);
        shell::SelectByItemData(*c_->cmbUnits, units);
        grid->get_Colour(&colour);
        c_->lblColour->setBackColor(colour);
    }
    GridAnnotationFlags sides = gasNone;
    m_pFrame->get_ViewGridAnnotationStyle(&sides);
    // Each side is one bit of the flags and is tested separately, so a value made of gasLeft and
    // gasTop ticks exactly those two boxes.
    c_->chkLeft->setValue((sides & gasLeft) ? 1 : 0);
    c_->chkRight->setValue((sides & gasRight) ? 1 : 0);
    c_->chkTop->setValue((sides & gasTop) ? 1 : 0);
    c_->chkBottom->setValue((sides & gasBottom) ? 1 : 0);
    com::BStr normal, mask;
    m_pFrame->get_ViewGridAnnotationMask(normal.receive());
    m_pFrame->get_ViewGridAbbreviationMask(mask.receive());
    c_->txtNormal->setText(normal.utf8());
    c_->txtMask->setText(mask.utf8());
}

void frmViewProps::lblColour_Click() {
    frmMainView* main = shell::MainView();
    if (!main) return;
    // ColourValue on the main view carries the colour in both directions: it seeds the picker here
    // and is read back afterwards. If the picker leaves it alone, the swatch gets its own colour
    // again. The grid changes only on Apply.
    main->ColourValue = c_->lblColour->BackColor();
    shell::ShowColourPicker(shell::cmDialog);
    try {
        c_->lblColour->setBackColor(main->ColourValue);
    } catch (const vb::VbError&) {
        // The swatch keeps its colour.
    }
}

// Lets through the two mask characters, backspace and a single decimal point; other keys are
// discarded by setting the code to 0. With "##." in the box a second point is refused, while
// another # is accepted.
void frmViewProps::txtMask_KeyPress(std::int16_t& keyAscii) {
    if (keyAscii == kBackspace || keyAscii == '#' || keyAscii == '?') return;
    if (keyAscii == '.' && c_->txtMask->Text().find('.') == std::string::npos) return;
    keyAscii = 0;
}

bool frmViewProps::ApplyGridPage() {
    if (!m_pFrame) return false;
    const double interval = vb::Val(c_->txtInterval->Text());
    // Both numbers are checked before the grid is fetched, so a rejected page changes nothing. An
    // empty box reads as 0, which the message's lower limit of 0.01 excludes for the interval.
    if (interval < kMinInterval || interval > kMaxInterval) {
        Message("Interval must be between 0.01 and 10000 units");
        shell::SelectFieldText(*c_->txtInterval);
        return false;
    }
    const double major = vb::Val(c_->txtMajor->Text());
    // Zero is allowed here; only negative counts are refused.
    if (major < 0) {
        Message("Major line interval must not be less than 0");
        shell::SelectFieldText(*c_->txtMajor);
        return false;
    }
    com::Ptr<IPlotGrid> grid;
    if (SUCCEEDED(m_pFrame->GetViewGrid(grid.put())) && grid) {
        bool selected = false;
        // A list without a selection leaves its property as it is.
        std::int32_t tag = SelectedTag(*c_->cmbUnits, &selected);
        if (selected) grid->put_Units(static_cast<UnitConstants>(tag));
        grid->put_Interval(interval);
        // The count is stored as a whole number, so 4.6 becomes 5.
        grid->put_MajorCount(RoundLong(major));
        tag = SelectedTag(*c_->cmbMajor, &selected);
        if (selected) grid->put_MajorStyle(static_cast<GridLineStyleConstants>(tag));
        tag = SelectedTag(*c_->cmbMinor, &selected);
        if (selected) grid->put_Style(static_cast<GridLineStyleConstants>(tag));
        grid->put_Colour(c_->lblColour->BackColor());
    }
    // Starts with no sides and adds one flag per ticked box. Since each flag is added at most
    // once, the sum equals the combined bits that ShowGridValues takes apart again.
    std::int32_t sides = gasNone;
    if (c_->chkLeft->Value() != 0) sides += gasLeft;
    if (c_->chkRight->Value() != 0) sides += gasRight;
    if (c_->chkTop->Value() != 0) sides += gasTop;
    if (c_->chkBottom->Value() != 0) sides += gasBottom;
    m_pFrame->put_ViewGridAnnotationStyle(static_cast<GridAnnotationFlags>(sides));
    // The strings are held in locals because get() hands out their raw pointers, which must stay
    // valid until the calls below have returned.
    const com::BStr normal = com::BStr::from_utf8(c_->txtNormal->Text());
    const com::BStr mask = com::BStr::from_utf8(c_->txtMask->Text());
    m_pFrame->put_ViewGridAnnotationMask(normal.get());
    m_pFrame->put_ViewGridAbbreviationMask(mask.get());
    return true;
}

// ---- Rendering ----

void frmViewProps::ShowRenderingValues() {
    std::int16_t thin = 0, vector = 0, bitmap = 0;
    m_pFrame->get_ViewMinLineThickness(&thin);
    // The frame keeps the thickness in hundredths of a millimetre, so a stored 25 appears as 0.25.
    // ApplyRenderingPage multiplies by 100 again.
    c_->txtMinLine->setText(NumberText(thin / 100.0));
    m_pFrame->get_ViewVectorSymbolScaling(&vector);
    m_pFrame->get_ViewBitmapSymbolScaling(&bitmap);
    // A stored 0 stands for automatic scaling. The box then shows 1 but is disabled, so the user
    // starts from an acceptable number after clearing Automatic. A stored 3 shows "3" in an
    // enabled box with Automatic cleared.
    const auto show = [](std::int16_t value, forms::TextBox& box, forms::CheckBox& automatic) {
        box.setText(value != 0 ? NumberText(value) : std::string("1"));
        box.setEnabled(value != 0);
        automatic.setValue(value != 0 ? 0 : 1);
    };
    show(vector, *c_->txtVectorSf, *c_->chkAutoVectorSf);
    show(bitmap, *c_->txtBitmapSf, *c_->chkAutoBitmapSf);
}

// Rebuilds the area list from the plot server and ticks the areas the frame has stored. It ends
// with either real rows or a single explanatory row in a disabled list.
void frmViewProps::LoadAreas() {
    forms::HostedControl& list = *c_->lstAreas;
    frmMainView* main = shell::MainView();
    com::Ptr<IPlotServer> server = main ? main->PlotServer : com::Ptr<IPlotServer>();
    std::string areas;
    if (server) {
        com::BStr text;
        if (SUCCEEDED(server->GetAvailableAreas(text.receive()))) areas = text.utf8();
    }
    if (!list.object()) return;
    list.call("Clear");
    // Used when there are no areas to choose from: it disables the list with its three tick
    // buttons and shows the reason as the only row.
    const auto placeholder = [&](const char* text) {
        list.put("Enabled", Variant(false));
        for (forms::CommandButton* b : {c_->cmdAll, c_->cmdVector, c_->cmdRaster}) b->setEnabled(false);
        list.call("AddItem", {Variant::from_utf8(text)});
    };
    bool selected = false;
    if (SelectedTag(*c_->cmbBinding, &selected) != pvbDocument) {
        placeholder(kFromView);
        return;
    }
    com::VARIANT_BOOL available = com::VARIANT_FALSE;
    // The tests run from left to right, so the server is asked only if there is one. A failed
    // call, an unavailable server and an empty area text all end in the same explanation.
    if (!server || FAILED(server->IsAvailable(&available)) || !available || areas.empty()) {
        placeholder(kNoServer);
        return;
    }
    // An earlier call may have left the list and its buttons disabled, so they are enabled again
    // explicitly.
    list.put("Enabled", Variant(true));
    for (forms::CommandButton* b : {c_->cmdAll, c_->cmdVector, c_->cmdRaster}) b->setEnabled(true);
    // Entries are separated by "|" and hold name, id and kind separated by ";". From
    // "Roads;12;R|Coast;7;V" the first pass takes name "Roads" and id 12, which leaves "R" in
    // entry and makes it a raster area; the second gives "Coast", 7 and vector.
    while (!areas.empty()) {
        std::string entry = shell::NextToken(areas, "|");
        const std::string name = shell::NextToken(entry, ";");
        const std::int32_t id = RoundLong(vb::Val(shell::NextToken(entry, ";")));
        // System areas are not offered to the user. ApplyRenderingPage adds them to the selection
        // by itself.
        if (shell::IsSystemArea(name)) continue;
        const bool raster = entry == "R" || entry == "r";
        // The row text is the tick mark, the name and the kind. The mark must stay the first
        // character and the suffix unchanged, because AreaTicked, SetAreaTick and TickAreas depend
        // on them.
        list.call("AddItem", {Variant::from_utf8(std::string(1, kUnticked) + name + (raster ? " (Raster)" : " (Vector)"))});
        list.put("ItemData", Variant(id), {list.get("NewIndex")});
    }
    com::BStr chosen;
    if (m_pFrame) m_pFrame->get_SelectedAreas(chosen.receive());
    std::string ids = chosen.utf8();
    const std::int32_t count = vb::CLng(list.get("ListCount"));
    // An empty stored selection means all areas, not none, so every row gets a tick.
    // ApplyRenderingPage writes the same form when everything is ticked.
    if (ids.empty())
        for (std::int32_t i = 0; i < count; ++i) SetAreaTick(i, true);
    while (!ids.empty()) {
        const std::int32_t id = RoundLong(vb::Val(shell::NextToken(ids, ";")));
        // Ids are compared with the item data of each row. An id without a row, such as that of a
        // hidden system area, simply ticks nothing.
        for (std::int32_t i = 0; i < count; ++i)
            if (vb::CLng(list.get("ItemData", {Variant(i)})) == id) SetAreaTick(i, true);
    }
}

// The tick is not a separate property of the row: it is read from the first character of its text.
// An empty text counts as not ticked.
bool frmViewProps::AreaTicked(std::int32_t index) {
    const std::string text = vb::CStr(c_->lstAreas->get("List", {Variant(index)}));
    return !text.empty() && text[0] == kTicked;
}

void frmViewProps::SetAreaTick(std::int32_t index, bool ticked) {
    std::string text = vb::CStr(c_->lstAreas->get("List", {Variant(index)}));
    if (text.empty()) return;
    // Only the leading mark is replaced, so the name and kind survive and the row's item data is
    // not touched. An empty row has no mark to replace and was left alone above.
    text[0] = ticked ? kTicked : kUnticked;
    c_->lstAreas->put("List", Variant::from_utf8(text), {Variant(index)});
}

void frmViewProps::lstAreas_DblClick() {
    const std::int32_t index = vb::CLng(c_->lstAreas->get("ListIndex"));
    // A double click on empty space can leave no current row, which the list reports as a negative
    // index.
    if (index < 0) return;
    SetAreaTick(index, !AreaTicked(index));
}

// Sets the tick of every row, clearing as well as setting: "(Raster)" ticks the raster areas and
// unticks all vector ones, whatever was ticked before.
void frmViewProps::TickAreas(const std::string& mark) {
    if (!c_->lstAreas->object()) return;
    const std::int32_t count = vb::CLng(c_->lstAreas->get("ListCount"));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::string text = vb::CStr(c_->lstAreas->get("List", {Variant(i)}));
        SetAreaTick(i, mark.empty() || text.find(mark) != std::string::npos);
    }
}

// Saves thickness, symbol scaling and area selection. All three numbers are checked before the
// first write, so a refused value leaves the frame as it was.
bool frmViewProps::ApplyRenderingPage() {
    if (!m_pFrame) return false;
    const double thin = vb::Val(c_->txtMinLine->Text());
    if (thin < kMinThinLine || thin > kMaxThinLine) {
        Message("Minimum line thickness must be between 0 and 2 mm");
        shell::SelectFieldText(*c_->txtMinLine);
        return false;
    }
    const bool autoVector = c_->chkAutoVectorSf->Value() != 0;
    // Automatic scaling is saved as 0, and any text left in the disabled box is ignored.
    const double vector = autoVector ? 0 : vb::Val(c_->txtVectorSf->Text());
    // The lower limit applies only to typed values, since the 0 that stands for automatic would
    // otherwise be refused.
    if ((vector < kMinSymbolScaling && !autoVector) || vector > kMaxSymbolScaling) {
        Message("Vector symbol scaling must be between 1 and 20");
        shell::SelectFieldText(*c_->txtVectorSf);
        return false;
    }
    const bool autoBitmap = c_->chkAutoBitmapSf->Value() != 0;
    const double bitmap = autoBitmap ? 0 : vb::Val(c_->txtBitmapSf->Text());
    if ((bitmap < kMinSymbolScaling && !autoBitmap) || bitmap > kMaxSymbolScaling) {
        Message("Bitmap symbol scaling must be between 1 and 20");
        shell::SelectFieldText(*c_->txtBitmapSf);
        return false;
    }
    // Converts millimetres to the stored hundredths: 0.25 becomes 25. Rounding matters because the
    // product may fall slightly beside the whole number.
    m_pFrame->put_ViewMinLineThickness(RoundInt(100 * thin));
    m_pFrame->put_ViewVectorSymbolScaling(RoundInt(vector));
    m_pFrame->put_ViewBitmapSymbolScaling(RoundInt(bitmap));
    std::string selection;
    std::int32_t ticked = 0, count = 0;
    if (c_->lstAreas->object()) {
        count = vb::CLng(c_->lstAreas->get("ListCount"));
        for (std::int32_t i = 0; i < count; ++i) {
            if (!AreaTicked(i)) continue;
            // The separator goes in front of every id but the first. Ticked rows with ids 4 and 9
            // give "4;9", the form that LoadAreas splits again.
            if (!selection.empty()) selection += ";";
            selection += std::to_string(vb::CLng(c_->lstAreas->get("ItemData", {Variant(i)})));
            ++ticked;
        }
    }
    shell::AddSystemAreas(selection);
    // A full set of ticks is saved as an empty text, which LoadAreas reads as all areas. This has
    // to come after AddSystemAreas, or the ids added there would make the text non-empty again.
    // With no list object both counts are 0, and the result is empty as well.
    if (ticked == count) selection.clear();
    const com::BStr text = com::BStr::from_utf8(selection);
    m_pFrame->put_SelectedAreas(text.get());
    return true;
}

}  // namespace plot
