/*
 * Runs the window's validate command over a document whose area table holds one row without a
 * matching feature, and checks both the dialogs and the table afterwards. The fixture prepares the
 * document tables before it loads the window. The test scripts the message box answers before each
 * click, then reads the rows back through the database file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/ui/prompter.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// File > Validate on the real window: the question first, then the validation of the
// window's own document.
class ValidateCommand : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenNewDocumentTables();
        LAYERS_MODULE::InitLayersTable();
        LAYERS_MODULE::FindSystemLayers();
        // AreaID 1 matches the table that AddStrayRow and Rows use, Area0x00000001, whose name
        // carries the id as eight hex digits.
        DBMGR_MODULE::TrevastDB->execute(
            "INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('Default', 1, -1, True, False)");
        LoadWindow();
    }
    // A row in area 1's table that no engine feature has.
    static void AddStrayRow() {
        DBMGR_MODULE::TrevastDB->execute("INSERT INTO Area0x00000001 (FeatureID, LayerID, StateFlags) VALUES (77, 1, 0)");
    }
    // Lists the FeatureIDs separated by spaces: "77" while the stray row is there. With no rows
    // group_concat gives NULL, which is expected here as an empty string.
    static std::string Rows() {
        return docdb_testing::sqlite3_cli(DBMGR_MODULE::TrevastPath,
                                          "SELECT group_concat(FeatureID, ' ') FROM Area0x00000001");
    }
    static constexpr const char* kQuestion = "This operation may take a long time. Are you sure you want to proceed?";
};

TEST_F(ValidateCommand, TheQuestionComesFirstAndNoLeavesTheDocumentAlone) {
    AddStrayRow();
    struct Case {
        int answer;
        const char* rows;
    };
    // No has to run first: both passes share the one stray row, and Yes removes it.
    for (const Case& c : {Case{platform::ui::IDNO, "77"}, Case{platform::ui::IDYES, ""}}) {
        SCOPED_TRACE(c.answer);
        // The box list keeps growing across the passes, so this pass's question is found at the
        // old size.
        const std::size_t before = boxes().boxes().size();
        answerNextMessage(c.answer, kQuestion);
        // Yes leads to a second box, so its answer is queued after the question's; No must end
        // with the question alone.
        if (c.answer == platform::ui::IDYES) answerNextMessage(1, "Changes have been made");
        window_->mnuFileValidate().click();
        // An answer still pending would mean that an expected box never appeared.
        EXPECT_EQ(boxes().pending(), 0u);
        const platform::ui::MessageBoxRequest& asked = boxes().boxes()[before];
        EXPECT_EQ(asked.buttons, platform::ui::Buttons::YesNo);
        EXPECT_EQ(asked.icon, platform::ui::Icon::Question);
        EXPECT_EQ(boxes().boxes().size(), before + (c.answer == platform::ui::IDYES ? 2u : 1u));
        EXPECT_EQ(Rows(), c.rows);
    }
    // The command sits in the File menu, beside Connections.
    EXPECT_EQ(window_->mnuFileValidate().parentMenu(), window_->mnuFileConnections().parentMenu());
}

}  // namespace
