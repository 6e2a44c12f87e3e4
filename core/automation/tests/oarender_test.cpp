/*
 * Writes through an automation face and reads the engine object under it, or the other way round,
 * for a transform, a property and a core view. The faces come from New functions over objects the
 * test itself owns, and their references are adopted so that they are released when the test ends.
 * DetachRenderService cuts a face off from its object: from then on the transform answers E_FAIL,
 * the property and the view answer E_INVALID_OBJECT, and the object keeps its last values.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/objects/PROPERTY.h"
#include "core/view/COREVIEW.h"
#include "orbel/DXFORM.h"
#include "platform/com/object.h"

namespace {

template <class T>
platform::com::Ptr<T> Adopt(T* object) {
    return platform::com::Ptr<T>::adopt(object);
}

}  // namespace

TEST(MapTransform, TurnsInterfaceUnitsIntoDeviceUnitsUntilDetached) {
    const clsTransform device(1e-3, 0, 0, -1e-3, 5, 200);  // a pixel a millimetre, y down
    EXPECT_EQ(NewMapTransform(nullptr, 1.0), nullptr);
    auto transform = Adopt(NewMapTransform(&device, 2500));
    ASSERT_TRUE(transform);
    // Traced through the factor and the matrix: 10.5 * 1000 * 1e-3 + 5 = 15.5 across, and 20 *
    // 1000 * -1e-3 + 200 = 180 down.
    double x = 10.5, y = 20;  // millimetres at the unit factor 1000
    ASSERT_EQ(transform->Transform(&x, &y), S_OK);
    EXPECT_DOUBLE_EQ(x, 15.5);  // unrounded
    EXPECT_DOUBLE_EQ(y, 180);
    double scale = 0;
    ASSERT_EQ(transform->get_Scale(&scale), S_OK);
    EXPECT_DOUBLE_EQ(scale, 2500);
    EXPECT_EQ(transform->Transform(nullptr, &y), E_POINTER);

    DetachRenderService(transform.get());
    // New values, to show that a failed call leaves its arguments as they were.
    x = 1;
    y = 2;
    EXPECT_EQ(transform->Transform(&x, &y), E_FAIL);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(transform->get_Scale(&scale), E_FAIL);
}

TEST(MapProperty, ActsOnThePropertyInPlace) {
    EXPECT_EQ(NewMapProperty(nullptr), nullptr);
    clsProperty property(0x4080C0, 3, 1, 5, 0, 0, 0, clsPropertyFlags{});
    auto face = Adopt(NewMapProperty(&property));
    ASSERT_TRUE(face);
    std::uint32_t colour = 0;
    ASSERT_EQ(face->get_Color(&colour), S_OK);
    EXPECT_EQ(colour, 0x4080C0u);
    std::int16_t style = 0;
    face->get_LineStyle(&style);
    // Line style and fill style share one number, line + 16 * fill: 1 and 5 read as 81, and the
    // 114 put below splits into 2 and 7.
    EXPECT_EQ(style, 1 + 16 * 5);

    face->put_Color(0x0000F0);
    face->put_LineStyle(static_cast<std::int16_t>(2 + 16 * 7));
    face->put_LineThickness(9);
    face->put_Visible(0);
    face->put_FillForeColorTransparent(-1);
    EXPECT_EQ(property.GetColor(), 0x0000F0u);
    EXPECT_EQ(property.GetLineStyleOnly(), 2);
    EXPECT_EQ(property.GetFillStyle(), 7);
    EXPECT_EQ(property.GetLineThickness(), 9);
    EXPECT_FALSE(property.IsVisible());
    EXPECT_TRUE(IsTransparentColour(property.GetPackedFillForeColor()));

    VARIANT_BOOL symbols = 0;
    face->get_UseForSymbols(&symbols);
    EXPECT_EQ(symbols, -1);
    // Turning symbols off sets the top byte to FF and keeps the colour, so 0x0000F0 reads as
    // 0xFF0000F0.
    face->put_UseForSymbols(0);
    EXPECT_FALSE(property.IsColourOpaque());
    face->get_Color(&colour);
    EXPECT_EQ(colour, 0xFF0000F0u);

    // A reference keeps its style ID where colour and thickness would be.
    clsProperty reference(0x00050007u);
    auto referenced = Adopt(NewMapProperty(&reference));
    referenced->put_Color(0x00FF00);
    referenced->put_LineThickness(4);
    EXPECT_EQ(reference.GetReference(), 0x00050007u);

    DetachRenderService(face.get());
    EXPECT_EQ(face->put_LineThickness(1), E_INVALID_OBJECT);
    EXPECT_EQ(face->get_Color(&colour), E_INVALID_OBJECT);
    // The 1 put after detaching did not arrive.
    EXPECT_EQ(property.GetLineThickness(), 9);
}

TEST(MapView, IsBoundToACoreViewByIdentity) {
    clsCoreView core;
    clsCoreView* view = &core;
    auto face = Adopt(NewMapView(view));
    std::int32_t id = 0;
    ASSERT_EQ(face->get_ID(&id), S_OK);
    EXPECT_EQ(id, LiveViewID(view));
    EXPECT_EQ(MapViewTarget(face.get()), view);

    auto unbound = Adopt(NewMapView());
    EXPECT_EQ(unbound->get_ID(&id), E_INVALID_OBJECT);
    // An unbound face can be bound later; get_ID tells the two states apart.
    EXPECT_TRUE(SetMapViewTarget(unbound.get(), view));
    EXPECT_EQ(unbound->get_ID(&id), S_OK);

    // Objects not made here are left alone.
    auto point = Adopt(NewMapPoint(clsDPoint(1, 2)));
    EXPECT_FALSE(SetMapViewTarget(point.get(), view));
    EXPECT_EQ(MapViewTarget(point.get()), nullptr);
    DetachRenderService(point.get());
    DetachRenderService(nullptr);

    DetachRenderService(face.get());
    EXPECT_EQ(MapViewTarget(face.get()), nullptr);
    EXPECT_EQ(face->get_ID(&id), E_INVALID_OBJECT);
}
