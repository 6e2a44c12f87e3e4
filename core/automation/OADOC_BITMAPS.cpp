// The last MapDocument members: bitmaps saved to and loaded from image files through the
// image module, the named selections, the system pictures, the symbol file, new data
// sources and the Helmert parameters of the next import.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OASEL.h"
#include "core/automation/OASOURCE.h"
#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/view/DIB.h"
#include "core/view/IMAGEIO.h"
#include "orbel/BASEKITS.h"
#include "orbel/COMUTIL.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"

namespace com = platform::com;
namespace gdi = platform::gdi;

namespace oadocbitmaps {
namespace {

// The three interfaces of the image module's library object, released together.
struct BoundLibrary {
    IImageLibrary* library = nullptr;
    IImageSource* source = nullptr;
    IImageRegionReader* reader = nullptr;
    ImageBinding binding = BindImageLibrary(&library, &source, &reader);

    BoundLibrary() = default;
    BoundLibrary(const BoundLibrary&) = delete;
    BoundLibrary& operator=(const BoundLibrary&) = delete;
    ~BoundLibrary() {
        SafeRelease(reader);
        SafeRelease(source);
        SafeRelease(library);
    }
    // The module was found and its object made: from here on a failure is the member's answer.
    bool Reached() const { return binding == ImageBinding::Bound || binding == ImageBinding::NoInterfaces; }
};

// A device bitmap of the image for the device context. An image with a colour table gets a
// palette of it selected and realised while the bitmap is made, then the old one back.
std::intptr_t DeviceBitmapOf(clsDIB& dib, gdi::DeviceContext& dc) {
    const std::int32_t count = dib.GetColourCount();
    const std::uint8_t* table = dib.GetColourTable();
    if (count <= 0 || !table) return dib.ToDDB(&dc);
    std::vector<gdi::PaletteEntry> entries(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = gdi::PaletteEntry{table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
    const gdi::Handle palette = gdi::CreatePalette(entries);
    const gdi::Handle old = palette ? dc.SelectPalette(palette, false) : 0;
    if (old) dc.RealizePalette();
    const std::intptr_t bitmap = dib.ToDDB(&dc);
    if (old) dc.SelectPalette(old, false);
    if (palette) gdi::DeleteObject(palette);
    return bitmap;
}

// The whole open image as a packed bitmap, rows from the top; false when the module gives none.
bool ReadWholeImage(BoundLibrary& bound, clsDIB* dib) {
    ImageInfo info{};
    if (bound.library->GetInfo(&info) != 0) return false;
    const std::int32_t width = info.field[0];
    const std::int32_t height = info.field[1];
    if (width <= 0 || height <= 0) return false;
    const ImageOutputSize size{width, -height};
    ImagePackedDIB packed{nullptr, 0};
    const HRESULT hr = bound.reader->ReadRegion(nullptr, &size, &packed);
    std::vector<std::uint8_t> bytes;
    if (hr == 0 && packed.bits) bytes.assign(packed.bits, packed.bits + packed.size);
    CoTaskMemFree(packed.bits);
    return !bytes.empty() && dib->Attach(std::move(bytes)) == 0;
}

// Deactivates the active selection, then makes the selection the active one and activates it.
void MakeActive(clsCoreDoc& doc, clsSelection* selection) {
    if (clsSelection* active = doc.GetActiveSelection()) active->Deactivate();
    doc.SetActiveSelection(selection);
    selection->Activate();
}

// The core's group number; 0 (no group) for a value outside the published ones.
std::int16_t PictureGroup(SystemPictureGroups group) {
    return group >= spgNodeBitmaps && group <= spgCustomFillBitmaps ? static_cast<std::int16_t>(group) : 0;
}

}  // namespace
}  // namespace oadocbitmaps

// ---- Bitmap files ----

HRESULT clsMapDocument::SaveDDB(std::int32_t hDC, std::int32_t hBitmap, BSTR FileName, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        oadocbitmaps::BoundLibrary bound;
        if (!bound.Reached()) return S_OK;
        // The code of the call that failed; 0 when no call was made.
        HRESULT rtn = 0;
        bool saved = false;
        clsDIB dib;
        gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(hDC);
        if (bound.binding == ImageBinding::Bound && dc && dib.SetFromDDB(dc, hBitmap)) {
            const std::vector<std::uint8_t>& packed = dib.GetPackedImage();
            rtn = bound.reader->SetImage(packed.data(), static_cast<std::uint32_t>(packed.size()));
            if (rtn == 0) {
                const std::string name = com::bstr_to_utf8(FileName);
                rtn = bound.source->SaveImage(name.c_str());
                saved = rtn == 0;
            }
        }
        if (!saved) CORE_REPORT(CORE_ERROR, "Failed to save the image. rtn is %ld", static_cast<long>(rtn));
        *pVal = ToVariantBool(saved);
        return S_OK;
    });
}

HRESULT clsMapDocument::LoadDDB(std::int32_t hDC, BSTR FileName, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        oadocbitmaps::BoundLibrary bound;
        if (!bound.Reached()) return S_OK;
        std::intptr_t bitmap = 0;
        gdi::DeviceContext* dc = gdi::DeviceContext::fromHandle(hDC);
        const std::string name = com::bstr_to_utf8(FileName);
        clsDIB dib;
        if (bound.binding == ImageBinding::Bound && dc && bound.source->Open(name.c_str(), nullptr) == 0 &&
            oadocbitmaps::ReadWholeImage(bound, &dib))
            bitmap = oadocbitmaps::DeviceBitmapOf(dib, *dc);
        // Handles of the drawing surface fit the 32-bit result.
        *pVal = static_cast<std::int32_t>(bitmap);
        return S_OK;
    });
}

// ---- The symbol file and data sources ----

