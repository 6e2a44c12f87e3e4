// The main window: the form that acts as the application's main window, its Signal box and
// its map control tvxView, whose document is the open document of the main module while the
// form is loaded. The control's area and feature reports, its undo transactions and its
// renumberings reach the document databases through it; its Edit menu undoes the document's
// last step.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "vanilla/startup/VIEWDRAG_MODULE.h"

namespace panelkit {
class ObToolbar;
class ObToolbarManager;
}

namespace platform::dao {
class Database;
class Recordset;
}

namespace platform::forms {
template <class C>
class ControlArray;
class ComboBox;
class CommonDialog;
class Label;
class Menu;
class Module;
class Timer;
}

class frmTrevast : public platform::forms::Form {
public:
    explicit frmTrevast(platform::forms::Module& module);

    // The map control (touches the form first).
    platform::forms::HostedControl& tvxView();
    // The map control's view; none without a map control.
    platform::com::Late View();
    // The Edit menu and its Undo item.
    platform::forms::Menu& mnuEdit();
    platform::forms::Menu& mnuEditUndo();
    // File > Connections: the data-source connections dialog, modal above the window.
    platform::forms::Menu& mnuFileConnections();
    void mnuFileConnections_Click();
    // File > Validate: after the user agrees, the engine and the document database are
    // brought back into step.
    platform::forms::Menu& mnuFileValidate();
    void mnuFileValidate_Click();
    // File > Save and File > Checkpoint save the document under the default message (Save on
    // the untitled document is Save As, frmTrevast_FILE.cpp); File > Exit, in any window,
    // asks whether to save first (Cancel stays), then closes the main window.
    platform::forms::Menu& mnuFileSave();
    platform::forms::Menu& mnuFileCheckpoint();
    platform::forms::Menu& mnuFileExit();
    void mnuFileSave_Click();
    void mnuFileCheckpoint_Click();
    void mnuFileExit_Click();

    // Brings a document into the program: at start-up (an empty name) through the start-up
    // choice of restoring the previous session, the auto-save state, reopening the last
    // document or creating a new one; with a name, that document (a new one when it is no
    // document). `mode` tells the road taken (the kOpen bits); on entry kOpenDeleteFirst
    // deletes the state folder's untitled document first. False when no document was opened:
    // a failed opening leaves none attached and the databases closed (initErrorReported
    // set when the user chose to stop); a refused version question leaves it to the caller.
    bool OpenDocument(const std::string& fileName, std::int16_t& mode);
    static constexpr std::int16_t kOpenRestore = 1;
    static constexpr std::int16_t kOpenCheckpoint = 2;
    static constexpr std::int16_t kOpenReopen = 4;
    static constexpr std::int16_t kOpenCreate = 8;
    static constexpr std::int16_t kOpenDeleteFirst = 16;
    // The last opening has told the user why it stopped (or the user stopped it).
    bool initErrorReported = false;
    // The window has its view object; closing the document asks its questions only then.
    inline static bool ViewReady = false;
    // Whether the load opens a document: set for the start's load of the main window alone;
    // any other load (a dialog's owner, a test's window over its own tables) binds the
    // window to its control's document and opens nothing.
    inline static bool OpensAtLoad = false;
    // Whether start-up's load of the main window opens the document (tests of the start-up
    // sequence alone clear it).
    inline static bool OpensAtStart = true;
    // The document file's storage and the engine's internal ones converted when the engine
    // asks for it; False (told) for an unknown storage or a failed conversion.
    bool CheckStorageConversion();
    // A new document's databases: the state folder cleared, the standard databases copied,
    // VERSION.INF written (the databases open once the engine has made the document). False
    // (told) on a failure.
    bool InitStandardDatabases();
    // An opened or restored document's databases opened; False on any error.
    bool ReopenDocumentDatabases();
    // Runs the loop until the map control has nothing left to paint, and a few turns more
    // (posted work may invalidate again): what it shows is then completely painted.
    void WaitForPaint();
    // What the main window says when its load fails, before the program ends.
    static constexpr const char* kLoadFailure = "Initialisation failure. Closing down.";

    // The map control's class, made by its program name.
    static constexpr const char16_t* kMapControlProgID = u"OrbelView.OrbelView.1";
    // A new instance of the map control; none when its class is not registered. The detail
    // sheets make theirs the same way.
    static platform::com::Ptr<platform::com::IUnknown> NewMapControl();
    // The area report codes the relay tells apart.
    static constexpr std::int32_t kAreaCreated = 0x20002;
    static constexpr std::int32_t kAreaRemoved = 0x20003;
    // The feature report codes the relay acts on.
    static constexpr std::int32_t kFeatureCreated = 0x60001;
    static constexpr std::int32_t kFeatureFreePending = 0x60002;
    static constexpr std::int32_t kFeatureCreatedByUndo = 0x60014;
    static constexpr std::int32_t kFeatureFreePendingByUndo = 0x60015;
    static constexpr std::int32_t kFeatureChangedByUndo = 0x60016;
    // The engine's transaction reports: the outermost one ended (or an undo finished, or the
    // history was cleared), one began, an undo started.
    static constexpr std::int32_t kUndoEnded = 0x110001;
    static constexpr std::int32_t kUndoBegun = 0x110002;
    static constexpr std::int32_t kUndoStarted = 0x110003;

    // The area report as the window handles it: a new area is checked and set up (the id
    // goes back as 0 when it may not be made); a removed one loses its records and its
    // attribute rows, and the writable region is set again; the new-area report that follows
    // the system area's removal is its unload report, passed over with the id unchanged;
    // kAreaOpened opens the area's table; other reports do nothing.
    void tvxView_UpdateArea(std::int32_t& updateInfo, std::string& areaName, std::int32_t& areaID);
    // A feature report: a created feature gets its row and is marked new, one the engine frees
    // loses its records (a dimension's window told "FreePending"), one an undo frees is let go
    // by its forms and extensions; a moved point, a change, a move and a cut at an area's edge
    // reach the hooks (all but the cut keeping a text's row too), a change by an undo tells
    // the windows and the area calculator, a dimension's change its window ("Refresh");
    // annotations are not the window's business.
    void tvxView_UpdateFeature(std::int32_t& updateInfo, std::int32_t& lpFeature, std::int32_t& lpParent,
                               std::int32_t& pointIndex);
    // The journal follows the engine's transactions; the Undo item is renewed at their end.
    void tvxView_NewUndo(std::int32_t& code, std::int32_t& lpUndoManager);
    // One of the program's entries handed back while the engine undoes.
    void tvxView_Undo(std::int32_t& tag, std::string& undoInfo);
    // The feature's rows follow its new ids.
    void tvxView_RenumberFeature(std::int32_t& lpFeature, std::int32_t& oldAreaID, std::int32_t& oldFeatureID);
    // The Edit menu's Undo item names the document's last step and the View menu's the
    // view's ("Undo ^1"), each enabled when there is one; the UNDO buttons follow either.
    void RefreshUndoItems();
    // The outcome of the last new-area report: its id came back above 0.
    bool AreaReportOK = false;
    // The engine's request for a feature's record of an attribute while it exports (the
    // strings list reached through the view): the layer record, or every layer's row for the
    // feature id 0x7FFFFFFF. A name of "?" alone asks which attribute is kept and comes
    // back as "?LAYERS"; "?LAYERS" comes back as "?".
    void tvxView_AttrRecordRead(std::string& attName, std::int32_t& lpFieldsList, std::int32_t& featureID);
    // A record the engine read for a feature while it imports or builds the gazetteer
    // (frmTrevast_ATTR.cpp): LAYERS (a definition for the feature id 0x7FFFFFFF, else the
    // feature's layer, through the DGN element mapping under [DGN] CreateFrammeLayers),
    // FREE-ENDS, NTF, GAZETTEER, DGN_LINKAGE, FRAMME_LINKAGE, DGN_TAGSET and DGN_TAGRECORD;
    // other names do nothing. The DGN records may replace the feature id.
    void tvxView_AttrRecord(std::string& attName, std::string& fields, std::int32_t& featureID);
    // The last layer word the Signal box took ("NewCurrentLayer" or "RefreshLayers"); the
    // toolbars' layer lists follow it.
    std::string LayerSignal;

    // The job scheduler's timer: at its tick the next due job leaves the table (a periodic
    // one moves on) and runs by its kind, then the timer is armed for the one after.
    platform::forms::Timer& tmrSchedJob();
    void tmrSchedJob_Timer();
    // The job runner (frmTrevast_JOBS.cpp): the paging panels cleared (5), the gazetteer set-up
    // (6), the auto-save check (skipped while a drag is under way), the quick and full
    // auto-saves, the next file of an import batch and the demand-load set-up; a kind it does
    // not know does nothing.
    void RunScheduledJob(std::int16_t kind);

