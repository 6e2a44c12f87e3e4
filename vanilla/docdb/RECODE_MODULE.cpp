/*
 * Moves features between layers, marks them deleted, restores them and destroys them, working
 * through the map document's late-bound objects and the document's tables. Every change the user
 * can undo runs between the undo manager's Begin and end, and the feature's text is stored before
 * the change so that it holds the old state. Deleting sets a flag and leaves the stored layer
 * alone, which is what makes a restore possible. A negative feature ID stands for a compound
 * object, which has no engine feature and is handled through its children. Checks such as
 * CanRecodeFeature are separate calls that the changing methods do not make themselves.
 */
#include "vanilla/docdb/RECODE_MODULE.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/variant.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace RECODE_MODULE {

namespace com = platform::com;
namespace vb = platform::vb;
namespace f = FEATURES_MODULE;
namespace l = LAYERS_MODULE;
using com::Variant;

namespace {

// In Visual Basic's MsgBox values 36 is 32, the question icon, plus 4, the Yes and No buttons; the
// answer Yes comes back as 6.
constexpr std::int16_t kYesNoQuestion = 36;
constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kInformation = 64;
constexpr std::int16_t kYes = 6;

Late RecodeDocument() { return Late(TREVAST_MODULE::MapDocument); }

// The document's undo manager, taken for one operation.
Late RecodeUndoManager() {
    return ENGINECALL::Engine([] { return Late(RecodeDocument().get("Undo")); });
}

// Every call on the undo manager goes through here, so that each one runs inside
// ENGINECALL::Engine like the other engine calls.
void RecodeUndoCall(const Late& undo, const char* member, std::initializer_list<Variant> args = {}) {
    ENGINECALL::Engine([&] { undo.call(member, args); });
}

// An error inside an open transaction leaves it abandoned and closed, so the engine's undo
// history is never left hanging on it.
template <class Body>
void RecodeInTransaction(const Late& undo, std::int32_t tag, Body body) {
    // Begin stands outside the try: when it fails, no transaction is open and there is nothing to
    // abort.
    RecodeUndoCall(undo, "Begin", {Variant(tag)});
    try {
        body();
    } catch (...) {
        // Abort and end are tried separately, so a failing Abort does not keep end from closing
        // the transaction, and the caller still gets the first error.
        vb::resumeNext([&] { RecodeUndoCall(undo, "Abort"); });
        vb::resumeNext([&] { RecodeUndoCall(undo, "end"); });
        throw;
    }
    // This also runs after a body that called Abort itself and returned normally, as
    // RecodeFeature's does, so a body must not call end.
    RecodeUndoCall(undo, "end");
}

// Must run before the feature is changed, because the text is taken from its present state and is
// what an undo has to go back to.
void RecodeAddFeatureText(const Late& undo, std::int32_t tag, std::int32_t areaID, std::int32_t featureID) {
    const std::string text = UNDO_MODULE::SerialiseFeature(areaID, featureID);
    RecodeUndoCall(undo, "AddAsTransaction", {Variant(tag), Variant::from_utf8(text)});
}

// The map document's feature; none for a compound object or an id the engine does not hold.
Late RecodeEngineFeature(std::int32_t areaID, std::int32_t featureID) {
    if (featureID < 0) return Late();
    return ENGINECALL::Engine(
        [&] { return ENGINECALL::ObjectOf(RecodeDocument().call("Feature", {Variant(areaID), Variant(featureID)})); });
}

// A feature as a value handed to an extension: Nothing when absent.
Variant RecodeFeatureValue(const Late& feature) {
    com::IDispatch* object = feature.object();
    // The Variant takes over one reference, while the Late keeps its own; without the AddRef the
    // same reference would be released twice.
    if (object) object->AddRef();
    return Variant::adopt(object);
}

// The children of a compound object, read before any of them changes the tree.
std::vector<std::pair<std::int32_t, std::int32_t>> RecodeChildrenOf(std::int32_t areaID, std::int32_t objectID) {
    // The pairs are collected first and the iteration is stopped on both the normal and the
    // failing path, so callers can recurse into further iterations with none left open here.
    std::vector<std::pair<std::int32_t, std::int32_t>> children;
    std::int16_t context = -1;
    COMPOUND_MODULE::CompoundChildrenIterate(context, areaID, objectID);
    try {
        std::int32_t childArea = 0, childID = 0;
        while (COMPOUND_MODULE::CompoundChildrenNext(context, childArea, childID))
            children.emplace_back(childArea, childID);
    } catch (...) {
        vb::resumeNext([&] { COMPOUND_MODULE::CompoundChildrenStop(context); });
        throw;
    }
    COMPOUND_MODULE::CompoundChildrenStop(context);
    return children;
}

}  // namespace

