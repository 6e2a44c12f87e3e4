/*
 * Writes the Observations table to a text file of fixed-width lines, in degrees or gons and metres
 * or feet. On activation the form asks for the file and goes away if none is given; OK then runs
 * ExportLog, which opens the tables, has WriteLog write a line for each row of a known type, and
 * afterwards offers to delete the rows. The option buttons set gons_ and feet_, which WriteLog
 * reads, and the FileName caption holds the path between the steps.
 */
#include "vanilla/host/frmSDRLogExport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "phrasebook/TRANSLATOR.h"
#include "phrasebook/TYPECONV.h"
#include "platform/dao/dao.h"
#include "platform/forms/commondialog.h"
#include "platform/forms/controls.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

// Seven decimals are enough for the four that are written: a half turn, 3.14159265 radians, gives
// 180.000003 degrees and prints as 180.0000.
constexpr double kPi = 3.1415926;
constexpr double kNoValue = 1E+308;
constexpr std::int16_t kYes = 6;
constexpr std::int16_t kExclamationSystemModal = 48 + 4096;
constexpr std::int16_t kYesNoQuestion = 4 + 32;
constexpr std::int16_t kYesNoExclamation = 4 + 48;
constexpr std::int16_t kStation = 2, kTargetHeight = 3, kBacksight = 7, kObservation = 9;

// Left-aligned in `width` characters: blanks on the right, or cut.
std::string Field(std::string_view text, std::size_t width) {
    // Columns are found by their position in the line, so a longer text is cut rather than allowed
    // to push the next field along; "12.5" in a width of 10 gets six blanks after it.
    std::string field(width, ' ');
    text.copy(field.data(), std::min(width, text.size()));
    return field;
}

// Empty counts as well as Null, so that a field never set gives blanks and not a converted zero.
bool IsNull(const com::VARIANT& v) { return v.vt == com::VT_NULL || v.vt == com::VT_EMPTY; }

// The file's numbers, with "." whatever the locale.
std::string English(double value, std::string_view pattern) {
    return phrasebook::TypeConversion().XFormat_EnglishFormat(Variant(value), pattern);
}

}  // namespace

frmSDRLogExport::frmSDRLogExport(forms::Module& module) : Form("frmSDRLogExport", module) {}

forms::Label& frmSDRLogExport::Label1() { return touch(), *c_.Label1; }
forms::HostedControl& frmSDRLogExport::JobName() { return touch(), *c_.JobName; }
forms::Label& frmSDRLogExport::FileName() { return touch(), *c_.FileName; }
forms::Frame& frmSDRLogExport::Frame3D1() { return touch(), *c_.Frame3D1; }
forms::ControlArray<forms::OptionButton>& frmSDRLogExport::optAngleUnits() { return touch(), *c_.optAngleUnits; }
forms::Frame& frmSDRLogExport::Frame3D2() { return touch(), *c_.Frame3D2; }
forms::ControlArray<forms::OptionButton>& frmSDRLogExport::optDistUnits() { return touch(), *c_.optDistUnits; }
forms::CommandButton& frmSDRLogExport::cmdOK() { return touch(), *c_.cmdOK; }
forms::CommandButton& frmSDRLogExport::cmdCancel() { return touch(), *c_.cmdCancel; }
forms::CommonDialog& frmSDRLogExport::cdlFile() { return touch(), *c_.cdlFile; }

