// The picture graphic and its Windows metafile images.
#include "pagecomposer/PICTURE.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>

#include "pagecomposer/PAGESHOW.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/wmf.h"
#include "platform/sys/atomicfile.h"
#include "platform/win/clipboard.h"

namespace pagecomposer {
namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

// Sizes in bytes. A file that starts with the placeable key needs both headers, so at least 22 +
// 18 = 40 bytes; any other file needs 18.
constexpr std::size_t kPlaceableSize = 22;
constexpr std::size_t kHeaderSize = 18;

// Puts the number together byte by byte, so neither the alignment of p nor the byte order of the
// machine matters: 10 02 00 00 (hex) gives 0x210 = 528. The caller must have checked that four
// bytes are there.
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The viewport and mapping are the frame's: the metafile's own are passed over.
bool PlayRecord(gdi::DeviceContext& dc, gdi::HANDLETABLE& table, const gdi::METARECORD& record, int objects,
                std::intptr_t) {
    // Playing one of these would replace the mapping PlayInto has just set up. The answer true
    // passes over this record only and lets the enumeration go on.
    if (record.rdFunction == gdi::META_SETVIEWPORTORG || record.rdFunction == gdi::META_SETVIEWPORTEXT ||
        record.rdFunction == gdi::META_SETMAPMODE)
        return true;
    dc.PlayMetaFileRecord(table, record, objects);
    return true;
}

// Limits a coordinate to 31 bits before the cast, and turns a NaN into 0. PlayInto subtracts two
// such values as 32-bit integers: the widest case, 1073741823 - (-1073741824) = 2147483647, still
// just fits.
std::int32_t DeviceCoordinate(double v) {
    if (!(v == v)) return 0;
    if (v > 1073741823.0) return 1073741823;
    if (v < -1073741824.0) return -1073741824;
    return static_cast<std::int32_t>(v);
}

}  // namespace

// ---- the metafile image ----

clsMetafileImage::~clsMetafileImage() { Release(); }

// Clearing the handle makes a second call harmless and turns IsValid false. The bounds stay until
// the next Set.
void clsMetafileImage::Release() {
    if (m_hMetafile) gdi::DeleteMetaFile(m_hMetafile);
    m_hMetafile = 0;
}

// Takes ownership of the handle. The metafile held before is deleted first, so the argument must
// not be the handle this image already holds.
void clsMetafileImage::Set(gdi::Handle metafile, const gdi::RectL& bounds) {
    Release();
    m_hMetafile = metafile;
    m_Bounds = bounds;
}

// Copies the metafile itself, since each image deletes its own handle. An empty image gives an
// empty copy; the caller owns the result.
clsPictureImage* clsMetafileImage::Clone() const {
    auto* copy = new clsMetafileImage();
    if (m_hMetafile) copy->Set(gdi::CopyMetaFile(m_hMetafile, nullptr), m_Bounds);
    return copy;
}

bool clsMetafileImage::LoadFromFile(const std::string& path) {
    // Regular files only, read whole: a folder or a pipe fails at once, and nothing is
    // allocated beyond the file's own size.
    std::string file;
    if (platform::sys::readWholeFile(std::filesystem::path(std::u8string(path.begin(), path.end())), file) != 0)
        return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
    std::size_t at = 0;
    gdi::RectL bounds;
    // The length is tested first, because Le32 reads four bytes without checking.
    if (file.size() >= 4 && Le32(bytes) == gdi::kPlaceableKey) {
        if (file.size() < kPlaceableSize + kHeaderSize) return false;
        const auto header = gdi::placeableHeader(std::span<const std::uint8_t>(bytes, file.size()));
        if (!header) return false;
        bounds = header->bounds;
        at = kPlaceableSize;
    } else if (file.size() < kHeaderSize) {
        return false;
    }
    // The header's size in words sizes the metafile: it must lie within the file.
    const std::uint64_t size = 2ull * Le32(bytes + at + 6);
    // The size is doubled in 64 bits, so a claim of 0x80000000 words becomes 4294967296 bytes and
    // fails here instead of wrapping to 0. The subtraction cannot go below zero: at least 18 bytes
    // follow at.
    if (size > file.size() - at) return false;
    const gdi::Handle metafile = gdi::SetMetaFileBitsEx(static_cast<std::uint32_t>(size), bytes + at);
    if (!metafile) return false;
    // Set comes only after every check has passed, so a failed load leaves the image held before
    // untouched.
    Set(metafile, bounds);
    return true;
}

