// The quadtree's node records: the shape of a paged quadtree, each node saved to its own
// stream before its record is written.
#include "core/objects/DRAWNOBJ.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/TVXFILE.h"
#include "orbel/BASEKITS.h"
#include "platform/sys/file.h"

namespace {

// Deeper than any tree the placement rule builds over doubles; a damaged stream that nests
// further is refused rather than read into the stack.
constexpr int QT_MAX_DEPTH = 1200;

bool WriteNode(clsTvxFile& file, clsQuadrant* quadrant) {
    if (!quadrant) {
        file.WriteByte(0);
        return true;
    }
    file.WriteByte(1);
    if (!quadrant->PageOut(QT_PAGEOUT_SAVE)) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 22, CORE_ERROR, "Quadrant pageout failed during quadtree save");
        return false;
    }
    file.WriteRect(quadrant->GetBounds());
    file.WriteI32(quadrant->GetID());
    file.WriteI32(quadrant->GetFeatureCount());
    const clsPropertyList& summary = quadrant->GetPropertySummary();
    file.WriteI16(summary.GetCount());
    for (std::int32_t i = 0; i < summary.GetCount(); ++i) {
        const clsPropertyEntry* entry = summary.EntryAt(i);
        file.WriteI32(entry->id);
        file.WriteByte(entry->property.IsChanged() ? 1 : 0);
    }
    file.WriteBlockWord();
    for (std::int16_t slot = 0; slot < 4; ++slot)
        if (!WriteNode(file, quadrant->GetChild(slot))) return false;
    return true;
}

bool ReadNode(clsTvxFile& file, clsQuadrant** out, clsQuadtree* tree, int depth) {
    *out = nullptr;
    std::uint8_t presence = 0;
    if (!file.ReadByte(presence)) return false;
    if (presence == 0) return true;
    if (depth > QT_MAX_DEPTH) return false;
    Rectangle bounds;
    std::int32_t id = 0;
    std::int32_t count = 0;
    if (!file.ReadRect(bounds) || !file.ReadI32(id) || !file.ReadI32(count)) return false;
    // A damaged record never becomes a quadrant: its ID names a stream and its count is paged in.
    if (id < 0 || id == 0x7FFFFFFF || count < 0) return false;
    auto* quadrant = new clsQuadrant(id, count, tree);
    *out = quadrant;
    quadrant->SetBounds(bounds);
    std::int16_t entries = 0;
    if (!file.ReadI16(entries) || entries < 0) return false;
    for (std::int16_t i = 0; i < entries; ++i) {
        std::int32_t set = 0;
        std::uint8_t changed = 0;
        if (!file.ReadI32(set) || !file.ReadByte(changed)) return false;
        if (clsProperty* property = quadrant->GetPropertySummary().Set(set, &clsDrawnObject::DefaultProperty()))
            property->SetChanged(changed != 0);
    }
    if (!file.ReadBlockWord()) return false;
    bool children = true;
    for (std::int16_t slot = 0; slot < 4 && children; ++slot) {
        clsQuadrant* child = nullptr;
        // The stream is out of step after a child that could not be read whole.
        children = ReadNode(file, &child, tree, depth + 1);
        if (child) quadrant->SetChild(slot, child);
    }
    if (tree) quadrant->AddHandler(tree, &clsQuadtree::HandlerThunk);
    return children && file.IsGood();
}

}  // namespace

bool clsTvxFile::WriteQuadtree(clsQuadrant* quadrant) {
    try {
        return WriteNode(*this, quadrant);
    } catch (const platform::sys::FileException&) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("TVXFILE", 83, CORE_ERROR, "File I/O error while writing quadtree");
        return false;
    }
}

bool clsTvxFile::ReadQuadtree(clsQuadrant** out, clsQuadtree* tree) {
    clsQuadrant* local = nullptr;
    if (!out) out = &local;
    bool ok = false;
    try {
        ok = ReadNode(*this, out, tree, 0);
    } catch (const platform::sys::FileException&) {
        ok = false;
    }
    if (out == &local) delete local;
    return ok;
}
