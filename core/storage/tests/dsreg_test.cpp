// Registered data sources and path substitutions of the document.
#include "core/document/tests/symbol_files.h"
#include "core/storage/DSREG.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/CDFILE.h"
#include "core/storage/DATASRC.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/sys/file.h"

using stgtest::PathIn;
using stgtest::QuietReports;
using stgtest::Saw;
using stgtest::SetFileBytes;

namespace {

// A world data source that records the data sources it is asked to connect; those named
// in `refuse` are refused with DS_ALREADY_CONNECTED.
class RecordingWorld : public dstest::TestDataset {
public:
    std::int32_t Connect(clsDatasource* source) override {
        if (refuse == source->GetSourceName()) return DS_ALREADY_CONNECTED;
        connected.push_back(source->GetSourceName());
        owned.emplace_back(source);
        return DS_OK;
    }
    std::string refuse;
    std::vector<std::string> connected;
    std::vector<std::unique_ptr<clsDatasource>> owned;
};

struct DocAndWorld {
    std::unique_ptr<clsCoreDoc> doc;
    RecordingWorld* world = nullptr;
};

// A document whose settings file holds the text; the registration file, when given, is
// written beside it and named by [Connections] Registry.
DocAndWorld RegistryDoc(const std::string& settings, const std::string* registration = nullptr) {
    const std::string ini = PathIn("doc.ini");
    std::string text = settings;
    if (registration) {
        SetFileBytes(PathIn("sources.ini"), *registration);
        text = "[Connections]\nRegistry=" + PathIn("sources.ini") + "\n" + text;
    }
    SetFileBytes(ini, symtest::WithSymbolFiles(text));
    DocAndWorld f;
    f.doc = std::make_unique<clsCoreDoc>();
    f.doc->SetIniFileName(ini.c_str());
    f.world = new RecordingWorld;
    f.doc->SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(f.world));
    return f;
}

// One section of the registration file.
std::string Section(const std::string& name, const std::string& id, const char* autoConnect) {
    std::string text = "[" + name + "]\nType=1\n";
    if (!id.empty()) text += "ID=" + id + "\n";
    if (autoConnect) text += std::string("AutoConnect=") + autoConnect + "\n";
    return text;
}

std::vector<std::pair<std::string, std::string>> Pairs(clsCoreDoc& doc) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& p : doc.GetPathSubstitutions()) pairs.emplace_back(p->from, p->to);
    return pairs;
}

}  // namespace

TEST(RegisteredDatasources, WhichSectionsAreConnected) {
    const std::string registration = Section("auto lower", "auto", "1") + Section("AUTO upper", "AUTO", "1") +
                                     Section("number", "12", "1") + Section("no id", "", "1") +
                                     Section("zero", "0", "1") + Section("word", "manual", "1") +
                                     Section("no autoconnect", "Auto", nullptr) + Section("off", "Auto", "0") +
                                     Section("negative", "-3", "1");
    DocAndWorld f = RegistryDoc("", &registration);
    QuietReports reports;
    f.doc->LoadRegisteredDatasources();
    EXPECT_EQ(f.world->connected,
              (std::vector<std::string>{"auto lower", "AUTO upper", "number", "no id", "negative"}));
    EXPECT_TRUE(reports.Texts().empty());
}

TEST(RegisteredDatasources, SectionHeadersAndTheEndOfTheList) {
    struct Case {
        const char* label;
        std::string file;
        std::vector<std::string> names;
    };
    const std::string a = "ID=Auto\nType=1\nAutoConnect=1\n";
    const Case cases[] = {
        {"blanks around the brackets are dropped, inside they stay", "  \t[ spaced ]  \r\n" + a, {" spaced "}},
        {"an empty name ends the list", "[first]\n" + a + "[]\n[second]\n" + a, {"first"}},
        {"a header on a last line without line end is found", "[first]\n" + a + "[last]", {"first", "last"}},
        {"CR LF line ends", "[one]\r\nID=Auto\r\nType=1\r\nAutoConnect=1\r\n", {"one"}},
        {"not a header", "x[no]\n" + a + "[half\n" + a, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetFileBytes(PathIn("sources.ini"), c.file);
        std::vector<std::string> names;
        ASSERT_TRUE(ReadRegistrationSections(PathIn("sources.ini"), &names));
        EXPECT_EQ(names, c.names);
    }
}

TEST(RegisteredDatasources, ManySectionNamesAreAllSeen) {
    // Far more than the 2,048 bytes the names once had to fit in.
    std::string registration;
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "source number " + std::to_string(i) + std::string(40, 'x');
        registration += Section(name, "Auto", "1");
        expected.push_back(name);
    }
    DocAndWorld f = RegistryDoc("", &registration);
    f.doc->LoadRegisteredDatasources();
    EXPECT_EQ(f.world->connected, expected);
}

TEST(RegisteredDatasources, ALongLineIsReadInPieces) {
    // A piece of a long line that looks like a header counts as one.
    const std::string registration = std::string(1023, 'x') + "[piece]\n" + "[piece]\nID=Auto\nAutoConnect=1\nType=1\n";
    std::vector<std::string> names;
    SetFileBytes(PathIn("sources.ini"), registration);
    ASSERT_TRUE(ReadRegistrationSections(PathIn("sources.ini"), &names));
    EXPECT_EQ(names, (std::vector<std::string>{"piece", "piece"}));
}

