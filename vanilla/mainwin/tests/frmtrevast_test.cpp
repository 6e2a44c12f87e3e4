#include "vanilla/mainwin/frmTrevast.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

using DocDbTestWithoutEngine = docdb_testing::DocDbTest;

class MainWindow : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        com::CoInitialize(nullptr);
        ASSERT_EQ(DllRegisterServer(), com::S_OK);
    }
    void TearDown() override {
        if (form_) {
            if (form_->loaded()) form_->Unload();
            form_.reset();
        }
        DocDbTest::TearDown();
        com::CoUninitialize();
    }
    frmTrevast& Window() {
        if (!form_) form_ = std::make_unique<frmTrevast>(forms::ThisModule());
        return *form_;
    }
    // The databases open, the window loaded and its document made, as a new document opens.
    void OpenDocument() {
        OpenNewDocumentTables();
        Window().Load();
        docdb_testing::CreateMapDocument(Document());
    }
    com::Late Document() const { return com::Late(TREVAST_MODULE::MapDocument); }
    bool EngineHasArea(std::int32_t id) const { return bool(com::Late(Document().get("Area", {Variant(id)}))); }
    // A new area of the default data source as a script makes it; its id, or nothing when
    // the engine did not make it.
    std::optional<std::int32_t> NewArea(const std::string& name) {
        const com::Late area(Document().call(
            "NewAreaIn", {Variant::from_utf8(name), Variant(std::int32_t{0}), Variant(std::int32_t{65535})}));
        if (!area) return std::nullopt;
        return vb::CLng(area.get("AreaID"));
    }
    bool HasAreasRow(std::int32_t id) {
        const std::array<Variant, 1> key{Variant(id)};
        return !DBMGR_MODULE::TrevastDB
                    ->open_recordset("SELECT AreaID FROM Areas WHERE AreaID = ?", dao::Database::Kind::Dynaset, 0, key)
                    ->eof();
    }
    bool HasTable(std::int32_t id) {
        return DBMGR_MODULE::TrevastDB->tables().contains(AREAS_MODULE::AreaTableName(id));
    }

private:
    std::unique_ptr<frmTrevast> form_;
};

TEST_F(MainWindow, LoadingMakesTheMapControlsDocumentTheOpenDocument) {
    frmTrevast& window = Window();
    window.Load();
    ASSERT_NE(window.tvxView().object(), nullptr);
    ASSERT_TRUE(TREVAST_MODULE::MapDocument);
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, &window);
    const com::Late view(window.tvxView().get("View"));
    const com::Late document(view.get("Document"));
    EXPECT_EQ(vb::CLng(document.get("ID")), vb::CLng(Document().get("ID")));
    window.Unload();
    EXPECT_FALSE(TREVAST_MODULE::MapDocument);
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, nullptr);
}

// Without the engine registered the window has no map control and so no document; it
// loads all the same.
TEST_F(DocDbTestWithoutEngine, TheMainWindowLoadsWithoutAMapControl) {
    frmTrevast window(forms::ThisModule());
    window.Load();
    EXPECT_EQ(window.tvxView().object(), nullptr);
    EXPECT_FALSE(TREVAST_MODULE::MapDocument);
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, &window);
    window.Unload();
    EXPECT_EQ(TREVAST_MODULE::CurrentMainForm, nullptr);
}

TEST_F(MainWindow, TheSignalBoxKeepsTheLayerWords) {
    frmTrevast& window = Window();
    for (const char* word : {"NewCurrentLayer", "RefreshLayers"}) {
        window.Signal().setText(word);
        EXPECT_EQ(window.LayerSignal, word);
    }
    window.Signal().setText("SomethingElse");
    EXPECT_EQ(window.LayerSignal, "RefreshLayers");
    // A broadcast reaches it like any loaded form.
    TREVAST_MODULE::Broadcast("NewCurrentLayer");
    EXPECT_EQ(window.LayerSignal, "NewCurrentLayer");
}

