/*
 * Drives clsFeatureIndex through in-memory expectations and compares the stored bytes, the answers
 * and the reports with what each step should leave. Host stands in for the storage manager over
 * one clsQdfFile: it opens, counts and on request spoils the streams that the index asks for.
 * IndexHeader and Records build the exact bytes of a stream, and Bytes reads the stored ones back
 * through a snapshot of the file. The longer tests run seeded random changes against a std::map.
 * Batch area, lookup report and reset suppression are switches outside the index objects, so a
 * change to them reaches past the object in hand.
 */
#include "core/storage/FTRINDEX.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "core/storage/tests/storage_testing.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"

using namespace stgtest;

namespace {

// Builds the 128-byte header: the six tag bytes, then the version at offset 6 and the deleted
// count at offset 8, both 16 bits with the low byte first, then zeros. IndexHeader(1) has the
// bytes 20, 0, 1, 0 at offsets 6 to 9; a count of -1 becomes two 0xff bytes.
std::string IndexHeader(std::int16_t deleted, std::int16_t version = 20, const char* magic = "FIDX20") {
    std::string h = magic;
    h += static_cast<char>(version & 0xff);
    h += static_cast<char>((version >> 8) & 0xff);
    h += static_cast<char>(deleted & 0xff);
    h += static_cast<char>((deleted >> 8) & 0xff);
    h.resize(128, '\0');
    return h;
}

// Joins the pairs in the order given, eight bytes a record, without sorting or dropping
// duplicates, so that a test can also write streams the index itself would not produce.
std::string Records(std::initializer_list<std::pair<std::int32_t, std::int32_t>> records) {
    std::string s;
    for (auto [f, q] : records) s += Le32(f) + Le32(q);
    return s;
}

// Fails reads of index records (past the header) or every write, to show how failures end.
class FailingStream : public File {
public:
    // Takes ownership of the inner stream; the two flags are fixed here for the life of the
    // wrapper.
    FailingStream(std::unique_ptr<File> inner, bool failRecordReads, bool failWrites)
        : m_inner(std::move(inner)), m_failReads(failRecordReads), m_failWrites(failWrites) {}
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        // The test is on the position where the read starts. Header reads from offset 0 still
        // succeed, so an operation gets past the version check and fails at the records.
        if (m_failReads && m_inner->GetPosition() >= 128) throw FileException(FileException::hardIO);
        return m_inner->Read(buffer, count);
    }
    void Write(const void* buffer, std::uint32_t count) override {
        if (m_failWrites) throw FileException(FileException::diskFull);
        m_inner->Write(buffer, count);
    }
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override { return m_inner->Seek(offset, from); }
    std::uint64_t GetPosition() const override { return m_inner->GetPosition(); }
    std::uint64_t GetLength() const override { return m_inner->GetLength(); }
    // A change of length fails like a write, so an operation that truncates or extends the stream
    // cannot get through half way.
    void SetLength(std::uint64_t length) override {
        if (m_failWrites) throw FileException(FileException::diskFull);
        m_inner->SetLength(length);
    }
    void Close() override { m_inner->Close(); }
    void Abort() override { m_inner->Abort(); }

private:
    std::unique_ptr<File> m_inner;
    bool m_failReads;
    bool m_failWrites;
};

// A storage manager over the root of one storage: the work and the document storage are one.
class Host : public clsIndexStreams, public clsIndexHolder {
public:
    // The root is borrowed, not owned. It may be null, which makes a host that has no streams to
    // offer.
    explicit Host(clsStorage* root) : m_root(root) {}

    clsIndexStreams* GetIndexStreams() override {
        // A failing stream is one opened from the change on: those held were opened before.
        if (failRecordReads != m_heldFailReads || failWrites != m_heldFailWrites) {
            // A wrapper keeps the flags it was built with, and an unwrapped stream has none.
            // Without letting the held ones go, turning a flag on would spare them and turning it
            // off would leave them failing.
            ReleaseHeldStreams();
            m_heldFailReads = failRecordReads;
            m_heldFailWrites = failWrites;
        }
        // A null answer is how the index learns that there is no storage manager.
        return m_root ? this : nullptr;
    }

    std::unique_ptr<File> OpenStreamForRead(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        ++reads;
        // The root comes first, so that a stream already changed in the work storage hides the
        // document's older one.
        std::unique_ptr<File> stream = OpenStreamByPath(m_root, path, 0);
        if (!stream && m_document) stream = OpenStreamByPath(m_document, path, STG_OPEN_READONLY);
        return Wrap(std::move(stream), path, ref);
    }
    std::unique_ptr<File> OpenWorkStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        ++workOpens;
        // Copies only while the root lacks the stream. Copying at a later open would put the
        // document's bytes over changes already made in the root.
        if (m_document && !ElementExistsByPath(m_root, path)) {
            if (std::unique_ptr<File> source = OpenStreamByPath(m_document, path, STG_OPEN_READONLY)) {
                std::string bytes(static_cast<std::size_t>(source->GetLength()), '\0');
                source->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
                std::unique_ptr<File> copy = OpenStreamByPath(m_root, path, STG_OPEN_CREATE);
                copy->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
                // The copy is closed before the same path is opened again below, where the
                // caller's stream is made.
                copy->Close();
            }
        }
        return Wrap(OpenStreamByPath(m_root, path, STG_OPEN_CREATE), path, ref);
    }
    std::unique_ptr<File> CreateStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        // Counted before the refusal, so a refused creation counts as an attempt too.
        ++creates;
        if (refuseCreate) return nullptr;
        return Wrap(OpenStreamByPath(m_root, path, STG_OPEN_CREATE), path, ref);
    }
    bool DestroyRef(const clsStreamRef& ref) override { return DestroyElementByPath(m_root, ref.path); }
    bool RenameRef(const clsStreamRef& ref, const std::string& newName) override {
        return RenameElementByPath(m_root, ref.path, newName.c_str());
    }
    bool DestroyStream(const std::string& path) override {
        // The path is noted even when nothing is there to destroy; the tests read this list to see
        // which name the index asked for.
        destroyed.push_back(path);
        return DestroyElementByPath(m_root, path);
    }
    std::string GetName() const override { return "Native"; }

    void SetRoot(clsStorage* root) { m_root = root; }
    // A document storage behind the root, which is then the work storage: a stream the root
    // lacks is read from the document and copied into the root at its first change, as the
    // storage manager does; the document is never written.
    void SetDocument(clsStorage* document) { m_document = document; }
    // Streams opened from now on fail as the flags say; those of the areas given were found
    // whole when first opened, so that the faults meet the operations rather than that check.
    void FailFromNow(bool reads, bool writes, std::initializer_list<std::int32_t> checked) {
        // The parameters hide the counter named reads within this method; what is assigned here
        // are the two failure flags.
        failRecordReads = reads;
        failWrites = writes;
        // Called for its side effect: if the flags changed, the held streams are dropped now. The
        // marks below are set after that, so they apply to streams opened under the new flags.
        GetIndexStreams();
        for (std::int32_t area : checked) SetChecked(area, true);
    }

    // The counters go up before an open is tried, so they count requests from the index, not
    // successes. Tests compare differences between two moments to prove that a held stream was
    // reused.
    int reads = 0;
    int workOpens = 0;
    int creates = 0;
    bool refuseCreate = false;
    bool failRecordReads = false;
    bool failWrites = false;
    std::vector<std::string> destroyed;

