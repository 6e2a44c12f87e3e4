// The import modules' kit: angles, creation records, options and the sink's faces.
#include "modules/common/IMPKIT.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"

TEST(ImportKit, DirectionsRoundHalfAwayFromZeroAndSweepsTakeTheTurnOff) {
    struct Case {
        double degrees;
        BinaryAngle direction;
        std::uint32_t sweep;
    };
    // One binary unit is 180 / 2^31 degrees; half a unit rounds away from zero.
    const double half = 90.0 / 2147483648.0;
    const Case cases[] = {
        {0.0, 0, 0},
        {90.0, 0x40000000, 0x40000000u},
        {180.0, INT32_MIN, 0x80000000u},
        {-90.0, -0x40000000, 0xC0000000u},  // the sweep of -90 is 270
        {270.0, -0x40000000, 0xC0000000u},
        {360.0, 0, 0},   // the full turn is 0, the engine's circle
        {-360.0, 0, 0},
        {720.0, 0, 0},
        {half * 2.0, 1, 1},
        {half, 1, 1},    // half a unit: away from zero
        {-half, -1, 0xFFFFFFFFu},  // a turn less half a unit: one unit short of the turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        EXPECT_EQ(impkit::DirectionToBinaryAngle(c.degrees), c.direction);
        EXPECT_EQ(impkit::SweepToBinaryAngle(c.degrees), c.sweep);
    }
    EXPECT_EQ(impkit::FULL_TURN_SWEEP, 0xFFFFFFFFu);
}

TEST(ImportKit, CreationRecordsCarryTheEnginesHeadAndKeepTheirDefaults) {
    const auto line = impkit::NewCreationRecord<clsPolylineState>(CLSID_MapPolyline, 1);
    const auto arc = impkit::NewCreationRecord<clsCircularArcState>(CLSID_MapCircularArc, 0);
    const auto text = impkit::NewCreationRecord<clsTextState>(CLSID_MapText, 12345);
    struct Case {
        const clsTrevastObjectState* head;
        std::int32_t length;
        const CLSID* kind;
        std::uint32_t time;
    };
    // The lengths are our records' own (a 64-bit text record holds wider addresses).
    const Case cases[] = {{&line.header, 104, &CLSID_MapPolyline, 1},
                          {&arc.header, 136, &CLSID_MapCircularArc, 0},
                          {&text.header, static_cast<std::int32_t>(sizeof(clsTextState)), &CLSID_MapText, 12345}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(c.head->version, 256);
        EXPECT_EQ(c.head->size, c.length);
        EXPECT_EQ(c.head->stateType, *c.kind);
        EXPECT_EQ(c.head->areaID, 0x7FFFFFFF);
        EXPECT_EQ(c.head->id, 0x7FFFFFFF);
        EXPECT_EQ(c.head->timestamp, c.time);
        EXPECT_EQ(c.head->charSize, 0x7FFF);
    }
    EXPECT_EQ(line.count, 0);
    EXPECT_EQ(arc.sweep, 0xFFFFFFFFu);
    EXPECT_EQ(text.width, 1e308);
}

TEST(ImportKit, OptionsMatchByNameWithoutCaseAndByTypeOnly) {
    clsVariant number(CV_DOUBLE);
    number.Value.Double = 2.0;
    clsVariant point(CV_POINT);
    clsVariant owned(CV_TEXT);
    owned.Value.Text = "x";
    clsVariant borrowed(CV_TEXT2);
    borrowed.Value.Text = "y";
    struct Case {
        const char* given;
        const clsVariant* value;
        const char* name;
        std::int32_t type;
        bool match;
    };
    const Case cases[] = {
        {"PLOTSCALE", &number, "PLOTSCALE", CV_DOUBLE, true},
        {"plotScale", &number, "PLOTSCALE", CV_DOUBLE, true},
        {"PLOTSCALE", &point, "PLOTSCALE", CV_DOUBLE, false},  // the wrong type is no match
        {"PLOTSCALES", &number, "PLOTSCALE", CV_DOUBLE, false},
        {"TRANSLATE", &point, "translate", CV_POINT, true},
        {"INIFILEPATH", &owned, "INIFILEPATH", CV_TEXT, true},
        {"INIFILEPATH", &borrowed, "INIFILEPATH", CV_TEXT, true},
        {"INIFILEPATH", &number, "INIFILEPATH", CV_TEXT, false},
        {nullptr, &number, "PLOTSCALE", CV_DOUBLE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given ? c.given : "(none)");
        EXPECT_EQ(impkit::IsOption(clsNamedValue(c.given, *c.value), c.name, c.type), c.match);
    }
}

