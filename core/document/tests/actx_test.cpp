/*
 * Checks how a query context decides whether data sources, areas, display properties and marker
 * groups take part in a query. The tests set filters on a clsQueryContext, where -1 asks nothing,
 * 1 wants a quality and 0 wants its absence, and compare the verdict it returns. Area verdicts are
 * kept inside the context, so ResetCache has to follow a change of list or filter before TestArea
 * shows it for areas already judged. Some state lies outside any one context: the area test count,
 * the application's current document and the record of bad attribute words already reported. Tests
 * therefore compare counts relatively and take their local document out of the application again.
 */
#include "core/document/ACTX.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "core/document/COREDOC.h"
#include "core/objects/FEATURE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/PROXYSHP.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREAPP.h"
#include "platform/ui/prompter.h"

// The fourth render metric is the priority that decides the order: 200 sorts before -5, equal
// values give 0, and a missing source sorts behind even the negative priority.
TEST(QueryContext, CompareDataSourcesPutsTheHigherPriorityFirst) {
    clsDatasource high, low, same;
    high.SetRenderMetrics(0, 0, 0, 200);
    low.SetRenderMetrics(0, 0, 0, -5);
    same.SetRenderMetrics(0, 0, 0, 200);
    struct Case {
        const clsDatasource* first;
        const clsDatasource* second;
        std::int32_t expected;
    };
    const Case cases[] = {
        {&high, &low, -1}, {&low, &high, 1}, {&high, &same, 0},
        {&low, nullptr, -1}, {nullptr, &low, 1}, {nullptr, nullptr, 0},
    };
    clsQueryContext context;
    // Orders 0 and 1 both mean the normal direction and only -1 flips the sign. The flip covers
    // the null cases as well: low against nullptr gives -1 normally and 1 in reverse, so missing
    // sources then come first.
    for (std::int16_t order : {std::int16_t{0}, std::int16_t{1}, std::int16_t{-1}}) {
        context.SetOrder(order);
        for (const Case& c : cases)
            EXPECT_EQ(context.CompareDataSources(c.first, c.second), order == -1 ? -c.expected : c.expected)
                << "order " << order << ", case " << (&c - cases);
    }
}

TEST(QueryContext, DataSourceAndPropertyVerdictsFollowTheFilters) {
    clsQueryContext context;
    clsDatasource source;
    // The range is 1000 to 50000. A new context asks nothing, so at first neither these limits nor
    // the visible flag can turn the source away.
    source.SetRenderMetrics(1000, 50000, 0, 128);
    EXPECT_EQ(context.TestDatasource(nullptr), qryMatch);
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    context.SetScale(100000);  // outside, but no scale filter asked
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    context.SetScaleFilter(1);
    EXPECT_EQ(context.TestDatasource(&source), qryNoMatch);
    context.SetScale(50000);  // the limits belong to the range
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    // The visible filter is still -1 here, so hiding the source changes nothing until the filter
    // is set to 1 below.
    source.SetVisible(false);
    EXPECT_EQ(context.TestDatasource(&source), qryMatch);
    context.SetVisibleFilter(1);
    EXPECT_EQ(context.TestDatasource(&source), qryNoMatch);

    // The display property's own flags and scale range.
    clsFeature feature(1);
    const std::int32_t ids[] = {2};
    // The feature needs property id 2 before a display property can be fetched for it. The 4 in
    // the next call is the sequence that the later TestProperty calls have to name.
    feature.GetPropertyRef()->SetSize(1, ids);
    clsProperty* property = feature.GetProperties(2, 4);
    ASSERT_NE(property, nullptr);
    clsQueryContext pick;
    pick.SetHitableFilter(1);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryMatch);
    // With the property not hitable, sequence 4 gives qryNoMatch but sequence 5 gives
    // qryOtherSequence, so a caller can tell a refused property from one that belongs to another
    // sequence.
    property->SetHitable(false);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryNoMatch);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 5), qryOtherSequence);  // the sequence comes first
    property->SetHitable(true);
    property->SetMaxScale(10000);
    pick.SetScale(2000000);
    pick.SetScaleFilter(1);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryNoMatch);
    pick.SetScaleFilter(0);  // wants what lies outside its range
    EXPECT_EQ(pick.TestProperty(&feature, 2, 4), qryMatch);
    // The scale filter is still 0 and the scale 2000000 still lies above the maximum of 10000, so
    // asking for sequence 9 matches only because the property now accepts any sequence.
    property->SetSequence(ANY_SEQUENCE);
    EXPECT_EQ(pick.TestProperty(&feature, 2, 9), qryMatch);
}