private:
    std::unique_ptr<File> Wrap(std::unique_ptr<File> stream, const std::string& path, std::unique_ptr<clsStreamRef>* ref) {
        // Returns before touching the reference, so after a failed open the caller's reference is
        // as it was.
        if (!stream) return nullptr;
        if (ref) {
            *ref = std::make_unique<clsStreamRef>();
            (*ref)->path = path;
        }
        // With both flags off the stream goes out bare; otherwise the wrapper takes the flags as
        // they are at this moment.
        if (!failRecordReads && !failWrites) return stream;
        return std::make_unique<FailingStream>(std::move(stream), failRecordReads, failWrites);
    }

    clsStorage* m_root;
    // Null while there is no document storage; the root then is the one place searched.
    clsStorage* m_document = nullptr;
    // The flags under which the held streams were opened. GetIndexStreams compares them with the
    // public ones to notice a change.
    bool m_heldFailReads = false;
    bool m_heldFailWrites = false;
};

class FeatureIndexTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_file.Open(PathIn("index.qdf"), STG_OPEN_CREATE)); }
    void TearDown() override {
        // The batch belongs to the class, not to an index object, so one left open by a failed
        // assertion would reach into the next test. It is ended while the file is still open.
        clsFeatureIndex::SetBatchArea(FIDX_NONE, nullptr);
        // A test may have closed the file itself, as the one on held streams does.
        if (m_file.IsOpen()) m_file.Close(0);
    }

    // A fresh index of the area holding the features given.
    void Fill(std::int32_t area, std::initializer_list<std::pair<std::int32_t, std::int32_t>> entries) {
        // An ASSERT in a helper leaves only the helper: if creation fails, the test goes on
        // without entries and fails at its own checks. CreateIndex also empties an index that
        // exists, which lets a loop fill the same area again.
        ASSERT_TRUE(clsFeatureIndex::CreateIndex(area, &m_host));
        clsFeatureIndex index(area, &m_host);
        for (auto [f, q] : entries) index.SetEntry(f, q);
    }

    std::string Bytes(std::int32_t area) {
        std::string path = GetFeatureIndexPath(area);
        // Index paths use a backslash and the snapshot's keys a slash, so "0IDX\7" becomes
        // "0IDX/7". The path must contain a backslash, or find returns npos and the index is out
        // of range.
        path[path.find('\\')] = '/';
        Tree tree = Snapshot(m_file);
        auto it = tree.find(path);
        // The text for an absent stream cannot be mistaken for an index, whose bytes begin with
        // the tag.
        return it == tree.end() ? "<missing>" : it->second;
    }

    clsQdfFile m_file;
    // Declared after the file, so it is destroyed first and lets its streams go while the file
    // object still exists.
    Host m_host{&m_file};
};

TEST_F(FeatureIndexTest, IndexLivesInTheSubStorageOfItsHundreds) {
    // The area divided by 100 names the sub-storage and the remainder names the stream: 12345
    // gives 123 and 45, and 100 gives 1 and 0, without a leading zero.
    const struct {
        std::int32_t area;
        const char* path;
    } cases[] = {{7, "0IDX/7"}, {100, "1IDX/0"}, {12345, "123IDX/45"}};
    for (const auto& c : cases) {
        Fill(c.area, {{1, 2}});
        EXPECT_EQ(Bytes(c.area), IndexHeader(0) + Records({{1, 2}})) << c.path;
        EXPECT_TRUE(Snapshot(m_file).count(c.path)) << c.path;
    }
    EXPECT_EQ(Snapshot(m_file).size(), 6u);  // three storages, three streams
}

TEST_F(FeatureIndexTest, LookupInMissingStreamReportsAndCreatesNothing) {
    QuietReports quiet;
    clsFeatureIndex index(7, &m_host);
    EXPECT_EQ(index.Lookup(5), FIDX_NONE);
    ASSERT_EQ(quiet.Texts().size(), 1u);
    EXPECT_NE(quiet.Texts()[0].find("Could not open Index Stream"), std::string::npos);
    EXPECT_TRUE(Snapshot(m_file).empty());
    // A look-up goes through OpenStreamForRead alone. Had it asked for a work stream or a new one,
    // the snapshot could hold an empty index that nobody created.
    EXPECT_EQ(m_host.workOpens + m_host.creates, 0);
}

TEST_F(FeatureIndexTest, MissingFeatureIsReportedWhileTheSwitchIsOn) {
    Fill(7, {{3, 30}});
    QuietReports quiet;
    clsFeatureIndex index(7, &m_host);
    EXPECT_EQ(index.Lookup(5), FIDX_NONE);
    ASSERT_EQ(quiet.Texts().size(), 1u);
    EXPECT_NE(quiet.Texts()[0].find("Feature 5 not found in indexes."), std::string::npos);
    // The switch returns its previous state, so this call answers true and the one that turns it
    // on again answers false. In between the look-up gives the same answer without adding a
    // report.
    EXPECT_TRUE(SetFeatureLookupReport(false));
    EXPECT_EQ(index.Lookup(5), FIDX_NONE);
    EXPECT_EQ(quiet.Texts().size(), 1u);
    EXPECT_FALSE(SetFeatureLookupReport(true));
}

TEST_F(FeatureIndexTest, FirstEntryOfNewIndexMakes136Bytes) {
    ASSERT_TRUE(clsFeatureIndex::CreateIndex(7, &m_host));
    EXPECT_EQ(Bytes(7), IndexHeader(0));
    clsFeatureIndex index(7, &m_host);
    index.SetEntry(42, 3);
    // 128 bytes of header and one record of 8.
    EXPECT_EQ(Bytes(7).size(), 136u);
    EXPECT_EQ(index.Lookup(42), 3);
    // Starting at -1 shows that both counts are really written, since 0 is an expected result.
    std::int32_t live = -1, deleted = -1;
    index.GetCounts(&live, &deleted);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(deleted, 0);
}