    // ---- the map window's views: floating views, the active view, the colour schemes ----
    // Every instance but the registered main window is a floating view: its load binds its
    // view to the open document and sets it up (no document is opened), its unload hands the
    // mark to the main window and leaves the document and the main window as they are.
    bool IsFloatingView() const;
    // The View menu: "&Sub View  F" opens a floating view of this window's view, "Show
    // Rotation Point" shows or hides the main view's rotation point (its mark shows it), and
    // the "&Colour Scheme" items choose the view's property set (100, 3, 102), the one
    // chosen marked.
    platform::forms::Menu& mnuView();
    platform::forms::Menu& mnuViewFloatingview();
    platform::forms::Menu& mnuViewShowRP();
    platform::forms::Menu& mnuViewAttrib();
    platform::forms::Menu& mnuViewAttribByLayer();
    platform::forms::Menu& mnuViewAttribDateRange();
    platform::forms::Menu& mnuViewAttribDeletions();
    // The Options, Tools, Taps and Trace menus (the Options entries without commands yet); a
    // floating view has no Options or Trace menu.
    platform::forms::Menu& mnuOptions();
    platform::forms::Menu& mnuTools();
    platform::forms::Menu& mnuTaps();
    platform::forms::Menu& mnuTrace();
    // The status panel "Scale": the view's scale as "1:^1", its zoom as a whole number.
    platform::forms::Label& ScalePanel();
    void ShowScale();
    // The colour-scheme item of the property set gets the mark, the other two lose it (all
    // three for a set that is none of theirs).
    void CheckColouringItems(std::int32_t propertySet);
    // The items of "&Tools" enabled while features are selected, those of "Ta&ps" while
    // there are taps, greyed otherwise.
    void EnableSelectionMenus();
    // The keyboard focus to the map control's own window (5 while it cannot take it).
    void FocusMap();
    // The map's single-key commands (frmTrevast_KEYS.cpp), taken in capitals: the read-only
    // document beeps for the editing keys, a key outside the table beeps, a key whose mode
    // condition fails does nothing. F opens a floating view of the point under the pointer.
    void tvxView_KeyPress(std::int16_t& keyAscii);
    // The map got the focus: this window becomes the active view and shows its scale.
    void tvxView_GotFocus();
    // The all-purpose marquee for the client: the client is kept and the marquee tool
    // ("ALLUSEMARQUEE") switched on or off.
    void SetAllPurposeMarquee(bool enable, const platform::com::Late& client);
    platform::com::Late MarqueeClient;
    // The program-wide tool mode the marquee tools set (0 none; 6/7 selection, 11/12 zoom,
    // 14/15 copy view, 16/17 all-purpose, dragged or armed); the tool words set the map
    // views' cursor from it.
    inline static std::int16_t DragMode = 0;
    static constexpr std::int16_t kAllPurposeMarqueeArmed = 17;
    // File > "&Read-Only": checked while the document is read-only, enabled while no reason but
    // the user's holds; a click switches the user's reason over.
    platform::forms::Menu& mnuFileReadonly();
    void mnuFileReadonly_Click();

    // ---- the Taps menu ----
    // The commands on the document's taps. Most hand the document's status to the standard
    // error report, which shows its text when it is not 0 (the taps stay for another try) and
    // clears the taps on 0; the toolbar's buttons call the same handlers.
    void mnuTapsClear_Click();
    void mnuTapsClearLast_Click();
    void mnuTapsSelAdd_Click();
    void mnuTapsSelReplace_Click();
    void mnuTapsSelDeselect_Click();
    void mnuTapsSelToggle_Click();
    void mnuTapsJoin_Click();
    void mnuTapsCurve_Click();
    void mnuTapsDimension_Click();
    void mnuTapsAddText_Click();
    void mnuTapsAddSymbols_Click();
    void mnuTapsToArc_Click();
    // The circles repaint the map after the report, whatever it said.
    void mnuTapsToCircle3Pt_Click();
    void mnuTapsToCircleCC_Click();
    void mnuTapsToCircleCR_Click();
    void mnuTapsPolygonCreatePolygon_Click();
    void mnuTapsPolygonConvertPolygon_Click();
    void mnuTapsPolygonCreateHole_Click();
    void mnuTapsPolygonCreateIsland_Click();
    void mnuTapsPolygonDeleteHole_Click();
    void mnuTapsPolygonOperationUnion_Click();
    void mnuTapsPolygonOperationSubtract_Click();
    void mnuTapsPolygonOperationIntersect_Click();
    void mnuTapsPolygonOperationXOR_Click();
    // The taps go into the tapped feature as vertices; the taps stay and nothing is told.
    void mnuTapsInsertPoints_Click();
    void mnuTapsJutRecess_Click();
    void mnuTapsInsertPolyline_Click();
    void mnuTapsInsertCurve_Click();
    void mnuTapsJoinMerge_Click();
    void mnuTapsCurveMerge_Click();
    // The merges set the document's merge style (link 0, move 1, average 2; converting 3).
    void mnuTapsMergeLink_Click();
    void mnuTapsMergeAvg_Click();
    void mnuTapsMergeMove_Click();
    void mnuTapsIntersect_Click();
    void mnuTapsTrisect_Click();
    // Two taps or more: the line extended or cut back inside one undo group (tag -8), which a
    // failed attempt aborts, so nothing half done stays to undo.
    void mnuTapsExtendCutback_Click();
    void mnuTapsDeletePoints_Click();
    void mnuTapsSplitatnode_Click();
    void mnuTapsDeletepart_Click();
    void mnuTapsAdjustBackdrop_Click();
    void mnuTapsReflectselection_Click();
    void mnuTapsSketch_Click();
    void mnuTapsImage_Click();
    // CAPTURE only, with a tap: a "Photo" symbol at the taps on the camera layer, which then
    // becomes the target feature.
    void mnuTapsPhoto_Click();
    void mnuTapsCreateSymbols_Click();
    // The undo tag of Extend/Cutback's group.
    static constexpr std::int32_t kExtendCutbackUndoTag = -8;
    // The program-wide ink mode of pen input: 0 none, 1 annotate (ink becomes polylines),
    // 2 lasso (ink becomes a selection lasso).
    inline static std::int16_t InkMode = 0;

private:
    void createTapsControls();

public:
    // ---- the window's life: its fields, its events ----
    // From the start to the end of the load.
    bool loading = false;
    // Set by the load; the main window's first activation clears it.
    bool firstActivation = false;
    // Cleared at the end of the load; the main window's first zoom sets it.
    bool firstZoomSeen = false;
    // The locale check's message, after which the program ends.
    static constexpr const char* kLocaleProblem =
        "Warning: Current Windows number and currency format settings may result in incorrect behaviour of "
        "OrbelGIS. You should make sure that the 'thousand separator' and 'decimal separator' characters for "
        "currency formatting match those for number formatting.";
    // The locale's number and currency formats use different separators (a currency
    // separator the locale does not define differs from none).
    static bool LocaleSeparatorsDiffer();
    // The window placed as [MainView] left it: maximised for WinState 2, else its Left, Top,
    // Width and Height where they are numbers (a size not above an eighth of the screen's is
    // passed over), then kept wholly on the screen.
    void RestoreWindowState();

    // ---- closing ----
    // The window's own caption, which it takes again once its document is let go.
    static constexpr const char* kTitle = "Orbel GIS";
    // Asks whether to save (when the view is ready), saves or keeps the working state as
    // [General] AutoSaveOnExit and ExitSaveType say, and lets the document go. True when it
    // is let go or none was open; false when the user cancelled (the closing flag cleared).
    bool CloseDocument(bool exiting);
    // [MainView] WinState (0 or 2; a minimised window made normal first), Left, Top, Width
    // and Height in twips.
    void SaveWindowState();
    // Tells the data-source registration program this run started to end (message 1057).
    void KillDsEnrol();
    // The document is the state folder's untitled.qdf (compared in lower case).
    static bool IsUntitledDocument();
    // The File menu's Save As; true when the document was saved under a name.
    bool FileSaveAs();
    // EXTERNAL.SIG of the state folder deleted and POSSIBLE.SIG, when there, renamed to it.
    static void PromoteExternalSig();
    // The check mark on the colouring item given, off the other two.
    void CheckColouringItem(platform::forms::Menu& item);

