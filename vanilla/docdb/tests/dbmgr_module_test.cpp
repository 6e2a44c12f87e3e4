#include "vanilla/docdb/DBMGR_MODULE.h"

#include <gtest/gtest.h>

#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

using docdb_testing::DocDbTest;
using DbmgrTables = DocDbTest;

// Opening again with everything open keeps every handle and recordset as it was.
TEST_F(DbmgrTables, OpenDocumentTablesOpensOnlyWhatIsNotOpen) {
    OpenNewDocumentTables();
    using namespace DBMGR_MODULE;
    const RecordsetPtr* tables[] = {&ErrorsTable, &LayerConfigTable, &MapTextTable, &AreasTable,
                                    &StationsTable, &LayersTable, &LayerGroupsTable};
    std::vector<platform::dao::Recordset*> before;
    for (const RecordsetPtr* t : tables) {
        ASSERT_TRUE(*t);
        before.push_back(t->get());
    }
    const auto* trevast = TrevastDB.get();
    ASSERT_TRUE(IOBOX_MODULE::ExportListTable);
    OpenDocumentTables();
    for (std::size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(tables[i]->get(), before[i]);
    EXPECT_EQ(TrevastDB.get(), trevast);
    // The link shows the document's LayerConfig inside TREVAST.MDB.
    EXPECT_TRUE(TrevastDB->tables().contains("LAYERCONFIG"));
    CloseDocumentTables();
    for (const RecordsetPtr* t : tables) EXPECT_FALSE(*t);
    EXPECT_FALSE(TrevastDB);
    EXPECT_FALSE(IOBOX_MODULE::ExportListTable);
}

TEST_F(DbmgrTables, TheMapControlsDocumentIsTheMainModulesDocument) {
    docdb_testing::MapControl control;
    ASSERT_TRUE(TREVAST_MODULE::MapDocument);
    EXPECT_NO_THROW(control.Document().get("ID"));
}

}  // namespace
