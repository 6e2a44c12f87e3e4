// The document's settings: reading the settings file it is given, and the storage objects
// made from the storage types it names. The document's notification handler and its
// outside notification sinks.
#include <algorithm>
#include <charconv>
#include <string>

#include "core/automation/OASERVER.h"
#include "core/automation/OASINK.h"
#include "core/document/COREDOC.h"
#include "core/document/FREEENDS.h"
#include "core/document/UNDO.h"
#include "core/exchange/MODMAN.h"
#include "core/objects/AREA.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SYMBOL.h"
#include "core/storage/DATASET.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/QUADTREE.h"
#include "core/storage/CDFILE.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STGMGR.h"
#include "core/storage/CNTNRDS.h"
#include "core/storage/FTRINDEX.h"
#include "core/storage/NATIVEDS.h"
#include "core/storage/RECORDSET.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/ZFILE.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMFILE.h"
#include "core/objects/TEXT.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/GLOBALS.h"
#include "core/view/INTERRUPT.h"
#include "orbel/BASEKITS.h"
#include "orbel/STRUTIL.h"
#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/runtime.h"
#include "platform/sys/sys.h"

namespace {

// A setting is on when its 16-bit value is not 0.
bool IsOn(const char* section, const char* key, std::int16_t defaultValue, const char* file) {
    // The default is a number as well, so a caller passes 1 for a setting that is on unless the
    // file turns it off. A value such as 2 or -1 also counts as on.
    return ReadProfileInt(section, key, defaultValue, file) != 0;
}

// The leading whole number of the text (after blanks, with a sign), held between the
// limits; the default when there is none.
std::int32_t ClampedNumber(const std::string& text, std::int32_t defaultValue, std::int32_t low, std::int32_t high) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    // from_chars accepts a leading minus but no plus, so the plus is stepped over by hand.
    if (*p == '+') ++p;
    // Wider than the result, so that a number past 32 bits is read whole and then held at a limit
    // instead of being cut: "5000000000" gives the high limit.
    long long value = 0;
    const char* end = p + std::char_traits<char>::length(p);
    auto [next, error] = std::from_chars(p, end, value);
    // An unmoved pointer means that no digit was read, as with "abc" or an empty text. Trailing
    // text does no harm: "12abc" gives 12. For a number too large even for 64 bits from_chars
    // leaves the value untouched, so the sign picks the limit.
    if (next == p) value = defaultValue;
    else if (error == std::errc::result_out_of_range) value = (*p == '-') ? low : high;
    // The default passes through these tests too, so the result lies between the limits whatever
    // the caller gives.
    if (value < low) return low;
    if (value > high) return high;
    return static_cast<std::int32_t>(value);
}

// An unopened storage of the type named by the setting; none for "none" where allowed, and
// none with the report for a type that is not known.
std::unique_ptr<clsStorage> StorageOfType(const std::string& type, bool noneAllowed, const char* unknownMessage) {
    // Where "none" is not allowed, it goes on to MakeStorage like any other type name.
    if (noneAllowed && platform::sys::equalsNoCase(type, "none")) return nullptr;
    std::unique_ptr<clsStorage> storage = cdfile::MakeStorage(type.c_str());
    // The report does not end the load: the caller gets null and its storage member stays empty.
    if (!storage) CORE_REPORT(CORE_ERROR, "%s", unknownMessage);
    return storage;
}

// The unit names the loader knows; an unknown name takes the first row.
struct UnitName {
    const char* name;
    // Size of one unit in microns: an inch is 25400, a metre 1000000.
    double microUnits;
};
// UnitsOfName falls back on row 0, so metres must stay first. The order of the other rows does not
// matter as long as no name occurs twice.
constexpr UnitName UNIT_NAMES[] = {
    {"metres", 1000000.0}, {"m", 1000000.0}, {"centimetres", 10000.0}, {"cm", 10000.0},
    {"millimetres", 1000.0}, {"mm", 1000.0}, {"inches", 25400.0},      {"in", 25400.0},
    {"feet", 304800.0},     {"ft", 304800.0}, {"microns", 1.0},
};

// Stack sizes of the undo managers are held between these.
constexpr std::int32_t SETTINGS_UNDO_STACK_MIN = 1;
// A setting of 200 gives a stack of 75, and one of 0 gives a stack of 1.
constexpr std::int32_t SETTINGS_UNDO_STACK_MAX = 75;
// The interrupt key codes are read into a buffer of this many characters.
constexpr std::size_t INTERRUPT_KEYCODES_BUFFER = 128;

// The two functions below are the deleters handed to Owned. A dictionary belongs to the document
// alone and is deleted.
void DeleteShapeDictionary(clsShapeDictionary* dictionary) { delete dictionary; }
// A shape is counted by reference, so the document gives back the reference it took with
// CoreAddRef and does not delete the shape itself.
void ReleaseShape(clsShape* shape) { clsShape::ReleaseAndDestroy(shape); }

}  // namespace

// Notes that this document asked for publication, which is what lets Revoke and
// IsMapServerPublished tell its own request from the state of the module.
void clsCoreDoc::clsMapServerPublication::Publish() {
    requested = true;
    PublishMapServer();
}