TEST_F(FeatureIndexTest, EntriesStaySortedOnInsertAppendAndReplace) {
    Fill(7, {{3, 30}, {7, 70}});
    clsFeatureIndex index(7, &m_host);
    // Goes between two records, so the record of 7 has to move up by eight bytes and keep its
    // value.
    index.SetEntry(5, 50);
    EXPECT_EQ(Bytes(7), IndexHeader(0) + Records({{3, 30}, {5, 50}, {7, 70}}));
    // The next three calls cover the other positions: after the last record, before the first, and
    // on a feature already present. The last one replaces the value in place, so five records
    // result and not six.
    index.SetEntry(9, 90);
    index.SetEntry(1, 10);
    index.SetEntry(5, 55);
    EXPECT_EQ(Bytes(7), IndexHeader(0) + Records({{1, 10}, {3, 30}, {5, 55}, {7, 70}, {9, 90}}));
    const std::pair<std::int32_t, std::int32_t> expect[] = {{1, 10}, {3, 30}, {5, 55}, {7, 70}, {9, 90}};
    for (auto [f, q] : expect) EXPECT_EQ(index.Lookup(f), q) << f;
    std::unique_ptr<clsList> ids = index.GetLiveFeatureIDs();
    ASSERT_TRUE(ids);
    std::vector<std::int32_t> got(static_cast<std::size_t>(ids->GetCount()));
    // GetAt hands the value out through a pointer; the vector was sized from GetCount first.
    for (std::size_t i = 0; i < got.size(); ++i) ids->GetAt(static_cast<std::int32_t>(i), &got[i]);
    EXPECT_EQ(got, (std::vector<std::int32_t>{1, 3, 5, 7, 9}));
}


// Thousands of records: a search probes the stream one record at a time before it narrows
// to a range it reads whole; every feature, present or not, and an insert far from the ends
// must land where the order says.
TEST_F(FeatureIndexTest, LargeIndexIsSearchedAcrossItsWholeLength) {
    constexpr std::int32_t N = 5000;
    std::string records;
    // Features are the even numbers 2 to 10000, and feature 2i has the value i. The gaps at the
    // odd numbers let each present feature be searched for along with its absent neighbours.
    for (std::int32_t i = 1; i <= N; ++i) records += Le32(2 * i) + Le32(i);
    Build(m_file, {{"0IDX/7", IndexHeader(0) + records}});
    QuietReports quiet;
    // The loop below misses 5002 times, at 0 and at the 5001 odd numbers up to 10001. With the
    // report off, the empty list checked afterwards proves that none of the searches broke.
    SetFeatureLookupReport(false);
    clsFeatureIndex index(7, &m_host);
    // Feature 8 must give 4 and feature 7 nothing. Zero is even but has no record, hence the
    // second condition; 10001 lies past the last record.
    for (std::int32_t f = 0; f <= 2 * N + 1; ++f) ASSERT_EQ(index.Lookup(f), f % 2 == 0 && f > 0 ? f / 2 : FIDX_NONE) << f;
    index.SetEntry(1001, 7);
    const std::string bytes = Bytes(7);
    ASSERT_EQ(bytes.size(), 128u + 8u * (N + 1));
    // Feature 1000 is record 499 counting from 0, at offset 128 + 3992 = 4120. The 24 bytes from
    // there are three records, with the new one in the middle.
    EXPECT_EQ(bytes.substr(128 + 8 * 499, 24), Records({{1000, 500}, {1001, 7}, {1002, 501}}));
    EXPECT_EQ(index.Lookup(1001), 7);
    EXPECT_EQ(index.Lookup(2 * N), N);
    SetFeatureLookupReport(true);
    EXPECT_TRUE(quiet.Texts().empty());

    // A record that cannot be read ends the search while it still probes one at a time.
    m_host.FailFromNow(true, false, {7});
    // Feature 2 has a record, so the empty answer here comes from the failed read and not from a
    // miss.
    EXPECT_EQ(index.Lookup(2), FIDX_NONE);
    ASSERT_FALSE(quiet.Texts().empty());
    EXPECT_NE(quiet.Texts()[0].find("Index file search broken!"), std::string::npos);
}
TEST_F(FeatureIndexTest, DeletingMarksTheRecordAndCountsIt) {
    Fill(7, {{3, 30}, {7, 70}});
    clsFeatureIndex index(7, &m_host);
    // The record stays in place with FIDX_NONE as its value, and the header's count rises to 1.
    // The stream keeps its length, so nothing after the record moves.
    index.DeleteEntry(3, 50);
    EXPECT_EQ(Bytes(7), IndexHeader(1) + Records({{3, FIDX_NONE}, {7, 70}}));
    EXPECT_EQ(index.Lookup(7), 70);
    {
        QuietReports quiet;
        EXPECT_EQ(index.Lookup(3), FIDX_NONE);
        EXPECT_TRUE(quiet.Texts().empty());  // a deleted record is found, not missing
    }
    std::int32_t live = 0, deleted = 0;
    index.GetCounts(&live, &deleted);
    EXPECT_EQ(live, 1);
    EXPECT_EQ(deleted, 1);
    index.DeleteEntry(3, 50);  // deleting a deleted record changes no count
    EXPECT_EQ(Bytes(7), IndexHeader(1) + Records({{3, FIDX_NONE}, {7, 70}}));

    // Setting a deleted feature takes its old record back into use and lowers the deleted count
    // from 1 to 0; no record is added.
    index.SetEntry(3, 31);
    EXPECT_EQ(Bytes(7), IndexHeader(0) + Records({{3, 31}, {7, 70}}));

    // A feature without a record gets a deleted one in its place.
    QuietReports quiet;
    index.SetEntry(5, FIDX_NONE);
    ASSERT_EQ(quiet.Texts().size(), 1u);
    EXPECT_NE(quiet.Texts()[0].find("Appending/Inserting a deleted record!"), std::string::npos);
    EXPECT_EQ(Bytes(7), IndexHeader(1) + Records({{3, 31}, {5, FIDX_NONE}, {7, 70}}));
    // Three records less one deleted. The live count is a difference, so it depends on the header
    // being right.
    EXPECT_EQ(index.GetLiveCount(), 2);
}

TEST_F(FeatureIndexTest, DeletingTheLastLiveFeatureResetsAboveTheThreshold) {
    const struct {
        std::int16_t threshold;
        bool suppressed;
        bool reset;
    } cases[] = {{50, false, true}, {99, false, true}, {100, false, false}, {150, false, false}, {50, true, false}};
    // With both records deleted the deleted share is 2 of 2, or 100 percent. A threshold of 99 is
    // exceeded and the index is emptied; 100 and 150 are not, so the marked records stay. The last
    // case has the same threshold as the first and differs only in the suppression.
    for (const auto& c : cases) {
        Fill(7, {{3, 30}, {7, 70}});
        clsFeatureIndex index(7, &m_host);
        // The previous setting is put back before the final checks. The steps between hold no
        // ASSERT that could leave the test early with the switch changed.
        const bool previous = SetIndexResetSuppressed(c.suppressed);
        index.DeleteEntry(3, c.threshold);
        // 128 + 2 * 8: while one feature is live the records stay, whatever the threshold.
        EXPECT_EQ(Bytes(7).size(), 144u) << "one live feature left, threshold " << c.threshold;
        index.DeleteEntry(7, c.threshold);
        SetIndexResetSuppressed(previous);
        if (c.reset)
            EXPECT_EQ(Bytes(7), IndexHeader(0)) << c.threshold;
        else
            EXPECT_EQ(Bytes(7), IndexHeader(2) + Records({{3, FIDX_NONE}, {7, FIDX_NONE}})) << c.threshold;
    }
}

