/*
 * Brings up the start window: it paints a generated banner, turns away a second copy of the
 * program, and shows the working mode, the core component's version and a configurable name plate.
 * createControls builds the controls and the banner; Form_Load then checks for a running copy,
 * fills in the texts, adapts the layout to large fonts and shows the window without waiting for it
 * to close. The core's version is found by following its class ID through the registry to a file
 * and reading that file's version block. Failures in the name plate, the large-font layout and the
 * final show are passed over, so they don't stop the start.
 */
#include "vanilla/services/frmSplash.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/registry/registry.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/display.h"
#include "platform/win/resources.h"
#include "platform/win/version.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/clsInstanceGuard.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace win = platform::win;
namespace reg = platform::registry;

namespace {

constexpr int kBannerWidth = 388;  // pixels: the banner box's 5820 twips
// The banner box's 975 twips at the same 15 twips a pixel.
constexpr int kBannerHeight = 65;

// The program's resource table: the banner, a band of blues shading to teal.
win::ResourceTable SplashProgramResources() {
    gdi::Dib banner = gdi::blankDib(kBannerWidth, kBannerHeight, 24, {});
    for (int y = 0; y < kBannerHeight; ++y) {
        std::uint8_t* row = banner.row(y);
        for (int x = 0; x < kBannerWidth; ++x) {
            // Whole-number division, multiplied first so that the shades don't collapse to 0. Over
            // the rows red runs from 10 to 29 and blue from 220 to 121; over the columns green
            // runs from 40 to 149.
            const int r = 10 + 20 * y / kBannerHeight;
            const int g = 40 + 110 * x / kBannerWidth;
            const int b = 120 + 100 * (kBannerHeight - y) / kBannerHeight;
            // A light line two pixels high, rows 61 and 62, with two rows of the band left after
            // it.
            const bool rule = y >= kBannerHeight - 4 && y < kBannerHeight - 2;
            gdi::putDibPixel(row, x, 24, rule ? 0xF0F0F0u : (static_cast<std::uint32_t>(b) | (g << 8) | (r << 16)));
        }
    }
    win::ResourceTable table;
    // Stored packed, header and pixels in one block, as a bitmap resource is. drawBanner asks for
    // it under the same number.
    table.bitmaps[frmSplash::kBannerBitmap] = gdi::packedDib(banner);
    return table;
}

win::HINSTANCE SplashProgramModule() {
    // Built on the first call and kept until the program ends, so the handle stays valid for later
    // calls. If no handle came of it, the module is looked up under the same name.
    static const win::ModuleResources resources(frmSplash::kProgramModule, SplashProgramResources());
    return resources.handle() ? resources.handle() : win::GetModuleHandle(frmSplash::kProgramModule);
}

// The class registry's root, opened as a key of its own.
bool OpenClassesRoot(reg::HKEY& root) {
    root = nullptr;
    // With no subkey name the call opens the root itself. The caller owns the key and gives it
    // back through CloseRegKey.
    return reg::RegOpenKeyEx(reg::HKEY_CLASSES_ROOT, nullptr, 0, reg::KEY_READ, &root) == reg::ERROR_SUCCESS;
}

bool OpenClassesSubKey(reg::HKEY root, const std::string& name, reg::HKEY& key) {
    key = nullptr;
    return reg::RegOpenKeyEx(root, name.c_str(), 0, reg::KEY_READ, &key) == reg::ERROR_SUCCESS;
}

std::string TrimAtNul(const char* buffer, std::size_t size) {
    // The length stops at the buffer's end even when no terminator is found there.
    return std::string(buffer, strnlen(buffer, size));
}

// The default value of a subkey, read into a 1024-character buffer; "" on failure.
bool QueryKeyValue(reg::HKEY key, const std::string& subKey, std::string& value) {
    // size goes in as the room available and comes back as the length used. A value that doesn't
    // fit makes the query fail, and the text, cleared beforehand, stays empty.
    char buffer[1024] = {};
    reg::LONG size = sizeof buffer;
    value.clear();
    if (reg::RegQueryValue(key, subKey.c_str(), buffer, &size) != reg::ERROR_SUCCESS) return false;
    value = TrimAtNul(buffer, sizeof buffer);
    return true;
}

void CloseRegKey(reg::HKEY key) {
    if (key) reg::RegCloseKey(key);
}

// A step of the load whose errors are passed over.
template <class F>
void SplashIgnoringErrors(F&& step) {
    // What the step did before the error remains done. Exceptions of other types still pass
    // through to the caller.
    try {
        step();
    } catch (const platform::vb::VbError&) {
    }
}

}  // namespace

