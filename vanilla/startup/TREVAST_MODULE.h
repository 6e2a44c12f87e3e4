// The main module: the program's global state that start-up sets up (folders, the main INI
// path, the translator) and the procedures every subsystem calls. Tests set the globals
// themselves and replace EndProgram.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/clsDetailSheet.h"

namespace platform::gdi {
class Image;
}

namespace phrasebook {
class Translator;
}
namespace platform::forms {
class Form;
class ListControl;
class Object;
}
namespace platform::dao {
class Recordset;
}
struct IStyleEditorLibrary;

namespace TREVAST_MODULE {

// Folders, each ending with a separator: the home folder (of ORBELGIS.INI, $home), the program
// folder ($app), the temporary folder ($tmp), the databases folder and the state folder.
extern std::string HomeDir;
extern std::string ExeDir;
extern std::string tmpDir;
extern std::string TrevastDir;
extern std::string StatePath;

// The full path of ORBELGIS.INI, set before any setting is read.
extern std::string MainIniPath;
// No file can be created in the program folder.
extern bool ProgramDirReadOnly;

// The program folder, ending with a separator: the executable's folder, unless a test has
// pointed it at one of its own (test programs share their build folder, and start-up writes
// INI files there). An empty folder restores the executable's.
std::string ProgramFolder();
void SetProgramFolder(std::string folder);

// The stand-in for the Windows folder (the data folder, $ORBEL_HOME), ending with a
// separator: a read-only installation keeps its ORBELGIS.INI there.
extern std::string WindowsDir;
// The system reports pen extensions (the platform has none).
extern bool PenWindows;
// The system's version word.
extern std::int32_t WindowsVersion;
// The last run ended cleanly ([General] LastExitOK was "1"); false in safe mode.
extern bool CleanLastExit;
// The working mode: 0 VIEW, 1 REDLINE, 2 QUERY, 3 CAPTURE.
extern std::int16_t OpMode;
// The program has begun to close: windows that would ask first close without asking.
extern bool ClosingDown;
// Start-up's settings: [Gazetteer] AddTextOnUpdate, [General] maxDLDimportscale, the first
// and last characters of [General] DLDimports, [DGN] CreateFrammeLayers and LogTagsets,
// [General] AssociatedExtensions in upper case.
extern bool AddTextOnUpdate;
extern std::int32_t MaxDLDImportScale;
extern std::int16_t DLDImportSwitches[2];
extern std::int16_t CreateFrammeLayers;
extern std::int16_t LogTagsets;
extern std::string AssociatedExtensions;
// The application object (class Trevast) and the newer host object (INew), made by Main and
// kept for the program's life.
extern platform::com::Ptr<platform::com::IDispatch> TrevastApp;
extern platform::com::Ptr<platform::com::IDispatch> INewApp;

// The program's entry: the login, the folders and ORBELGIS.INI, the read-only
// installation's copies, the language and translator, the splash window, the clean-exit
// marker, the working mode, the application objects, the state folder, the start-up
// settings and the main window. Returns with the main window shown, or with no window left
// after a failure it reported; ends the program (EndProgram) where start-up cannot go on.
void Main();

// Copies HomeDir + name to WindowsDir + name (to tmpDir + name) when the target is missing
// or older; a failed copy raises.
void CopyIfNewerToWindows(std::string_view name);
void CopyIfNewerToTemp(std::string_view name);
// Reads [General] CheckSystemSetup; true whatever it holds.
bool CheckSystemSetup();
// [Language] ActiveLanguage of LANGUAGE.INI in the program folder ("English" when missing
// or empty) becomes the phrasebook's active language.
void SetActiveLanguage();
// The configuration start-up: the screen metrics and cursors, the configuration store, the
// units. ReinitialiseConfig runs the store's step alone.
void InitConfiguration();
void ReinitialiseConfig();
// The shared units object reports to the application object and starts in metres and
// degrees.
void InitUnits();
// Whether the file is a document storage of the map engine; its version then, else -1.
bool IsDocumentFile(std::string_view path, std::int32_t& version);
// Unloads every loaded form but the splash window and the main window, looking at the same
// place again after each unload.
void UnloadOtherForms();
// The map views' class cursor back to the arrow, then the engine's four map cursors
// destroyed.
void DestroyCursors();

// Start-up's folders, before any setting is read: whether the program folder takes no new
// file, the program folder (made current), the temporary folder (TMP, else TEMP, else the
// system's), the home folder (the program folder), the Windows folder and MainIniPath
// (ORBELGIS.INI in the Windows folder for a read-only program folder, else the home
// folder's when it is there, else none). The databases and state folders follow from the
// settings later in Main.
void InitFolders();

// The state folder's services of the document opening. CopyStandardDatabases copies
// TREVAST.MDB and then CONFIG.MDB from the databases folder over the state folder's; the
// first failure says so ("^1^ncopying ^2^nto ^3") and answers false with nothing more copied.
// Once both are copied the state folder's signature (EXTERNAL.SIG) is deleted: the databases
// are no longer the document's, and the engine's opening unpacks the document's own only over
// a folder without the document's signature.
bool CopyStandardDatabases();
// Deletes the files of the state folder that the program and the engine make there (the
// database copies with their side files, DOCPROP.INI, VERSION.INF, DBINUSE.XXX, the engine's
// working, checkpoint and marker files), normal files only: folders, hidden files and every
// other file stay, since the state folder may be a folder of the user's own documents. With
// keepDocuments a ".QDF" file (any case) stays too. A failure stops the walk with a warning.
// Nothing without a state folder.
void ClearStateDirectory(bool keepDocuments);
// Deletes the file of that name in the home folder; no such file, or any failure, is ignored.
void KillHomeFile(std::string_view fileName);
// The start-up options asked for the document to be opened read-only (the tag of their OK
// button "TRUE" whatever its case); the read-only mode takes it from here.
extern bool OpenDocumentReadOnly;

// The translator; empty when no language database is loaded.
extern std::shared_ptr<phrasebook::Translator> AppTranslator;

// Carried between the message-box procedures and the application message box: the
// translated prompt, the title (empty: the main window's name), the style and the answer of
// the last box of either kind (-1 before any).
extern std::string MsgBoxText;
extern std::string MsgBoxTitle;
extern double MsgBoxStyle;
extern double MsgBoxAnswer;
// True while the application message box is shown.
extern bool InMsgBox;

// Shows a finished message (style: buttons in the low four bits, icon in the next four) and
// returns the answer, also left in MsgBoxAnswer. Once the main window is loaded this is the
// application message box without a title; until then the system box, titled with the
// program's title, the text translated once a translator exists.
double MsgBoxSub(std::string_view prompt, std::int16_t style);
// MsgBoxSub's answer as a 16-bit integer (1 OK, 2 Cancel, 6 Yes, 7 No ...).
std::int16_t MsgBoxFn(std::string_view prompt, std::int16_t style);
// The application message box with the given title, also before the main window is loaded;
// the Fn returns MsgBoxAnswer.
void MsgBoxTitleSub(std::string_view prompt, std::int16_t style, std::string_view title);
double MsgBoxTitleFn(std::string_view prompt, std::int16_t style, std::string_view title);
// The application message box: the prompt translated into MsgBoxText, the dialog laid out
// and shown modally above the main window with the default mouse pointer, InMsgBox set
// meanwhile; returns once a button or key has answered into MsgBoxAnswer. The Titled form
// sets MsgBoxTitle first.
void ShowAppMsgBox(std::string_view prompt, std::int16_t style);
void ShowAppMsgBoxTitled(std::string_view prompt, std::int16_t style, std::string_view title);

// The standard error dialog: module and routine, the current error's text and number with
// `text`, one button per letter of `letters` (R Retry, I Ignore, C Cancel, X Exit, D Debug;
// other letters keep the design caption), in one row with the first letter rightmost, shown
// modally above the main window. Returns the letter of the button chosen ("" when the dialog
// was closed without one).
std::string ShowStdErr(std::string_view moduleName, std::string_view routineName, std::string_view text,
                       std::string_view letters);

// Reports a result code of the map document's operations: pending events run first; the
// message is the Errors row of the code, else that of -1, else "Unidentified error! (code)";
// an empty message shows nothing. Shown with the warning icon, system-modal. A code of 0 also
// clears the taps. Answers the code.
std::int32_t StandardErrorHandler(std::int32_t& code);

// The message of the last fatal error.
extern std::string LastFatalError;
// Shows the message (exclamation icon), then raises error 0x80040000 with it as the
// description, so that the caller's handling takes over.
[[noreturn]] void ErrorFatal(std::string_view message);

// Ends the process in order. A test installs a hook that throws instead; a hook that returns
// lets the process end as usual.
[[noreturn]] void EndProgram();
void SetEndProgramHook(std::function<void()> hook);

// ---- the open document and the program's state ----

// The open document's automation object (the map control's document); empty while none.
extern platform::com::Ptr<platform::com::IDispatch> MapDocument;
// The full path of the document being opened.
extern std::string DocumentFilePath;
// True while the main window opens or reverts an existing document.
extern bool DocumentRestoring;
// A file import is running; it was asked to make its areas read-only.
extern bool ImportRunning;
extern bool ImportReadOnly;
// A demand-load set-up is running; it succeeded (cleared when a file is refused).
extern bool DemandLoadRunning;
extern bool DemandLoadOK;
// VIEW, REDLINE, QUERY or CAPTURE: OpMode's name.
extern std::string WorkingMode;
// [General] NoChkDupLayer as the demand-load imports set it; False until then.
extern bool NoChkDupLayer;
// [General] AllowReimportLayerInfo as a document's settings load it.
extern std::int16_t AllowReimportLayerInfo;
// The document is in read-only mode (the reasons of SetReadOnlyFlag).
extern bool DocumentReadOnly;
// The network tracer window is loaded.
extern bool TracerOpen;
// The single character of code 1 between the fields of a list.
extern std::string Separator;
// The form that acts as the application's main window (the main window's load sets it);
// null until one is registered.
extern platform::forms::Form* CurrentMainForm;
// The dimension handed to the dimension form: set by the sender of its "Target" (the
// dimension made from the taps, an enquired one) and, while "FreePending" is sent, the feature
// about to be freed; emptied again afterwards.
extern platform::com::Late TargetDimension;

// ---- transactions of the default workspace ----

// Begins a transaction spanning every open database, counting the nesting level; the tag
// goes to TRANS.TXT in the home folder when [Debug] DebugLevel is above 1.
void ObBeginTrans(std::string_view tag);
// Commits or rolls back the innermost level, with the same count and trace.
void ObCommitTrans(std::string_view tag);
void ObRollback(std::string_view tag);
// The nesting level the three keep; loading a document's settings sets it back to 0.
std::int16_t TransactionLevel();
void ResetTransactionLevel();
// Appends the line, in double quotes and with CR LF, to the file of that bare name in the
// home folder (the name becomes the full path); a file that cannot be written loses the line
// without a word.
void WriteTraceLine(std::string& fileName, const std::string& line);

// ---- signals and document state ----

// Writes the word into the Signal box of every loaded form, then hands it to every loaded
// shell extension; nothing inside reaches the caller. A form without a Signal box is named in
// the message "^1 Has No signal box" and the walk goes on.
void Broadcast(std::string_view word);
// Writes the key to DOCPROP.INI in the state folder.
void SetDocumentProperty(std::string_view section, std::string_view key, std::string_view value);
// Reason 1: the configuration set's read-only mode; reason 4: the current area's.
inline constexpr std::int32_t ReadOnlyReasonConfig = 1;
inline constexpr std::int32_t ReadOnlyReasonArea = 4;
// Reason 2: the opened document cannot be written.
inline constexpr std::int32_t ReadOnlyReasonDocument = 2;
// Reason 32: the network tracer is open. Never stored: a session that ends with the tracer
// open must not start the next one read-only.
inline constexpr std::int32_t ReadOnlyReasonTracer = 32;
// Sets or clears the reasons (the low 16 bits). On every change of them, also when the state
// stays: DocumentReadOnly follows; the main window's File > Read-Only is checked while
// read-only and enabled while no reason but 1 holds; a change that involves reason 1 stores
// the state (the overall one, the tracer's reason left out) as the configuration's "ReadOnly"
// and commits the set; with GPS
// enabled the GPS extension is told "STOP" (the USEGPS function released first) or "START";
// "ReadOnly" is broadcast; becoming read-only clears the selection and the taps; the layers'
// properties and the writable region follow. Failures reach the caller, the bits kept.
void SetReadOnlyFlag(std::int32_t reasons, std::int16_t on);
// The reasons now set.
std::int16_t ReadOnlyReasons();
// Marks the document's databases open or closed for the configuration sets.
void SetDatabasesOpen(bool open);

// ---- taps: the status counters and the measures ----

// Writes the text into the status panel `pan` of the window (the main window when none): the
// window's label of that name, repainted at once when updateNow, else at its next paint. A
// window without that panel, or no window, shows nothing.
void StatusMsg(platform::forms::Form* f, std::string_view pan, std::string_view msg, bool updateNow);
// The tap count (-1: the document's) as "Taps: ^1" in the panel "TapCount". The Taps menu's Tag
// keeps the count last announced: a change between none and some broadcasts "TapsMenu", one
// across three taps "TAPSPOLYGON"; none left disables the TAPSCLEARLAST buttons.
void UpdateTapsStatus(std::int32_t count);
// The selection size (-1: the document's) as "Sel: ^1" in the panel "SelCount"; a change
// between empty and not empty broadcasts "ToolsMenu" and "EditMEnu" once each (the Tools and
// Edit menus' Tags keep "-1" or "0").
void UpdateSelectionStatus(std::int32_t count);
// The direction from the last but one tap to the last, in degrees counter-clockwise from east
// (0 up to 360), cut to one decimal; 0 with fewer than two taps or, after a message, for two
// taps on one spot. With clear the two taps go (after they were read).
double TapsAngle(bool& clear);
// The length of the line through the last n taps (n negative or above the count: all of them);
// 0 with fewer than two taps. With clear the last n - 1 taps go, the line's first stays.
double TapsDistance(bool& clear, std::int16_t n);
// Removes every tap of the document.
void ClearTaps();

// ---- loaded areas and the writable region ----

// The number of data sources the open document has connected (its Datasources' Count).
std::int32_t DatasourceCount();
// With a data source connected: the update region emptied, then every loaded area of the
// Areas table but the Default area walked: its area object made read-only as its row says,
// and a writable one's sheet added to the region unless the document is read-only. A row the
// document holds no area for is reported ("Database reports Area ^1 loaded, Core
// disagrees!") and passed over.
void CollectLoadedAreas();
// Grows the area's sheet to enclose the feature's bounds and sets the writable region again;
// a sheet that encloses them already, or an area the document does not hold, is left alone.
void ExpandSheetToFeature(std::int32_t& areaID, const platform::com::Late& feature);

// ---- delicate operations and form housekeeping ----

// The number of delicate operations open now; while it is not 0 the auto-save waits.
extern std::int16_t DelicateOperationLevel;
// One more open; at 32767 raises overflow (6) and the level stays.
void StartDelicateOperation();
// One fewer; below 0 says "Invalid 'Delicate Operation' Level. Reset to 0." and sets 0.
void EndDelicateOperation();
// True while the map engine unloads an area: some windows then ignore their signal words.
extern bool AreaUnloading;
// The serial of the mark that shows the GPS position; 0 while there is none.
extern std::int32_t GPSMarkSerial;
// Removes every mark of the open document but the GPS position mark while GPS is enabled.
void ClearMarkers();
// Shows the network tracer window above the main window, the same one while it exists.
void ShowTracer();
// The number of features in the open document's selection.
std::int32_t SelectionCount();
// Appends every Layers row of the home folder's CONFIG.MDB to the document database's.
void CopyLayersTable();
// True for every layer.
bool HookLayerIsActive(std::int32_t layerID);
// True for every function named ("POI" the saved views).
bool HookLayerIsActive(std::string_view name);

// ---- single features: the map control's reports and what changes them ----

// While not 0, each feature the engine reports as created takes this id, which then counts on
// (an import that ignores the file's ids sets it to 1; the row's clash handling moves it).
extern std::int32_t ImportNextFeatureID;
// [Gazetteer] AddPureNumerics as start-up reads it: a text that is only a number has a
// MapText row too.
extern bool AddPureNumerics;
// The GPS functions are enabled for the open document.
extern bool GPSEnabled;
// GPS positions are being taken (the toolbar's GPSINPUT switches it).
extern bool GPSInput;
// The toolbar's USEGPS function is pressed; released when the document becomes read-only.
extern bool UseGPSState;
// The toolbar library object (its ObSetFunctionState sets a function's pressed state on the
// bars); none until the main window's toolbars come, and a state then goes to no bar.
extern platform::com::Ptr<platform::com::IDispatch> ObctrlsLibrary;
// The toolbar library for callers from outside, made on first use: while there is none the
// main window is loaded, which sets it up; 91 when that made none either.
platform::com::Late ToolbarLibrary();
// A window as the toolbar library takes it: the form's late-bound face.
platform::com::Variant ToolbarWindow(platform::forms::Form& window);
// The list controls behind the window's toolbar entries of the function (the entries'
// PlaceholderFor), in the bars' order; none without a toolbar library.
std::vector<platform::forms::Object*> ToolbarFunctionLists(platform::forms::Form& window, std::string_view function);
// The list control behind the bar's entry of the function (its PlaceholderFor); none when the
// bar has no such entry or it stands in for no list.
platform::forms::Object* ToolbarEntryList(platform::forms::Form& window, const platform::com::Late& bar,
                                          std::string_view function);
// What the application object hands the extensions: a text and a value (the laser extension
// reads an undo text and its tag back from them), and the object a VALIDATE_OBJECT broadcast
// is about (NoID while none).
extern std::string aString;
extern platform::com::Variant aValue;
extern std::int32_t anAreaID;
extern std::int32_t anID;
// The customer edition's remembered last data source: the current group under its other name.
extern std::string CurrentDatasourceGroup;
inline std::string& LastDatasource = CurrentDatasourceGroup;

// Unloads every loaded enquiry form (tag beginning "Enq0x"), ClosingDown set meanwhile so
// that they go, and false afterwards, whatever it was before; a form that refuses to go ends
// the walk, so that it cannot run for ever.
void CloseEnquiryForms();

// The form the last FindEnquiry found (or an attribute sink supplied); null when none.
extern platform::forms::Form* aForm;
// The tag an enquiry form of the feature carries: the geometry sink's, else "Enq0x", the area
// id in 8 upper-case hexadecimal digits (two's complement), ":" and the feature id likewise.
std::string EnquiryTag(std::int32_t& areaID, std::int32_t& featureID);
// True when an enquiry form of the feature is loaded (the first by the forms' order, else one
// the attribute sink supplied); it is then aForm.
bool FindEnquiry(std::int32_t areaID, std::int32_t featureID);
// The first loaded form (by the forms' order) whose Tag is the tag, exactly, becomes aForm;
// with none the attribute sink hears `event` with the tag and may supply aForm. True when a
// form was found or supplied (the sink's Fire answered 0).
bool FindFormTagged(const std::string& tag, std::string_view event);

// A feature the engine reports as created: its id from the import counter when that runs, then
// its row.
void AddFeatureToDB(const platform::com::Late& feature, const platform::com::Late& parent);
// A feature argument, when given, names the feature; the ids otherwise.
// Closes the feature's enquiry form and tells the extensions that own such features.
void NotifyFeatureDeleted(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID);
// Refreshes the feature's enquiry form, or tells the laser or total-station extension.
void NotifyFeatureChanged(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID);
// PropertyChanged with the code to the feature (to every feature below a compound object),
// then the object marked changed.
void RefreshFeature(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID,
                    std::int32_t changeCode);
// "Rebuild" to the feature's open enquiry form.
void RebuildEnquiry(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID);
// The message to the Gps extension while GPS is enabled (the map document told it is busy):
// its Activate with the message; the first one loads it and calls its Initialize. Dropped
// when it cannot be loaded.
void GPSMessage(std::string_view message);
// While an import's reader runs (ImportRunning) its texts have MapText rows only when it
// asked for them; outside imports AddTextOnUpdate decides.
extern bool AddTextOnImport;
// The debug flag: false at start-up, set by nothing else; DebugState answers it.
extern bool DebugFlag;
bool DebugState();
// The MapText row of a text feature: its first 30 characters, its first point and whether it
// is an annotation. A text that is only a number has none unless AddPureNumerics. Database
// errors reach the caller, the row not added.
void AddMapTextRecord(std::int32_t areaID, std::int32_t featureID, const platform::com::Late& feature);
// One undo group (-1, "Delete Features"): the feature recoded to the deletions layer unless it
// is there already, a station symbol's observations, back-sight and Stations row gone, its
// enquiry form or extension told, the feature refreshed and redrawn. A failing step is shown
// and ends the operation; the group is always closed.
void DeleteFeature(std::int32_t areaID, std::int32_t featureID);
// The user's delete command on the selection: refuses locked features, asks before deleting
// ordinary ones (all in one undo group, a laser symbol last), deletes constructions from the
// map alone when asked or when nothing else is selected; the selection ends empty, unless it
// was empty to start with.
void DeleteSelection();
// A copy of the attribute row the source stands on, in the table of that name of the
// attribute database, with AreaID and FeatureID 0, journalled. False after a failure, which
// is shown.
bool DuplicateAttribRecord(std::string_view tableName, platform::dao::Recordset& source);
// The same copy appended through `table` (which may be the source itself: the source's values
// are read before the new row starts), so that table.last_modified() names the new row.
bool DuplicateAttribRecord(platform::dao::Recordset& table, platform::dao::Recordset& source);
// The time stamp of the feature or compound object becomes now and its row is updated.
void TouchObject(std::int32_t areaID, std::int32_t featureID);
// The layer a new symbol of the kind goes on: the stations or camera layer, the layer named
// as the kind when MapSymbolsToLayers, else (and for a sketch) the current layer.
std::int32_t LayerForSymbolKind(std::string_view kind);
// The document's shape collection knows the shape; false without a document or collection.
bool DocumentIncludesShape(std::string_view name);
// The number of files of the running import batch; 0 while none runs (the import's own).
using IMPORT_MODULE::ImportTotal;
// A reader's own report of a failed import ("Error importing '<file>'. ", the first text, a
// line feed, the second): shown unless the batch has several files, whose summary counts it;
// every window is repainted in both cases.
void ReportImportError(const platform::com::Variant& fileName, const platform::com::Variant& first,
                       const platform::com::Variant& second);
// ---- shell extensions and the tool window ----
// Whether the extension manager has the extension loaded.
bool IsExtensionLoaded(std::string_view name);
// Loads the extension, or fetches it when it is loaded; hands a loaded one the application
// object (ShellApplicationObject) and activates it again when it was loaded before. False
// only when memory ran out (error 7, no message); any other failure is told
// ("An error occurred while attempting to run the ^1: ^2") and answers true.
bool ActivateExtension(std::string_view name);
// The instrument tool window open now (the TotalStation's or the Laser's MainForm); null none.
extern platform::forms::Form* CurrentToolForm;
// The last CheckToolFormClosed refused a second tool window.
extern bool ToolFormRefused;
// True when the tool window may be shown: with none open the main window's other owned
// windows go to it, it becomes CurrentToolForm and the main window is told "REFORMAT"; the
// one open already is accepted again. Another is refused with a message naming the open
// window's caption. Failures reach the caller.
bool CheckToolFormClosed(platform::forms::Form& form);
// The open tool window goes: its owned windows back to the main window, CurrentToolForm
// emptied and "REFORMAT" to the main window. Any other window (null included) changes nothing.
void ToolFormUnloaded(platform::forms::Form* form);
// The layer control dialog's library object, made by "ObLayerDialog.StyleEditorLib" on first
// use and handed a new host shell object (Initialise); shared until released. A failure to
// make it reaches the caller (a VbError).
platform::com::Ptr<IStyleEditorLibrary> GetStyleEditorLib();
// Lets the library object go; the next GetStyleEditorLib makes a new one.
void ReleaseStyleEditorLib();
// The customer edition's undo of a data-source visibility change ("name;Boolean"; a source
// made visible presses its group's buttons) and of the current group (the text becomes it).
void UndoDatasourceVisibility(const platform::com::Late& view, std::int32_t tag, const std::string& text);
void UndoLastDatasource(const platform::com::Late& view, std::int32_t tag, const std::string& text);

// ---- the current area's window and the layer combos ----

// The document's data sources that have any of the capability bits (1: areas may be created
// there, 4: its areas may be unloaded), in the document's order: for each its name, "|", its
// description and "|". Empty when none qualifies or no document is open.
std::string GetSourcesSupporting(std::int16_t capability);
// Empties the combo (anything with Clear, AddItem, NewIndex, ItemData and ListIndex) and fills
// it with those sources: the name, and " (description)" when there is one; each entry's data is
// the name's length in characters. The first entry is selected.
void FillDatasourceCombo(platform::forms::Object& combo, std::int16_t capability);
// The source name of the combo's selected entry; "Default" when none is selected.
std::string SelectedDatasourceName(platform::forms::Object& combo);
// A new instance of a control of the form controls' library (ObList.ObList, ObCombo.ObCombo);
// none when it is not registered.
platform::com::Ptr<platform::com::IUnknown> MakeFormControl(const char* progID);
// "REFRESHCREATIONDATE" to every loaded shell extension (not to the program's windows).
void BroadcastRefreshCreationDate();
// In every current-layer combo, the first entry of the layer gets the layer's description;
// nothing else changes, and a combo without the layer is left alone.
void RefreshLayerCombo(std::int32_t layerID);
// The layer picked in a current-layer combo becomes the current layer; a locked one is
// refused and the combo goes back to the current layer (when it lists it).
void SelectCurrentLayer(platform::forms::Object& combo);

// ---- the areas dialog and unloading areas ----

// The areas dialog (frmAreas) shown modally under that caption, listing the areas of sources
// that share a capability bit (0: every source); the first chosen area in the Areas table's
// order, or NoID after Cancel or with nothing chosen. A failure to show the dialog or to give
// the focus back is shown by the word of that step ("frmAreas", "setfocus") and gives NoID.
std::int32_t PickAreas(const std::string& caption, std::int32_t capabilities);
// Asks which areas to unload ("Unload Area...", sources that allow unloading) and unloads them
// in the Areas table's order: the Default area ends the run ("Default area cannot be
// unloaded"); the current area is first replaced by the Default area; each area loses its
// dimensions, then goes through UnloadArea, whose failure ends the run. An error of a step is
// shown as "^1 while: ^2" with the stage word and the next step runs. The main window's map
// control is refreshed when the walk has run out of areas.
void UnloadAreas();
// One area out of the map document, the shell extensions suspended and the please-wait window
// shown ("Unloading area '^1'..." or, with the mapping-files text, "Building mapping
// files..."); the enquiry windows are closed and AreaUnloading is set around the engine's own
// unload. False for the Default area, NoID and an area the document does not hold.
bool UnloadArea(std::int32_t& areaID, bool& mappingFiles);
// Deletes every dimension that has a point on the area's feature extent, borders included.
void RemoveAreaDimensions(std::int32_t& areaID);
// The packed files of the area's sketches deleted from the document's storage, then its
// Sketches rows; nothing without the attribute database or its Sketches table.
void DeleteAreaSketches(std::int32_t& areaID);

// ---- the import dialog and demand loading ----

// The import dialog's settings, one set for the process, kept from one call to the next. Given:
// the title, the open-file flags (bit 0 the "Read Only" box, bit 20 the "Add to Gazetteer"
// box; both come back with the user's choice), the filter ("description|pattern" pairs), the
// filter's pair from 1 (the one chosen comes back), the data sources offered (name and
// description, each followed by "|"), the one selected at the start (from 0) and the folder
// the dialog opens in. Returned: the whole file buffer (the path, or the folder, a NUL and the
// names each followed by a NUL, then NULs up to ImportDialogBufferSize characters), the file
// title and the chosen data source's name ("Default" when none was chosen).
extern std::string IDDialogTitle;
extern std::int32_t IDFlags;
extern std::string IDFilters;
extern std::int16_t IDFilterIndex;
extern std::string IDSources;
extern std::int32_t IDSourceIndex;
extern std::string IDInitDir;
extern std::string IDFileName;
extern std::string IDFileTitle;
extern std::string IDSource;
inline constexpr std::size_t ImportDialogBufferSize = 65535;
// The library the dialog is bound from at the first call ("TREVAST.OCX", the engine's).
extern std::string ImportDialogLibrary;
// Shows the import dialog with the settings: -1 OK, 0 cancelled, 1 failed (a selection too
// long for the buffer). With OnError a result other than -1 is raised instead, 32755 for a
// cancel and 20476 for a failure, and the returned settings keep their earlier values. A
// library or export that cannot be found raises (53, 453).
std::int32_t ImportDialog(bool& OnError);
// The names of the request list's AVAILABLE entries as the last InBox import read them, open
// read-only at its first entry until the next one.
extern std::shared_ptr<platform::dao::Recordset> AvailableRequests;
// File > Import From InBox: the request list's AVAILABLE entries, each a file of the IO box's
// import folder, imported as one batch at once; an entry imported (or already loaded) becomes
// "IMPORTED", one that failed "FAILED". None available: "No available files to import!". The
// argument is not used.
void ImportAvailableRequests(const platform::com::Late& unused);

// Prepares the demand-load set-up of the file (the batch of one file into the data source) and
// schedules the set-up job; always true.
bool DemandLoadSetup(std::string_view path, std::string_view datasourceName, bool readOnly, bool addText);
// The set-up dialog's filter: the registered import formats but the ICF, shapefile, CLIFF and
// all-files entries, each "description|pattern|".
std::string BuildImportFilterList();
// Imports the demand-load files under the view's corners, its centre and its edges' middles.
void LoadDLDFilesInView(const platform::com::Late& view);
// Imports the demand-load files under the map control's pixel (x, y) of the main view.
void LoadDLDFilesAtTap(std::int16_t x, std::int16_t y);
// Imports the demand-load files under the points (x then y each): the areas the document has
// there that the Areas table does not know, each once, at most MaxDemandLoadAreas a call (the
// rest wait for the next), in the order they are met. A hidden data source's area is passed
// over; an empty file name, or one whose area exists, ends the loading. ImpSource is "Default"
// afterwards.
void LoadDLDFilesAtPoints(const std::vector<double>& points, std::int16_t count);
inline constexpr std::size_t MaxDemandLoadAreas = 11;

// ---- the nested loop, the active view, signals and window placement ----

// True while OrbelDoEvents lets pending events run.
extern bool InDoEvents;
// The map window that carries the active-view mark ("*" at the end of its caption); null
// while none does.
extern platform::forms::Form* ActiveViewForm;
// Moves the mark from the active view to the window, which becomes the active view, then
// finds the edition's visible group (FindVisibleDatasourceGroup).
void SetActiveViewForm(platform::forms::Form* window);
// For a signal word a form's handler does not take: reads the form's Signal text, nothing more.
void UnhandledSignal(std::string_view formName, platform::forms::Form& form);
// Dialog placements are stored (the configuration's GeneralSaveLayout).
extern bool SaveLayout;
// Places the form as the entry `key` of [Dialogs] says ("top,left", optionally "|" and a
// text of the caller's, which lands in `further`, "" without); a placement that is not two
// numbers leaves the form where it is. The size is never touched.
void Position(platform::forms::Form& form, std::string_view key, std::string& further);
// While SaveLayout is set, stores the form's top and left (and "|" and `further` when it is
// not empty) as the entry `key` of [Dialogs]; otherwise writes nothing.
void SavePosition(platform::forms::Form& form, std::string_view key, std::string_view further);
// A maximised form stays as it is; a minimised one is restored; then the form is moved so
// that its top and left edges are not negative and its bottom and right edges lie on the
// screen, the latter winning for a form larger than the screen.
void KeepFormOnScreen(platform::forms::Form& form);
// The view of the active map window as GetActiveView found it; empty while none is marked.
// Its users let it go when they are done.
extern platform::com::Late ActiveMapView;
// ActiveMapView becomes the view of the first loaded map window (in the forms' order) whose
// caption holds "*" anywhere; none found, or no map window, empties it.
void GetActiveView();
// The map view of ActiveViewForm; none for no form or a form without a map control.
platform::com::Late ActiveView();
// What the application object hands out of the main window: its map control tvxView, that
// control's map view, and the symbol palette's edit picture of the picture holder. No object
// while the main window (or its control) is not there.
platform::com::Late MainMapControl();
platform::com::Late MainMapView();
// The main window: the registered one, else frmTrevast, made (not loaded) on first use.
platform::forms::Form& MainForm();
platform::com::Variant SymbolPaletteEditPicture();
// The pixels of a picture object the engine hands out (a bitmap picture, such as the map
// control's ShapePicture); none for anything else.
platform::gdi::Image ImageOfPicture(const platform::com::Variant& picture);
// The caption of a floating view, translated: a window whose caption begins with it counts
// as one.
std::string FloatingViewCaption();
// At most this many floating views are open at a time.
inline constexpr std::int16_t MaxFloatingViews = 10;
// A new floating view showing the point (x, y) at its centre, the window centred on the
// screen point (screenX, screenY) in pixels, with the source view's property set and zoom
// (the zoom limits applied), its own view history empty, its Tools and Taps items enabled
// as the selection and the taps allow, without the Options and Trace menus, shown above the
// main window, wholly on the screen, marked active and given the focus. Ten open already:
// says so and opens nothing. Positions are twips as doubles, so no screen is too wide.
void OpenFloatingView(platform::com::Late& sourceView, double x, double y, std::int16_t screenX,
                      std::int16_t screenY);
// The View menu's floating view: the edition's stored position, centred on the screen.
void FloatingViewMenu(platform::com::Late& sourceView);
// OpenFloatingView at the map point, the window centred on the screen.
void OpenCentredFloatingView(platform::com::Late& sourceView, float x, float y);
// A new main-window instance, not loaded, not counted, captioned or set up. The instances
// are this module's: each is deleted at the loop's turn after its unload.
platform::forms::Form& FloatingViewCreate();
// Called by a floating view's unload: the instance is deleted once the unload has returned
// (at the loop's next turn). A window this module did not make is left alone.
void ReleaseFloatingView(platform::forms::Form& window);
// Repaints the window and every control on it but its map controls; a control that fails
// is passed over.
void RefreshFormControls(platform::forms::Form& window);
// The class cursor of the map controls' windows (a cursor handle), set on the window of
// every loaded map window's map control; Restore sets the standard arrow.
void SetViewClassCursor(std::uint32_t& cursor);
void RestoreViewClassCursor();

// ---- view navigation ----

// Zooms the view to the scale, held within MinZoomScale and MaxZoomScale, centred on (x, y),
// byte alignment off around the zoom.
void ZoomViewTo(const platform::com::Late& view, float scale, double x, double y);
// Zooms the view so that the rectangle (south-west corner, width, height) fills it in its
// binding dimension, the scale snapped through AllowedScale unless exact, then "SHOWZOOM"
// to the main window. No zoom limits; nothing at all for an empty rectangle.
void ZoomToShow(const platform::com::Late& view, double x, double y, double width, double height, bool exact);
// Pans the view (one step of its history) to the centre of the feature's bounds, the
// scale kept; a feature without bounds is told ("That object has no graphical feature").
void PanToFeature(std::int32_t areaID, std::int32_t featureID, const platform::com::Late& view);
// The main view shows its rotation point; false at start.
extern bool RotationPointShown;
// A change of the flag broadcasts "ShowRotation" and shows or hides the main view's
// transformation point; the same value again does nothing.
void ToggleTransformationPoint(bool show);
// The all-purpose marquee of the first loaded map window marked active, switched for the
// client; none marked: nothing.
void DrawMarquee(bool enable, const platform::com::Late& client);

// ---- the customer edition's groups and scales ----

// The current data-source group (empty at start) and the stored position (0, 0 at start).
// A source's group is its name before the first ":"; groups compare in capitals.
extern std::string CurrentDatasourceGroup;
extern double StoredPositionX;
extern double StoredPositionY;
// Set while a scale set back by ApplyScaleLimits is still to be reported.
extern bool ScaleLimitGuard;
// A group button's command ("dld:GROUP;scale"): the active view shows the group's sources
// only and zooms to the scale at the stored position, the button pressed, the notice renewed,
// all one undo group on the view (-75: each source's visibility, "name;True"; -76: the
// previous group). A failure is shown; the undo group is ended whatever fails. A group
// beginning "DS" opens the detail sheets at the stored position instead. Like
// EnableGroupButtonsAt and FindVisibleDatasourceGroup, it lets ActiveMapView go when it ends.
void SelectScale(const std::string& command);
// The standard edition has no group: while the current group is empty (nothing of the edition
// has set one) showing the empty group and finding the visible one change nothing.
// The active view shows the group's sources only (no undo), its button pressed; with
// zoomToDecision the notice is renewed and the view zoomed to [Tesmar Decision] (10000 without
// a number there) at the stored position. No active view: nothing.
void ShowDatasourceGroup(const std::string& group, bool zoomToDecision);
// The group in capitals (the argument too); its buttons pressed, the other group buttons
// released.
void PressGroupButton(std::string& group);
// The group buttons of the groups whose sources have an area at the point (view pixels,
// rounded, unless inMapUnits) enabled, the others disabled; an area whose source the document
// does not hold is told and passed over.
void EnableGroupButtonsAt(double x, double y, bool inMapUnits);
// Each group button enabled when its group is the group of an entry ("name;" each) of the list.
void EnableGroupButtons(const std::string& list);
// The active view pans to the stored position; the notice shows unless the view is at the
// current group's decision scale.
void UpdateOperationalNotice();
// The decision scale of the current group applied to the active view: the view at the stored
// position, the notice as the scale says. The standard edition (no group) changes nothing.
void LoadDecisionScale();
// The source (a group) becomes the current group and its [Tesmar Decision] scale is read
// (10000 without a number there); with zoom the active view is zoomed to it (within the zoom
// limits) about the stored position. Answers the scale. Lets ActiveMapView go.
double GetDecisionScale(const std::string& source, bool zoom);
// The notice button ("OpNotice") of every toolbar: red with [Tesmar Misc] OpRestriction
// ("Non Operational View"), or no caption.
void ShowOpNotice(bool show);
// After a zoom of the window's view: a scale beyond the group's [Tesmar Scale Limits] is set
// back to the old one (the zoom-out limit not with ignoreZoomOutLimit), ZOOMOUT and ZOOMIN
// enabled as the new scale allows, the notice as the decision scale says. The key is the
// group key, else the current group; none: nothing.
void ApplyScaleLimits(platform::forms::Form& window, const platform::com::Late& view, double oldScale,
                      double newScale, const std::string& groupKey, bool ignoreZoomOutLimit);
// The scale a zoom uses for a computed one: the nearest of the current group's standard scales
// and limits (the lower on a tie); the scale itself without a limits entry. Entries that are
// no numbers are skipped.
double AllowedScale(double scale);
// The current group's [Tesmar Scales] entry.
std::string GetScaleListEntry();
// The group of the first source visible in the active view becomes the current group (once
// one is current).
void FindVisibleDatasourceGroup();

// ---- what the configuration set hands the program ----

// The selection and focus colours, the dimension colours (as the configuration holds them),
// the tap distance count.
extern std::int32_t SelectionColour;
extern std::int32_t FocusColour;
extern platform::com::Variant DimensionColour;
extern platform::com::Variant ActiveDimensionColour;
extern std::int32_t TapDistanceCount;
// The dimension classes' properties in the document: the dimension colour at priority 0 in
// the property sets 100, 102 and 3, and in set 2 hit-only (not selectable) at priority 0.
// Nothing without a document.
void SetupClassProperties();

// ---- a document's settings ----

// [General] settings of ORBELGIS.INI as a document's settings load them: symbols take their
// layer from their name, the selection may become a compound, the views' zoom limits.
extern bool MapSymbolsToLayers;
extern bool AllowSelectionToCompound;
extern double MinZoomScale;
extern double MaxZoomScale;
// The engine's version text, kept from the first document's view settings on.
extern std::string VersionText;
// Before a document's settings: the standard fonts at font units 1000, the colour schemes
// with the dimension styles, the version text, [General] HitSize and SnapSize (at least 4),
// then the document hook of the extensions.
void LoadViewSettings();
// The document's databases, the configuration, the list markers, the forms and attribute
// databases with the form schema, the grid origin, the layers' reference properties, the extensions' hook,
// the settings above, ClosingDown cleared, the resource monitor loaded (hidden), the
// external renderers of the main view and the transaction level back at 0.
void LoadDocumentSettings();
// The key of DOCPROP.INI in the state folder as a text (at most 255 characters), else the
// default.
platform::com::Variant GetDocumentProperty(std::string_view section, std::string_view key,
                                           std::string_view defaultValue);
// The engine's standard font table (Arial, Times New Roman Bold, Times New Roman, Courier
// New under their own names) at font units 1000.
void MapStandardFonts();
// The property sets of the colour schemes (100 by layer, 3 by timestamp, 102 deletions),
// committed, then the dimension styles.
void RegisterColourSchemes();
// Adds the document's logical font names (physical ones when `logical` is false) to the
// list; an empty font list adds nothing.
void LoadFontList(platform::forms::ListControl& list, bool logical);

// ---- the resource monitor ----

// The monitor's interval while it is on.
inline constexpr std::int32_t ResourceMonitorIntervalMs = 65000;
// The monitor's state (off at start): a change sets frmResourcesFree's resourceTimer
// enabled at ResourceMonitorIntervalMs, or disabled at 0; the same value again does nothing.
void MonitorResources(bool on);
bool ResourceMonitorOn();
// A tick of the monitor: outside a message box and outside a yield, warns (beep and message)
// when the current drive has less than 2,000,000 bytes free, then repaints every window.
void CheckDiskSpace();
// The bytes free on the current drive (the state folder's); a test may answer instead
// (an empty function restores the drive's own answer).
double CurrentDriveFreeSpace();
void SetFreeSpaceSource(std::function<double()> source);
// The bytes free on the file system of the document database folder (the free-space source
// answers when one is set); -1 when it cannot be measured.
double DocumentFolderFreeSpace();
// Before an operation that writes the listed files (full paths, ";" between, empty entries
// skipped): when the file system of the document database folder has less free than their
// sizes x 1.2 + 1,000,000 bytes, beeps and asks whether to cancel (the operation's name in
// the question). True to go on: enough room, or the answer No. Its own failures (a file or a
// drive it cannot measure) count for nothing. A free-space source set for tests answers here
// too.
bool CheckDiskSpaceFor(std::string_view fileList, std::string_view operation);

// ---- hooks with no body ----

// The map views' events and the file import call it; nothing.
void EmptyHook2(const platform::com::Variant& first, const platform::com::Variant& second);
// Whether UnloadOtherForms spares the window: never.
bool KeepFormHook(platform::forms::Form& window);

// ---- module and renderer registration ----

// The upper-case file patterns of the import and export modules RegisterModules entered, run
// together with no separator ("*.DGN*.DWG").
extern std::string ModuleImportFormats, ModuleExportFormats;
// Enters every import and export module of [MODULES] (a key holding IMPORT or EXPORT in any
// case; the value's part before "," names the module) in the file dialogs' filter lists,
// with the file formats the module registry gives it.
void RegisterModules();
// For every [MODULES] key holding "Renderer" (so written) whose module the component record
// holds: the standard renderer added to the view's renderers, once per key.
void RegisterExternalRenderers(const platform::com::Late& view);
// The names of every style of every renderer of the main window's view, in order, Separator
// between; empty without a main view.
std::string GetRendererStyles();

// ---- the gazetteer build the set-up dialog hands to the main window ----

// The folder of the build files (no trailing separator), the file list text (one full path;
// the folder, then each name as a blank and the name in double quotes; or "*" and the
// files' extension for every such file of the folder) and the number of files shown.
extern std::string GazBuildPath;
extern std::string GazBuildFiles;
extern double GazBuildFileCount;

// ---- enquiry-form tracking: a layer's attribute table and the area calculator ----

// The attribute table of the feature's layer: its PerLayer form's FormNames TableName in the
// forms database; "" when the layer or its form has no row.
std::string GetLayerAttribTable(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID);
// "Refresh" to the area calculator while it is loaded.
void RefreshCalcArea();

// ---- symbols and dimensions at taps ----

// The feature a form is to work on: set by the caller, which writes "Target" into the form's
// Signal and clears it afterwards.
extern platform::com::Late TargetFeature;
// The form that opened the text editor (the main window or a text enquiry); set before it
// writes its word, cleared when the editor unloads.
extern platform::forms::Form* TextEditorOpener;
// A symbol button's tag ("Create Symbol:" and the entry; the caller's text loses the prefix):
// the symbol at every tap ([General] MultiSymbolCreate "1"), or at the single one; a station
// or the laser handed to the instrument services, the built-in kinds SKETCH, PHOTO and IMAGE
// their layer and form; a named layer made when missing and used for the new symbols only.
void CreateSymbolAtTaps(std::string& entry);
// The dimension the document builds from the taps, handed to the dimension window in
// TargetDimension and shown there as its enquiry form; none is error -21. The taps and
// TargetDimension are cleared either way.
void CreateDimensionFromTaps(std::int16_t mode);
// Every dimension in the main view's extent but the back-sights' deleted in one undo step.
void DeleteDimensionsInView();

// ---- instrument symbols and the laser position ----

// Station symbols in area 1 on the Stations layer, one at the newest tap (1) or one at every
// tap, in one undo group; the area, the default layer and the group are put back on every path.
void CreateStationsAtTaps(std::int32_t& taps);
// The laser symbol (the first of area 1's Lasers layer not deleted, else a new one) moved to
// the newest tap in one undo step, the laser extension told before and after.
void PositionLaser();
// A symbol of the kind: a station or the laser (at (X, Y) unless either is -1, else at the
// newest tap) or any other shape on the layer of its kind.
void CreateInstrumentSymbol(const std::string& kind, double scaleX, double scaleY, double rotation, double x,
                            double y);
// A symbol at every tap (stations and the laser as above, then 0); the document's result code.
std::int32_t CreateSymbols(const std::string& shapeName, double scaleX, double scaleY, double rotation);
// The feature is one of the laser's two bilateration dimensions (LaserBilat's first row; an
// empty table raises).
bool FindLaserBilat(std::int32_t areaID, std::int32_t featureID);
// Before an undo: false in a read-only document; the laser extension unloaded when the last
// transaction set the laser position.
bool UnloadLaserInterface();
// Waits the milliseconds on the tick clock, letting the windows' events run meanwhile.
void DelayMs(std::int32_t ms);


// ---- tolerance display ----

// The user's answer of the tolerance window: set when it closes (accepted or not), read by
// the checks after ShowTolerance.
extern bool ToleranceAccepted;
// The last instrument check, as an extension reports it for the dimension's checks card (its
// word "UPDATE CHECK VALUES"): the error in millimetres and the side of the point (0 left,
// 1 right, 2 in line). Nothing in the program sets them.
extern double CheckError;
extern std::int16_t CheckSide;
// Lets pending events run, makes the dimension window (loaded when need be) aForm, or the
// main window for the checks 8, 9 and 12; for check 7 fills the alignment card with the
// measured and the map's length and their difference in metres ("####0.000" in the user's
// format); shows the check's card (none for 0, 11 and from 13 on) in the tolerance window
// modally above the main window, then focuses the active map window when there is one.
void ShowTolerance(std::int32_t& checkID, double measured, double mapDistance);

// ---- data-source activation and restore ----

// The sources named (each a name or an id; the empty text names none) become visible and
// active, every other source inactive, each keeping its enablement and the others their
// visibility; nothing is redrawn. Answers every source's earlier state in the document's
// order, "id|active|visible" with "1" or "0", ";" between. An unknown name raises.
std::string ActivateDataSources(const platform::com::Variant& first, const platform::com::Variant& second,
                                const platform::com::Variant& third);
std::string ActivateDataSource(const platform::com::Variant& source);
// Puts each source of the states text back (enablement kept, nothing redrawn); the text is
// empty afterwards. An unknown id, or one that is no number, raises, the sources before it
// restored already.
void RestoreDataSourceStates(std::string& states);


// ---- the edition's services: the cross-hair, the book sheet, the viewers, the detail sheets ----

// The serial of the cross-hair marker, 0 until the first PlaceCrossHairMark makes it; it is
// moved afterwards and never removed.
extern std::int32_t CrossHairMarkSerial;
// The position (view pixels, rounded, unless inMapUnits; then as given) becomes the stored
// position and the cross-hair marker ("CrossHair") moves there. Lets ActiveMapView go.
void PlaceCrossHairMark(double x, double y, bool inMapUnits);
// "Book: " and the position's 6-character grid reference, " Sheet: " and the two sheet
// numbers (the 100 m column and row inside the book's kilometre square), " Grid Ref: " and
// the 12-character reference.
std::string FormatBookSheet(double x, double y);
// The [Documents] DocumentViewer started (maximised) on the MasterDocument, the two paths as
// two arguments, then a second's pause with events running; a missing setting or file, or a
// start that fails, is told instead.
void ViewDocuments();
// Adds the detail sheets at the stored position, in the order of the areas there: the areas
// (area 1 aside) of the sources whose group is exactly "DS" and the current group in capitals.
void CollectDetailSheets(std::vector<clsDetailSheet>& sheets);
// The sheets at the stored position, the first one Visible, in a new detail-sheet window
// shown above the main window; no sheet: nothing at all.
void OpenDetailSheets();
// Tests put a recorder here in place of the window.
extern std::function<void(std::vector<clsDetailSheet>&)> DetailSheetWindowOpener;
// The plot viewer: [Printing] Pageshow, by default PAGESHOW.EXE in the databases folder
// (found whatever its case).
std::string PageshowPath();
// Starts the plot viewer (normal window, not waited for) with the arguments, each one whole;
// no path set: nothing; no such file, or a start that fails, is told.
void LaunchPageshow(const std::vector<std::string>& arguments);
// The plot viewer's file exists; any failure answers false.
bool PageshowExists();

// ---- detail sheets ----

// The program's command flag: the state a tool command last came with (1 a pressed button).
extern std::int16_t aCmdFlag;

// The text insertion point in map units: the text create window places a new text there.
inline double TextInsertionX = 0;
inline double TextInsertionY = 0;

// ---- colour palette ----

// The control whose BackColor the colour palette edits; its opener sets it before the show.
inline platform::forms::Object* ColourTarget = nullptr;

}  // namespace TREVAST_MODULE
