/*
 * Checks that a client undo record takes the code of the transaction it is added to and, when
 * undone, hands that code and its text back to its owner.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/document/UNDO.h"
#include "core/view/CLNTUNDO.h"

namespace {

// Stands in for the control: records the Undo events it would raise.
struct EventLog : clsClientUndoOwner {
    std::vector<std::pair<std::int32_t, std::string>> raised;
    void RaiseUndo(std::int32_t code, const std::string& information) override { raised.emplace_back(code, information); }
};

}  // namespace

TEST(ClientUndoRecord, CarriesTheNewestCodeAndRaisesTheEventWhenUndone) {
    // Declared before the manager, so it outlives the records that point to it.
    EventLog host;
    clsUndoManager undo;
    EXPECT_EQ(clsClientUndoRecord::AddTo(undo, &host, "lost"), -1) << "no open transaction";

    undo.Begin(10200);
    undo.Begin(10204);  // joins: the newest transaction keeps 10200
    ASSERT_EQ(clsClientUndoRecord::AddTo(undo, &host, "journal 17"), 0);
    // One End for each Begin, the joined one included, before the transaction is undone.
    undo.End();
    undo.End();
    const clsUndoRecord* record = undo.GetNewest()->GetAt(0);
    EXPECT_TRUE(record->IsClientRecord());
    EXPECT_EQ(static_cast<const clsClientUndoRecord*>(record)->GetCode(), 10200);

    EXPECT_EQ(undo.Undo(), 0);
    EXPECT_EQ(host.raised, (std::vector<std::pair<std::int32_t, std::string>>{{10200, "journal 17"}}));

    // Without an owner there is nobody to tell, so undoing fails.
    clsClientUndoRecord orphan(nullptr, 10200, "x");
    EXPECT_EQ(orphan.Undo(), -1);
}
