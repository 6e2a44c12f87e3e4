// The main window's property colouring: the routines of the property sets over the engine's
// document and the area tables' rows, and a paint of each set through the control's
// RefreshProp.
#include "vanilla/mainwin/frmTrevast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/testing/golden.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/THEMES_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using REFPROPS_MODULE::MakeRef;

// Windows colour numbers: red in the low byte.
constexpr std::int32_t kGreen = 0x00FF00, kMagenta = 0xFF00FF, kYellow = 0x00FFFF;
constexpr std::int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kCyan = 0xFFFF00, kOrange = 0x0080FF, kPurple = 0x800080;

// Keeps the features it annotated, and the "Msg" panel as it stood at each.
class RecordingAnnotator : public clsLayerAnnotator {
public:
    explicit RecordingAnnotator(frmTrevast* window = nullptr) : window_(window) {}
    void BeginAccess() override { ++begun; }
    void AnnotateFeature(const Late& feature) override {
        annotated.push_back(vb::CLng(feature.get("ID")));
        if (window_) panel.push_back(window_->MsgPanel().Caption());
    }
    void EndAccess() override { ++ended; }
    int begun = 0, ended = 0;
    std::vector<std::int32_t> annotated;
    std::vector<std::string> panel;

private:
    frmTrevast* window_;
};

// Gives the features it knows their pseudo-layer.
class FixedMapper : public clsThematicMapper {
public:
    void BeginAccess() override { ++begun; }
    std::int32_t LookupFeature(std::int32_t, std::int32_t featureID) override {
        const auto found = pseudo.find(featureID);
        return found == pseudo.end() ? 0 : found->second;
    }
    void EndAccess() override { ++ended; }
    std::map<std::int32_t, std::int32_t> pseudo;
    int begun = 0, ended = 0;
};

