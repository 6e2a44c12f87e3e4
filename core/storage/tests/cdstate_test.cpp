// The working state: its streams byte for byte, its edge cases, a document taken up again
// on each storage type, and saves and restores stopped at every step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/document/COREDOC.h"
#include "core/storage/CDFILE.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/RASTER.h"
#include "core/storage/STGMGR.h"
#include "core/storage/tests/document_testing.h"
#include "core/storage/tests/storage_testing.h"

using namespace doctest_fixture;
using stgtest::FileBytes;
using stgtest::QuietReports;
using stgtest::ReadStream;
using stgtest::Saw;
using stgtest::SetFileBytes;
using stgtest::WriteStream;

namespace {

std::string Chars(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

std::string LE64(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::string out;
    for (int i = 0; i < 8; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xff);
    return out;
}

// A created document with content in two areas, updated; answers its picture.
Picture MakeUpdatedDocument(const DocumentSettings& settings) {
    TestDocument d(settings);
    EXPECT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    AddContent(d);
    EXPECT_TRUE(d->UpdateDocument("", true));
    return TakePicture(d);
}

struct Stop {};

}  // namespace

// ---- Formats ----

TEST(WorkingStateFormats, SeqsAndPoisByteForByte) {
    QuietReports quiet;
    ResetHome();
    TestDocument d;
    ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
    clsMarkStore* marks = d->GetMarkStore();
    ASSERT_EQ(marks->CreatePointOfInterest(0xFF000002, clsDPoint(1.5, -2.0), 0x210842, 9), 0xFF000002u);
    ASSERT_EQ(marks->CreatePointOfInterest(0xFF000001, clsDPoint(0.0, 3.0), 0, -1), 0xFF000001u);
    ASSERT_NE(marks->CreateSimpleMarker(0x01000000, clsDPoint(7.0, 7.0)), 0u);  // no point of interest
    clsRaster::SetRasterSequence(static_cast<std::int16_t>(0x8001));
    ASSERT_TRUE(d->WriteState());
    // Sign-extended from 16 bits.
    EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "Seqs"), Chars({0x01, 0x80, 0xff, 0xff}));
    const std::string first = Chars({1, 0, 0, 0xff, 0, 0, 0, 0}) + LE64(0.0) + LE64(3.0) + Chars({0, 0, 0, 0}) +
                              Chars({0xff, 0xff, 0xff, 0xff});
    const std::string second = Chars({2, 0, 0, 0xff, 0, 0, 0, 0}) + LE64(1.5) + LE64(-2.0) +
                               Chars({0x42, 0x08, 0x21, 0}) + Chars({9, 0, 0, 0});
    EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "POIS"), first + second + std::string(32, '\0'));
    EXPECT_FALSE(std::filesystem::exists(InState("fubar.ss")));
}

// ---- Taking a document up again ----

TEST(WorkingState, ReopenedAndRestoredDocumentShowsWhatWasSaved) {
    struct Case {
        const char* documentType;
        const char* workType;
    };
    for (const Case& c : {Case{"filesystem", "filesystem"}, Case{"qdf", "filesystem"}, Case{"qdf", "qdf"},
                          Case{"filesystem", "none"}, Case{"qdf", "none"}}) {
        SCOPED_TRACE(std::string(c.documentType) + "/" + c.workType);
        QuietReports quiet;
        ResetHome();
        const DocumentSettings settings{c.documentType, c.workType, ""};
        const Picture saved = MakeUpdatedDocument(settings);
        ASSERT_EQ(saved.features.size(), 10u);
        ASSERT_EQ(saved.areas.size(), 2u);
        ASSERT_EQ(saved.points.size(), 2u);
        clsRaster::SetRasterSequence(0);

        TestDocument d(settings);
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        EXPECT_TRUE(d->IsStateRestorable());
        EXPECT_EQ(d->GetStateDocument(), DocumentPath());
        ASSERT_TRUE(d->RestoreState());
        ExpectSamePicture(TakePicture(d), saved);
        EXPECT_FALSE(std::filesystem::exists(InState("fubar.ss")));
        EXPECT_FALSE(std::filesystem::exists(InState("fubar.chk")));
        // Restored and updated again: still the same document.
        AddContent(d, 1);
        const Picture more = TakePicture(d);
        ASSERT_TRUE(d->UpdateDocument("", true));
        TestDocument again(settings);
        ASSERT_TRUE(again->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(again->RestoreState());
        ExpectSamePicture(TakePicture(again), more);
    }
}

TEST(WorkingState, ACreatedNeverUpdatedDocumentReopens) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        QuietReports quiet;
        ResetHome();
        { TestDocument d({type, "filesystem", ""}); ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str())); }
        TestDocument d({type, "filesystem", ""});
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d->RestoreState());
        EXPECT_EQ(TakePicture(d).areas, (std::vector<std::pair<std::int32_t, std::string>>{{DEFAULT_AREA, "Default"}}));
    }
}

