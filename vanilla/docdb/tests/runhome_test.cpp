// The home `make run` starts the program in: the generator program's files read back by an
// independent reader, a second run over the first, and the tree's sample left as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/dao/tests/dao_testing.h"
#include "platform/sys/atomicfile.h"
#include "platform/testing/testing.h"
#include "userkeeper/USERKEEPER_MODULE.h"
#include "vanilla/docdb/RUNHOME.h"
#include "vanilla/services/tests/vanilla_testing.h"

namespace {

namespace fs = std::filesystem;

// What the generator program prints, and its exit code.
struct GeneratorRun {
    int code = -1;
    std::string printed;
};

GeneratorRun RunGenerator(const fs::path& program) {
    const fs::path out = platform::testing::testHome() / "make_runhome.out";
    const std::string command = "env QT_QPA_PLATFORM=offscreen '" + std::string(MAKE_RUNHOME_PROGRAM) + "' '" +
                                program.string() + "' '" + (platform::testing::testData() / "sample").string() +
                                "' >'" + out.string() + "' 2>&1";
    GeneratorRun run;
    run.code = std::system(command.c_str());
    platform::sys::readWholeFile(out, run.printed);
    return run;
}

std::map<fs::path, std::string> SampleBytes() {
    std::map<fs::path, std::string> bytes;
    const fs::path sample = platform::testing::testData() / "sample";
    for (const auto& entry : fs::recursive_directory_iterator(sample))
        if (entry.is_regular_file()) platform::sys::readWholeFile(entry.path(), bytes[entry.path().lexically_relative(sample)]);
    return bytes;
}

std::string Py(const std::string& text) { return "'" + text + "'"; }

}  // namespace

