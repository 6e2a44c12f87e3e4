#include "vanilla/cliff/IOBOX_MODULE.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "vanilla/startup/EXPORT_MODULE.h"

namespace {

namespace io = IOBOX_MODULE;

class FilterLists : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        io::ImportFilterList.clear();
        io::ExportFilterList.clear();
        io::DefaultImportFilterIndex = 1;
    }
};

TEST_F(FilterLists, EachRegistrationAddsAPairAtItsListsEnd) {
    io::RegisterImportFilter("CLIFF files (*.CLI)", "*.CLI");
    io::RegisterImportFilter("Design files (*.DGN;*.DWG)", "*.DGN;*.DWG");
    io::RegisterExportFilter("Text (*.TXT)", "*.TXT");
    EXPECT_EQ(io::ImportFilterList, "CLIFF files (*.CLI)|*.CLI|Design files (*.DGN;*.DWG)|*.DGN;*.DWG");
    EXPECT_EQ(io::ExportFilterList, "Text (*.TXT)|*.TXT");
}

// A pair whose patterns a list has already, whatever their case, is not added again; a pair
// for both lists is judged in each.
TEST_F(FilterLists, APatternIsListedOnce) {
    io::RegisterImportFilter("DXF Files (*.dxf)", "*.dxf");
    io::RegisterImpExpFilter("Drawings (*.DXF)", "*.DXF");
    io::RegisterImpExpFilter("Text (*.txt)", "*.txt");
    io::RegisterExportFilter("Text again (*.TXT)", "*.TXT");
    io::RegisterImportFilter("Two (*.a;*.b)", "*.a;*.b");
    io::RegisterImportFilter("One of them (*.a)", "*.a");
    EXPECT_EQ(io::ImportFilterList, "DXF Files (*.dxf)|*.dxf|Text (*.txt)|*.txt|Two (*.a;*.b)|*.a;*.b|One of them (*.a)|*.a");
    EXPECT_EQ(io::ExportFilterList, "Drawings (*.DXF)|*.DXF|Text (*.txt)|*.txt");
}

// The export list's default is the export dialog's filter; no match leaves it as it was.
TEST_F(FilterLists, TheDefaultExportFilterIsTheExportDialogsFilter) {
    io::RegisterExportFilter("NTF (*.ntf)", "*.ntf");
    io::RegisterExportFilter("CLIFF (*.cli)", "*.cli");
    for (const auto& [extension, index] : {std::pair{"CLI", 2}, std::pair{"ntf", 1}, std::pair{"dxf", 1}, std::pair{"", 1}}) {
        SCOPED_TRACE(extension);
        io::SetDefaultExportFilter(extension);
        EXPECT_EQ(EXPORT_MODULE::ExportFilterIndex, index);
    }
    EXPORT_MODULE::ExportFilterIndex = 1;
}

// The default is the first pair whose patterns are exactly "*." and the extension; a
// description never matches, and no match leaves the default as it was.
TEST_F(FilterLists, TheDefaultImportFilterIsTheFirstPairOfThatPattern) {
    const struct {
        const char* extension;
        std::int16_t index;
    } cases[] = {
        {"CLI", 1}, {"ntf", 2}, {"NTF", 2}, {"DGN", 7}, {"DWG", 7}, {"TXT", 7}, {"", 7}, {"A", 4},
    };
    io::RegisterImportFilter("CLIFF (*.CLI)", "*.CLI");
    io::RegisterImportFilter("NTF (*.NTF)", "*.NTF");
    io::RegisterImportFilter("Design (*.DGN;*.DWG)", "*.DGN;*.DWG");
    io::RegisterImportFilter("*.TXT", "*.A");
    io::RegisterImportFilter("NTF again", "*.NTF");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        io::DefaultImportFilterIndex = 7;
        io::SetDefaultImportFilter(c.extension);
        EXPECT_EQ(io::DefaultImportFilterIndex, c.index);
    }
    io::ImportFilterList.clear();
    io::SetDefaultImportFilter("CLI");
    EXPECT_EQ(io::DefaultImportFilterIndex, 4);
}

}  // namespace
