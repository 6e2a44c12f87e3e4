/*
 * Maps features to quadrants through one stream per area, holding fixed-size records in ascending
 * feature ID order that are searched by halving. An operation borrows the area's stream through a
 * Lease, from the manager's held streams or by opening it, and opening may first rewrite an old or
 * damaged stream through copy_convert. SetBatchArea moves one area's live records into a
 * process-wide sorted list, which then answers lookups, changes and counts until the next switch
 * writes it back. A deletion in a stream only marks the record with FIDX_NONE and counts it in the
 * header, so count and records must change together.
 */
#include "core/storage/FTRINDEX.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "platform/sys/bytes.h"

using platform::sys::File;
using platform::sys::FileException;

namespace {

// Only these four bytes decide whether a stream has a header; the last two bytes of the magic are
// written but not compared, because the version has its own field.
constexpr char INDEX_TAG[] = "FIDX";
constexpr char INDEX_MAGIC[] = "FIDX20";
constexpr std::uint32_t VERSION_OFFSET = 6;
constexpr std::uint32_t DELETED_OFFSET = 8;
// Bytes read at a time when a whole stream is walked.
constexpr std::uint32_t READ_CHUNK = 65536;
// Records a search reads in one go once its range has narrowed to them: the last probes of a
// search lie close together, and one read of a few KiB costs less than a read per probe.
constexpr std::int64_t SEARCH_WINDOW = 512;

// The area whose records are in the batch list, or FIDX_NONE when no batch runs. It has to change
// together with the list's contents, as SetBatchArea does, or one area would answer with another's
// records.
std::int32_t g_BatchArea = FIDX_NONE;
bool g_LookupReport = true;
// While this is set, DeleteEntry marks records but does not cut an index that has no live features
// left.
bool g_ResetSuppressed = false;

std::int16_t GetI16(const std::uint8_t* p) { return static_cast<std::int16_t>(platform::sys::getLE16(p)); }

std::int32_t GetI32(const std::uint8_t* p) { return static_cast<std::int32_t>(platform::sys::getLE32(p)); }

void PutI16(std::uint8_t* p, std::int16_t v) { platform::sys::putLE16(p, static_cast<std::uint16_t>(v)); }

void PutI32(std::uint8_t* p, std::int32_t v) { platform::sys::putLE32(p, static_cast<std::uint32_t>(v)); }

// The feature ID takes bytes 0 to 3 and the quadrant ID bytes 4 to 7. GetRecord must mirror this,
// since streams already written depend on it.
void PutRecord(std::uint8_t* p, const clsFeatureIndexRecord& r) {
    PutI32(p, r.featureID);
    PutI32(p + 4, r.quadrantID);
}

clsFeatureIndexRecord GetRecord(const std::uint8_t* p) { return {GetI32(p), GetI32(p + 4)}; }

// The zero fill also sets the deleted count to 0, so a fresh header fits only records that are all
// live. The magic goes in without its terminator, and the version follows directly at offset 6.
void FreshHeader(std::uint8_t* header) {
    std::memset(header, 0, FIDX_HEADER_SIZE);
    std::memcpy(header, INDEX_MAGIC, 6);
    PutI16(header + VERSION_OFFSET, FIDX_VERSION);
}

// Only the feature ID takes part in the order, so a key with any quadrant ID finds the feature's
// record. The values are compared rather than subtracted, as a difference of two 32-bit IDs can
// overflow, and copied out because a void pointer promises no alignment.
int CompareRecords(const void* a, const void* b, std::intptr_t) {
    clsFeatureIndexRecord x;
    clsFeatureIndexRecord y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x.featureID < y.featureID ? -1 : x.featureID > y.featureID ? 1 : 0;
}

// The batch list lives for the whole run; its records belong to the batch area only.
clsSortedList& BatchList() {
    static clsSortedList list(static_cast<std::int16_t>(sizeof(clsFeatureIndexRecord)), CompareRecords);
    return list;
}

// The batch list's record of the feature: its index, or -1.
std::int32_t FindInBatch(std::int32_t featureID) {
    const clsFeatureIndexRecord key{featureID, 0};
    std::int32_t index = -1;
    return BatchList().Find(&key, &index) == LIST_FOUND ? index : -1;
}

// As many of count bytes as the stream holds: a stream may hand out fewer than asked before
// its end.
std::uint32_t ReadFully(File& stream, void* buffer, std::uint32_t count) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::uint32_t got = 0;
    while (got < count) {
        const std::uint32_t n = stream.Read(bytes + got, count - got);
        // Zero bytes means the end of the stream. Without this stop a short stream would loop for
        // ever; the caller learns of the shortfall from the returned count.
        if (n == 0) break;
        got += n;
    }
    return got;
}

// Reads count whole records from the position; false, and nothing thrown, when they are not all there.
bool ReadRecordsAt(File& stream, std::uint64_t position, std::uint8_t* bytes, std::uint32_t count) {
    try {
        stream.Seek(static_cast<std::int64_t>(position), File::begin);
        return ReadFully(stream, bytes, FIDX_RECORD_SIZE * count) == FIDX_RECORD_SIZE * count;
    } catch (const FileException&) {
        return false;
    }
}

void WriteRecordAt(File& stream, std::uint64_t position, const clsFeatureIndexRecord& record) {
    std::uint8_t bytes[FIDX_RECORD_SIZE];
    PutRecord(bytes, record);
    stream.Seek(static_cast<std::int64_t>(position), File::begin);
    stream.Write(bytes, FIDX_RECORD_SIZE);
}

// Closes a stream that is given up on; its failures no longer matter.
void Drop(std::unique_ptr<File>& stream) {
    if (stream) stream->Abort();
    stream.reset();
}