class Colouring : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
        for (const std::int32_t set : {100, 2, 3, 102}) Doc().call("RegisterPropertySet", {Variant(set)});
        Doc().call("CommitPropertySets");
        Config("ColourDeleted", Variant(kRed));
        Config("ColourNotDeleted", Variant(kBlue));
        REFPROPS_MODULE::CreateLayerReferenceProperties();
        green = Layer("Green", kGreen);
        magenta = Layer("Magenta", kMagenta);
        SetLayerColour(LAYERS_MODULE::DeletionsLayerID, kYellow);
        shownBefore = boxes().boxes().size();
    }
    void TearDown() override {
        made_.clear();
        THEMES_MODULE::ThemeMappers.clear();
        THEMES_MODULE::LayerAnnotators.clear();
        MainWindowTest::TearDown();
    }
    static Late Doc() { return Late(m::MapDocument); }
    // A key of the loaded set, added when the set lacks it.
    static void Config(const std::string& key, const Variant& value) {
        auto& set = *CONFIG_MODULE::ConfigCollection;
        if (set.Find(key)) set.Remove(key);
        CONFIG_MODULE::KeyValue entry;
        entry.Key(key);
        entry.Value(value);
        set.Add(std::move(entry));
    }
    static std::int32_t Layer(const std::string& name, std::int32_t colour) {
        const std::int32_t id = LAYERS_MODULE::GetOrCreateLayer(name);
        SetLayerColour(id, colour);
        return id;
    }
    static void SetLayerColour(std::int32_t id, std::int32_t colour) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Layers SET Color = " + std::to_string(colour) +
                                         ", LineThickness = 3 WHERE LayerID = " + std::to_string(id));
        std::int32_t layer = id;
        REFPROPS_MODULE::CreateLayerReferencePropertyFor(layer);
    }
    // A new area through the engine (its Areas row and table made by the window's relay).
    static std::int32_t NewArea(const std::string& name) {
        const Late made(Doc().call("NewAreaIn", {Variant::from_utf8(name), Variant(std::int32_t{0}),
                                                 Variant(std::int32_t{65535})}));
        return vb::CLng(made.get("AreaID"));
    }
    static void AreasRow(std::int32_t area, const std::string& assignment) {
        DBMGR_MODULE::TrevastDB->execute("UPDATE Areas SET " + assignment + " WHERE AreaID = " + std::to_string(area));
    }
    // A horizontal line across the test's extent in the area, its row on the layer with the
    // flags; a time stamp when one is given.
    Late Line(std::int32_t layer, double y, std::int32_t flags = 0, std::int32_t area = 1, double stamp = -1) {
        const Variant made = Doc().call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const Late feature = ENGINECALL::ObjectOf(made);
        feature.call("AppendPoint", {Variant(0.0), Variant(y), Variant(0.0)});
        feature.call("AppendPoint", {Variant(1000.0), Variant(y), Variant(0.0)});
        feature.put("AreaID", Variant(area));
        Doc().call("AddFeature", {made});
        if (stamp >= 0) feature.put("Timestamp", Variant::from_date(stamp));
        const std::int32_t areaID = vb::CLng(feature.get("AreaID"));
        AREAS_MODULE::AreaTableDatabase(areaID).execute(
            "UPDATE " + dao::quote_name(AREAS_MODULE::AreaTableName(areaID)) + " SET LayerID = " +
            std::to_string(layer) + ", StateFlags = " + std::to_string(static_cast<std::int16_t>(flags)) +
            " WHERE FeatureID = " + std::to_string(Id(feature)));
        made_.push_back(made);
        return feature;
    }
    static std::int32_t Id(const Late& feature) { return vb::CLng(feature.get("ID")); }
    static void DropRow(const Late& feature) {
        const std::int32_t areaID = vb::CLng(feature.get("AreaID"));
        AREAS_MODULE::AreaTableDatabase(areaID).execute("DELETE FROM " +
                                                        dao::quote_name(AREAS_MODULE::AreaTableName(areaID)) +
                                                        " WHERE FeatureID = " + std::to_string(Id(feature)));
    }
    static Variant Obj(const Late& object) {
        object.object()->AddRef();
        return Variant::adopt(object.object());
    }
    // The features as the engine's collection.
    static Late List(const std::vector<Late>& features) {
        const Late list(Doc().call("NewFeatureList"));
        for (const Late& feature : features) list.call("AddFeature", {Obj(feature)});
        return list;
    }
    static Late Property(const Late& feature, std::int32_t set) {
        return ENGINECALL::ObjectOf(feature.call("GetProperty", {Variant(set), Variant(std::int16_t{0})}));
    }
    static std::int32_t Reference(const Late& feature, std::int32_t set) {
        return vb::CLng(Property(feature, set).get("Reference"));
    }
    static std::int32_t Colour(const Late& feature) { return vb::CLng(Property(feature, 3).get("Color")); }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (std::size_t i = shownBefore; i < boxes().boxes().size(); ++i) texts.push_back(boxes().boxes()[i].text);
        return texts;
    }
    static std::string NotFound(const Late& feature) {
        return "Feature " + std::to_string(Id(feature)) + " Not Found in Area Table " +
               AREAS_MODULE::AreaTableName(vb::CLng(feature.get("AreaID"))) + " for property refresh";
    }
    std::shared_ptr<RecordingAnnotator> Annotate(std::int32_t layer, frmTrevast* window = nullptr) {
        auto annotator = std::make_shared<RecordingAnnotator>(window);
        THEMES_MODULE::LayerAnnotators[std::to_string(layer) + "X"] = annotator;
        return annotator;
    }
    std::shared_ptr<FixedMapper> Theme(std::int32_t area) {
        auto mapper = std::make_shared<FixedMapper>();
        THEMES_MODULE::ThemeMappers[area] = mapper;
        return mapper;
    }
    frmTrevast& W() { return *window_; }

    std::int32_t green = 0, magenta = 0;
    std::size_t shownBefore = 0;
    std::vector<Variant> made_;
};

