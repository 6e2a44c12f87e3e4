// The undo manager object as hosts drive it by name: the transaction members over the
// recorder, the host's own records, what it answers when a record cannot be made, and the
// main program's journal round trip through the control's Undo event.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OARENDER.h"
#include "core/document/UNDO.h"
#include "core/view/CLNTUNDO.h"
#include "core/view/tests/ocx_testing.h"
#include "platform/com/bstr.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaundo_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

std::int32_t I4(const Variant& v) { return v.lVal; }
std::string Text(const Variant& v) { return com::bstr_to_utf8(v.bstrVal); }
Variant Tag(std::int32_t tag) { return Variant(tag); }
Variant Info(const char* text) { return Variant::from_utf8(text); }

// Stands in for the control: what its Undo event would carry, "tag:information". A hook
// runs inside the event, as a host's handler does.
struct HostRecords final : clsClientUndoOwner {
    void RaiseUndo(std::int32_t code, const std::string& information) override {
        raised.push_back(std::to_string(code) + ":" + information);
        if (during) during();
    }
    std::vector<std::string> raised;
    std::function<void()> during;
};

class UndoManagerObject : public ::testing::Test {
protected:
    UndoManagerObject() : undo(Late(Ptr<IDispatch>::adopt(NewUndoManager(&recorder, &host)))) {}
    // The codes of the newest transaction's records, oldest first, 0 for an engine record.
    std::vector<std::int32_t> NewestCodes() const {
        std::vector<std::int32_t> codes;
        const clsUndoTransaction* newest = recorder.GetNewest();
        for (std::int32_t i = 0; newest && i < newest->GetCount(); ++i) {
            const auto* record = dynamic_cast<const clsClientUndoRecord*>(newest->GetAt(i));
            codes.push_back(record ? record->GetCode() : 0);
        }
        return codes;
    }

    clsUndoManager recorder;
    HostRecords host;
    Late undo;
};

// ---- Transactions ----

TEST_F(UndoManagerObject, TheNewestTransactionsTagSerialAndText) {
    EXPECT_EQ(I4(undo.get("Tag")), 0);
    EXPECT_EQ(I4(undo.get("Serial")), 0);
    EXPECT_EQ(Text(undo.get("Text")), "");
    // The text is the engine's string of the tag: none for a host's own number, none for a
    // tag of 0 or less.
    struct Case {
        std::int32_t tag;
        const char* text;
    };
    const Case cases[] = {{10100, "Zoom"}, {10415, "Temporary Transaction"}, {500, ""}, {-4, ""}};
    std::int32_t serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        undo.call("AddAsTransaction", {Tag(c.tag), Info("row")});
        EXPECT_EQ(I4(undo.get("Tag")), c.tag);
        EXPECT_EQ(Text(undo.get("Text")), c.text);
        EXPECT_GT(I4(undo.get("Serial")), serial) << "each transaction draws a new serial";
        serial = I4(undo.get("Serial"));
    }
}

TEST_F(UndoManagerObject, NestingAbortAndTheHostsRecordsInOpenTransactions) {
    struct Case {
        const char* what;
        std::function<void()> steps;
        std::int32_t transactions;
        std::int32_t tag;
        std::vector<std::int32_t> codes;  // of the newest transaction's records
    };
    const Case cases[] = {
        {"nested Begin keeps the outer tag",
         [&] {
             undo.call("Begin", {Tag(7)});
             undo.call("Begin", {Tag(9)});
             undo.call("Add", {Info("a")});
             undo.call("end");
             undo.call("end");
         },
         1, 7, {7}},
        {"a transaction of its own joins the open one",
         [&] {
             undo.call("Begin", {Tag(7)});
             undo.call("AddAsTransaction", {Tag(500), Info("b")});
             undo.call("end");
         },
         1, 7, {500}},
        {"aborted: dropped at its end",
         [&] {
             undo.call("Begin", {Tag(7)});
             undo.call("Add", {Info("c")});
             undo.call("Abort");
             undo.call("end");
         },
         0, 0, {}},
        {"Add without a transaction is dropped",
         [&] { undo.call("Add", {Info("lost")}); },
         0, 0, {}},
        {"end without a level changes nothing",
         [&] { undo.call("end"); },
         0, 0, {}},
        {"reopened on an empty stack: a temporary transaction its end drops",
         [&] {
             undo.call("ReopenTransaction");
             EXPECT_NE(undo.get("TransactionIsOpen").boolVal, 0);
             undo.call("Add", {Info("d")});
             undo.call("end");
         },
         0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.ClearTransactions();
        // Every step answers S_OK, whatever the recorder made of it.
        EXPECT_EQ(com::failure_of(c.steps), S_OK);
        EXPECT_EQ(undo.get("TransactionIsOpen").boolVal, 0);
        EXPECT_EQ(recorder.GetCount(), c.transactions);
        EXPECT_EQ(I4(undo.get("Tag")), c.tag);
        EXPECT_EQ(NewestCodes(), c.codes);
    }
}

TEST_F(UndoManagerObject, UndoHandsTheHostsRecordsBackNewestFirst) {
    undo.call("Begin", {Tag(7)});
    undo.call("Add", {Info("first")});
    undo.call("AddAsTransaction", {Tag(500), Info("second")});
    undo.call("end");
    undo.call("Undo");
    EXPECT_EQ(host.raised, (std::vector<std::string>{"500:second", "7:first"}));
    EXPECT_EQ(recorder.GetCount(), 0);
    undo.call("Undo");  // an empty stack: nothing, no failure
    EXPECT_EQ(host.raised.size(), 2u);
}

// Hosts add records from their Undo event; while the recorder undoes they are dropped, and
// that is no failure.
TEST_F(UndoManagerObject, AnAddWhileUndoingIsDroppedWithoutFailing) {
    std::vector<HRESULT> answers;
    host.during = [&] {
        answers.push_back(com::failure_of([&] { undo.call("Add", {Info("from the event")}); }));
        answers.push_back(com::failure_of([&] { undo.call("AddAsTransaction", {Tag(3), Info("also")}); }));
    };
    undo.call("AddAsTransaction", {Tag(500), Info("row")});
    undo.call("Undo");
    EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, S_OK}));
    EXPECT_EQ(host.raised, std::vector<std::string>{"500:row"});
    EXPECT_EQ(recorder.GetCount(), 0);
    EXPECT_EQ(undo.get("TransactionIsOpen").boolVal, 0);
}

