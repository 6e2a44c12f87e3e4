/*
 * Keeps a list of saved map positions and lets the user create, rename, delete and zoom to them.
 * The grid reads a snapshot through its own data control, while changes go through separate
 * recordsets on the shared attributes database, so each change is followed by RefreshForm to make
 * it visible. ReadSelected copies the current row into the Selected members, which then serve as
 * the key for seeking an entry and as the target for zooming. One marker on the map follows the
 * selection, its serial held in MarkerSerial, where zero means none. Other code steers the window
 * by writing command words into its Signal control.
 */
#include "vanilla/startup/frmPtsOfInterest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "lib/units/UNITS.h"
#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

namespace {

constexpr std::int16_t kCritical = 16;
constexpr std::int16_t kYesNoQuestion = 4 + 32;
constexpr std::int16_t kYes = 6;
constexpr std::int32_t kTagCreate = -63;
constexpr std::int32_t kTagDelete = -74;
constexpr const char* kTable = "InterestPoints";
constexpr const char* kMarkerName = "InterestPoint";
// The cells the window reads: the raw position, the data source and the zoom.
constexpr std::int16_t kColX = 6, kColY = 7, kColLayer = 8, kColZoom = 9;

// Raises an error when no document is open instead of handing back an empty object, so callers
// need no test of their own, only a handler for the error.
Late PoiDocument() {
    if (!TREVAST_MODULE::MapDocument) vb::raise(vb::err::ObjectNotSet);
    return Late(TREVAST_MODULE::MapDocument);
}

// Without a document the count is zero, not an error, so that EnableCreate can simply grey the
// button.
std::int32_t PoiTapCount() {
    if (!TREVAST_MODULE::MapDocument) return 0;
    return vb::CLng(ENGINECALL::Engine([] { return PoiDocument().get("TapCount"); }));
}

dao::Database& PoiDatabase() {
    if (!ATTRMGR_MODULE::AttribsDB) vb::raise(vb::err::ObjectNotSet);
    return *ATTRMGR_MODULE::AttribsDB;
}

// The toolbar function's pressed state on every bar, while the program has a toolbar library.
void PoiFunctionState(const char* function, bool pressed) {
    if (!TREVAST_MODULE::ObctrlsLibrary) return;
    Late(TREVAST_MODULE::ObctrlsLibrary)
        .call("ObSetFunctionState", {Variant::adopt(static_cast<com::IDispatch*>(nullptr)), Variant::from_utf8(function),
                                     Variant(pressed)});
}

// A double as the list shows it and reads it back: a position stored so is found again by
// the values read from the list.
double AsListed(double value) { return vb::CDbl(Variant::from_utf8(vb::CStr(Variant(value)))); }

// A number in the English format, for the query's text.
std::string EnglishNumber(double value) {
    // The shortest text that reads back as the same double takes at most 24 characters, so 32
    // always suffice and the result code needs no test. to_chars ignores the locale: a decimal
    // comma in the SQL text would split the expression in two. It writes no terminating null,
    // hence the string is built from both ends.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The undo group of one operation on the document's undo manager; the destructor ends a
// group that a failure left open (abandoned first where the manager can), so that the next
// operation never joins it.
class PoiUndoGroup {
public:
    // The undo object is fetched once and kept, so that end() and the destructor reach the manager
    // on which the group was begun, even if the current document has changed since.
    explicit PoiUndoGroup(std::int32_t tag) {
        undo_ = ENGINECALL::Engine([] { return Late(PoiDocument().get("Undo")); });
        ENGINECALL::Engine([&] { undo_.call("Begin", {Variant(tag)}); });
        ENGINECALL::Engine([&] { undo_.call("AddAsTransaction", {Variant(tag), Variant::from_utf8("")}); });
    }
    // Two separate guarded calls: a manager that fails on Abort must still get its end. Nothing
    // may escape here, because the destructor also runs while another exception is unwinding.
    ~PoiUndoGroup() {
        if (ended_) return;
        vb::resumeNext([&] { ENGINECALL::Engine([&] { undo_.call("Abort"); }); });
        vb::resumeNext([&] { ENGINECALL::Engine([&] { undo_.call("end"); }); });
    }
    // A copy would close the same group a second time.
    PoiUndoGroup(const PoiUndoGroup&) = delete;
    PoiUndoGroup& operator=(const PoiUndoGroup&) = delete;
    // The flag is set before the call, so when the manager's end fails, the error reaches the
    // caller and the destructor does not try to abort and end the group again.
    void end() {
        ended_ = true;
        ENGINECALL::Engine([&] { undo_.call("end"); });
    }

private:
    Late undo_;
    bool ended_ = false;
};

// The table positioned on the entry of the key; false when there is none.
bool SeekEntry(dao::Recordset& table, const std::string& description, double x, double y) {
    // A seek works on the table's current index, so the index is chosen first, and the keys must
    // stand in the order of its fields. The positions are compared as exact doubles, which is why
    // they are stored in the form AsListed gives.
    table.set_index("Primary");
    const Variant keys[] = {Variant::from_utf8(description), Variant(x), Variant(y)};
    return table.seek(dao::Compare::Equal, keys);
}

}  // namespace

frmPtsOfInterest::frmPtsOfInterest(forms::Module& module) : Form("frmPtsOfInterest", module) {}

forms::DataGrid& frmPtsOfInterest::grdPOI() { return touch(), *c_.grdPOI; }
forms::DataControl& frmPtsOfInterest::POIData() { return touch(), *c_.POIData; }
forms::PictureBox& frmPtsOfInterest::pnlButtons() { return touch(), *c_.pnlButtons; }
forms::CommandButton& frmPtsOfInterest::cmdCreate() { return touch(), *c_.cmdCreate; }
forms::CommandButton& frmPtsOfInterest::cmdEdit() { return touch(), *c_.cmdEdit; }
forms::CommandButton& frmPtsOfInterest::cmdDelete() { return touch(), *c_.cmdDelete; }
forms::CommandButton& frmPtsOfInterest::cmdGoTo() { return touch(), *c_.cmdGoTo; }

void frmPtsOfInterest::createControls() {
    setCaption("Saved Views");
    Move(forms::kOmitted, forms::kOmitted, 5430, 3510);

    c_.POIData = &add<forms::DataControl>("POIData");
    c_.POIData->Move(120, 2400, 2400, 300);
    c_.POIData->setVisible(false);
    c_.POIData->setRecordsetType(2);  // a snapshot: the list is only read
    c_.grdPOI = &add<forms::DataGrid>("grdPOI");
    c_.grdPOI->Move(75, 75, 5175, 2310);
    c_.grdPOI->setFontName("Arial");
    c_.grdPOI->setDataSource(c_.POIData);
    c_.grdPOI->Click = [this] { grdPOI_Click(); };
    c_.grdPOI->DblClick = [this] { grdPOI_DblClick(); };
    c_.grdPOI->SelChange = [this] { grdPOI_SelChange(); };

    c_.pnlButtons = &add<forms::PictureBox>("pnlButtons");
    c_.pnlButtons->Move(75, 2460, 5175, 495);
    // Takes the slot by reference, so the new button lands in its c_ member. The panel is the
    // parent, which makes the positions relative to it: buttons 1215 wide at steps of 1275 leave
    // gaps of 60, and the last one ends at 5100 inside the panel's 5175.
    const auto button = [this](forms::CommandButton*& slot, const char* name, const char* caption, double left) {
        slot = &add<forms::CommandButton>(name, c_.pnlButtons);
        slot->setCaption(caption);
        slot->Move(left, 60, 1215, 375);
    };
    button(c_.cmdCreate, "cmdCreate", "&Create", 60);
    button(c_.cmdEdit, "cmdEdit", "Edit", 1335);
    button(c_.cmdDelete, "cmdDelete", "&Delete", 2610);
    button(c_.cmdGoTo, "cmdGoTo", "&Go To", 3885);
    c_.cmdCreate->Click = [this] { cmdCreate_Click(); };
    c_.cmdEdit->Click = [this] { cmdEdit_Click(); };
    c_.cmdDelete->Click = [this] { cmdDelete_Click(); };
    c_.cmdGoTo->Click = [this] { cmdGoTo_Click(); };
    // Greyed until a reload finds entries, so a list that could not be read offers none.
    for (forms::CommandButton* entryButton : {c_.cmdEdit, c_.cmdDelete, c_.cmdGoTo}) entryButton->setEnabled(false);
}

// ---- opening and closing ----

void frmPtsOfInterest::Form_Load() {
    namespace m = TREVAST_MODULE;
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
    std::string further;
    m::Position(*this, kPlacement, further);

    // The measuring mode belongs to the whole program, not to this window: the former state is
    // kept here and put back in Form_Unload, together with the toolbar function's look.
    SavedMeasure = frmTrevast::MeasureDistance;
    frmTrevast::MeasureDistance = true;
    PoiFunctionState("DISTANCEMEASURE", true);

    // Taken after Position has placed the window, so the size it has at this point becomes the
    // smallest that Form_Resize will allow.
    MinWidth = static_cast<std::int32_t>(Width());
    MinHeight = static_cast<std::int32_t>(Height());

    // A failure here is reported but does not stop the load. The window then opens with its entry
    // buttons greyed, while Create still depends on the taps alone.
    try {
        BindQuery();
        // Once, by the first column: the entries by description.
        c_.grdPOI->setSort(1);
        RefreshForm();
    } catch (const vb::VbError& e) {
        ShowListFailure(e);
    }
    EnableCreate();
    ReadAndMark();
}

void frmPtsOfInterest::ShowListFailure(const vb::VbError& e) {
    TREVAST_MODULE::MsgBoxSub(e.description(), kCritical);
}

void frmPtsOfInterest::Form_Unload(std::int16_t&) {
    if (MarkerSerial != 0) {
        // The serial is zeroed before the call, so a marker that cannot be removed is not tried
        // again. The error is dropped because the document may already be gone, and the rest of
        // the clean-up must still run.
        const std::int32_t serial = std::exchange(MarkerSerial, 0);
        vb::resumeNext([&] { ENGINECALL::Engine([&] { PoiDocument().call("UnMark", {Variant(serial)}); }); });
    }
    TOPMOST_MODULE::HideTopmost(*this);
    TREVAST_MODULE::SavePosition(*this, kPlacement, "");
    // An empty name means that CLOSEDATABASES has closed the database already.
    if (!c_.POIData->DatabaseName().empty()) c_.POIData->closeDatabase();
    frmTrevast::MeasureDistance = SavedMeasure;
    vb::resumeNext([&] { PoiFunctionState("DISTANCEMEASURE", SavedMeasure); });
}

void frmPtsOfInterest::Signal_Change() {
    // The word is read without regard to case, and an unknown one is merely cleared. Emptying the
    // text at the end lets the same word be sent twice in a row and still count as a change; the
    // test for an empty word ends the call which that clearing may itself raise.
    const std::string word = vb::UCase(Signal().Text());
    if (word.empty()) return;
    // A list that cannot be read is told; the window stays as it was.
    const auto listed = [this](auto&& step) {
        try {
            step();
        } catch (const vb::VbError& e) {
            ShowListFailure(e);
        }
    };
    if (word == "CLOSEDATABASES") {
        if (!c_.POIData->DatabaseName().empty()) {
            c_.POIData->closeDatabase();
            // The empty name records the closed state for Form_Unload; BindQuery sets the path
            // again when the databases reopen.
            c_.POIData->setDatabaseName("");
        }
        TOPMOST_MODULE::HideTopmost(*this);
    } else if (word == "OPENDATABASES") {
        listed([this] { BindQuery(); });
        TOPMOST_MODULE::ShowTopmost(*this);
    } else if (word == "REFRESH") {
        listed([this] { RefreshForm(); });
    } else if (word == "UNITS") {
        // A plain refresh would not do: the conversion factor and the unit's name are part of the
        // query's text, which has to be built anew.
        listed([this] { BindQuery(); });
    } else if (word == "TAPSMENU") {
        listed([this] { EnableCreate(); });
    }
    Signal().setText("");
}

void frmPtsOfInterest::EnableCreate() { c_.cmdCreate->setEnabled(PoiTapCount() > 0); }

// ---- the list ----

std::string frmPtsOfInterest::ListQuery() {
    // The factor is what one millimetre measures in the user's unit. In metres it is 0.001, so a
    // stored X of 123456 is listed as 123.5. These formatted columns are for the eye only; the raw
    // X, Y, Layer and ZoomLevel follow at positions 6 to 9, where the kCol constants expect them.
    // Changing the order of the SELECT means changing those constants and the column loops too.
    units::cUnitsFunctions& units = CONFIG_MODULE::UnitsLibrary();
    const std::string factor = EnglishNumber(units.FromMillimeters(1.0));
    std::string unit = vb::CStr(units.GetDistanceUnitsTxtShort());
    // Inside a bracketed alias a "]" is written twice.
    std::string alias;
    for (char ch : unit) {
        alias += ch;
        if (ch == ']') alias += ']';
    }
    return "SELECT Description,BookSheet,Format(X*" + factor + ", \"0.0\") AS [X (" + alias + ")],Format(Y*" + factor +
           ", \"0.0\") AS [Y (" + alias + ")],[Last Changed], [Grid Reference], X, Y, Layer, ZoomLevel FROM " + kTable;
}

void frmPtsOfInterest::BindQuery() {
    forms::DataControl& data = *c_.POIData;
    data.setDatabaseName(ATTRMGR_MODULE::AttribsDBPath);
    data.setRecordSource(ListQuery());
    data.Refresh();
    forms::PackageCollection& columns = c_.grdPOI->Columns();
    // Width zero hides a column but leaves its cells readable, and ReadSelected takes the raw
    // position from two of these. The test against Count covers a grid with fewer columns.
    for (std::int16_t i = 4; i <= 7 && i < columns.Count(); ++i) columns.Item(i).setWidth(0);
}

void frmPtsOfInterest::RefreshForm() {
    touch();
    // With the old marker gone and the serial at zero, ReadAndMark below sets a new one instead of
    // moving the old. Unlike in Form_Unload, a failure to remove it goes to the caller and ends
    // the refresh.
    if (MarkerSerial != 0) {
        const std::int32_t serial = std::exchange(MarkerSerial, 0);
        ENGINECALL::Engine([&] { PoiDocument().call("UnMark", {Variant(serial)}); });
    }
    c_.POIData->Refresh();
    // The grid's rows include the heading, so two rows mean one entry.
    const bool entries = c_.grdPOI->Rows() >= 2;
    c_.cmdGoTo->setEnabled(entries);
    c_.cmdDelete->setEnabled(entries);
    c_.cmdEdit->setEnabled(entries);
    CurrentRow = entries ? 1 : -1;
    ReadAndMark();
    forms::DataGrid& grid = *c_.grdPOI;
    forms::PackageCollection& columns = grid.Columns();
    // Only the description and the book/sheet text stay visible. Each gets the width of its widest
    // text, heading included, plus a fifth: 1000 twips of text make a column of 1200. Row 0 is
    // skipped in the inner loop because the heading was measured first.
    for (std::int16_t i = 0; i < columns.Count(); ++i) {
        forms::PackageItem& column = columns.Item(i);
        if (i >= 2) {
            column.setWidth(0);
            continue;
        }
        double widest = TextWidth(column.Text());
        for (std::int32_t r = 1; r < grid.Rows(); ++r) widest = std::max(widest, TextWidth(grid.TextMatrix(r, i)));
        column.setWidth(std::round(1.2 * widest));
    }
}

void frmPtsOfInterest::ReadSelected() {
    forms::DataGrid& grid = *c_.grdPOI;
    const std::int32_t row = CurrentRow;
    SelectedDescription = grid.TextMatrix(row, 0);
    const auto number = [&](std::int16_t column) {
        const std::string cell = grid.TextMatrix(row, column);
        return cell.empty() ? kNoValue : vb::CDbl(Variant::from_utf8(cell));
    };
    SelectedX = number(kColX);
    SelectedY = number(kColY);
    SelectedDatasource = grid.TextMatrix(row, kColLayer);
    SelectedZoom = vb::CDbl(Variant::from_utf8(grid.TextMatrix(row, kColZoom)));
}

// Brings CurrentRow, the Selected members and the marker into line with the grid's selection. Any
// error, as from an empty list or a missing document, is dropped and skips the remaining steps, so
// a selection change never interrupts the user with a message.
void frmPtsOfInterest::ReadAndMark() {
    vb::resumeNext([&] {
        forms::DataGrid& grid = *c_.grdPOI;
        CurrentRow = grid.Rows() > 1 ? static_cast<std::int16_t>(grid.Row()) : std::int16_t{-1};
        ReadSelected();
        ENGINECALL::Engine([&] {
            const Late document = PoiDocument();
            // A marker that exists is moved and a new one is made only when there is none, so the
            // window keeps a single marker.
            if (MarkerSerial != 0)
                document.call("PositionMark", {Variant(MarkerSerial), Variant(SelectedX), Variant(SelectedY)});
            else
                MarkerSerial = vb::CLng(document.call(
                    "Mark", {Variant(SelectedX), Variant(SelectedY), Variant::from_utf8(kMarkerName)}));
        });
    });
}

void frmPtsOfInterest::grdPOI_Click() { ReadAndMark(); }
void frmPtsOfInterest::grdPOI_SelChange() { ReadAndMark(); }

// ---- create, edit, delete, go to ----

void frmPtsOfInterest::cmdCreate_Click() {
    namespace m = TREVAST_MODULE;
    // Counted afresh, because the button's state is only as recent as the last EnableCreate.
    if (PoiTapCount() < 1) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You must place a tap to create a Point of Interest."), kCritical);
        return;
    }
    try {
        double x = 0, y = 0;
        ENGINECALL::Engine([&] {
            const Late tap = ENGINECALL::ObjectOf(PoiDocument().call("TapsRetrieve", {Variant(std::int32_t{0})}));
            if (!tap) vb::raise(vb::err::ObjectNotSet);
            // The position becomes part of the entry's key, so it is brought to its listed form
            // before it is stored; otherwise edit and delete could miss the entry later.
            x = AsListed(vb::CDbl(tap.get("X")));
            y = AsListed(vb::CDbl(tap.get("Y")));
        });
        const std::string description = vb::InputBox(STDFMT_MODULE::StdFmtMsg("Please enter a value."),
                                                     STDFMT_MODULE::StdFmtMsg("Enter Description of Saved View"), "");
        // Cancelling and entering nothing look alike and both give up. The question comes before
        // the undo group is opened, so giving up leaves no group behind.
        if (description.empty()) {
            ReadAndMark();
            return;
        }
        {
            // Declared before the recordset, so on a failure the recordset is released first and
            // the group is abandoned after it.
            PoiUndoGroup group(kTagCreate);
            m::GetActiveView();
            if (!m::ActiveMapView) vb::raise(vb::err::ObjectNotSet);
            const double zoom = vb::CDbl(ENGINECALL::Engine([] { return m::ActiveMapView.get("Zoom"); }));
            const phrasebook::TypeConversion conversion;
            const std::string changed = conversion.XFormat(Variant::from_date(vb::Now()),
                                                           conversion.ShortDateWithFourDigitYear() + " hh:mm:ss", 1, 1);
            dao::Database& db = PoiDatabase();
            const std::unique_ptr<dao::Recordset> table = db.open_recordset(kTable);
            table->add_new();
            (*table)["X"].set_value(Variant(x));
            (*table)["Y"].set_value(Variant(y));
            (*table)["Description"].set_value(Variant::from_utf8(description));
            (*table)["Grid Reference"].set_value(Variant::from_utf8(""));
            (*table)["BookSheet"].set_value(Variant::from_utf8(BuildBookSheet(x, y)));
            (*table)["Layer"].set_value(Variant::from_utf8(m::CurrentDatasourceGroup));
            (*table)["ZoomLevel"].set_value(Variant(zoom));
            (*table)["Last Changed"].set_value(Variant::from_utf8(changed));
            // The pending row is handed to the undo module instead of being saved with update() as
            // cmdEdit_Click does, so that the addition belongs to the open group.
            UNDO_MODULE::AddNewRecordUpdate(db, *table);
            table->close();
            group.end();
        }
        RefreshForm();
        // Reached only after the entry has been stored: a cancelled or failed attempt leaves the
        // taps in place for another try.
        ENGINECALL::Engine([] { PoiDocument().call("TapsClearLast"); });
        ReadAndMark();
    } catch (const vb::VbError& e) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Could not create Point of Interest: ^1",
                                              {Variant::from_utf8(e.description())}),
                     kCritical);
    }
}