// Set 100: the layer's reference, the theme's pseudo-layer first, the deletions layer's for a
// deleted feature; only a live feature of an annotated layer is annotated; a missing row is
// told and passed over. Set 102 from the same rows; set 5 sets all three references at once,
// a deleted feature keeping its own layer in set 100 and annotated too, a missing row silent.
TEST_F(Colouring, TheReferenceSetsFollowTheRowsTheThemeAndTheDeletionState) {
    const Late live = Line(green, 100), deleted = Line(green, 200, 0x8000), themed = Line(magenta, 300),
               missing = Line(green, 400);
    DropRow(missing);
    Theme(1)->pseudo[Id(themed)] = green;
    const auto annotator = Annotate(green);
    const Late list = List({live, deleted, themed, missing});

    boxes().expect(1, NotFound(missing));
    W().RefreshByLayer(list, 0);
    EXPECT_EQ(Reference(live, 100), MakeRef(1, green));
    EXPECT_EQ(Reference(deleted, 100), MakeRef(1, LAYERS_MODULE::DeletionsLayerID));
    EXPECT_EQ(Reference(themed, 100), MakeRef(1, green)) << "the theme's pseudo-layer";
    EXPECT_EQ(annotator->annotated, std::vector<std::int32_t>{Id(live)});
    EXPECT_EQ(Messages(), std::vector<std::string>{NotFound(missing)});

    shownBefore = boxes().boxes().size();
    W().RefreshDeletions(list, 0);
    EXPECT_EQ(Reference(live, 102), MakeRef(3, 0));
    EXPECT_EQ(Reference(deleted, 102), MakeRef(3, -1));
    EXPECT_EQ(Reference(themed, 102), MakeRef(3, 0));

    annotator->annotated.clear();
    W().RefreshReference(list, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{}) << "rows missing are passed over silently";
    for (const Late& feature : {live, deleted, themed}) {
        SCOPED_TRACE(Id(feature));
        EXPECT_EQ(Reference(feature, 100), MakeRef(1, green)) << "its own layer, deleted or not";
        EXPECT_EQ(Reference(feature, 2), MakeRef(1, green));
    }
    EXPECT_EQ(Reference(deleted, 102), MakeRef(3, -1));
    EXPECT_EQ(Reference(live, 102), MakeRef(3, 0));
    EXPECT_EQ(annotator->annotated, (std::vector<std::int32_t>{Id(live), Id(deleted)}))
        << "every feature of the annotated layer's rows; the themed one's row is magenta";
}

// Set 2: the read-only variant for every feature of a read-only area, deleted ones on the
// deletions layer's; the plain reference in a writable area. Set 5 takes the first feature's
// area's state for the whole list.
TEST_F(Colouring, TheFlagsTakeTheReadOnlyVariantInReadOnlyAreas) {
    const std::int32_t area = NewArea("Survey");
    AreasRow(area, "ReadOnly = True");
    const Late locked = Line(green, 100, 0, area), lockedDeleted = Line(magenta, 200, 0x8000, area);
    const Late open = Line(magenta, 300), missing = Line(green, 400);
    DropRow(missing);
    boxes().expect(1, NotFound(missing));
    W().RefreshFlags(List({locked, lockedDeleted, open, missing}), 0);
    EXPECT_EQ(Reference(locked, 2), MakeRef(2, green));
    EXPECT_EQ(Reference(lockedDeleted, 2), MakeRef(2, LAYERS_MODULE::DeletionsLayerID));
    EXPECT_EQ(Reference(open, 2), MakeRef(1, magenta));
    EXPECT_EQ(Messages(), std::vector<std::string>{NotFound(missing)});

    W().RefreshReference(List({locked, lockedDeleted}), 0);
    EXPECT_EQ(Reference(locked, 2), MakeRef(2, green));
    EXPECT_EQ(Reference(lockedDeleted, 2), MakeRef(2, magenta));
    EXPECT_EQ(Reference(lockedDeleted, 100), MakeRef(1, magenta));
}

