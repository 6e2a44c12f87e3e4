// The document's system pictures (editing aids and fill patterns), the mark shapes, and the
// loader that fills them from the settings file's bitmaps and the engine's resources.
#include <cstdio>
#include <string>

#include "core/document/COREDOC.h"
#include "core/objects/SHAPE.h"
#include "core/view/BMPFILE.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/sys/file.h"
#include "platform/ui/prompter.h"

namespace gdi = platform::gdi;

namespace {

constexpr const char* SECTION = "SystemBitmaps";
constexpr std::size_t TRANSPARENT_TEXT_MAX = 127;
constexpr std::uint32_t DEFAULT_TRANSPARENT = 0xFFFFFF;
constexpr std::int16_t FILL_STYLES = 32;
// No resource is listed for this style and the settings loop skips it, so the loader writes
// nothing into its bitmap.
constexpr std::int32_t FILL_TRANSPARENT = 15;
constexpr std::uint32_t STIPPLE_RESOURCE = 177;

// The pictures of each group, by group number (entry 0 unused).
constexpr std::int16_t GROUP_COUNTS[] = {0, 4, 1, 4, 4, 4, 1, FILL_STYLES};

// Ties a picture slot to the setting keys that may name its file, with a file name to use when
// neither key is found.
struct PictureSetting {
    clsCoreDoc::SystemBitmap slot;
    const char* firstKey;
    const char* secondKey;  // none: the first key alone
    const char* defaultFile;
};

// Row order matters: rows load from top to bottom, the first file that cannot be opened ends the
// load, and the sbScale row also sets off the mark shapes. The key Tap3 serves two rows, as second
// choice for sbTap and first choice for sbLastTap.
constexpr PictureSetting PICTURE_SETTINGS[] = {
    {clsCoreDoc::sbTap, "Tap", "Tap3", "tap3.bmp"},
    {clsCoreDoc::sbNode1, "Node1", "Node", "node.bmp"},
    {clsCoreDoc::sbHotpoint, "Hotpoint", nullptr, "hotpoint.bmp"},
    {clsCoreDoc::sbNode2, "Node2", "UFE", "ufe.bmp"},
    {clsCoreDoc::sbNode3, "Node3", "RFE", "rfe.bmp"},
    {clsCoreDoc::sbNetDimension, "NetDimensionBitmap", "NetDim", "netdim.bmp"},
    {clsCoreDoc::sbFirstTap, "Tap1", "FirstTap", "tap3.bmp"},
    {clsCoreDoc::sbBodyTap, "Tap2", "BodyTap", "tap3.bmp"},
    {clsCoreDoc::sbLastTap, "Tap3", "LastTap", "tap3.bmp"},
    {clsCoreDoc::sbScale, "Scale", nullptr, "scale.bmp"},
    {clsCoreDoc::sbRotTopLeft, "TopLeftRotation", nullptr, "rot_tl.bmp"},
    {clsCoreDoc::sbRotTopRight, "TopRightRotation", nullptr, "rot_tr.bmp"},
    {clsCoreDoc::sbRotBottomRight, "BottomRightRotation", nullptr, "rot_br.bmp"},
    {clsCoreDoc::sbRotBottomLeft, "BottomLeftRotation", nullptr, "rot_bl.bmp"},
    {clsCoreDoc::sbRotSclTopLeft, "TopLeftRotateAndScale", nullptr, "rotsc_tl.bmp"},
    {clsCoreDoc::sbRotSclTopRight, "TopRightRotateAndScale", nullptr, "rotsc_tr.bmp"},
    {clsCoreDoc::sbRotSclBottomRight, "BottomRightRotateAndScale", nullptr, "rotsc_br.bmp"},
    {clsCoreDoc::sbRotSclBottomLeft, "BottomLeftRotateAndScale", nullptr, "rotsc_bl.bmp"},
    {clsCoreDoc::sbRotationPoint, "RotationPoint", nullptr, "rot_pnt.bmp"},
};

// The built-in pattern of each fill style; 0 for the transparent style.
constexpr std::uint32_t FILL_RESOURCES[FILL_STYLES] = {
    137, 135, 133, 134, 140, 136, 138, 151, 152, 153, 154, 155, 156, 157, 158, 0,
    160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
};

// A probe only: the file is closed again at once and the path then goes to clsBmpFile. The share
// mode leaves other programs free to use the file meanwhile.
bool Opens(const std::string& path) {
    platform::sys::File file;
    if (!file.Open(path, platform::sys::File::modeRead | platform::sys::File::shareDenyNone)) return false;
    file.Close();
    return true;
}

void ReportMissingFile(const std::string& path) {
    platform::ui::messageBox("Could not find file '" + path + "' check for presence of all bitmap files",
                             "Orbel Core Error");
}

// The text must start with a lower-case 0x prefix: "0xFF00FF" gives 0xFF00FF, while "255" or an
// empty text does not match the pattern and gives the default.
std::uint32_t ParseTransparentColour(std::string text) {
    if (text.size() > TRANSPARENT_TEXT_MAX) text.resize(TRANSPARENT_TEXT_MAX);
    unsigned long colour = 0;
    return std::sscanf(text.c_str(), "0x%lx", &colour) == 1 ? static_cast<std::uint32_t>(colour) : DEFAULT_TRANSPARENT;
}

}  // namespace