TEST(QueryContext, ScaleSetsTheCurrentDocumentsScaleVariable) {
    clsQueryContext context;
    context.SetScale(5000);  // no current document: only the context keeps it
    EXPECT_EQ(context.GetScale(), 5000);

    clsCoreDoc doc;
    // From here on SetScale also writes to this document's shape variables. The pointer refers to
    // a local object, so it has to be taken out of the application before the test ends.
    GetCoreApp()->SetDoc(&doc);
    clsShapeVariables* variables = doc.GetShapeVariables();
    context.SetScale(25000);
    clsVariant scale = variables->Get(SHAPE_VARIABLE_SCALE);
    // The context keeps the scale as an integer while the variable holds a double. The type is
    // asserted first because reading the Double member means something only for that variant type.
    ASSERT_EQ(scale.GetType(), CV_DOUBLE);
    EXPECT_EQ(scale.Value.Double, 25000.0);
    context.SetScale(-1);  // no scale: the variable is emptied
    EXPECT_EQ(variables->Get(SHAPE_VARIABLE_SCALE).GetType(), CV_EMPTY);
    EXPECT_EQ(context.GetScale(), -1);
    GetCoreApp()->SetDoc(nullptr);
}

namespace actx_test {

// A data source of scale range 1000..50000 with its overview band from 20000.
void Range(clsDatasource* source) { source->SetRenderMetrics(1000, 50000, 20000, 128); }

// The five filters and the scale of a table row.
template <class Row>
void SetFilters(clsQueryContext& context, const Row& r) {
    // A template, because the row structs are local to their tests and share no base. Any row type
    // with these five filter fields and a scale will do.
    context.SetVisibleFilter(r.visibleF);
    context.SetHitableFilter(r.hitableF);
    context.SetSelectableFilter(r.selectableF);
    context.SetEditableFilter(r.editableF);
    context.SetScaleFilter(r.scaleF);
    context.SetScale(r.scale);
}

// A view's area list.
struct AreaTable : clsSortedTable {
    // The entry size and the comparison function must both fit clsAreaPropertyEntry, since the
    // table base works on untyped entries. Sorting also means that callers may list the areas in
    // any order.
    AreaTable(std::initializer_list<clsAreaPropertyEntry> entries)
        : clsSortedTable(static_cast<std::int16_t>(sizeof(clsAreaPropertyEntry)), CompareAreaPropertyEntries) {
        for (const clsAreaPropertyEntry& e : entries) Add(&e);
    }
};

// A limit of 0 leaves that end of the range open, so Area(5) is visible, active and passes at any
// scale, while Area(5, true, true, 1000) has a minimum but no maximum.
clsAreaPropertyEntry Area(std::int32_t id, bool visible = true, bool active = true, std::int32_t minScale = 0,
                          std::int32_t maxScale = 0) {
    return {id, {minScale, maxScale, static_cast<std::uint8_t>(visible), static_cast<std::uint8_t>(active)}};
}

}  // namespace actx_test