// Takes ownership and gives it back with the position at 0, since reading the header or checking
// the records leaves the stream somewhere further on.
std::unique_ptr<File> Rewound(std::unique_ptr<File> stream) {
    stream->Seek(0, File::begin);
    return stream;
}

// An index stream of an older layout, converted; with the converted header when asked.
std::unique_ptr<File> Converted(clsIndexStreams& streams, std::unique_ptr<File> stream, const clsStreamRef* ref,
                                std::uint8_t* header) {
    stream = copy_convert(&streams, std::move(stream), ref);
    if (!stream) return nullptr;
    // The caller's buffer may still hold what was read from the stream before conversion, so it is
    // filled again from the new one.
    if (header && !clsFeatureIndex::ReadHeader(*stream, header)) {
        Drop(stream);
        return nullptr;
    }
    return Rewound(std::move(stream));
}

void ReportFileFailure(std::int32_t areaID, const FileException& e) {
    CORE_REPORT(CORE_ERROR, "Index stream %s could not be read or written (%s)",
                GetFeatureIndexPath(areaID).c_str(), e.what());
}

// The whole records of a stream from the offset on, in order.
template <class Visit>
void ForEachRecord(File& stream, std::uint64_t from, Visit visit) {
    std::vector<std::uint8_t> buffer(READ_CHUNK);
    std::size_t kept = 0;
    stream.Seek(static_cast<std::int64_t>(from), File::begin);
    for (;;) {
        const std::uint32_t got =
            stream.Read(buffer.data() + kept, static_cast<std::uint32_t>(buffer.size() - kept));
        if (got == 0) break;
        const std::size_t have = kept + got;
        const std::size_t whole = have - have % FIDX_RECORD_SIZE;
        for (std::size_t at = 0; at < whole; at += FIDX_RECORD_SIZE) visit(GetRecord(buffer.data() + at));
        // A read may end inside a record. If 13 bytes are in the buffer, one 8-byte record is
        // visited, and the other 5 bytes move to the front for the next read to complete. Bytes
        // still incomplete at the end of the stream are not visited.
        kept = have - whole;
        std::memmove(buffer.data(), buffer.data() + whole, kept);
    }
}

// The record count of a current stream; reports a length that is not whole records.
std::uint64_t RecordCount(File& stream) {
    const std::uint64_t length = stream.GetLength();
    // Checked before the subtraction below: the lengths are unsigned, so a stream shorter than its
    // header would otherwise give a huge count.
    if (length < FIDX_HEADER_SIZE) return 0;
    if ((length - FIDX_HEADER_SIZE) % FIDX_RECORD_SIZE != 0) CORE_REPORT(CORE_ERROR, "Incorrectly sized index file!");
    return (length - FIDX_HEADER_SIZE) / FIDX_RECORD_SIZE;
}

// Whether a current stream's records are what its header says: as many deleted ones as it
// counts (in the i16 it keeps, which wraps), in ascending order with one per feature. The
// index keeps every stream so; a stream that is not was damaged, and trusting its count
// would let a delete empty an index that still holds live features.
bool AgreesWithHeader(File& stream, const std::uint8_t* header) {
    // Unsigned 16 bits on purpose, so that it wraps exactly as the header field does: 65537
    // deleted records count as 1 here and are stored as 1 there.
    std::uint16_t deleted = 0;
    bool ordered = true;
    bool first = true;
    std::int32_t previous = 0;
    ForEachRecord(stream, FIDX_HEADER_SIZE, [&](const clsFeatureIndexRecord& r) {
        if (r.quadrantID == FIDX_NONE) ++deleted;
        // An equal ID fails as well as a smaller one, which catches duplicates. The first record
        // is exempt because the initial 0 in previous is no real ID, and a first ID of 0 or below
        // would fail against it.
        if (!first && r.featureID <= previous) ordered = false;
        first = false;
        previous = r.featureID;
    });
    return ordered && deleted == platform::sys::getLE16(header + DELETED_OFFSET);
}

// The live records of a stream from the offset on, in order of feature ID; a feature listed
// twice keeps the record stored last, so no feature has two.
std::vector<clsFeatureIndexRecord> LiveRecordsOf(File& stream, std::uint64_t from) {
    std::vector<clsFeatureIndexRecord> kept;
    ForEachRecord(stream, from, [&](const clsFeatureIndexRecord& r) {
        if (r.quadrantID != FIDX_NONE) kept.push_back(r);
    });
    // The sort must be stable: equal IDs keep their stream order, which lets the loop below take
    // the later one. Records (5,10), (3,7), (5,12) become (3,7), (5,12).
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.featureID < b.featureID; });
    std::vector<clsFeatureIndexRecord> unique;
    unique.reserve(kept.size());
    for (const clsFeatureIndexRecord& r : kept) {
        if (!unique.empty() && unique.back().featureID == r.featureID) unique.back() = r;
        else unique.push_back(r);
    }
    return unique;
}

// Header, then the records; the stream is cut after them.
void WriteWholeIndex(File& stream, const std::vector<clsFeatureIndexRecord>& records) {
    // The records passed in must be live, ascending and one per feature. The fresh header says
    // that none are deleted, so anything else would fail AgreesWithHeader at a later check and be
    // rebuilt as damaged.
    std::uint8_t header[FIDX_HEADER_SIZE];
    FreshHeader(header);
    std::vector<std::uint8_t> bytes(FIDX_RECORD_SIZE * records.size());
    std::size_t at = 0;
    for (const clsFeatureIndexRecord& r : records) {
        PutRecord(bytes.data() + at, r);
        at += FIDX_RECORD_SIZE;
    }
    clsFeatureIndex::WriteHeader(stream, header);
    if (!bytes.empty()) stream.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // An earlier, longer index may lie under the same stream; without the cut its old records
    // would follow the new ones and be counted, as the record count comes from the length alone.
    stream.SetLength(FIDX_HEADER_SIZE + bytes.size());
}

