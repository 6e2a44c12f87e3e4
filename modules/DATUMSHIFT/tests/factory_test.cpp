// The transform factory: type names without case in table order, the names of classes the
// library does not have, copies by exact class that outlive their originals, and its boxes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

#include "modules/DATUMSHIFT/CHAIN.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/GK.h"
#include "modules/DATUMSHIFT/LAMBERT.h"
#include "modules/DATUMSHIFT/OTM.h"
#include "modules/DATUMSHIFT/SPC.h"
#include "modules/DATUMSHIFT/STEREOG.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/tests/datumshift_testing.h"
#include "platform/testing/testing.h"

using namespace datumshift;
using datumshift_testing::Radians;

namespace {

// The tests go through the one shared factory. What Create and Copy return is held in a
// TransformPtr, which releases it, so the tests never delete a transform themselves.
clsTransformFactory& Factory() { return clsTransformFactory::Instance(); }

}  // namespace

TEST(TransformFactory, CreatesByTypeNameInAnyCase) {
    struct Case {
        const char* name;
        const std::type_info& type;
        // Rows that leave this out expect an empty name. Only the GEOCENTRICTOGEOGRAPHIC row sets
        // it, and it expects the mixed-case spelling whatever case was asked for.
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
        {"GaussKruger", typeid(clsGaussKruger)},
        {"IGAUSSKRUGER", typeid(clsIGaussKruger)},
        {"otm", typeid(clsOTMForward)},
        {"IOTM", typeid(clsOTMReverse)},
        {"2PLambertForward", typeid(cls2PLambertForward)},
        {"2PLAMBERTINVERSE", typeid(cls2PLambertInverse)},
        {"Stereographic", typeid(clsStereographic)},
        {"ISTEREOGRAPHIC", typeid(clsInverseStereographic)},
        {"spc", typeid(clsSPC)},
        {"SPCTransverseMercator", typeid(clsSPCTransverseMercator)},
        {"SPCITransverseMercator", typeid(clsSPCITransverseMercator)},
        {"SPCLambertConformalConic", typeid(clsSPCLambertConformalConic)},
        {"SPCILambertConformalConic", typeid(clsSPCILambertConformalConic)},
    };
    for (const Case& c : cases) {
        // The 3 is the member count a chain needs. The other types are created with it as well and
        // must still come out as their own class.
        TransformPtr t(Factory().Create(c.name, 3));
        ASSERT_TRUE(t) << c.name;
        // typeid of the dereferenced pointer gives the dynamic class, so an object of a class
        // derived from the expected one fails here, where a dynamic_cast would accept it.
        EXPECT_TRUE(typeid(*t) == c.type) << c.name;
        EXPECT_EQ(t->GetName(), c.named) << c.name;
    }
    TransformPtr chain(Factory().Create("chain", 3));
    // The count given at creation sets the places in the chain, not its contents: three members,
    // none filled yet.
    EXPECT_EQ(static_cast<clsChain&>(*chain).GetMemberCount(), 3);
    EXPECT_EQ(static_cast<clsChain&>(*chain).GetFillCount(), 0);
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}

TEST(TransformFactory, NamesItCannotMakeAreNotSupported) {
    auto& prompter = platform::testing::scriptedPrompter();
    // Outside the table, and rows whose classes the library does not have yet.
    for (const char* name : {"WGS84TOOSGB", "RSTRANSFORM", "SPCTM", ""}) {
        // Only the answer is queued, because the text varies with the name. It is read from the
        // newest box afterwards, for example "The transformation, SPCTM, is not supported." The
        // list grows with each pass, hence back().
        prompter.expect(platform::ui::IDOK);
        EXPECT_EQ(Factory().Create(name), nullptr) << name;
        EXPECT_EQ(prompter.boxes().back().text, std::string("The transformation, ") + name + ", is not supported.");
        EXPECT_EQ(prompter.boxes().back().caption, "DATUMSHIFT");
        EXPECT_EQ(prompter.boxes().back().style(), 48u);
    }
    // Destroying null is allowed and raises no box; none is queued for it.
    Factory().Destroy(nullptr);
}