bool clsMetafileImage::LoadFromClipboard(win::HWND window) {
    if (!win::OpenClipboard(window)) return false;
    gdi::METAFILEPICT picture;
    bool ok = gdi::GetClipboardData(win::CF_METAFILEPICT, picture) ||
              gdi::GetClipboardData(win::CF_DSPMETAFILEPICT, picture);
    // In these two modes the picture scales and its extents serve as proportions. The bounds are
    // laid with top = yExt and bottom = 0; PlayInto uses only the absolute differences, so the
    // direction of y does not matter.
    if (ok && (picture.mm == gdi::MM_ANISOTROPIC || picture.mm == gdi::MM_ISOTROPIC)) {
        gdi::RectL bounds;
        bounds.left = 0;
        bounds.top = picture.yExt;
        bounds.right = picture.xExt;
        bounds.bottom = 0;
        Set(picture.hMF, bounds);
    } else {
        if (ok) gdi::DeleteMetaFile(picture.hMF);
        ok = false;
    }
    win::CloseClipboard();
    return ok;
}

void clsMetafileImage::PlayInto(gdi::DeviceContext& dc, const gdi::RectL& device, std::int32_t mode) {
    if (!m_hMetafile) return;
    // Saves the mapping set below and whatever the metafile's records select or change, so that
    // the caller gets its context back as it was.
    const int saved = dc.SaveDC();
    // The mode must come before the extents, which GDI ignores in the fixed mapping modes. Any
    // mode but smAnisotropic keeps the proportions.
    dc.SetMapMode(mode == smAnisotropic ? gdi::MM_ANISOTROPIC : gdi::MM_ISOTROPIC);
    const std::int32_t width = device.right - device.left, height = device.bottom - device.top;
    // Bounds of all zeros mean unknown. The window then takes the frame's own device size, so one
    // logical unit is one device unit.
    const bool known = m_Bounds.left != 0 || m_Bounds.top != 0 || m_Bounds.right != 0 || m_Bounds.bottom != 0;
    // The difference of two 32-bit bounds can need 33 bits, so it is taken in 64 and cut to the
    // largest int below.
    const std::int64_t wx = known ? std::llabs(static_cast<std::int64_t>(m_Bounds.right) - m_Bounds.left) : width;
    const std::int64_t wy = known ? std::llabs(static_cast<std::int64_t>(m_Bounds.bottom) - m_Bounds.top) : height;
    dc.SetWindowExtEx(static_cast<int>(std::min<std::int64_t>(wx, 2147483647)),
                      static_cast<int>(std::min<std::int64_t>(wy, 2147483647)));
    // In isotropic mode the window extent has to be set before this call, because GDI shrinks the
    // viewport to the window's proportions: bounds of 1000 by 500 in a frame of 200 by 200 square
    // pixels play at 200 by 100.
    dc.SetViewportExtEx(width, height);
    dc.SetViewportOrgEx(device.left, device.top);
    dc.SetWindowOrgEx(0, 0);
    dc.EnumMetaFile(m_hMetafile, &PlayRecord, 0);
    if (saved) dc.RestoreDC(saved);
}

std::vector<std::uint8_t> clsMetafileImage::GetBits() const {
    std::vector<std::uint8_t> out;
    if (!m_hMetafile) return out;
    // The first call, without a buffer, only asks for the size. If the second delivers another
    // number of bytes the result is empty, not partial.
    out.resize(gdi::GetMetaFileBitsEx(m_hMetafile, 0, nullptr));
    if (gdi::GetMetaFileBitsEx(m_hMetafile, static_cast<std::uint32_t>(out.size()), out.data()) != out.size())
        out.clear();
    return out;
}

std::unique_ptr<clsPictureImage> ImageFromFile(const std::string& path) {
    auto image = std::make_unique<clsMetafileImage>();
    if (!image->LoadFromFile(path)) return nullptr;
    return image;
}