// A restore takes the mark shapes from the settings again, for its new shape dictionary.
TEST(WorkingState, RestoreTakesTheMarkShapesAgain) {
    QuietReports quiet;
    ResetHome();
    const DocumentSettings settings{"filesystem", "filesystem", "[SystemBitmaps]\nMark1=Default\n"};
    { TestDocument d(settings); ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str())); }
    TestDocument d(settings);
    ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
    ASSERT_NE(d->GetMarkShape(1), nullptr);
    std::string ini = FileBytes(Home("doc.ini"));
    ini.replace(ini.find("Mark1="), 6, "Mark2=");
    SetFileBytes(Home("doc.ini"), ini);
    ASSERT_TRUE(d->RestoreState());
    ASSERT_NE(d->FindShape("Default"), nullptr);
    EXPECT_EQ(d->GetMarkShape(2), d->FindShape("Default"));
    EXPECT_EQ(d->GetMarkShape(1), nullptr);
}

// A state saved and never taken into the document (the program ended without an update) is
// taken up by a new document from the working storage.
TEST(WorkingState, AStateLeftBehindIsTakenUpFromTheWorkingStorage) {
    QuietReports quiet;
    ResetHome();
    Picture saved;
    {
        TestDocument d;
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        AddContent(d);
        ASSERT_TRUE(d->WriteState());
        saved = TakePicture(d);
        // A stream of points that ends without its zero record keeps every record it holds.
        std::string pois = ReadStream(*d->GetWorkStorage(), "POIS");
        ASSERT_EQ(pois.size(), 96u);
        WriteStream(*d->GetWorkStorage(), "POIS", pois.substr(0, 64));
    }
    TestDocument d;
    EXPECT_EQ(d->GetStateDocument(), DocumentPath());
    ASSERT_TRUE(d->RestoreState());
    EXPECT_EQ(d->GetDocumentFileName(), DocumentPath());
    ExpectSamePicture(TakePicture(d), saved);
    // The state now lives in memory: a second restore is refused.
    EXPECT_EQ(ReadStream(*d->GetWorkStorage(), "DocState"), "<missing>");
    d.world().Disconnect();
    EXPECT_FALSE(d->RestoreState());
    EXPECT_TRUE(Saw(quiet, "Asked to restore an invalid state - ignoring"));
}