    // ---- the menu tree and the recent documents ----
    // A menu of the window by its name is MenuEntry's; these are the arrays and the entries
    // other units fill.
    platform::forms::Menu& mnuFileMRU(std::int16_t index);
    bool mnuFileMRUExists(std::int16_t index);
    // The recent documents: [General] MRUListSize entries of mnuFileMRU ("&1 " and the
    // path), kept in [MRU] File0 onwards; item 0 stands for the open document. The list is
    // built once, while the main window loads, and never with a fixed document.
    void LoadMRU(platform::forms::Form& form);
    // The path to the head of the list (the same path exactly, else the last entry falls
    // off), item 0 hidden, [MRU] written.
    void AddToMRU(const std::string& path);
    // The gaps closed, the entries renumbered, [MRU] written.
    void CompactMRU();
    // The entry of that path emptied and hidden, its [MRU] key emptied.
    void RemoveFromMRU(const std::string& path);
    // The system area's Areas row gets the time of its first opening when it has none (an
    // undo-aware edit); no row, nothing.
    void StampSystemAreaCreated();
    // The number of entries, read by LoadMRU (0 until then).
    std::int16_t MRUListSize = 0;
    // The path an entry of the list holds ("" for none).
    std::string MRUPath(std::int16_t index);

protected:
    void createControls() override;
    void Form_Load() override;
    // The main window's first activation: the decision scale of the current source and the
    // group buttons at the start position, then the "Map" source's decision scale.
    void Form_Activate() override;
    // A window moved since its last layout lays out again (never from within that layout).
    void Form_Paint() override;
    void Form_Unload(std::int16_t& cancel) override;
    // The window kept at least 200 by 150 pixels; the map fills what the bars leave above the
    // status row (the scale and count panels), its border outside the client area; a
    // map area under 100 pixels wide or high grows the window by what it lacks.
    void Form_Resize() override;
    // A key typed while the window has the focus acts as one typed on the map.
    void Form_KeyPress(std::int16_t& keyAscii) override;

private:
    // Every menu of the window, in the order it shows.
    void createMenus();
    void SetMRUItem(std::int16_t index, const std::string& path, bool visible);
    void WriteMRU();
    platform::forms::ControlArray<platform::forms::Menu>* mnuFileMRU_ = nullptr;
    bool painting_ = false;

public:
    // The relay of the map control's events by name: each reaches its typed handler with its
    // arguments, and what the handler answers goes back into them in their own types.
    void tvxView_ObjectEvent(const std::string& name, std::vector<platform::com::Variant>& args);

private:

    // The start-up choice: the options prepared from the document [MRU] File0 names and the
    // states the engine can restore, asked until a road is confirmed; `name` and `mode` the
    // road. False when the start ends here (EXIT, or a state of another document not to be
    // given up).
    bool AskStartupChoice(std::string& name, std::int16_t& mode, bool fixed, const std::string& configured,
                          bool& readOnlyChosen, std::string& checkpointOwner);
    // A failed opening: no document attached, the engine's released, the databases closed.
    void OpenDocumentCleanUp();
    void OpenDatabasesStep();
    // The view shows the whole of the open document's extent, centred.
    void ShowWholeDocument();
    // The engine object behind a number of the control's events; none for 0.
    platform::com::Late EventObject(std::int32_t lp);
    void mnuEditUndo_Click();

    platform::forms::HostedControl* tvxView_ = nullptr;
    platform::forms::Menu* mnuEdit_ = nullptr;
    platform::forms::Menu* mnuEditUndo_ = nullptr;
    platform::forms::Menu* mnuFile_ = nullptr;
    platform::forms::Menu* mnuFileConnections_ = nullptr;
    platform::forms::Menu* mnuFileValidate_ = nullptr;
    platform::forms::Menu* mnuFileSave_ = nullptr;
    platform::forms::Menu* mnuFileCheckpoint_ = nullptr;
    platform::forms::Menu* mnuFileExit_ = nullptr;
    platform::forms::Timer* tmrSchedJob_ = nullptr;

public:
    // File > Current Area: the current area's window, loaded when needed, shown above the
    // main window (not modal).
    platform::forms::Menu& mnuFileCurrentArea();
    void mnuFileCurrentArea_Click();

    // File > Unload: UnloadAreas, then the window repainted.
    platform::forms::Menu& mnuFileUnload();
    void mnuFileUnload_Click();

private:
    platform::forms::Menu* mnuFileCurrentArea_ = nullptr;
    platform::forms::Menu* mnuFileUnload_ = nullptr;
    // The map window's views (see above).
    void createViewControls();
    void LoadFloatingView();
    void UnloadFloatingView();
    // The Signal box's word as written and in capitals; the words' own actions.
    void RunSignalWord(const std::string& text, const std::string& word);
    void SignalZoomToLastLoaded();
    void SignalReadOnly();
    void SignalUpdateSel();
    void SignalMarquee();
    void SignalToolsMenu();
    void SignalEditMenu();
    void SignalTapsPolygon();
    void SignalTapsMenu();
    void SignalDataMode(const std::string& mode);
    void SelectColourScheme(std::int32_t propertySet);
    platform::forms::Menu* mnuView_ = nullptr;
    platform::forms::Menu* mnuViewFloatingview_ = nullptr;
    platform::forms::Menu* mnuViewShowRP_ = nullptr;
    platform::forms::Menu* mnuViewAttrib_ = nullptr;
    platform::forms::Menu* mnuViewAttribByLayer_ = nullptr;
    platform::forms::Menu* mnuViewAttribDateRange_ = nullptr;
    platform::forms::Menu* mnuViewAttribDeletions_ = nullptr;
    platform::forms::Menu* mnuOptions_ = nullptr;
    platform::forms::Menu* mnuTools_ = nullptr;
    platform::forms::Menu* mnuTaps_ = nullptr;
    platform::forms::Menu* mnuTrace_ = nullptr;
    platform::forms::Label* ScalePanel_ = nullptr;
    // Loaded while another window was the registered main window.
    bool floating_ = false;
    platform::forms::Menu* mnuFileReadonly_ = nullptr;

public:
    // The engine's system area, the one it reports unloaded twice.
    static constexpr std::int32_t kSystemAreaID = 1;
    // The last area report was the system area's removal.
    bool SystemAreaRemoved = false;

    // The engine assigns a new feature: outside imports HookAssignFeature chooses its area
    // (the current one for the user's own features) and grows that area's sheet; an import's
    // features go where the engine puts them.
    void tvxView_AssignFeature(std::int32_t& lpAreasList, std::int32_t& lpFeature, std::int32_t& lpParent);
    // A transformed feature: its text row and windows follow (OnFeatureChanged), its row is
    // marked modified and its area grows its sheet to enclose it (HookFeatureTransformed).
    void tvxView_FeatureTransformed(std::int32_t& lpFeature);
    // The engine's class of dimensions.
    static constexpr std::int32_t kDimensionClassID = 0x290000;