namespace {

// A sink whose faces count their references; the status face can be left out.
struct CountingSink final : IMapImportSink, IMapImportStatus {
    explicit CountingSink(bool sinkFace, bool statusFace) : hasSink(sinkFace), hasStatus(statusFace) {}
    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == IID_IMapImportSink && hasSink) *out = static_cast<IMapImportSink*>(this);
        else if (iid == IID_IMapImportStatus && hasStatus) *out = static_cast<IMapImportStatus*>(this);
        else if (iid == IID_IUnknown) *out = static_cast<IMapImportSink*>(this);
        else return E_NOINTERFACE;
        ++references;
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT Query(clsNamedValue*) override { return S_OK; }
    HRESULT CreateObject(CLSID, REFIID, void**, const clsTrevastObjectState*) override { return E_FAIL; }
    HRESULT AddObject(IUnknown*, const char*) override { return E_FAIL; }
    HRESULT SetAreaDetails(const clsImportAreaDetails*) override { return S_OK; }
    HRESULT GetShape(const char*, IUnknown**) override { return E_FAIL; }
    HRESULT Notify(clsNamedValue) override { return S_OK; }
    HRESULT SetProgress(std::int16_t percent) override {
        progress.push_back(percent);
        return S_OK;
    }
    HRESULT ShowStatus(const char*) override { return S_OK; }
    HRESULT ReportMessage(const char*, std::int32_t level) override {
        levels.push_back(level);
        return S_OK;
    }
    bool hasSink, hasStatus;
    long references = 0;
    std::vector<std::int16_t> progress;
    std::vector<std::int32_t> levels;
};

}  // namespace

TEST(ImportKit, TheSinksFacesAreHeldForOneImportAndAlwaysGiveBack) {
    {
        CountingSink both(true, true);
        {
            impkit::clsImportInterfaces faces;
            ASSERT_EQ(faces.Take(static_cast<IMapImportSink*>(&both)), S_OK);
            EXPECT_EQ(both.references, 2);
            for (std::int32_t percent : {-5, 0, 50, 100, 250}) faces.Progress(percent);
            faces.ReportMessage("careful", 0);
            EXPECT_EQ(both.progress, (std::vector<std::int16_t>{0, 0, 50, 100, 100}));
            EXPECT_EQ(both.levels, (std::vector<std::int32_t>{0}));
            // Taking again gives the first pair back first.
            ASSERT_EQ(faces.Take(static_cast<IMapImportSink*>(&both)), S_OK);
            EXPECT_EQ(both.references, 2);
        }
        EXPECT_EQ(both.references, 0);
    }
    {
        CountingSink noStatus(true, false);
        impkit::clsImportInterfaces faces;
        ASSERT_EQ(faces.Take(static_cast<IMapImportSink*>(&noStatus)), S_OK);
        faces.Progress(10);  // nothing to tell, nothing breaks
        faces.ShowStatus("x");
        EXPECT_EQ(faces.Status(), nullptr);
        faces.Release();
        EXPECT_EQ(noStatus.references, 0);
    }
    CountingSink noSink(false, true);
    impkit::clsImportInterfaces faces;
    EXPECT_EQ(faces.Take(static_cast<IMapImportSink*>(&noSink)), E_NOINTERFACE);
    EXPECT_EQ(faces.Take(nullptr), E_INVALIDARG);
    EXPECT_EQ(noSink.references, 0);
    EXPECT_EQ(faces.Sink(), nullptr);
}

TEST(ImportKit, RowValuesCarryTheirNamesAndTheIdentifierPair) {
    const clsNamedValue id = impkit::IdentifierValue("ID", 0x7FFFFFFF, 42);
    std::int32_t pair[2] = {};
    std::memcpy(pair, id.Value.Raw, sizeof pair);
    EXPECT_EQ(id.GetType(), CV_WORD);
    EXPECT_EQ(pair[0], 0x7FFFFFFF);
    EXPECT_EQ(pair[1], 42);
    const clsNamedValue code = impkit::LongValue("Code", -1);
    EXPECT_STREQ(code.GetName(), "Code");
    EXPECT_EQ(code.Value.Long, -1);
    const clsNamedValue name = impkit::TextValue("Name", "62");
    EXPECT_EQ(name.GetType(), CV_TEXT2);
    EXPECT_STREQ(name.GetText(), "62");
}
