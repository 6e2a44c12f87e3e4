/*
 * Turns font and picture objects into bytes of a property stream and back. On writing, the object
 * is asked for its font and then its picture interface, and the matching writer puts a class
 * identifier ahead of the body; on reading, that identifier picks the reader. The order and types
 * of the fields are the format, so a writer and its reader must change together. A reader fills
 * the caller's variant only once the new object exists, so on an error it is left as it came.
 */
#include "platform/ole/objectstream.h"

#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/objects.h"
#include "platform/ole/font.h"
#include "platform/ole/picture.h"
#include "platform/sys/bytes.h"

namespace platform::com {

namespace {

// A bitmap bigger than this is refused on reading: no form the controls keep comes close.
constexpr std::uint32_t kMostDibBytes = 64u << 20;

HRESULT writeBytes(ISequentialStream* s, const void* data, ULONG size) {
    ULONG written = 0;
    const HRESULT hr = s->Write(data, size, &written);
    return FAILED(hr) ? hr : (written == size ? S_OK : STG_E_READFAULT);
}
// A stream at its end may report success with fewer bytes than asked for; the count turns that
// into an error, so no caller works on a half-filled buffer.
HRESULT readBytes(ISequentialStream* s, void* data, ULONG size) {
    ULONG got = 0;
    const HRESULT hr = s->Read(data, size, &got);
    return FAILED(hr) ? hr : (got == size ? S_OK : STG_E_READFAULT);
}

// Written field by field so that the bytes don't depend on the machine's byte order: the
// identifier of the standard font starts 03 52 E3 0B, then 91 8F, CE 11, and the last eight bytes
// as they stand.
HRESULT writeGuid(ISequentialStream* s, const GUID& g) {
    std::uint8_t b[16];
    sys::putLE32(b, g.Data1);
    sys::putLE16(b + 4, g.Data2);
    sys::putLE16(b + 6, g.Data3);
    for (int i = 0; i < 8; ++i) b[8 + i] = g.Data4[i];
    return writeBytes(s, b, 16);
}
HRESULT readGuid(ISequentialStream* s, GUID& g) {
    std::uint8_t b[16];
    const HRESULT hr = readBytes(s, b, 16);
    if (FAILED(hr)) return hr;
    g.Data1 = sys::getLE32(b);
    g.Data2 = sys::getLE16(b + 4);
    g.Data3 = sys::getLE16(b + 6);
    for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
    return S_OK;
}

// Every property is fetched before the first byte goes out, so a failing getter leaves the stream
// untouched. A failure during the writes leaves a partial record; nothing here rewinds it.
HRESULT writeFont(ISequentialStream* s, IFont* font) {
    BSTR name = nullptr;
    CY size{};
    std::int16_t weight = 0, charset = 0;
    std::int32_t italic = 0, underline = 0, strike = 0;
    HRESULT hr = S_OK;
    if (FAILED(hr = font->get_Name(&name)) || FAILED(hr = font->get_Size(&size)) ||
        FAILED(hr = font->get_Weight(&weight)) || FAILED(hr = font->get_Charset(&charset)) ||
        FAILED(hr = font->get_Italic(&italic)) || FAILED(hr = font->get_Underline(&underline)) ||
        FAILED(hr = font->get_Strikethrough(&strike))) {
        // The name may already be allocated when a later getter fails, and no variant owns it yet.
        // SysFreeString accepts null, for the case where get_Name itself failed.
        SysFreeString(name);
        return hr;
    }
    Variant values[5];
    values[0].vt = VT_BSTR;
    values[0].bstrVal = name;  // owned by the variant now
    values[1].vt = VT_CY;
    values[1].cyVal = size;
    values[2] = Variant(weight);
    values[3] = Variant(charset);
    // Italic with strike-through gives 1 | 4 = 5; readFont takes the word apart with the same
    // masks.
    values[4] = Variant(static_cast<std::int16_t>((italic ? 1 : 0) | (underline ? 2 : 0) | (strike ? 4 : 0)));
    if (FAILED(hr = writeGuid(s, CLSID_StdFont))) return hr;
    for (const Variant& v : values)
        if (FAILED(hr = write_variant(s, v))) return hr;
    return S_OK;
}

HRESULT writePicture(ISequentialStream* s, IPicture* picture) {
    OLE_HANDLE handle = 0;
    SHORT type = 0;
    HRESULT hr = picture->get_Type(&type);
    if (FAILED(hr)) return hr;
    if (type != PICTYPE_BITMAP) return E_NOTIMPL;
    if (FAILED(hr = picture->get_Handle(&handle))) return hr;
    auto bitmap = gdi::objectAs<gdi::BitmapObject>(static_cast<gdi::Handle>(handle), gdi::OBJ_BITMAP);
    // A picture can borrow its bitmap, so the handle may no longer name one.
    if (!bitmap) return E_FAIL;
    gdi::Dib dib;
    if (!gdi::imageToDib(qimage(bitmap->image), 24, dib)) return E_FAIL;
    const std::vector<std::uint8_t> bytes = gdi::packedDib(dib);
    // The same limit as in readPicture, so a picture that is written is not refused for its size
    // on reading. It is tested before the first write, and it also keeps the length within 32
    // bits.
    if (bytes.size() > kMostDibBytes) return E_FAIL;
    std::uint8_t length[4];
    sys::putLE32(length, static_cast<std::uint32_t>(bytes.size()));
    if (FAILED(hr = writeGuid(s, CLSID_StdPicture)) || FAILED(hr = writeBytes(s, length, 4))) return hr;
    return writeBytes(s, bytes.data(), static_cast<ULONG>(bytes.size()));
}

HRESULT writeObject(ISequentialStream* s, IUnknown* object) {
    if (auto font = Ptr<IFont>::query(object, IID_IFont)) return writeFont(s, font.get());
    if (auto picture = Ptr<IPicture>::query(object, IID_IPicture)) return writePicture(s, picture.get());
    return E_NOTIMPL;
}

// The type is checked before the caller touches the union: an integer standing where the name
// belongs would otherwise be used as a string pointer.
HRESULT readTyped(ISequentialStream* s, VARTYPE vt, Variant& v) {
    const HRESULT hr = read_variant(s, v);
    if (FAILED(hr)) return hr;
    return v.vt == vt ? S_OK : STG_E_INVALIDHEADER;
}

HRESULT readFont(ISequentialStream* s, Variant& value) {
    Variant name, size, weight, charset, flags;
    HRESULT hr = S_OK;
    if (FAILED(hr = readTyped(s, VT_BSTR, name)) || FAILED(hr = readTyped(s, VT_CY, size)) ||
        FAILED(hr = readTyped(s, VT_I2, weight)) || FAILED(hr = readTyped(s, VT_I2, charset)) ||
        FAILED(hr = readTyped(s, VT_I2, flags)))
        return hr;
    // desc holds only a pointer to the characters, so this copy has to live until the font is
    // made.
    const std::u16string face(bstr_view(name.bstrVal));
    FONTDESC desc;
    desc.lpstrName = face.c_str();
    desc.cySize = size.cyVal;
    desc.sWeight = weight.iVal;
    desc.sCharset = charset.iVal;
    desc.fItalic = flags.iVal & 1;
    desc.fUnderline = (flags.iVal & 2) != 0;
    desc.fStrikethrough = (flags.iVal & 4) != 0;
    IDispatch* font = nullptr;
    if (FAILED(hr = OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&font)))) return hr;
    // The reference from the creation call passes to the variant without another AddRef. The
    // fields are set without clearing, so value must come in holding nothing that needs release.
    value.vt = VT_DISPATCH;
    value.pdispVal = font;
    return S_OK;
}

