// The feature index of an area: one stream of fixed-size records, sorted by feature ID, that
// tells which quadrant holds each feature, so that a feature is found without paging in
// every quadrant. The index reaches its streams through the storage manager of the tree (or
// quadrant) that holds it, so changes go to the work storage. Streams of the older layouts
// are converted the first time they are opened, and a damaged one is rebuilt from its records.
//
// An area's index stream stays open between operations: the storage manager the index
// reaches it through holds it (a few areas at a time) until the manager goes (the tree is
// unloaded), any storage announces its closing (a document closing, updating, checkpointing
// or compacting), or the index itself destroys it. A stream held for reading is given up for
// the work stream at the first change. While a batch is open for an area its stream is not
// held.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/storage/STGMGR.h"
#include "platform/sys/file.h"

class clsList;
class clsSortedList;

// Index streams a storage manager keeps open at most (the least recently used goes).
inline constexpr std::size_t FIDX_HELD_STREAMS = 8;
// Quadrant ID of a deleted record, and the batch area when no batch is open.
inline constexpr std::int32_t FIDX_NONE = 0x7fffffff;
inline constexpr std::int16_t FIDX_VERSION = 20;
inline constexpr std::uint32_t FIDX_HEADER_SIZE = 128;
inline constexpr std::uint32_t FIDX_RECORD_SIZE = 8;
// The stream a conversion writes before it takes the index's name.
inline constexpr const char* FIDX_TEMP_NAME = "$$FIDX$$.TMP";

// A record of the index, and an element of the lists LoadInto fills (8 bytes).
struct clsFeatureIndexRecord {
    std::int32_t featureID;
    std::int32_t quadrantID;
};

// What the index uses of a storage manager. Paths are inside the manager's storages, parts
// joined by '\'. A reference is handed out only with a stream and holds the path asked for.
// It also keeps the index streams open between operations, and closes them when it goes.
class ORBEL_API clsIndexStreams {
public:
    clsIndexStreams();
    virtual ~clsIndexStreams();
    clsIndexStreams(const clsIndexStreams&) = delete;
    clsIndexStreams& operator=(const clsIndexStreams&) = delete;
    // The work storage's stream, else the document's; none (and nothing made) when neither has it.
    virtual std::unique_ptr<platform::sys::File> OpenStreamForRead(const std::string& path,
                                                                   std::unique_ptr<clsStreamRef>* ref) = 0;
    // The work storage's stream, copied there on first use, created when missing.
    virtual std::unique_ptr<platform::sys::File> OpenWorkStream(const std::string& path,
                                                                std::unique_ptr<clsStreamRef>* ref) = 0;
    virtual std::unique_ptr<platform::sys::File> CreateStream(const std::string& path,
                                                              std::unique_ptr<clsStreamRef>* ref) = 0;
    virtual bool DestroyRef(const clsStreamRef& ref) = 0;
    // Renames the last part of the reference's path.
    virtual bool RenameRef(const clsStreamRef& ref, const std::string& newName) = 0;
    // Destroys the stream in the document's way (the deletion is recorded with the document).
    virtual bool DestroyStream(const std::string& path) = 0;
    // The manager's sub-storage name, which prefixes the path in the document's deleted list.
    virtual std::string GetName() const = 0;

    // Closes the index streams held open here; the next operation opens them again. Whoever
    // changes an index stream other than through the index (or the storages it lives in)
    // calls this first.
    void ReleaseHeldStreams();
    std::size_t GetHeldStreamCount() const { return m_Held.size(); }

    // For the index. The area's held stream, taken out of the manager's hands: none when none
    // is held, or when one held for reading only would be needed for update (it is closed).
    std::unique_ptr<platform::sys::File> TakeHeld(std::int32_t areaID, bool update, bool* forUpdate);
    // Holds the stream (update: opened as the work stream) unless the held streams were
    // released since generation (then it is closed).
    void Hold(std::int32_t areaID, std::unique_ptr<platform::sys::File> stream, bool update, std::uint64_t generation);
    // Closes the area's held stream.
    void ReleaseHeld(std::int32_t areaID);
    // Counts the releases of every held stream.
    std::uint64_t GetGeneration() const { return m_nGeneration; }
    // Whether the area's stream was found to agree with its header since the held streams
    // were last released: only the index changes it meanwhile, and keeps the two agreeing,
    // so a stream opened again need not be read whole again.
    bool WasChecked(std::int32_t areaID) const { return m_Checked.count(areaID) != 0; }
    void SetChecked(std::int32_t areaID, bool checked);

private:
    struct HeldStream {
        std::int32_t areaID;
        std::unique_ptr<platform::sys::File> stream;
        bool update;
        std::uint64_t lastUse;
    };
    std::vector<HeldStream> m_Held;
    std::set<std::int32_t> m_Checked;
    std::uint64_t m_nUseClock = 0;
    std::uint64_t m_nGeneration = 0;
};

// The tree or quadrant an index belongs to: it hands out its storage manager.
class ORBEL_API clsIndexHolder {
public:
    virtual ~clsIndexHolder();
    // None while it has no storage manager.
    virtual clsIndexStreams* GetIndexStreams() = 0;
};