HRESULT clsMapDocument::ReReadSymFile() {
    return Member([&](clsCoreDoc& doc) {
        doc.ReReadSymFile();
        return S_OK;
    });
}

HRESULT clsMapDocument::DeleteSymbol(BSTR Shape) {
    return Member([&](clsCoreDoc& doc) {
        const std::string name = com::bstr_to_utf8(Shape);
        doc.DeleteSymbol(name.c_str());
        return S_OK;
    });
}

HRESULT clsMapDocument::CreateDatasource(BSTR Name, IMapDatasource** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        const std::string name = com::bstr_to_utf8(Name);
        clsDatasource* source = doc.CreateDatasource(name.c_str());
        *pVal = source ? NewMapDatasource(source, &doc) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::ConnectToNew(BSTR Name) {
    return Member([&](clsCoreDoc& doc) {
        const std::string name = com::bstr_to_utf8(Name);
        doc.ConnectToNew(name.c_str());
        return S_OK;
    });
}

// ---- Named selections ----

HRESULT clsMapDocument::NewSelection(BSTR Name, IMapSelection** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        const std::string name = com::bstr_to_utf8(Name);
        *pVal = doc.FindSelection(name.c_str()) ? nullptr : NewMapSelection(doc.NewSelection(name.c_str()));
        return S_OK;
    });
}

HRESULT clsMapDocument::DestroySelection(BSTR Name) {
    return Member([&](clsCoreDoc& doc) {
        const std::string name = com::bstr_to_utf8(Name);
        if (clsSelection* selection = doc.FindSelection(name.c_str())) doc.DestroySelection(selection);
        return S_OK;
    });
}

HRESULT clsMapDocument::ActivateSelection(BSTR Name) {
    return Member([&](clsCoreDoc& doc) {
        const std::string name = com::bstr_to_utf8(Name);
        if (clsSelection* selection = doc.FindSelection(name.c_str())) oadocbitmaps::MakeActive(doc, selection);
        return S_OK;
    });
}

HRESULT clsMapDocument::Activate(IMapSelection* sel) {
    return Member([&](clsCoreDoc& doc) {
        clsSelection* selection = MapSelectionTarget(sel);
        // Another document's selection made active here would outlive its document.
        if (!selection || selection->GetDocument() != &doc) return E_FAIL;
        oadocbitmaps::MakeActive(doc, selection);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_ActiveSelection(IMapSelection** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        clsSelection* active = doc.GetActiveSelection();
        *pVal = active ? NewMapSelection(active) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::GetSelection(BSTR Name, IMapSelection** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        const std::string name = com::bstr_to_utf8(Name);
        clsSelection* selection = doc.FindSelection(name.c_str());
        *pVal = selection ? NewMapSelection(selection) : nullptr;
        return S_OK;
    });
}

// ---- System pictures and the Helmert parameters ----

HRESULT clsMapDocument::get_SystemPicture(SystemPictureGroups PictureGroup, std::int16_t BitmapIndex,
                                          com::IPictureDisp** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetSystemPicture(oadocbitmaps::PictureGroup(PictureGroup), BitmapIndex);
        return S_OK;
    });
}

HRESULT clsMapDocument::put_SystemPicture(SystemPictureGroups PictureGroup, std::int16_t BitmapIndex,
                                          com::IPictureDisp* value) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetSystemPicture(oadocbitmaps::PictureGroup(PictureGroup), BitmapIndex, value);
        return S_OK;
    });
}

HRESULT clsMapDocument::SetHelmertParameters(double XTranslate, double YTranslate, double Rotation, double Scale) {
    return Member([&](clsCoreDoc& doc) {
        doc.SetHelmertParameters(XTranslate, YTranslate, Rotation, Scale);
        return S_OK;
    });
}

// ---- Late-bound entries ----

HRESULT clsMapDocument::InvokeNewSelection(void* self, const com::Call& call) {
    return oainvoke::Calls<&clsMapDocument::NewSelection, IMapSelection*, com::VT_DISPATCH, com::VT_BSTR>(self, call);
}

HRESULT clsMapDocument::InvokeActivate(void* self, const com::Call& call) {
    // An object without the face reaches the member as none, which it refuses.
    com::Ptr<IMapSelection> selection;
    SafeQueryInterface(call.dispatch(0), IID_IMapSelection, selection.put_void());
    return static_cast<clsMapDocument*>(self)->Activate(selection.get());
}

HRESULT clsMapDocument::InvokeActiveSelection(void* self, const com::Call& call) {
    return oainvoke::Gives<&clsMapDocument::get_ActiveSelection, com::VT_DISPATCH>(self, call);
}

HRESULT clsMapDocument::InvokeGetSelection(void* self, const com::Call& call) {
    return oainvoke::Calls<&clsMapDocument::GetSelection, IMapSelection*, com::VT_DISPATCH, com::VT_BSTR>(self, call);
}

HRESULT clsMapDocument::InvokeSystemPicture(void* self, const com::Call& call) {
    com::IPictureDisp* picture = nullptr;
    const HRESULT hr = static_cast<clsMapDocument*>(self)->get_SystemPicture(
        static_cast<SystemPictureGroups>(call.i4(0)), call.i2(1), &picture);
    if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(call, static_cast<com::IDispatch*>(picture));
    else if (picture) picture->Release();
    return hr;
}

HRESULT clsMapDocument::InvokeSystemPicturePut(void* self, const com::Call& call) {
    com::Ptr<com::IPictureDisp> picture;
    SafeQueryInterface(call.dispatch(2), com::IID_IPictureDisp, picture.put_void());
    return static_cast<clsMapDocument*>(self)->put_SystemPicture(static_cast<SystemPictureGroups>(call.i4(0)),
                                                                  call.i2(1), picture.get());
}
