// The content file: every map object, area, quadtree node and view state kept in a document
// storage goes through one of these. It buffers a storage stream, checks and writes the
// stream's header, fixes the little-endian encoding of every value, reads the end-of-record
// block word, and, while any content file is open, collects the objects that must be
// reconnected to one another once all reading is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/BLKFILE.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/NOTIFY.h"
#include "platform/com/variant.h"

namespace platform::com {
class IClassFactory;
}
class clsArea;
class clsCoreView;
class clsDimensionGrid;
class clsList;
class clsTypeTag;
class clsDrawnObject;
class clsFeatureList;
class clsQuadrant;
class clsQuadtree;
class clsTimestamp;
struct clsTextStyle;

// Header of every content stream: the five characters and the three control bytes, then the
// version as an i16.
inline constexpr std::uint8_t TVX_HEADER[8] = {'O', 'R', 'B', 'E', 'L', 0x0D, 0x0A, 0x1A};
inline constexpr std::int16_t TVX_VERSION = 512;
inline constexpr std::uint32_t TVX_HEADER_SIZE = 10;
// The longest text a counted string holds (its count is an i16).
inline constexpr std::size_t TVX_STRING_MAX = 32767;
// The byte a true flag is written as; any non-zero byte reads as true.
inline constexpr std::uint8_t TVX_FLAG_TRUE = 0x0F;
// Block word bits: an extension of (word & TVX_BLOCK_LENGTH) bytes follows; it may be skipped.
inline constexpr std::uint32_t TVX_BLOCK_EXTENSION = 0x80000000u;
inline constexpr std::uint32_t TVX_BLOCK_OPTIONAL = 0x40000000u;
inline constexpr std::uint32_t TVX_BLOCK_LENGTH = 0x00FFFFFFu;
// Process-wide, from the settings file's [General] RemeasurePagedText: texts read from
// storage are laid out again instead of keeping their stored corners.
extern ORBEL_API bool RemeasurePagedText;

// The notice sent while an area record without an area ID is read.
inline constexpr std::int32_t TVX_NOTICE_AREA_WITHOUT_ID = 0x20002;

// ===== Area, file-information and view-state records (TVXFILE_AREA.cpp) =====
// The record of the document notice sent while an area without an ID is read: the area's
// name and the ID proposed; a handler may put another ID into it.
struct ORBEL_API clsAreaNotice {
    std::string name;
    std::int32_t areaID = 0x7fffffff;
};
// The older numbered-blocks file information: read into a clsInfoBlocks, never written.
inline constexpr std::uint32_t TVX_OLD_INFO_BLOCKS_TYPE = 0x630000;
// ===== end of area records =====

class ORBEL_API clsTvxFile : public clsStreamBlockFile {
public:
    static constexpr std::int32_t BUFFER_SIZE = 16384;

    // Checks the header and version at the start of the stream; none (nothing reported) when
    // they differ or cannot be read. The stream stays the caller's and must outlive the file.
    static std::unique_ptr<clsTvxFile> OpenForRead(File* stream);
    // Writes the header and version, then builds a content file over the stream.
    static std::unique_ptr<clsTvxFile> Create(File* stream);

    // Runs the reconnection pass when this is the last content file, then writes out what is
    // buffered; the stream is neither closed nor freed.
    ~clsTvxFile() override;
    clsTvxFile(const clsTvxFile&) = delete;
    clsTvxFile& operator=(const clsTvxFile&) = delete;

    // ---- Notices ----
    void AddHandler(NotifyCallback callback, void* context);
    void RemoveHandler(void* context);
    // Sends with this content file as the sender; true when a handler stopped the delivery.
    bool Notify(std::int32_t code, void* data);
    // Does nothing; a hook for derived files.
    virtual void OnNotify(std::int32_t code, void* data, void* sender, bool* handled);

    // ---- Reconnection (class-wide) ----
    // Registers the object once (by key); it is reconnected when the last content file closes.
    void RegisterForReconnect(clsDrawnObject* object);
    // Takes a registered object out again (its reference released), when it is given up
    // before the pass; nothing for an object not registered or while the pass runs.
    static void UnregisterForReconnect(clsDrawnObject* object);
    static std::int32_t GetOpenCount();
    static bool IsReconnecting();
    // Objects awaiting reconnection, in the order they were registered.
    static std::int32_t GetReconnectCount();