TEST_F(FeatureIndexTest, OlderLayoutsAreConvertedOnFirstOpen) {
    // The oldest layout is bare records without a header, in no set order. Conversion sorts them,
    // drops deleted ones and a cut record at the end, and lets the later of two records for a
    // feature win: {4, 2}, {4, 5} becomes {4, 5}. A stream shorter than a header becomes an empty
    // index even if it starts with the tag.
    const struct {
        const char* what;
        std::string stored;
        std::string converted;
    } cases[] = {
        {"version 10", Records({{4, 2}, {1, FIDX_NONE}, {2, 9}}), IndexHeader(0) + Records({{2, 9}, {4, 2}})},
        {"version 10 with a cut record", Records({{4, 2}}) + "abc", IndexHeader(0) + Records({{4, 2}})},
        {"version 10, a feature twice", Records({{4, 2}, {4, 5}}), IndexHeader(0) + Records({{4, 5}})},
        {"version 0", "", IndexHeader(0)},
        {"short stream with the tag", "FIDX20", IndexHeader(0)},
    };
    for (const auto& c : cases) {
        m_file.DestroyElement("*");
        m_host.ReleaseHeldStreams();  // the stream held was destroyed behind the index's back
        Build(m_file, {{"0IDX/7", c.stored}});
        clsFeatureIndex index(7, &m_host);
        std::int32_t live = -1, deleted = -1;
        index.GetCounts(&live, &deleted);  // opening for reading converts
        EXPECT_EQ(Bytes(7), c.converted) << c.what;
        EXPECT_EQ(deleted, 0) << c.what;
        // The two entries are the sub-storage and the index stream; a stream left over from the
        // conversion would make a third.
        EXPECT_EQ(Snapshot(m_file).size(), 2u) << c.what << ": no temporary stream is left";
    }
    // Opening for update converts too.
    m_file.DestroyElement("*");
    m_host.ReleaseHeldStreams();
    Build(m_file, {{"0IDX/7", Records({{4, 2}, {1, FIDX_NONE}, {2, 9}})}});
    // Conversion comes before the change: the deleted record of 1 is gone, and 3 then finds its
    // place between 2 and 4.
    clsFeatureIndex(7, &m_host).SetEntry(3, 1);
    EXPECT_EQ(Bytes(7), IndexHeader(0) + Records({{2, 9}, {3, 1}, {4, 2}}));
}

// A header that disagrees with the records it heads is not trusted: the index is rebuilt
// from its live records in the work storage, once and reported, so that no delete empties an
// index that still holds features; the document's stream stays as it was.
TEST_F(FeatureIndexTest, DamagedHeaderIsRebuiltFromItsRecords) {
    // The first three cases have a count that does not match the records marked deleted. Five
    // deleted of two records, for example, would give a live count of -3. The last two break the
    // strictly rising order that the search relies on; of a repeated feature the later record is
    // kept.
    const struct {
        const char* what;
        std::string stored;
        std::vector<std::pair<std::int32_t, std::int32_t>> live;  // the rebuilt index
    } cases[] = {
        {"deleted count of a live record", IndexHeader(1) + Records({{1, 10}}), {{1, 10}}},
        {"more deleted than records", IndexHeader(5) + Records({{1, 10}, {2, 20}}), {{1, 10}, {2, 20}}},
        {"too few deleted", IndexHeader(0) + Records({{1, 10}, {2, FIDX_NONE}, {5, 50}}), {{1, 10}, {5, 50}}},
        {"negative count", IndexHeader(-1) + Records({{1, 10}}), {{1, 10}}},
        {"records out of order", IndexHeader(0) + Records({{5, 50}, {1, 10}}), {{1, 10}, {5, 50}}},
        {"a feature twice", IndexHeader(0) + Records({{1, 10}, {1, 11}}), {{1, 11}}},
    };
    clsQdfFile document;
    ASSERT_TRUE(document.Open(PathIn("document.qdf"), STG_OPEN_CREATE));
    m_host.SetDocument(&document);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_file.DestroyElement("*");
        document.DestroyElement("*");
        m_host.ReleaseHeldStreams();
        Build(document, {{"0IDX/7", c.stored}});
        QuietReports quiet;
        clsFeatureIndex index(7, &m_host);
        // This is the first operation on the area, so the opening behind it does the rebuild. The
        // count is already that of the rebuilt index.
        EXPECT_EQ(index.GetLiveCount(), static_cast<std::int32_t>(c.live.size()));
        std::string rebuilt = IndexHeader(0);
        for (auto [f, q] : c.live) rebuilt += Records({{f, q}});
        // Bytes reads the work file, so this shows that the rebuilt index was stored there, while
        // the damaged one exists in the document.
        EXPECT_EQ(Bytes(7), rebuilt);

        // Feature 3 set, then every other one deleted: 3 is the one left.
        index.SetEntry(3, 1001);
        for (auto [f, q] : c.live) {
            EXPECT_EQ(index.Lookup(f), q) << f;
            // A wrong live count would make one of these deletes look like the last live feature
            // and empty the index along with feature 3.
            index.DeleteEntry(f, 25);
        }
        EXPECT_EQ(index.Lookup(3), 1001);
        EXPECT_EQ(index.GetLiveCount(), 1);
        // A batch loads the index into a list and writes it back at its end; feature 3 has to
        // survive both ways.
        clsFeatureIndex::SetBatchArea(7, &m_host);
        index.SetEntry(4, 1002);
        clsFeatureIndex::SetBatchArea(FIDX_NONE, &m_host);
        EXPECT_EQ(index.Lookup(3), 1001);
        EXPECT_EQ(index.Lookup(4), 1002);

        std::size_t reports = 0;
        // Adds 1 for a matching report. The total of one covers the rebuild, the changes and the
        // batch: once stored whole, the index is not found damaged again.
        for (const std::string& t : quiet.Texts()) reports += t.find("Index stream 0IDX\\7 is damaged") != std::string::npos;
        EXPECT_EQ(reports, 1u);
        EXPECT_EQ(Snapshot(document), (Tree{{"0IDX/", ""}, {"0IDX/7", c.stored}}));
    }
    // The document is a local of this test and is destroyed before the host, which must not keep a
    // pointer to it.
    m_host.SetDocument(nullptr);
}