// Runs one source through combinations of attribute word, flags, filters and scale. The rows also
// fix the order of the checks: an invisible source inside the overview band still gives
// qryOverview, although the visible filter would refuse it.
TEST(QueryContext, ProcessQueryByAttributeWordFiltersAndScale) {
    constexpr std::int16_t BD = dsrcAttrBackdrop, RO = dsrcAttrReadOnly, ED = dsrcAttrEditable;
    struct Row {
        const char* name;
        std::int16_t attribute;
        bool visible, active;
        std::int32_t visibleF, hitableF, selectableF, editableF, scaleF, scale;
        std::int32_t expected;
    };
    // With the range 1000 to 50000 and the band from 20000, scale 19999 gives qryMatch, 30000 and
    // 50000 give qryOverview, and 50001 gives qryNoMatch. A filter value of 2 equals neither state
    // of a flag, so nothing can satisfy it. A scale of 0 or -1 switches the range test off even
    // when the scale filter is 1.
    const Row rows[] = {
        // The attribute word against the filters that want something of the objects.
        {"backdrop, anything", BD, true, true, -1, -1, -1, -1, -1, -1, qryMatch},
        {"backdrop, hitable", BD, true, true, -1, 1, -1, -1, -1, -1, qryNoMatch},
        {"backdrop, selectable", BD, true, true, -1, -1, 1, -1, -1, -1, qryNoMatch},
        {"backdrop, editable", BD, true, true, -1, -1, -1, 1, -1, -1, qryNoMatch},
        {"backdrop inactive, not hitable", BD, true, false, -1, 0, -1, -1, -1, -1, qryMatch},
        {"read-only, hitable", RO, true, true, -1, 1, -1, -1, -1, -1, qryMatch},
        {"read-only, selectable", RO, true, true, -1, -1, 1, -1, -1, -1, qryNoMatch},
        {"read-only, editable", RO, true, true, -1, -1, -1, 1, -1, -1, qryNoMatch},
        {"read-only inactive, not hitable", RO, true, false, -1, 0, -1, -1, -1, -1, qryNoMatch},
        {"editable, all three", ED, true, true, -1, 1, 1, 1, -1, -1, qryMatch},
        {"editable inactive, not editable", ED, true, false, -1, -1, -1, 0, -1, -1, qryNoMatch},
        {"editable inactive, not selectable", ED, true, false, -1, -1, 0, -1, -1, -1, qryNoMatch},
        {"editable inactive, anything", ED, true, false, -1, -1, -1, -1, -1, -1, qryMatch},
        // The visible and activity filters come before the attribute word.
        {"active source, not hitable", BD, true, true, -1, 0, -1, -1, -1, -1, qryNoMatch},
        {"inactive source, hitable", ED, true, false, -1, 1, -1, -1, -1, -1, qryNoMatch},
        {"invisible source, visible", ED, false, true, 1, -1, -1, -1, -1, -1, qryNoMatch},
        {"invisible source, invisible", ED, false, true, 0, -1, -1, -1, -1, -1, qryMatch},
        {"filter 2", ED, true, true, 2, -1, -1, -1, -1, -1, qryNoMatch},
        // Scale: the overview band answers before the visibility is looked at.
        {"overview band, invisible", ED, false, false, 1, 1, -1, -1, 1, 30000, qryOverview},
        {"overview band, top limit", BD, true, true, -1, -1, -1, -1, 1, 50000, qryOverview},
        {"inside, below the band", BD, true, true, -1, -1, -1, -1, 1, 19999, qryMatch},
        {"outside the range", BD, true, true, -1, -1, -1, -1, 1, 50001, qryNoMatch},
        {"outside, wanted outside", BD, true, true, -1, -1, -1, -1, 0, 60000, qryMatch},
        {"inside, wanted outside", BD, true, true, -1, -1, -1, -1, 0, 5000, qryNoMatch},
        {"scale filter 2", BD, true, true, -1, -1, -1, -1, 2, 5000, qryNoMatch},
        {"band, no scale filter", BD, true, true, -1, -1, -1, -1, -1, 30000, qryMatch},
        {"scale 0 tests no range", BD, true, true, -1, -1, -1, -1, 1, 0, qryMatch},
        {"scale -1 tests no range", BD, true, true, -1, -1, -1, -1, 1, -1, qryMatch},
        // Any other attribute word: no match, reported (once for this record).
        {"unknown attribute", dsrcAttrUnknown, true, true, -1, -1, -1, -1, -1, -1, qryNoMatch},
        {"attribute 0", 0, true, true, -1, -1, -1, -1, -1, -1, qryNoMatch},
    };
    platform::ui::ScopedScriptedPrompter prompter;
    // Two boxes are expected because the last two rows carry two different bad attribute words.
    // The script has to be in place before the loop, as ProcessQuery raises the boxes while it
    // runs.
    prompter->expect(1, "Bad value in ProcessQuery switch").expect(1, "Bad value in ProcessQuery switch");
    clsDatasource source;
    actx_test::Range(&source);
    source.SetSourceID(901);
    for (const Row& r : rows) {
        // The source is shared by all rows, so its attribute word and both flags are written anew
        // each time. The context is created inside the loop and carries no filter over from the
        // row before.
        source.SetAttributes(static_cast<std::uint16_t>(r.attribute));
        source.SetVisible(r.visible);
        source.SetActive(r.active);
        clsQueryContext context;
        actx_test::SetFilters(context, r);
        EXPECT_EQ(context.ProcessQuery(&source), r.expected) << r.name;
    }
    EXPECT_EQ(prompter->pending(), 0u);  // one box for each bad word of the record
    // A null source is no match here, whereas TestDatasource answers qryMatch for null. The two
    // tests cannot be swapped where the source may be missing.
    EXPECT_EQ(clsQueryContext().ProcessQuery(nullptr), qryNoMatch);
}