    // ---- Default properties ----
    // The property list every new content file copies in place of the current document's
    // property map; none goes back to the document's (an empty list without a current
    // document). The caller keeps the list alive while files are built.
    static void SetCurrentPropertyMap(const clsPropertyList* list);
    const clsPropertyList& GetDefaultProperties() const { return m_DefaultProperties; }

    // ---- Value encodings ----
    // Writers and readers pass the stream's FileException on; readers answer false when the
    // value could not be read whole (the target then holds a cleared value).
    void WriteByte(std::uint8_t value);
    bool ReadByte(std::uint8_t& value);
    void WriteFlag(bool value);
    bool ReadFlag(bool& value);
    void WriteI16(std::int16_t value);
    bool ReadI16(std::int16_t& value);
    void WriteU16(std::uint16_t value);
    bool ReadU16(std::uint16_t& value);
    void WriteI32(std::int32_t value);
    bool ReadI32(std::int32_t& value);
    void WriteU32(std::uint32_t value);
    bool ReadU32(std::uint32_t& value);
    void WriteF32(float value);
    bool ReadF32(float& value);
    void WriteF64(double value);
    bool ReadF64(double& value);
    // i16 length, then the bytes (our UTF-8), no terminator. A text longer than 32767 bytes
    // is not written (false, nothing written); a negative length read fails.
    bool WriteString(const std::string& text);
    bool WriteString(const char* text);
    bool ReadString(std::string& text);
    // x, y, z; the precision is not stored and a point read gets precision index 3.
    void WritePoint(const clsDPoint& point);
    bool ReadPoint(clsDPoint& point);
    // Origin x, y, z, then width and height.
    void WriteRect(const Rectangle& rect);
    bool ReadRect(Rectangle& rect);
    void WriteTimestamp(const clsTimestamp& stamp);
    bool ReadTimestamp(clsTimestamp& stamp);
    // Area ID, then object ID.
    void WriteObjectKey(const clsObjectKey& key);
    bool ReadObjectKey(clsObjectKey& key);
    // Point, vertex index, object key.
    void WritePointRef(const clsFeaturePointRef& reference);
    bool ReadPointRef(clsFeaturePointRef& reference);
    // i32 byte length, then the bytes as they are (UTF-16, low byte first); odd lengths kept.
    void WriteByteString(const std::string& bytes);
    bool ReadByteString(std::string& bytes);
    // u16 type, then the value of types 2, 3, 4, 5, 8 and 11. Dates and currency go as
    // doubles (5), other integers as longs (3) when they fit 32 bits, else as doubles; any
    // other type goes as its type alone. Reading clears the target first; types 0, 1, 2, 3,
    // 4, 5, 8 and 11 come back as written, any other as empty.
    void WriteVariant(const VARIANT& value);
    bool ReadVariant(VARIANT& value);

    // ---- Block word ----
    // Ends a record: 0.
    void WriteBlockWord();
    // Reads the word and skips the extension it announces. False when the word could not be
    // read, the extension was cut short, or it was not optional (the bytes are consumed all
    // the same, so the stream stays in step). refused, when given, is set for that last case
    // only, so a caller can report it and let a stream cut short fail quietly.
    bool ReadBlockWord(bool* refused = nullptr);

    // Reads count bytes into the target; false when fewer came.
    bool ReadExact(void* target, std::uint32_t count);

    // ===== Feature records (TVXFILE_REC.cpp) =====
    // One record: head, class part, property references, block word. A class without a
    // record layout writes nothing and answers false.
    bool WriteFeature(clsDrawnObject* object);
    // The class ID has been read by the caller. The object is handed out as soon as it
    // exists, also when a later part of the record fails; false for class ID 0 ("zero
    // sentinel") and, without a message, for a class without a layout.
    bool ReadFeature(std::int32_t areaID, std::int32_t classID, clsDrawnObject** out);
    // The stored bounds of a record whose class ID has been read, the rest of its bytes
    // passed over, building nothing: known only for the classes whose record holds the
    // bounds the built object answers (polylines). False when the record could not be read
    // whole; true with known false (the record not read) for any other class.
    // The record's ID and annotation ID go to the out addresses given.
    bool ReadFeatureBounds(std::int32_t classID, Rectangle* bounds, bool* known, std::int32_t* id = nullptr,
                           std::int32_t* annotationID = nullptr);
    // The 32-byte text style block; the reserved bytes are written zero and not read.
    void WriteTextStyle(const clsTextStyle& style);
    bool ReadTextStyle(clsTextStyle* style);
    // The grid of a dimension record: extent and limit (four f64 each, in the order the
    // grid's SetExtent and SetLimit take them), then the parallels and the perpendiculars,
    // each as an i32 count and the positions from the list's last line to its first. The
    // writer answers true and lets the stream's FileException through. The reader answers
    // false, leaving the grid as it was, when the record could not be read whole; it keeps
    // every stored line, also one that lies outside the stored limit.
    bool WriteGrid(const clsDimensionGrid& grid);
    bool ReadGrid(clsDimensionGrid* grid);
    // ===== end of feature records =====