TEST_F(UndoManagerObject, ARecordThatCannotBeMadeFailsAndRecordsNothing) {
    undo.call("AddAsTransaction", {Tag(1), Info("kept")});
    const std::int32_t serial = I4(undo.get("Serial"));

    clsClientUndoRecord::FailNextMakes(1);
    EXPECT_EQ(com::failure_of([&] { undo.call("AddAsTransaction", {Tag(500), Info("row")}); }), E_OUTOFMEMORY);
    EXPECT_EQ(recorder.GetCount(), 1) << "no transaction was opened for it";
    EXPECT_EQ(I4(undo.get("Serial")), serial);
    EXPECT_EQ(undo.get("TransactionIsOpen").boolVal, 0);

    undo.call("Begin", {Tag(7)});
    clsClientUndoRecord::FailNextMakes(1);
    EXPECT_EQ(com::failure_of([&] { undo.call("Add", {Info("row")}); }), E_OUTOFMEMORY);
    EXPECT_NE(undo.get("TransactionIsOpen").boolVal, 0) << "the open transaction stays open";
    undo.call("Add", {Info("next")});
    undo.call("end");
    EXPECT_EQ(NewestCodes(), std::vector<std::int32_t>{7}) << "only the record that could be made";
    clsClientUndoRecord::FailNextMakes(0);
}

TEST_F(UndoManagerObject, ErrorInformationIsForItsOwnInterfaceOnly) {
    auto info = Ptr<com::ISupportErrorInfo>::query(undo.object(), com::IID_ISupportErrorInfo);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IUndoManager), S_OK);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(com::IID_IDispatch), S_FALSE);
}

// ---- The main program's journal ----

// The journal hands each row change to the engine late-bound, under a negative tag, in the
// same stack as the map edits; undoing it makes the control fire Undo with the tag and the
// string, both by reference, to the host's sink.
class JournalThroughTheControl : public ocxtest::ControlTest {
protected:
    static constexpr com::DISPID UNDO_EVENT = 21;
};

TEST_F(JournalThroughTheControl, UndoingTheRowChangeFiresTheControlsUndoEvent) {
    ocxtest::RecordingSink sink;
    auto advised = ocxtest::Advised(sink);
    IMapView* view = nullptr;
    ASSERT_EQ(advised->control->get_View(&view), S_OK);
    // The journal reaches the manager as the main program does: View.Document.Undo.
    Late journal(Late(Late(Ptr<IDispatch>::adopt(view)).get("Document")).get("Undo"));
    clsUndoManager& stack = advised->control->GetCoreView()->GetDocument()->GetUndoManager();

    stack.Begin(10204);  // a map edit before the row change
    stack.End();
    ASSERT_EQ(com::failure_of([&] { journal.call("AddAsTransaction", {Tag(-12), Info("UPDATE parcels 17")}); }),
              S_OK);
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_EQ(I4(journal.get("Tag")), -12);
    EXPECT_EQ(Text(journal.get("Text")), "");

    sink.events.clear();
    journal.call("Undo");
    ASSERT_EQ(sink.count(UNDO_EVENT), 1u);
    const ocxtest::RecordingSink::Event& fired = *sink.last(UNDO_EVENT);
    ASSERT_EQ(fired.args.size(), 2u);
    EXPECT_EQ(fired.types[0], com::VT_BYREF | com::VT_I4);
    EXPECT_EQ(fired.types[1], com::VT_BYREF | com::VT_BSTR);
    EXPECT_EQ(fired.args[0].lVal, -12);
    EXPECT_EQ(Text(fired.args[1]), "UPDATE parcels 17");
    EXPECT_EQ(stack.GetCount(), 1) << "the map edit stays";
    EXPECT_EQ(I4(journal.get("Tag")), 10204);
}

}  // namespace
}  // namespace oaundo_test