void frmSDRLogExport::createControls() {
    setCaption("Export SDR Log File");
    Move(forms::kOmitted, forms::kOmitted, 4560, 2985);
    c_.Label1 = &add<forms::Label>("Label1");
    c_.Label1->setCaption("Job Name:");
    c_.Label1->Move(120, 165, 1000, 255);
    c_.JobName = &add<forms::HostedControl>("JobName", nullptr,
                                            [] { return TREVAST_MODULE::MakeFormControl("ObEdit.ObEdit"); });
    c_.JobName->setTypeName("ObEdit");
    c_.JobName->Move(1200, 120, 3135, 315);
    c_.FileName = &add<forms::Label>("FileName");
    c_.FileName->setCaption("----------");
    c_.FileName->Move(120, 540, 4215, 255);

    // Builds a frame with its pair of buttons, for both unit choices. Element 0 comes with the
    // array; element 1 is made by Load and, as in Visual Basic, starts hidden, hence setVisible.
    const auto options = [this](const char* frame, const char* caption, std::int16_t left, const char* array,
                                const char* first, const char* second) {
        forms::Frame& box = add<forms::Frame>(frame);
        box.setCaption(caption);
        box.Move(left, 900, 2040, 975);
        auto& buttons = addArray<forms::OptionButton>(array, &box);
        buttons(0).setCaption(first);
        buttons(0).Move(150, 270, 1740, 255);
        forms::OptionButton& other = buttons.Load(1);
        other.setCaption(second);
        other.Move(150, 600, 1740, 255);
        other.setVisible(true);
        return std::pair{&box, &buttons};
    };
    std::tie(c_.Frame3D1, c_.optAngleUnits) = options("Frame3D1", "Angle Units", 120, "optAngleUnits", "Degrees", "Gons");
    std::tie(c_.Frame3D2, c_.optDistUnits) =
        options("Frame3D2", "Distance Units", 2295, "optDistUnits", "Metres", "Feet");
    c_.optAngleUnits->handle(&forms::OptionButton::Click, [this](std::int16_t index) { gons_ = index != 0; });
    c_.optDistUnits->handle(&forms::OptionButton::Click, [this](std::int16_t index) { feet_ = index != 0; });

    c_.cmdOK = &add<forms::CommandButton>("cmdOK");
    c_.cmdOK->setCaption("OK");
    c_.cmdOK->Move(1800, 2040, 1215, 375);
    c_.cmdOK->setDefault(true);
    c_.cmdOK->Click = [this] { cmdOK_Click(); };
    c_.cmdCancel = &add<forms::CommandButton>("cmdCancel");
    c_.cmdCancel->setCaption("&Cancel");
    c_.cmdCancel->Move(3120, 2040, 1215, 375);
    c_.cmdCancel->setCancel(true);
    c_.cmdCancel->Click = [this] { Unload(); };
    c_.cdlFile = &add<forms::CommonDialog>("cdlFile");
}

void frmSDRLogExport::Form_Load() {
    namespace m = TREVAST_MODULE;
    if (m::AppTranslator) m::AppTranslator->TranslateForm(*this);
    // An empty caption tells Form_Activate that no file has been chosen yet.
    c_.FileName->setCaption("");
    std::string further;
    m::Position(*this, "SDRLog", further);
    gons_ = feet_ = false;
    (*c_.optAngleUnits)(0).setValue(true);
    (*c_.optDistUnits)(0).setValue(true);
    TOPMOST_MODULE::StayOnTop(*this, nullptr);
}

void frmSDRLogExport::Form_Activate() {
    // Activation can come more than once; a path already in the caption keeps the dialog from
    // opening again.
    if (!c_.FileName->Caption().empty()) return;
    if (!AskForFile()) Unload();
}

bool frmSDRLogExport::AskForFile() {
    forms::CommonDialog& dialog = *c_.cdlFile;
    dialog.setDialogTitle(STDFMT_MODULE::StdFmtMsg("Export Observations Log"));
    dialog.setFlags(forms::CommonDialog::cdlOFNOverwritePrompt | forms::CommonDialog::cdlOFNHideReadOnly);
    dialog.setInitDir(INIFILE_MODULE::GetINIFileString("General", "DefaultFilePath", ""));
    dialog.setFileName("");
    // Makes Cancel raise an error, so that it can be told from a choice; CdlCancel alone is taken
    // as no file, and any other VbError goes on to the caller.
    dialog.setCancelError(true);
    try {
        dialog.ShowSave();
    } catch (const vb::VbError& e) {
        if (e.number() != vb::err::CdlCancel) throw;
        return false;
    }
    if (dialog.FileName().empty()) return false;
    c_.FileName->setCaption(dialog.FileName());
    return true;
}

