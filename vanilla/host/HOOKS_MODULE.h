// The extension host's hook points around the document databases: the forms and attribute
// databases opened and closed with them, the sink extension DocSink told of each step, and
// the broadcasts that the databases opened or closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/late.h"
#include "platform/com/variant.h"

namespace platform::forms {
class Form;
}

namespace HOOKS_MODULE {

// Opens the document's forms and attribute databases.
void InitCustomDatabases();
// Opens the form and attribute tables, then the external attribute-link database again when
// one was open; tells DocSink (HookOpenDatabase).
void HookOpenDatabase();
// Closes the forms and attribute databases and the external attribute-link database (whose
// path is kept for the next opening); tells DocSink (HookCloseDatabases).
void HookCloseDatabases();
// A new document's application databases reset: FORMS.MDB, ATTRIBS.MDB and RTFORMS.LFS, each
// that the folder [Paths] InitialCustomDBs (default the home folder) has, copied into the
// document database folder, then DocSink told (HookClearDatabases). True, unless the sink
// answers 1 or more, or a copy fails ("^1^ncopying ^2^nto ^3" shown): False.
bool HookClearDatabases();
// Appends the forms and attribute databases to a checkpoint list, tells DocSink (which may
// hand back a list of its own); True.
bool HookBeginCheckPointDatabases(std::string& files);
// Broadcast OPENDATABASES or CLOSEDATABASES and mark the databases open or closed.
void BroadcastOpenDatabases();
void BroadcastCloseDatabases();
// A document's initialisation: the file dialogs' lists rebuilt: the built-in import filters
// (DXF, ICF, ZIP, DWG), those of both lists (NTF, DXF, SHP, CLI, DGN), the modules'
// (RegisterModules), the ASCII definitions', then whatever DocSink adds when it is told
// (HookInitialiseDocument), then "All Files (*.*)" last in the import list; [General]
// DefaultImportFilter and DefaultExportFilter ("ntf") chosen as the lists' defaults.
void HookInitialiseDocument();
// Reads a file the map engine does not read itself: ".CLI" (any case) goes to the CLIFF
// import, any other file to DocSink (HookReadFile with the name and the options), whose
// answer other than -1 means it read the file (0), else to the ASCII import. The import's
// result.
std::int32_t HookReadFile(std::string_view fileName, std::string_view options, std::string_view importSource);
// Writes one area to a file the map engine does not write itself: ".CLI" (any case) goes to
// the CLIFF export (only the changes with ExportChangesOnly), any other file to DocSink
// (HookExportFile with the area and the name), whose answer other than -1 means it wrote the
// file, else to the shapefile export, then to the ASCII export. True when one of them took
// the file; otherwise "Sorry, unrecognised file format. Can't export." and false.
bool HookExportFile(std::int32_t& areaID, std::string_view fileName);
// Before an NTF export of the area: true (after naming them) when a layer of its features that
// is not Pseudo has a Code above 9999, which NTF cannot hold; the export is then cancelled.
bool CheckNTFLayerCodes(std::int32_t areaID);
// Before the export list writes an area out (the area and the list's entry): always True.
bool HookExportAllowed(std::int32_t areaID, std::string_view entry);
// The dimension form's point at the chain and offset along the feature (the third value is not
// used): a tap there for the shape "Tap", else the instrument symbol of that kind
// (TREVAST_MODULE::CreateInstrumentSymbol) at its X and Y, scale 1 by 1, no rotation.
void HookChainAndOffset(double chain, double offset, double unused, std::int16_t side, std::int16_t startAt,
                        const std::string& shapeName, const platform::com::Late& feature);
// After a document's settings: DocSink told (HookInitialise); annotation and the theme
// palette come with their subsystems.
void HookInitialise();
// A hook point inside a new document's layer set-up; nothing.
void EmptyHook0();
// Hook points with no body: after an object validation (its result) and after a renumbering
// (old area, old id, new area, new id).
void EmptyHook1(platform::com::Variant& result);
void EmptyHook4(std::int32_t& oldAreaID, std::int32_t& oldFeatureID, std::int32_t& newAreaID,
                std::int32_t& newFeatureID);

// ---- the writable region ----

// The loaded areas collected (CollectLoadedAreas); then, unless the document is read-only,
// the whole working plane made writable: the update region emptied and the square from
// (-1E11, -1E11) with side 2E11 added. With no data source connected it says "Attempted to
// set writable region when no datasources connected." instead. Nothing without a document.
void SetWritableRegion();

// The map engine removed the area: its sketches go (TREVAST_MODULE::DeleteAreaSketches, their
// packed files with them), then its rows from every table of the attribute database that has
// an AreaID column (the table name quoted, the area bound), then DocSink is told
// (HookUnloadArea). Nothing of the database while it is not open.
void HookUnloadArea(std::int32_t areaID);

// ---- hooks around features and layers ----

// A feature without an area, as the engine's area ids name it, and the engine's system area.
inline constexpr std::int32_t kNoArea = 0x7FFFFFFF;
inline constexpr std::int32_t kSystemArea = 1;
inline constexpr std::int32_t kDimensionClassID = 0x290000;

// The engine asks which area a new feature goes into: the area list (the engine's own, read
// back) is left holding exactly one area id: the feature's own, else its parent's, else the
// current area (the system area when the document does not hold that); a dimension always
// goes into the system area. That area's sheet then grows to enclose the feature. While the
// document is read-only the list is only emptied, so the engine refuses the feature.
void HookAssignFeature(const platform::com::Late& areas, const platform::com::Late& feature,
                       const platform::com::Late& parent);
// The engine has transformed a feature, or has changed a feature's extent: the area's sheet
// grows to enclose the feature (ExpandSheetToFeature). A transformed feature's row and a
// moved feature's row are marked modified first, and a transformation refreshes the area
// calculator while it is open; the code and point index of the change are the engine's (0 for
// a transformation of the whole).
void HookFeatureTransformed(std::int32_t& areaID, const platform::com::Late& feature, std::int32_t code = 0,
                            std::int32_t pointIndex = 0);
void HookFeatureExtentChanged(std::int32_t& areaID, const platform::com::Late& feature);

// The engine edited a feature's points (added or deleted, moved, cycled, taken from another
// feature) or closed or opened it: the feature's row is marked modified (nothing without a
// row, e.g. an annotation); HookFeaturePointsReversed does the same.
void HookFeaturePointsAdded(const platform::com::Late& feature, std::int32_t firstIndex, std::int32_t count);
void HookFeaturePointsMoved(const platform::com::Late& feature, std::int32_t firstIndex, std::int32_t count);
void HookFeaturePointsCycled(const platform::com::Late& feature, std::int32_t shift);
void HookFeaturePointsAddedFrom(const platform::com::Late& feature, std::int32_t index, std::int32_t count,
                                const platform::com::Late& parent);
void HookFeatureClosedFlagChanged(const platform::com::Late& feature, bool closed);
// An undo gave a feature back its properties: the feature is told its property set 3 changed
// (its windows and the area calculator are told by the caller). A boolean operation of
// polygons adds nothing.
void HookFeaturePropertyChanged(const platform::com::Late& feature);
void HookPolygonBooleanOperation();

// How deep HookUpdateTrigger runs nested now.
extern std::int32_t UpdateTriggerDepth;

// A feature's row was marked modified: refreshes it and everything below it and tells
// AttribSink (the layer is not used). Guards against runaway nesting.
void HookUpdateTrigger(std::int32_t& areaID, std::int32_t& featureID, std::int32_t& layerID);
// A feature moves from one layer to another; may refuse by setting the new layer to the old.
void HookLayerChange(std::int32_t& areaID, std::int32_t& featureID, std::int32_t& oldLayerID,
                     std::int32_t& newLayerID);
// After a created feature's row: marks it new, outside an import; in the document's selection
// mode 2 it then becomes the document's modified object (one set before is cleared).
void HookFeatureStateChanged(const platform::com::Late& feature, const platform::com::Late& parent);
// Sets the journal's database for a file name the journal itself does not know.
void HookDatabaseNameToHandle(std::string& name);

// ---- the map control's questions and the host's tap commands ----

// The engine changed a feature's points in place (reversed, extended or cut back): its row is
// marked modified, which runs the update hook.
void HookFeaturePointsReversed(const platform::com::Late& feature);
// The ink of a pen stroke on the view: a selection lasso in the lasso ink mode, polylines in
// the annotate mode (none in any other); the capture then ends (the view's pen mode and the
// ink mode back to 0). The handle becomes 0 when the view took the ink.
void HookScribble(const platform::com::Late& view, std::int32_t& ink);
// The engine's question before an operation on the features: the operation code it is to go
// on with, the one asked.
std::int32_t HookValidation(std::int32_t operation, const platform::com::Late& features);
// A tolerance check's measure against the map: ToleranceCheckAnswer, True unless a test set it
// False to bring the tolerance window up (no sink event asks an extension).
bool HookToleranceCheck(std::int32_t checkID, double measured, double mapDistance);
extern bool ToleranceCheckAnswer;
// The selected lines intersected (2) or trisected (3) at the taps; a point more than 1 km from
// the newest tap asks first (No stops, the taps kept); the point is tapped and a symbol of
// [General] DefaultSymbol ("Building Seed") made there; the status reported.
void IntersectLines(std::int16_t mode);
inline constexpr const char* kFarIntersection =
    "Because the lines selected are close to being parallel, the intersection point would be more than 1km away. "
    "Are you sure you wish to proceed?";
// The taps merged with the document's merge parameters, the status reported.
void MergeTaps();

// ---- the views' zoom reports ----

// After a zoom of a map window's view: the customer edition's scale limits
// (TREVAST_MODULE::ApplyScaleLimits) with the arguments as they come.
void HookZoomed(platform::forms::Form& window, const platform::com::Late& view, double oldScale, double newScale,
                const std::string& groupKey, bool ignoreZoomOutLimit);

}  // namespace HOOKS_MODULE