// An empty list changes nothing, and the walks still end the themes' and annotators' access.
TEST_F(Colouring, AnEmptyListStillEndsTheAccess) {
    const auto mapper = Theme(1);
    const auto annotator = Annotate(green);
    const Late empty = List({});
    W().RefreshByLayer(empty, 0);
    W().RefreshReference(empty, 0);
    EXPECT_EQ(mapper->ended, 2);
    EXPECT_EQ(annotator->ended, 2);
    EXPECT_EQ(mapper->begun + annotator->begun, 0);
    W().RefreshDeletions(empty, 0);
    W().RefreshByDateRange(empty, 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A mapper or annotator is fetched once per run of features of one area or layer.
TEST_F(Colouring, TheAreaAndLayerWorkIsDoneOncePerRun) {
    const auto mapper = Theme(1);
    const auto annotator = Annotate(green);
    const Late a = Line(green, 100), b = Line(green, 200), c = Line(magenta, 300), d = Line(green, 400);
    W().RefreshByLayer(List({a, b, c, d}), 0);
    EXPECT_EQ(mapper->begun, 1) << "one area";
    EXPECT_EQ(annotator->begun, 2) << "green, magenta, green again";
    EXPECT_EQ(annotator->annotated, (std::vector<std::int32_t>{Id(a), Id(b), Id(d)}));
}

// Set 3 by date range: the stamp against StartDate and EndDate, both edges within the range;
// an unstamped feature ColourNotSet whatever the dates; no dates at all: all during.
TEST_F(Colouring, TheDateRangeColoursByTheStamp) {
    Config("IsDateRange", Variant(true));
    Config("ColourBefore", Variant(kRed));
    Config("ColourAfter", Variant(kBlue));
    Config("ColourDuring", Variant(kGreen));
    Config("ColourNotSet", Variant(kYellow));
    const double start = 45000, end = 45010;
    const struct {
        double stamp;
        std::int32_t ranged, open;
    } cases[] = {
        {0, kYellow, kYellow},          {start - 0.5, kRed, kGreen}, {start, kGreen, kGreen},
        {start + 5, kGreen, kGreen},   {end, kGreen, kGreen},       {end + 0.5, kBlue, kGreen},
    };
    std::vector<Late> features;
    for (const auto& c : cases) features.push_back(Line(green, 100, 0, 1, c.stamp));
    for (const bool ranged : {true, false}) {
        Config("StartDate", ranged ? Variant::from_date(start) : Variant(std::int32_t{0}));
        Config("EndDate", ranged ? Variant::from_date(end) : Variant(std::int32_t{0}));
        W().RefreshByDateRange(List(features), 0);
        for (std::size_t i = 0; i < features.size(); ++i) {
            SCOPED_TRACE(testing::Message() << (ranged ? "range " : "no dates ") << cases[i].stamp);
            EXPECT_EQ(Colour(features[i]), ranged ? cases[i].ranged : cases[i].open);
            EXPECT_EQ(vb::CLng(Property(features[i], 3).get("LineStyle")), 240);
        }
    }
}

// Set 3 by modification: against ModTime when SinceTime, else against each area's Created
// time, an area without an Areas row keeping the previous area's; a stamp equal to the
// reference time is not changed; SinceTime without a ModTime leaves everything unchanged.
TEST_F(Colouring, TheModificationColoursAgainstTheReferenceTime) {
    Config("IsDateRange", Variant(false));
    Config("ColourModified", Variant(kRed));
    Config("ColourNotChanged", Variant(kBlue));
    const std::int32_t area = NewArea("Survey");
    AreasRow(area, "Created = 45000");
    const Late sameAsCreated = Line(green, 100, 0, area, 45000), afterCreated = Line(green, 200, 0, area, 45001);
    // Area 1 has no Areas row: it keeps the time of the area before it in the list.
    const Late defaultArea = Line(green, 300, 0, 1, 45000.5);
    const Late list = List({sameAsCreated, afterCreated, defaultArea});
    const Variant none;
    const struct {
        const char* name;
        Variant since, modTime;
        std::int32_t same, after, inDefault;
    } cases[] = {
        {"since the areas' creation", Variant(false), none, kBlue, kRed, kRed},
        {"since ModTime", Variant(true), Variant::from_date(45000.5), kBlue, kRed, kBlue},
        {"since time without ModTime", Variant(true), none, kBlue, kBlue, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Config("SinceTime", c.since);
        Config("ModTime", c.modTime);
        W().RefreshByDateRange(list, 0);
        EXPECT_EQ(Colour(sameAsCreated), c.same);
        EXPECT_EQ(Colour(afterCreated), c.after);
        EXPECT_EQ(Colour(defaultArea), c.inDefault);
    }
    // ModTime is not the reference when the areas' creation is: area 1 alone keeps it.
    Config("SinceTime", Variant(false));
    Config("ModTime", Variant::from_date(45001));
    W().RefreshByModification(List({defaultArea}), 0);
    EXPECT_EQ(Colour(defaultArea), kBlue);
}

// A paint that hands the window a long list shows "Colouring Features" while the list is
// coloured, and empties the panel after.
TEST_F(Colouring, ALongListShowsItsProgressText) {
    const auto annotator = Annotate(green, &W());
    for (int i = 0; i < 50; ++i) Property(Line(green, 10.0 * i), 100);
    W().Move(0, 0, 9000, 7000);
    W().Show();
    m::ZoomToShow(W().View(), -100, -100, 1200, 700, false);
    W().View().put("PropertySet", Variant(std::int32_t{100}));
    W().WaitForPaint();
    ASSERT_FALSE(annotator->panel.empty());
    EXPECT_EQ(annotator->panel.front(), "Colouring Features");
    EXPECT_EQ(W().MsgPanel().Caption(), "");
}

// A RefreshProp that comes while a colouring message is open waits for it: nothing is
// walked inside the message; the list is answered once the walk that told it has ended.
TEST_F(Colouring, ARefreshPropDuringAMessageIsAnsweredAfterIt) {
    const auto annotator = Annotate(green);
    const Late missing = Line(green, 100);
    DropRow(missing);
    Property(missing, 100);
    int endedInside = -1;
    bool nested = false;
    const auto previous = platform::forms::setModalShowHook([&](platform::forms::Form& shown) {
        if (!nested) {
            nested = true;
            const int before = annotator->ended;
            std::vector<Variant> args{Variant(std::int32_t{100}), Variant(std::int16_t{1}), Variant(std::int32_t{0})};
            W().tvxView_ObjectEvent("RefreshProp", args);
            endedInside = annotator->ended - before;
        }
        if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) vanilla_testing::answerMessageBoxByPrompter(*box);
    });
    boxes().expect(1, NotFound(missing));
    W().Move(0, 0, 9000, 7000);
    W().Show();
    m::ZoomToShow(W().View(), -100, -100, 1200, 1200, false);
    W().View().put("PropertySet", Variant(std::int32_t{100}));
    W().WaitForPaint();
    platform::forms::setModalShowHook(previous);
    ASSERT_TRUE(nested) << "the paint told of the missing row";
    EXPECT_EQ(endedInside, 0) << "nothing walked while the message was open";
    EXPECT_EQ(annotator->ended, 2) << "the walk, then the held list";
}

// Pixels of each colour in the window's picture.
int Pixels(const frmTrevast& window, std::int32_t colour) {
    const auto picture = platform::testing::grabFromWidget(window.widget());
    const unsigned want = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == want) ++n;
    return n;
}

// What the user sees: a paint of the view in each set asks the window for the properties
// (the engine's RefreshProp), and the map shows the colours of the set.
TEST_F(Colouring, APaintShowsTheColoursOfTheActiveSet) {
    Config("IsDateRange", Variant(true));
    Config("StartDate", Variant::from_date(45000));
    Config("EndDate", Variant::from_date(45010));
    Config("ColourBefore", Variant(kCyan));
    Config("ColourDuring", Variant(kOrange));
    Config("ColourAfter", Variant(kPurple));
    Config("ColourNotSet", Variant(kMagenta));
    const std::vector<Late> features{Line(green, 200, 0, 1, 44000), Line(magenta, 500, 0, 1, 45005),
                                     Line(green, 800, 0x8000, 1, 0)};
    W().Move(0, 0, 9000, 7000);
    W().Show();
    m::ZoomToShow(W().View(), -100, -100, 1200, 1200, false);
    const struct {
        std::int32_t set;
        std::vector<std::int32_t> shown, notShown;
    } cases[] = {
        {100, {kGreen, kMagenta, kYellow}, {kRed, kBlue}},
        {102, {kRed, kBlue}, {kGreen, kMagenta, kYellow}},
        {3, {kCyan, kOrange, kMagenta}, {kGreen, kPurple}},
        {2, {kGreen, kMagenta, kYellow}, {kRed, kCyan}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        // Each feature's own property of the set from an earlier sequence: the paint asks for it.
        for (const Late& feature : features) Property(feature, c.set);
        W().View().put("PropertySet", Variant(c.set));
        W().WaitForPaint();
        for (const std::int32_t colour : c.shown) EXPECT_GT(Pixels(W(), colour), 20) << std::hex << colour;
        for (const std::int32_t colour : c.notShown) EXPECT_EQ(Pixels(W(), colour), 0) << std::hex << colour;
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

}  // namespace
