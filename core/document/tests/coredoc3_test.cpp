#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/TEXT.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/ZFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
using platform::testing::testHome;

namespace {

std::string SettingsFile(const std::string& text) {
    const std::string path = (testHome() / "doc.ini").string();
    std::ofstream(path, std::ios::binary) << symtest::WithSymbolFiles(text);
    return path;
}

std::string TypeOf(const clsStorage* storage) {
    if (!storage) return "none";
    const std::string descriptor = storage->GetTypeDescriptor();
    return descriptor.substr(0, descriptor.find(';'));
}

}  // namespace

TEST(DocumentSettings, DefaultsFromAnEmptyFile) {
    clsCoreDoc doc;
    const std::string file = SettingsFile("");
    CoreTraceFlags = 0xFF;
    QDFNewStreamReclaimOK = false;
    CheckQuadtreeDuringUnload = false;
    doc.SetIniFileName(file.c_str());

    EXPECT_EQ(doc.GetIniFileName(), file);
    EXPECT_EQ(CoreTraceFlags, 0u);
    EXPECT_TRUE(QDFNewStreamReclaimOK);
    EXPECT_TRUE(CheckQuadtreeDuringUnload);
    EXPECT_FALSE(DestroyWaitingDuringUnload);
    EXPECT_FALSE(UseDCFontMeasurement);
    EXPECT_FALSE(RemeasurePagedText);
    EXPECT_FALSE(QuickZipTest);
    EXPECT_TRUE(doc.GetPreDatasetVB());
    EXPECT_TRUE(doc.GetSavePointsOfInterest());
    EXPECT_EQ(doc.GetCopyBufferSize(), 16384);
    EXPECT_FALSE(doc.GetDontCheckDLDFiles());
    EXPECT_FALSE(doc.GetAllowImportIfNotEmpty());
    EXPECT_EQ(doc.GetStateFolder(), "");
    EXPECT_EQ(doc.GetWorkStoragePath(), "WORK.STG");
    EXPECT_EQ(doc.GetCheckpointStoragePath(), "CHKPT.STG");
    EXPECT_EQ(TypeOf(doc.GetWorkStorage()), "filesystem");
    EXPECT_EQ(TypeOf(doc.GetCheckpointStorage()), "filesystem");
    EXPECT_EQ(TypeOf(doc.GetDocumentStorage()), "filesystem");
    EXPECT_EQ(GetAppFolder(), std::filesystem::current_path().string());
}

TEST(DocumentSettings, ReadFromTheFile) {
    clsCoreDoc doc;
    const std::string file = SettingsFile(
        "[Debug]\r\nOLETrace=1\r\nPaging=2\r\nStorage=-1\r\nNoTracing=65536\r\nQDFNewStreamReclaimOK=0\r\n"
        "CheckQuadtreeDuringUnload=0\r\nDestroyWaitingDuringUnload=1\r\n"
        "[Compatibility]\r\nPreDatasetVB=0\r\n"
        "[General]\r\nUseDCFontMeasurement=1\r\nRemeasurePagedText=1\r\nSavePointsOfInterest=0\r\nQuickZipTest=1\r\n"
        "DLDDontCheckFilesExist=1\r\nAllowImportIfNotEmpty=1\r\nWorkStorageName=W.STG\r\n"
        "CheckpointStorageName=sub\\C.STG\r\nWorkStorageType=none\r\nCheckpointStorageType=QDF\r\n"
        "[Paths]\r\nState=C:\\TVXSTATE\r\n");
    doc.SetIniFileName(file.c_str());

    // NoTracing=65536 is 0 as a 16-bit value: off.
    EXPECT_EQ(CoreTraceFlags, TRACE_OLE | TRACE_PAGING | TRACE_STORAGE);
    EXPECT_FALSE(QDFNewStreamReclaimOK);
    EXPECT_FALSE(CheckQuadtreeDuringUnload);
    EXPECT_TRUE(DestroyWaitingDuringUnload);
    EXPECT_TRUE(UseDCFontMeasurement);
    EXPECT_TRUE(RemeasurePagedText);
    EXPECT_TRUE(QuickZipTest);
    EXPECT_FALSE(doc.GetPreDatasetVB());
    EXPECT_FALSE(doc.GetSavePointsOfInterest());
    EXPECT_TRUE(doc.GetDontCheckDLDFiles());
    EXPECT_TRUE(doc.GetAllowImportIfNotEmpty());
    EXPECT_EQ(doc.GetStateFolder(), "/TVXSTATE/");
    EXPECT_EQ(doc.GetWorkStoragePath(), "/TVXSTATE/W.STG");
    EXPECT_EQ(doc.GetCheckpointStoragePath(), "/TVXSTATE/sub/C.STG");
    EXPECT_EQ(TypeOf(doc.GetWorkStorage()), "none");
    EXPECT_EQ(TypeOf(doc.GetCheckpointStorage()), "qdf");
    EXPECT_EQ(TypeOf(doc.GetDocumentStorage()), "filesystem");
}