TEST(QueryContext, BothDataSourceTestsTakeTheViewsOverride) {
    clsDatasource tile, own;
    actx_test::Range(&tile);
    actx_test::Range(&own);
    tile.SetSourceID(12);
    tile.SetParentSourceID(7);  // a demand manager's tile: its override is the manager's
    own.SetSourceID(7);
    // Both sources are hidden and their own range starts at 1000, so with the filters used below a
    // match can come only from an override.
    for (clsDatasource* s : {&tile, &own}) {
        s->SetAttributes(dsrcAttrEditable);
        s->SetVisible(false);
    }
    clsSortedTable overrides(static_cast<std::int16_t>(sizeof(clsDatasourcePropertyEntry)),
                             CompareDatasourcePropertyEntries);
    clsDatasourcePropertyEntry manager{7, {}}, tiles{12, {}};
    // Only fields whose bit is in OverrideMask count. This entry replaces the range with 100 to
    // 500 and makes the source visible; its Active value of 0 has no effect until omActive is
    // added further down.
    manager.Property = {100, 500, 0, 0, 1, 0, omVisible | omMinVScl | omMaxVScl};
    // If the tile used this entry it would become visible but keep its own range of 1000 to 50000,
    // and scale 300 would fail. The match expected below thus shows that the manager's entry was
    // taken.
    tiles.Property = {0, 0, 0, 0, 1, 1, omVisible};  // never read: the tile goes by its parent
    overrides.Add(&manager);
    overrides.Add(&tiles);

    clsQueryContext context;
    context.SetVisibleFilter(1);
    context.SetScaleFilter(1);
    context.SetScale(300);  // inside the override's range, outside the source's own
    EXPECT_EQ(context.ProcessQuery(&tile), qryNoMatch);  // nothing attached yet
    EXPECT_EQ(context.TestDatasource(&tile), qryNoMatch);
    context.SetDatasourcePropertyList(&overrides);
    EXPECT_EQ(context.ProcessQuery(&tile), qryMatch);
    EXPECT_EQ(context.ProcessQuery(&own), qryMatch);
    // The data sets' quick test sees the source as the view shows it too.
    EXPECT_EQ(context.TestDatasource(&tile), qryMatch);
    EXPECT_EQ(context.TestDatasource(&own), qryMatch);
    // The Active field counts only under its bit, and then with the source's enabled flag.
    context.SetHitableFilter(1);
    EXPECT_EQ(context.ProcessQuery(&own), qryMatch);
    manager.Property.OverrideMask |= omActive;
    // Changing the local entry is followed by writing it back to the list. Position 0 belongs to
    // key 7, which sorts before 12.
    overrides.SetAt(&manager, 0);
    EXPECT_EQ(context.ProcessQuery(&own), qryNoMatch);
    manager.Property.Active = 1;
    overrides.SetAt(&manager, 0);
    EXPECT_EQ(context.ProcessQuery(&own), qryMatch);
    // The override still says active, yet the source is refused: an active override does not bring
    // back a source that is itself disabled.
    own.SetEnabled(false);
    EXPECT_EQ(context.ProcessQuery(&own), qryNoMatch);
    own.SetEnabled(true);

    // The source filter names the source's own ID, not the override key.
    const std::int32_t seven = 7;
    // Both sources use override key 7, but only one has 7 as its own ID. The tile's ID is 12, so
    // it drops out as soon as the source filter holds an entry.
    context.GetSourceFilter().Add(&seven);
    EXPECT_EQ(context.ProcessQuery(&own), qryMatch);
    EXPECT_EQ(context.ProcessQuery(&tile), qryNoMatch);
}