void frmPtsOfInterest::cmdEdit_Click() {
    namespace m = TREVAST_MODULE;
    try {
        const std::string description =
            vb::InputBox(STDFMT_MODULE::StdFmtMsg("Please enter a value."),
                         STDFMT_MODULE::StdFmtMsg("Enter Description of Saved View"), c_.grdPOI->TextMatrix(CurrentRow, 0));
        if (description.empty()) return;
        {
            const std::unique_ptr<dao::Recordset> table = PoiDatabase().open_recordset(kTable);
            // Seeks with the values last read from the list, the old description among them, since
            // the new one is not yet part of any key. If the entry has vanished meanwhile, nothing
            // is written and the refresh below brings the list up to date. This change opens no
            // undo group, unlike create and delete.
            if (SeekEntry(*table, SelectedDescription, SelectedX, SelectedY)) {
                table->edit();
                (*table)["Description"].set_value(Variant::from_utf8(description));
                table->update();
            }
            table->close();
        }
        RefreshForm();
        ReadAndMark();
    } catch (const vb::VbError& e) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Could not edit Point of Interest: ^1",
                                              {Variant::from_utf8(e.description())}),
                     kCritical);
    }
}

// Asks first, then deletes the entry under an undo group. The row is read once, so the description
// shown in the question and the key used for the seek agree. Errors are dropped without a message
// and skip the refresh; answering anything but Yes leaves list and marker untouched.
void frmPtsOfInterest::DeletePOI() {
    touch();
    vb::resumeNext([&] {
        ReadSelected();
        if (TREVAST_MODULE::MsgBoxFn(
                STDFMT_MODULE::StdFmtMsg("Are you sure you want to delete the Point of Interest with description '^1'?",
                                         {Variant::from_utf8(SelectedDescription)}),
                kYesNoQuestion) != kYes)
            return;
        {
            dao::Database& db = PoiDatabase();
            const std::unique_ptr<dao::Recordset> table = db.open_recordset(kTable);
            if (SeekEntry(*table, SelectedDescription, SelectedX, SelectedY)) {
                // Opened only once the entry is found, so a miss adds no empty step to the undo
                // list.
                PoiUndoGroup group(kTagDelete);
                UNDO_MODULE::DeleteRecord(db, *table);
                group.end();
            }
            table->close();
        }
        RefreshForm();
        ReadAndMark();
    });
}

