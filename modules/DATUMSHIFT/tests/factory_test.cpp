// The transform factory: type names without case in table order, the names of classes the
// library does not have, copies by exact class that outlive their originals, and its boxes.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "modules/DATUMSHIFT/CHAIN.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using datumshift_testing::Radians;

namespace {

clsTransformFactory& Factory() { return clsTransformFactory::Instance(); }

}  // namespace

TEST(TransformFactory, CreatesByTypeNameInAnyCase) {
    struct Case {
        const char* name;
        const std::type_info& type;
        const char* named = "";  // the name it starts with
    };
    const Case cases[] = {
        {"TRANSVERSEMERCATOR", typeid(clsTransverseMercator)},
        {"TransverseMercator", typeid(clsTransverseMercator)},
        {"itransversemercator", typeid(clsITransverseMercator)},
        {"Utm", typeid(clsUTM)},
        {"chain", typeid(clsChain)},
        {"DatumToDatum", typeid(clsDatumToDatum)},
        {"GeographicToGeocentric", typeid(clsGeographicToGeocentric)},
        {"GEOCENTRICTOGEOGRAPHIC", typeid(clsGeocentricToGeographic), "GeocentricToGeographic"},
    };
    for (const Case& c : cases) {
        TransformPtr t(Factory().Create(c.name, 3));
        ASSERT_TRUE(t) << c.name;
        EXPECT_TRUE(typeid(*t) == c.type) << c.name;
        EXPECT_EQ(t->GetName(), c.named) << c.name;
    }
    TransformPtr chain(Factory().Create("chain", 3));
    EXPECT_EQ(static_cast<clsChain&>(*chain).GetMemberCount(), 3);
    EXPECT_EQ(static_cast<clsChain&>(*chain).GetFillCount(), 0);
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}

TEST(TransformFactory, NamesItCannotMakeAreNotSupported) {
    auto& prompter = platform::testing::scriptedPrompter();
    // Outside the table, and rows whose classes the library does not have yet.
    for (const char* name : {"WGS84TOOSGB", "GAUSSKRUGER", "iotm", "2PLambertForward", "STEREOGRAPHIC", "RSTRANSFORM",
                             "SPC", ""}) {
        prompter.expect(platform::ui::IDOK);
        EXPECT_EQ(Factory().Create(name), nullptr) << name;
        EXPECT_EQ(prompter.boxes().back().text, std::string("The transformation, ") + name + ", is not supported.");
        EXPECT_EQ(prompter.boxes().back().caption, "DATUMSHIFT");
        EXPECT_EQ(prompter.boxes().back().style(), 48u);
    }
    Factory().Destroy(nullptr);
}

TEST(TransformFactory, CopiesAreIndependentAndChainsAreNotCopied) {
    auto& prompter = platform::testing::scriptedPrompter();
    const GridPoint geo{Radians(51), Radians(1)};

    TransformPtr tm(Factory().Create("TransverseMercator"));
    tm->SetName("OSGB");
    tm->SetParameters(new clsTmParameterSet(400000, -100000, Radians(-2), Radians(49), 0.9996012717, "AIRY"));
    const GridPoint expected = tm->Forward(geo);
    TransformPtr copy(Factory().Copy(*tm));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(typeid(*copy) == typeid(clsTransverseMercator));
    EXPECT_EQ(copy->GetName(), "OSGB");
    const auto& copied = static_cast<clsTransverseMercator&>(*copy);
    EXPECT_NE(copied.GetParameters(), static_cast<clsTransverseMercator&>(*tm).GetParameters());
    EXPECT_NE(copied.GetParameters()->GetEllipsoid(),
              static_cast<clsTransverseMercator&>(*tm).GetParameters()->GetEllipsoid());
    tm.reset();
    GridPoint again = copy->Forward(geo);
    EXPECT_EQ(again.x, expected.x);
    EXPECT_EQ(again.y, expected.y);

    // A zone copies its inner transform too.
    TransformPtr utm(Factory().Create("UTM"));
    clsUTMParameterSet zone("GRS80", 0, 31, 0);
    utm->SetParameters(&zone);
    const GridPoint grid = utm->Forward(geo);
    TransformPtr utmCopy(Factory().Copy(*utm));
    ASSERT_TRUE(utmCopy);
    EXPECT_TRUE(typeid(*utmCopy) == typeid(clsUTM));
    EXPECT_NE(static_cast<clsUTM&>(*utmCopy).GetInner(), static_cast<clsUTM&>(*utm).GetInner());
    utm.reset();
    EXPECT_EQ(utmCopy->Forward(geo).x, grid.x);
    EXPECT_EQ(utmCopy->Forward(geo).y, grid.y);

    TransformPtr itm(Factory().Create("ITransverseMercator"));
    TransformPtr itmCopy(Factory().Copy(*itm));  // without parameters: none to copy
    ASSERT_TRUE(itmCopy);
    EXPECT_EQ(static_cast<clsITransverseMercator&>(*itmCopy).GetParameters(), nullptr);

    TransformPtr chain(Factory().Create("CHAIN", 1));
    prompter.expect(platform::ui::IDOK);
    EXPECT_EQ(Factory().Copy(*chain), nullptr);
    EXPECT_EQ(prompter.boxes().back().text, "The requested transformation is not supported.");
    EXPECT_EQ(prompter.boxes().back().caption, "DATUMSHIFT");
}
