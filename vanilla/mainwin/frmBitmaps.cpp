/*
 * Turns a built-in table of packed DIBs into the bitmap resources of a module and reads the
 * pictures back through that module. createControls gives each table entry a control holding its
 * image, and Picture hands out a reference to that image. PictureObject goes round the controls
 * and makes a new bitmap from the resource on each call.
 */
#include "vanilla/mainwin/frmBitmaps.h"

#include <string>

#include "platform/forms/controls.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/image.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/win/resources.h"

namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace com = platform::com;
namespace vb = platform::vb;
namespace win = platform::win;

namespace {

win::ResourceTable HeldPictureResources() {
    win::ResourceTable table;
    for (std::size_t i = 0; i < frmBitmaps::kHeldPictureCount; ++i) {
        const frmBitmaps::HeldPicture& held = frmBitmaps::kHeldPictures[i];
        table.bitmaps[held.id].assign(held.dib, held.dib + held.size);
    }
    return table;
}

win::HINSTANCE HeldPictureModule() {
    // The static makes the resources once, on first use, and keeps them until the program ends;
    // without a handle of their own the module is looked up by name.
    static const win::ModuleResources resources(frmBitmaps::kResourceModule, HeldPictureResources());
    return resources.handle() ? resources.handle() : win::GetModuleHandle(frmBitmaps::kResourceModule);
}

// The resource's bitmap as a DIB; false when the module or the entry is missing or damaged.
bool HeldDib(std::uint16_t id, gdi::Dib& dib) {
    const auto bytes = win::findBitmapResource(HeldPictureModule(), id);
    return bytes && gdi::readPackedDib(*bytes, dib);
}

// The pointer leads into the static table, so callers may keep it; null means an unknown name.
const frmBitmaps::HeldPicture* FindHeld(std::string_view name) {
    for (std::size_t i = 0; i < frmBitmaps::kHeldPictureCount; ++i)
        if (vb::StrComp(frmBitmaps::kHeldPictures[i].name, name, vb::CompareMethod::Text) == 0)
            return &frmBitmaps::kHeldPictures[i];
    return nullptr;
}

}  // namespace

frmBitmaps::frmBitmaps(forms::Module& module) : Form("frmBitmaps", module) {}

void frmBitmaps::createControls() {
    setCaption("frmBitmaps");
    for (std::size_t i = 0; i < kHeldPictureCount; ++i) {
        const HeldPicture& held = kHeldPictures[i];
        gdi::Dib dib;
        // An unreadable resource still gets its control, with an empty image, so Picture finds the
        // name and does not raise 730.
        const gdi::Image image = HeldDib(held.id, dib) ? gdi::dibToImage(dib) : gdi::Image();
        const std::string name = held.name;
        // A search from position 0 can match only at the start, so this is a prefix test, and
        // unlike FindHeld it minds the case.
        if (name.rfind("img", 0) == 0)
            add<forms::Image>(name).setPicture(image);
        else
            add<forms::PictureBox>(name).setPicture(image);
    }
}

const gdi::Image& frmBitmaps::Picture(std::string_view name) {
    // The controls exist only once createControls has run, so the form is touched before its
    // control list is read.
    touch();
    const HeldPicture* held = FindHeld(name);
    if (!held) vb::raise(730);
    forms::Control& control = Controls().Item(held->name);
    if (auto* box = dynamic_cast<forms::PictureBox*>(&control)) return box->Picture();
    // The unchecked cast rests on createControls, which makes nothing but picture boxes and image
    // controls.
    return static_cast<forms::Image&>(control).Picture();
}

com::Variant frmBitmaps::PictureObject(std::string_view name) {
    const HeldPicture* held = FindHeld(name);
    gdi::Dib dib;
    if (!held || !HeldDib(held->id, dib)) return com::Variant();
    const gdi::Handle bitmap = gdi::CreateDIBitmap(dib, false);
    if (!bitmap) return com::Variant();
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    void* picture = nullptr;
    // The true argument gives the bitmap to the picture on success; after a failure it is still
    // ours and must be deleted here.
    if (com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, true, &picture) != com::S_OK) {
        gdi::DeleteObject(bitmap);
        return com::Variant();
    }
    // The pointer came back as IPictureDisp, so it is cast to that type before its base; the
    // variant takes over the reference without adding one.
    return com::Variant::adopt(static_cast<com::IDispatch*>(static_cast<com::IPictureDisp*>(picture)));
}