    // ---- the taps and the selection ----
    // The status panels "SelCount" and "TapCount", right of the scale.
    platform::forms::Label& SelCountPanel();
    platform::forms::Label& TapCountPanel();
    // The status panel "TapsDistance", right of the counts: the length of the last taps.
    platform::forms::Label& TapsDistancePanel();
    // The map's taps or its selection changed: the counters and the menus follow; after a
    // change of the taps the area calculator ("REFRESH"), the laser extension ("TAP") and the
    // taps' distance too, after one of the selection the area calculator.
    void tvxView_TapStackChanged(std::int32_t& newCount);
    void tvxView_SelectionChanged(std::int32_t& newCount);
    // The right button on the map: a tap at its pixel while MeasureDistance is on, else the
    // Scale pop-up menu rebuilt and shown at the pointer.
    void tvxView_MouseDown(std::int16_t& button, std::int16_t& shift, float& x, float& y);
    // The release ends a pan or a magnifier move (SelectAtMouseUp) or a marquee (EndMarquee).
    void tvxView_MouseUp(std::int16_t& button, std::int16_t& shift, float& x, float& y);
    // The cursor reply of a tap, with the control's cursor resources for the pan, the drag of
    // the selection and the magnifier's move.
    static constexpr std::int32_t kCursorReply = 111;
    static constexpr std::int32_t kPanCursor = 126;
    static constexpr std::int32_t kDragCursor = 128;
    static constexpr std::int32_t kMagnifierCursor = 129;
    // The drag modes the taps set themselves.
    static constexpr std::int16_t kMagnifierMoving = 9;
    static constexpr std::int16_t kMarqueeCompleted = 13;
    // The next tap only clears this (set when a mouse move started a marquee drag); a
    // right click is being replayed as a tap; a held tap came during the marquee.
    bool SwallowNextTap = false;
    bool RightButtonTap = false;
    bool MarqueeHold = false;
    // A right-button tap opened the magnifier (never cleared by the taps).
    inline static bool MagnifierOpenedByTap = false;
    // A loaded form of the program by its name (none when it is not loaded); asking for a
    // window by its type would load it.
    static platform::forms::Form* LoadedForm(std::string_view formName);
    // The engine's edits of a feature's points, its closing and the boolean operations of
    // polygons: the feature's windows are told, its row follows through the hooks, and the
    // area calculator is refreshed (not for a cycle or a reversal).
    void tvxView_FeaturePointsAdded(std::int32_t& lpFeature, std::int32_t& firstIndex, std::int32_t& count);
    void tvxView_FeaturePointsDeleted(std::int32_t& lpFeature, std::int32_t& firstIndex, std::int32_t& count);
    void tvxView_FeaturePointsMoved(std::int32_t& lpFeature, std::int32_t& firstIndex, std::int32_t& count);
    void tvxView_FeaturePointsCycled(std::int32_t& lpFeature, std::int32_t& shift);
    void tvxView_FeaturePointsReversed(std::int32_t& lpFeature);
    void tvxView_FeaturePointsAddedFrom(std::int32_t& lpFeature, std::int32_t& index, std::int32_t& count,
                                        std::int32_t& lpParent, std::int32_t& fromIndex);
    void tvxView_FeatureClosedFlagChanged(std::int32_t& lpFeature, bool& closed);
    void tvxView_PolygonBooleanOperation(std::int32_t& lpFeature, std::int32_t& operationType,
                                         std::int32_t& lpMinorFragments);
    // An edit the engine refused for protection: one message (exclamation) saying why.
    void tvxView_ProtectionViolation(std::int32_t& code, std::int32_t& lpFeature);
    // The engine asks whether an operation on the features may go on: the hook's answer goes
    // back as the operation.
    void tvxView_Validation(std::int32_t& operation, std::int32_t& lpFeatureList);
    // A measured length against the map's: the hook's verdict, and when it fails the user's
    // answer in the tolerance window.
    void tvxView_ToleranceCheck(std::int32_t& checkID, double& measured, double& mapDistance, bool& ok,
                                bool& accept);
    // The engine's reports and questions ("QueryType=CoreError;File=..;Line=..;Level=..;Message=.."
    // or "QueryType=CoreQuery;Query=.."), answered in the message box's codes: 5 for a report
    // seen or ignored, 2 for cancel, exit and debug, 6 or 7 for a question. A query arriving
    // while one is answered, or of another type, leaves the answer as it came.
    void tvxView_Query(std::string& queryInfo, std::int32_t& queryResult);
    // A table of the document database for the engine, by area id (its feature table) or by
    // name: table-type and read-only, handed back as a recordset's automation face. Another
    // kind of reference leaves `recSet` as it came.
    void tvxView_GetRecordset(const platform::com::Variant& tableRef, platform::com::Variant& recSet);
    // The engine's paging and freeing reports (frmTrevast_JOBS.cpp): the activity picture in
    // the "Activity" panel, "Working..." in the main window's "Msg" and the job that clears
    // both half a second later.
    void ShowPagingActivity(const std::string& text);
    // Set while a query is answered.
    bool QueryAnswering = false;
    // The report codes of the feature reports beyond creation and freeing, and of the area
    // report that opens the area's table.
    static constexpr std::int32_t kFeaturePointMoved = 0x60004;
    static constexpr std::int32_t kFeatureChanged = 0x60007;
    static constexpr std::int32_t kFeatureMoved = 0x60008;
    static constexpr std::int32_t kFeatureCrossEdge = 0x6000D;
    static constexpr std::int32_t kDimensionChanged = 0x290001;
    static constexpr std::int32_t kAreaOpened = 0x20006;
    // The refusals the protection report names.
    static constexpr std::int32_t kLockedFeature = 0x3D0006;
    static constexpr std::int32_t kOutsideWritable = 0x3D0007;
    static constexpr std::int32_t kNoWritableArea = 0x3D0008;

private:
    void createStatusCountPanels();
    // The steps of the tap decision.
    void PressAndHold(const platform::com::Late& view, std::int32_t& count, std::int32_t& x, std::int32_t y);
    void SingleTap(const platform::com::Late& view, std::int32_t x, std::int32_t y);
    void DoubleTap(const platform::com::Late& view, std::int32_t x, std::int32_t y);

public:
    // ---- the file import ----
    // A file dropped on the map is imported as it stands; one that does not come in is told
    // ("Unable to load ^1").
    void tvxView_DropFile(std::string& fileName);

private:
    platform::forms::Label* SelCountPanel_ = nullptr;
    platform::forms::Label* TapCountPanel_ = nullptr;
    platform::forms::Label* TapsDistancePanel_ = nullptr;

public:
    // ---- the import and demand loading ----
    // File > Import: the import dialog until a valid selection (or Cancel), then the batch of
    // the chosen files into the chosen data source; Result -1 when a batch was started, else 0.
    // A typed pattern ("*") becomes the folder and the names that match it; the folder and the
    // format are kept for the next time.
    platform::forms::Menu& mnuFileImport();
    void mnuFileImport_Click();
    void FileImport(std::int32_t& result);
    // File > Import From InBox: the request list's available entries.
    platform::forms::Menu& mnuFileBatchImport();
    void mnuFileBatchImport_Click();
    // File > Demand Load Setup: a file chosen in the open-file dialog set up for demand loading.
    platform::forms::Menu& mnuFileDemandLoadSetup();
    void mnuFileDemandLoadSetup_Click();
    // The hidden DLD menu's Load Files: the demand-load files under the view, refused at or
    // above the scale [General] maxDLDimportscale gives.
    platform::forms::Menu& mnuDLD();
    platform::forms::Menu& mnuDLDLoadFiles();
    void mnuDLDLoadFiles_Click();
    // The window's open-file dialog (the demand-load set-up's).
    platform::forms::CommonDialog& com();
    // The demand-load set-up's job: the prepared file imported quietly to build the layer list,
    // the mapping files written, the current area made current again and the new area
    // unloaded; the outcome is told.
    void RunDemandLoadSetup();
    // The layer mapping files of a demand-load set-up (frmTrevast_JOBS.cpp): fcodes.map,
    // lnames.map and plists.map in the home folder, one line per row of the shared Layers
    // recordset in its order, in the ANSI code page. Every file is made whole in memory and
    // put in place under a temporary name, so a failure leaves each as it was; the failure
    // goes on to the caller (61 for a full disk, 75 otherwise, the database's own), and the
    // mouse pointer is put back on every way out.
    void WriteMappingFiles();
    // A tap on the map (frmTrevast_TAP.cpp), decided by DragMode, Hold and Count: a marquee
    // armed or dragged takes it; a press-and-hold drags the selection or a transformation
    // point, moves the magnifier or arms a pan; a held single tap is a double tap, a held
    // double tap a pan; a single tap sets the magnifier (a replayed right click) or the
    // edition's cross-hair, and broadcasts "TAPS"; a double tap loads the demand-load files
    // under it while the first switch of [General] DLDimports is 1, then cycles the selection
    // mode on its handles or enquires at the point (deleted features too in the deletions
    // colouring); a triple tap clears the feature being edited. A cursor reply comes back as
    // Count kCursorReply with the cursor resource in X.
    void tvxView_Tap(std::int32_t& count, bool& hold, std::int32_t& x, std::int32_t& y);

private:
    void createImportControls();
    platform::forms::Menu* mnuFileImport_ = nullptr;
    platform::forms::Menu* mnuFileBatchImport_ = nullptr;
    platform::forms::Menu* mnuFileDemandLoadSetup_ = nullptr;
    platform::forms::Menu* mnuDLD_ = nullptr;
    platform::forms::Menu* mnuDLDLoadFiles_ = nullptr;
    platform::forms::CommonDialog* com_ = nullptr;

public:
    // ---- the export ----
    // File > Export (FileExport(true, chosen false)): unless the areas are chosen already, the
    // area-saving dialog ("Export...", filter 8, one file per area preset to askFileName);
    // then each selected area to its file: the area's own, or with askFileName the one the
    // save dialog names. NTF and CLIFF take one area a file (asked); the default area's sheet
    // takes the NTF file's name for the export (through the text panel when that is
    // "DEFAULT") and gets its own back afterwards; an NTF export checks the layer codes; a
    // file or files of no bytes that the export wrote are removed as a full disk's. An earlier
    // file stays until the new one replaces it. Cancel ends the export quietly; any other
    // error is told.
    platform::forms::Menu& mnuFileExport();
    void FileExport(bool askFileName, bool& areasChosen);

private:
    void createExportControls();
    platform::forms::Menu* mnuFileExport_ = nullptr;

public:
    // ---- zoom to areas ----
    // View > Zoom to Area(s): the one zoom-to-areas dialog shown above the window.
    platform::forms::Menu& mnuViewZoomToAreas();

private:
    void createZoomToAreasControls();
    platform::forms::Menu* mnuViewZoomToAreas_ = nullptr;

public:
    // ---- the points of interest ----
    // The program's distance-measuring flag (the toolbar's DISTANCEMEASURE); the
    // points-of-interest window sets it while it is open. While it is on a right-button press
    // on the map places a tap.
    inline static bool MeasureDistance = false;
    // View > "Saved Views...": the one points-of-interest window, loaded on first use and
    // shown above this window on each use.
    platform::forms::Menu& mnuViewPOI();
    void mnuViewPOI_Click();

private:
    void createPOIControls();
    platform::forms::Menu* mnuViewPOI_ = nullptr;

public:
    // ---- the customer edition ----
    // The map control's zoom report: the edition's scale limits through the zoom hook (no
    // group key; the zoom-out limit applies).
    void tvxView_Zoomed(double oldZoom, double newZoom);
    // The edition's start, when the main INI file has [Tesmar Startup] Layer: the group
    // (Layer), the stored position (X, Y, "0") and the group shown without zooming, then the
    // view zoomed to Level at the stored position when Level holds a number. Without Layer the
    // program starts as the standard edition: every source as it is, the whole document shown.
    void LoadEditionStart();
    // The Scale pop-up menu: one item of mnuScaleList per entry of the current group's
    // [Tesmar Scales] ("1:^1", a META entry its caption), each keeping its entry as its tag;
    // ScaleListCount items in use. The items' commands come with the Scale menu.
    platform::forms::Menu& mnuScales();
    platform::forms::Menu& mnuScaleList(std::int16_t index);
    std::int16_t ScaleListCount = 0;
    void RebuildScaleList();
    void AddScaleListItem(std::string& entry);

private:
    void createEditionControls();
    platform::forms::Menu* mnuScales_ = nullptr;
    platform::forms::ControlArray<platform::forms::Menu>* mnuScaleList_ = nullptr;

public:
    // ---- the edition's services and the plot request ----
    // The status panel "Msg", right of the taps' count: the book sheet under the pointer.
    platform::forms::Label& MsgPanel();
    // The pointer over the map (twips in the control): the book sheet of the map point under
    // it in "Msg".
    void tvxView_MouseMove(std::int16_t& button, std::int16_t& shift, float& x, float& y);
    // File > "&Print...": the print template dialog above the window, not modal; enabled at
    // the load while the plot viewer's program is there.
    platform::forms::Menu& mnuFilePrint();
    void mnuFilePrint_Click();

private:
    void createSheetControls();
    platform::forms::Label* MsgPanel_ = nullptr;
    platform::forms::Menu* mnuFilePrint_ = nullptr;

public:
    // ---- the File menu (frmTrevast_FILE.cpp) ----
    // New: the document closed (Cancel keeps it and the menus), the extensions unloaded, the
    // untitled document (none for a fixed document) created afresh; a failure is told and
    // unloads the window. The menus are off meanwhile.
    void mnuFileNew_Click();
    // Open: a document chosen in the open-file dialog, closed and opened; the dialog's
    // read-only box sets or clears the user's read-only mode.
    void mnuFileOpen_Click();
    // A recent document (not entry 0, the open one) opened as Open does, the read-only mode
    // left as it is; a path no longer there is told.
    void mnuFileMRU_Click(std::int16_t index);
    // Save As: the project manager's when DocSink takes "PM_Realworld"; otherwise the
    // save-as dialog until a name is taken (completed as a new document's name is, then the
    // folder's, the state folder's and the extension's refusals), and the document copied there and saved.
    // The document's own name saves nothing.
    void mnuFileSaveas_Click();
    // The project manager's Save As: DocSink's dialog and name; a name in use by another
    // project is refused in the system's message box.
    void mnuFileQuilSaveAs_Click();
    // Save (and the project manager's): the untitled document runs Save As (the project
    // manager's), any other is saved.
    void mnuFileQuilSave_Click();
    // The project manager's Projects and Export entries: events to DocSink.
    void mnuFileQuilManage_Click();
    void mnuFileQuilExport_Click();
    // Import Folder: the import without the GPS word.
    void mnuFileImportDirectory_Click();
    // The survey log export, the IO box export list and request list above the window.
    void mnuFileExportStationLog_Click();
    void mnuFileIoboxExport_Click();
    void mnuFileEditRequestList_Click();
    // The IO box program of the databases folder started ("iobox.exe", else "iobox"); told
    // when it cannot start.
    void mnuFileLaunchIOBox_Click();
    // The gazetteer dialog on its build page, above the window.
    void mnuFileBuildGazetteer_Click();
    // Save Layers: an empty hook.
    void mnuFileSaveLayers_Click();
    // The printer set-up of the window's common dialog.
    void mnuFilePrintsetup_Click();
    // The folder of a Save As name; a drive letter and its colon get a separator.
    static std::string SaveAsFolder(const std::string& name);

