// Running out of memory in each place that reports it: the box names the unit by its path in
// the repository and the operation gives its neutral answer. The program's allocator fails
// the allocation a test asks for, on the test's thread only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/GK.h"
#include "modules/DATUMSHIFT/LAMBERT.h"
#include "modules/DATUMSHIFT/OTM.h"
#include "modules/DATUMSHIFT/STEREOG.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/tests/reader_testing.h"
#include "modules/structread/tests/structread_testing.h"
#include "platform/testing/testing.h"

namespace {

// A plain int with a constant initial value needs no constructor, so operator new can read it
// during the earliest allocations of the program.
thread_local int t_failAt = 0;  // the allocation to fail, counted from 1; 0: none

}  // namespace

// Every plain form is replaced, so that whatever a library allocates one way and frees another
// meets the same allocator.
void* operator new(std::size_t size) {
    // With 2 the first call counts down to 1 and goes on, the second reaches 0 and throws. The
    // counter then rests at 0, so later allocations succeed, among them those needed to show the
    // message box.
    if (t_failAt > 0 && --t_failAt == 0) throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Going through the single-object form counts an array allocation once, not twice.
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // The throwing form does the counting, so a nothrow request can be the one that fails. The
        // exception must be caught here, since leaving a noexcept function would end the program.
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Memory from each form above comes from malloc, so each delete hands it to free; the sized forms
// have no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace datumshift;

namespace {

// Fails the next allocation but `skip`.
void FailAllocation(int skip = 0) { t_failAt = skip + 1; }

// Disarms the counter before anything else: if the tested call never allocated, the pending
// failure would otherwise strike the string copied here. With no box shown it answers an empty
// string, and the comparison reports that.
std::string LastBox() {
    t_failAt = 0;
    auto& boxes = platform::testing::scriptedPrompter().boxes();
    return boxes.empty() ? std::string() : boxes.back().text;
}

}  // namespace

TEST(TransformOutOfMemory, EachPlaceSaysWhereAndAnswersNothing) {
    auto& prompter = platform::testing::scriptedPrompter();
    const std::string oom = "Out of memory when construction a transform object - ";
    // One answer for each of the six failures provoked below; a further provoked box needs the
    // count raised.
    for (int i = 0; i < 6; ++i) prompter.expect(platform::ui::IDOK);

    // Arming comes directly before the call under test, because whatever allocates next on this
    // thread takes the failure.
    FailAllocation();
    EXPECT_EQ(clsEllipsoidFactory::Instance().Create("GRS80"), nullptr);
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/ELLIPSOID.cpp");

    FailAllocation();
    EXPECT_EQ(clsTransformFactory::Instance().Create("UTM"), nullptr);
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/FACTORY.cpp");

    // Built while the counter is at rest, so it is a complete transform to copy and to invert
    // from.
    TransformPtr tm(clsTransformFactory::Instance().Create("TransverseMercator"));
    tm->SetParameters(new clsTmParameterSet(500000, 0, 0.05, 0, 0.9996, "GRS80"));
    FailAllocation();
    EXPECT_EQ(clsTransformFactory::Instance().Copy(*tm), nullptr);
    // The two literals join into one text with nothing between NO_MEMORY and the path, unlike the
    // messages built from oom.
    EXPECT_EQ(LastBox(), "NO_MEMORY" "modules/DATUMSHIFT/FACTORY.cpp");

    // The object is made, its parameter set is not: a copy without parameters.
    FailAllocation(1);
    TransformPtr bare(clsTransformFactory::Instance().Copy(*tm));
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/TM.cpp");
    ASSERT_TRUE(bare);
    EXPECT_EQ(static_cast<clsTransverseMercator&>(*bare).GetParameters(), nullptr);

    FailAllocation();
    // The transform has its parameters, so the zero point can come from the failed allocation
    // alone.
    GridPoint none = tm->Inverse({500000, 5e6});
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/TM.cpp");
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);

    std::string path = structread_testing::writeFile("t.cfg", "Begin PROJECTION TM\n SCALEFACTOR = 1\nEnd\n");
    auto reader = datumshift_testing::NewReader();
    ASSERT_EQ(reader->Open(path.c_str()), S_OK);
    std::int32_t type = 0;
    // Stepping on to the section's line happens before arming, so the failure falls inside
    // TmReader and not in the file reader's own work.
    reader->MoveNext(&type);
    FailAllocation();
    EXPECT_FALSE(TmReader(*reader));
    // The section reader names itself in its box, not its path in the repository.
    EXPECT_EQ(LastBox(), "TM Reader - Out of memory exception");
}

