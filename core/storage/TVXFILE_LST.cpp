#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/objects/AREA.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/storage/TVXFILE.h"

namespace {

using platform::sys::File;
using platform::sys::FileException;

constexpr std::int32_t NO_AREA = 0x7fffffff;
// The fewest bytes an entry takes: its area ID and its record's class ID.
constexpr std::uint64_t ENTRY_MIN_BYTES = 8;

void ReportLeftOut(const clsDrawnObject* object) {
    // The file and line shown are fixed, not this source's: users know the report by them.
    CoreError("TVXFILE", 19, CORE_ERROR, "Feature Write Failed (feature %ld:%ld left out of the list)",
              static_cast<long>(object->GetAreaID()), static_cast<long>(object->GetID()));
}

// An object no one took is deleted. The reconnection set only waits on it, so when it is
// the one holder it lets go first; an object another holder keeps (the document's
// dimensions) stays with it, registered.
void Discard(clsDrawnObject* object) {
    if (object->GetRefCount() == 1) clsTvxFile::UnregisterForReconnect(object);
    if (object->GetRefCount() == 0) delete object;
}

}  // namespace

bool clsTvxFile::WriteFeatures(clsFeatureList* list) {
    if (!list) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 35, CORE_ERROR, "Error writing features to file.");
        return false;
    }
    const std::int32_t n = list->GetCount();
    std::int32_t written = 0;
    try {
        const std::uint64_t countAt = GetPosition();
        WriteI32(n);
        for (std::int32_t i = 0; i < n; ++i) {
            clsDrawnObject* object = nullptr;
            if (list->GetAt(i, &object) != 0 || !object) continue;
            const std::uint64_t entryAt = GetPosition();
            WriteI32(object->GetAreaID());
            const std::uint64_t recordAt = GetPosition();
            if (WriteFeature(object)) {
                ++written;
                continue;
            }
            ReportLeftOut(object);
            // A record refused before its first byte leaves the stream whole: its area ID is
            // taken back. One cut off by the stream leaves no list to trust.
            if (GetPosition() != recordAt || !IsGood()) {
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError("TVXFILE", 57, CORE_ERROR, "Error writing features to file.");
                return false;
            }
            Seek(static_cast<std::int64_t>(entryAt), File::begin);
        }
        WriteBlockWord();
        if (written != n) {
            const std::uint64_t endAt = GetPosition();
            Seek(static_cast<std::int64_t>(countAt), File::begin);
            WriteI32(written);
            Seek(static_cast<std::int64_t>(endAt), File::begin);
        }
        Flush();
    } catch (const FileException&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 71, CORE_ERROR, "Error writing features to file.");
        return false;
    }
    return IsGood();
}

bool clsTvxFile::ReadFeatureEntries(FeatureSink& sink) {
    std::int32_t n = 0;
    std::int32_t read = 0;
    try {
        if (!ReadI32(n)) n = -1;
        // A damaged count reserves no more than the stream's bytes could hold.
        if (n > 0) {
            const std::uint64_t length = GetLength();
            const std::uint64_t at = GetPosition();
            const std::uint64_t room = length > at ? (length - at) / ENTRY_MIN_BYTES : 0;
            sink.SetCount(static_cast<std::int32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), room)));
        } else {
            sink.SetCount(0);
        }
        const clsPropertyList& propertyMap = GetDefaultProperties();
        std::int32_t previousAreaID = NO_AREA;
        clsArea* area = nullptr;
        while (read < n && IsGood()) {
            std::int32_t areaID = 0;
            std::int32_t classID = 0;
            if (!ReadI32(areaID)) break;
            if (areaID != previousAreaID) {
                area = GetAreaInCurrentDoc(areaID);
                previousAreaID = areaID;
            }
            if (!ReadI32(classID)) break;
            clsDrawnObject* object = nullptr;
            ReadFeature(areaID, classID, &object);
            if (!object) {
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError("TVXFILE", 106, CORE_ERROR, "Feature read failed");
                break;
            }
            ++read;
            if (!area) {
                Discard(object);
                continue;
            }
            if (object->GetPropertyRef()->GetCount() == 0) object->SetProperties(propertyMap);
            if (!sink.Add(object)) {
                // Two entries under one key: the list keeps the first.
                // The file and line shown are fixed, not this source's: users know the report by them.
                CoreError("TVXFILE", 117, CORE_ERROR, "Feature %ld:%ld is listed twice",
                          static_cast<long>(object->GetAreaID()), static_cast<long>(object->GetID()));
                Discard(object);
            }
        }
        if (read < n || n < 0) {
            // The file and line shown are fixed, not this source's: users know the report by them.
            CoreError("TVXFILE", 123, CORE_ERROR, "Incomplete quadrant pagein due to bad file..");
            return false;
        }
        return ReadBlockWord();
    } catch (const FileException&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 128, CORE_ERROR, "Incomplete quadrant pagein due to bad file..");
        return false;
    }
}