TEST_F(FeatureIndexTest, UnknownVersionIsRefusedAndLeavesNoTemporaryStream) {
    // The tag is right and the version is 30, so the stream is neither current nor an old layout
    // that can be converted.
    const std::string stored = IndexHeader(0, 30) + Records({{1, 2}});
    Build(m_file, {{"0IDX/7", stored}});
    QuietReports quiet;
    clsFeatureIndex index(7, &m_host);
    EXPECT_EQ(index.Lookup(1), FIDX_NONE);
    index.SetEntry(2, 3);
    EXPECT_FALSE(clsFeatureIndex::CreateIndex(7, &m_host));
    EXPECT_EQ(Snapshot(m_file), (Tree{{"0IDX/", ""}, {"0IDX/7", stored}}));
    ASSERT_FALSE(quiet.Texts().empty());
    EXPECT_NE(quiet.Texts()[0].find("copy_convert() found unknown index version"), std::string::npos);
    // Look-up, set and creation each tried a conversion, and each asked for a stream to convert
    // into. The snapshot above shows that none of the three remained.
    EXPECT_EQ(m_host.creates, 3);
}

TEST_F(FeatureIndexTest, ConversionFailuresAnswerNone) {
    Build(m_file, {{"0IDX/7", Records({{4, 2}})}});
    QuietReports quiet;
    clsStreamRef ref;
    ref.path = "0IDX\\7";
    const struct {
        const char* what;
        bool manager, stream, reference;
    } missing[] = {{"manager", false, true, true}, {"stream", true, false, true}, {"reference", true, true, false}};
    for (const auto& c : missing) {
        std::unique_ptr<File> old = c.stream ? OpenStreamByPath(&m_file, "0IDX\\7", 0) : nullptr;
        // Each round leaves out one of the three arguments. The old stream is moved in, so it is
        // opened anew for every call.
        EXPECT_FALSE(copy_convert(c.manager ? &m_host : nullptr, std::move(old), c.reference ? &ref : nullptr)) << c.what;
        ASSERT_FALSE(quiet.Texts().empty());
        EXPECT_NE(quiet.Texts().back().find("NULL parameter passed to copy_convert()"), std::string::npos) << c.what;
    }
    m_host.refuseCreate = true;
    EXPECT_FALSE(copy_convert(&m_host, OpenStreamByPath(&m_file, "0IDX\\7", 0), &ref));
    EXPECT_NE(quiet.Texts().back().find("copy_convert() cannot create index stream"), std::string::npos);
    // The old stream is intact after the refusal: nothing may be taken from it until there is a
    // new stream to put in its place.
    EXPECT_EQ(Bytes(7), Records({{4, 2}}));
}

TEST_F(FeatureIndexTest, FailingStreamsEndTheOperationAndChangeNothing) {
    Fill(7, {{3, 30}, {7, 70}});
    const std::string before = Bytes(7);
    QuietReports quiet;
    clsFeatureIndex index(7, &m_host);

    // Records that cannot be read when the stream is opened: it cannot be checked against
    // its header, and is not used.
    m_host.failRecordReads = true;
    EXPECT_EQ(index.Lookup(7), FIDX_NONE);
    // Two reports for one look-up: the stream that could not be checked, then the feature that was
    // not found.
    ASSERT_EQ(quiet.Texts().size(), 2u);
    EXPECT_NE(quiet.Texts()[0].find("could not be read or written"), std::string::npos);
    EXPECT_NE(quiet.Texts()[1].find("Feature 7 not found in indexes."), std::string::npos);

    // Records that fail once the stream was found whole end the search.
    m_host.FailFromNow(true, false, {7});
    EXPECT_EQ(index.Lookup(7), FIDX_NONE);
    ASSERT_EQ(quiet.Texts().size(), 4u);
    EXPECT_NE(quiet.Texts()[2].find("Index file search broken!"), std::string::npos);
    EXPECT_NE(quiet.Texts()[3].find("Feature 7 not found in indexes."), std::string::npos);
    // A set must first search for the place of its record, so a failed read ends it before
    // anything is written.
    index.SetEntry(5, 50);
    EXPECT_NE(quiet.Texts().back().find("Index file search broken!"), std::string::npos);
    // A null list tells a failed read from an index without live features; a partial list would
    // hide the failure.
    EXPECT_FALSE(index.GetLiveFeatureIDs());

    m_host.failRecordReads = false;
    // Reads work again, so the set finds its place and fails at the writing, which is the later
    // point where a change could be left half done.
    m_host.failWrites = true;
    index.SetEntry(5, 50);
    index.Reset();
    EXPECT_NE(quiet.Texts().back().find("could not be read or written"), std::string::npos);
    EXPECT_FALSE(clsFeatureIndex::CreateIndex(7, &m_host));

    m_host.failWrites = false;
    // The snapshot reads the file without going through the host. The look-up after it does, and
    // there the changed flag makes the host drop the failing streams.
    EXPECT_EQ(Bytes(7), before);
    EXPECT_EQ(index.Lookup(7), 70);
}

TEST_F(FeatureIndexTest, PartRecordAtTheEndIsReportedAndWholeRecordsUsed) {
    // 19 bytes follow the header: two whole records and three bytes over. The whole ones are
    // counted by division, 19 / 8 = 2.
    Build(m_file, {{"0IDX/7", IndexHeader(0) + Records({{1, 2}, {4, 5}}) + "xyz"}});
    QuietReports quiet;
    clsFeatureIndex index(7, &m_host);
    EXPECT_EQ(index.Lookup(4), 5);
    EXPECT_EQ(index.GetLiveCount(), 2);
    // One report from the look-up and one from the count.
    ASSERT_EQ(quiet.Texts().size(), 2u);
    for (const std::string& t : quiet.Texts()) EXPECT_NE(t.find("Incorrectly sized index file!"), std::string::npos) << t;
}

TEST_F(FeatureIndexTest, StorageManagerComesFromOwnerOrQuadrant) {
    Host none(nullptr);
    {
        QuietReports quiet;
        clsFeatureIndex index(7, &none);
        EXPECT_EQ(index.Lookup(1), FIDX_NONE);
        index.SetEntry(1, 2);
        EXPECT_FALSE(clsFeatureIndex::CreateIndex(7, nullptr));
        // One report for each of the three calls. The look-up stops at the lack of a manager and
        // does not add that the feature was not found.
        ASSERT_EQ(quiet.Texts().size(), 3u);
        for (const std::string& t : quiet.Texts())
            EXPECT_NE(t.find("Can't get storage manager for index steam!"), std::string::npos) << t;
    }
    Fill(7, {{1, 2}});
    clsFeatureIndex index(7, nullptr);
    // The index was built without an owner, so its streams can come only through the quadrant set
    // here.
    index.SetQuadrant(&m_host);
    EXPECT_EQ(index.Lookup(1), 2);
    index.DestroyIndexStream();
    EXPECT_EQ(m_host.destroyed, (std::vector<std::string>{"0IDX\\7"}));
    EXPECT_EQ(Bytes(7), "<missing>");
}