TEST(TransformFactory, CopiesAreIndependentAndChainsAreNotCopied) {
    auto& prompter = platform::testing::scriptedPrompter();
    const GridPoint geo{Radians(51), Radians(1)};

    TransformPtr tm(Factory().Create("TransverseMercator"));
    tm->SetName("OSGB");
    // The transform takes over the record made with new, so nothing here deletes it.
    tm->SetParameters(new clsTmParameterSet(400000, -100000, Radians(-2), Radians(49), 0.9996012717, "AIRY"));
    // The answer is taken while the original lives. The copy is later compared with EXPECT_EQ and
    // no tolerance, because the same constants put through the same arithmetic give the same bits.
    const GridPoint expected = tm->Forward(geo);
    TransformPtr copy(Factory().Copy(*tm));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(typeid(*copy) == typeid(clsTransverseMercator));
    EXPECT_EQ(copy->GetName(), "OSGB");
    const auto& copied = static_cast<clsTransverseMercator&>(*copy);
    // Both the record and the ellipsoid inside it must be new objects. Either one shared would be
    // left dangling when the original is released below.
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
    // The zone's record is a local passed by address, unlike the heap record given to the
    // transverse Mercator above, so the UTM transform must not take ownership of it.
    utm->SetParameters(&zone);
    const GridPoint grid = utm->Forward(geo);
    TransformPtr utmCopy(Factory().Copy(*utm));
    ASSERT_TRUE(utmCopy);
    EXPECT_TRUE(typeid(*utmCopy) == typeid(clsUTM));
    // UTM does its work through an inner transform. If the copy pointed at the original's, the
    // Forward calls after the reset would use a destroyed object.
    EXPECT_NE(static_cast<clsUTM&>(*utmCopy).GetInner(), static_cast<clsUTM&>(*utm).GetInner());
    utm.reset();
    EXPECT_EQ(utmCopy->Forward(geo).x, grid.x);
    EXPECT_EQ(utmCopy->Forward(geo).y, grid.y);

    TransformPtr itm(Factory().Create("ITransverseMercator"));
    TransformPtr itmCopy(Factory().Copy(*itm));  // without parameters: none to copy
    ASSERT_TRUE(itmCopy);
    EXPECT_EQ(static_cast<clsITransverseMercator&>(*itmCopy).GetParameters(), nullptr);

    TransformPtr chain(Factory().Create("CHAIN", 1));
    // A chain cannot be copied: the caller gets null and one box, and this text, unlike that of
    // Create, does not name the type. Code that copies an arbitrary transform must therefore check
    // for null.
    prompter.expect(platform::ui::IDOK);
    EXPECT_EQ(Factory().Copy(*chain), nullptr);
    EXPECT_EQ(prompter.boxes().back().text, "The requested transformation is not supported.");
    EXPECT_EQ(prompter.boxes().back().caption, "DATUMSHIFT");
}