TEST(QueryContext, TestAreaJudgesTheEntryUnderScaleAndFilters) {
    using actx_test::Area;
    struct Row {
        const char* name;
        clsAreaPropertyEntry entry;
        std::int32_t visibleF, hitableF, selectableF, editableF, scaleF, scale;
        std::int32_t expected;
    };
    const Row rows[] = {
        {"open entry", Area(5), -1, -1, -1, -1, 1, 500, qryMatch},
        {"below the minimum", Area(5, true, true, 1000), -1, -1, -1, -1, 1, 500, qryNoMatch},
        {"minimum, open top", Area(5, true, true, 1000), -1, -1, -1, -1, 1, 2000000000, qryMatch},
        {"above the maximum", Area(5, true, true, 0, 400), -1, -1, -1, -1, 1, 500, qryNoMatch},
        {"limits included", Area(5, true, true, 500, 500), -1, -1, -1, -1, 1, 500, qryMatch},
        {"wanted outside", Area(5, true, true, 0, 400), -1, -1, -1, -1, 0, 500, qryMatch},
        {"scale 0 tests no range", Area(5, true, true, 1000), -1, -1, -1, -1, 1, 0, qryMatch},
        {"invisible", Area(5, false), 1, -1, -1, -1, -1, -1, qryNoMatch},
        {"inactive, hitable", Area(5, true, false), -1, 1, -1, -1, -1, -1, qryNoMatch},
        {"inactive, selectable", Area(5, true, false), -1, -1, 1, -1, -1, -1, qryNoMatch},
        {"inactive, editable", Area(5, true, false), -1, -1, -1, 1, -1, -1, qryNoMatch},
        {"inactive, not editable", Area(5, true, false), -1, -1, -1, 0, -1, -1, qryMatch},
        {"filter 2", Area(5), -1, 2, -1, -1, -1, -1, qryNoMatch},
    };
    for (const Row& r : rows) {
        // The context refers to the table rather than holding its own, so the table is declared
        // first and is destroyed after the context.
        actx_test::AreaTable table{r.entry};
        clsQueryContext context;
        context.SetAreaPropertyList(&table);
        actx_test::SetFilters(context, r);
        // Filters are set before the reset because the reset works out the default verdict from
        // them and drops the verdicts kept so far.
        context.ResetCache();
        EXPECT_EQ(context.TestArea(5), r.expected) << r.name;
    }
}

TEST(QueryContext, TestAreaKeepsSixVerdictsAndTheDefault) {
    using actx_test::Area;
    clsQueryContext context;
    // No list: every area passes and the shared count stays.
    std::int32_t count = clsQueryContext::GetAreaTestCount();
    EXPECT_EQ(context.TestArea(5), qryMatch);
    EXPECT_EQ(clsQueryContext::GetAreaTestCount(), count);

    actx_test::AreaTable table{Area(0), Area(1), Area(2), Area(3), Area(4), Area(5), Area(6), Area(7),
                               Area(UNASSIGNED_LONG)};
    context.SetAreaPropertyList(&table);
    context.ResetCache();  // works out the default through TestArea, in its own slot
    EXPECT_EQ(clsQueryContext::GetAreaTestCount(), count + 1);
    // Area 0 marks a free slot, so it is looked up every time.
    EXPECT_EQ(context.TestArea(0), qryMatch);
    // All entries are visible, so a filter of 0 turns them down. Area 0 shows this at once, while
    // areas with a kept verdict would go on giving the old answer.
    context.SetVisibleFilter(0);
    EXPECT_EQ(context.TestArea(0), qryNoMatch);
    context.SetVisibleFilter(-1);
    // These six look-ups fill all the slots, area 1 in slot 0 up to area 6 in slot 5, and leave no
    // free place for the seventh area.
    for (std::int32_t id = 1; id <= 6; ++id) EXPECT_EQ(context.TestArea(id), qryMatch);

    // Verdicts kept stay as they were when the filter changes; a seventh area replaces
    // slot count mod 6 (areas 1..6 sit in slots 0..5).
    context.SetVisibleFilter(0);
    // The count is shared by all contexts, so it is read right before the look-up that replaces a
    // slot.
    count = clsQueryContext::GetAreaTestCount();
    EXPECT_EQ(context.TestArea(7), qryNoMatch);
    // The look-up of area 7 raises the count first and then uses it modulo 6. With a count of 10
    // before, 11 mod 6 is slot 5, which holds area 6; the final + 1 turns the slot into the area's
    // number.
    const std::int32_t replaced = static_cast<std::int32_t>((count + 1) % 6) + 1;
    for (std::int32_t id = 1; id <= 6; ++id) {
        // The replaced area is left until last. Asking for it here would be a fresh look-up that
        // could push out another kept verdict before the loop has checked it.
        if (id == replaced) continue;
        EXPECT_EQ(context.TestArea(id), qryMatch) << id;
    }
    EXPECT_EQ(context.TestArea(7), qryNoMatch);
    EXPECT_EQ(context.TestArea(replaced), qryNoMatch);
    // An area without an entry takes the default verdict worked out at the reset.
    EXPECT_EQ(context.TestArea(99), qryMatch);
    // The visible filter has been 0 for a while, but only this reset carries it into the default
    // verdict and into area 1.
    context.ResetCache();
    EXPECT_EQ(context.TestArea(99), qryNoMatch);
    EXPECT_EQ(context.TestArea(1), qryNoMatch);

    // Without a default entry the areas without one pass.
    actx_test::AreaTable bare{Area(5, false)};
    // The filter still wants invisible areas, so area 5 passes by its own entry and area 99 passes
    // because there is no default entry to refuse it.
    context.SetAreaPropertyList(&bare);
    context.ResetCache();
    EXPECT_EQ(context.TestArea(99), qryMatch);
    EXPECT_EQ(context.TestArea(5), qryMatch);
}

