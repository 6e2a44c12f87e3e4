// Fonts and pictures in the property stream: round trips, and damaged values refused.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/persist.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ole/font.h"
#include "platform/ole/objectstream.h"
#include "platform/ole/picture.h"

using namespace platform::com;
namespace gdi = platform::gdi;

namespace ole_objectstream_test {

// A variant holding its own reference to the object.
Variant dispatchValue(IDispatch* object) {
    Variant value;
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    // Storing the raw pointer counts nothing, so the variant's reference is added here, apart from
    // the one the caller's Ptr holds.
    object->AddRef();
    return value;
}

// Writes the value and reads it back from the same stream with the same object form. The result of
// the read goes to the caller when asked for; otherwise it must be S_OK.
Variant roundTrip(const VARIANT& value, HRESULT* readResult = nullptr) {
    auto stream = MemStream::make();
    EXPECT_EQ(write_variant(stream.get(), value, ole_object_stream_form()), S_OK);
    // Writing leaves the position behind the last byte, so without the rewind the read would find
    // no data.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    Variant back;
    const HRESULT hr = read_variant(stream.get(), back, ole_object_stream_form());
    if (readResult) *readResult = hr;
    else EXPECT_EQ(hr, S_OK);
    return back;
}

TEST(OleObjectStream, FontTravelsAsItsDescription) {
    FONTDESC desc;
    desc.lpstrName = u"Arial";
    // A currency amount counts ten-thousandths, so 95000 is a size of 9.5 points.
    desc.cySize.int64 = 95000;
    desc.sWeight = 700;
    desc.sCharset = 1;
    desc.fItalic = 1;
    Ptr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    Variant value = dispatchValue(font.get());
    Variant back = roundTrip(value);
    ASSERT_EQ(back.vt, VT_DISPATCH);
    // The read must build a new font, so the comparison below goes through IFont and cannot
    // succeed by pointer identity.
    EXPECT_NE(back.pdispVal, font.get());
    auto a = Ptr<IFont>::query(font.get(), IID_IFont);
    auto b = Ptr<IFont>::query(back.pdispVal, IID_IFont);
    ASSERT_TRUE(b);
    EXPECT_EQ(a->IsEqual(b.get()), S_OK);

    // Without the form, objects are not written.
    auto plain = MemStream::make();
    EXPECT_EQ(write_variant(plain.get(), value), E_NOTIMPL);
}

TEST(OleObjectStream, PictureTravelsAsItsBitmap) {
    // One 0x00RRGGBB value per pixel, row by row: red and green, then blue and white. The checks
    // at (0, 0) and (1, 1) read the first and the last.
    const std::uint32_t pixels[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF};
    const gdi::Handle bitmap = gdi::CreateBitmap(2, 2, 1, 32, pixels);
    PICTDESC desc;
    desc.picType = PICTYPE_BITMAP;
    desc.bmp.hbitmap = bitmap;
    Ptr<IPictureDisp> picture;
    // The picture owns the bitmap from here, so the test never deletes it.
    ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, 1, picture.put_void()), S_OK);
    Variant value = dispatchValue(picture.get());
    Variant back = roundTrip(value);
    ASSERT_EQ(back.vt, VT_DISPATCH);
    auto copy = Ptr<IPicture>::query(back.pdispVal, IID_IPicture);
    ASSERT_TRUE(copy);
    OLE_HANDLE handle = 0;
    copy->get_Handle(&handle);
    EXPECT_NE(static_cast<gdi::Handle>(handle), bitmap) << "a bitmap of its own";
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle old = dc->SelectObject(static_cast<gdi::Handle>(handle));
    EXPECT_EQ(dc->GetPixel(0, 0), gdi::RGB(255, 0, 0));
    EXPECT_EQ(dc->GetPixel(1, 1), gdi::RGB(255, 255, 255));
    // The picture still owns this bitmap, so it is taken out of the device context before either
    // of them goes.
    dc->SelectObject(old);
}

TEST(OleObjectStream, DamagedValuesAreRefused) {
    FONTDESC desc;
    Ptr<IFontDisp> font;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void()), S_OK);
    Variant value = dispatchValue(font.get());
    auto stream = MemStream::make();
    ASSERT_EQ(write_variant(stream.get(), value, ole_object_stream_form()), S_OK);
    // The undamaged bytes are kept aside, and each case spoils a fresh copy.
    const std::vector<std::uint8_t> good = stream->bytes();
    struct Case {
        const char* name;
        // The type takes bytes 0 and 1 and the class the next 16, so a cut at 10 and a change at 5
        // both fall in the class. The last offset adds up to 53 and is counted for the default
        // FONTDESC written above.
        std::size_t cut;  // bytes kept; 0 for the whole
        std::size_t at;   // a byte changed
        std::uint8_t to;
    } cases[] = {
        {"cut in the class", 10, 0, 0},
        {"cut in the name", 24, 0, 0},
        {"unknown class", 0, 5, 0x77},
        {"size of another type", 0, 2 + 16 + 2 + 4 + 2 * 14 + 1, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        // Zero switches a kind of damage off, so a case either shortens the stream or changes one
        // byte.
        if (c.cut) bytes.resize(c.cut);
        if (c.at) bytes[c.at] = c.to;
        auto damaged = MemStream::make(std::make_shared<std::vector<std::uint8_t>>(bytes));
        Variant back;
        EXPECT_TRUE(FAILED(read_variant(damaged.get(), back, ole_object_stream_form()))) << c.name;
        // A refused read must also leave the variant empty, so that its owner has no half-read
        // object to release.
        EXPECT_EQ(back.vt, VT_EMPTY) << c.name;
    }
}

}  // namespace ole_objectstream_test