    // ===== Feature lists (TVXFILE_LST.cpp) =====
    // A list: i32 count, then per object its area ID and its record, then the block word.
    // An object whose record cannot be written is left out (reported with its key) and the
    // count written is always the number of records that follow: the list's count goes
    // first and is put right afterwards by going back to it. False (reported) for no list
    // and when the stream fails; the bytes on the stream are then no whole list.
    bool WriteFeatures(clsFeatureList* list);
    // Reads a list into a container of drawn objects with SetCount(n) and Add(object), Add
    // answering 0 when it takes the object (a clsFeatureList does). Objects of areas the
    // current document holds are added, an empty property list first given the current
    // property map; the others are destroyed (the reconnection set lets go of them; one the
    // reading handed to the document's dimensions stays there). Reading stops at a
    // record that gives no object. True only when every entry was read and the block word
    // accepted.
    template <class Container>
    bool ReadFeatures(Container* container);
    // A new, not owning clsFeatureList, handed out (the caller's) before it is filled as by
    // ReadFeatures; false with none for no out address.
    bool ReadFeaturesIntoNewList(clsFeatureList** out);
    // The bounds of the objects a list read by ReadFeatures would hold (those of areas the
    // current document lacks left out), in list order, building none. False when the list
    // could not be read whole or holds a record whose bounds are not stored (see
    // ReadFeatureBounds): the caller then reads the list itself.
    bool ReadFeatureListBounds(std::vector<Rectangle>* bounds);
    // The same bounds, and into the list (not owning) the objects whose stored bounds meet
    // the rectangle (inclusive), built as ReadFeatures builds them; the others are passed
    // over unbuilt. False, the list then holding what was built so far, also when two
    // entries share a key or an object to build waits on reconnection (an annotation): the
    // caller then reads the list whole.
    bool ReadFeaturesMeeting(const Rectangle& rect, clsFeatureList* hits, std::vector<Rectangle>* bounds);

private:
    // Where ReadFeatures puts what it reads.
    class FeatureSink {
    public:
        virtual void SetCount(std::int32_t n) = 0;
        virtual bool Add(clsDrawnObject* object) = 0;

    protected:
        ~FeatureSink() = default;
    };
    bool ReadFeatureEntries(FeatureSink& sink);
    bool ReadStoredBounds(const Rectangle* rect, clsFeatureList* hits, std::vector<Rectangle>* bounds);

public:
    // ===== end of feature lists =====

    // ===== Area, file-information and view-state records (TVXFILE_AREA.cpp) =====
    // A list of clsArea*: i32 count, the area records, the block word. An area whose record
    // cannot be written leaves the list cut short; the answer is then false.
    bool WriteAreas(clsList* areas);
    // Appends every area read to the list (the list's Add), also one whose record failed;
    // reading stops at the first record that fails. True only when the whole list and its
    // block word were read.
    bool ReadAreas(clsList* areas);
    bool WriteArea(clsArea* area);
    // The area is handed out (the caller's) as soon as it exists, also when a later field
    // fails. An area stored without an ID sends TVX_NOTICE_AREA_WITHOUT_ID with a
    // clsAreaNotice first and takes the ID the handlers left in it.
    bool ReadArea(clsArea** out);
    // The object's type, then its fields; none writes type 0. Another type is written and
    // then refused (reported).
    bool WriteFileInfo(clsTypeTag* info);
    // The caller sets out to none beforehand; type 0 leaves it so. A new object is the
    // caller's, also when its fields were cut short (then false).
    bool ReadFileInfo(clsTypeTag** out);
    // Reference point, zoom, block word.
    bool WriteViewState(clsCoreView* view);
    // Sets the zoom (the view ignores one out of its range), then moves the reference point
    // with flag 0; a record that cannot be read whole leaves the view as it was.
    bool ReadViewState(clsCoreView* view);
    // ===== end of area records =====