frmSplash::frmSplash(forms::Module& module) : Form("frmSplash", module) {}

void frmSplash::createControls() {
    setCaption("");
    Move(forms::kOmitted, forms::kOmitted, 5910, 2460);
    c_.picBanner = &add<forms::PictureBox>("picBanner");
    c_.picBanner->Move(0, 0, 5820, 975);
    // Must be on before the drawing, so that the banner goes into the box's lasting image and
    // survives repaints.
    c_.picBanner->setAutoRedraw(true);
    drawBanner();

    c_.Frame2 = &add<forms::Frame>("Frame2");
    c_.Frame2->setCaption("Application Information");
    c_.Frame2->Move(120, 1020, 2775, 735);
    c_.Label5 = &add<forms::Label>("Label5", c_.Frame2);
    c_.Label5->setCaption("User Level:");
    c_.Label5->Move(120, 330, 1035, 255);
    c_.lblMode = &add<forms::Label>("lblMode", c_.Frame2);
    c_.lblMode->setCaption("Capture");
    c_.lblMode->Move(1200, 330, 1455, 255);

    c_.Frame1 = &add<forms::Frame>("Frame1");
    c_.Frame1->setCaption("Version Information");
    c_.Frame1->Move(3000, 1020, 2700, 735);
    c_.Label8 = &add<forms::Label>("Label8", c_.Frame1);
    c_.Label8->setCaption("Core:");
    c_.Label8->Move(120, 330, 615, 255);
    c_.lblCore = &add<forms::Label>("lblCore", c_.Frame1);
    c_.lblCore->setCaption("----------");
    c_.lblCore->Move(780, 330, 1800, 255);

    c_.lblVersion = &add<forms::Label>("lblVersion");
    c_.lblVersion->setCaption("Version 1.0");
    c_.lblVersion->Move(120, 1800, 2775, 225);

    c_.NamePlate = &add<forms::Label>("NamePlate");
    c_.NamePlate->Move(120, 2070, 4560, 255);

    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->Move(4800, 1890, 900, 375);
    c_.cmdOK->setVisible(false);
    c_.cmdOK->Click = [this] { cmdOK_Click(); };

    c_.linRight = &add<forms::LineShape>("linRight");
    // The two lines mark the right and bottom edges; applyLargeFontLayout takes their positions,
    // 5820 and 2370, as the window's new width and height.
    c_.linRight->setX1(5820);
    c_.linRight->setX2(5820);
    c_.linRight->setY1(0);
    c_.linRight->setY2(2370);
    c_.linBottom = &add<forms::LineShape>("linBottom");
    c_.linBottom->setX1(0);
    c_.linBottom->setX2(5820);
    c_.linBottom->setY1(2370);
    c_.linBottom->setY2(2370);
}

void frmSplash::drawBanner() {
    // Runs from inside createControls, so picBanner has to be in c_ before the call. Without a
    // drawing surface or a bitmap the box is left empty and the load goes on.
    gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(c_.picBanner->hDC());
    const gdi::Handle bitmap = gdi::LoadBitmap(SplashProgramModule(), kBannerBitmap);
    if (!dc || !bitmap) return;
    std::unique_ptr<gdi::DeviceContext> memory = gdi::DeviceContext::memory(dc);
    const gdi::Handle old = memory->SelectObject(bitmap);
    dc->BitBlt(0, 0, kBannerWidth, kBannerHeight, memory.get(), 0, 0, gdi::SRCCOPY);
    // The old bitmap is selected back first, because a bitmap must not be deleted while it is
    // selected into a device context.
    memory->SelectObject(old);
    memory.reset();
    gdi::DeleteObject(bitmap);
}