TEST_F(MainWindow, ANewAreaGetsItsRowAndTableAndARemovedOneLosesThem) {
    OpenDocument();
    EXPECT_EQ(boxes().boxes().size(), 0u) << "the default area is the document's own";
    const std::optional<std::int32_t> id = NewArea("Sheet");
    ASSERT_TRUE(id);
    EXPECT_TRUE(EngineHasArea(*id));
    EXPECT_TRUE(Window().AreaReportOK);
    EXPECT_TRUE(HasAreasRow(*id));
    EXPECT_TRUE(HasTable(*id));
    EXPECT_EQ(AREAS_MODULE::GetAreaName(*id), "Sheet");
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, *id);

    EXPECT_EQ(vb::CLng(Document().call("UnloadArea", {Variant(*id)})), 0);
    EXPECT_FALSE(EngineHasArea(*id));
    EXPECT_FALSE(HasAreasRow(*id));
    EXPECT_FALSE(HasTable(*id));
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1);
}

// A name already in use answered No: the engine drops the area.
TEST_F(MainWindow, AVetoedAreaIsNotMade) {
    OpenDocument();
    const std::optional<std::int32_t> first = NewArea("Sheet");
    ASSERT_TRUE(first);
    boxes().expect(7, "Area called 'Sheet' already exists in datasource 'Default'.");
    const std::optional<std::int32_t> second = NewArea("Sheet");
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_FALSE(second);
    EXPECT_FALSE(Window().AreaReportOK);
    EXPECT_FALSE(EngineHasArea(*first + 1));
    EXPECT_FALSE(HasAreasRow(*first + 1));
    boxes().expect(6, "already exists in datasource 'Default'");
    const std::optional<std::int32_t> third = NewArea("Sheet");
    ASSERT_TRUE(third);
    EXPECT_TRUE(EngineHasArea(*third));
    EXPECT_TRUE(HasAreasRow(*third));
}

// An area removed during an import: its transaction is committed before the databases
// reopen and begun again afterwards.
TEST_F(MainWindow, ARemovalDuringAnImportCommitsAndBeginsAgain) {
    OpenDocument();
    const std::optional<std::int32_t> id = NewArea("Imported");
    ASSERT_TRUE(id);
    TREVAST_MODULE::ObBeginTrans("test");
    TREVAST_MODULE::ImportRunning = true;
    Document().call("UnloadArea", {Variant(*id)});
    EXPECT_EQ(TREVAST_MODULE::TransactionLevel(), 1);
    TREVAST_MODULE::ObRollback("test");
    EXPECT_FALSE(HasAreasRow(*id)) << "the removal was committed";
    EXPECT_FALSE(HasTable(*id));
}

// A further report for an area whose table cannot be opened: the error reaches the form's
// handler and area 1's table, open in its place, gets nothing of that area.
TEST_F(MainWindow, AFailedTableOpenOfAReportReachesTheHandler) {
    OpenDocument();
    const std::optional<std::int32_t> id = NewArea("Broken");
    ASSERT_TRUE(id);
    std::int32_t one = 1;
    AREAS_MODULE::OpenAreaTable(one);
    DBMGR_MODULE::TrevastDB->tables().remove(AREAS_MODULE::AreaTableName(*id));
    std::vector<std::int32_t> uncaught;
    forms::setUncaughtErrorHandler([&](const vb::VbError& e) { uncaught.push_back(e.number()); });
    boxes().expect(1, "An error has occurred in OpenAreaTable: ");
    std::string name = "Broken";
    std::int32_t areaID = *id;
    EXPECT_NE(vanilla_testing::raisedError([&] {
                  std::int32_t info = 0x2000A;
                  Window().tvxView_UpdateArea(info, name, areaID);
              }),
              0);
    boxes().expect(1, "An error has occurred in OpenAreaTable: ");
    EXPECT_EQ(vb::CLng(Document().call("EmptyArea", {Variant(*id)})), 0);
    EXPECT_EQ(uncaught.size(), 1u) << "the relay's error went to the handler";
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_EQ(AREAS_MODULE::OpenAreaID, 1);
    EXPECT_TRUE(AREAS_MODULE::OpenAreaTableRs->eof() && AREAS_MODULE::OpenAreaTableRs->bof());
}

}  // namespace