void frmPtsOfInterest::cmdDelete_Click() { DeletePOI(); }

void frmPtsOfInterest::GoToSelected() {
    namespace m = TREVAST_MODULE;
    vb::resumeNext([&] {
        ReadSelected();
        // The data source is switched before the active view is fetched, because the switch may
        // change which view is active and the zoom must act on the resulting one. Errors are
        // dropped, so a failed jump gives no message.
        m::ShowDatasourceGroup(SelectedDatasource, false);
        m::GetActiveView();
        if (!m::ActiveMapView) vb::raise(vb::err::ObjectNotSet);
        ENGINECALL::Engine([&] {
            m::ActiveMapView.call("ZoomTo", {Variant(SelectedZoom), Variant(SelectedX), Variant(SelectedY)});
        });
    });
}

void frmPtsOfInterest::cmdGoTo_Click() { GoToSelected(); }
void frmPtsOfInterest::grdPOI_DblClick() { GoToSelected(); }

// ---- the book/sheet text ----

std::string frmPtsOfInterest::BuildBookSheet(double x, double y) {
    // Formats the square's reference and parses it back to get the square's origin, then counts
    // whole steps of 100000 from there. Offsets of 734000 and 251000 give the digits 7 and 2, so
    // the text ends in "/72". Offsets from 0 to below 1000000 yield one digit each.
    const std::string square = GRIDREF_MODULE::FormatGridReference(x, y, 6);
    double originX = 0, originY = 0;
    GRIDREF_MODULE::ParseGridReference(square, originX, originY);
    const auto digit = [](double offset) {
        return vb::CStr(Variant(static_cast<double>(std::floor(offset / 100000))));
    };
    return "Book: " + square + "/" + digit(x - originX) + digit(y - originY);
}