void clsCoreDoc::clsMapServerPublication::Revoke() {
    // Without a request from this document nothing is withdrawn, so Revoke may be called before
    // Publish or twice in a row.
    if (requested) RevokeMapServer();
    requested = false;
}

// True only when this document asked and the module-wide function agrees. The leading :: is
// needed: without it the name would mean this method, which takes no argument either, and the call
// would never end.
bool clsCoreDoc::IsMapServerPublished() const { return m_MapServer.requested && ::IsMapServerPublished(); }

// The comparison ignores case, so "FT" gives 304800. A null name matches no row and gives metres,
// as an unknown one does.
double clsCoreDoc::UnitsOfName(const char* name) {
    for (const UnitName& unit : UNIT_NAMES)
        if (name && platform::sys::equalsNoCase(name, unit.name)) return unit.microUnits;
    return UNIT_NAMES[0].microUnits;
}

// Loads every setting and rebuilds what depends on them; it can be called again with another file.
// The order matters in places: the file name must be stored before the symbol files are loaded,
// since PathsSetting reads it from the member, and the shapes must be loaded before the default
// symbol is looked up.
void clsCoreDoc::SetIniFileName(const char* fileName) {
    // `file` points into this string for the rest of the method, so nothing called from here may
    // change the member.
    m_strIniFileName = fileName ? fileName : "";
    const char* file = m_strIniFileName.c_str();

    // The working directory of this moment is what "$app" stands for.
    SetAppFolder(platform::sys::currentFolder().string());

    // The module registry reads its own section of the same file.
    if (clsModuleManager* modules = GetModuleManager()) modules->LoadModules(file);

    // The flags are gathered in a local and stored in one go, so a second load also clears the
    // flags that the new file no longer sets.
    std::uint16_t trace = 0;
    if (IsOn("Debug", "OLETrace", 0, file)) trace |= TRACE_OLE;
    if (IsOn("Debug", "OLETraceArgs", 0, file)) trace |= TRACE_OLE_ARGS;
    if (IsOn("Debug", "Paging", 0, file)) trace |= TRACE_PAGING;
    if (IsOn("Debug", "Storage", 0, file)) trace |= TRACE_STORAGE;
    if (IsOn("Debug", "NoTracing", 0, file)) trace |= TRACE_NO_TRACING;
    CoreTraceFlags = trace;
    // The third argument decides what a file without the key gets: these checks are on by default,
    // except DestroyWaitingDuringUnload.
    ActivateFPClear = IsOn("Debug", "ActivateFPClear", 1, file);
    QDFNewStreamReclaimOK = IsOn("Debug", "QDFNewStreamReclaimOK", 1, file);
    CheckQuadtreeDuringUnload = IsOn("Debug", "CheckQuadtreeDuringUnload", 1, file);
    DestroyWaitingDuringUnload = IsOn("Debug", "DestroyWaitingDuringUnload", 0, file);
    m_bCoreWarningsOnShutdown = IsOn("Debug", "CoreWarningsOnShutdown", 1, file);
    m_bPreDatasetVB = IsOn("Compatibility", "PreDatasetVB", 1, file);

    InitEndJunctions(file);

    // This number, like the scales and point limits further on, is taken as it is read, with no
    // limits applied.
    MaxMagPixSize = ReadProfileInt("General", "MaxMagPixSize", 16, file);
    UseDCFontMeasurement = IsOn("General", "UseDCFontMeasurement", 0, file);
    RemeasurePagedText = IsOn("General", "RemeasurePagedText", 0, file);
    m_bSavePointsOfInterest = IsOn("General", "SavePointsOfInterest", 1, file);
    QuickZipTest = IsOn("General", "QuickZipTest", 0, file);
    MagScaleMode = IsOn("General", "MagScaleMode", 0, file);
    OutlinePolygons = IsOn("General", "OutlinePolygons", 0, file);
    GlobalDrawOrder = IsOn("General", "GlobalDrawOrder", 0, file);
    // [General] SuppressDepthOrderRedraw is read by each new data-source record itself.
    SuppressRedrawDropout = IsOn("General", "SuppressRedrawDropout", 0, file);
    MinFastDrawScale = ReadProfileInt("General", "MinFastDrawScale", 450, file);
    MaxFastDrawPoints = ReadProfileInt("General", "MaxFastDrawPoints", 350, file);
    EnableGreeking = IsOn("General", "EnableGreeking", 1, file);
    m_fTextNormScale = ReadProfileInt("General", "textNormScale", 1250, file);
    // The application object keeps its own setting of the scale, so it is told the value just
    // read; without an application object only the document has it.
    if (clsCoreApp* app = GetCoreApp()) app->SetTextNormScale(m_fTextNormScale);

    // The old map is dropped before GetFontMap is called. That call is made for its effect, as its
    // result is not used.
    m_pFontMap.reset();
    GetFontMap();

    // Read as text rather than with ReadProfileInt, so that ClampedNumber can tell a missing
    // number from 0 and hold an oversized one at the limit.
    m_nCopyBufferSize =
        ClampedNumber(GetConfigString("General", "CopyBufferSize", "16384", file), 16384, COPY_BUFFER_MIN, COPY_BUFFER_MAX);

    // Paths are written with '/'; an empty state folder stays empty, so that the storages
    // are named relative to the working directory rather than the root.
    m_strStateFolder = platform::sys::normalizeSeparators(GetConfigString("Paths", "State", "", file));
    // The storage names are appended by plain concatenation, so the separator has to be there
    // already: "data/state" becomes "data/state/".
    if (!m_strStateFolder.empty() && m_strStateFolder.back() != '/') m_strStateFolder += '/';
    m_strWorkStoragePath =
        m_strStateFolder + platform::sys::normalizeSeparators(GetConfigString("General", "WorkStorageName", WORK_STORAGE_DEFAULT, file));
    m_strCheckpointStoragePath =
        m_strStateFolder +
        platform::sys::normalizeSeparators(GetConfigString("General", "CheckpointStorageName", CHECKPOINT_STORAGE_DEFAULT, file));
    // The work and checkpoint storages may be switched off with "none", which leaves the pointer
    // null; code that uses either has to allow for that. The objects are only created here, not
    // opened.
    m_pWorkStorage = StorageOfType(GetConfigString("General", "WorkStorageType", "filesystem", file), true,
                                   "Unknown storage type specified for work storage");
    m_pCheckpointStorage = StorageOfType(GetConfigString("General", "CheckpointStorageType", "filesystem", file), true,
                                         "Unknown storage type specified for checkpoint");
    // A document cannot do without its own storage by choice, so "none" is not accepted here. An
    // unknown type still leaves the pointer null.
    m_pDocumentStorage = StorageOfType(GetConfigString("General", "DocumentStorageType", "filesystem", file), false,
                                       "Unknown storage type specified for document");

    // Each load sets the import units back to metres, 1000000 microns.
    SetImportUnits(UnitsOfName("Metres"));

    m_pUndo->SetStackSize(ClampedNumber(GetConfigString("General", "DocUndoStackSize", "10", file), 10,
                                        SETTINGS_UNDO_STACK_MIN, SETTINGS_UNDO_STACK_MAX));
    // The view stacks are not set here directly: the size goes out as a notification. The
    // receivers get the address of this local, so they must read the number during the call and
    // not keep the pointer.
    std::int32_t viewUndoStackSize = ClampedNumber(GetConfigString("General", "ViewUndoStackSize", "20", file), 20,
                                                   SETTINGS_UNDO_STACK_MIN, SETTINGS_UNDO_STACK_MAX);
    Notify(NOTIFY_VIEW_UNDO_STACK_SIZE, &viewUndoStackSize);

    // The scale variable of the system set; a second load finds it there.
    clsShapeVariables* variables = GetShapeVariables();
    if (!variables->Find(SHAPE_VARIABLE_SCALE))
        variables->Add(SHAPE_VARIABLE_SYSTEM, new clsNamedVariant(SHAPE_VARIABLE_SCALE, clsVariant()));
    // Done on each load, whether the variable was just added or found, so a reload sets the scale
    // back to 1.
    variables->Set(SHAPE_VARIABLE_SCALE, MakeDoubleVariant(1.0));

    // This comes before the search for the default symbol below, which looks in the dictionary
    // filled here.
    ReReadSymFile();
    // An empty dictionary is put in place before loading because the loader adds to whatever
    // GetShapeDictionary returns. Without it a second load would mix the new markers with the old.
    // The same holds for the templates below. Pointers to the former dictionaries end here.
    m_pMarkerShapes = Owned<clsShapeDictionary>(new clsShapeDictionary("Markers"), &DeleteShapeDictionary);
    LoadMarkerSymbols();
    m_pTemplateShapes = Owned<clsShapeDictionary>(new clsShapeDictionary("Templates"), &DeleteShapeDictionary);
    LoadTemplateSymbols();
    LoadSystemBitmaps();

    const std::string defaultSymbol = GetConfigString("General", "Default Symbol", "Building Seed", file);
    // A name that is not in the dictionary leaves the earlier default shape in force. Finding the
    // shape already held changes nothing, so no reference is taken for it.
    if (clsShape* shape = m_pShapes->Find(defaultSymbol.c_str()); shape && shape != m_pDefaultShape.get()) {
        // The reference is taken before Owned gets the pointer, since ReleaseShape will give one
        // back later. Without it the document would release a reference that belongs to the
        // dictionary.
        shape->CoreAddRef();
        m_pDefaultShape = Owned<clsShape>(shape, &ReleaseShape);
    }

    // This comparison is exact, case included: "DragBar" gives 2 and any other text, even
    // "dragbar", gives 1.
    m_nSelectionHandleStyle = GetConfigString("General", "SelectionHandleStyle", "CornerHandles", file) == "DragBar" ? 2 : 1;
    m_bFixMultiQuadrantReferences = IsOn("General", "FixMultiQuadrantReferences", 0, file);
    m_bDLDRastersAreICFs = IsOn("General", "DLDRastersAreICFs", 0, file);
    m_bDontCheckDLDFiles = IsOn("General", "DLDDontCheckFilesExist", 0, file);

    // Kept when already in force: once per module.
    m_MapServer.Publish();

    m_bAllowImportIfNotEmpty = IsOn("General", "AllowImportIfNotEmpty", 0, file);

    std::string keycodes = GetConfigString("General", "InterruptKeycodes", "27,2", file);
    // Cut to 127 characters, which leaves room for the closing null in a buffer of 128.
    if (keycodes.size() >= INTERRUPT_KEYCODES_BUFFER) keycodes.resize(INTERRUPT_KEYCODES_BUFFER - 1);
    ParseInterruptKeycodes(keycodes.c_str());
}