    // ===== Quadtree node records (TVXFILE_QT.cpp) =====
    // Pre-order: presence byte, then bounds, ID, feature count, the property summary (i16
    // count, then set i32 and Changed byte per entry), block word and the four children.
    // Each quadrant is saved to its own stream (PageOut save) before its record is written.
    // None writes the single byte 0.
    bool WriteQuadtree(clsQuadrant* quadrant);
    // Builds the quadrants paged out, owned by the tree, the tree listening to each.
    bool ReadQuadtree(clsQuadrant** out, clsQuadtree* tree);
    // ===== end of quadtree node records =====

protected:
    explicit clsTvxFile(File* stream);

private:
    clsPropertyList m_DefaultProperties;
    clsNotifier m_Notifier;

    // ===== User objects (TVXFILE_USR.cpp) =====
public:
    static constexpr std::int32_t FACTORY_CACHE_SIZE = 10;
    // The longest type name a cache entry holds; a longer one is no look-up key.
    static constexpr std::size_t TYPE_NAME_MAX = 255;

    // The class factory registered for a type name (a program identifier), with a reference
    // for the caller: from this file's cache, else from the platform, and then kept. None,
    // without a message, for a name the platform does not know or one that is no look-up key
    // (empty, longer than TYPE_NAME_MAX, with a path or control character); none, reported,
    // when the class has no factory.
    platform::com::IClassFactory* GetClassFactory(const char* typeName);
    // Releases every cached factory and empties the cache.
    void ReleaseFactoryCache();
    // The round-robin position shared by every content file's cache.
    static std::int32_t GetFactoryRoundRobin();

    // Hooks of the record writer and reader. Before the head: fetches the type name the
    // record will carry; false when the outer object gives none or it cannot be counted.
    bool PrepareUserObjectRecord(clsDrawnObject* object);
    // The class part around the geometry: the name before it, the persisted data after it.
    void WriteUserObjectName();
    void WriteUserObjectData(clsDrawnObject* object);
    // Reads the type name and makes the object through its class; none (false) when that
    // fails, reported where a platform step failed. The object gets the area ID.
    clsDrawnObject* CreateUserObject(std::int32_t areaID);
    // Reads the persisted data into the new object; false when it could not be read whole.
    bool ReadUserObjectData(clsDrawnObject* object);

private:
    struct FactoryCacheEntry {
        char name[TYPE_NAME_MAX + 1] = {};
        platform::com::IClassFactory* factory = nullptr;
    };
    // Releases its factories when the file goes.
    struct FactoryCache {
        FactoryCache() = default;
        FactoryCache(const FactoryCache&) = delete;
        FactoryCache& operator=(const FactoryCache&) = delete;
        ~FactoryCache();
        void Clear();
        FactoryCacheEntry entries[FACTORY_CACHE_SIZE];
    };
    FactoryCache m_FactoryCache;
    std::string m_UserTypeName;
    // ===== end of user objects =====
};

// ===== User objects (TVXFILE_USR.cpp) =====
// Converts a zero-terminated text of the system code page (UTF-8) into wide characters in the
// caller's buffer, terminator included; the buffer holds one wide character per byte of the
// text plus one. The buffer, or null for a null text or buffer.
ORBEL_API OLECHAR* AnsiToWide(const char* text, OLECHAR* buffer);
// ===== end of user objects =====


// ===== Feature lists (TVXFILE_LST.cpp) =====
template <class Container>
bool clsTvxFile::ReadFeatures(Container* container) {
    class Sink final : public FeatureSink {
    public:
        explicit Sink(Container* c) : m_pContainer(c) {}
        void SetCount(std::int32_t n) override { m_pContainer->SetCount(n); }
        bool Add(clsDrawnObject* object) override { return m_pContainer->Add(object) == 0; }

    private:
        Container* m_pContainer;
    };
    if (!container) return false;
    Sink sink(container);
    return ReadFeatureEntries(sink);
}
// ===== end of feature lists =====
