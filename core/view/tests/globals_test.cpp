#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/objects/PROPERTY.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"

TEST(CoreGlobals, TwoSettingsOthersReadZeroAndAreIgnored) {
    EXPECT_EQ(GetCoreGlobal(ReferenceReportMode), 0);
    SetCoreGlobal(0, 2);
    SetCoreGlobal(1, -5);
    SetCoreGlobal(2, 9);
    SetCoreGlobal(-1, 9);
    EXPECT_EQ(GetCoreGlobal(0), 2);
    EXPECT_EQ(GetCoreGlobal(1), -5);
    EXPECT_EQ(GetCoreGlobal(2), 0);
    EXPECT_EQ(GetCoreGlobal(-1), 0);
    SetCoreGlobal(0, 0);
    SetCoreGlobal(1, 0);
}

TEST(CoreGlobals, TypeNamesOfTheDrawnObjectClasses) {
    struct Case { std::int32_t id; const char* name; };
    const Case cases[] = {
        {0x50000, "Drawn-Object"}, {0x60000, "Feature"},        {0xA0000, "Polyline"},
        {0xB0000, "Symbol"},       {0x120000, "Raster"},        {0x3E0000, "Text"},
        {0x510000, "Annotation"},  {0x520000, "Circular-Arc"},  {0x530000, "Lineal-Feature"},
        {0x910000, "User-Object"}, {0x940000, "NT-Polygon"},
        // Dimensions and the obsolete circle have no name.
        {0x290000, "<Unknown>"},   {0x900000, "<Unknown>"},     {0x440000, "<Unknown>"},
        {0, "<Unknown>"},          {0x50001, "<Unknown>"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::string(DrawnObjectTypeName(c.id)), c.name) << std::hex << c.id;
}

TEST(CoreApp, ClassDefaultPropertiesByClassAndSet) {
    clsCoreApp* app = GetCoreApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetClassProperty(0xA0000, 3), nullptr);

    clsProperty locked;
    locked.SetLocked(true);
    app->SetClassProperty(0xA0000, 3, locked);
    locked.SetLocked(false);  // the table keeps its own copy
    ASSERT_NE(app->GetClassProperty(0xA0000, 3), nullptr);
    EXPECT_TRUE(app->GetClassProperty(0xA0000, 3)->IsLocked());
    EXPECT_EQ(app->GetClassProperty(0xA0000, 2), nullptr);
    EXPECT_EQ(app->GetClassProperty(0x60000, 3), nullptr);

    app->SetClassProperty(0xA0000, 3, locked);  // replaces
    EXPECT_FALSE(app->GetClassProperty(0xA0000, 3)->IsLocked());
}

TEST(CoreApp, CurrentDocumentHelpersWithoutADocument) {
    ASSERT_EQ(GetCurrentDoc(), nullptr);
    EXPECT_EQ(AddFeatureToCurrentDoc(nullptr, 0), -1);
    AddPendingToCurrentDoc(nullptr);
    EXPECT_EQ(TryFindFeatureInCurrentDoc(1, 1, nullptr), nullptr);
    EXPECT_EQ(TryFindFeatureInCurrentDoc(1, 1), nullptr);
}