void frmSplash::Form_Load() {
    // 1. A second copy of the program ends here, before anything else is shown or opened.
    {
        platform::com::Ptr<IInstanceGuard> guard;
        if (SUCCEEDED(CreateProgramClassObject(CLSID_InstanceGuard, IID_IInstanceGuard, guard.put_void()))) {
            std::int32_t window = static_cast<std::int32_t>(hWnd());
            std::int32_t running = 0;
            // A failed check counts as no other copy, so it doesn't keep the program from
            // starting.
            if (FAILED(guard->CheckInstance(&window, &running))) running = 0;
            if (running != 0) {
                TREVAST_MODULE::MsgBoxSub(kAlreadyOpen, 48);
                // The guard is released by hand before EndProgram, since the end of this block
                // can't be counted on to do it once the program is ending.
                guard->ReleaseInstance(&running);
                guard.reset();
                TREVAST_MODULE::EndProgram();
            }
        }
        // A guard that cannot be made lets the program start.
    }
    // 2.
    if (TREVAST_MODULE::AppTranslator) TREVAST_MODULE::AppTranslator->TranslateForm(*this);
    // 3. Centred across, 40 % of the way down the free space.
    forms::ScreenObject& screen = forms::Screen();
    // On a screen of 15360 by 11520 twips, a window of 5910 by 2460 goes to left 4725 and top 9060
    // * 0.4 = 3624.
    Move((screen.Width() - Width()) / 2, (screen.Height() - Height()) * 0.4);
    // 4.
    c_.lblCore->setCaption(GetVersionString(GetCorePath()));
    // 5. Any other mode leaves the designed caption.
    const std::string mode = platform::vb::UCase(INIFILE_MODULE::GetINIFileString("Functionality", "Mode", "VIEW"));
    if (mode == "CAPTURE") c_.lblMode->setCaption("Capture");
    else if (mode == "QUERY") c_.lblMode->setCaption("Query");
    else if (mode == "REDLINE") c_.lblMode->setCaption("Redline");
    else if (mode == "VIEW") c_.lblMode->setCaption("View");
    // 6. to 8.: errors are passed over, each step on its own.
    applyNamePlate();
    // Follows applyNamePlate so that the font size set there is scaled too. It is kept apart from
    // the next step, so the window is still shown if the layout fails.
    SplashIgnoringErrors([&] { applyLargeFontLayout(); });
    // Refresh paints the window at once; otherwise it could stay blank while the start goes on
    // without handling paint messages.
    SplashIgnoringErrors([&] {
        Show(forms::ShowMode::Modeless);
        Refresh();
    });
}

void frmSplash::applyNamePlate() {
    // Each property is set in a step of its own, so a font name that is refused, for example,
    // doesn't cost the plate its text or size.
    forms::Label& plate = *c_.NamePlate;
    SplashIgnoringErrors(
        [&] { plate.setCaption(INIFILE_MODULE::GetINIFileString("Splash", "String1", kDefaultNamePlate)); });
    SplashIgnoringErrors([&] { plate.setFontName(INIFILE_MODULE::GetINIFileString("Splash", "FontName", "Arial")); });
    SplashIgnoringErrors([&] {
        // Written in the English format whatever the user's decimal separator.
        plate.setFontSize(
            phrasebook::TypeConversion().CDbl_EnglishFormat(INIFILE_MODULE::GetINIFileString("Splash", "FontSize", "9.75")));
    });
    SplashIgnoringErrors([&] {
        const platform::com::Variant bold =
            platform::com::Variant::from_utf8(INIFILE_MODULE::GetINIFileString("Splash", "FontBold", "0"));
        // Any number other than 0 means bold, so both 1 and -1 work. Text that is no number raises
        // an error, and the weight stays as designed.
        plate.setFontBold(platform::vb::CInt(bold) != 0);
    });
}

// The screen's twips per pixel come from its resolution (1440 twips an inch); below 15 the
// system draws larger fonts, and the splash shrinks to its border lines with smaller labels.
void frmSplash::applyLargeFontLayout() {
    const win::DisplayProfile profile = win::displayProfile();
    // 96 dots an inch give 15, 120 give 12 and 144 give 10. The module's value is set before the
    // return below, so it is up to date on ordinary screens as well.
    SCREEN_MODULE::ScreenTwipsPerPixelX = platform::vb::CInt(platform::com::Variant(1440.0 / profile.dpiX));
    if (SCREEN_MODULE::ScreenTwipsPerPixelX >= 15) return;
    setWidth(c_.linRight->X1());
    setHeight(c_.linBottom->Y1());
    forms::ControlsCollection& controls = Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i) {
        forms::Control& control = controls.Item(i);
        // The type name is what makes the cast below valid. Labels inside the frames are included,
        // and their positions count from the frame; the frames themselves don't move.
        if (control.typeName() != "Label") continue;
        auto& label = static_cast<forms::Label&>(control);
        // The factors apply to the current values, so a second run would shrink the labels again;
        // Form_Load runs this once. lblVersion, for example, moves from 120, 1800 to 96, 1440.
        label.setFontSize(label.FontSize() * 0.89);
        label.setLeft(label.Left() * 0.8);
        label.setTop(label.Top() * 0.8);
    }
}

