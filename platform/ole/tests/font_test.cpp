// Fonts over platform/gdi fonts: made from a description, the handle and its height, clones,
// equality, the dispatch face.
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/ole/font.h"

using namespace platform::com;
namespace gdi = platform::gdi;

namespace ole_font_test {

// The character set 1 differs from FONTDESC's default 0, so reading it back shows that it was
// carried over. The check is an EXPECT because gtest's fatal assertions need a function returning
// void; callers test the pointer themselves.
Ptr<IFont> helv12() {
    FONTDESC desc;
    desc.lpstrName = u"Helv";
    desc.cySize.int64 = 12 * 10000;
    desc.sWeight = 400;
    desc.sCharset = 1;
    Ptr<IFont> font;
    EXPECT_EQ(OleCreateFontIndirect(&desc, IID_IFont, font.put_void()), S_OK);
    return font;
}

TEST(OleFont, MadeFromADescriptionDrawsThroughTheFaceMapping) {
    Ptr<IFont> font = helv12();
    ASSERT_TRUE(font);
    BStr name = BStr::adopt(nullptr);
    BSTR raw = nullptr;
    ASSERT_EQ(font->get_Name(&raw), S_OK);
    // get_Name gives a string that the caller must free; adopting it leaves that to name.
    name = BStr::adopt(raw);
    EXPECT_EQ(name.utf8(), "Helv");
    std::int16_t charset = 0;
    EXPECT_EQ(font->get_Charset(&charset), S_OK);
    EXPECT_EQ(charset, 1);

    HFONT h = 0;
    ASSERT_EQ(font->get_hFont(&h), S_OK);
    ASSERT_NE(h, 0);
    gdi::LogFont lf;
    ASSERT_TRUE(gdi::GetObject(h, lf));
    // 12 points are 12 * 96 / 72 = 16 pixels. GDI takes a negative height as the character height,
    // without the internal leading.
    EXPECT_EQ(lf.lfHeight, -16) << "12 points at 96 dots per inch";
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(gdi::mapFace(lf.lfFaceName, lf.lfPitchAndFamily), gdi::FontFamily::Sans);
    HFONT again = 0;
    font->get_hFont(&again);
    EXPECT_EQ(again, h) << "one handle while nothing changes";

    // A change drops the handle; a handle kept with AddRefHfont survives it.
    ASSERT_EQ(font->AddRefHfont(h), S_OK);
    ASSERT_EQ(font->put_Bold(1), S_OK);
    // After put_Bold the font no longer uses this handle itself; only the AddRefHfont above keeps
    // it alive.
    EXPECT_TRUE(gdi::fontObjectOf(h)) << "kept";
    HFONT bold = 0;
    ASSERT_EQ(font->get_hFont(&bold), S_OK);
    EXPECT_NE(bold, h);
    ASSERT_TRUE(gdi::GetObject(bold, lf));
    EXPECT_EQ(lf.lfWeight, 700);
    // This lets go of the last hold, so the handle is deleted, and a second release finds nothing
    // to let go of.
    EXPECT_EQ(font->ReleaseHfont(h), S_OK);
    EXPECT_FALSE(gdi::fontObjectOf(h)) << "deleted once let go";
    EXPECT_EQ(font->ReleaseHfont(h), E_INVALIDARG);

    // The ratio replaces the display's dots per inch: 1 logical unit per HIMETRIC.
    ASSERT_EQ(font->SetRatio(1, 1), S_OK);
    HFONT scaled = 0;
    ASSERT_EQ(font->get_hFont(&scaled), S_OK);
    ASSERT_TRUE(gdi::GetObject(scaled, lf));
    // 12 / 72 inch * 2540 = 423.33, rounded to 423.
    EXPECT_EQ(lf.lfHeight, -423) << "12 pt = 423.33 HIMETRIC";
    EXPECT_EQ(font->SetRatio(0, 1), E_INVALIDARG);
}

TEST(OleFont, CloneIsEqualUntilChangedAndIndependent) {
    Ptr<IFont> font = helv12();
    Ptr<IFont> copy;
    ASSERT_EQ(font->Clone(copy.put()), S_OK);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), font.get());
    // Two objects with separate pointers are equal by their descriptions. S_FALSE is a success
    // code too, so the tests compare the exact value and not just SUCCEEDED.
    EXPECT_EQ(font->IsEqual(copy.get()), S_OK);
    ASSERT_EQ(copy->put_Italic(1), S_OK);
    EXPECT_EQ(font->IsEqual(copy.get()), S_FALSE);
    // Starts at 1 so that the 0 expected below must come from the getter.
    std::int32_t italic = 1;
    font->get_Italic(&italic);
    EXPECT_EQ(italic, 0) << "the original is not touched";
    EXPECT_EQ(font->Clone(nullptr), E_POINTER);
    EXPECT_EQ(font->IsEqual(nullptr), E_POINTER);
}

TEST(OleFont, DescriptionErrorsAndDefaults) {
    FONTDESC bad;
    bad.cbSizeofstruct = 3;
    // A pointer that is not null, so the null check shows that the failing call cleared it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(OleCreateFontIndirect(&bad, IID_IFont, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(OleCreateFontIndirect(nullptr, IID_IFont, nullptr), E_POINTER);
    const IID other{0x12345678, 0, 0, {}};
    EXPECT_EQ(OleCreateFontIndirect(nullptr, other, &out), E_NOINTERFACE);

    Ptr<IFont> font;
    ASSERT_EQ(OleCreateFontIndirect(nullptr, IID_IFont, font.put_void()), S_OK);
    CY size{};
    font->get_Size(&size);
    // 8 points in currency units, 8 * 10000.
    EXPECT_EQ(size.int64, 80000);
    EXPECT_EQ(font->put_Name(nullptr), E_INVALIDARG);
    // One ten-thousandth of a point below zero, the negative size nearest to the limit.
    CY negative{-1};
    EXPECT_EQ(font->put_Size(negative), E_INVALIDARG);
}

TEST(OleFont, DispatchFaceReadsAndWritesTheProperties) {
    Ptr<IFont> font = helv12();
    auto disp = Ptr<IFontDisp>::query(font.get(), IID_IFontDisp);
    ASSERT_TRUE(disp);
    // Both identifiers must lead to the same dispatch pointer.
    EXPECT_EQ(Ptr<IDispatch>::query(font.get(), IID_IDispatch).get(), static_cast<IDispatch*>(disp.get()));

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    Variant size;
    ASSERT_EQ(disp->Invoke(DISPID_FONT_SIZE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &size, nullptr, nullptr), S_OK);
    ASSERT_EQ(size.vt, VT_CY);
    EXPECT_EQ(size.cyVal.int64, 120000);

    Variant bold(true);
    // By the IDispatch convention a property put passes its new value as an argument named
    // DISPID_PROPERTYPUT, hence one argument and one name.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&bold, &named, 1, 1};
    ASSERT_EQ(disp->Invoke(DISPID_FONT_BOLD, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
    std::int16_t weight = 0;
    // Read through IFont to show that both interfaces work on the same state: bold true became
    // weight 700.
    font->get_Weight(&weight);
    EXPECT_EQ(weight, 700);
    Variant read;
    ASSERT_EQ(disp->Invoke(DISPID_FONT_BOLD, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &read, nullptr, nullptr), S_OK);
    EXPECT_EQ(read.vt, VT_BOOL);
    // VARIANT_TRUE is -1, so a plain 1 in the variant would fail here.
    EXPECT_EQ(read.boolVal, VARIANT_TRUE);
}

}  // namespace ole_font_test