bool clsTvxFile::ReadFeaturesIntoNewList(clsFeatureList** out) {
    if (!out) return false;
    *out = new clsFeatureList();
    (*out)->SetOwnsObjects(false);
    return ReadFeatures(*out);
}

bool clsTvxFile::ReadFeatureListBounds(std::vector<Rectangle>* bounds) {
    return ReadStoredBounds(nullptr, nullptr, bounds);
}

bool clsTvxFile::ReadFeaturesMeeting(const Rectangle& rect, clsFeatureList* hits, std::vector<Rectangle>* bounds) {
    return hits && ReadStoredBounds(&rect, hits, bounds);
}

bool clsTvxFile::ReadStoredBounds(const Rectangle* rect, clsFeatureList* hits, std::vector<Rectangle>* bounds) {
    bounds->clear();
    try {
        std::int32_t n = 0;
        if (!ReadI32(n) || n < 0) return false;
        std::int32_t previousAreaID = NO_AREA;
        clsArea* area = nullptr;
        // The keys of the objects the full reader would keep: one listed twice is its to
        // report, and it keeps the first, which need not be the one that meets.
        std::vector<std::pair<std::int32_t, std::int32_t>> keys;
        for (std::int32_t i = 0; i < n; ++i) {
            std::int32_t areaID = 0;
            std::int32_t classID = 0;
            if (!ReadI32(areaID) || !ReadI32(classID)) return false;
            if (areaID != previousAreaID) {
                area = GetAreaInCurrentDoc(areaID);
                previousAreaID = areaID;
            }
            const std::uint64_t recordAt = GetPosition();
            Rectangle box;
            bool known = false;
            std::int32_t id = 0;
            std::int32_t annotationID = 0;
            if (!ReadFeatureBounds(classID, &box, &known, &id, &annotationID) || !known) return false;
            // The full reader deletes these: they are never offered.
            if (!area) continue;
            bounds->push_back(box);
            keys.emplace_back(areaID, id);
            if (!rect || !box.Touches(*rect)) continue;
            if (annotationID != UNASSIGNED_LONG) return false;
            // Built from the record's first byte, as the full reader builds it.
            const std::uint64_t nextAt = GetPosition();
            Seek(static_cast<std::int64_t>(recordAt), File::begin);
            clsDrawnObject* object = nullptr;
            const bool built = ReadFeature(areaID, classID, &object);
            if (object && (!built || GetPosition() != nextAt || hits->Add(object) != 0)) {
                Discard(object);
                return false;
            }
            if (!object) return false;
            if (object->GetPropertyRef()->GetCount() == 0) object->SetProperties(GetDefaultProperties());
        }
        // Lists are written in key order, so the keys usually come sorted.
        const auto notAscending = [](const auto& a, const auto& b) { return !(a < b); };
        if (std::adjacent_find(keys.begin(), keys.end(), notAscending) != keys.end()) {
            std::sort(keys.begin(), keys.end());
            if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return false;
        }
        return ReadBlockWord();
    } catch (const FileException&) {
        return false;
    }
}