TEST(WorkingState, EdgeCases) {
    {
        // Without SavePointsOfInterest no "POIS" is written; a restore keeps the points in
        // memory and adds none.
        QuietReports quiet;
        ResetHome();
        const DocumentSettings settings{"filesystem", "filesystem", "SavePointsOfInterest=0\n"};
        MakeUpdatedDocument(settings);
        TestDocument d(settings);
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        ASSERT_NE(d->GetMarkStore()->CreatePointOfInterest(0xFF000009, clsDPoint(5.0, 5.0), 0, 1), 0u);
        ASSERT_TRUE(d->RestoreState());
        const Picture p = TakePicture(d);
        ASSERT_EQ(p.points.size(), 1u);
        EXPECT_EQ(std::get<0>(p.points[0]), 0xFF000009u);
        EXPECT_EQ(ReadStream(*d->GetDocumentStorage(), "POIS"), "<missing>");
    }
    {
        // A restore while the data sources are connected is refused without a message.
        QuietReports quiet;
        ResetHome();
        TestDocument d;
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d.world().IsConnected());
        const stgtest::Tree work = stgtest::Snapshot(*d->GetWorkStorage());
        EXPECT_FALSE(d->RestoreState());
        EXPECT_TRUE(quiet.Texts().empty());
        EXPECT_EQ(stgtest::Snapshot(*d->GetWorkStorage()), work);
        EXPECT_FALSE(std::filesystem::exists(InState("fubar.chk")));
    }
    {
        // Without a working storage the state lives in the document storage, a save marks it
        // for commit, and the state is restorable whenever a document file name is set.
        QuietReports quiet;
        ResetHome();
        TestDocument d({"qdf", "none", ""});
        EXPECT_FALSE(d->IsStateRestorable());
        EXPECT_EQ(d->GetStateDocument(), "");
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        d->GetDocumentStorage()->m_bCommitOnClose = false;
        ASSERT_TRUE(d->WriteState());
        EXPECT_TRUE(d->GetDocumentStorage()->m_bCommitOnClose);
        EXPECT_NE(ReadStream(*d->GetDocumentStorage(), "DocState"), "<missing>");
        EXPECT_NE(ReadStream(*d->GetDocumentStorage(), "Seqs"), "<missing>");
        EXPECT_FALSE(d->IsStateRestorable());  // the document storage is open
        TestDocument e({"qdf", "none", ""});
        ASSERT_TRUE(e->OpenDocument(DocumentPath().c_str()));
        EXPECT_TRUE(e->IsStateRestorable());
        EXPECT_EQ(e->GetStateDocument(), DocumentPath());
    }
    {
        // The document name of a "Document" stream that is cut short is none.
        struct Case {
            std::string stream;
            std::string name;
        };
        for (const Case& c : {Case{"", ""}, Case{"\x05", ""}, Case{std::string("\x05\x00" "ab", 4), ""},
                              Case{std::string("\x03\x00" "ab\x00", 5), "ab"}}) {
            SCOPED_TRACE(c.stream.size());
            QuietReports quiet;
            ResetHome();
            {
                TestDocument d;
                ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
                ASSERT_TRUE(d->WriteState());
                WriteStream(*d->GetWorkStorage(), "Document", c.stream);
            }
            TestDocument d;
            EXPECT_TRUE(d->IsStateRestorable());
            EXPECT_EQ(d->GetStateDocument(), c.name);
        }
    }
}

// ---- Failures ----

// Each failure fails the save: the state marker stays, so the update stops before it
// touches the document, and the state is not offered.
TEST(WorkingState, FailuresOfTheWorldOrTheShapesFailTheSave) {
    enum Fault { flush, world, shapes, signature };
    for (Fault fault : {flush, world, shapes, signature}) {
        SCOPED_TRACE(static_cast<int>(fault));
        QuietReports quiet;
        ResetHome();
        TestDocument d;
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        AddContent(d);
        ASSERT_TRUE(d->UpdateDocument("", true));
        const stgtest::Tree before = stgtest::Snapshot(*d->GetDocumentStorage());
        if (fault == flush) d.world().failFlush = true;
        if (fault == world) d.world().failSave = true;
        // A folder in the way: the symbol file opens (its temporary) but cannot be put in place.
        if (fault == shapes) {
            std::filesystem::remove(InState("STATE.SYM"));
            std::filesystem::create_directories(InState("STATE.SYM/in"));
        }
        // A signature that cannot be removed would vouch for shapes it does not match.
        if (fault == signature) {
            std::filesystem::remove(InState("EXTERNAL.SIG"));
            std::filesystem::create_directories(InState("EXTERNAL.SIG/in"));
        }
        EXPECT_FALSE(d->WriteState());
        EXPECT_TRUE(std::filesystem::exists(InState("fubar.ss")));
        if (fault == world) {
            EXPECT_FALSE(d->GetWorkStorage()->GetElementInfo("GeoWorld", nullptr));
        }
        if (fault == shapes || fault == signature) {
            EXPECT_TRUE(Saw(quiet, "Can't write symbol state file!"));
        }
        EXPECT_FALSE(d->UpdateDocument("", true));
        EXPECT_EQ(stgtest::Snapshot(*d->GetDocumentStorage()), before);
        {
            TestDocument other;
            EXPECT_FALSE(other->IsStateRestorable());
            EXPECT_EQ(other->GetStateDocument(), "");
        }
    }
}

