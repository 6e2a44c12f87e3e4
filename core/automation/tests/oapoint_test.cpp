#include <gtest/gtest.h>

#include "core/automation/OAPOINT.h"

namespace {

// Sets the unit factor for one test and puts the previous one back.
struct UnitFactorScope {
    explicit UnitFactorScope(double factor) : previous(GetUnitFactor()) { SetUnitFactor(factor); }
    ~UnitFactorScope() { SetUnitFactor(previous); }
    double previous;
};

// A point object of a component whose getters fail from the given member on.
struct FailingPoint final : IMapPoint {
    int failFrom = 0;  // 0 X, 1 Y, 2 Z
    HRESULT QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Answer(int member, double* value) const {
        *value = 7.0;
        return member >= failFrom ? E_FAIL : S_OK;
    }
    HRESULT get_X(double* value) override { return Answer(0, value); }
    HRESULT put_X(double) override { return E_NOTIMPL; }
    HRESULT get_Y(double* value) override { return Answer(1, value); }
    HRESULT put_Y(double) override { return E_NOTIMPL; }
    HRESULT get_Z(double* value) override { return Answer(2, value); }
    HRESULT put_Z(double) override { return E_NOTIMPL; }
};

}  // namespace

TEST(MapPoint, MembersAnswerInterfaceUnitsAndANullOrdinateUnscaled) {
    EXPECT_EQ(GetUnitFactor(), 1000.0);
    IMapPoint* point = NewMapPoint(clsDPoint(2500.0, -4000.0, UNASSIGNED_DOUBLE, 5));
    ASSERT_NE(point, nullptr);
    double x = 0, y = 0, z = 0;
    EXPECT_EQ(point->get_X(&x), S_OK);
    EXPECT_EQ(point->get_Y(&y), S_OK);
    EXPECT_EQ(point->get_Z(&z), S_OK);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, -4.0);
    EXPECT_EQ(z, UNASSIGNED_DOUBLE);
    EXPECT_EQ(point->get_X(nullptr), E_POINTER);

    // A put is in interface units; the reader hands back interface units at precision 3.
    EXPECT_EQ(point->put_Z(0.25), S_OK);
    EXPECT_EQ(point->put_X(UNASSIGNED_DOUBLE), S_OK);
    clsDPoint read(-1.0, -1.0);
    ASSERT_TRUE(MapPointToPoint(point, &read));
    EXPECT_EQ(read.x, UNASSIGNED_DOUBLE);
    EXPECT_EQ(read.y, -4.0);
    EXPECT_EQ(read.z, 0.25);
    EXPECT_EQ(read.precision, DEFAULT_PRECISION);

    void* other = &other;
    EXPECT_EQ(point->QueryInterface(IID_IMapRectangle, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(point->Release(), 0u);
}

TEST(MapPoint, ReadersLeaveTheOutputAloneOnAFailedRead) {
    clsDPoint out(-1.0, -2.0);
    EXPECT_FALSE(MapPointToPoint(nullptr, &out));
    for (int failFrom : {0, 1, 2}) {
        FailingPoint failing;
        failing.failFrom = failFrom;
        EXPECT_FALSE(MapPointToPoint(&failing, &out)) << failFrom;
        EXPECT_EQ(out.x, -1.0) << failFrom;
        EXPECT_EQ(out.y, -2.0) << failFrom;
    }
    Rectangle r(1.0, 2.0, 3.0, 4.0);
    EXPECT_FALSE(MapRectangleToRectangle(nullptr, &r));
    EXPECT_EQ(r.MinX(), 1.0);
    EXPECT_EQ(r.Height(), 4.0);
}

TEST(MapRectangle, MembersFollowTheUnitFactor) {
    const UnitFactorScope metres(1e6);
    IMapRectangle* rectangle = NewMapRectangle(Rectangle(1e6, 2e6, 3e6, 4e6));
    ASSERT_NE(rectangle, nullptr);
    double left = 0, bottom = 0, width = 0, height = 0;
    EXPECT_EQ(rectangle->get_Left(&left), S_OK);
    EXPECT_EQ(rectangle->get_Bottom(&bottom), S_OK);
    EXPECT_EQ(rectangle->get_Width(&width), S_OK);
    EXPECT_EQ(rectangle->get_Height(&height), S_OK);
    EXPECT_EQ(left, 1.0);
    EXPECT_EQ(bottom, 2.0);
    EXPECT_EQ(width, 3.0);
    EXPECT_EQ(height, 4.0);

    EXPECT_EQ(rectangle->put_Width(10.0), S_OK);
    EXPECT_EQ(rectangle->get_Width(&width), S_OK);
    EXPECT_EQ(width, 10.0);
    Rectangle read;
    ASSERT_TRUE(MapRectangleToRectangle(rectangle, &read));
    EXPECT_EQ(read.MinX(), 1.0);
    EXPECT_EQ(read.MinY(), 2.0);
    EXPECT_EQ(read.Width(), 10.0);
    EXPECT_EQ(read.Height(), 4.0);
    EXPECT_EQ(rectangle->Release(), 0u);
}