// Every projection copies its record and constants: the copy answers as the original did,
// after the original is gone.
TEST(TransformFactory, ProjectionCopiesOutliveTheirOriginals) {
    auto spc = [] {
        clsSPCParameterSet set;
        const double lambert[] = {2, 2000000, 432000, 29000000, 31000000, 0.99995, 0.62, 0, 0, 3.2, 0.1, 0.03, 0};
        // The loop runs to kSpcValueCount, so the list above must have at least that many entries,
        // in the order of the record's indices.
        for (int i = 0; i < kSpcValueCount; ++i) set.m_dValues[i] = lambert[i];
        return set;
    };
    struct Case {
        const char* type;
        // A function and not a pointer, because the transform takes ownership: each case builds a
        // fresh record only when it runs, and no two transforms can share one.
        std::function<clsTransformParameters*()> record;
        GridPoint point;
    };
    // Points are in the units each type takes in: latitude and longitude in radians for the
    // forward types, easting and northing in metres for the inverse ones. The IGaussKruger easting
    // 3571000, for instance, lies 71 km east of the central meridian, whose easting is 3500000.
    const Case cases[] = {
        {"GaussKruger", [] { return new clsGaussKrugerParameters("BESSEL", 3500000, 0, Radians(9), 0, 1); },
         {Radians(50), Radians(10)}},
        {"IGaussKruger", [] { return new clsGaussKrugerParameters("BESSEL", 3500000, 0, Radians(9), 0, 1); },
         {3571000, 5541000}},
        {"2PLambertForward",
         [] { return new clsLambertParameters("GRS80", 600000, 200000, Radians(49), Radians(44), Radians(3)); },
         {Radians(46), Radians(4)}},
        {"2PLambertInverse",
         [] { return new clsLambertParameters("GRS80", 600000, 200000, Radians(49), Radians(44), Radians(3)); },
         {650000, 250000}},
        {"Stereographic",
         [] {
             return new clsStereographicParameterSet("BESSEL", Radians(52), Radians(5), Radians(51.9), Radians(5),
                                                     0.9999, 155000, 463000, 1.0005, 0.003, 6382644);
         },
         {Radians(52.5), Radians(5.5)}},
        {"IStereographic",
         [] {
             return new clsStereographicParameterSet("BESSEL", Radians(52), Radians(5), Radians(51.9), Radians(5),
                                                     0.9999, 155000, 463000, 1.0005, 0.003, 6382644);
         },
         {160000, 470000}},
        {"OTM",
         [] {
             auto* r = new clsOtmParameters;
             r->SetEllipsoid(clsEllipsoidFactory::Instance().Create("CLARKE1866"));
             r->FalseEasting = 1e6, r->FalseNorthing = 1e5, r->CentralLatitude = Radians(40);
             r->Phi1 = Radians(38), r->Phi2 = Radians(42), r->Lambda1 = Radians(100), r->Lambda2 = Radians(95);
             r->ScaleFactor = 0.9996;
             return r;
         },
         {Radians(40.5), Radians(-97)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TransformPtr original(Factory().Create(c.type));
        original->SetParameters(c.record());
        const GridPoint expected = original->Forward(c.point);
        TransformPtr copy(Factory().Copy(*original));
        ASSERT_TRUE(copy);
        EXPECT_TRUE(typeid(*copy) == typeid(*original));
        // From here on only the copy is left, so a record or constant still held through the
        // original would show up in the comparisons below.
        original.reset();
        EXPECT_EQ(copy->Forward(c.point).x, expected.x);
        EXPECT_EQ(copy->Forward(c.point).y, expected.y);
        // The copy's partner takes the point back.
        EXPECT_NEAR(copy->Inverse(expected).x, c.point.x, 1e-2);
        // The tolerance takes the unit of the point. For the inverse types 1e-2 is a centimetre;
        // for the forward types it is 0.01 rad, about 0.57 degrees, enough to tell that the
        // partner was set up with the same projection.
        EXPECT_NEAR(copy->Inverse(expected).y, c.point.y, 1e-2);
        // A Gauss-Krüger transform without parameters answers zero, so equal results alone could
        // come from two transforms that were never set up. A nonzero easting rules that out.
        EXPECT_NE(expected.x, 0.0);
    }
    TransformPtr zone(Factory().Create("SPC"));
    clsSPCParameterSet set = spc();
    // As with UTM, the record is a local passed by address and stays the test's own.
    zone->SetParameters(&set);
    const GridPoint geo{Radians(40), Radians(-120)};
    const GridPoint grid = zone->Forward(geo);
    TransformPtr zoneCopy(Factory().Copy(*zone));
    ASSERT_TRUE(zoneCopy);
    // The zone computes through a working transform chosen from its record. The copy needs its
    // own, since the original's goes with it at the reset below.
    EXPECT_NE(static_cast<clsSPC&>(*zoneCopy).GetWorking(), static_cast<clsSPC&>(*zone).GetWorking());
    zone.reset();
    EXPECT_EQ(zoneCopy->Forward(geo).x, grid.x);
    EXPECT_EQ(zoneCopy->Forward(geo).y, grid.y);
    // Creating, copying and using all of these must raise no box.
    EXPECT_TRUE(platform::testing::scriptedPrompter().boxes().empty());
}
