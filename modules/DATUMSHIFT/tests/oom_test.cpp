// Running out of memory in each place that reports it: the box names the unit by its path in
// the repository and the operation gives its neutral answer. The program's allocator fails
// the allocation a test asks for, on the test's thread only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/TM.h"
#include "modules/DATUMSHIFT/UTM.h"
#include "modules/DATUMSHIFT/tests/reader_testing.h"
#include "modules/structread/tests/structread_testing.h"
#include "platform/testing/testing.h"

namespace {

thread_local int t_failAt = 0;  // the allocation to fail, counted from 1; 0: none

}  // namespace

// Every plain form is replaced, so that whatever a library allocates one way and frees another
// meets the same allocator.
void* operator new(std::size_t size) {
    if (t_failAt > 0 && --t_failAt == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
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

std::string LastBox() {
    t_failAt = 0;
    auto& boxes = platform::testing::scriptedPrompter().boxes();
    return boxes.empty() ? std::string() : boxes.back().text;
}

}  // namespace

TEST(TransformOutOfMemory, EachPlaceSaysWhereAndAnswersNothing) {
    auto& prompter = platform::testing::scriptedPrompter();
    const std::string oom = "Out of memory when construction a transform object - ";
    for (int i = 0; i < 6; ++i) prompter.expect(platform::ui::IDOK);

    FailAllocation();
    EXPECT_EQ(clsEllipsoidFactory::Instance().Create("GRS80"), nullptr);
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/ELLIPSOID.cpp");

    FailAllocation();
    EXPECT_EQ(clsTransformFactory::Instance().Create("UTM"), nullptr);
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/FACTORY.cpp");

    TransformPtr tm(clsTransformFactory::Instance().Create("TransverseMercator"));
    tm->SetParameters(new clsTmParameterSet(500000, 0, 0.05, 0, 0.9996, "GRS80"));
    FailAllocation();
    EXPECT_EQ(clsTransformFactory::Instance().Copy(*tm), nullptr);
    EXPECT_EQ(LastBox(), "NO_MEMORY" "modules/DATUMSHIFT/FACTORY.cpp");

    // The object is made, its parameter set is not: a copy without parameters.
    FailAllocation(1);
    TransformPtr bare(clsTransformFactory::Instance().Copy(*tm));
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/TM.cpp");
    ASSERT_TRUE(bare);
    EXPECT_EQ(static_cast<clsTransverseMercator&>(*bare).GetParameters(), nullptr);

    FailAllocation();
    GridPoint none = tm->Inverse({500000, 5e6});
    EXPECT_EQ(LastBox(), oom + "modules/DATUMSHIFT/TM.cpp");
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);

    std::string path = structread_testing::writeFile("t.cfg", "Begin PROJECTION TM\n SCALEFACTOR = 1\nEnd\n");
    auto reader = datumshift_testing::NewReader();
    ASSERT_EQ(reader->Open(path.c_str()), S_OK);
    std::int32_t type = 0;
    reader->MoveNext(&type);
    FailAllocation();
    EXPECT_FALSE(TmReader(*reader));
    EXPECT_EQ(LastBox(), "TM Reader - Out of memory exception");
}