// For "12IDX\34" this gives "12IDX" and LastPartOf gives "34". A path without a separator has an
// empty parent and is its own last part.
std::string ParentOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string LastPartOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

// ---- Held streams ----

namespace {

// Every manager alive, so that a storage's closing reaches the streams each holds.
std::vector<clsIndexStreams*>& Managers() {
    // The pointers are not owned: a manager enters itself in its constructor and leaves in its
    // destructor.
    static std::vector<clsIndexStreams*> managers;
    return managers;
}

void ReleaseEveryHeldStream() {
    for (clsIndexStreams* streams : Managers()) streams->ReleaseHeldStreams();
}

// Lets no FileException out, because it also runs from a destructor and from the storage closing
// hook. A stream whose closing fails is aborted instead.
void CloseHeld(std::unique_ptr<File>& stream) {
    if (!stream) return;
    try {
        stream->Close();
    } catch (const FileException&) {
        stream->Abort();
    }
    stream.reset();
}

}  // namespace

clsIndexStreams::clsIndexStreams() {
    // The static initialiser runs once per process, so the hook is added with the first manager
    // and not again; the hook itself walks the list of managers.
    static const bool hooked = (AddStorageClosingHook(ReleaseEveryHeldStream), true);
    (void)hooked;
    Managers().push_back(this);
}