// Kinds 2 and 3 are the markers and the templates; 1, like any other value, gets the vector
// shapes. The document keeps ownership, and the pointer is good only until the next load replaces
// the dictionary.
clsShapeDictionary* clsCoreDoc::GetShapeDictionary(std::int32_t kind) {
    if (kind == 2) {
        // Made on first demand, so a caller that comes before the settings are loaded gets an
        // empty dictionary and not null. FindMarkerShape relies on this, as it uses the result
        // unchecked.
        if (!m_pMarkerShapes)
            m_pMarkerShapes = Owned<clsShapeDictionary>(new clsShapeDictionary("Markers"), &DeleteShapeDictionary);
        return m_pMarkerShapes.get();
    }
    if (kind == 3) {
        if (!m_pTemplateShapes)
            m_pTemplateShapes = Owned<clsShapeDictionary>(new clsShapeDictionary("Templates"), &DeleteShapeDictionary);
        return m_pTemplateShapes.get();
    }
    return GetShapeDictionary();
}

clsShape* clsCoreDoc::FindMarkerShape(const char* name) {
    return name ? GetShapeDictionary(2)->Find(name) : nullptr;
}

std::string clsCoreDoc::PathsSetting(const char* key, const char* defaultValue) const {
    // When no settings file has been named, null is passed in place of an empty file name.
    return GetConfigString("Paths", key, defaultValue, m_strIniFileName.empty() ? nullptr : m_strIniFileName.c_str());
}

