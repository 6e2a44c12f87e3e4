// The picture graphic: a rectangle that shows a Windows metafile inside its frame, stretched
// to it or with its proportions kept. The content is a picture image; the one kind is the
// Windows metafile, read from a file (with or without its placeable header) or taken from
// the clipboard's metafile picture.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/RECTGR.h"
#include "platform/gdi/gdi.h"
#include "platform/win/window.h"

namespace platform::gdi {
class DeviceContext;
}

namespace pagecomposer {

class clsPictureImage {
public:
    virtual ~clsPictureImage() = default;
    virtual clsPictureImage* Clone() const = 0;
    virtual bool LoadFromClipboard(platform::win::HWND window) { (void)window; return false; }
    // A file name in the file system's UTF-8.
    virtual bool LoadFromFile(const std::string& path) { (void)path; return false; }
    virtual void PlayInto(platform::gdi::DeviceContext& dc, const platform::gdi::RectL& device, std::int32_t mode) = 0;
    // A copy of the raw content; empty when there is none.
    virtual std::vector<std::uint8_t> GetBits() const = 0;
    virtual bool IsValid() const = 0;
    virtual void Release() = 0;
    virtual std::string GetTypeName() const = 0;
};

class clsMetafileImage : public clsPictureImage {
public:
    clsMetafileImage() = default;
    ~clsMetafileImage() override;
    clsMetafileImage(const clsMetafileImage&) = delete;
    clsMetafileImage& operator=(const clsMetafileImage&) = delete;

    clsPictureImage* Clone() const override;
    bool LoadFromClipboard(platform::win::HWND window) override;
    // A size field claiming more than the file holds fails before anything is read for it.
    bool LoadFromFile(const std::string& path) override;
    void PlayInto(platform::gdi::DeviceContext& dc, const platform::gdi::RectL& device, std::int32_t mode) override;
    std::vector<std::uint8_t> GetBits() const override;
    bool IsValid() const override { return m_hMetafile != 0; }
    void Release() override;
    std::string GetTypeName() const override { return IsValid() ? "Placeable Metafile" : "None"; }

    // Takes a metafile handle and its bounds (left, top, right, bottom; all 0 when unknown).
    void Set(platform::gdi::Handle metafile, const platform::gdi::RectL& bounds);
    const platform::gdi::RectL& GetBounds() const { return m_Bounds; }

private:
    platform::gdi::Handle m_hMetafile = 0;
    platform::gdi::RectL m_Bounds;
};

// None when the file does not load.
std::unique_ptr<clsPictureImage> ImageFromFile(const std::string& path);
// None when the clipboard offers no metafile picture, or a bitmap beside it.
std::unique_ptr<clsPictureImage> ImageFromClipboard(platform::win::HWND window);

class clsPictureGraphic : public clsRectGraphic {
public:
    explicit clsPictureGraphic(std::string name = "Pic");
    clsPictureGraphic(const Rectangle& rect, std::string name);
    ~clsPictureGraphic() override;

    clsGraphic* Clone() const override;
    std::int32_t ClassID() const override { return cidPicture; }
    bool IsKindOf(std::int32_t cid) const override { return cid == cidPicture || clsRectGraphic::IsKindOf(cid); }
    // The rectangle's; a miss that overlaps the extent is 2.
    std::int16_t HitTest(const Rectangle& probe) const override;
    void Draw(DrawContext& context) override;
    // A transformation that rotates leaves the picture as it is.
    void Transform(const clsTransform& transform) override;
    void PasteClipboard(clsPlotView* view) override;

    using clsRectGraphic::CopyFrom;
    clsPictureGraphic& CopyFrom(const clsPictureGraphic& other);

    // Whether there is an image now.
    bool LoadImage(const std::string& path);
    // Replaces the image by the clipboard's (none when it offers no usable metafile).
    void PasteFrom(platform::win::HWND window);
    std::int32_t GetScaleMode() const { return m_nScaleMode; }
    void SetScaleMode(std::int32_t mode) { m_nScaleMode = mode; }
    clsPictureImage* GetImage() const { return m_pImage.get(); }
    void SetImage(std::unique_ptr<clsPictureImage> image) { m_pImage = std::move(image); }
    // The image's type name, or "None".
    std::string GetImageType() const;

private:
    std::int32_t m_nScaleMode = smAnisotropic;
    std::unique_ptr<clsPictureImage> m_pImage;
};

}  // namespace pagecomposer