void frmSplash::cmdOK_Click() { Hide(); }

std::string frmSplash::GetCorePath() { return GetModuleLocationByGUID(kCoreClassID); }

// Reads the default value of CLSID\<class ID>\InprocServer32, where COM keeps the path of an
// in-process server. A failure at any step gives an empty text; GetVersionString then finds no
// version and the label for the core goes blank.
std::string frmSplash::GetModuleLocationByGUID(std::string_view classID) {
    std::string location;
    reg::HKEY root = nullptr;
    if (OpenClassesRoot(root)) {
        reg::HKEY key = nullptr;
        if (OpenClassesSubKey(root, "CLSID\\" + std::string(classID), key)) {
            if (!QueryKeyValue(key, "InprocServer32", location)) location.clear();
            CloseRegKey(key);
        }
        CloseRegKey(root);
    }
    return location;
}

namespace {

std::optional<win::VS_FIXEDFILEINFO> FixedFileInfo(std::string_view path) {
    const std::string file(path);
    std::uint32_t handle = 0;
    const std::uint32_t size = win::GetFileVersionInfoSize(file.c_str(), &handle);
    // Size 0 means that the file is missing or carries no version block.
    if (size < 1) return std::nullopt;
    std::string block(size, '\0');
    if (!win::GetFileVersionInfo(file.c_str(), handle, size, block.data())) return std::nullopt;
    void* fixed = nullptr;
    std::uint32_t length = 0;
    // The path "\" asks for the fixed part at the root of the block. A shorter answer is refused,
    // as the copy below reads the whole structure.
    if (!win::VerQueryValue(block.data(), "\\", &fixed, &length) || length < sizeof(win::VS_FIXEDFILEINFO))
        return std::nullopt;
    win::VS_FIXEDFILEINFO info;
    // fixed points into block, which is gone after the return, so the structure is copied out.
    std::memcpy(&info, fixed, sizeof info);
    return info;
}

std::string VersionParts(const win::VS_FIXEDFILEINFO& info) {
    const auto part = [](std::uint32_t word, bool high) { return std::to_string(high ? word >> 16 : word & 0xFFFFu); };
    return part(info.dwFileVersionMS, true) + "." + part(info.dwFileVersionMS, false) + "." +
           part(info.dwFileVersionLS, true) + "." + part(info.dwFileVersionLS, false);
}

}  // namespace

std::string frmSplash::GetVersionString(std::string_view path) {
    const auto info = FixedFileInfo(path);
    if (!info) return {};
    return VersionParts(*info) + ((info->dwFileFlags & win::VS_FF_DEBUG) ? " (D)" : " (R)");
}

// The same four numbers without the suffix, or an empty text when the file has no readable
// version.
std::string frmSplash::GetFileVersion(std::string_view path) {
    const auto info = FixedFileInfo(path);
    return info ? VersionParts(*info) : std::string();
}

// In this and the accessors below, the comma operator makes touch() load the form before the
// pointer in c_, null until then, is followed.
forms::PictureBox& frmSplash::picBanner() { return touch(), *c_.picBanner; }
forms::Frame& frmSplash::Frame2() { return touch(), *c_.Frame2; }
forms::Label& frmSplash::Label5() { return touch(), *c_.Label5; }
forms::Label& frmSplash::lblMode() { return touch(), *c_.lblMode; }
forms::Frame& frmSplash::Frame1() { return touch(), *c_.Frame1; }
forms::Label& frmSplash::Label8() { return touch(), *c_.Label8; }
forms::Label& frmSplash::lblCore() { return touch(), *c_.lblCore; }
forms::Label& frmSplash::lblVersion() { return touch(), *c_.lblVersion; }
forms::Label& frmSplash::NamePlate() { return touch(), *c_.NamePlate; }
forms::CommandButton& frmSplash::cmdOK() { return touch(), *c_.cmdOK; }
forms::LineShape& frmSplash::linRight() { return touch(), *c_.linRight; }
forms::LineShape& frmSplash::linBottom() { return touch(), *c_.linBottom; }