void clsCoreDoc::SetSymbolBitmapFolder(clsSymbolFile& symbols) const {
    // An empty bitmap folder stays empty: the bitmaps are then named from the working directory.
    symbols.SetBitmapFolder(AddTrailingBackslash(PathsSetting("Bitmaps", "")));
}

// Shared by the three kinds of symbol file. Folder and file name both come from the Paths section
// and are joined here. The shapes are added to the given dictionary, which is not emptied first;
// if the file cannot be opened, the dictionary stays as it was.
void clsCoreDoc::LoadSymbolFile(const char* fileKey, const char* defaultFile, const char* kindName,
                                clsShapeDictionary* dictionary) {
    const std::string path = MakeFullPath(PathsSetting("Symbols", ""), PathsSetting(fileKey, defaultFile).c_str());
    clsSymbolFile symbols;
    // The folder is set before the file is opened and read, so it is in force for every statement.
    SetSymbolBitmapFolder(symbols);
    if (!symbols.Open(platform::sys::normalizeSeparators(path), platform::sys::File::modeRead)) {
        // The report shows the path as the settings spell it, before the separators are changed.
        CORE_REPORT(CORE_ERROR, "Could not find %s symbol file %s", kindName, path.c_str());
        return;
    }
    // Bad statements are reported line by line; the shapes read stay.
    symbols.Read(dictionary);
    // By now the shapes are in the dictionary, so a file error on closing costs nothing and is
    // dropped. Other exceptions still reach the caller.
    try {
        symbols.Close();
    } catch (const platform::sys::FileException&) {
    }
}

// Can also be called alone to read the vector symbols again. The result is 0 even when the file
// was not found, which is only reported.
std::int32_t clsCoreDoc::ReReadSymFile() {
    // The old dictionary is deleted by this assignment, so pointers to it must not be kept across
    // the call. The default shape outlives it through the document's own reference.
    m_pShapes = Owned<clsShapeDictionary>(new clsShapeDictionary("Shapes"), &DeleteShapeDictionary);
    LoadVectorSymbols();
    // The default shape is found in the dictionary too, unless the file defines its name anew.
    if (clsShape* shape = GetDefaultShape(); !m_pShapes->Find(shape->GetName())) m_pShapes->Add(shape);
    return 0;
}

void clsCoreDoc::LoadVectorSymbols() { LoadSymbolFile("SymbolFile", "orbelgis.sym", "VECTOR", GetShapeDictionary(1)); }
void clsCoreDoc::LoadMarkerSymbols() { LoadSymbolFile("MarkerFile", "markers.sym", "MARKER", GetShapeDictionary(2)); }
void clsCoreDoc::LoadTemplateSymbols() {
    LoadSymbolFile("TemplatesFile", "template.sym", "TEMPLATE", GetShapeDictionary(3));
}