// The group is tested first, because it then indexes GROUP_COUNTS. Indexes count from zero, so a
// group of 4 pictures accepts 0 to 3.
bool clsCoreDoc::IsValidSystemPicture(std::int16_t group, std::int16_t index) {
    return group >= spgNodeBitmaps && group <= spgCustomFillBitmaps && index >= 0 && index < GROUP_COUNTS[group];
}

// Only the custom fill group leads to a stored bitmap. For other groups the result is null, and
// both the getter and the setter below stop there, even though the index passed the range test.
clsBitmapTriple* clsCoreDoc::GetSystemBitmapSlot(std::int16_t group, std::int16_t index) const {
    return group == spgCustomFillBitmaps ? GetFillPicture(index) : nullptr;
}

platform::com::IPictureDisp* clsCoreDoc::GetSystemPicture(std::int16_t group, std::int16_t index) const {
    if (!IsValidSystemPicture(group, index)) return nullptr;
    const clsBitmapTriple* slot = GetSystemBitmapSlot(group, index);
    if (!slot) return nullptr;
    gdi::BitmapInfo info;
    // GetObject serves as a test that the handle still names a bitmap; the details it fills in are
    // not used.
    if (!slot->GetBitmap() || !gdi::GetObject(slot->GetBitmap(), info)) return nullptr;
    PICTDESC desc;
    desc.picType = platform::com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = slot->GetBitmap();
    void* picture = nullptr;
    // The document keeps the bitmap: the picture borrows it.
    if (OleCreatePictureIndirect(&desc, IID_IPictureDisp, 0, &picture) != S_OK) return nullptr;
    // The caller receives a COM reference to release. As the bitmap is borrowed, the picture is
    // usable only while the slot keeps that bitmap.
    return static_cast<IPictureDisp*>(picture);
}

void clsCoreDoc::SetSystemPicture(std::int16_t group, std::int16_t index, platform::com::IUnknown* picture) {
    if (!IsValidSystemPicture(group, index) || !picture) return;
    void* face = nullptr;
    if (picture->QueryInterface(IID_IPicture, &face) != S_OK || !face) return;
    IPicture* asPicture = static_cast<IPicture*>(face);
    platform::com::SHORT type = 0;
    platform::com::OLE_HANDLE handle = 0;
    const bool bitmap = asPicture->get_Type(&type) == S_OK && type == platform::com::PICTYPE_BITMAP &&
                        asPicture->get_Handle(&handle) == S_OK;
    // Releasing here, ahead of the type test, covers every later exit. The handle stays usable for
    // the copy below because the caller's own reference keeps the picture object alive.
    asPicture->Release();
    if (!bitmap) return;
    clsBitmapTriple* slot = GetSystemBitmapSlot(group, index);
    if (!slot) return;
    // A copy: the caller's picture keeps its own bitmap.
    if (const std::intptr_t copy = clsBitmapTriple::CopyForScreen(static_cast<std::intptr_t>(handle))) slot->Attach(copy);
}

// Reads Mark1 to Mark3 into entries 1 to 3. A name that is empty or matches no shape stores null,
// so a reload also drops a mark held from before. The reference added for a found shape is the one
// ReleaseAndDestroy gives back.
void clsCoreDoc::LoadMarkShapes() {
    const char* file = m_strIniFileName.empty() ? nullptr : m_strIniFileName.c_str();
    for (int i = 1; i <= 3; ++i) {
        const std::string key = "Mark" + std::to_string(i);
        const std::string name = GetConfigString(SECTION, key.c_str(), "", file);
        clsShape* shape = name.empty() ? nullptr : FindShape(name.c_str());
        if (shape) shape->CoreAddRef();
        m_MarkShapes[i] = Owned<clsShape>(shape, &clsShape::ReleaseAndDestroy);
    }
}

