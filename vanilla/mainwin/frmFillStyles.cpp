/*
 * Lists the fill styles with a drawn sample of each and replaces a style's picture in the map
 * document with a bitmap file the user picks. An entry's text carries the number and the sample's
 * size; the list raises UserDraw for the sample itself, and DrawFillStyleItem paints it from the
 * document's current picture. ItemData ties a row to its style, so drawing and editing both read
 * the style there and not from the row number. EditFillStyle serves the Browse button and the
 * double-click, and rebuilds the row after a change.
 */
#include "vanilla/mainwin/frmFillStyles.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "phrasebook/TRANSLATOR.h"
#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/display.h"
#include "vanilla/mainwin/LISTMARKERS_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace vb = platform::vb;
using com::Variant;

namespace {

// Reading and replacing a picture must use the same group, or an edited style would go on showing
// its old picture.
constexpr std::int32_t kFillPictureGroup = 7;
constexpr std::int16_t kFillRefusalIcon = 48;
constexpr double kFillSampleTwips = 160;
// The height used without a picture, 8, lies under the lowest allowed, so such a row is clamped to
// 16 pixels.
constexpr std::int32_t kFillLowestPixels = 16, kFillHighestPixels = 80, kFillNoPicturePixels = 8;

// The document's picture of a fill style; an empty object when it has none (or no document).
com::Late FillStylePicture(std::int16_t style) {
    if (!TREVAST_MODULE::MapDocument) return {};
    const Variant answer = com::Late(TREVAST_MODULE::MapDocument)
                               .get("SystemPicture", {Variant(kFillPictureGroup), Variant(style)});
    // An answer that is no object, or a null one, counts as no picture; callers test the result as
    // a condition.
    if (answer.vt != com::VT_DISPATCH || !answer.pdispVal) return {};
    return com::Late(answer.pdispVal);
}

// Fills with a solid colour; the brush goes again at once.
void FillStyleSolid(gdi::DeviceContext& dc, const gdi::RectL& rect, gdi::Colour colour) {
    const gdi::Handle brush = gdi::CreateSolidBrush(colour);
    dc.FillRect(rect, brush);
    gdi::DeleteObject(brush);
}

}  // namespace

frmFillStyles::frmFillStyles(forms::Module& module) : Form("frmFillStyles", module) {}

forms::HostedControl& frmFillStyles::lstFillStyles() { return touch(), *c_.lstFillStyles; }
forms::CommonDialog& frmFillStyles::CommonDialog1() { return touch(), *c_.CommonDialog1; }
forms::PictureBox& frmFillStyles::picButtons() { return touch(), *c_.picButtons; }
forms::CheckBox& frmFillStyles::chkSaveToINI() { return touch(), *c_.chkSaveToINI; }
forms::CommandButton& frmFillStyles::cmdBrowse() { return touch(), *c_.cmdBrowse; }
forms::CommandButton& frmFillStyles::cmdClose() { return touch(), *c_.cmdClose; }

void frmFillStyles::createControls() {
    setCaption("Fill Bitmaps");
    Move(forms::kOmitted, forms::kOmitted, 4200, 6000);
    // The list is a hosted control made from its program name by the given function. It may come
    // out without an object, which Form_Load checks before filling it.
    c_.lstFillStyles = &add<forms::HostedControl>("lstFillStyles", nullptr,
                                                  [] { return TREVAST_MODULE::MakeFormControl("ObList.ObList"); });
    c_.lstFillStyles->setTypeName("ObList");
    c_.lstFillStyles->Move(120, 120, 3840, 4200);
    // The hosted list's events arrive by name with loose arguments. UserDraw needs six, the device
    // context, the row and four edges; with fewer it is ignored.
    c_.lstFillStyles->ObjectEvent = [this](const std::string& event, std::vector<Variant>& args) {
        if (vb::StrComp(event, "UserDraw", vb::CompareMethod::Text) == 0 && args.size() >= 6)
            DrawFillStyleItem(vb::CLng(args[0]), vb::CLng(args[1]), vb::CLng(args[2]), vb::CLng(args[3]),
                              vb::CLng(args[4]), vb::CLng(args[5]));
        else if (vb::StrComp(event, "DblClick", vb::CompareMethod::Text) == 0)
            EditFillStyle();
    };
    c_.CommonDialog1 = &add<forms::CommonDialog>("CommonDialog1");
    c_.picButtons = &add<forms::PictureBox>("picButtons");
    c_.picButtons->Move(0, 4440, 4080, 1080);
    // The check box and both buttons are children of the panel, so their positions count from its
    // corner and Form_Resize only has to move the panel.
    c_.chkSaveToINI = &add<forms::CheckBox>("chkSaveToINI", c_.picButtons);
    c_.chkSaveToINI->setCaption("Save to INI File");
    c_.chkSaveToINI->Move(120, 60, 2400, 315);
    c_.cmdBrowse = &add<forms::CommandButton>("cmdBrowse", c_.picButtons);
    c_.cmdBrowse->setCaption("Browse...");
    c_.cmdBrowse->Move(120, 480, 1215, 375);
    c_.cmdClose = &add<forms::CommandButton>("cmdClose", c_.picButtons);
    c_.cmdClose->setCaption("Close");
    c_.cmdClose->Move(2640, 480, 1215, 375);
    c_.cmdClose->setCancel(true);
    c_.cmdBrowse->Click = [this] { EditFillStyle(); };
    c_.cmdClose->Click = [this] { Unload(); };
}