// Removes the entries of an area's features from quadrants where the index does not place them.
// Returns the number removed, 0 when the area has empty bounds, and -1 when the world is not a
// container or the native dataset, its quadtree or the area cannot be found.
std::int32_t clsCoreDoc::RepairQuadtreeReferences(std::int32_t areaID) {
    // The cast gives null for a null world too, so a document without a world also ends with -1.
    auto* world = dynamic_cast<clsContainerDataset*>(m_pWorld.get());
    if (!world) return -1;
    // The upper 16 bits of an area id name its source: 0x00030007 belongs to source 3. The id is
    // made unsigned before the shift so that a negative one brings in zeros and not copies of its
    // sign.
    clsDataset* dataset = world->FindDatasetOfSource(static_cast<std::uint16_t>(static_cast<std::uint32_t>(areaID) >> 16));
    // The class test is what makes the static_cast below valid.
    if (!dataset || !dataset->IsKindOf(DSCLASS_NATIVE)) return -1;
    auto* native = static_cast<clsNativeDataset*>(dataset);
    clsQuadtree* tree = native->GetQuadtree();
    clsArea* area = native->GetArea(areaID);
    if (!tree || !area) return -1;
    const Rectangle bounds = area->GetFeatureBounds();
    if (bounds.IsEmpty()) return 0;

    clsFeatureIndex index(areaID, tree);
    // A feature the index does not hold is what the walk looks for, not a fault to report.
    const bool reporting = SetFeatureLookupReport(false);
    // From here to the end of the walk lookup reports are off, so a return added in between would
    // have to restore them first.
    std::int32_t removed = 0;
    std::vector<clsDrawnObject*> strays;
    // The bounds limit the walk to the part of the tree where the area lies; entries outside them
    // are not visited.
    clsQuadrantIterator quadrants(tree, QTI_DEFER_PAGED_OUT, &bounds);
    clsQuadrant* quadrant = nullptr;
    for (;;) {
        const std::int32_t step = quadrants.Next(&quadrant);
        // A marker step brings no quadrant to examine, so the walk just goes on. Any other result
        // but 0 ends it.
        if (step == QT_WALK_MARKER) continue;
        if (step != 0) break;
        // A quadrant that cannot be paged in is passed over, and its entries stay as they are.
        if (!quadrant->PageIn()) continue;
        // The strays of one quadrant are collected first and removed after its list has been read,
        // because removing during the loop would shift the entries that the index i still has to
        // reach.
        strays.clear();
        clsFeatureList* list = quadrant->GetFeatures();
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            clsDrawnObject* feature = nullptr;
            // Entries that cannot be read, empty ones and features of other areas are left alone,
            // since quadrants are shared between areas.
            if (list->GetAt(i, &feature) != 0 || !feature || feature->GetAreaID() != areaID) continue;
            const std::int32_t indexed = index.Lookup(feature->GetID());
            // The index and the quadrant agree, so this entry is the right one.
            if (indexed == quadrant->GetID()) continue;
            // Only a second entry goes: a feature the index places nowhere else stays.
            clsQuadrant* home = indexed == FIDX_NONE ? nullptr : tree->GetQuadrant(indexed);
            // The home quadrant must hold this very object, not just one with the same id. Say the
            // index names quadrant 12 and the feature is met in 40: the entry in 40 goes only if
            // 12 really holds the feature; otherwise it may be the last one and stays.
            if (home && home->FindFeature(feature->GetID(), areaID) == feature) strays.push_back(feature);
        }
        // Only removals that report success are counted.
        for (clsDrawnObject* feature : strays)
            if (quadrant->RemoveFeature(feature) == 0) ++removed;
    }
    // Puts back the earlier setting rather than plain true, so a caller that had reports switched
    // off keeps them off.
    SetFeatureLookupReport(reporting);
    return removed;
}

// The result depends on the command. The two toggles, 3 and 4, return the new state as 1 or 0; an
// unknown command returns 4.
std::int32_t clsCoreDoc::OrbelDebug(std::int32_t command, std::int32_t argument) {
    switch (command) {
        case 1:
            return argument == 0 || argument == 1 ? 2 : 3;
        case 2:
        case 10:
            // 10 walks the referenced-destruction list, changing nothing.
            return 3;
        case 3: {
            const bool on = !GetQuadrantOutlineDebug();
            SetQuadrantOutlineDebug(on);
            return on ? 1 : 0;
        }
        case 4:
            RendererDebugBounds = !RendererDebugBounds;
            return RendererDebugBounds ? 1 : 0;
        case 5:
        case 6:
            return 0;
        case 7:
            // The option is passed on only if there is a world; the result is 3 either way.
            if (m_pWorld) m_pWorld->SetOption("DebugCheckForMultiRefs", nullptr);
            return 3;
        case 8:
            // The count or -1 from the repair is not handed on: the caller gets 0 in each case.
            RepairQuadtreeReferences(argument);
            return 0;
        default:
            return 4;
    }
}

// ---- Notifications ----