TEST_F(FeatureIndexTest, BatchWritesTheStreamOnce) {
    Fill(7, {{2, 20}, {4, 40}, {6, 60}});
    Fill(8, {{1, 10}});
    std::map<std::int32_t, std::int32_t> model{{2, 20}, {4, 40}, {6, 60}};

    EXPECT_EQ(clsFeatureIndex::SetBatchArea(7, &m_host), FIDX_NONE);
    // Taken after the batch began, so opens made for loading do not count against the changes that
    // follow.
    int opens = m_host.workOpens;
    const std::string before = Bytes(7);
    clsFeatureIndex index(7, &m_host);
    // A fixed seed gives the same changes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 500; ++i) {
        const std::int32_t f = static_cast<std::int32_t>(rng() % 300);
        if (rng() % 4 == 0) {
            // The feature may have no record; erasing from the map is then without effect, and the
            // written index must not show a trace of it either.
            index.DeleteEntry(f, 50);
            model.erase(f);
        } else {
            index.SetEntry(f, i);
            model[f] = i;
        }
    }
    // Five hundred changes have reached only the list: no stream was opened for them and the
    // stored bytes are the old ones.
    EXPECT_EQ(m_host.workOpens, opens);
    EXPECT_EQ(Bytes(7), before);
    // While the batch is open the index answers from it.
    for (auto [f, q] : model) ASSERT_EQ(index.Lookup(f), q) << f;
    EXPECT_EQ(index.GetLiveCount(), static_cast<std::int32_t>(model.size()));
    // Another area is not in the batch.
    clsFeatureIndex(8, &m_host).SetEntry(3, 30);
    EXPECT_EQ(Bytes(8), IndexHeader(0) + Records({{1, 10}, {3, 30}}));
    // Taken again because the change to area 8 went to its stream and may have opened it.
    opens = m_host.workOpens;

    EXPECT_EQ(clsFeatureIndex::SetBatchArea(7, &m_host), 7);  // the same area again changes nothing
    EXPECT_EQ(clsFeatureIndex::SetBatchArea(FIDX_NONE, &m_host), 7);
    EXPECT_EQ(m_host.workOpens, opens + 1);
    // The batch writes live records only, so the deleted count is 0 however many deletes it took
    // in.
    std::string expected = IndexHeader(0);
    for (auto [f, q] : model) expected += Le32(f) + Le32(q);
    EXPECT_EQ(Bytes(7), expected);
    for (auto [f, q] : model) ASSERT_EQ(index.Lookup(f), q) << f;

    // Moving the batch to another area writes the first one and loads the next.
    clsFeatureIndex::SetBatchArea(8, &m_host);
    clsFeatureIndex(8, &m_host).SetEntry(2, 20);
    std::unique_ptr<clsSortedList> loaded;
    clsFeatureIndex(8, &m_host).LoadInto(loaded);
    ASSERT_TRUE(loaded);
    // The batch's list is the source here, since the record of feature 2 is not yet in the stream.
    EXPECT_EQ(loaded->GetCount(), 3);
    QuietReports quiet;  // area 9 has no index yet
    EXPECT_EQ(clsFeatureIndex::SetBatchArea(9, &m_host), 8);
    EXPECT_EQ(Bytes(8), IndexHeader(0) + Records({{1, 10}, {2, 20}, {3, 30}}));
    clsFeatureIndex::SetBatchArea(FIDX_NONE, &m_host);
    // An area without an index comes out of an empty batch with a bare header.
    EXPECT_EQ(Bytes(9), IndexHeader(0));
}

TEST_F(FeatureIndexTest, RandomChangesAgreeWithAMapAcrossCommitAndReopen) {
    QuietReports quiet;
    SetFeatureLookupReport(false);
    const std::string path = m_file.GetPath();
    std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> model;
    // 7 and 107 have the same stream name in different sub-storages. 65543 is 65536 + 7, so an
    // area cut to 16 bits anywhere would mix it up with 7.
    const std::int32_t areas[] = {7, 107, 65543};
    for (std::int32_t a : areas) ASSERT_TRUE(clsFeatureIndex::CreateIndex(a, &m_host));
    std::mt19937 rng(2024);
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 400; ++i) {
            const std::int32_t area = areas[rng() % 3];
            clsFeatureIndex index(area, &m_host);
            // Runs from -20 to 179. The negative features check that records are ordered as signed
            // numbers, as the map's keys are.
            const std::int32_t f = static_cast<std::int32_t>(rng() % 200) - 20;
            switch (rng() % 4) {
                case 0:
                    // Deletes only what exists, because a delete without a record can raise a
                    // report and this test ends by expecting none.
                    if (model[area].count(f)) {
                        index.DeleteEntry(f, 50);
                        model[area].erase(f);
                    }
                    break;
                case 1:
                    ASSERT_EQ(index.Lookup(f), model[area].count(f) ? model[area][f] : FIDX_NONE) << area << ":" << f;
                    break;
                default: {
                    const std::int32_t q = static_cast<std::int32_t>(rng() % 1000);
                    index.SetEntry(f, q);
                    model[area][f] = q;
                }
            }
        }
        // Even rounds commit with the file open; odd ones close and reopen it. The same file
        // object is used again, so the host's root pointer stays valid.
        if (round % 2 == 0) {
            m_file.Commit(0);
        } else {
            m_file.Close(0);
            ASSERT_TRUE(m_file.Open(path, 0));
        }
        for (std::int32_t a : areas) {
            clsFeatureIndex index(a, &m_host);
            std::unique_ptr<clsList> ids = index.GetLiveFeatureIDs();
            ASSERT_TRUE(ids);
            std::vector<std::int32_t> got(static_cast<std::size_t>(ids->GetCount()));
            for (std::size_t i = 0; i < got.size(); ++i) ids->GetAt(static_cast<std::int32_t>(i), &got[i]);
            std::vector<std::int32_t> want;
            for (auto [f, q] : model[a]) {
                want.push_back(f);
                ASSERT_EQ(index.Lookup(f), q);
            }
            // The map iterates in rising order, so comparing the vectors checks the sorting as
            // well as the contents.
            ASSERT_EQ(got, want) << "area " << a;
            EXPECT_EQ(index.GetLiveCount(), static_cast<std::int32_t>(want.size()));
        }
    }
    EXPECT_TRUE(quiet.Texts().empty());
}