std::unique_ptr<clsPictureImage> ImageFromClipboard(win::HWND window) {
    {
        // LoadFromClipboard opens the clipboard itself, so this object lives only inside the
        // block, for the look at the formats.
        auto clipboard = win::Clipboard::open(window);
        if (!clipboard) return nullptr;
        if (clipboard->has(win::CF_BITMAP) || clipboard->has(win::CF_DSPBITMAP)) return nullptr;
        if (!clipboard->has(win::CF_METAFILEPICT) && !clipboard->has(win::CF_DSPMETAFILEPICT)) return nullptr;
    }
    auto image = std::make_unique<clsMetafileImage>();
    if (!image->LoadFromClipboard(window)) return nullptr;
    return image;
}

// ---- the picture graphic ----

clsPictureGraphic::clsPictureGraphic(std::string name) : clsRectGraphic(std::move(name)) {}

clsPictureGraphic::clsPictureGraphic(const Rectangle& rect, std::string name) : clsRectGraphic(rect, std::move(name)) {}

clsPictureGraphic::~clsPictureGraphic() = default;

clsGraphic* clsPictureGraphic::Clone() const {
    auto* copy = new clsPictureGraphic(std::string("Pic"));
    copy->CopyFrom(*this);
    return copy;
}

clsPictureGraphic& clsPictureGraphic::CopyFrom(const clsPictureGraphic& other) {
    m_nScaleMode = other.m_nScaleMode;
    // The clone is made before reset drops the old image, so this line also works when other is
    // this same graphic.
    m_pImage.reset(other.m_pImage ? other.m_pImage->Clone() : nullptr);
    clsRectGraphic::CopyFrom(other);
    return *this;
}

std::int16_t clsPictureGraphic::HitTest(const Rectangle& probe) const {
    const std::int16_t hit = clsRectGraphic::HitTest(probe);
    if (hit != -1) return hit;
    Rectangle extent;
    GetExtent(&extent);
    // Edges that only touch count as overlapping: an extent from 10 to 50 is hit by a probe from
    // 50 to 52.
    const bool overlaps = probe.MinX() <= extent.MaxX() && probe.MaxX() >= extent.MinX() &&
                          probe.MinY() <= extent.MaxY() && probe.MaxY() >= extent.MinY();
    return overlaps ? 2 : -1;
}

void clsPictureGraphic::Draw(DrawContext& context) {
    // The order decides what covers what: fill, then picture, then outline, so the frame's line
    // stays visible over the picture's edge.
    DrawFill(context);
    if (m_pImage && m_pImage->IsValid() && context.dc) {
        Rectangle extent;
        GetExtent(&extent);
        // Paper y grows upwards, so the top left corner pairs the smallest x with the largest y.
        const clsDPoint topLeft = context.paperToDevice.TransformPoint(clsDPoint(extent.MinX(), extent.MaxY()));
        const clsDPoint bottomRight = context.paperToDevice.TransformPoint(clsDPoint(extent.MaxX(), extent.MinY()));
        gdi::RectL device;
        device.left = DeviceCoordinate(topLeft.x);
        device.top = DeviceCoordinate(topLeft.y);
        device.right = DeviceCoordinate(bottomRight.x);
        device.bottom = DeviceCoordinate(bottomRight.y);
        m_pImage->PlayInto(*context.dc, device, m_nScaleMode);
    }
    DrawOutline(context);
}

void clsPictureGraphic::Transform(const clsTransform& transform) {
    double sx = 0.0, sy = 0.0;
    BinaryAngle angle = 0;
    transform.GetScaleRotation(&sx, &sy, &angle);
    // The whole transformation is dropped, including any move or scaling that comes with the
    // rotation.
    if (angle != 0) return;
    clsRectGraphic::Transform(transform);
}

bool clsPictureGraphic::LoadImage(const std::string& path) {
    // The old image goes first, so a failed load leaves the graphic with none. Changed is sent in
    // either case.
    m_pImage.reset();
    m_pImage = ImageFromFile(path);
    Changed();
    return m_pImage != nullptr;
}

void clsPictureGraphic::PasteFrom(win::HWND window) {
    m_pImage.reset();
    m_pImage = ImageFromClipboard(window);
    Changed();
}

void clsPictureGraphic::PasteClipboard(clsPlotView* view) { PasteFrom(view ? view->HostWindow() : 0); }

std::string clsPictureGraphic::GetImageType() const { return m_pImage ? m_pImage->GetTypeName() : "None"; }

}  // namespace pagecomposer