    // Checks, closes and opens the chosen document; false when it was not opened (told, or
    // the close cancelled). A failed opening unloads the window. The application object's
    // OpenFile opens through it too.
    bool OpenChosenDocument(const std::string& file);

private:
    void createFileControls();
    // Any document of that name deleted, the document copied there and named so, the caption,
    // the recent documents and a save.
    void SaveDocumentAs(const std::string& name);

public:
    // ---- the window's services: menus, the click-select, the create/edit forms ----
    // The File menu; the GPS and Help menus (the last two of the nine top-level menus).
    platform::forms::Menu& mnuFile();
    platform::forms::Menu& mnuGPS();
    platform::forms::Menu& mnuHelp();
    // Hides the entry; a failure (the last visible entry of a menu) is passed over.
    static void HideMenuEntry(platform::forms::Menu& entry);
    // Hides every menu entry of the window.
    void HideAllMenus();
    // Whether a top-level entry of the menu bar shows exactly that text, its accelerator "&"
    // included (each read into 100 characters).
    bool TopMenuExists(const std::string& caption);
    // The map's mouse-up: DragMode cleared; a pointer still within the drag tolerances of the
    // tap point is a click, which selects at the tap point (nothing hit: the selection cleared)
    // and paints.
    void SelectAtMouseUp();
    // The create/edit forms shown above the main window with their word; the owner is the
    // window they then work for.
    void ShowSymbolCreate(platform::forms::Form& owner);
    void ShowTextCreate(platform::forms::Form& owner, bool oneShot);
    void ShowTextEdit(platform::forms::Form& owner);
    // The one text within six pixels of the map point becomes the target, blinks and is
    // handed to the text editor ("Edit"); none or several open nothing.
    void EditTextAt(double x, double y);
    inline static platform::forms::Form* TextFormOwner = nullptr;
    inline static platform::forms::Form* SymbolFormOwner = nullptr;
    // DragMode 0 and the pen-mode flag cleared; the arguments are not read.
    static void ResetPointerModes(const platform::com::Variant& a, const platform::com::Variant& b);
    static bool OptionsExtensionAvailable();
    // The layer named by the rulebase feature code found last (LastRBFSC), made when missing,
    // and its PerLayer row (the name as its form) when the forms database lacks one.
    std::int32_t GetLayerForRBFSC();
    inline static std::int32_t LastRBFSC = -1;
    // False at the first selected feature on a locked layer (told when `showMessage`); True
    // for an empty selection or none.
    bool ModifySelectionOK(bool showMessage);
    // Whether pen input drives the view (program-wide).
    inline static bool PenModeFlag = false;
    // The click tolerances in pixels and the last tap's point in the control's pixels.
    std::int16_t dragToleranceX = 5;
    std::int16_t dragToleranceY = 4;
    std::int32_t TapX = 0;
    std::int32_t TapY = 0;

    // ---- the window's services: menus off and on, options, separators, checks ----
    // The nine top-level menus disabled (MenusDisabled set) and enabled again.
    void DisableMenus();
    void EnableMenus();
    bool MenusDisabled = false;
    // The Options extension opened on the page (the document marked busy first); nothing
    // when it cannot be had.
    void ShowOptionsPage(const std::string& word);
    // Hides each visible separator that follows another visible one or opens a menu.
    void HideRedundantSeparators();
    // A changed feature: its text record kept (AddTextOnUpdate) and its windows told.
    void OnFeatureChanged(const platform::com::Late& feature);
    // Whether COMPNTS.MDB's Components table (read-only) and the forms database's FormNames
    // hold rows; their errors reach the caller.
    static bool componentsEntryExists();
    static bool attribEntryExists();
    // GPS for the opened document: [Shell Extensions] Gps named, [General] GPS "1" and the
    // extension creatable; INIT sent when enabled.
    void EnableGps();
    // The four character pairs of an eight-character text in reverse order ("1A2B3C4D" to
    // "4D3C2B1A"); on a longer text the first pair is its last two characters and the rest
    // after the eighth stays; error 5 for fewer than eight characters.
    static std::string swapbits(const std::string& text);
    static bool PreOpenCheck();