// newLayerID goes both ways: the layer hook can change it, and the caller sees the result. When a
// feature object is given, IdsOf takes the IDs from it. Three cases follow: into or out of
// constructions, between ordinary layers, and out of deletions. The first is tested first, so a
// move from deletions to constructions would land there and not in the restore, which is why
// CanRecodeFeature refuses it.
void RecodeFeature(const Late& feature, std::int32_t areaID, std::int32_t featureID, std::int32_t& newLayerID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    std::int32_t oldLayerID = f::GetFeatureLayer(feature, featureID, areaID);
    if (oldLayerID == newLayerID) return;
    const Late undo = RecodeUndoManager();
    const std::int32_t constructions = l::ConstructionsLayerID;
    const std::int32_t deletions = l::DeletionsLayerID;

    if (newLayerID == constructions || oldLayerID == constructions) {
        RecodeInTransaction(undo, UNDO_MODULE::TagRecodeFeature, [&] {
            // The hook may refuse by handing the old layer back.
            HOOKS_MODULE::HookLayerChange(areaID, featureID, oldLayerID, newLayerID);
            RecodeAddFeatureText(undo, UNDO_MODULE::TagRecodeFeature, areaID, featureID);
            f::SetFeatureLayer(feature, featureID, areaID, newLayerID);
            // Reassign runs after the layer is set. A True answer takes the recode back: the undo
            // step is aborted and the old layer written again, while the helper still closes the
            // transaction.
            if (FeatureReassign(areaID, featureID)) {
                RecodeUndoCall(undo, "Abort");
                f::SetFeatureLayer(feature, featureID, areaID, oldLayerID);
            }
        });
    } else if (oldLayerID != deletions) {
        RecodeInTransaction(undo, UNDO_MODULE::TagRecodeFeature, [&] {
            RecodeAddFeatureText(undo, UNDO_MODULE::TagRecodeFeature, areaID, featureID);
            f::SetFeatureLayer(feature, featureID, areaID, newLayerID);
        });
    } else {
        // Any answer but Yes leaves before a transaction is begun, so neither the undo history nor
        // the display is touched.
        if (TREVAST_MODULE::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("Restore deleted feature?"), kYesNoQuestion) != kYes)
            return;
        // Back to the layer the row kept, whatever layer was asked for.
        RecodeInTransaction(undo, UNDO_MODULE::TagRestoreFeature, [&] {
            RecodeAddFeatureText(undo, UNDO_MODULE::TagRestoreFeature, areaID, featureID);
            RestoreDeletedFeature(feature, featureID, areaID);
        });
    }

    // newLayerID is read here after the hook had its chance to change it, so the test uses the
    // layer finally chosen.
    if (newLayerID == deletions || oldLayerID == deletions) TREVAST_MODULE::RebuildEnquiry(feature, areaID, featureID);
    TREVAST_MODULE::RefreshFeature(feature, areaID, featureID, 0);
    COMPOUND_MODULE::FeatureTouch(areaID, featureID);
}

