/*
 * Checks when a progress reporter announces a percentage, using handlers that copy what they hear
 * into a vector. A percentage comes from base + position * span / total, and is announced when it
 * differs from the last one computed and does not exceed 100. Handlers are attached before
 * Restart, because Restart itself announces the base. One helper drives the reporter step by step
 * and pairs percentages with positions; the other tests move the position directly or listen
 * through a second reporter.
 */
#include "core/storage/PROGRESS.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Records every percentage a reporter announces.
struct Listener {
    std::vector<std::int16_t> heard;
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        // The code is checked before the cast, since only a progress notice is known to carry a
        // 16-bit percentage. The context is the Listener pointer given to AddHandler.
        if (code == PROGRESS_NOTICE) static_cast<Listener*>(context)->heard.push_back(*static_cast<std::int16_t*>(parameter));
    }
};

// One step at a time; the position at which each percentage was heard.
std::vector<std::pair<std::int32_t, std::int16_t>> StepThrough(std::int32_t total, std::int32_t base, std::int32_t span,
                                                               std::int32_t steps) {
    clsProgressReporter reporter;
    Listener listener;
    reporter.AddHandler(&listener, &Listener::Hear);
    std::vector<std::pair<std::int32_t, std::int16_t>> out;
    // Emptying the list after each call ties a percentage to the position that caused it; without
    // that, older entries would be paired again with later positions.
    auto take = [&](std::int32_t at) {
        for (std::int16_t p : listener.heard) out.emplace_back(at, p);
        listener.heard.clear();
    };
    reporter.Restart(total, base, span);
    take(0);
    for (std::int32_t i = 1; i <= steps; ++i) {
        // Step returns the position held before it advances, so the first call gives 0.
        EXPECT_EQ(reporter.Step(), i - 1);
        take(i);
    }
    return out;
}

}  // namespace

TEST(ProgressReporter, ReportsEachNewPercentageOfItsRange) {
    using Heard = std::vector<std::pair<std::int32_t, std::int16_t>>;
    struct Case {
        std::string name;
        std::int32_t total, base, span, steps;
        Heard expected;
    };
    // 200 steps over a span of 25 make 8 steps a percent: 76 arrives at step 8 and 100 at step
    // 200. The 75 at position 0 comes from Restart.
    Heard quarter{{0, 75}};
    for (std::int32_t p = 76; p <= 100; ++p) quarter.emplace_back((p - 75) * 8, static_cast<std::int16_t>(p));
    // A span of 20 over 100 steps gains one percent every 5 steps, so 100 is reached at step 50
    // and the remaining steps must stay silent.
    Heard over{{0, 90}};
    for (std::int32_t p = 91; p <= 100; ++p) over.emplace_back((p - 90) * 5, static_cast<std::int16_t>(p));
    const Case cases[] = {
        {"75 to 100 over 200 steps: 76 first at step 8", 200, 75, 25, 200, quarter},
        {"no total: nothing at all", 0, 0, 100, 50, {}},
        {"90 with a span of 20: nothing past 100", 100, 90, 20, 100, over},
        {"one step a percent", 10, 0, 10, 10, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7},
                                                {8, 8}, {9, 9}, {10, 10}}},
    };
    for (const Case& c : cases) EXPECT_EQ(StepThrough(c.total, c.base, c.span, c.steps), c.expected) << c.name;
}

TEST(ProgressReporter, PositionsAndRestarts) {
    clsProgressReporter reporter(100, 0, 100);
    Listener listener;
    reporter.AddHandler(&listener, &Listener::Hear);
    EXPECT_TRUE(listener.heard.empty());  // building reports nothing
    EXPECT_EQ(reporter.SetPosition(40), 40);
    EXPECT_EQ(reporter.SetPosition(40), 40);
    EXPECT_EQ(reporter.SetPosition(40), 40);
    EXPECT_EQ(listener.heard, (std::vector<std::int16_t>{40}));  // the same value once
    reporter.SetPosition(150);  // 150 per cent: computed, kept, not reported
    EXPECT_EQ(reporter.GetLastPercent(), 150);
    // 40 is heard a second time because the last percentage is now 150, so it counts as a change.
    reporter.SetPosition(40);
    EXPECT_EQ(listener.heard, (std::vector<std::int16_t>{40, 40}));
    reporter.Restart(100, 0, 100);  // a restart reports its base again
    EXPECT_EQ(listener.heard.back(), 0);
    EXPECT_EQ(reporter.GetPosition(), 0);
    reporter.RemoveHandler(&listener);
    reporter.SetPosition(99);
    // The three entries are 40, 40 and 0; a handler still attached would have added 99.
    EXPECT_EQ(listener.heard.size(), 3u);
}

TEST(ProgressReporter, CountsPastTwentyOneMillionSteps) {
    // 100 x 25,000,000 does not fit 32 bits; every percentage must still come in order.
    const std::int32_t total = 25'000'000;
    clsProgressReporter reporter;
    Listener listener;
    reporter.AddHandler(&listener, &Listener::Hear);
    reporter.Restart(total, 0, 100);
    // Each stride of 250,000 is exactly one percent of the total, running from 86 to 100. At the
    // first stop the product is already 2,150,000,000, above the signed 32-bit maximum of
    // 2,147,483,647.
    for (std::int32_t at = 21'500'000; at <= total; at += 250'000) reporter.SetPosition(at);
    std::vector<std::int16_t> expected{0};
    for (std::int16_t p = 86; p <= 100; ++p) expected.push_back(p);
    EXPECT_EQ(listener.heard, expected);

    // Stepping over the same ground reports each percentage once, at its own step.
    reporter.Restart(total, 0, 100);
    // Drops the 0 that Restart has just announced.
    listener.heard.clear();
    // Two short of 88 per cent, so this jump announces 87, the second step 88, and the last of the
    // 250,002 steps 89.
    reporter.SetPosition(22'000'000 - 2);
    std::int32_t lastReportedAt = -1;
    for (std::int32_t i = 0; i < 250'002; ++i) {
        const std::size_t before = listener.heard.size();
        reporter.Step();
        if (listener.heard.size() != before) lastReportedAt = reporter.GetPosition();
    }
    EXPECT_EQ(listener.heard, (std::vector<std::int16_t>{87, 88, 89}));
    EXPECT_EQ(lastReportedAt, 22'250'000);  // 89 per cent begins exactly there
}

TEST(ProgressReporter, NoticesReachAListeningReportersOnNotify) {
    struct Heard : clsProgressReporter {
        std::vector<std::int16_t> percents;
        void OnNotify(std::int32_t code, void* parameter, void* sender, bool*) override {
            if (code == PROGRESS_NOTICE && sender) percents.push_back(*static_cast<std::int16_t*>(parameter));
        }
    } listening;
    clsProgressReporter reporter;
    // The listening reporter is passed as the context, and the callback hands the notice on to its
    // OnNotify override.
    reporter.AddHandler(&listening, clsProgressReporter::GetNotifyCallback());
    reporter.Restart(4, 0, 100);
    reporter.Step();
    // 0 comes from Restart and 25 from one step out of 4. A notice with a null sender would be
    // left out and fail this check.
    EXPECT_EQ(listening.percents, (std::vector<std::int16_t>{0, 25}));
}
