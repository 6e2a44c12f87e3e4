// Helpers shared by the object-model tests: points on the millimetre grid, point and
// bounds comparisons, the point-limit guard, the compaction queue, and packed streams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/objects/GENPLIST.h"
#include "core/objects/PACKCOORD.h"
#include "core/objects/PLHOLDER.h"
#include "core/objects/tests/random_walk.h"
#include "core/view/COREAPP.h"
#include "orbel/DRECT.h"

inline constexpr double NUL = UNASSIGNED_DOUBLE;

// ---- Points and bounds ----

// A point on the millimetre grid, so that rounding to precision 3 keeps it as it is.
inline clsDPoint P(double xmm, double ymm, double z = UNASSIGNED_DOUBLE) {
    return clsDPoint(xmm * 1000, ymm * 1000, z);
}

// The list's points as its iterator yields them.
inline std::vector<clsDPoint> PointsOf(const clsPointList* list) {
    std::vector<clsDPoint> out;
    clsPointIterator it = list->GetIterator();
    clsDPoint p;
    while (it.Next(&p) == PL_DONE) out.push_back(p);
    return out;
}

// The list holds exactly these points, x and y compared exactly.
inline ::testing::AssertionResult SamePoints(const clsPointList* list, const std::vector<clsDPoint>& expected) {
    const auto got = PointsOf(list);
    if (got.size() != expected.size())
        return ::testing::AssertionFailure() << "count " << got.size() << " instead of " << expected.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].x != expected[i].x || got[i].y != expected[i].y)
            return ::testing::AssertionFailure() << "point " << i << " is (" << got[i].x << ", " << got[i].y
                                                 << ") instead of (" << expected[i].x << ", " << expected[i].y << ")";
    return ::testing::AssertionSuccess();
}

inline void ExpectBounds(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.MinX(), x);
    EXPECT_DOUBLE_EQ(r.MinY(), y);
    EXPECT_DOUBLE_EQ(r.Width(), w);
    EXPECT_DOUBLE_EQ(r.Height(), h);
}

inline void ExpectSameRect(const Rectangle& a, const Rectangle& b) {
    ExpectBounds(a, b.MinX(), b.MinY(), b.Width(), b.Height());
}

// ---- Point limit and compaction queue ----

// Lowers the generic list's point limit for one test, so that the change into a big list
// shows without a billion points; the previous limit comes back at the end of the scope.
class PointLimit {
public:
    explicit PointLimit(double limit) : m_previous(clsGenericPointList::SetPointLimit(limit)) {}
    ~PointLimit() { clsGenericPointList::SetPointLimit(m_previous); }
    PointLimit(const PointLimit&) = delete;
    PointLimit& operator=(const PointLimit&) = delete;
    double Previous() const { return m_previous; }

private:
    double m_previous;
};

inline clsCompactionQueue& Queue() { return GetCoreApp()->GetCompactionQueue(); }

// Compacts whatever earlier code left in the queue.
struct QueueDrain {
    QueueDrain() {
        while (Queue().CompactOldest() == PL_DONE) {}
    }
};

// Point-list tests start with the core application up and its queue empty, and end with
// the standard point-array allocator.
class PointListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(GetCoreApp(), nullptr);
        ASSERT_EQ(Queue().GetCount(), 0);
    }
    void TearDown() override { SetPointArrayAllocator(nullptr); }

    // A holder whose list is a generic list of these points.
    static void MakeGeneric(clsPointListHolder& holder, const std::vector<clsDPoint>& points) {
        holder.Create(0, nullptr);
        holder.GetMutableList()->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false);
    }
    // A free-standing generic list of these points.
    static std::unique_ptr<clsGenericPointList> Generic(const std::vector<clsDPoint>& points) {
        auto list = std::make_unique<clsGenericPointList>();
        list->AddPoints(static_cast<std::int32_t>(points.size()), points.data(), false);
        return list;
    }
};

// ---- Packed streams ----

using Bytes = std::vector<std::uint8_t>;

struct StreamDeleter {
    void operator()(std::uint8_t* p) const { FreePackedStream(p); }
};
using Stream = std::unique_ptr<std::uint8_t, StreamDeleter>;

inline Stream Encode(const std::vector<clsDPoint>& points) {
    return Stream(EncodeCoordinateStream(points.data(), static_cast<std::int32_t>(points.size())));
}

inline Bytes BytesOf(const Stream& s) { return Bytes(s.get(), s.get() + PackedStreamBlockSize(s.get())); }

// Bytes from hexadecimal digit pairs; spaces between pairs are ignored.
inline Bytes Hex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