    // ---- the gazetteer build's table ----
    // The table [Gazetteer] Table of the database [Gazetteer] Database opened for writing,
    // with the names of its text, X and Y fields ([Gazetteer] TextFieldName, XFieldName,
    // YFieldName). False, nothing left open, when it cannot be opened; the error is the
    // caller's to tell (GazetteerOpenError).
    bool OpenGazetteerTable();
    void CloseGazetteerTable();
    bool GazetteerTableOpen() const;
    std::string GazetteerOpenError;
    // One record of a gazetteer build: the text before the first Separator (taken off
    // `fields`), then X and Y in the English format. A text that is only a number is
    // skipped unless AddPureNumerics; `ok` is False then and whenever the row cannot be
    // written (nothing written, nothing shown).
    void AddGazetteerRecord(std::string& fields, bool& ok);

private:
    void createServiceControls();
    platform::forms::Menu* mnuGPS_ = nullptr;
    platform::forms::Menu* mnuHelp_ = nullptr;
    std::shared_ptr<platform::dao::Database> GazetteerDB;
    std::shared_ptr<platform::dao::Recordset> GazetteerRecords;
    std::string GazTextFieldName, GazXFieldName, GazYFieldName;

public:
    // ---- the working modes' menus ----
    // A menu entry of the window by its name (error when there is none).
    platform::forms::Menu& MenuEntry(const std::string& name);
    // The menus of the working mode (OpMode) on this window: the Taps and Tools menus enabled
    // by the taps and the selection; VIEW, REDLINE and QUERY hide their entries, CAPTURE sets
    // the File menu by the fixed document, the trace menu and GPS; "&Print..." kept only
    // with the plot viewer.
    void ApplyModeMenus(bool floatingView);
    // [General] DocumentName names the document the program works on (set by the opening).
    inline static bool FixedDocument = false;

public:
    // The window's place at the end of the last layout.
    double laidOutLeft = 0;
    double laidOutTop = 0;

public:
    // ---- the interface set-up ----
    // After each opening on the main window and at each floating view's load: the pointer
    // settings, the by-layer colouring, the working mode's menus, the Extensions menu from
    // DocSink ("INITUSERINTERFACE"; any answer but 0 hides it), the scale list and the status
    // counts; the main window then refreshes the layers and remaps the palette set-up.
    void InitUserInterface();
    // The Extensions menu and its entries (element 0 the design's, hidden once others come).
    platform::forms::Menu& mnuExtensions();
    platform::forms::Menu& mnuExtFirst(std::int16_t index);
    std::int16_t mnuExtFirstCount();
    void mnuExtFirst_Click(std::int16_t index);
    // The drag-panning bands and speed, and the scale the scale spin will apply (-1 none).
    float autoScrollBandX = 0.15f;
    float autoScrollBandY = 0.1f;
    float autoScrollSpeed = 0.2f;
    std::int32_t PendingSpinScale = -1;

    // ---- the zoom steps, the taps' distance and the last undo ----
    // One step of the scale spin: the pending scale (the view's at the first step) grows or
    // shrinks by the library's spin percentage, by at least one, held within the zoom
    // limits, and is shown in "Scale"; the view is not zoomed.
    void SpinScale(bool down);
    // The view zoomed to the scale (held within the zoom limits) about its centre.
    void ZoomToScale(float scale);
    void ZoomInAt(float factor, double x, double y);
    void ZoomOutAt(float factor, double x, double y);
    void ZoomInAtCentre(float factor);
    void ZoomOutAtCentre(float factor);
    // The view fitted to the rectangle (x, y its lower left corner) by its width or its
    // height, whichever binds, the scale snapped but not clamped; ZOOMIN and ZOOMOUT follow
    // the limits. An empty rectangle does nothing.
    void ZoomToRectangle(double x, double y, double width, double height);
    // "Dist: ^1" and the unit's short name: the length of the last TapDistanceCount taps in
    // the user's distance unit, in the form's "TapsDistance" pane.
    void ShowTapsDistance(platform::forms::Form* form);
    // The more recent of the document's and the view's last steps is undone; the document's
    // only when the laser interface lets it go (the view's otherwise).
    void UndoLast();
    // The View menu's Undo item (none before the menu tree is made).
    platform::forms::Menu* mnuViewUndo();