TEST(DocumentSettings, CopyBufferSizeIsHeldWithinItsLimits) {
    struct Case {
        const char* value;
        std::int32_t size;
    };
    const Case cases[] = {{"8192", 8192}, {"100", 4096}, {"-5", 4096}, {"40000", 32767},
                          {"99999999999999", 32767}, {"abc", 16384}, {"", 16384}, {" 5000 bytes", 5000}};
    for (const Case& c : cases) {
        clsCoreDoc doc;
        const std::string file = SettingsFile(std::string("[General]\nCopyBufferSize=") + c.value + "\n");
        doc.SetIniFileName(file.c_str());
        EXPECT_EQ(doc.GetCopyBufferSize(), c.size) << c.value;
    }
}

TEST(DocumentSettings, UnknownStorageTypesLeaveNoObjectAndAreReported) {
    scriptedPrompter().expect(1, "Unknown storage type specified for work storage");
    scriptedPrompter().expect(1, "Unknown storage type specified for checkpoint");
    scriptedPrompter().expect(1, "Unknown storage type specified for document");
    clsCoreDoc doc;
    // "none" is no storage for the work and checkpoint storages only.
    const std::string file =
        SettingsFile("[General]\nWorkStorageType=ole\nCheckpointStorageType=tape\nDocumentStorageType=none\n");
    doc.SetIniFileName(file.c_str());
    EXPECT_EQ(doc.GetWorkStorage(), nullptr);
    EXPECT_EQ(doc.GetCheckpointStorage(), nullptr);
    EXPECT_EQ(doc.GetDocumentStorage(), nullptr);

    // Naming the file again makes the storage objects anew.
    SettingsFile("[General]\n");
    doc.SetIniFileName(file.c_str());
    EXPECT_EQ(TypeOf(doc.GetWorkStorage()), "filesystem");
    EXPECT_EQ(TypeOf(doc.GetDocumentStorage()), "filesystem");
}

TEST(DocumentSettings, TheCurrentDocumentsStorages) {
    clsStorage* work = nullptr;
    clsStorage* document = nullptr;
    bool readOnly = false;
    EXPECT_FALSE(GetDocumentStorages(&work, &document, &readOnly));

    clsCoreDoc doc;
    GetCoreApp()->SetDoc(&doc);
    EXPECT_FALSE(GetDocumentStorages(&work, &document, &readOnly));  // no settings file yet

    const std::string file = SettingsFile("[General]\nWorkStorageType=none\n");
    doc.SetIniFileName(file.c_str());
    doc.SetReadOnly(true);
    work = reinterpret_cast<clsStorage*>(&doc);
    ASSERT_TRUE(GetDocumentStorages(&work, &document, &readOnly));
    EXPECT_EQ(work, nullptr);
    EXPECT_EQ(document, doc.GetDocumentStorage());
    EXPECT_NE(document, nullptr);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(GetDocumentStorages(nullptr, nullptr, nullptr));
    GetCoreApp()->SetDoc(nullptr);
}