TEST(RegisteredDatasources, MissingSettingsAndFilesAreReportedAndConnectNothing) {
    struct Case {
        const char* label;
        std::string settings;
        const char* report;
    };
    const Case cases[] = {
        {"no registry key", "[Substitutions]\nC:\\=/mnt/c/\n", "Datasource registration file not found in .INI file"},
        {"N\\A", "[Connections]\nRegistry=N\\A\n", "Datasource registration file not found in .INI file"},
        {"n\\a is a path", "[Connections]\nRegistry=n\\a\n", ".INI Specified registration file does not exist"},
        {"missing file", "[Connections]\nRegistry=" + PathIn("none.ini") + "\n",
         ".INI Specified registration file does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DocAndWorld f = RegistryDoc(c.settings + "[Substitutions]\nC:\\=/mnt/c/\n");
        QuietReports reports;
        f.doc->LoadRegisteredDatasources();
        ASSERT_EQ(reports.Texts().size(), 1u);
        EXPECT_NE(reports.Texts()[0].find(c.report), std::string::npos) << reports.Texts()[0];
        EXPECT_TRUE(f.world->connected.empty());
        // The substitutions wait for a registration file that exists.
        EXPECT_TRUE(f.doc->GetPathSubstitutions().empty());
    }
}

TEST(RegisteredDatasources, AFileThatCannotBeOpenedStillLoadsTheSubstitutions) {
    // A folder exists at the path but cannot be read as a file.
    std::filesystem::create_directories(PathIn("folder.ini"));
    DocAndWorld f = RegistryDoc("[Connections]\nRegistry=" + PathIn("folder.ini") + "\n[Substitutions]\nC:\\=/mnt/c/\n");
    QuietReports reports;
    f.doc->LoadRegisteredDatasources();
    EXPECT_TRUE(Saw(reports, "Can't access Datasource registration file"));
    EXPECT_EQ(Pairs(*f.doc).size(), 1u);
}

TEST(RegisteredDatasources, AFileHeldOpenElsewhereIsStillRead) {
    const std::string registration = Section("one", "Auto", "1");
    DocAndWorld f = RegistryDoc("", &registration);
    File writer;
    ASSERT_TRUE(writer.Open(PathIn("sources.ini"), File::modeReadWrite | File::shareExclusive));
    writer.LockRange(0, 4);
    f.doc->LoadRegisteredDatasources();
    EXPECT_EQ(f.world->connected, (std::vector<std::string>{"one"}));
    writer.UnlockRange(0, 4);
    writer.Close();
}

TEST(RegisteredDatasources, AFailedConnectionIsReportedAndTheRestGoOn) {
    const std::string registration = Section("first", "Auto", "1") + Section("bad", "Auto", "1") +
                                     Section("last", "Auto", "1");
    DocAndWorld f = RegistryDoc("", &registration);
    f.world->refuse = "bad";
    QuietReports reports;
    f.doc->LoadRegisteredDatasources();
    EXPECT_EQ(f.world->connected, (std::vector<std::string>{"first", "last"}));
    ASSERT_EQ(reports.Texts().size(), 1u);
    EXPECT_NE(reports.Texts()[0].find("Failed to auto connect to 'bad':\nError code = " +
                                      std::to_string(DS_ALREADY_CONNECTED)),
              std::string::npos)
        << reports.Texts()[0];
}

TEST(PathSubstitutions, PairsInKeyOrderEmptyValuesSkippedLoadedOnce) {
    const std::string registration = "";
    DocAndWorld f = RegistryDoc("[Substitutions]\nC:\\DATA=/srv/data\nEMPTY=\nD:\\=/mnt/d/\n" "LONG=" +
                            std::string(300, 'v') + "\n",
                        &registration);
    f.doc->LoadRegisteredDatasources();
    EXPECT_EQ(Pairs(*f.doc), (std::vector<std::pair<std::string, std::string>>{
                                 {"C:\\DATA", "/srv/data"}, {"D:\\", "/mnt/d/"}, {"LONG", std::string(255, 'v')}}));

    // A second load changes nothing, even after the settings file changed.
    SetFileBytes(PathIn("doc.ini"), "[Substitutions]\nOTHER=/x\n");
    f.doc->LoadSubstitutions();
    EXPECT_EQ(Pairs(*f.doc).size(), 3u);
}

TEST(PathSubstitutions, AMissingSectionLeavesTheListEmptyAndIsTriedAgain) {
    DocAndWorld f = RegistryDoc("[General]\nX=1\n");
    f.doc->LoadSubstitutions();
    EXPECT_TRUE(f.doc->GetPathSubstitutions().empty());
    SetFileBytes(PathIn("doc.ini"), "[Substitutions]\nA=/b\n");
    f.doc->LoadSubstitutions();
    EXPECT_EQ(Pairs(*f.doc), (std::vector<std::pair<std::string, std::string>>{{"A", "/b"}}));
}