// A restore that fails closes every storage without committing and keeps both markers, so
// the state is not offered again; an open of the document then restores it as it was saved.
TEST(WorkingState, FailedRestoresCloseEverythingAndKeepTheMarkers) {
    struct Case {
        const char* fault;
        const char* report;  // "" when the restore fails without one
    };
    for (const Case& c : {Case{"no symbol file", ""}, Case{"view not a content file", "Unable to read state stream"},
                          Case{"world state lost", "Can't reconnect datasets!"}}) {
        SCOPED_TRACE(c.fault);
        QuietReports quiet;
        ResetHome();
        const Picture saved = MakeUpdatedDocument({});
        {
            TestDocument d;
            ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
            clsStorage* work = d->GetWorkStorage();
            if (c.fault == std::string("no symbol file")) {
                std::filesystem::remove(InState("STATE.SYM"));
                std::filesystem::remove(InState("EXTERNAL.SIG"));  // the next open unpacks it again
            }
            if (c.fault == std::string("view not a content file")) WriteStream(*work, "DocState", "not a view");
            if (c.fault == std::string("world state lost")) {
                ASSERT_TRUE(work->DestroyElement("GeoWorld"));
            }
            const std::size_t before = quiet.Texts().size();
            EXPECT_FALSE(d->RestoreState());
            if (*c.report) EXPECT_TRUE(Saw(quiet, c.report));
            else EXPECT_EQ(quiet.Texts().size(), before);
            EXPECT_FALSE(d->GetDocumentStorage()->IsOpen());
            EXPECT_FALSE(work->IsOpen());
            EXPECT_TRUE(std::filesystem::exists(InState("fubar.ss")));
            EXPECT_TRUE(std::filesystem::exists(InState("fubar.chk")));
        }
        {
            TestDocument d;
            EXPECT_FALSE(d->IsStateRestorable());
        }
        TestDocument d;
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d->RestoreState());
        ExpectSamePicture(TakePicture(d), saved);
    }
    {
        // Without a working storage the view lives in the document storage.
        QuietReports quiet;
        ResetHome();
        const DocumentSettings settings{"qdf", "none", ""};
        {
            TestDocument d(settings);
            ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
            ASSERT_TRUE(d->GetDocumentStorage()->DestroyElement("DocState"));
            d->GetDocumentStorage()->m_bCommitOnClose = true;
        }
        TestDocument d(settings);
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        EXPECT_FALSE(d->RestoreState());
        EXPECT_TRUE(Saw(quiet, "No state stream found."));
        EXPECT_FALSE(d->GetDocumentStorage()->IsOpen());
    }
}

// A saved state's shapes are not the document's: the save drops the state folder's
// signature, so that an open takes the document's own shapes up again instead.
TEST(WorkingState, ASaveMakesTheNextOpenUnpackTheDocumentsShapes) {
    QuietReports quiet;
    ResetHome();
    const Picture updated = MakeUpdatedDocument({});
    ASSERT_TRUE(std::filesystem::exists(InState("EXTERNAL.SIG")));
    {
        TestDocument d;
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d->RestoreState());
        d->GetShapeDictionary()->Add(new clsVectorShape("Unsaved"));
        ASSERT_TRUE(d->WriteState());
        EXPECT_FALSE(std::filesystem::exists(InState("EXTERNAL.SIG")));
    }
    TestDocument d;
    ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
    ASSERT_TRUE(d->RestoreState());
    EXPECT_EQ(TakePicture(d).shapes, updated.shapes);
}

// A save stopped at each of its steps, as a crash would stop it: the document opens to its
// last update and the half-saved state is never offered.
TEST(WorkingState, SaveStoppedAtEveryStepLeavesTheDocumentAndOffersNothing) {
    Picture saved;
    for (int stopAt = 1;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        QuietReports quiet;
        if (stopAt == 1) {
            ResetHome();
            saved = MakeUpdatedDocument({});
            KeepDocumentAside();
        } else {
            PutDocumentBack();
        }
        bool finished = false;
        {
            TestDocument d;
            ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
            ASSERT_TRUE(d->RestoreState());
            AddContent(d, 1);
            int step = 0;
            SetUpdateProbe([&](const char*) {
                if (++step == stopAt) throw Stop{};
            });
            try {
                finished = d->WriteState();
            } catch (const Stop&) {
            }
            SetUpdateProbe(nullptr);
        }
        if (finished) break;
        {
            TestDocument d;
            EXPECT_FALSE(d->IsStateRestorable());
            EXPECT_EQ(d->GetStateDocument(), "");
        }
        TestDocument d;
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d->RestoreState());
        ExpectSamePicture(TakePicture(d), saved);
        ASSERT_LT(stopAt, 50);
    }
}

