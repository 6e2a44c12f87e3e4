// The control hands the document's host query to its host as ToleranceCheck and writes the
// host's answers back.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/document/COREDOC.h"
#include "core/view/OCX.h"

using platform::com::VARIANT_BOOL;

namespace {

// A host that records what it was shown and answers as scripted (nothing: leaves the
// arguments alone).
struct ScriptedHost : _OrbelViewEvents {
    std::optional<VARIANT_BOOL> ok, accept;
    int calls = 0;
    std::int32_t seenID = 0;
    double seenMeasured = 0.0, seenMapDistance = 0.0;
    VARIANT_BOOL okBefore = 0, acceptBefore = 0;
    void ToleranceCheck(std::int32_t* checkID, double* measured, double* mapDistance, VARIANT_BOOL* okArg,
                        VARIANT_BOOL* acceptArg) override {
        ++calls;
        seenID = *checkID;
        seenMeasured = *measured;
        seenMapDistance = *mapDistance;
        okBefore = *okArg;
        acceptBefore = *acceptArg;
        if (ok) *okArg = *ok;
        if (accept) *acceptArg = *accept;
    }
};

// A host that does not handle the event.
struct SilentHost : _OrbelViewEvents {};

clsQueryInfo Ask(clsCoreDoc& doc) {
    clsQueryInfo query(14);
    query.SetValue1(-1.0);
    query.SetValue2(73.5);
    doc.QueryHost(&query);
    return query;
}

}  // namespace

TEST(ViewControl, ToleranceCheckShowsTheQueryAndWritesTheAnswersBack) {
    struct Case {
        std::optional<VARIANT_BOOL> ok, accept;
        bool answer1, answer2;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, true},  // the host leaves both as they came
        {0, 0, false, false},
        {0, -1, false, true},
        {-1, 0, true, false},
        {5, 0, true, false},  // any non-zero value is true
    };
    for (const Case& c : cases) {
        clsCoreDoc doc;
        clsViewControl control;
        control.SetDocument(&doc);
        ScriptedHost host;
        host.ok = c.ok;
        host.accept = c.accept;
        control.SetEventSink(&host);
        const clsQueryInfo answered = Ask(doc);
        EXPECT_EQ(host.calls, 1);
        EXPECT_EQ(host.seenID, 14);
        EXPECT_EQ(host.seenMeasured, 73.5);  // the second value
        EXPECT_EQ(host.seenMapDistance, -1.0);  // the first value
        EXPECT_EQ(host.okBefore, -1);
        EXPECT_EQ(host.acceptBefore, -1);
        EXPECT_EQ(answered.GetAnswer1(), c.answer1);
        EXPECT_EQ(answered.GetAnswer2(), c.answer2);
        EXPECT_EQ(answered.code, 14);
        EXPECT_EQ(answered.value2, 73.5);
    }
}

TEST(ViewControl, WithoutAHostThatHandlesTheEventBothAnswersAreTrue) {
    clsCoreDoc doc;
    clsViewControl control;
    control.SetDocument(&doc);
    clsQueryInfo answered = Ask(doc);
    EXPECT_TRUE(answered.GetAnswer1() && answered.GetAnswer2());
    SilentHost silent;
    control.SetEventSink(&silent);
    answered = Ask(doc);
    EXPECT_TRUE(answered.GetAnswer1() && answered.GetAnswer2());
}

TEST(ViewControl, OnlyTheDocumentItListensToReachesTheHost) {
    clsCoreDoc doc, other;
    ScriptedHost host;
    {
        clsViewControl control;
        control.SetEventSink(&host);
        control.SetDocument(&doc);
        Ask(other);
        EXPECT_EQ(host.calls, 0);
        control.SetDocument(&other);
        const clsQueryInfo fromOld = Ask(doc);
        EXPECT_EQ(host.calls, 0);
        EXPECT_FALSE(fromOld.GetAnswer1() || fromOld.GetAnswer2());  // nobody answered
        Ask(other);
        EXPECT_EQ(host.calls, 1);
    }
    // A control that is gone no longer listens.
    const clsQueryInfo after = Ask(other);
    EXPECT_EQ(host.calls, 1);
    EXPECT_FALSE(after.GetAnswer1() || after.GetAnswer2());
}

TEST(ViewControl, AHandlerSetOnTheDocumentHasTheLastWord) {
    clsCoreDoc doc;
    clsViewControl control;
    control.SetDocument(&doc);
    bool handlerSawControlAnswer = false;
    doc.SetHostQueryHandler([&](clsQueryInfo& q) {
        handlerSawControlAnswer = q.answer1 && q.answer2;
        q.answer1 = false;
        q.answer2 = false;
    });
    const clsQueryInfo answered = Ask(doc);
    EXPECT_TRUE(handlerSawControlAnswer);
    EXPECT_FALSE(answered.GetAnswer1() || answered.GetAnswer2());
}