TEST(TransformOutOfMemory, EachProjectionSaysWhereAndAnswersNothing) {
    auto& prompter = platform::testing::scriptedPrompter();
    const std::string oom = "Out of memory when construction a transform object - ";
    auto otm = [] {
        auto* r = new clsOtmParameters;
        // The record gets an ellipsoid made for it; without one the transform would have no
        // constants to work from.
        r->SetEllipsoid(clsEllipsoidFactory::Instance().Create("GRS80"));
        r->CentralLatitude = 0.7, r->Phi1 = 0.6, r->Phi2 = 0.8, r->Lambda1 = 1.7, r->Lambda2 = 1.6;
        r->ScaleFactor = 1;
        return static_cast<clsTransformParameters*>(r);
    };
    struct Case {
        const char* type;
        // A function rather than a finished record, because a transform takes over the record it
        // is given and each needs a fresh one.
        std::function<clsTransformParameters*()> record;
        const char* unit;
        const char* section;  // the reader's section body
        std::function<bool(structread::IStructuredFileReader&)> read;
        // Kept apart from unit since the wording differs: three readers name themselves, the IOTM
        // one shows the same text as its unit box.
        std::string readerBox;
    };
    const Case cases[] = {
        {"GaussKruger", [] { return new clsGaussKrugerParameters("GRS80", 0, 0, 0, 0, 1); }, "GK.cpp",
         " SCALEFACTOR = 1\n", [](auto& r) { return ReadGaussKrugerSection(r) != nullptr; },
         "GK Reader - Out of memory exception"},
        {"2PLambertInverse", [] { return new clsLambertParameters("GRS80", 0, 0, 0.8, 0.7, 0); }, "LAMBERT.cpp",
         " PHI1 = 0.8\n", [](auto& r) { return ReadLambertSection(r) != nullptr; },
         "2PLamb Reader - Out of memory exception"},
        {"Stereographic",
         [] { return new clsStereographicParameterSet("GRS80", 1, 1, 1, 1, 1, 1, 1, 1, 1, 6e6); }, "STEREOG.cpp",
         " N = 1\n", [](auto& r) { return StereographicReader(r) != nullptr; },
         "Stereographic Reader - Out of memory exception"},
        {"IOTM", otm, "OTM.cpp", " PHI1 = 0.8\n", [](auto& r) { return OtmReader(r) != nullptr; },
         oom + "modules/DATUMSHIFT/OTM.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string unitBox = oom + "modules/DATUMSHIFT/" + c.unit;
        // Three boxes a case: from the copy, from Inverse and from the section reader.
        for (int i = 0; i < 3; ++i) prompter.expect(platform::ui::IDOK);
        TransformPtr t(clsTransformFactory::Instance().Create(c.type));
        t->SetParameters(c.record());
        // The copy is made, its record is not.
        FailAllocation(1);
        TransformPtr bare(clsTransformFactory::Instance().Copy(*t));
        EXPECT_EQ(LastBox(), unitBox);
        ASSERT_TRUE(bare);
        // The copy without a record still answers calls, with the zero point.
        EXPECT_EQ(bare->Forward({0.7, 0.1}).x, 0.0);

        FailAllocation();
        // Here t still has its record, which sets this zero apart from the one the bare copy gave.
        GridPoint none = t->Inverse({0.7, 0.1});
        EXPECT_EQ(LastBox(), unitBox);
        EXPECT_EQ(none.x, 0.0);
        EXPECT_EQ(none.y, 0.0);

        std::string path = structread_testing::writeFile("p.cfg", std::string("Begin PROJECTION P\n") + c.section + "End\n");
        auto reader = datumshift_testing::NewReader();
        ASSERT_EQ(reader->Open(path.c_str()), S_OK);
        std::int32_t type = 0;
        // As in the test above, the reader must stand on the section before the failure is armed.
        reader->MoveNext(&type);
        FailAllocation();
        EXPECT_FALSE(c.read(*reader));
        EXPECT_EQ(LastBox(), c.readerBox);
    }
}