// The index path of an area: "<A div 100>IDX\<A mod 100>".
ORBEL_API std::string GetFeatureIndexPath(std::int32_t areaID);

// Reports every feature a lookup misses; answers the previous value (initially on).
ORBEL_API bool SetFeatureLookupReport(bool on);
// Keeps DeleteEntry from emptying an index; answers the previous value (initially off).
ORBEL_API bool SetIndexResetSuppressed(bool on);

// Converts the stream of an older layout (its reference names the index path) to the
// current one and answers the index opened as a work stream; the old stream is consumed.
// An index already current comes back as it was, unless it is damaged: a header whose
// deleted count is not its records', or records out of order or listed twice, is not
// trusted, and the index is rebuilt from its live records as a conversion would (reported).
// None when an argument is missing, the temporary stream cannot be made or the version is
// unknown (no temporary stream is left).
ORBEL_API std::unique_ptr<platform::sys::File> copy_convert(clsIndexStreams* manager,
                                                            std::unique_ptr<platform::sys::File> old,
                                                            const clsStreamRef* ref);

// An index object, made for each operation. Every operation takes the stream its storage
// manager holds (opening it when none is held), works and gives it back to be held; a stream
// that failed is closed instead. While a batch is open for the area its entries live in
// memory only (the batch list), and the operations below answer from that list.
class ORBEL_API clsFeatureIndex {
public:
    clsFeatureIndex(std::int32_t areaID, clsIndexHolder* owner);

    // Used to reach the storage manager when there is no owner.
    void SetQuadrant(clsIndexHolder* quadrant) { m_pQuadrant = quadrant; }

    // The quadrant ID, or FIDX_NONE when the feature has no live record.
    std::int32_t Lookup(std::int32_t featureID);
    // Adds or replaces the feature's record; FIDX_NONE deletes it.
    void SetEntry(std::int32_t featureID, std::int32_t quadrantID);
    // Deletes the record, and empties the index when nothing live is left and the deleted
    // share is above thresholdPercent.
    void DeleteEntry(std::int32_t featureID, std::int16_t thresholdPercent);
    void GetCounts(std::int32_t* live, std::int32_t* deleted);
    std::int32_t GetLiveCount();
    // The live feature IDs (i32) in ascending order; none when the index cannot be read.
    std::unique_ptr<clsList> GetLiveFeatureIDs();
    // Adds every live record (clsFeatureIndexRecord) to the list, made when there is none.
    void LoadInto(std::unique_ptr<clsSortedList>& list);
    // Cuts the stream back to its header with deleted count 0.
    void Reset();
    void DestroyIndexStream();

    // Opens the area's index for update (creating it), takes it off the document's deleted
    // list and empties it; true when the stream could be opened.
    static bool CreateIndex(std::int32_t areaID, clsIndexHolder* owner);
    // Makes the area the batch area (FIDX_NONE ends the batch) and answers the previous one.
    // The previous area's stream is written once, from the batch list, when an owner is given.
    static std::int32_t SetBatchArea(std::int32_t areaID, clsIndexHolder* owner);
    static std::int32_t GetBatchArea();

    // ---- Inner operations ----
    enum class SearchResult { found, notFound, broken };
    // The stream of the current layout, positioned at 0, converted or rebuilt (as copy_convert
    // says) when it is not. The header, when asked for, receives the 128 bytes its layout was
    // learnt from.
    std::unique_ptr<platform::sys::File> OpenForRead(std::uint8_t* header = nullptr);
    std::unique_ptr<platform::sys::File> OpenForUpdate(std::uint8_t* header = nullptr);
    // 0 for an empty stream, 10 for a stream without header, else the header's version. The
    // header, when asked for, receives the bytes read.
    static std::int16_t ReadVersion(platform::sys::File& stream, std::uint8_t* header = nullptr);
    // The record's position when found (and the record, when asked for), else where it belongs.
    static SearchResult Search(platform::sys::File& stream, std::int32_t featureID, std::uint64_t* position,
                               clsFeatureIndexRecord* found = nullptr);
    // The 128 header bytes; false when fewer could be read.
    static bool ReadHeader(platform::sys::File& stream, std::uint8_t* header);
    static void WriteHeader(platform::sys::File& stream, const std::uint8_t* header);

private:
    clsIndexStreams* GetStreams();
    std::unique_ptr<platform::sys::File> OpenForRead(clsIndexStreams& streams, std::uint8_t* header);
    std::unique_ptr<platform::sys::File> OpenForUpdate(clsIndexStreams& streams, std::uint8_t* header);
    // Whether the stream is of the current layout and agrees with its header (read whole
    // only when the manager has not found it so before).
    bool IsCurrent(clsIndexStreams& streams, platform::sys::File& stream, std::uint8_t* header);
    bool InBatch() const;
    // releaseAfter: the stream is closed afterwards rather than held (a batch begins).
    void LoadFromStream(clsSortedList& list, bool releaseAfter = false);
    class Lease;

    clsIndexHolder* m_pOwner;
    clsIndexHolder* m_pQuadrant = nullptr;
    std::int32_t m_nAreaID;
};