void frmFillStyles::Form_Load() {
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    forms::HostedControl& list = *c_.lstFillStyles;
    // Without a list object the form still opens, just with nothing in it.
    if (!list.object()) return;
    for (std::int16_t n = 0; n < kStyleCount; ++n) {
        list.call("AddItem", {Variant::from_utf8(EntryText(n))});
        // NewIndex tells where the latest AddItem put its row, so the style must be stored before
        // another entry is added.
        list.put("ItemData", Variant(static_cast<std::int32_t>(n)), {list.get("NewIndex")});
    }
}

void frmFillStyles::Form_Resize() {
    // A minimized window has no useful client area, so the layout is left as it was.
    if (WindowState() == forms::vbMinimized) return;
    forms::PictureBox& panel = *c_.picButtons;
    // The panel keeps its height and sticks to the bottom edge. In a client area 5000 high, a
    // panel of 1080 starts at 3920 and a list from 120 gets 3800; the lower bounds of 0 keep a
    // very small window from giving negative sizes.
    panel.Move(0, std::max(0.0, ScaleHeight() - panel.Height()), ScaleWidth());
    forms::HostedControl& list = *c_.lstFillStyles;
    // The list's own left edge serves as the margin on both sides and is not moved, so repeated
    // resizing does not make it drift.
    const double margin = list.Left();
    list.Move(margin, list.Top(), std::max(0.0, ScaleWidth() - 2 * margin), std::max(0.0, panel.Top() - list.Top()));
}

void frmFillStyles::Form_Unload(std::int16_t&) { TOPMOST_MODULE::HideTopmost(*this); }

// Form_Load and EditFillStyle both build rows here, so a replaced row looks like a fresh one.
std::string frmFillStyles::EntryText(std::int16_t style) {
    return std::to_string(style) + ": " + FillStyleItemText(style);
}

std::string frmFillStyles::FillStyleItemText(std::int16_t style) {
    std::int32_t pixels = kFillNoPicturePixels;
    if (const com::Late picture = FillStylePicture(style)) {
        std::int32_t width = vb::CLng(picture.get("Width"));
        std::int32_t height = vb::CLng(picture.get("Height"));
        // Picture objects give their size in hundredths of a millimetre. Both values are converted
        // in place, though only the height goes into the text.
        PictureSizeToPixels(width, height);
        pixels = height;
    }
    // The list's painter reads plain numbers as pixels ("!" ones are shares of its letter
    // cell): the entry is 160 twips wide and its height in pixels.
    const auto wide = static_cast<std::int32_t>(com::round_half_even(kFillSampleTwips / SCREEN_MODULE::TwipsPerPixelX()));
    const std::int32_t high = std::clamp(pixels, kFillLowestPixels, kFillHighestPixels);
    const std::string& csi = LISTMARKERS_MODULE::ListMarker1;
    // At 15 twips a pixel the width is 160 / 15 = 10.67, rounded to 11. A height of 40 then gives
    // "DRM+11,+40." and "UD.", each behind the marker; a height of 200 would be cut to 80.
    return csi + "DRM+" + std::to_string(wide) + ",+" + std::to_string(high) + "." + csi + "UD.";
}