clsShape* clsCoreDoc::GetMarkShape(std::int32_t index) const {
    return index >= 1 && index <= 3 ? m_MarkShapes[index].get() : nullptr;
}

clsBitmapTriple* clsCoreDoc::GetSystemBitmap(SystemBitmap which) const {
    // The tap picture lives inside a shape, not in m_SystemBitmaps. The cast relies on
    // LoadSystemBitmaps putting a clsBitmapShape into m_pTapShape.
    if (which == sbTap) return m_pTapShape ? static_cast<clsBitmapShape*>(m_pTapShape.get())->GetBitmap() : nullptr;
    return which > sbTap && which < sbCount ? m_SystemBitmaps[which].get() : nullptr;
}

std::string clsCoreDoc::GetSettingWithFallback(const char* section, const char* firstKey, const char* secondKey,
                                               const char* defaultValue) const {
    const char* file = m_strIniFileName.empty() ? nullptr : m_strIniFileName.c_str();
    // The marker is passed as the default, so getting it back means the first key is missing. For
    // sbNode1 the order is Node1, then Node, then node.bmp.
    std::string value = GetConfigString(section, firstKey, SETTING_NOT_THERE, file);
    if (value == SETTING_NOT_THERE) value = GetConfigString(section, secondKey, defaultValue, file);
    return value;
}

void clsCoreDoc::LoadSystemBitmaps() {
    const char* file = m_strIniFileName.empty() ? nullptr : m_strIniFileName.c_str();
    const std::uint32_t transparent =
        ParseTransparentColour(GetConfigString("General", "TransparentBitmapColor", "0xFFFFFF", file));
    const std::string folder = GetConfigString("Paths", "Bitmaps", "", file);

    for (const PictureSetting& setting : PICTURE_SETTINGS) {
        // The marks load when the table reaches this row, so a missing file in one of the nine
        // rows before it leaves them as they were.
        if (setting.slot == sbScale) LoadMarkShapes();
        const std::string name = setting.secondKey
                                     ? GetSettingWithFallback(SECTION, setting.firstKey, setting.secondKey,
                                                              setting.defaultFile)
                                     : GetConfigString(SECTION, setting.firstKey, setting.defaultFile, file);
        const std::string path = JoinSymbolPath(folder, name);
        // A missing file ends the whole load: pictures already set stay, but the later rows, the
        // fill patterns and the stipple are not loaded in this call.
        if (!Opens(path)) {
            ReportMissingFile(path);
            return;
        }
        auto picture = std::make_unique<clsBitmapTriple>();
        picture->SetTransparentColour(transparent);
        clsBmpFile(path).LoadBitmap(picture.get());
        if (setting.slot == sbTap) {
            // release() gives up the bitmap to the shape, so nothing here frees it afterwards. The
            // added reference is matched by ReleaseAndDestroy when m_pTapShape lets go.
            clsShape* shape = new clsBitmapShape("", picture.release(), nullptr);
            shape->CoreAddRef();
            m_pTapShape = Owned<clsShape>(shape, &clsShape::ReleaseAndDestroy);
        } else {
            m_SystemBitmaps[setting.slot] = std::move(picture);
        }
    }

    // The built-in patterns go in first, so a style without a CustomFill setting keeps its own.
    for (std::int32_t style = 0; style < FILL_STYLES; ++style)
        if (FILL_RESOURCES[style]) clsBmpFile::LoadBitmapResource(m_FillPictures[style].get(), FILL_RESOURCES[style]);

    // Starts at 1: style 0 keeps its built-in pattern whatever the settings say.
    for (std::int32_t style = 1; style < FILL_STYLES; ++style) {
        if (style == FILL_TRANSPARENT) continue;
        const std::string key = "CustomFill" + std::to_string(style);
        const std::string name = GetConfigString(SECTION, key.c_str(), "", file);
        if (name.empty()) continue;
        const std::string path = JoinSymbolPath(folder, name);
        if (!Opens(path)) {
            ReportMissingFile(path);
            return;
        }
        clsBitmapTriple* picture = m_FillPictures[style].get();
        picture->SetTransparentColour(transparent);
        // A file that opens but does not load is only reported and the loop goes on, unlike a
        // missing file, which ends the load.
        if (clsBmpFile(path).LoadBitmap(picture) != 0)
            CORE_REPORT(CORE_ERROR, "Could not load Custom-Fill bitmap: %ld", static_cast<long>(style));
    }

    clsBmpFile::LoadBitmapResource(m_pSystemPicture.get(), STIPPLE_RESOURCE);
}