TEST(QueryContext, TestPropertyEdgeCases) {
    clsFeature feature(1);
    const std::int32_t ids[] = {2};
    feature.GetPropertyRef()->SetSize(1, ids);
    clsProperty* property = feature.GetProperties(2, 4);
    ASSERT_NE(property, nullptr);
    // No property set: the object is not looked at.
    EXPECT_EQ(clsQueryContext().TestProperty(nullptr, UNASSIGNED_LONG, 4), qryMatch);

    // Sequence 63 matches any sequence asked for; others only their own (low 16 bits).
    property->SetSequence(ANY_SEQUENCE);
    // 0x10004 has 4 in its low 16 bits, which is why it also matches the property of sequence 4
    // below. The wildcard works from the property's side only: asking for 63 does not find a
    // property whose sequence is 4.
    for (std::int32_t asked : {0, 1, 4, 62, 0x10004})
        EXPECT_EQ(clsQueryContext().TestProperty(&feature, 2, asked), qryMatch) << asked;
    property->SetSequence(4);
    EXPECT_EQ(clsQueryContext().TestProperty(&feature, 2, 0x10004), qryMatch);
    EXPECT_EQ(clsQueryContext().TestProperty(&feature, 2, 63), qryOtherSequence);

    struct Row {
        const char* name;
        std::int32_t minScale, maxScale, scaleF, scale, hitableF;
        std::int32_t clientData;
        bool withFilter;
        std::int32_t expected;
    };
    // The client data filter refuses only a value that is set and not listed: 20 passes, 21 fails,
    // and an object without client data passes even with the filter attached.
    const Row rows[] = {
        {"no limits pass any scale", 0, 0, 1, 2000000000, -1, UNASSIGNED_LONG, false, qryMatch},
        {"above the top", 0, 10000, 1, 2000000, -1, UNASSIGNED_LONG, false, qryNoMatch},
        {"scale 0 tests no range", 0, 10000, 1, 0, -1, UNASSIGNED_LONG, false, qryMatch},
        {"scale -1 tests no range", 0, 10000, 1, -1, -1, UNASSIGNED_LONG, false, qryMatch},
        {"filter 2", 0, 0, -1, -1, 2, UNASSIGNED_LONG, false, qryNoMatch},
        {"client data listed", 0, 0, -1, -1, -1, 20, true, qryMatch},
        {"client data not listed", 0, 0, -1, -1, -1, 21, true, qryNoMatch},
        {"no client data", 0, 0, -1, -1, -1, UNASSIGNED_LONG, true, qryMatch},
        {"no filter attached", 0, 0, -1, -1, -1, 21, false, qryMatch},
    };
    // The element size of 4 fits the 32-bit values that are added through their addresses.
    clsSortedList clientData(4, nullptr);
    const std::int32_t listed[] = {10, 20};
    for (std::int32_t v : listed) clientData.Add(&v);
    clsSortedList empty(4, nullptr);
    for (const Row& r : rows) {
        property->SetMinScale(r.minScale);
        property->SetMaxScale(r.maxScale);
        feature.SetClientData(r.clientData);
        clsQueryContext context;
        context.SetScaleFilter(r.scaleF);
        context.SetScale(r.scale);
        context.SetHitableFilter(r.hitableF);
        if (r.withFilter) context.SetClientDataFilter(&clientData);
        EXPECT_EQ(context.TestProperty(&feature, 2, 4), r.expected) << r.name;
    }
    clsQueryContext context;
    // The last row left client data 21 on the feature. The list of 10 and 20 refused that value,
    // so the match here comes from the list being empty.
    context.SetClientDataFilter(&empty);  // an empty list restricts nothing
    EXPECT_EQ(context.TestProperty(&feature, 2, 4), qryMatch);
}