void frmFillStyles::PictureSizeToPixels(std::int32_t& width, std::int32_t& height) {
    // Each axis has its own resolution, so width and height are scaled separately.
    const platform::win::DisplayProfile screen = platform::win::displayProfile();
    width = HimetricToPixels(width, screen.dpiX);
    height = HimetricToPixels(height, screen.dpiY);
}

std::int32_t frmFillStyles::HimetricToPixels(std::int32_t value, std::int32_t dpi) {
    // An inch is 2540 of these units. The product is formed in double, so a large picture cannot
    // overflow 32 bits before the division.
    return static_cast<std::int32_t>(com::round_half_even((static_cast<double>(value) * dpi + 1270) / 2540));
}

// The device context belongs to the caller, so the text and back colours, background mode, brush
// origin and selected brush are all put back before the end. The index is the list's row, not the
// style.
void frmFillStyles::DrawFillStyleItem(std::int32_t hDC, std::int32_t index, std::int32_t left, std::int32_t top,
                                      std::int32_t right, std::int32_t bottom) {
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(static_cast<gdi::Handle>(hDC));
    // An unknown handle or a negative row draws nothing, and leaves before any setting of the
    // context is changed.
    if (!dc || index < 0) return;
    const gdi::RectL item{left, top, right, bottom};
    // The whole item takes the document's background colour, so the strip round the sample matches
    // the map; without a document it is white.
    gdi::Colour background = 0xFFFFFF;
    if (TREVAST_MODULE::MapDocument)
        background = static_cast<gdi::Colour>(vb::CLng(com::Late(TREVAST_MODULE::MapDocument).get("BackgroundColor")));
    FillStyleSolid(*dc, item, background);

    // The 20 pixels on the left leave room for the style number. In an item from 0 to 200 across
    // and 0 to 40 down, the sample runs from 20 to 198 and from 2 to 38.
    const gdi::RectL sample{left + 20, top + 2, right - 2, bottom - 2};
    // Monochrome patterns draw black on white.
    const gdi::Colour oldText = dc->SetTextColor(0x000000);
    const gdi::Colour oldBack = dc->SetBkColor(0xFFFFFF);
    forms::HostedControl& list = lstFillStyles();
    const auto style = static_cast<std::int16_t>(vb::CLng(list.get("ItemData", {Variant(index)})));
    // The two fixed styles are settled before the document is asked, so a picture stored under
    // their numbers is not shown.
    if (style == kTransparent) {
        FillStyleSolid(*dc, sample, 0xFFFFFF);
    } else if (style == kSolid) {
        FillStyleSolid(*dc, sample, 0x000000);
    } else if (const com::Late picture = FillStylePicture(style)) {
        // The bitmap still belongs to the picture object and is not deleted here; only the brush
        // made from it is ours.
        const auto bitmap = static_cast<gdi::Handle>(vb::CLng(picture.get("Handle")));
        const gdi::Handle brush = bitmap ? gdi::CreatePatternBrush(bitmap) : 0;
        if (brush) {
            gdi::PointL oldOrigin{};
            // Pattern brushes are laid out from the brush origin. Moving it to the sample's corner
            // starts each sample with a whole tile, wherever its row stands in the window.
            dc->SetBrushOrgEx(sample.left, sample.top, &oldOrigin);
            dc->FillRect(sample, brush);
            dc->SetBrushOrgEx(oldOrigin.x, oldOrigin.y);
            gdi::DeleteObject(brush);
        } else {
            // A picture without a handle, or a brush that could not be made, shows as an empty
            // white sample.
            FillStyleSolid(*dc, sample, 0xFFFFFF);
        }
    } else {
        // No picture for the style: an empty sample.
        FillStyleSolid(*dc, sample, 0xFFFFFF);
    }
    // Rectangle fills with the selected brush; the hollow one leaves the sample visible and draws
    // just its outline. A stock object needs no deleting.
    const gdi::Handle oldBrush = dc->SelectObject(gdi::GetStockObject(gdi::HOLLOW_BRUSH));
    dc->Rectangle(sample.left, sample.top, sample.right, sample.bottom);
    dc->SelectObject(oldBrush);

    // The captions over the sample keep its colours round their letters.
    const int oldMode = dc->SetBkMode(gdi::TRANSPARENT);
    const gdi::RectL number{left + 2, top, right, bottom};
    // The number is drawn while the text colour is still black; the solid style turns it white
    // only for its caption.
    dc->DrawText(std::to_string(style), &number, gdi::DT_VCENTER);
    const gdi::RectL caption{left + 22, top, right, bottom};
    // The caption lies on the sample, so it is white on the black of the solid style and black on
    // the white of the transparent one.
    if (style == kSolid) {
        dc->SetTextColor(0xFFFFFF);
        dc->DrawText(STDFMT_MODULE::StdFmtMsg("'Solid' (fixed)"), &caption, gdi::DT_VCENTER);
    } else if (style == kTransparent) {
        dc->SetTextColor(0x000000);
        dc->DrawText(STDFMT_MODULE::StdFmtMsg("'Transparent' (fixed)"), &caption, gdi::DT_VCENTER);
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBack);
}