TEST(RunHome, GeneratedFilesReadBackByConfigparser) {
    const std::map<fs::path, std::string> before = SampleBytes();
    const std::string program = vanilla_testing::folderText(platform::testing::testHome() / "program");
    fs::create_directories(program);
    const GeneratorRun run = RunGenerator(program);
    ASSERT_EQ(run.code, 0) << run.printed;
    EXPECT_NE(run.printed.find(std::string("User name: ") + RUNHOME::SampleUserName + "\nPassword: " +
                               RUNHOME::SamplePassword + "\n"),
              std::string::npos)
        << run.printed;

    const std::string run_folder = program + "run/";
    EXPECT_EQ(vanilla_testing::configparserCheck(
                  program + "ORBELGIS.INI",
                  "assert ini['Compatibility']['PreDatasetVB'] == '0', 'PreDatasetVB'\n"
                  "assert ini['Connections']['Registry'] == " + Py(program + "DSENROL.INI") + ", 'Registry'\n"
                  "assert ini['General']['DocumentName'] == " + Py(run_folder + "sample/sample.doc") + ", 'DocumentName'\n"
                  "assert ini['Paths']['Databases'] == " + Py(run_folder + "databases/") + ", 'Databases'\n"
                  "assert ini['Paths']['State'] == " + Py(run_folder + "sample/state/") + ", 'State'\n"
                  // The engine's own settings name the working copy's files, not the tree's.
                  "assert ini['Paths']['Symbols'] == " + Py(run_folder + "sample") + ", 'Symbols'\n"
                  "assert ini['Paths']['SymbolFile'] == 'sample.sym', 'SymbolFile'\n"
                  "assert ini['General']['DocumentStorageType'] == 'qdf', 'DocumentStorageType'\n"),
              "");
    EXPECT_EQ(vanilla_testing::configparserCheck(program + "DSENROL.INI",
                                                 "s = ini[" + Py(RUNHOME::RegisteredSourceName) + "]\n"
                                                 "assert s['Attributes'] == '3', 'Attributes'\n"
                                                 "assert s['AutoConnect'] == '1', 'AutoConnect'\n"
                                                 "assert s['Type'] == '1', 'Type'\n"
                                                 "assert s['ReadOnly'] == '0', 'ReadOnly'\n"
                                                 "assert s['ID'] == 'Auto', 'ID'\n"),
              "");
    EXPECT_EQ(vanilla_testing::configparserCheck(program + "LANGUAGE.INI",
                                                 "assert ini['Language']['ActiveLanguage'] == 'English'\n"),
              "");
    EXPECT_EQ(vanilla_testing::configparserCheck(
                  program + "USERKEEPER.INI",
                  "assert ini['Database']['Database'] == " + Py(run_folder + "USERS.MDB") + "\n"),
              "");
    // The one user, its password kept as a hash that the typed password matches.
    const std::string users =
        dao_testing::sqlite3_cli(run_folder + "USERS.MDB", "SELECT UserName, Expirable, Password FROM Users");
    EXPECT_EQ(users.substr(0, users.find("$")), std::string(RUNHOME::SampleUserName) + "|0|") << users;
    const std::string hash = users.substr(users.find('|', users.find('|') + 1) + 1);
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << users;
    EXPECT_TRUE(userkeeper::PasswordMatches(hash.substr(0, hash.find('\n')), RUNHOME::SamplePassword));
    // The translator's database: English, with nothing to translate.
    EXPECT_EQ(dao_testing::sqlite3_cli(program + "ORBELGIS.LRT", "SELECT Language, LanguageID FROM Languages"),
              "English|1");
    EXPECT_EQ(dao_testing::sqlite3_cli(program + "ORBELGIS.LRT", "SELECT COUNT(*) FROM StringTranslations"), "0");
    for (const char* file : {"databases/EMPTY.MDB", "databases/TREVAST.MDB", "databases/CONFIG.MDB",
                             "sample/state/TREVAST.MDB", "sample/state/CONFIG.MDB", "sample/sample.doc"})
        EXPECT_TRUE(fs::is_regular_file(run_folder + file)) << file;
    // The working copy's document differs from the tree's (its source's Attributes); the
    // tree's sample is as it was.
    EXPECT_EQ(SampleBytes(), before);
    std::string copy;
    platform::sys::readWholeFile(run_folder + "sample/sample.doc", copy);
    EXPECT_NE(copy, before.at("sample.doc"));
}

TEST(RunHome, AGeneratorRunRenewsTheWorkingCopy) {
    const std::string program = vanilla_testing::folderText(platform::testing::testHome() / "program");
    fs::create_directories(program);
    ASSERT_EQ(RunGenerator(program).code, 0);
    const std::string copy = RUNHOME::WorkingCopyFolder(program);
    // What a run of the program leaves: working state, a changed document and settings.
    fs::create_directories(copy + "state/WORK.STG");
    std::ofstream(copy + "state/LOCAL.MDB") << "left";
    std::ofstream(copy + "sample.doc", std::ios::app) << "changed";
    std::ofstream(program + "ORBELGIS.INI", std::ios::app) << "[General]\nLastExitOK=0\n";
    std::string first;
    platform::sys::readWholeFile(RUNHOME::DatabasesFolder(program) + "CONFIG.MDB", first);

    const GeneratorRun again = RunGenerator(program);
    ASSERT_EQ(again.code, 0) << again.printed;
    EXPECT_FALSE(fs::exists(copy + "state/WORK.STG"));
    EXPECT_FALSE(fs::exists(copy + "state/LOCAL.MDB"));
    EXPECT_TRUE(fs::is_regular_file(copy + "state/TREVAST.MDB"));
    std::string document;
    platform::sys::readWholeFile(copy + "sample.doc", document);
    EXPECT_EQ(document.find("changed"), std::string::npos);
    EXPECT_EQ(vanilla_testing::configparserCheck(program + "ORBELGIS.INI",
                                                 "assert 'LastExitOK' not in ini['General'], 'LastExitOK'\n"),
              "");
}