TEST(QueryContext, MarkerGroupsPassByScaleVisibleAndHitable) {
    const std::int32_t low = GetVisScale(10), high = GetVisScale(20);
    // The rows need a positive lower scale, because 0 and -1 would skip the range test and the row
    // inside the steps would prove nothing.
    ASSERT_LT(0, low);
    ASSERT_LT(low, high);
    clsMarkerProperty table[MARKER_GROUPS];
    // The low byte holds the lower scale step and the high byte the upper one: 10 + 20 * 256 =
    // 5130. The group then shows from GetVisScale(10) up to GetVisScale(20).
    table[1].ScaleWord = static_cast<std::uint16_t>(10 | (20 << 8));
    table[2].FlagWord = MARKER_HITABLE;  // hitable, not visible
    table[3].FlagWord = MARKER_VISIBLE | MARKER_HITABLE;
    struct Row {
        const char* name;
        std::int16_t index;
        std::int32_t scale, visibleF, hitableF, selectableF;
        std::int32_t expected;
    };
    // Group 0 is left as constructed, which makes it visible, not hitable and open at both ends.
    // Indices -1 and 256 are answered with qryNoMatch instead of reaching outside the table.
    const Row rows[] = {
        {"new record", 0, -1, 1, -1, -1, qryMatch},
        {"not hitable", 0, -1, -1, 1, -1, qryNoMatch},
        {"inside the steps", 1, low, 1, -1, -1, qryMatch},
        {"above the steps", 1, high + 1, -1, -1, -1, qryNoMatch},
        {"open steps", 0, 2000000000, -1, -1, -1, qryMatch},
        {"invisible", 2, -1, 1, -1, -1, qryNoMatch},
        {"hitable", 3, -1, 1, 1, -1, qryMatch},
        {"selectable filter not applied", 3, -1, -1, -1, 0, qryMatch},
        {"last group", 255, -1, 1, -1, -1, qryMatch},
        {"index below the table", -1, -1, -1, -1, -1, qryNoMatch},
        {"index past the table", 256, -1, -1, -1, -1, qryNoMatch},
    };
    for (const Row& r : rows) {
        clsQueryContext context;
        context.SetScaleFilter(1);
        context.SetScale(r.scale);
        context.SetVisibleFilter(r.visibleF);
        context.SetHitableFilter(r.hitableF);
        context.SetSelectableFilter(r.selectableF);
        EXPECT_EQ(context.TestMarkerProperty(r.index, table), r.expected) << r.name;
    }
    EXPECT_EQ(clsQueryContext().TestMarkerProperty(0, nullptr), qryNoMatch);
}

TEST(QueryContext, ReadOnlyDocumentRefusesQueriesThatWouldChange) {
    clsCoreDoc doc;
    struct Row {
        bool readOnly;
        std::int32_t selectableF, editableF, hitableF;
        std::int32_t expected;
    };
    // Only a selectable or editable filter of 1 is refused on a read-only document. A value of 0
    // asks for objects that cannot be changed, and hit testing changes nothing, so both still
    // pass.
    const Row rows[] = {
        {true, 1, -1, -1, qryNoMatch}, {true, -1, 1, -1, qryNoMatch}, {true, -1, -1, 1, qryMatch},
        {true, 0, 0, -1, qryMatch},    {false, 1, 1, -1, qryMatch},
    };
    for (const Row& r : rows) {
        doc.SetReadOnly(r.readOnly);
        clsQueryContext context;
        context.SetSelectableFilter(r.selectableF);
        context.SetEditableFilter(r.editableF);
        context.SetHitableFilter(r.hitableF);
        EXPECT_EQ(context.TestReadOnly(&doc), r.expected) << (&r - rows);
    }
    EXPECT_EQ(clsQueryContext().TestReadOnly(nullptr), qryMatch);
}