// Refuses a missing selection and the two fixed styles with a message, then goes from file to
// bitmap to picture object before it writes to the document. A failure on that way leaves the
// document untouched.
void frmFillStyles::EditFillStyle() {
    namespace m = TREVAST_MODULE;
    forms::HostedControl& list = lstFillStyles();
    // ListIndex is -1 when no row is selected.
    const std::int16_t selected = vb::CInt(list.get("ListIndex"));
    if (selected < 0) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You must select a fill-style from the list. NB: Solid and "
                                              "Transparent fill styles may not be modified."),
                     kFillRefusalIcon);
        return;
    }
    const auto style = static_cast<std::int16_t>(vb::CLng(list.get("ItemData", {Variant(selected)})));
    if (style == kSolid) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The Solid fill style may not be modified."), kFillRefusalIcon);
        return;
    }
    if (style == kTransparent) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The Transparent fill style may not be modified."), kFillRefusalIcon);
        return;
    }
    // A cancel, or any failure from here on, ends the replacement with nothing changed.
    try {
        forms::CommonDialog& dialog = CommonDialog1();
        // Makes the user's cancel raise an error, which leaves the try block and is swallowed by
        // the handlers at the end.
        dialog.setCancelError(true);
        dialog.setDialogTitle("Select Fill-Style Image");
        dialog.setFilter("Bitmaps (*.bmp)|*.bmp");
        dialog.ShowOpen();
        const std::string path = dialog.FileName();
        gdi::Dib dib;
        // An unreadable file ends the edit without a message, as a cancel does.
        if (path.empty() || !gdi::readBmpFile(path, dib)) return;
        // A file of one bit a pixel becomes a monochrome bitmap, whose pattern takes the text and
        // back colours of the context it is drawn on.
        const gdi::Handle bitmap = gdi::CreateDIBitmap(dib, dib.header.biBitCount == 1);
        if (!bitmap) return;
        com::PICTDESC desc;
        desc.picType = com::PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        void* made = nullptr;
        // The picture owns the bitmap only after success, so the failure path has to delete it.
        if (com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, &made) != com::S_OK || !made) {
            gdi::DeleteObject(bitmap);
            return;
        }
        const Variant picture =
            Variant::adopt(static_cast<com::IDispatch*>(static_cast<com::IPictureDisp*>(made)));
        // Leaving here frees the new picture too, because the variant already holds its only
        // reference.
        if (!m::MapDocument) return;
        const com::Late document(m::MapDocument);
        // The picture goes in before the views are updated, so that they redraw with the new
        // pattern.
        document.put("SystemPicture", picture, std::vector<Variant>{Variant(kFillPictureGroup), Variant(style)});
        document.call("UpdateAllViews");
        // Only the file's path is written, under a key ending in the style number; the image
        // itself is not copied.
        if (chkSaveToINI().Value() == 1)
            INIFILE_MODULE::SetINIFileString("SystemBitmaps", "CustomFill" + std::to_string(style), path);
        // The row's text holds the sample height, which the new picture may change, so the row is
        // replaced at the same position. EntryText must run after the document has the new
        // picture, and the style is stored again because it went with the removed row.
        list.call("RemoveItem", {Variant(selected)});
        list.call("AddItem", {Variant::from_utf8(EntryText(style)), Variant(selected)});
        list.put("ItemData", Variant(static_cast<std::int32_t>(style)), {list.get("NewIndex")});
    } catch (const vb::VbError&) {
    } catch (const std::exception&) {
    }
}