clsIndexStreams::~clsIndexStreams() {
    // Done while the manager is still whole; only then is it taken off the list that the hook
    // walks.
    ReleaseHeldStreams();
    std::vector<clsIndexStreams*>& managers = Managers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void clsIndexStreams::SetChecked(std::int32_t areaID, bool checked) {
    if (checked)
        m_Checked.insert(areaID);
    else
        m_Checked.erase(areaID);
}

void clsIndexStreams::ReleaseHeldStreams() {
    // Streams out on a Lease are not in the list and cannot be closed here. The new number marks
    // them as outdated, so that Hold closes them when they come back.
    ++m_nGeneration;
    // Whoever releases them may change the streams next.
    m_Checked.clear();
    // Taken out first: closing a stream may tell its storage, which must not find it listed.
    std::vector<HeldStream> held;
    held.swap(m_Held);
    for (HeldStream& h : held) CloseHeld(h.stream);
}

void clsIndexStreams::ReleaseHeld(std::int32_t areaID) {
    auto it = std::find_if(m_Held.begin(), m_Held.end(), [areaID](const HeldStream& h) { return h.areaID == areaID; });
    if (it == m_Held.end()) return;
    // Moved out and unlisted before the close, so that a release triggered by the closing does not
    // meet the same entry again.
    std::unique_ptr<File> stream = std::move(it->stream);
    m_Held.erase(it);
    CloseHeld(stream);
}

// Passes ownership to the caller and unlists the stream, so an operation that fails has nothing to
// take back. Returns null when the area has no held stream or the held one does not suit, and the
// caller then opens one.
std::unique_ptr<File> clsIndexStreams::TakeHeld(std::int32_t areaID, bool update, bool* forUpdate) {
    auto it = std::find_if(m_Held.begin(), m_Held.end(), [areaID](const HeldStream& h) { return h.areaID == areaID; });
    if (it == m_Held.end()) return nullptr;
    std::unique_ptr<File> stream = std::move(it->stream);
    const bool heldForUpdate = it->update;
    m_Held.erase(it);
    // A stream opened for reading may be the document's: changes go to the work stream.
    if (update && !heldForUpdate) {
        CloseHeld(stream);
        return nullptr;
    }
    // A stream held for update also serves reads. Reporting how it was opened lets the Lease hand
    // it back as an update stream, which saves reopening it for the next change.
    if (forUpdate) *forUpdate = heldForUpdate;
    return stream;
}

void clsIndexStreams::Hold(std::int32_t areaID, std::unique_ptr<File> stream, bool update, std::uint64_t generation) {
    if (!stream) return;
    // Example: a Lease starts at generation 4, the storage closes and the number becomes 5, and
    // the stream returned with 4 is closed instead of outliving its storage.
    if (generation != m_nGeneration) {
        CloseHeld(stream);  // its storage announced its closing meanwhile
        return;
    }
    // Keeps at most one held stream per area, which TakeHeld relies on, as it stops at the first
    // match.
    ReleaseHeld(areaID);
    // When the list is full, the stream given back longest ago goes. lastUse comes from a counter
    // raised at each Hold, so the smallest value is the oldest.
    if (m_Held.size() >= FIDX_HELD_STREAMS) {
        auto oldest = std::min_element(m_Held.begin(), m_Held.end(),
                                       [](const HeldStream& a, const HeldStream& b) { return a.lastUse < b.lastUse; });
        std::unique_ptr<File> evicted = std::move(oldest->stream);
        m_Held.erase(oldest);
        CloseHeld(evicted);
    }
    m_Held.push_back({areaID, std::move(stream), update, ++m_nUseClock});
}

clsIndexHolder::~clsIndexHolder() = default;

// The area's stream for one operation: the one its manager holds, else opened (for reading,
// or as the work stream for update). Keep gives it back to be held; otherwise it is closed
// when the operation ends, as a stream that failed must be.
class clsFeatureIndex::Lease {
public:
    // The generation is read before the stream is taken or opened, so a closing announced at any
    // point after that, even during the opening, is noticed in Hold.
    Lease(clsFeatureIndex& index, clsIndexStreams& streams, bool update)
        : m_Streams(streams), m_nAreaID(index.m_nAreaID), m_nGeneration(streams.GetGeneration()) {
        m_pStream = streams.TakeHeld(m_nAreaID, update, &m_bUpdate);
        if (!m_pStream) {
            m_pStream = update ? index.OpenForUpdate(streams, nullptr) : index.OpenForRead(streams, nullptr);
            m_bUpdate = update;
        }
    }
    // After Keep the pointer is empty and nothing happens here. On an early return or an exception
    // the stream is still owned and is aborted, so a stream in doubtful state is not reused.
    ~Lease() { Drop(m_pStream); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    explicit operator bool() const { return m_pStream != nullptr; }
    File& operator*() const { return *m_pStream; }
    File* operator->() const { return m_pStream.get(); }
    // To be called last, and only after success: it moves the stream away, and the Lease must not
    // be dereferenced afterwards.
    void Keep() { m_Streams.Hold(m_nAreaID, std::move(m_pStream), m_bUpdate, m_nGeneration); }

private:
    clsIndexStreams& m_Streams;
    std::int32_t m_nAreaID;
    std::uint64_t m_nGeneration;
    std::unique_ptr<File> m_pStream;
    bool m_bUpdate = false;
};

// Area 1234 gives "12IDX\34" and area 1205 gives "12IDX\5": the second part is not padded with
// zeros. Stored indexes are found by this name, so the scheme cannot change without losing them.
std::string GetFeatureIndexPath(std::int32_t areaID) {
    return std::to_string(areaID / 100) + "IDX\\" + std::to_string(areaID % 100);
}

// Returns the former setting, so that a caller expecting misses can silence the report for a while
// and then put back what was there.
bool SetFeatureLookupReport(bool on) {
    const bool previous = g_LookupReport;
    g_LookupReport = on;
    return previous;
}

bool SetIndexResetSuppressed(bool on) {
    const bool previous = g_ResetSuppressed;
    g_ResetSuppressed = on;
    return previous;
}

// Takes over the old stream in every case. A current stream whose records agree with its header
// comes back unchanged; otherwise its live records go to a temporary stream, which then takes the
// old one's name. Null means that nothing usable could be opened, and the reason was reported
// where this function found it.
std::unique_ptr<File> copy_convert(clsIndexStreams* manager, std::unique_ptr<File> old, const clsStreamRef* ref) {
    if (!manager || !old || !ref) {
        CORE_REPORT(CORE_SEVERE, "NULL parameter passed to copy_convert()");
        Drop(old);
        return nullptr;
    }
    std::unique_ptr<clsStreamRef> tempRef;
    std::unique_ptr<File> temp;
    try {
        std::uint8_t header[FIDX_HEADER_SIZE];
        const std::int16_t version = clsFeatureIndex::ReadVersion(*old, header);
        // The records are compared only for the current version, because the older layout has no
        // header to compare them with.
        const bool damaged = version == FIDX_VERSION && !AgreesWithHeader(*old, header);
        if (version == FIDX_VERSION && !damaged) {
            old->Seek(0, File::begin);
            return old;
        }
        // The temporary stream is created beside the old one, because the rename at the end
        // changes only the last part of the path.
        const std::string parent = ParentOf(ref->path);
        temp = manager->CreateStream(parent.empty() ? FIDX_TEMP_NAME : parent + "\\" + FIDX_TEMP_NAME, &tempRef);
        if (!temp || !tempRef) {
            CORE_REPORT(CORE_ERROR, "copy_convert() cannot create index stream");
            Drop(old);
            Drop(temp);
            return nullptr;
        }
        // Version 0 is an empty stream, which becomes an index without records, and 10 is the
        // layout without a header. Any other number is refused, as reading unknown bytes as
        // records would fill the index with nonsense.
        if (version != 0 && version != 10 && !damaged) {
            Drop(old);
            Drop(temp);
            manager->DestroyRef(*tempRef);
            CORE_REPORT(CORE_ERROR, "copy_convert() found unknown index version");
            return nullptr;
        }
        std::vector<clsFeatureIndexRecord> kept;
        if (damaged) {
            // Its live records are all there is to trust; deleted ones are dropped, as a
            // conversion drops them.
            kept = LiveRecordsOf(*old, FIDX_HEADER_SIZE);
            CORE_REPORT(CORE_ERROR, "Index stream %s is damaged (its header disagrees with its records); it is rebuilt from its records",
                        ref->path.c_str());
        } else if (version == 10) {
            // This layout has no header, so its records start at byte 0; starting after a header's
            // length would skip the first ones.
            kept = LiveRecordsOf(*old, 0);
        }
        WriteWholeIndex(*temp, kept);
        // Both streams are closed before their refs are destroyed or renamed. A failure while
        // closing the new one still lands in the handler below, at a point where the old stream
        // exists.
        temp->Close();
        temp.reset();
        old->Close();
        old.reset();
    } catch (const FileException& e) {
        // The old stream is left as it was; only the temporary one goes.
        CORE_REPORT(CORE_ERROR, "Index stream %s could not be converted (%s)", ref->path.c_str(), e.what());
        Drop(old);
        Drop(temp);
        if (tempRef) manager->DestroyRef(*tempRef);
        return nullptr;
    }
    // The old stream has to go first, since the temporary one is about to take its name.
    manager->DestroyRef(*ref);
    if (!manager->RenameRef(*tempRef, LastPartOf(ref->path))) {
        CORE_REPORT(CORE_ERROR, "copy_convert() cannot create index stream");
        return nullptr;
    }
    // Opened again by the original path: the earlier stream objects are closed, and the caller
    // needs one on the renamed stream.
    std::unique_ptr<File> converted = manager->OpenWorkStream(ref->path, nullptr);
    if (converted) converted->Seek(0, File::begin);
    return converted;
}

clsFeatureIndex::clsFeatureIndex(std::int32_t areaID, clsIndexHolder* owner) : m_pOwner(owner), m_nAreaID(areaID) {}

// The owner's manager comes first and the quadrant's is the fallback. The result can be null,
// which is already reported here, so callers just return.
clsIndexStreams* clsFeatureIndex::GetStreams() {
    clsIndexStreams* streams = m_pOwner ? m_pOwner->GetIndexStreams() : nullptr;
    if (!streams && m_pQuadrant) streams = m_pQuadrant->GetIndexStreams();
    if (!streams) CORE_REPORT(CORE_ERROR, "Can't get storage manager for index steam!");
    return streams;
}

// The first test matters for an index whose own area is FIDX_NONE: without it, such an index would
// count as being in a batch whenever none runs.
bool clsFeatureIndex::InBatch() const { return g_BatchArea != FIDX_NONE && g_BatchArea == m_nAreaID; }

// Gives 0 for an empty stream, 10 for one too short for a header or without the tag, and the
// stored number otherwise. For an empty stream the header buffer is left unfilled, so it may be
// used only after another result.
std::int16_t clsFeatureIndex::ReadVersion(File& stream, std::uint8_t* header) {
    if (stream.GetLength() == 0) return 0;
    std::uint8_t own[FIDX_HEADER_SIZE];
    if (!header) header = own;
    if (!ReadHeader(stream, header) || std::memcmp(header, INDEX_TAG, 4) != 0) return 10;
    return GetI16(header + VERSION_OFFSET);
}

bool clsFeatureIndex::ReadHeader(File& stream, std::uint8_t* header) {
    stream.Seek(0, File::begin);
    return ReadFully(stream, header, FIDX_HEADER_SIZE) == FIDX_HEADER_SIZE;
}

void clsFeatureIndex::WriteHeader(File& stream, const std::uint8_t* header) {
    stream.Seek(0, File::begin);
    stream.Write(header, FIDX_HEADER_SIZE);
}

// Needs ascending records. When the feature is missing, position is where its record belongs, so
// SetEntry can insert there; when a read fails, the result is broken and position must not be used
// for writing.
clsFeatureIndex::SearchResult clsFeatureIndex::Search(File& stream, std::int32_t featureID, std::uint64_t* position,
                                                      clsFeatureIndexRecord* found) {
    const std::uint64_t n = RecordCount(stream);
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(n) - 1;
    std::int64_t mid = 0;
    // Tells on which side of the last probe the feature belongs. With IDs 10, 20, 30 a search for
    // 25 probes 20, then 30, and ends before 30; a search for 35 ends after 30, at the end of the
    // stream. Without records no probe is made, and the position is right behind the header.
    bool after = false;
    auto at = [](std::int64_t i) { return FIDX_HEADER_SIZE + FIDX_RECORD_SIZE * static_cast<std::uint64_t>(i); };
    // The records low..high, read whole once the range is small enough; later probes stay inside.
    std::uint8_t window[FIDX_RECORD_SIZE * SEARCH_WINDOW];
    std::int64_t windowFirst = -1;
    while (low <= high) {
        mid = (low + high) / 2;
        std::uint8_t probe[FIDX_RECORD_SIZE];
        bool read = true;
        if (windowFirst < 0) {
            // With 2000 records and a feature between records 499 and 999, the probes at 999 and
            // 499 are read singly. The range is then 500 to 998, a difference of 498, so those 499
            // records are read at once and no further read is needed.
            if (high - low < SEARCH_WINDOW) {
                read = ReadRecordsAt(stream, at(low), window, static_cast<std::uint32_t>(high - low + 1));
                windowFirst = low;
            } else {
                read = ReadRecordsAt(stream, at(mid), probe, 1);
            }
        }
        if (!read) {
            CORE_REPORT(CORE_ERROR, "Index file search broken!");
            *position = at(mid);
            return SearchResult::broken;
        }
        // The range only shrinks after the window is read, so mid stays inside it; subtracting
        // windowFirst turns the index in the stream into one in the window.
        const std::uint8_t* bytes = windowFirst >= 0 ? window + FIDX_RECORD_SIZE * (mid - windowFirst) : probe;
        const clsFeatureIndexRecord record = GetRecord(bytes);
        if (featureID < record.featureID) {
            high = mid - 1;
            after = false;
        } else if (featureID > record.featureID) {
            low = mid + 1;
            after = true;
        } else {
            *position = at(mid);
            if (found) *found = record;
            return SearchResult::found;
        }
    }
    *position = at(mid) + (after ? FIDX_RECORD_SIZE : 0);
    return SearchResult::notFound;
}

std::unique_ptr<File> clsFeatureIndex::OpenForRead(std::uint8_t* header) {
    clsIndexStreams* streams = GetStreams();
    return streams ? OpenForRead(*streams, header) : nullptr;
}

std::unique_ptr<File> clsFeatureIndex::OpenForUpdate(std::uint8_t* header) {
    clsIndexStreams* streams = GetStreams();
    return streams ? OpenForUpdate(*streams, header) : nullptr;
}

// The comparison of header and records walks the whole stream, so it is done once per area and
// remembered until the mark is cleared. A false result means that the caller must convert, and the
// stream position is undefined for it either way.
bool clsFeatureIndex::IsCurrent(clsIndexStreams& streams, File& stream, std::uint8_t* header) {
    std::uint8_t own[FIDX_HEADER_SIZE];
    if (!header) header = own;
    if (ReadVersion(stream, header) != FIDX_VERSION) return false;
    if (!streams.WasChecked(m_nAreaID)) {
        if (!AgreesWithHeader(stream, header)) return false;
        streams.SetChecked(m_nAreaID, true);
    }
    return true;
}

std::unique_ptr<File> clsFeatureIndex::OpenForRead(clsIndexStreams& streams, std::uint8_t* header) {
    const std::string path = GetFeatureIndexPath(m_nAreaID);
    std::unique_ptr<File> stream = streams.OpenStreamForRead(path, nullptr);
    if (!stream) return nullptr;
    if (IsCurrent(streams, *stream, header)) return Rewound(std::move(stream));
    // Conversion replaces the stream, so even a read continues with the work stream from here on.
    // The read stream is closed before the same path is opened again.
    stream->Close();
    stream.reset();
    std::unique_ptr<clsStreamRef> ref;
    stream = streams.OpenWorkStream(path, &ref);
    if (!stream) return nullptr;
    return Converted(streams, std::move(stream), ref.get(), header);
}

std::unique_ptr<File> clsFeatureIndex::OpenForUpdate(clsIndexStreams& streams, std::uint8_t* header) {
    std::unique_ptr<clsStreamRef> ref;
    std::unique_ptr<File> stream = streams.OpenWorkStream(GetFeatureIndexPath(m_nAreaID), &ref);
    if (!stream) {
        CORE_REPORT(CORE_ERROR, "Unable to open index stream for update");
        return nullptr;
    }
    if (IsCurrent(streams, *stream, header)) return Rewound(std::move(stream));
    return Converted(streams, std::move(stream), ref.get(), header);
}

// FIDX_NONE comes back for a missing feature, for a failure and for a feature marked as deleted. A
// deleted one counts as found, so it raises no "not found" report.
std::int32_t clsFeatureIndex::Lookup(std::int32_t featureID) {
    std::int32_t quadrant = FIDX_NONE;
    bool found = false;
    if (InBatch()) {
        const std::int32_t index = FindInBatch(featureID);
        clsFeatureIndexRecord record;
        if (index >= 0 && BatchList().GetAt(index, &record) == LIST_DONE) {
            quadrant = record.quadrantID;
            found = true;
        }
    } else {
        clsIndexStreams* streams = GetStreams();
        if (!streams) return FIDX_NONE;
        try {
            Lease stream(*this, *streams, false);
            if (!stream) {
                CORE_REPORT(CORE_ERROR, "Could not open Index Stream");
                return FIDX_NONE;
            }
            std::uint64_t position = 0;
            clsFeatureIndexRecord record;
            const SearchResult result = Search(*stream, featureID, &position, &record);
            if (result == SearchResult::found) {
                quadrant = record.quadrantID;
                found = true;
            }
            // A clean miss keeps the stream as a hit does. After a broken search it is dropped,
            // and the next operation opens a new one.
            if (result != SearchResult::broken) stream.Keep();
        } catch (const FileException& e) {
            ReportFileFailure(m_nAreaID, e);
        }
    }
    if (!found && g_LookupReport) CORE_REPORT(CORE_ERROR, "Feature %ld not found in indexes.", static_cast<long>(featureID));
    return quadrant;
}

// Adds, changes or, with FIDX_NONE as the quadrant, deletes a feature's entry. Outside a batch the
// stream is changed in place, and it is given back only when every step has succeeded.
void clsFeatureIndex::SetEntry(std::int32_t featureID, std::int32_t quadrantID) {
    if (InBatch()) {
        clsSortedList& list = BatchList();
        const clsFeatureIndexRecord record{featureID, quadrantID};
        std::int32_t status = 0;
        // With LIST_DONE the index is that of the feature's own record; otherwise it is the place
        // where a new record keeps the list in order.
        const std::int32_t index = list.FindPosition(&record, &status);
        // One record per feature; a deleted one is simply left out of the stream to be written.
        if (status != LIST_DONE) {
            if (quadrantID != FIDX_NONE) list.Insert(&record, index);
        } else if (quadrantID == FIDX_NONE) {
            list.RemoveAt(index);
        } else {
            list.clsList::SetAt(&record, index);  // the same feature, so the order holds
        }
        return;
    }
    clsIndexStreams* streams = GetStreams();
    if (!streams) return;
    try {
        Lease stream(*this, *streams, true);
        if (!stream) {
            CORE_REPORT(CORE_ERROR, "Could not open Index Stream");
            return;
        }
        std::uint8_t header[FIDX_HEADER_SIZE];
        if (!ReadHeader(*stream, header)) {
            CORE_REPORT(CORE_ERROR, "Could not access Index Stream");
            return;
        }
        const std::int16_t deleted = GetI16(header + DELETED_OFFSET);
        std::int16_t newDeleted = deleted;
        std::uint64_t position = 0;
        clsFeatureIndexRecord old{};
        // New features come in ascending order: one that goes after the last record is
        // appended without a search (where the search would have put it).
        SearchResult result = SearchResult::notFound;
        const std::uint64_t streamLength = stream->GetLength();
        std::uint8_t last[FIDX_RECORD_SIZE];
        // The length must be whole records, or the last eight bytes would straddle two of them and
        // give a false ID. When any condition fails, the full search decides.
        if (streamLength > FIDX_HEADER_SIZE && (streamLength - FIDX_HEADER_SIZE) % FIDX_RECORD_SIZE == 0 &&
            ReadRecordsAt(*stream, streamLength - FIDX_RECORD_SIZE, last, 1) && GetRecord(last).featureID < featureID)
            position = streamLength;
        else
            result = Search(*stream, featureID, &position, &old);
        if (result == SearchResult::broken) return;  // where the record belongs is unknown
        const std::uint64_t length = stream->GetLength();
        const clsFeatureIndexRecord record{featureID, quadrantID};
        if (quadrantID == FIDX_NONE) {
            // The count rises whenever a deleted record is written, even for a feature that was
            // not listed, since that record is stored too. Going through unsigned makes 32767 + 1
            // wrap to -32768, the same bits the header check counts.
            newDeleted = static_cast<std::int16_t>(static_cast<std::uint16_t>(newDeleted) + 1u);
            if (result == SearchResult::notFound) CORE_REPORT(CORE_ERROR, "Appending/Inserting a deleted record!");
        }
        if (result == SearchResult::found) {
            // Takes back one when a deleted record is overwritten. Live to deleted thus gives +1,
            // deleted to live -1, and deleting twice +1 - 1 = 0, so the count stays right.
            if (old.quadrantID == FIDX_NONE) newDeleted = static_cast<std::int16_t>(static_cast<std::uint16_t>(newDeleted) - 1u);
            WriteRecordAt(*stream, position, record);
        } else if (position >= length) {
            WriteRecordAt(*stream, position, record);
        } else {
            // The tail is read whole before anything is written, so a failed read changes nothing.
            std::vector<std::uint8_t> bytes(FIDX_RECORD_SIZE + (length - position));
            // The new record goes in front of the tail, and both are written in one piece.
            // Inserting 15 into 10, 20, 30 reads the 16 bytes of 20 and 30 and writes 24 bytes
            // from where 20 began.
            PutRecord(bytes.data(), record);
            stream->Seek(static_cast<std::int64_t>(position), File::begin);
            const auto tail = static_cast<std::uint32_t>(length - position);
            if (ReadFully(*stream, bytes.data() + FIDX_RECORD_SIZE, tail) != tail) {
                CORE_REPORT(CORE_ERROR, "Could not access Index Stream");
                return;
            }
            stream->Seek(static_cast<std::int64_t>(position), File::begin);
            stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
        // The header is written only if the count changed, so a plain append or a change of
        // quadrant leaves it alone.
        if (newDeleted != deleted) {
            PutI16(header + DELETED_OFFSET, newDeleted);
            WriteHeader(*stream, header);
        }
        stream.Keep();
    } catch (const FileException& e) {
        ReportFileFailure(m_nAreaID, e);
    }
}

// Marks the feature as deleted and then empties the index if nothing live is left in it. In a
// batch the deleted count is 0, so the reset does not follow there.
void clsFeatureIndex::DeleteEntry(std::int32_t featureID, std::int16_t thresholdPercent) {
    SetEntry(featureID, FIDX_NONE);
    if (g_ResetSuppressed || thresholdPercent > 100) return;
    std::int32_t live = 0;
    std::int32_t deleted = 0;
    GetCounts(&live, &deleted);
    const std::int64_t total = static_cast<std::int64_t>(live) + deleted;
    // With 0 live and 4 deleted the share is 400 / 4 = 100, which passes a threshold of 75 but not
    // one of 100. A single live record prevents the reset whatever the share. The test for total
    // comes first, as it guards the division.
    if (total >= 1 && static_cast<std::int64_t>(deleted) * 100 / total > thresholdPercent && live == 0) Reset();
}

// Either pointer may be null. A failure gives 0 for both counts, which DeleteEntry takes as no
// reason to reset.
void clsFeatureIndex::GetCounts(std::int32_t* live, std::int32_t* deleted) {
    std::int32_t nLive = 0;
    std::int32_t nDeleted = 0;
    if (InBatch()) {
        // The batch list drops deleted features instead of marking them, so its whole count is
        // live and the deleted count stays 0.
        nLive = BatchList().GetCount();
    } else if (clsIndexStreams* streams = GetStreams()) {
        try {
            Lease stream(*this, *streams, false);
            std::uint8_t header[FIDX_HEADER_SIZE];
            if (!stream || !ReadHeader(*stream, header)) {
                CORE_REPORT(CORE_ERROR, "Failed to access index file!");
            } else {
                const std::uint64_t records = RecordCount(*stream);
                nDeleted = GetI16(header + DELETED_OFFSET);
                // The header counts only deleted records; live ones are what remains of the
                // length. Ten records with a deleted count of 3 give 7.
                nLive = static_cast<std::int32_t>(records) - nDeleted;
                stream.Keep();
            }
        } catch (const FileException& e) {
            ReportFileFailure(m_nAreaID, e);
            nLive = nDeleted = 0;
        }
    }
    if (live) *live = nLive;
    if (deleted) *deleted = nDeleted;
}

std::int32_t clsFeatureIndex::GetLiveCount() {
    std::int32_t live = 0;
    GetCounts(&live, nullptr);
    return live;
}

// The caller owns the list. An empty one means that there are no live features, while null means
// that the index could not be read.
std::unique_ptr<clsList> clsFeatureIndex::GetLiveFeatureIDs() {
    auto ids = std::make_unique<clsList>(static_cast<std::int16_t>(sizeof(std::int32_t)), nullptr);
    if (InBatch()) {
        clsSortedList& list = BatchList();
        const std::int32_t n = list.GetCount();
        for (std::int32_t i = 0; i < n; ++i) {
            clsFeatureIndexRecord record;
            list.GetAt(i, &record);
            ids->Add(&record.featureID);
        }
        return ids;
    }
    clsIndexStreams* streams = GetStreams();
    if (!streams) return nullptr;
    try {
        Lease stream(*this, *streams, false);
        if (!stream) {
            CORE_REPORT(CORE_ERROR, "Could not open Index Stream");
            return nullptr;
        }
        ForEachRecord(*stream, FIDX_HEADER_SIZE, [&](const clsFeatureIndexRecord& r) {
            if (r.quadrantID != FIDX_NONE) ids->Add(&r.featureID);
        });
        stream.Keep();
    } catch (const FileException& e) {
        ReportFileFailure(m_nAreaID, e);
        return nullptr;
    }
    return ids;
}

// Creates the list if there is none, and otherwise adds to what it already holds. Only live
// records are added, from the batch list or from the stream.
void clsFeatureIndex::LoadInto(std::unique_ptr<clsSortedList>& list) {
    if (!list) list = std::make_unique<clsSortedList>(static_cast<std::int16_t>(sizeof(clsFeatureIndexRecord)), CompareRecords);
    if (InBatch()) {
        clsSortedList& batch = BatchList();
        const std::int32_t n = batch.GetCount();
        for (std::int32_t i = 0; i < n; ++i) {
            clsFeatureIndexRecord record;
            batch.GetAt(i, &record);
            list->Add(&record);
        }
        return;
    }
    LoadFromStream(*list);
}

// Reads the stream even when the area is in a batch. SetBatchArea depends on that: it calls this
// after naming the new area, when the list to be filled is the batch list itself.
void clsFeatureIndex::LoadFromStream(clsSortedList& list, bool releaseAfter) {
    clsIndexStreams* streams = GetStreams();
    if (!streams) return;
    try {
        Lease stream(*this, *streams, false);
        if (!stream) {
            CORE_REPORT(CORE_ERROR, "Could not open Index Stream");
            return;
        }
        // Gathered first, so that a failed read leaves the list as it was.
        std::vector<clsFeatureIndexRecord> live;
        ForEachRecord(*stream, FIDX_HEADER_SIZE, [&](const clsFeatureIndexRecord& r) {
            if (r.quadrantID != FIDX_NONE) live.push_back(r);
        });
        // When it is not kept, the Lease closes the stream as the function ends.
        if (!releaseAfter) stream.Keep();
        for (const clsFeatureIndexRecord& r : live) list.Add(&r);
    } catch (const FileException& e) {
        ReportFileFailure(m_nAreaID, e);
    }
}

// Drops all records, live ones too, but leaves the header in place, so the stream remains a valid
// index without records.
void clsFeatureIndex::Reset() {
    if (InBatch()) BatchList().RemoveAll();
    clsIndexStreams* streams = GetStreams();
    if (!streams) return;
    try {
        Lease stream(*this, *streams, true);
        std::uint8_t header[FIDX_HEADER_SIZE];
        if (!stream || !ReadHeader(*stream, header)) return;
        // The count has to go to 0 along with the records, or an emptied stream would disagree
        // with its header and be taken for damaged.
        PutI16(header + DELETED_OFFSET, 0);
        WriteHeader(*stream, header);
        stream->SetLength(FIDX_HEADER_SIZE);
        stream.Keep();
    } catch (const FileException& e) {
        ReportFileFailure(m_nAreaID, e);
    }
}

void clsFeatureIndex::DestroyIndexStream() {
    if (InBatch()) BatchList().RemoveAll();
    if (clsIndexStreams* streams = GetStreams()) {
        // The held stream is open on the one about to be destroyed, so it is closed first.
        streams->ReleaseHeld(m_nAreaID);
        // What is read under the path next may be another stream (the document's).
        streams->SetChecked(m_nAreaID, false);
        streams->DestroyStream(GetFeatureIndexPath(m_nAreaID));
    }
}

// Leaves the area with an index that has no records, whatever was there before, and returns false
// if the stream could not be opened or written.
bool clsFeatureIndex::CreateIndex(std::int32_t areaID, clsIndexHolder* owner) {
    clsFeatureIndex index(areaID, owner);
    if (index.InBatch()) BatchList().RemoveAll();
    clsIndexStreams* streams = index.GetStreams();
    if (!streams) return false;
    try {
        Lease stream(index, *streams, true);
        if (!stream) return false;
        // The index exists again, so its path must not stay in the document's list of deleted
        // ones. The path carries the storage's name in front when there is one, as in
        // name\12IDX\34.
        if (clsCoreDoc* doc = GetCurrentDoc()) {
            const std::string name = streams->GetName();
            const std::string path = GetFeatureIndexPath(areaID);
            doc->RemoveFromDeletedList((name.empty() ? path : name + "\\" + path).c_str());
        }
        WriteWholeIndex(*stream, {});
        stream.Keep();
    } catch (const FileException& e) {
        ReportFileFailure(areaID, e);
        return false;
    }
    return true;
}

// Ends the running batch by writing its list to the previous area's stream, then loads the new
// area; FIDX_NONE only ends it. Returns the former area, so that a caller can switch back. Without
// an owner the old list is emptied and not written.
std::int32_t clsFeatureIndex::SetBatchArea(std::int32_t areaID, clsIndexHolder* owner) {
    const std::int32_t previous = g_BatchArea;
    // Loading the same area again would only duplicate what the list holds.
    if (areaID == previous) return previous;
    // Set before the write-back, so from here on the previous area's index works on its stream and
    // no longer on the list.
    g_BatchArea = areaID;
    clsSortedList& list = BatchList();
    if (previous != FIDX_NONE) {
        if (owner) {
            std::vector<clsFeatureIndexRecord> records(static_cast<std::size_t>(list.GetCount()));
            for (std::size_t i = 0; i < records.size(); ++i) list.GetAt(static_cast<std::int32_t>(i), &records[i]);
            clsFeatureIndex index(previous, owner);
            if (clsIndexStreams* streams = index.GetStreams()) {
                try {
                    Lease stream(index, *streams, true);
                    if (!stream) {
                        CORE_REPORT(CORE_ERROR, "Could not open Index Stream");
                    } else {
                        // The list is sorted, has one record per feature and holds no deleted
                        // ones, which is just what a fresh header with a deleted count of 0
                        // requires. Records marked as deleted in the old stream vanish with this
                        // write.
                        WriteWholeIndex(*stream, records);
                        stream.Keep();
                    }
                } catch (const FileException& e) {
                    ReportFileFailure(previous, e);
                }
            }
        }
        // Its records belong to the previous area only.
        list.RemoveAll();
    }
    // The batch list answers for the area from now on: its stream is not held meanwhile.
    if (areaID != FIDX_NONE) clsFeatureIndex(areaID, owner).LoadFromStream(list, true);
    return previous;
}

std::int32_t clsFeatureIndex::GetBatchArea() { return g_BatchArea; }