void frmSDRLogExport::Form_Unload(std::int16_t&) {
    TREVAST_MODULE::SavePosition(*this, "SDRLog", "");
    TOPMOST_MODULE::HideTopmost(*this);
}

void frmSDRLogExport::cmdOK_Click() {
    ExportLog();
    Unload();
}

std::string frmSDRLogExport::Number4(const com::VARIANT& value) { return English(vb::CLng(value), "0000"); }

std::string frmSDRLogExport::Angle10(double radians, bool gons) {
    // Radians come in, and at least three digits stand before the point: a right angle, 1.5707963,
    // gives "090.0000" in degrees or "100.0000" in gons, then two blanks.
    return Field(English(radians * (gons ? 200 : 180) / kPi, "##000.0000"), 10);
}

std::string frmSDRLogExport::Dist10(double millimetres, bool feet) {
    // Tested first, because the marker put through the modulo below would come out as a length of
    // 0.000.
    if (millimetres == kNoValue) return std::string(10, ' ');
    // Taken modulo 1,000 km (1,000,000 ft) into -500 .. 500 km: below 500 km the length itself.
    const double perUnit = feet ? 304.8 : 1000.0;
    // Six digits, a point and three decimals fill the ten characters, hence the modulo. In metres
    // 12345 mm is 0.000012345 millions, which rounds to 0 and gives 12.345; 1000012345 mm is
    // 1.000012345 millions, loses the 1 and gives 12.345 as well.
    const double millions = millimetres / (perUnit * 1E+6);
    return Field(English((millions - std::nearbyint(millions)) * 1E+6, "#####0.000"), 10);
}

std::string frmSDRLogExport::Text16(const com::VARIANT& value) {
    return IsNull(value) ? std::string(16, ' ') : Field(vb::CStr(value), 16);
}

void frmSDRLogExport::ExportLog() {
    namespace m = TREVAST_MODULE;
    using STDFMT_MODULE::StdFmtMsg;
    dao::Database& db = DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB);
    const std::unique_ptr<dao::Recordset> stations = db.open_recordset("Stations", dao::Database::Kind::Table);
    stations->set_index("StationIDIDX");
    const std::unique_ptr<dao::Recordset> observations = db.open_recordset("Observations", dao::Database::Kind::Table);
    observations->set_index("SequenceIDX");
    // At the end straight after opening means no rows: the file is then not created and deleting
    // is not offered.
    if (observations->eof()) {
        observations->close();
        stations->close();
        m::MsgBoxFn(StdFmtMsg("Nothing to Export"), kExclamationSystemModal);
        return;
    }

    {
        // The file's lock taken once for the walk, not at every row's reads.
        const dao::ReadHold hold(db);
        // The hold ends with this block, after both recordsets are closed, so it does not last
        // while the questions below wait for the user. An exception from WriteLog leaves the
        // method here, and the rows are not deleted.
        WriteLog(c_.FileName->Caption(), *observations, *stations);
        observations->close();
        stations->close();
    }

    if (m::MsgBoxFn(StdFmtMsg("Do you want to delete the Observations now?"), kYesNoQuestion) != kYes) return;
    if (m::MsgBoxFn(StdFmtMsg("All observations will be deleted.^nAre you sure?"), kYesNoExclamation) != kYes) return;
    db.execute("DELETE FROM Observations");
}

