// The picture holder: a form that is never shown and only holds named pictures (picture
// boxes "pic...", image controls "img...") that other forms and the application object take.
// The pictures are the form's module resources (module "frmBitmaps"), drawn by
// pictures/make_held_pictures.py, which the build runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/com/variant.h"
#include "platform/forms/form.h"

namespace platform::gdi {
class Image;
}

class frmBitmaps : public platform::forms::Form {
public:
    static constexpr const char* kResourceModule = "frmBitmaps";
    // A held picture: its control's name, its bitmap's resource ID and size, the packed DIB.
    struct HeldPicture {
        const char* name;
        std::uint16_t id;
        int width, height;
        const std::uint8_t* dib;
        std::size_t size;
    };
    static const HeldPicture kHeldPictures[];
    static const std::size_t kHeldPictureCount;

    explicit frmBitmaps(platform::forms::Module& module);

    // The Picture of the named control (case-blind); 730 (no such control) when there is none.
    const platform::gdi::Image& Picture(std::string_view name);
    // The same picture as a picture object owning a bitmap of its own, as list controls take
    // their icon strips; empty when it cannot be made.
    platform::com::Variant PictureObject(std::string_view name);

protected:
    void createControls() override;
};