// ---- the layout ----

void frmPtsOfInterest::Form_Resize() {
    // The Move below can raise Resize again, and the flag turns that inner call away. A minimized
    // window is left alone, since its size says nothing about the layout and would be forced up to
    // the minimum.
    if (resizing_ || WindowState() == forms::vbMinimized) return;
    resizing_ = true;
    vb::resumeNext([&] {
        const double pixel = SCREEN_MODULE::ScreenTwipsPerPixelY > 0 ? SCREEN_MODULE::ScreenTwipsPerPixelY : 15;
        if (Width() < MinWidth || Height() < MinHeight)
            Move(Left(), Top(), std::max<double>(Width(), MinWidth), std::max<double>(Height(), MinHeight));
        forms::DataGrid& grid = *c_.grdPOI;
        // Ten pixels are held back: five between grid and panel, five below the panel. At 15 twips
        // a pixel, an inner height of 3000 and a panel of 495, a grid at 75 becomes 2280 high and
        // the panel stands at 2430, ending 75 above the bottom.
        grid.setHeight(ScaleHeight() - grid.Top() - c_.pnlButtons->Height() - 10 * pixel);
        grid.setWidth(ScaleWidth() - grid.Left() - 5 * pixel);
        c_.pnlButtons->setTop(grid.Top() + grid.Height() + 5 * pixel);
    });
    // Reached after an error too, since resumeNext swallows it; otherwise the window would stop
    // laying itself out.
    resizing_ = false;
}
