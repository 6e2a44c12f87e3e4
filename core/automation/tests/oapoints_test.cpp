// MapPoints: the collection over a point-list holder, who owns the holder, and how the
// engine knows one of its own collections from any other object.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/tests/points_testing.h"
#include "core/objects/PLHOLDER.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"

namespace oapointstest {
namespace {

namespace com = platform::com;

const clsDPoint P1(1000, 2000, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
const clsDPoint P2(3000, 4000, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
const clsDPoint P3(5000, -6000, 7000, DEFAULT_PRECISION);

std::int32_t LateCount(IMapPoints* points) {
    points->AddRef();
    const com::Late late(com::Ptr<com::IDispatch>::adopt(points));
    return late.get("Count").lVal;
}

}  // namespace

TEST(MapPoints, CountsItsHoldersListAndFreesOnlyAHolderItOwns) {
    const com::Ptr<IMapPoints> owned = pointstest::OwnedPoints({P1, P2, P3});
    ASSERT_TRUE(owned);
    std::int32_t count = -1;
    EXPECT_EQ(owned->get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(LateCount(owned.get()), 3);
    EXPECT_EQ(owned->get_Count(nullptr), E_POINTER);

    // A feature's geometry stays its owner's: the holder outlives the collection and still
    // works (a second delete would show under ASan).
    clsPointListHolder geometry;
    ASSERT_EQ(geometry.Create(2, std::vector<clsDPoint>{P1, P2}.data()), PL_DONE);
    IMapPoints* shown = NewMapPoints(&geometry, false);
    ASSERT_NE(shown, nullptr);
    clsPointListHolder* behind = nullptr;
    ASSERT_TRUE(GetPointListOfMapPoints(shown, &behind));
    EXPECT_EQ(behind, &geometry);
    ASSERT_EQ(geometry.GetMutableList()->Append(P3), PL_DONE);
    EXPECT_EQ(LateCount(shown), 3) << "a live view of the list";
    shown->Release();
    EXPECT_EQ(pointstest::PointsOf(geometry).size(), 3u);
}

TEST(MapPoints, WithoutAHolderEveryMemberIsAnInvalidObject) {
    IMapPoints* empty = NewMapPoints(nullptr, true);
    ASSERT_NE(empty, nullptr);
    std::int32_t count = -1;
    EXPECT_EQ(empty->get_Count(&count), E_INVALID_OBJECT);
    EXPECT_EQ(count, -1);
    const com::Ptr<com::IErrorInfo> info = com::take_error_info();
    ASSERT_TRUE(info);
    BSTR text = nullptr;
    info->GetDescription(&text);
    EXPECT_EQ(com::bstr_to_utf8(text), "Invalid object");
    com::SysFreeString(text);

    // It is still one of the engine's, with no holder behind it.
    clsPointListHolder sentinel;
    clsPointListHolder* behind = &sentinel;
    EXPECT_TRUE(GetPointListOfMapPoints(empty, &behind));
    EXPECT_EQ(behind, nullptr);
    empty->Release();
}

TEST(MapPoints, OnlyTheEnginesOwnCollectionsGiveTheirList) {
    const com::Ptr<IMapPoints> ours = pointstest::OwnedPoints({P1});
    clsPointListHolder sentinel;
    clsPointListHolder* behind = &sentinel;
    EXPECT_FALSE(GetPointListOfMapPoints(nullptr, &behind));
    EXPECT_FALSE(GetPointListOfMapPoints(ours.get(), nullptr));
    pointstest::ForeignPoints foreign;
    EXPECT_FALSE(GetPointListOfMapPoints(&foreign, &behind)) << "a client's collection";
    EXPECT_EQ(behind, &sentinel) << "the output untouched";
    EXPECT_EQ(foreign.refs, 1u) << "no reference kept";

    ASSERT_TRUE(GetPointListOfMapPoints(ours.get(), &behind));
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(pointstest::PointsOf(*behind), std::vector<clsDPoint>{P1});
}

}  // namespace oapointstest