namespace {

// Codes of the table below that have no name elsewhere.
constexpr std::int32_t NOTIFY_CONTROL_6 = 6;
constexpr std::int32_t NOTIFY_CONTROL_7 = 7;
constexpr std::int32_t NOTIFY_AREA_NOTICE = 0x20002;
constexpr std::int32_t NOTIFY_DOCUMENT_CHANGED = 0x20006;
constexpr std::int32_t NOTIFY_DOCUMENT_CHANGED_2 = 0x20065;
constexpr std::int32_t NOTIFY_AREA_BOUNDS_SET = 0x2000D;
// A second name for an existing code, so the switch in OnNotify cannot also have a case for the
// other name.
constexpr std::int32_t NOTIFY_FEATURE_NOTICE_19 = NOTIFY_MARKUP_FILTER_CHANGED;
constexpr std::int32_t NOTIFY_SELECTION_FIRST = 0x570001;
// Both ends belong to the range, which the default branch of OnNotify tests.
constexpr std::int32_t NOTIFY_SELECTION_LAST = 0x570003;
constexpr std::int32_t NOTIFY_REQUEST_1 = 0x3D0001;
constexpr std::int32_t NOTIFY_REQUEST_2 = 0x3D0002;
// The requests are two single codes and this range, both ends included; 0x3D0003 and 0x3D0004
// belong to neither.
constexpr std::int32_t NOTIFY_REQUEST_FIRST = 0x3D0005;
constexpr std::int32_t NOTIFY_REQUEST_LAST = 0x3D000B;

// The feature a notification is about: the parameter itself, the object of its record, or
// the new object of a replacement.
clsDrawnObject* FeatureOf(std::int32_t code, void* parameter) {
    if (!parameter) return nullptr;
    // The parameter carries no type, so the code alone decides how it is read. A code placed in
    // the wrong group would have its record read as something else. Each code that sets bounds or
    // sinks in OnNotify needs a case here.
    switch (code) {
        case NOTIFY_FEATURE_ADDED:
            return static_cast<clsFeatureAdded*>(parameter)->feature;
        case NOTIFY_POINT_MOVED:
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_POINTS_REMOVED:
        case NOTIFY_REBIND:
        case NOTIFY_REVERSED:
        case NOTIFY_ROTATED:
        case NOTIFY_CLOSED_CHANGED:
            return static_cast<clsFeatureChangeRecord*>(parameter)->object;
        case NOTIFY_KEY_CHANGED:
            return static_cast<clsKeyChange*>(parameter)->object;
        case NOTIFY_NTPOLYGON_MERGED:
            return static_cast<clsNTPolygonMergeRecord*>(parameter)->polygon;
        case NOTIFY_WRAPPER_REATTACH:
            // The old object is being replaced, so the bounds and the sinks deal with its
            // successor.
            return static_cast<clsObjectReplacement*>(parameter)->newObject;
        case NOTIFY_REMOVING:
        case NOTIFY_COMMITTED:
        case NOTIFY_MOVED:
        case NOTIFY_TRANSFORMED:
        case NOTIFY_SYMBOL_CHANGED:
            return static_cast<clsDrawnObject*>(parameter);
        default:
            return nullptr;
    }
}

using SinkMethod = HRESULT (IMapNotificationSink::*)(IMapObject*);

// The sink method of a code; none for the symbol change. False for a code sinks never hear.
bool SinkMethodOf(std::int32_t code, SinkMethod* method) {
    // Each code for which OnNotify sets sinks needs a row here, or ExternalNotify reports it as
    // unknown. True with a null method means a known code that is passed over in silence. On false
    // the method is left unwritten.
    switch (code) {
        case NOTIFY_FEATURE_ADDED: *method = &IMapNotificationSink::FeatureAdded; return true;
        case NOTIFY_REMOVING: *method = &IMapNotificationSink::FeatureRemoved; return true;
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_REBIND: *method = &IMapNotificationSink::FeaturePointsAdded; return true;
        case NOTIFY_POINTS_REMOVED: *method = &IMapNotificationSink::FeaturePointsDeleted; return true;
        case NOTIFY_POINT_MOVED: *method = &IMapNotificationSink::FeaturePointsMoved; return true;
        case NOTIFY_REVERSED: *method = &IMapNotificationSink::FeaturePointsReversed; return true;
        case NOTIFY_ROTATED: *method = &IMapNotificationSink::FeaturePointsCycled; return true;
        case NOTIFY_CLOSED_CHANGED: *method = &IMapNotificationSink::FeatureClosedFlagChanged; return true;
        // Sinks have no separate method for these changes, so they all arrive as the general one.
        case NOTIFY_COMMITTED:
        case NOTIFY_MOVED:
        case NOTIFY_WRAPPER_REATTACH:
        case NOTIFY_KEY_CHANGED:
        case NOTIFY_TRANSFORMED:
        case NOTIFY_NTPOLYGON_MERGED: *method = &IMapNotificationSink::FeatureChanged; return true;
        case NOTIFY_SYMBOL_CHANGED: *method = nullptr; return true;
        default: return false;
    }
}

// What the document does with a code besides its own bookkeeping.
struct Actions {
    bool bounds = false;      // grow the bounds of the feature
    bool markStore = false;   // the marker store follows the feature
    bool sinks = false;       // ExternalNotify
    // The one action that is on by default: a code that needs nothing else is simply passed on,
    // and a code meant to end here has to switch it off.
    bool rebroadcast = true;  // on to the document's receivers
};

}  // namespace