    // ---- the marquee modes and the drags on the map ----
    // The capture switch: the marquee and the ink modes reset, the word's mode armed when
    // enabled, the word broadcast ("NOCAPTURE" for "ENDCAPTURE"); a call made while it runs
    // is passed over.
    void SetMarqueeMode(const std::string& mode, bool enable);
    // The pointer went down in a marquee mode: the armed mode becomes its drag, the view's
    // pen mode is kept aside, both corners at the pointer.
    void BeginMarqueeDrag();
    // The part of the view between the two map corners (any order) on the clipboard as a
    // bitmap.
    void CopyViewToClipboard(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // The enquiry at the map point under the view position (the point is found; the enquiry
    // form's module that opens the enquiry there is not built yet).
    void EnquireAtViewPoint(std::int32_t x, std::int32_t y, std::int16_t& flags);
    // The drags, called by the map's mouse events by DragMode; the pan and the magnifier go
    // on at each tick of tmrDrag while the left button is down.
    void BeginPanDrag();
    void PanDrag();
    void MagnifierDrag();
    void TrackMarqueeBox();
    void EndMarquee();
    platform::forms::Timer& tmrDrag();
    void tmrDrag_Timer();
    static constexpr std::int32_t kDragTickMs = 16;
    // The pan and magnifier state and the marquee's rubber band of this window's view.
    VIEWDRAG_MODULE::clsViewDrag Drag;
    VIEWDRAG_MODULE::clsRubberBand Band;
    // The view's pen mode while a marquee is dragged.
    std::int16_t SavedPenMode = 0;

private:
    void createInterfaceControls();
    // The DocSink result's menu entries: a top-level one names the menu, the others become
    // its items in order.
    void BuildExtensionsMenu();
    platform::forms::Menu* mnuExtensions_ = nullptr;
    platform::forms::ControlArray<platform::forms::Menu>* mnuExtFirst_ = nullptr;
    void createDragControls();
    platform::forms::Timer* tmrDrag_ = nullptr;
    bool settingMarqueeMode_ = false;
    bool magnifierRunning_ = false;
    // The pointer's position in the map control's client pixels, and the control's size in
    // pixels.
    void PointerInView(std::int32_t& x, std::int32_t& y);
    double ViewPixelsX();
    double ViewPixelsY();

public:
    // ---- the toolbars ----
    // The window's toolbar manager and its toolbars (element 0 the design's), which the
    // toolbar library builds from BARS.INI.
    panelkit::ObToolbarManager& tbmTheToolbarManager();
    platform::forms::ControlArray<panelkit::ObToolbar>& bar();
    // The toolbars of the working mode (a floating view's are the set "SubView"), built while
    // the window loads, with the Toolbars menu listing them; then, at every call, the
    // TAPSCLEARLAST, UNDO and TAPSTRAIL buttons set from the taps, the Undo items and the
    // configuration.
    void SetUpModeToolbars(bool floatingView);
    // The toolbar set of the working mode: "View.MainView", "Redline.MainView",
    // "Query.MainView", "Capture.MainView", "" for any other mode.
    static std::string ModeToolbarSet();
    // The tap-trail option stored in the configuration and written back.
    void SetTapStackTrail(bool on);
    // View > Toolbars, its separator and its list (one item per toolbar of the window).
    platform::forms::Menu& mnuViewToolbars();
    platform::forms::Menu& mnuViewToolbarsSep();
    platform::forms::Menu& mnuViewToolbarsList(std::int16_t index);
    std::int16_t mnuViewToolbarsListCount();
    // The list control of every toolbar entry "CurrentLayer" of the window, in the bars'
    // order.
    std::vector<platform::forms::Object*> CurrentLayerLists();

private:
    void createToolbarControls();
    // The toolbar library set up for the program, with this window's manager, BARS.INI and
    // ORBELGIS.LRT of the databases folder; let go with the window.
    void InitialiseToolbarLibrary();
    void ReleaseToolbarLibrary();
    // "RefreshLayers" and "NewCurrentLayer" for the toolbars' layer lists.
    void LayerListsSignal(const std::string& word);
    platform::forms::Menu* FindMenu(const std::string& name);
    // The client area the docked toolbars leave (the library's layout), in twips; as given
    // without a toolbar library.
    void ToolbarFreeArea(double& left, double& top, double& right, double& bottom);
    panelkit::ObToolbarManager* tbmTheToolbarManager_ = nullptr;
    platform::forms::ControlArray<panelkit::ObToolbar>* bar_ = nullptr;
    platform::forms::Menu* mnuViewToolbars_ = nullptr;
    platform::forms::Menu* mnuViewToolbarsSep_ = nullptr;
    platform::forms::ControlArray<platform::forms::Menu>* mnuViewToolbarsList_ = nullptr;
    bool ownsToolbarLibrary_ = false;

public:
    // ---- the toolbar commands ----
    // A toolbar item's command: the text before the first "|" stays in `tag` (the caller's
    // string is cut), matched in capitals against the window's commands, most of them a menu
    // item's Click; "RW_BUTTON;" tags go to DocSink, "CREATE SYMBOL:" tags make symbols at
    // the taps (or go to the GPS extension), "DLD:" tags select a scale. The map then takes
    // the focus, except for DOCS, GAZETTEER, a DocSink tag, a refused polygon conversion and
    // while a message box is open. Nothing at all while the menus are disabled.
    void RunToolbarCommand(std::string& tag, std::int16_t& buttonDown);
    // The view's magnifier off when it is on, else at the view's centre with the factor of
    // [Tesmar Misc] Magnifier ("2").
    void ToggleMagnifier();
    // USEGPS: symbols placed through the GPS extension switched (refused, the button up, on
    // a read-only document). GPSINPUT: the GPS input switched, its position mark removed
    // when it stops. Both do nothing without GPS.
    void ToggleUseGps();
    void ToggleGpsInput();

    // ---- the toolbar events and the pop-up menus ----
    // The events of the toolbars `bar`: each hands the current button's command to
    // RunToolbarCommand (a click with aCmdFlag, 1 for a push or toggle button now down;
    // Change with "_Change", the spins with "_SpinUp"/"_SpinDown", changed as it stands); a
    // press on no button opens the Toolbar pop-up for that bar.
    void bar_Click(std::int16_t index);
    void bar_Change(std::int16_t index, float value);
    void bar_changed(std::int16_t index, float value);
    void bar_SpinUp(std::int16_t index, float change);
    void bar_SpinDown(std::int16_t index, float change);
    void bar_MouseDown(std::int16_t index, std::int16_t button, std::int16_t shift, float x, float y);
    // The toolbar the Toolbar pop-up is open for; none while it is closed.
    panelkit::ObToolbar* PopupToolbar = nullptr;
    // The Scale pop-up: an entry's scale (a META entry's third field) about the view's centre,
    // then the decision scale of the current group; Centre the decision scale alone; Cancel
    // nothing. An entry that is no number zooms nothing.
    void mnuScaleList_Click(std::int16_t index);
    void mnuScaleCentre_Click();
    // The Toolbar pop-up: the bar docked at an edge (REFORMAT only when its edge changes),
    // floated in a palette, or hidden with its View > Toolbars entry unticked.
    void mnuToolbarDock(const std::string& home);
    void mnuToolbarFloat_Click();
    void mnuToolbarClose_Click();
    // Options > Units: the Options extension on its units page.
    void mnuOptionsUnits_Click();

private:
    void createBarControls();

public:
    // ---- the scheduled jobs (frmTrevast_JOBS.cpp) ----
    // The status row's paging picture: the text ShowPagingActivity writes and job 5 clears.
    platform::forms::Label& ActivityPanel();

private:
    void createJobControls();
    // Job 6: the gazetteer set-up on its configuration page, modal above the main window, then
    // the gazetteer extension reconnected when it is loaded.
    void RunGazetteerConfiguration();
    platform::forms::Label* ActivityPanel_ = nullptr;

public:
    // ---- the Signal box's words (frmTrevast_SIGNAL.cpp) ----
    // The word in capitals, whole, the first equal one of the table run; a text beginning
    // DATAMODE switches the data mode; the box emptied on every way out. Public, so that a
    // recorder put in front of the box's Change can hand the word on.
    void Signal_Change() override;
    // The gazetteer build (frmTrevast_GAZETTEER.cpp): the folder, the file list (a
    // pattern with "*"; the folder, then each name in double quotes, blanks between; or one
    // full path) and the number of files expected. Its messages tell what it did.
    void BuildGazetteer(const std::string& folder, const std::string& fileList, std::int16_t count);
    // Set when a GAZETTEER record was not added: the build stops after the file at hand and
    // further records of the build are passed over.
    bool GazetteerStop = false;

    // ---- keys, gestures and view events on the map (frmTrevast_KEYS.cpp) ----
    // Arrows pan by a fifth of the view (a whole view with a shift state); Delete and
    // Backspace are the key X.
    void tvxView_KeyDown(std::int16_t& keyCode, std::int16_t& shift);
    // Pen gestures in view pixels: 1 and 2 magnify or zoom in and out, 3 edits the text at
    // the point, 4 creates a text; others beep.
    void tvxView_Gesture(std::int16_t& gestureCode, std::int16_t& x, std::int16_t& y);
    // The ink of a stroke, handed to the scribble hook.
    void tvxView_Scribble(std::int32_t& ink);
    void tvxView_Progress(std::int16_t& percent);
    // The magnifier's arithmetic: the magnification it becomes, and whether the limit beeps.
    struct MagnifierStep {
        double magnification;
        bool beep;
    };
    // Switched on: the smaller of the setting and zoom / minimum scale; 1 or less beeps.
    static MagnifierStep MagnifierStart(double setting, double zoom, double minZoomScale);
    // A factor grows by 1.2, a fixed scale shrinks by it, each held at the minimum scale.
    static MagnifierStep MagnifierMore(double m, double zoom, double minZoomScale);
    // The reverse step; a factor of 1 or less, or a fixed scale past the zoom, is off (0).
    static double MagnifierLess(double m, double zoom);
    // The magnifier off, or shown at the map point with [Tesmar Misc] Magnifier (2).
    void ToggleMagnifierAt(double x, double y);
    void MagnifyMore();
    void MagnifyLess();
    bool InMagnifier(std::int32_t px, std::int32_t py);
public:
    // ---- the Edit menu (frmTrevast_EDIT.cpp) ----
    // Delete: the user's delete command on the selection.
    void mnuEditCut_Click();
    void mnuEditDelDim_Click();
    // Delete Object: the compound object the first selected feature belongs to, with its
    // members, in one undo step, and the selection cleared; refused (told) without a
    // selection or when that feature is part of no compound object.
    void mnuEditDelObj_Click();
    // This window's view deselects everything.
    void mnuEditDeselectall_Click();
    // The selection copied 4 pixels of this window's view on (asked first above 99
    // features); a single feature's attribute row copied with it when the user agrees, the
    // copy then given to the new feature. An error is told; what was made stays.
    void mnuEditDuplicate_Click();
    void mnuEditFillStyles_Click();
    void mnuEditSymbolPalette_Click();
    // On a pen computer: the soft keyboard hidden when it shows, else shown, the item's mark
    // following, and "SKBSTATE" broadcast; nothing at all elsewhere.
    void mnuEditSKB_Click();
    // Layer Groups: the layer-group editor, modal above the main window.
    void mnuEditLayerGroups_Click();
    // Save Layer Setup to Startup: after a Yes, the document's colour schemes, layer groups
    // and layers become those of new documents.
    void mnuEditSaveLayerInfoToStartup_Click();

    // ---- the Tools and Trace menus (frmTrevast_TOOLS.cpp) ----
    // The document's commands on the selection, each wired to its item; the toolbar's buttons
    // call the same handlers. Their outcome shows on the map; nothing is told.
    void mnuToolsClose_Click();
    void mnuToolsOpen_Click();
    // The filter level (0 fine, 1 medium, 2 coarse) set and kept, then the selection thinned.
    void mnuToolsFilterFine_Click();
    void mnuToolsFilterMedium_Click();
    void mnuToolsFilterCoarse_Click();
    void mnuToolsClosedrightangles_Click();
    void mnuToolsOpenrightangles_Click();
    void mnuToolsPolyline_Click();
    void mnuToolsCircle_Click();
    void mnuToolsCirculararc_Click();
    // A compound object from the selection while [General] AllowSelectionToCompound is set.
    void mnuToolsSelToComp_Click();
    // Polygons from the selection unless a selected feature is on a locked layer (told).
    void mnuToolsSelToPoly_Click();
    void mnuToolsSelToShape_Click();
    // The selection flipped, refused (told) for a single selected text.
    void mnuToolsFlipV_Click();
    void mnuToolsFlipH_Click();
    // Two or more selected polylines merged, the result made the modification object;
    // refused (told) for fewer features or any other kind.
    void mnuToolsSelMerge_Click();
    // The area calculator shown and refreshed with a selection or three taps; told otherwise.
    void mnuToolsArea_Click();
    void mnuTraceTraceNetwork_Click();
    void mnuTraceClearMarkers_Click();

private:
    void createEditControls();
    void createToolsControls();
    void FlipSelection(bool vertical);

public:
    // ---- the attribute records' vocabulary and the rulebase lookup (frmTrevast_ATTR.cpp) ----
    // The feature code of a DGN link: the area's file (its extension lower-cased) in the DGN
    // file table, then its primary key and the link number in the rulebase tables in order;
    // the first match gives the code (also kept in LastRBFSC, its table in LastRBTable). -1
    // without an area, an external attribute database, a file row or a match, and on any
    // database error (nothing is shown).
    void FindRB_FSC(std::int32_t linkNumber, std::int32_t areaID, std::int32_t& fsc);
    inline static std::string LastRBTable;
    // The area of the last FRAMME_LINKAGE record and its data source's database path.
    std::int32_t FrammeAreaID = 2147483647;  // none yet
    std::string FrammeDBPath;
    // The records that take more than a line, for tvxView_AttrRecord.
    void AttrRecordFreeEnds(const std::string& fields, std::int32_t featureID);
    void AttrRecordFrammeLinkage(const std::string& fields, std::int32_t& featureID);
    // Each failing step is passed over; a tag-set name that names a table of the DGN link's
    // configuration skips the record.
    void AttrRecordDgnTagRecord(const std::string& fields, std::int32_t& featureID);
public:
    // ---- property colouring (frmTrevast_COLOUR.cpp) ----
    // The control's RefreshProp: the list's features get their property of the set filled by
    // the set's routine (100 by layer, 2 flags, 3 time, 102 deletions, 5 the three reference
    // sets); "Colouring Features" shows in the "Msg" panel for a list of 50 or more. One that
    // arrives while a colouring message is open is answered once the message has closed.
    void tvxView_RefreshProp(std::int32_t& propertySet, std::int16_t& sequence, std::int32_t& lpFeatureList);
    // The routines of the sets, over an IMapFeatures collection and the event's sequence.
    void RefreshByLayer(const platform::com::Late& features, std::int16_t sequence);
    void RefreshFlags(const platform::com::Late& features, std::int16_t sequence);
    void RefreshReference(const platform::com::Late& features, std::int16_t sequence);
    void RefreshDeletions(const platform::com::Late& features, std::int16_t sequence);
    void RefreshByDateRange(const platform::com::Late& features, std::int16_t sequence);
    void RefreshByModification(const platform::com::Late& features, std::int16_t sequence);

private:
    struct DeferredRefresh;
    using FeatureObjects = std::vector<platform::com::Late>;
    void RefreshSet(std::int32_t propertySet, const FeatureObjects& features, std::int16_t sequence);
    void RefreshByLayer(const FeatureObjects& features, std::int16_t sequence);
    void RefreshFlags(const FeatureObjects& features, std::int16_t sequence);
    void RefreshReference(const FeatureObjects& features, std::int16_t sequence);
    void RefreshDeletions(const FeatureObjects& features, std::int16_t sequence);
    void RefreshByDateRange(const FeatureObjects& features, std::int16_t sequence);
    void RefreshByModification(const FeatureObjects& features, std::int16_t sequence);
    // A colouring message, with the exclamation icon; RefreshProp waits while it is open.
    void ColouringMessage(const std::string& text);
    bool colouringMessageOpen_ = false;
    std::vector<std::shared_ptr<DeferredRefresh>> deferredRefreshes_;

public:
    // ---- the GPS menu (frmTrevast_GPS.cpp) ----
    // Each entry hands its word to the GPS extension (GPSMessage) while GPS is enabled; none
    // does anything while it is not, but GPS Help.
    void mnuGPSCalibrate_Click();
    void mnuGPSCommTest_Click();
    void mnuGPSCreate_Click();
    void mnuGPSFind_Click();
    void mnuGPSIgnorWarn_Click();
    void mnuGPSInput_Click();
    void mnuGPSMarker_Click();
    void mnuGPSOptions_Click();
    void mnuGPSTransform_Click();
    // Sky Plot switches its own check mark; no word goes out.
    void mnuGPSSkyPlot_Click();
    // GPS input to a file: checked, "CLOSESCRIPT" and the check cleared; unchecked, a name
    // asked for ("Save GPS Input As"), completed to ".gps" (only the file's own dots count),
    // refused in the state folder or with another extension, else the check set and
    // "OPENSCRIPT;" with the name sent.
    void mnuGPSSave_Click();
    // "TIMELINE" when the attribute database's GPSActions holds a row; told otherwise.
    void mnuGPSTimeLine_Click();
    void mnuGPSHelp_Click();
    // The dialog's action run; false when the user cancelled (nothing is said then).
    static bool ShowFileDialog(platform::forms::CommonDialog& dialog, std::int16_t action);
    // Whether the name puts a file in the state folder, which the next opening clears: the
    // state folder with the dialog's file title, or any name in that folder.
    static bool InStateFolder(const std::string& name, const std::string& fileTitle);

    // ---- the Options and Help menus, About, Components (frmTrevast_HELP.cpp) ----
    // Each Options entry opens its page of the Options extension (ShowOptionsPage); Autosave
    // first activates the extension and tells the resources message when that fails.
    void mnuOptionsAutosave_Click();
    void mnuOptionsColour_Click();
    void mnuOptionsComm_Click();
    void mnuOptionsConfiguration_Click();
    void mnuOptionsCopyLast_Click();
    void mnuOptionsDateRange_Click();
    void mnuOptionsExport_Click();
    void mnuOptionsGCSetup_Click();
    void mnuOptionsGeneral_Click();
    void mnuOptionsSelections_Click();
    void mnuOptionsTapStack_Click();
    // The set-attributes dialog above the window while attribute forms are defined; told
    // otherwise.
    void mnuOptionsSetattributes_Click();
    void mnuHelpContents_Click();
    void mnuHelpSearch_Click();
    void mnuHelpLaser_Click();
    // "Refresh" to the free-resources window, shown above the window.
    void mnuHelpFreeResources_Click();
    // The splash window with its OK button, not modal.
    void mnuAboutTrevast_Click();
    // The component list above the window while components are recorded; told otherwise.
    void mnuComponents_Click();
    // The help file of the databases folder opened with the command (3 contents, 261 the
    // search with no key); a missing file is told. No help viewer exists here: a file that
    // is there is told "Help is not available in this version." and kept in HelpRequests.
    void ShowHelpFile(const std::string& fileName, std::int32_t command);
    struct HelpRequest {
        std::string path;
        std::int32_t command = 0;
    };
    inline static std::vector<HelpRequest> HelpRequests;
    static constexpr std::int32_t kHelpContents = 3;
    static constexpr std::int32_t kHelpPartialKey = 0x105;

private:
    void createGpsControls();
    void createHelpControls();
public:
    // ---- the View menu's commands (frmTrevast_VIEW.cpp) ----
    // The zoom items zoom about the view's centre by their factor; Overview only toggles its
    // mark; Force Repaint repaints the map; Theme Control and Annotations show their window
    // above this one; Create New Layer makes a layer the current one; Navigate To does
    // nothing.
    // Undo: the view's last view change undone.
    void mnuViewUndo_Click();
    // Show All: the document's extent; Zoom To Taps: the taps' rectangle, from two taps.
    void mnuViewZoomShowall_Click();
    void mnuViewZoomtotaps_Click();
    // The gazetteer activated and sent "GAZTAB:" with the current data source; the database
    // viewer activated and opened once more. Each says "There are not enough resources ..."
    // when its extension cannot be activated.
    void mnuViewGazetteer_Click();
    void mnuViewDatabase_Click();
    // The layer dialog's "BYLAYER" editor (made the first time) given a new layer-control
    // filter and shown.
    void mnuViewLayercontrol_Click();
    // The toolbar of the item's index shown or hidden as the item's new mark says.
    void mnuViewToolbarsList_Click(std::int16_t index);

private:
    void createViewMenuControls();

public:
    // The one-shot text request that carries a map position (millimetres): the editor places
    // its text there when no tap is on the stack.
    void ShowTextCreateAt(platform::forms::Form& owner, double x, double y);
};