// The order of the tests matters: staying on the same layer is allowed even when that layer is
// locked, and the two rules about deletions give their own message before the lock is looked at.
// Leaving deletions for another unlocked layer passes, and RecodeFeature then asks about
// restoring.
bool CanRecodeFeature(std::int32_t fromLayerID, std::int32_t toLayerID) {
    namespace m = TREVAST_MODULE;
    using STDFMT_MODULE::StdFmtMsg;
    if (fromLayerID == toLayerID) return true;
    if (toLayerID == l::ConstructionsLayerID && fromLayerID == l::DeletionsLayerID) {
        m::MsgBoxSub(StdFmtMsg("Can't move directly from deletions^nto constructions layer."), kExclamation);
        return false;
    }
    if (toLayerID == l::DeletionsLayerID) {
        m::MsgBoxSub(StdFmtMsg("Features cannot be recoded to deletions^ndirectly. When deleted they will be^nmoved "
                               "to deletions automatically"),
                     kInformation);
        return false;
    }
    // The call gets a copy, so toLayerID stays as given for the layer name in the message.
    std::int32_t to = toLayerID;
    if (l::LayerIsLocked(to) != 0) {
        m::MsgBoxSub(StdFmtMsg("Feature cannot be recoded to '^1'^nsince it is currently locked.",
                               {Variant::from_utf8(l::GetLayerName(toLayerID))}),
                     kInformation);
        return false;
    }
    return true;
}

// Takes featureID before areaID, the reverse of FeatureDelete; both are 32-bit integers, so a swap
// compiles silently. It opens no transaction and stores no undo text, which is left to the caller.
// oldLayerID is only passed on to the hook and the extensions.
void RecodeToDeleted(const Late& feature, std::int32_t featureID, std::int32_t areaID, std::int32_t oldLayerID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    const std::int16_t flags = static_cast<std::int16_t>(f::GetFeatureFlags(feature, areaID, featureID) | f::FlagDeleted);
    f::SetFeatureFlags(feature, areaID, featureID, flags);
    f::UpdateFeatureRecord(feature, areaID, featureID, true);
    if (feature) {
        // The hook gets a local copy of the deletions layer and what it writes there is dropped,
        // so it cannot refuse a deletion the way it can refuse a recode.
        std::int32_t deletions = l::DeletionsLayerID;
        HOOKS_MODULE::HookLayerChange(areaID, featureID, oldLayerID, deletions);
    }
    Variant values[] = {RecodeFeatureValue(feature), Variant(featureID), Variant(areaID), Variant(oldLayerID)};
    ShellExtensionManager().Fire("GeomSink", "RecodeToDeleted", values, 4);
}

// Clears the deleted bit alone and keeps the other flags; the layer needs no change because
// deleting never overwrote it. The caller opens the transaction.
void RestoreDeletedFeature(const Late& feature, std::int32_t featureID, std::int32_t areaID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    const std::int16_t flags =
        static_cast<std::int16_t>(f::GetFeatureFlags(feature, areaID, featureID) & ~f::FlagDeleted);
    f::SetFeatureFlags(feature, areaID, featureID, flags);
}

// Compound objects answer False without asking the engine, so RecodeFeature keeps their new layer.
bool FeatureReassign(std::int32_t areaID, std::int32_t featureID) {
    if (featureID < 0) return false;
    return ENGINECALL::Engine([&] {
        const Late feature = ENGINECALL::ObjectOf(RecodeDocument().call("Feature", {Variant(areaID), Variant(featureID)}));
        return vb::CBool(feature.call("Reassign"));
    });
}

// One transaction spans the whole tree, so a compound object and all its children come back in a
// single undo.
void FeatureDelete(std::int32_t areaID, std::int32_t featureID) {
    const Late undo = RecodeUndoManager();
    RecodeInTransaction(undo, UNDO_MODULE::TagDeleteFeatures, [&] { DeleteFeatureTree(undo, areaID, featureID); });
}