// The stream is opened once and held: operations of every kind reuse it, commits leave it
// open, a change gives up a stream held for reading for the work stream, and it is let go
// when its area's batch begins, when the index destroys it, when its manager goes and when
// any storage announces its closing (so that no closing storage finds it open).
TEST_F(FeatureIndexTest, StreamIsOpenedOnceAndHeldUntilLetGo) {
    Fill(7, {{1, 10}, {2, 20}});
    int reads = m_host.reads, work = m_host.workOpens;
    clsFeatureIndex index(7, &m_host);
    // Sets 98 features from 100 down to 3, each placed right after 2 and before those set earlier.
    // With 1 and 2 that makes 100, and the delete below leaves 99.
    for (std::int32_t f = 100; f > 2; --f) index.SetEntry(f, f);
    index.DeleteEntry(50, 25);
    EXPECT_EQ(index.Lookup(100), 100);
    EXPECT_EQ(index.GetLiveCount(), 99);
    EXPECT_EQ(index.GetLiveFeatureIDs()->GetCount(), 99);
    std::unique_ptr<clsSortedList> loaded;
    index.LoadInto(loaded);
    EXPECT_EQ(loaded->GetCount(), 99);
    // Neither counter moved: the stream that Fill left held served all of these operations.
    EXPECT_EQ(m_host.reads, reads);
    EXPECT_EQ(m_host.workOpens, work);
    EXPECT_EQ(m_file.GetOpenStreamCount(), 1u);
    m_file.Commit(0);
    EXPECT_EQ(m_file.GetOpenStreamCount(), 1u);
    index.SetEntry(101, 1);
    EXPECT_EQ(index.Lookup(101), 1);
    EXPECT_EQ(m_host.workOpens, work);

    m_host.ReleaseHeldStreams();
    EXPECT_EQ(m_file.GetOpenStreamCount(), 0u);
    // With nothing held, the look-up opens the stream for reading; the set after it needs the work
    // stream instead. The look-up that follows reuses that one, so reads rises by one in all.
    EXPECT_EQ(index.Lookup(5), 5);
    EXPECT_EQ(m_host.reads, reads + 1);
    index.SetEntry(5, 6);
    EXPECT_EQ(m_host.workOpens, work + 1);
    EXPECT_EQ(index.Lookup(5), 6);
    EXPECT_EQ(m_host.reads, reads + 1);
    EXPECT_EQ(m_file.GetOpenStreamCount(), 1u);

    // A few areas at a time; the least recently used goes.
    for (std::int32_t area = 100; area < 100 + static_cast<std::int32_t>(FIDX_HELD_STREAMS) + 3; ++area)
        ASSERT_TRUE(clsFeatureIndex::CreateIndex(area, &m_host));
    // Three more areas were created than can be held, so the count stays at the limit and the
    // earliest areas were let go.
    EXPECT_EQ(m_host.GetHeldStreamCount(), FIDX_HELD_STREAMS);
    EXPECT_EQ(m_file.GetOpenStreamCount(), FIDX_HELD_STREAMS);
    work = m_host.workOpens;
    // The last area created is still held and needs no open. Area 100, the first one, was pushed
    // out and has to be opened again.
    clsFeatureIndex(100 + static_cast<std::int32_t>(FIDX_HELD_STREAMS) + 2, &m_host).SetEntry(1, 1);
    EXPECT_EQ(m_host.workOpens, work);
    clsFeatureIndex(100, &m_host).SetEntry(1, 1);
    EXPECT_EQ(m_host.workOpens, work + 1);
    clsFeatureIndex(100, &m_host).DestroyIndexStream();
    EXPECT_EQ(m_host.GetHeldStreamCount(), FIDX_HELD_STREAMS - 1);
    EXPECT_EQ(Bytes(100), "<missing>");

    // Any storage closing lets every held stream go.
    {
        clsQdfFile other;
        ASSERT_TRUE(other.Open(PathIn("other.qdf"), STG_OPEN_CREATE));
        other.Close(0);
    }
    EXPECT_EQ(m_host.GetHeldStreamCount(), 0u);
    EXPECT_EQ(m_file.GetOpenStreamCount(), 0u);

    // A batch answers from its list: its area's stream is not held meanwhile, and is written
    // once at its end.
    EXPECT_EQ(index.Lookup(5), 6);
    clsFeatureIndex::SetBatchArea(7, &m_host);
    EXPECT_EQ(m_host.GetHeldStreamCount(), 0u);
    index.SetEntry(102, 2);
    work = m_host.workOpens;
    clsFeatureIndex::SetBatchArea(FIDX_NONE, &m_host);
    EXPECT_EQ(m_host.workOpens, work + 1);
    EXPECT_EQ(m_host.GetHeldStreamCount(), 1u);
    EXPECT_EQ(index.Lookup(102), 2);
    EXPECT_EQ(m_host.workOpens, work + 1);

    // A manager that goes closes what it holds.
    {
        Host other(&m_file);
        EXPECT_EQ(clsFeatureIndex(7, &other).Lookup(102), 2);
        // Each host holds a stream of its own on the same file; when the inner one goes, one
        // remains open.
        EXPECT_EQ(m_file.GetOpenStreamCount(), 2u);
    }
    EXPECT_EQ(m_file.GetOpenStreamCount(), 1u);

    // The file's own closing: nothing is found open.
    QuietReports quiet;
    m_file.Close(0);
    EXPECT_TRUE(quiet.Texts().empty());
    EXPECT_EQ(m_host.GetHeldStreamCount(), 0u);
}