void clsCoreDoc::OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) {
    // The switch does the document's own bookkeeping and marks in `act` what should follow. The
    // steps after it then run in one fixed order for all codes, so a new code needs only a case
    // and its flags.
    Actions act;
    switch (code) {
        case NOTIFY_CONTROL_6:
        case NOTIFY_CONTROL_7:
        case NOTIFY_REDRAW:
        case NOTIFY_AREA_NOTICE:
        case NOTIFY_DOCUMENT_CHANGED:
        case NOTIFY_DOCUMENT_CHANGED_2:
        case NOTIFY_GEOMETRY_CHANGED:
        case NOTIFY_EFFECTS_CHANGED:
        case NOTIFY_CHAR_SIZE_CHANGED:
        case NOTIFY_REFERENCED:
        case NOTIFY_UNREFERENCED:
        case NOTIFY_POLYLINE_PIECE:
        case NOTIFY_REMOVED:
        case NOTIFY_FEATURE_NOTICE_19:
        case QTN_FEATURE_ADDED:
        case QTN_FEATURE_REMOVED:
        case NOTIFY_UNDO_CHANGED:
        case NOTIFY_UNDO_BEGUN:
        case NOTIFY_UNDO_UNDOING:
        case NOTIFY_DIMENSION_CHANGED:
        case NOTIFY_TAPS_REFRESH:
        case NOTIFY_TAPS_COUNT:
        case NOTIFY_TAP_REMOVED:
        case NOTIFY_TAP_ADDED:
        case NOTIFY_REQUEST_1:
        case NOTIFY_REQUEST_2:
        // Not among the document's codes, but RefreshProperties sends its request through the
        // world, which passes it back here: the receivers (the host) compute the properties.
        case NOTIFY_REFRESH_PROPERTIES:
        case NOTIFY_FIND_ANNOTATION:
        case NOTIFY_LEAVE_TARGET:
        case NOTIFY_MARKERS_CHANGED:
            break;
        case NOTIFY_AREA_BOUNDS_SET:
            // Done inside the switch, so the receivers, who are told afterwards, find the new
            // bounds in place.
            RecomputeBaseBounds();
            break;
        case NOTIFY_DRAG_BEGIN:
        case NOTIFY_POINTS_HANDED_OVER:
        case NOTIFY_POINTS_TAKEN_OVER:
        case NOTIFY_DIMENSION_DELETED:
            // These codes are not passed to the document's receivers; the base class still gets
            // them at the end.
            act.rebroadcast = false;
            break;
        case NOTIFY_GEOMETRY_CHANGING:
            // What an undo changes back is not a change of the operation.
            if (!m_Operations.empty() && !IsUndoing()) RecordChanged(static_cast<clsDrawnObject*>(parameter));
            break;
        case NOTIFY_FEATURE_ADDED:
            // Only features added while an operation is open are listed as new.
            if (parameter && !m_Operations.empty()) AddToNewFeatures(static_cast<clsFeatureAdded*>(parameter)->feature);
            act.bounds = act.markStore = act.sinks = true;
            break;
        case NOTIFY_REMOVING:
            if (auto* object = static_cast<clsDrawnObject*>(parameter)) {
                // The object is leaving, so its pointer is taken out of the pending, new and
                // dimension lists here. One left behind could outlive the object.
                m_Pending.erase(std::remove(m_Pending.begin(), m_Pending.end(), object), m_Pending.end());
                if (m_pNewFeatures->Contains(object)) m_pNewFeatures->Remove(object);
                // However it leaves the world, a dimension leaves the list with it.
                if (object->IsKindOf(CLASSID_DIMENSION) && m_pDimensions->Contains(object))
                    m_pDimensions->Remove(object);
                // Unlike the case for changing geometry, this is called without testing for an
                // open operation or a running undo.
                RecordChanged(object);
            }
            act.markStore = act.sinks = true;
            break;
        case NOTIFY_POINT_MOVED:
        case NOTIFY_POINTS_ADDED:
        case NOTIFY_POINTS_REMOVED:
        case NOTIFY_REBIND:
        case NOTIFY_COMMITTED:
        case NOTIFY_MOVED:
        case NOTIFY_TRANSFORMED:
        case NOTIFY_SYMBOL_CHANGED:
        case NOTIFY_NTPOLYGON_MERGED:
        case NOTIFY_WRAPPER_REATTACH:
        case NOTIFY_KEY_CHANGED:
            act.bounds = act.markStore = act.sinks = true;
            break;
        case NOTIFY_REVERSED:
        case NOTIFY_ROTATED:
        case NOTIFY_CLOSED_CHANGED:
            // Reversing, cycling or closing does not ask for larger bounds, so those are left
            // alone.
            act.markStore = act.sinks = true;
            break;
        case NOTIFY_TRACKING_MARKS:
            act.markStore = true;
            act.rebroadcast = false;
            break;
        case DSN_SOURCE_CONNECTED:
        case DSN_SOURCE_DISCONNECTED:
            // The source is the second half of the pair; a notification without one changes
            // nothing.
            if (auto* pair = static_cast<clsDatasetPair*>(parameter); pair && pair->second) {
                auto* source = static_cast<clsDatasource*>(pair->second);
                if (code == DSN_SOURCE_CONNECTED) {
                    // A source is listed once however often it reports itself, so the list has no
                    // duplicates.
                    if (std::find(m_Connected.begin(), m_Connected.end(), source) == m_Connected.end())
                        m_Connected.push_back(source);
                } else {
                    m_Connected.erase(std::remove(m_Connected.begin(), m_Connected.end(), source), m_Connected.end());
                }
            }
            act.rebroadcast = false;
            break;
        case QTN_STORAGE_REQUEST:
            CORE_REPORT(CORE_ERROR, "CoreDoc asked for storgage manager!");
            act.rebroadcast = false;
            break;
        case NOTIFY_OPERATION_BEGUN:
        case NOTIFY_OPERATION_ENDED:
            NotifyDimensions(code, parameter);
            break;
        default:
            // These ranges have no cases of their own. Leaving the switch here passes them on
            // without the report below.
            if ((code >= NOTIFY_REQUEST_FIRST && code <= NOTIFY_REQUEST_LAST) ||
                (code >= NOTIFY_SELECTION_FIRST && code <= NOTIFY_SELECTION_LAST))
                break;
            // An unexpected code is reported but still passed on. It goes through 32 unsigned bits
            // so that a negative code prints as eight hex digits even where long is wider: -1
            // shows as ffffffff.
            CORE_REPORT(CORE_ERROR, "Unexpected notification to Core Document:%lx",
                        static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
            break;
    }
    // Bounds and marker store are brought up to date before the outside sinks and the receivers
    // hear of the change, so either may query the document at once.
    if (act.bounds) ExtendBoundsForObject(FeatureOf(code, parameter));
    if (act.markStore && m_pMarkStore) m_pMarkStore->OnFeatureNotify(code, parameter);
    if (act.sinks) ExternalNotify(code, parameter);
    // The flag is only ever set here, when a receiver answers true, and never cleared. A null
    // `stop` means the sender does not want the answer.
    if (act.rebroadcast && Notify(code, parameter) && stop) *stop = true;
    clsNotifyObject::OnNotify(code, parameter, sender, stop);
}

void clsCoreDoc::ExtendBoundsForObject(clsDrawnObject* object) {
    // FeatureOf gives null for an empty parameter, so null is an ordinary input here.
    if (!object) return;
    Rectangle bounds;
    object->GetBounds(&bounds);
    ExtendBounds(bounds, object->GetAreaID());
}

void clsCoreDoc::ExternalNotify(std::int32_t code, void* parameter) {
    // With no sinks registered no interface is fetched for the feature, and the code is not
    // checked either.
    if (m_Sinks.empty()) return;
    SinkMethod method = nullptr;
    if (!SinkMethodOf(code, &method)) {
        CORE_REPORT(CORE_ERROR, "Unknown notification code in ExternalNotify");
        return;
    }
    if (!method) return;
    // One reference on the face for the whole call.
    void* face = nullptr;
    // If the feature gives no interface, the sinks are still called, with a null object.
    if (FAILED(GetObjectInterface(FeatureOf(code, parameter), IID_IMapObject, &face))) face = nullptr;
    // A sink may deregister itself or another while it is called: the sinks of this moment,
    // each held meanwhile, are called.
    const std::vector<platform::com::Ptr<IMapNotificationSink>> sinks = m_Sinks;
    // Results are ignored, so a sink that fails does not keep the later ones from hearing. As the
    // copy is walked, a sink deregistered during the loop still gets this one call.
    for (const auto& sink : sinks) (sink.get()->*method)(static_cast<IMapObject*>(face));
    // Gives back the reference from GetObjectInterface. A sink that wants the object for longer
    // must take its own reference during the call.
    if (face) static_cast<IUnknown*>(face)->Release();
}

// Adds a sink that then hears of feature changes until it is deregistered. Registering it again
// succeeds without a second entry, so it is still called once per change and one deregistration is
// enough.
HRESULT clsCoreDoc::RegisterNotificationSink(IUnknown* object) {
    if (!object) return E_POINTER;
    platform::com::Ptr<IMapNotificationSink> sink;
    const HRESULT hr = object->QueryInterface(IID_IMapNotificationSink, sink.put_void());
    if (FAILED(hr)) return hr;
    // Covers an object that reports success but hands out no pointer; a null entry would break the
    // loop in ExternalNotify.
    if (!sink) return E_NOINTERFACE;
    // Held already: the reference just taken goes with `sink`.
    if (std::find(m_Sinks.begin(), m_Sinks.end(), sink) == m_Sinks.end()) m_Sinks.push_back(std::move(sink));
    return S_OK;
}

HRESULT clsCoreDoc::DeregisterNotificationSink(IUnknown* object) {
    if (!object) return E_POINTER;
    platform::com::Ptr<IMapNotificationSink> sink;
    // The list holds sink interfaces, so the object is asked for the same interface before it is
    // compared with the entries.
    const HRESULT hr = object->QueryInterface(IID_IMapNotificationSink, sink.put_void());
    if (FAILED(hr)) return hr;
    if (!sink) return E_NOINTERFACE;
    auto it = std::find(m_Sinks.begin(), m_Sinks.end(), sink);
    // A sink that is not registered counts as success, so deregistering twice does no harm.
    if (it == m_Sinks.end()) return S_OK;
    // Out of the list before the stored reference goes: its Release may reach back here.
    platform::com::Ptr<IMapNotificationSink> stored = std::move(*it);
    // The slot was emptied by the move, so erasing it releases nothing. The reference goes when
    // `stored` is destroyed on return, with the list already whole.
    m_Sinks.erase(it);
    return S_OK;
}