// Needs a transaction already open on undoManager, since it uses Add and not AddAsTransaction. It
// handles the object first and then recurses into its children.
void DeleteFeatureTree(const Late& undoManager, std::int32_t areaID, std::int32_t featureID) {
    const Late feature = RecodeEngineFeature(areaID, featureID);
    TREVAST_MODULE::NotifyFeatureDeleted(feature, areaID, featureID);
    // An object already marked deleted gets no second undo record, but its children are still
    // visited, as some of them may not be deleted yet.
    if (!f::FeatureIsDeleted(Late(), areaID, featureID)) {
        const std::int32_t oldLayerID = f::GetFeatureLayer(Late(), featureID, areaID);
        const std::string text = UNDO_MODULE::SerialiseFeature(areaID, featureID);
        RecodeUndoCall(undoManager, "Add", {Variant::from_utf8(text)});
        RecodeToDeleted(feature, featureID, areaID, oldLayerID);
    }
    if (featureID < 0) {
        for (const auto& [childArea, childID] : RecodeChildrenOf(areaID, featureID))
            DeleteFeatureTree(undoManager, childArea, childID);
    } else {
        TREVAST_MODULE::RefreshFeature(feature, areaID, featureID, 0);
    }
    COMPOUND_MODULE::FeatureTouch(areaID, featureID);
}

// Unlike FeatureDelete this stores no undo text and opens no transaction.
void FeatureDestroy(std::int32_t areaID, std::int32_t featureID) {
    if (!COMPOUND_MODULE::FeatureIsCompound(areaID, featureID)) {
        ENGINECALL::Engine([&] { RecodeDocument().call("DestroyFeature", {Variant(areaID), Variant(featureID)}); });
        return;
    }
    // Destroying a child changes the tree: the children are read first.
    for (const auto& [childArea, childID] : RecodeChildrenOf(areaID, featureID)) FeatureDestroy(childArea, childID);
    // The seek comes after the recursion because nested compound children move the position of
    // this same recordset. A missing row is passed over and the feature's records are still
    // destroyed.
    platform::dao::Recordset& objects = DBMGR_MODULE::Opened(COMPOUND_MODULE::CompoundObjectsTable);
    objects.set_index("PrimaryKey");
    if (objects.seek("=", Variant(areaID), Variant(featureID))) objects.remove();
    f::DestroyFeatureRecords(Late(), areaID, featureID);
}

bool IsReadOnlyFeature(const Late& feature) {
    bool readOnly =
        (TREVAST_MODULE::ReadOnlyReasons() & (TREVAST_MODULE::ReadOnlyReasonConfig | TREVAST_MODULE::ReadOnlyReasonTracer)) != 0;
    if (feature && DBMGR_MODULE::DocDBReadOnly) {
        // This replaces the answer from the read-only reasons. An error during the table look-up
        // leaves it True, so a feature whose area cannot be checked counts as read-only.
        readOnly = true;
        // Writable exactly when its area's table lives in the local working database.
        std::int32_t areaID = 0, featureID = 0;
        ENGINECALL::IdsOf(feature, areaID, featureID);
        vb::resumeNext([&] {
            if (DBMGR_MODULE::Opened(DBMGR_MODULE::WorkDB).tables().contains(AREAS_MODULE::AreaTableName(areaID)))
                readOnly = false;
        });
    }
    return readOnly;
}

bool FeatureIsUpdatable(const Late& feature, bool showMessage) {
    // Null counts as False.
    const auto isTrue = [](const Variant& v) {
        // Null is tested first because CBool raises an error on it. A Null IsLocked thus means not
        // locked, while a Null IsUpdatable means not updatable.
        return v.vt != com::VT_NULL && v.vt != com::VT_EMPTY && vb::CBool(v);
    };
    bool locked = false, updatable = false;
    ENGINECALL::Engine([&] {
        locked = isTrue(feature.get("IsLocked"));
        updatable = isTrue(feature.call("IsUpdatable"));
    });
    if (!locked && updatable) return true;
    if (showMessage)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Feature is currently locked and cannot be modified"),
                                  kInformation);
    return false;
}

}  // namespace RECODE_MODULE