HRESULT readPicture(ISequentialStream* s, Variant& value) {
    std::uint8_t length[4];
    HRESULT hr = readBytes(s, length, 4);
    if (FAILED(hr)) return hr;
    const std::uint32_t size = sys::getLE32(length);
    if (size > kMostDibBytes) return STG_E_INVALIDHEADER;
    // In pieces: a damaged length runs into the stream's end before memory is spent.
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    // 10000 bytes arrive as 4096, 4096 and 1808. A length of zero skips the loop and leaves the
    // empty buffer to readPackedDib.
    for (std::uint32_t left = size; left > 0;) {
        const ULONG n = std::min<std::uint32_t>(left, sizeof chunk);
        if (FAILED(hr = readBytes(s, chunk, n))) return hr;
        bytes.insert(bytes.end(), chunk, chunk + n);
        left -= n;
    }
    gdi::Dib dib;
    if (!gdi::readPackedDib(bytes, dib)) return STG_E_INVALIDHEADER;
    const QImage image = gdi::dibToQImage(dib).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return STG_E_INVALIDHEADER;
    const gdi::Handle bitmap = gdi::CreateBitmap(image.width(), image.height(), 1, 32, nullptr);
    auto object = gdi::objectAs<gdi::BitmapObject>(bitmap, gdi::OBJ_BITMAP);
    if (!object) {
        gdi::DeleteObject(bitmap);
        return E_OUTOFMEMORY;
    }
    // The bitmap was created without pixels; the decoded image takes their place, with the size
    // and 32-bit depth given to CreateBitmap.
    qimage(object->image) = image;
    PICTDESC desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    IDispatch* picture = nullptr;
    // With own set to 1 the picture deletes the bitmap from here on. After a failure it is still
    // ours, hence the delete below.
    if (FAILED(hr = OleCreatePictureIndirect(&desc, IID_IPictureDisp, 1, reinterpret_cast<void**>(&picture)))) {
        gdi::DeleteObject(bitmap);
        return hr;
    }
    value.vt = VT_DISPATCH;
    value.pdispVal = picture;
    return S_OK;
}

HRESULT readObject(ISequentialStream* s, Variant& value) {
    GUID kind;
    const HRESULT hr = readGuid(s, kind);
    if (FAILED(hr)) return hr;
    if (kind == CLSID_StdFont) return readFont(s, value);
    if (kind == CLSID_StdPicture) return readPicture(s, value);
    // The length of an unknown body can't be told, so the stream stays just behind the identifier.
    return DISP_E_BADVARTYPE;
}

const ObjectStreamForm kForm{&writeObject, &readObject};

}  // namespace

const ObjectStreamForm* ole_object_stream_form() {
    return &kForm;
}

}  // namespace platform::com