// Random sets, appends, deletes, look-ups, counts and batches over three areas, with the
// streams held across commits, reverts (closing without a commit) and reopens: the index
// answers what a map of the committed and the later changes says, and after every commit,
// revert and reopen the file on disk holds the committed records (changes may wait in the
// single file's pages until its commit; none may be lost there).
TEST_F(FeatureIndexTest, HeldStreamsAgreeWithAMapAcrossCommitsRevertsAndReopens) {
    QuietReports quiet;
    SetFeatureLookupReport(false);
    const std::string path = m_file.GetPath();
    using Model = std::map<std::int32_t, std::map<std::int32_t, std::int32_t>>;
    // 7 and 8 share a sub-storage, and 12345 has one to itself.
    const std::int32_t areas[] = {7, 8, 12345};
    Model model;
    for (std::int32_t a : areas) ASSERT_TRUE(clsFeatureIndex::CreateIndex(a, &m_host));
    // Gives the first revert something to go back to: three empty indexes rather than a file
    // without them.
    m_file.Commit(0);
    Model committed = model;
    std::mt19937 rng(77);
    // Makes the same random change to the index and the map. Features run from -10 to 289, and one
    // change in three is a delete, made whether or not the feature exists.
    auto change = [&](clsFeatureIndex& index, std::map<std::int32_t, std::int32_t>& m) {
        const std::int32_t f = static_cast<std::int32_t>(rng() % 300) - 10;
        if (rng() % 3 == 0) {
            index.DeleteEntry(f, 25);
            m.erase(f);
        } else {
            const std::int32_t q = static_cast<std::int32_t>(rng() % 5000);
            index.SetEntry(f, q);
            m[f] = q;
        }
    };
    // The index streams of the file on disk, read by the independent reader: sorted records,
    // the live ones those of the model, the header counting the deleted ones.
    auto onDiskAgrees = [&](const Model& want) -> ::testing::AssertionResult {
        // Parses the bytes on disk instead of asking the open file, which would also show changes
        // that are not yet committed.
        Parsed parsed = ParseQdf(FileBytes(path));
        if (!parsed.ok) return ::testing::AssertionFailure() << "the file does not parse";
        for (std::int32_t a : areas) {
            std::string name = GetFeatureIndexPath(a);
            name[name.find('\\')] = '/';
            // An absent stream yields an empty string here and fails the size check that follows.
            const std::string& bytes = parsed.tree[name];
            if (bytes.size() < 128 || (bytes.size() - 128) % 8 != 0)
                return ::testing::AssertionFailure() << "index of area " << a << " has " << bytes.size() << " bytes";
            std::map<std::int32_t, std::int32_t> live;
            std::int32_t deleted = 0;
            std::int32_t previous = 0;
            for (std::size_t at = 128; at < bytes.size(); at += 8) {
                const auto f = static_cast<std::int32_t>(U32(bytes, at));
                const auto q = static_cast<std::int32_t>(U32(bytes, at + 4));
                // Refuses equal features as well as falling ones. The first record is exempt,
                // since it may be negative and would fail against the initial 0.
                if (at > 128 && f <= previous) return ::testing::AssertionFailure() << "area " << a << " out of order";
                previous = f;
                if (q == FIDX_NONE) ++deleted;
                else live[f] = q;
            }
            const auto it = want.find(a);
            if (live != (it == want.end() ? std::map<std::int32_t, std::int32_t>{} : it->second))
                return ::testing::AssertionFailure() << "live records of area " << a;
            // The header's field has 16 bits, so the count taken from the records is narrowed the
            // same way before they are compared.
            if (static_cast<std::int16_t>(U16(bytes, 8)) != static_cast<std::int16_t>(deleted))
                return ::testing::AssertionFailure() << "deleted count of area " << a;
        }
        return ::testing::AssertionSuccess();
    };
    auto agrees = [&](std::int32_t area) -> ::testing::AssertionResult {
        clsFeatureIndex index(area, &m_host);
        const std::map<std::int32_t, std::int32_t>& m = model[area];
        std::unique_ptr<clsList> ids = index.GetLiveFeatureIDs();
        if (!ids) return ::testing::AssertionFailure() << "no IDs";
        std::vector<std::int32_t> got(static_cast<std::size_t>(ids->GetCount()));
        for (std::size_t i = 0; i < got.size(); ++i) ids->GetAt(static_cast<std::int32_t>(i), &got[i]);
        std::vector<std::int32_t> want;
        for (auto [f, q] : m) want.push_back(f);
        if (got != want) return ::testing::AssertionFailure() << "IDs of area " << area;
        if (index.GetLiveCount() != static_cast<std::int32_t>(m.size()))
            return ::testing::AssertionFailure() << "count of area " << area;
        for (auto [f, q] : m)
            if (index.Lookup(f) != q) return ::testing::AssertionFailure() << area << ":" << f;
        return ::testing::AssertionSuccess();
    };
    for (int step = 0; step < 3000; ++step) {
        const std::int32_t area = areas[rng() % 3];
        clsFeatureIndex index(area, &m_host);
        std::map<std::int32_t, std::int32_t>& m = model[area];
        // Of the 24 outcomes, six make a single change, 6 to 11 have one action each, and the
        // remaining twelve are look-ups.
        switch (rng() % 24) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            change(index, m);
            break;
        case 6: {  // a batch of changes
            clsFeatureIndex::SetBatchArea(area, &m_host);
            for (int i = 0; i < 40; ++i) change(index, m);
            clsFeatureIndex::SetBatchArea(FIDX_NONE, &m_host);
            break;
        }
        case 7: {  // the streams held stay open
            const std::size_t held = m_host.GetHeldStreamCount();
            m_file.Commit(0);
            // Copied right after the commit: later reverts return to this state.
            committed = model;
            ASSERT_EQ(m_host.GetHeldStreamCount(), held);
            // Shows that the host's count and the file's agree, so no stream is open beyond those
            // held.
            ASSERT_EQ(m_file.GetOpenStreamCount(), held);
            ASSERT_TRUE(onDiskAgrees(committed)) << "step " << step;
            break;
        }
        case 8: {  // revert
            // With this flag off, closing throws away what was changed since the last commit. It
            // is set again at once, because the later closings are meant to commit.
            m_file.m_bCommitOnClose = false;
            m_file.Close(0);
            m_file.m_bCommitOnClose = true;
            ASSERT_EQ(m_host.GetHeldStreamCount(), 0u);
            ASSERT_TRUE(onDiskAgrees(committed)) << "step " << step;
            ASSERT_TRUE(m_file.Open(path, 0));
            // The map goes back with the file, or the look-ups after the reopening would expect
            // the discarded changes.
            model = committed;
            break;
        }
        case 9:  // reopen
            m_file.Close(0);
            // Closing commits here, so the present model becomes the committed one before the disk
            // is compared with it.
            committed = model;
            ASSERT_TRUE(onDiskAgrees(committed)) << "step " << step;
            ASSERT_TRUE(m_file.Open(path, 0));
            break;
        case 11:  // new features in ascending order, appended after the last record
            for (int i = 0; i < 20; ++i) {
                // One to three above the highest live feature, or 1 to 3 in an empty index.
                // Features that pass 289 this way are beyond the reach of the random deletes and
                // go away only by a revert.
                const std::int32_t f = (m.empty() ? 0 : m.rbegin()->first) + 1 + static_cast<std::int32_t>(rng() % 3);
                const std::int32_t q = static_cast<std::int32_t>(rng() % 5000);
                index.SetEntry(f, q);
                m[f] = q;
            }
            break;
        case 10:
            ASSERT_TRUE(agrees(area)) << "step " << step;
            break;
        default: {
            const std::int32_t f = static_cast<std::int32_t>(rng() % 300) - 10;
            const auto it = m.find(f);
            ASSERT_EQ(index.Lookup(f), it == m.end() ? FIDX_NONE : it->second) << "step " << step << ", " << area << ":" << f;
        }
        }
    }
    for (std::int32_t a : areas) EXPECT_TRUE(agrees(a));
    SetFeatureLookupReport(true);
    // The one report allowed is that of a deleted record being put in, since change also deletes
    // features that have no record. A broken search, a damaged header or a failed write would show
    // up here.
    for (const std::string& t : quiet.Texts()) EXPECT_NE(t.find("Appending/Inserting a deleted record!"), std::string::npos) << t;
}

}  // namespace