TEST(QueryContext, CopiesTakeTheSettingsButNotTheCache) {
    using actx_test::Area;
    // The default entry is inactive, so under the hitable filter of 1 an area without its own
    // entry is refused once a reset has worked out the default.
    actx_test::AreaTable table{Area(5), Area(UNASSIGNED_LONG, true, false)};
    clsSortedList clientData(4, nullptr), overrides(4, nullptr);
    clsQueryContext original;
    const std::int32_t five = 5, six = 6, ninety = 90;
    original.GetSourceFilter().Add(&five);
    original.GetExtraSet().Add(&six);
    original.SetAreaPropertyList(&table);
    original.SetDatasourcePropertyList(&overrides);
    original.SetClientDataFilter(&clientData);
    original.SetScale(25000);
    original.SetHitableFilter(1);
    original.SetScaleFilter(1);
    original.SetOrder(-1);
    original.ResetCache();
    EXPECT_EQ(original.TestArea(5), qryMatch);  // cached
    EXPECT_EQ(original.TestArea(99), qryNoMatch);  // the default entry is inactive
    // Set after area 5 was judged and without a reset, so the original keeps qryMatch for it while
    // a context that judges it anew gives qryNoMatch.
    original.SetVisibleFilter(0);

    clsCoreDoc doc;
    GetCoreApp()->SetDoc(&doc);
    // The value 1.0 is a marker: had copying or assigning gone through SetScale, the current
    // document's variable would now read 25000.
    doc.GetShapeVariables()->Set(SHAPE_VARIABLE_SCALE, MakeDoubleVariant(1.0));
    clsQueryContext copy(original);
    clsQueryContext assigned;
    // The target already holds 90 in both sets, so a count of 1 afterwards shows that assignment
    // replaces the contents and does not merge them.
    assigned.GetSourceFilter().Add(&ninety);
    assigned.GetExtraSet().Add(&ninety);
    assigned = original;
    EXPECT_EQ(doc.GetShapeVariables()->Get(SHAPE_VARIABLE_SCALE).Value.Double, 1.0);  // "_SCALE" untouched
    GetCoreApp()->SetDoc(nullptr);

    for (clsQueryContext* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetSourceFilter().GetCount(), 1);
        EXPECT_TRUE(c->GetSourceFilter().Contains(&five));
        EXPECT_EQ(c->GetExtraSet().GetCount(), 1);
        EXPECT_TRUE(c->GetExtraSet().Contains(&six));
        // The attached lists are shared by address, not duplicated, so they have to outlive the
        // copies as well as the original.
        EXPECT_EQ(c->GetAreaPropertyList(), &table);
        EXPECT_EQ(c->GetDatasourcePropertyList(), &overrides);
        EXPECT_EQ(c->GetClientDataFilter(), &clientData);
        EXPECT_EQ(c->GetScale(), 25000);
        EXPECT_EQ(c->GetVisibleFilter(), 0);
        EXPECT_EQ(c->GetHitableFilter(), 1);
        EXPECT_EQ(c->GetScaleFilter(), 1);
        EXPECT_EQ(c->GetOrder(), -1);
        // The original's verdicts do not come along: area 5 is judged afresh, and the
        // areas without an entry pass until the copy works out its own default.
        EXPECT_EQ(c->TestArea(5), qryNoMatch);
        EXPECT_EQ(c->TestArea(99), qryMatch);
        c->ResetCache();
        EXPECT_EQ(c->TestArea(99), qryNoMatch);
    }
    EXPECT_EQ(original.TestArea(5), qryMatch);
}

TEST(QueryContext, BadAttributeWordIsReportedOncePerRecord) {
    clsDatasource first, second;
    first.SetSourceID(911);
    second.SetSourceID(912);
    first.SetAttributes(7);
    second.SetAttributes(7);
    platform::ui::ScopedScriptedPrompter prompter;
    // Three boxes cover the whole test: word 7 on the first record, word 7 on the second, and word
    // 8 on the first.
    prompter->expect(1, "Bad value in ProcessQuery switch")
        .expect(1, "Bad value in ProcessQuery switch")
        .expect(1, "Bad value in ProcessQuery switch");
    clsQueryContext context;
    for (int redraw = 0; redraw < 3; ++redraw) {
        EXPECT_EQ(context.ProcessQuery(&first), qryNoMatch);
        // The temporary copy starts without the original's cached state, yet the second record is
        // not reported again. What was already reported is therefore remembered outside the
        // context.
        EXPECT_EQ(clsQueryContext(context).ProcessQuery(&second), qryNoMatch);  // any context
    }
    // Six queries with a bad word have raised two boxes, one per record; the third expectation is
    // still open for the new word set next.
    EXPECT_EQ(prompter->boxes().size(), 2u);
    first.SetAttributes(8);  // a record given another bad word is reported again
    EXPECT_EQ(context.ProcessQuery(&first), qryNoMatch);
    EXPECT_EQ(context.ProcessQuery(&first), qryNoMatch);
    EXPECT_EQ(prompter->boxes().size(), 3u);
    first.SetAttributes(dsrcAttrEditable);
    EXPECT_EQ(context.ProcessQuery(&first), qryMatch);
}
