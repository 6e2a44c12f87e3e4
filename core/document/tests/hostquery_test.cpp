// Questions put to the host: the record as made, and who answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"

namespace {

// A receiver that sets the answers it is told to, and notes what it was asked.
struct Answering {
    bool first = false;
    bool second = false;
    std::vector<std::int32_t> kinds;
    void* sender = nullptr;
    static void Hear(std::int32_t code, void* parameter, void* sender, void* context, bool*) {
        if (code != NOTIFY_HOST_QUERY) return;
        auto* self = static_cast<Answering*>(context);
        auto* query = static_cast<clsQueryInfo*>(parameter);
        self->kinds.push_back(query->code);
        self->sender = sender;
        if (self->first) query->answer1 = true;
        if (self->second) query->answer2 = true;
    }
};

}  // namespace

TEST(HostQuery, UnansweredIsARefusalAndAReceiversAnswerIsTaken) {
    clsCoreDoc doc;
    clsQueryInfo query(QUERY_BILATERATION);
    query.SetValue1(2.5);
    query.SetValue2(-1.0);
    EXPECT_EQ(query.value1, 2.5);
    EXPECT_EQ(query.value2, -1.0);
    doc.QueryHost(&query);  // nobody attached
    EXPECT_FALSE(query.GetAnswer1());
    EXPECT_FALSE(query.GetAnswer2());
    doc.QueryHost(nullptr);

    Answering silent, accepting;
    accepting.first = true;
    doc.AddHandler(&silent, &Answering::Hear);
    doc.AddHandler(&accepting, &Answering::Hear);
    clsQueryInfo asked(QUERY_DIMENSION_RECTANGLE);
    doc.QueryHost(&asked);
    EXPECT_TRUE(asked.GetAnswer1());
    EXPECT_FALSE(asked.GetAnswer2());
    // Every receiver sees the record, with the document as sender.
    EXPECT_EQ(silent.kinds, (std::vector<std::int32_t>{QUERY_DIMENSION_RECTANGLE}));
    EXPECT_EQ(accepting.sender, static_cast<void*>(static_cast<clsNotifyObject*>(&doc)));

    // The host's own handler comes last and may take an answer back.
    std::vector<std::string> order;
    doc.SetHostQueryHandler([&](clsQueryInfo& q) {
        order.push_back(q.GetAnswer1() ? "after an answer" : "before");
        q.answer1 = false;
        q.answer2 = true;
    });
    clsQueryInfo last(QUERY_INTERSECTION);
    doc.QueryHost(&last);
    EXPECT_EQ(order, (std::vector<std::string>{"after an answer"}));
    EXPECT_FALSE(last.GetAnswer1());
    EXPECT_TRUE(last.GetAnswer2());
    doc.RemoveHandler(&silent);
    doc.RemoveHandler(&accepting);
}