// Writes three heading lines, then walks the rows in the order of the index ExportLog has set. The
// caller must pass observations that have rows, since their count is a divisor, and stations with
// its index set for seek.
void frmSDRLogExport::WriteLog(const std::string& path, dao::Recordset& observations, dao::Recordset& stations) {
    namespace pw = PLEASEWAIT_MODULE;
    using STDFMT_MODULE::StdFmtMsg;
    const std::int16_t file = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Output, file);
    pw::PleaseWaitBegin(StdFmtMsg("Exporting: ^1", {Variant::from_utf8(path)}));
    // Whatever fails below, the file and the progress window close before the caller hears.
    struct Closing {
        std::int16_t file;
        // Runs on return and on an exception alike. The object is declared after Open, so a file
        // that cannot be opened leaves nothing to undo.
        ~Closing() {
            PLEASEWAIT_MODULE::PleaseWaitEnd();
            vb::Close(file);
        }
    } closing{file};

    const phrasebook::TypeConversion conversion;
    const Variant now = Variant::from_date(vb::Now());
    // The two figures before "1121" tell the units, 2 for gons or feet and 1 for degrees or
    // metres: degrees with feet ends the line in "121121".
    vb::Print(file, "00NMSDR2     V02-08S0000" + conversion.XFormat(now, conversion.ShortDateWithFourDigitYear()) +
                        " " + conversion.XFormat(now, "Long Time") + (gons_ ? "2" : "1") + (feet_ ? "2" : "1") +
                        "1121");
    vb::Print(file, "10NM" + Text16(c_.JobName->object() ? c_.JobName->get("Text") : Variant::null()));
    vb::Print(file, "06NM1.00000000");

    // By the rows counted: the last Sequence may be 0 or below.
    const long rows = observations.record_count();
    long done = 0;
    std::int16_t shown = -1;
    const bool gons = gons_, feet = feet_;
    const auto dist = [feet](const Variant& v) { return Dist10(vb::CDbl(v), feet); };
    const auto angle = [gons](const Variant& v) { return Angle10(vb::CDbl(v), gons); };
    dao::Recordset& row = observations;
    for (row.move_first(); !row.eof(); row.move_next()) {
        // The bar repaints at every setting: it is set when the figure moves.
        const auto percent = static_cast<std::int16_t>((done + 1) * 100 / rows);
        // With 250 rows, the fifth, sixth and seventh all give 2, and the bar is set once for
        // them. The starting -1 equals no percentage, so the first row sets it.
        if (percent != shown) pw::PleaseWaitProgress(shown = percent);
        ++done;
        const Variant type = row["Type"].value();
        if (IsNull(type)) continue;
        std::string line;
        switch (vb::CInt(type)) {
        case kStation: {
            const Variant point = row["PointID"].value();
            // In a station row Vertical and Horizontal are treated as lengths, not angles, and so
            // go through dist.
            line = "02TP" + Number4(point) + dist(row["Vertical"].value()) + dist(row["Horizontal"].value()) +
                   dist(row["distance"].value()) + dist(row["Height"].value());
            // A point not found in Stations still gets its line, without the reference at the end.
            if (stations.seek("=", point)) line += Text16(stations["Reference"].value());
            break;
        }
        case kTargetHeight:
            line = "03TP" + dist(row["Height"].value());
            break;
        case kBacksight:
            line = "07TP" + Number4(row["StationID"].value()) + Number4(row["PointID"].value()) +
                   angle(row["Vertical"].value()) + angle(row["Horizontal"].value());
            break;
        case kObservation: {
            // Distance and vertical may be missing from an observation; ten blanks then keep the
            // later columns in place.
            const Variant distance = row["distance"].value(), vertical = row["Vertical"].value();
            line = "09F1" + Number4(row["StationID"].value()) + Number4(row["PointID"].value()) +
                   (IsNull(distance) ? std::string(10, ' ') : dist(distance)) +
                   (IsNull(vertical) ? std::string(10, ' ') : angle(vertical)) + angle(row["Horizontal"].value()) +
                   Text16(row["Description"].value());
            break;
        }
        default:
            // Goes on to the loop's move_next and past the Print below, so a row of another type
            // leaves no line.
            continue;
        }
        vb::Print(file, line);
    }
}
