/*
 * Loads the built engine library, looks up its property functions by name and calls them through
 * plain function pointers. The fixture does the loading before each test, on top of the document
 * that DocumentTest provides. The tests then write to a clsProperty through an entry point and
 * read the fields back with the class's own getters, so both sides must agree on the object's
 * layout. The last test covers null properties and the floating-point status the calls leave
 * behind.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/sys/library.h"

namespace {

// The entry points as a C program finds them: by name in the built engine.
class PropertyEntryPoints : public DocumentTest {
protected:
    using GetRef = clsProperty* (*)(clsCoreDoc*, std::int32_t);
    using All = void (*)(clsProperty*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, std::int16_t, std::int16_t, std::int16_t, std::int32_t, std::int32_t,
                         std::int32_t, std::int32_t);
    using Rendering = void (*)(clsProperty*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t);
    using Bitmaps = void (*)(clsProperty*, std::int16_t, std::int16_t, std::int16_t);
    using Flags = void (*)(clsProperty*, std::int32_t, std::int32_t, std::int32_t, std::int32_t);

    // The base comes first because the tests use its document. A failed assertion here keeps the
    // test body from running, so no test calls through a null pointer.
    void SetUp() override {
        DocumentTest::SetUp();
        ASSERT_TRUE(engine.open(ORBEL_LIBRARY)) << engine.error();
        // A lookup by name does not check the signature, so each alias has to match its export by
        // hand.
        getRef = engine.function<GetRef>("GetRefPropPtr");
        all = engine.function<All>("SetPropAll");
        rendering = engine.function<Rendering>("SetPropRendering");
        bitmaps = engine.function<Bitmaps>("SetPropBitmaps");
        flags = engine.function<Flags>("SetPropFlags");
        ASSERT_TRUE(getRef && all && rendering && bitmaps && flags) << engine.error();
    }

    // The pointers below lead into this library and hold only while it stays loaded.
    platform::sys::NativeLibrary engine;
    GetRef getRef = nullptr;
    All all = nullptr;
    Rendering rendering = nullptr;
    Bitmaps bitmaps = nullptr;
    Flags flags = nullptr;
};

}  // namespace

TEST_F(PropertyEntryPoints, TheRegisteredPropertyOfAStyleOrNull) {
    clsProperty red(0x0000FF, 3, 1, 2, 0, 0, 0, clsPropertyFlags{});
    m_pDoc->GetReferenceProperties()->Set(42, &red);
    clsProperty* found = getRef(m_pDoc, 42);
    ASSERT_NE(found, nullptr);
    // The same address as the document's own entry, so a caller gets the registered property
    // itself and not a copy.
    EXPECT_EQ(found, m_pDoc->GetReferenceProperties()->Lookup(42));
    EXPECT_EQ(found->GetColor(), 0x0000FFu);
    EXPECT_EQ(getRef(m_pDoc, 43), nullptr);
    EXPECT_EQ(getRef(m_pDoc, 0), nullptr);
    EXPECT_EQ(getRef(nullptr, 42), nullptr);
}

TEST_F(PropertyEntryPoints, EachSetterStoresItsFields) {
    const std::int32_t step = GetVisScale(10);
    // There must be room between steps 10 and 11, so that step + 1 lies strictly between them and
    // shows which way each limit is rounded.
    ASSERT_LT(step + 1, GetVisScale(11));
    clsProperty p;
    // The style argument packs two values: 0x23 has line style 3 in its low four bits and fill
    // style 2 in the next four.
    rendering(&p, 0x004080FF, -7, step + 1, step + 1, 0x23, 0);
    EXPECT_EQ(p.GetPackedColor(), RGBToPackedColour(0x004080FF));
    EXPECT_EQ(p.GetLineThickness(), -7);
    EXPECT_EQ(p.GetMinScaleIndex(), 10);  // rounded down
    EXPECT_EQ(p.GetMaxScaleIndex(), 11);  // rounded up
    EXPECT_EQ(p.GetLineStyleOnly(), 3);
    EXPECT_EQ(p.GetFillStyle(), 2);
    EXPECT_FALSE(p.IsVisible());
    rendering(&p, 0, 1, 0, 0, 0x1FF, 7);  // scale 0 clears; bits above the fill style are not styles
    EXPECT_EQ(p.GetMinScaleIndex(), 0);
    EXPECT_EQ(p.GetMaxScaleIndex(), 0);
    EXPECT_EQ(p.GetLineStyle(), 0x1FF);
    EXPECT_TRUE(p.IsVisible());

    struct BitmapCase {
        std::int16_t node, nearNode, farNode;
        std::uint16_t wantNode, wantNear, wantFar;
    };
    // The cases share one property, so their order matters. The -1 in the second rejects the whole
    // call and leaves 1, 2, 3 from the first; node 0 in the third clears all three, ignoring 4 and
    // 8.
    for (const BitmapCase& c : {BitmapCase{1, 2, 3, 1, 2, 3}, BitmapCase{5, 6, -1, 1, 2, 3}, BitmapCase{0, 4, 8, 0, 0, 0}}) {
        bitmaps(&p, c.node, c.nearNode, c.farNode);
        EXPECT_EQ(p.GetNodeBitmap(), c.wantNode);
        EXPECT_EQ(p.GetNearNodeBitmap(), c.wantNear);
        EXPECT_EQ(p.GetFarNodeBitmap(), c.wantFar);
    }
    EXPECT_FALSE(p.IsReference());  // the bitmap numbers stay off the reference bit

    struct FlagCase {
        std::int32_t hitable, selectable, locked, snap;
    };
    // Any non-zero value sets a flag, including -1 and 2, and the last case shows that 0 takes it
    // off again.
    for (const FlagCase& c : {FlagCase{1, 0, 1, 0}, FlagCase{0, -1, 0, 2}, FlagCase{0, 0, 0, 0}}) {
        flags(&p, c.hitable, c.selectable, c.locked, c.snap);
        EXPECT_EQ(p.IsHitable(), c.hitable != 0);
        EXPECT_EQ(p.IsSelectable(), c.selectable != 0);
        EXPECT_EQ(p.IsLocked(), c.locked != 0);
        EXPECT_EQ(p.IsSnapRequired(), c.snap != 0);
        EXPECT_EQ(p.GetLineStyle(), 0x1FF);
    }
}

TEST_F(PropertyEntryPoints, AllOnAReferenceLeavesColourAndThicknessAlone) {
    clsProperty plain;
    all(&plain, 0x00FFFFFF, 9, 0, 0, 0x35, 1, 3, 2, 1, 0, 1, 1, 1);
    EXPECT_EQ(plain.GetColor(), 0x00FFFFFFu);
    EXPECT_EQ(plain.GetLineThickness(), 9);

    clsProperty reference(0x00050007u);
    // Read before the call, so the comparison needs no assumption about what a reference holds in
    // these fields.
    const std::uint16_t colourBefore = reference.GetPackedColor();
    const std::int16_t thicknessBefore = reference.GetLineThickness();
    // The limits are exact scale steps this time, so rounding leaves them at 20 and 30.
    all(&reference, 0x00FFFFFF, 9, GetVisScale(20), GetVisScale(30), 0x35, 0, 3, 2, 1, 0, 1, 1, 1);
    EXPECT_EQ(reference.GetPackedColor(), colourBefore);
    EXPECT_EQ(reference.GetLineThickness(), thicknessBefore);
    EXPECT_TRUE(reference.IsReference());
    EXPECT_EQ(reference.GetReference(), 0x00050007u);
    for (const clsProperty* p : {&plain, &reference}) {
        EXPECT_EQ(p->GetLineStyleOnly(), 5);
        EXPECT_EQ(p->GetFillStyle(), 3);
        EXPECT_EQ(p->GetNodeBitmap(), 3);
        EXPECT_EQ(p->GetNearNodeBitmap(), 2);
        EXPECT_EQ(p->GetFarNodeBitmap(), 1);
        EXPECT_FALSE(p->IsHitable());
        EXPECT_TRUE(p->IsSelectable());
        EXPECT_TRUE(p->IsLocked());
        EXPECT_TRUE(p->IsSnapRequired());
    }
    EXPECT_FALSE(reference.IsVisible());
    EXPECT_EQ(reference.GetMinScaleIndex(), 20);
    EXPECT_EQ(reference.GetMaxScaleIndex(), 30);
}

TEST_F(PropertyEntryPoints, ANullPropertyIsLeftAndTheFloatingPointStatusCleared) {
    // Raised by hand so that the clear status checked below must come from the call. The status
    // belongs to the thread, so the test sees what the library did to it.
    std::feraiseexcept(FE_DIVBYZERO | FE_INEXACT);
    all(nullptr, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    std::feraiseexcept(FE_OVERFLOW);
    rendering(nullptr, 1, 1, 1, 1, 1, 1);
    bitmaps(nullptr, 1, 1, 1);
    flags(nullptr, 1, 1, 1, 1);
    // Nothing is registered under 1, so the lookup takes its null path before the status is
    // checked.
    EXPECT_EQ(getRef(m_pDoc, 1), nullptr);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}