// A save into a single-file working storage failing at each of its writes: it answers false,
// the half-saved state is never offered and the document opens to its last update.
TEST(WorkingState, SaveFailingAtEveryWriteOfASingleFileOffersNothingHalfSaved) {
    const DocumentSettings settings{"filesystem", "qdf", ""};
    QuietReports quiet;
    ResetHome();
    const Picture saved = MakeUpdatedDocument(settings);
    KeepDocumentAside();
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        PutDocumentBack();
        auto plan = std::make_shared<stgtest::FaultPlan>();
        bool finished = false;
        Picture changed;
        {
            FailingWrites failing(plan);
            TestDocument d(settings);
            ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
            ASSERT_TRUE(d->RestoreState());
            AddContent(d, 1);
            changed = TakePicture(d);
            plan->failAt = plan->writes + failAt;
            finished = d->WriteState();
            EXPECT_EQ(finished, !plan->dead);
            plan->failAt = 0;
        }
        TestDocument d(settings);
        if (finished) {
            EXPECT_GT(failAt, 2);
            ASSERT_TRUE(d->IsStateRestorable());
            ASSERT_TRUE(d->RestoreState());
            ExpectSamePicture(TakePicture(d), changed);
            break;
        }
        EXPECT_FALSE(d->IsStateRestorable());
        ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
        ASSERT_TRUE(d->RestoreState());
        ExpectSamePicture(TakePicture(d), saved);
        ASSERT_LT(failAt, 400);
    }
}

// A restore stopped at each of its steps: the state is not offered again, and the document
// opens and restores as it was saved.
TEST(WorkingState, RestoreStoppedAtEveryStepLeavesTheDocumentOpenable) {
    for (const char* type : {"filesystem", "qdf"}) {
        SCOPED_TRACE(type);
        const DocumentSettings settings{type, "filesystem", ""};
        Picture saved;
        for (int stopAt = 1;; ++stopAt) {
            SCOPED_TRACE(stopAt);
            QuietReports quiet;
            if (stopAt == 1) {
                ResetHome();
                saved = MakeUpdatedDocument(settings);
                KeepDocumentAside();
            } else {
                PutDocumentBack();
            }
            bool finished = false;
            bool begun = false;
            {
                TestDocument d(settings);
                ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
                int step = 0;
                SetUpdateProbe([&](const char* what) {
                    if (++step == stopAt) throw Stop{};
                    if (std::string(what) == "restore markers") begun = true;
                });
                try {
                    finished = d->RestoreState();
                } catch (const Stop&) {
                }
                SetUpdateProbe(nullptr);
            }
            if (finished) break;
            {
                // Once the restore has begun, what it left is not offered again.
                TestDocument d(settings);
                EXPECT_EQ(d->IsStateRestorable(), !begun);
            }
            TestDocument d(settings);
            ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
            ASSERT_TRUE(d->RestoreState());
            ExpectSamePicture(TakePicture(d), saved);
            ASSERT_LT(stopAt, 50);
        }
    }
}

// An update cut short after its marker is finished before a state is taken up: the state then
// lives in the document, which opens to the new content.
TEST(WorkingState, RestoreFinishesAnInterruptedUpdateFirst) {
    QuietReports quiet;
    ResetHome();
    Picture updated;
    {
        TestDocument d;
        ASSERT_TRUE(d->CreateDocument(DocumentPath().c_str()));
        AddContent(d);
        updated = TakePicture(d);
        bool marked = false;
        SetUpdateProbe([&](const char* what) {
            if (marked) throw Stop{};
            marked = std::string(what) == "write marker";
        });
        EXPECT_THROW(d->UpdateDocument("", true), Stop);
        SetUpdateProbe(nullptr);
        ASSERT_TRUE(std::filesystem::exists(InState(UPDATE_MARKER)));
    }
    {
        TestDocument d;
        EXPECT_FALSE(d->RestoreState());
        EXPECT_FALSE(std::filesystem::exists(InState(UPDATE_MARKER)));
    }
    TestDocument d;
    ASSERT_TRUE(d->OpenDocument(DocumentPath().c_str()));
    ASSERT_TRUE(d->RestoreState());
    ExpectSamePicture(TakePicture(d), updated);
}
