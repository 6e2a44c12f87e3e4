// Property sets: registration and views, the sequence cycle, re-evaluation and repaints, the
// refresh requests and committing the property list.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/ATTRMAP.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "platform/testing/testing.h"

using platform::testing::testHome;

namespace {

// A document that records its repaints and stands in a selection.
class PropsDoc : public clsCoreDoc {
public:
    std::vector<clsCoreView*> repainted;
    clsFeatureList* selection = nullptr;

protected:
    void InvalidateView(clsCoreView* view) override { repainted.push_back(view); }
    clsFeatureList* SelectionForPropertyReset() override { return selection; }
};

// What the refresh requests carried.
struct Refreshes {
    std::vector<clsPropertyRefresh> heard;
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_REFRESH_PROPERTIES)
            static_cast<Refreshes*>(context)->heard.push_back(*static_cast<clsPropertyRefresh*>(parameter));
    }
};

std::vector<std::int32_t> Ids(clsList* list) {
    std::vector<std::int32_t> out;
    std::int32_t id = 0;
    for (std::int32_t i = 0; list && list->GetAt(i, &id) == 0; ++i) out.push_back(id);
    delete list;
    return out;
}

std::vector<std::int32_t> Ids(const clsPropertyList& list) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < list.GetCount(); ++i) out.push_back(list.EntryAt(i)->id);
    return out;
}

// A line with entries for sets 1, 3 and 4: set 1 at sequence 5, set 3 at 63, set 4 at 7.
clsPolyline* Styled() {
    clsPolyline* line = NewLine({P(0, 0), P(10, 0)});
    const std::int32_t sets[] = {1, 3, 4};
    line->GetPropertyRef()->SetSize(3, sets);
    const std::uint16_t sequences[] = {5, 63, 7};
    for (std::int32_t i = 0; i < 3; ++i) {
        clsProperty property;
        property.SetSequence(sequences[i]);
        line->GetPropertyRef()->Set(sets[i], &property);
    }
    return line;
}

std::vector<int> Sequences(clsDrawnObject* object) {
    std::vector<int> out;
    const clsPropertyList* list = object->GetPropertyRef();
    for (std::int32_t i = 0; i < list->GetCount(); ++i) out.push_back(list->EntryAt(i)->property.GetSequence());
    return out;
}

}  // namespace

TEST(PropertySets, RegistrationViewsAndTheSequenceCycle) {
    PropsDoc doc;
    EXPECT_EQ(doc.RegisterPropertySet(5), 0);
    EXPECT_EQ(doc.RegisterPropertySet(1), 0);
    EXPECT_EQ(doc.RegisterPropertySet(5), 0);  // known: left as it is
    EXPECT_EQ(Ids(doc.GetRegisteredPropertySets()), (std::vector<std::int32_t>{1, 5}));
    EXPECT_EQ(doc.GetCurrentSequence(5), 1);

    clsCoreView a, b;
    EXPECT_EQ(doc.AddPropertySetView(9, &a), -3);
    EXPECT_EQ(doc.RemovePropertySetView(9, &a), -3);
    EXPECT_TRUE(doc.GetPropertySetViews().empty());
    EXPECT_EQ(doc.AddPropertySetView(5, &a), 1);
    EXPECT_EQ(doc.AddPropertySetView(5, &b), 1);
    EXPECT_EQ(doc.AddPropertySetView(1, &b), 1);
    EXPECT_EQ(doc.GetPropertySetView(5), &a);
    EXPECT_EQ(doc.GetPropertySetView(9), nullptr);
    EXPECT_EQ(doc.GetPropertySetViews(), (std::vector<clsCoreView*>{&a, &b, &b}));
    EXPECT_EQ(doc.RemovePropertySetView(1, &a), -3);  // not a view of set 1
    EXPECT_EQ(doc.RemovePropertySetView(5, &a), 0);
    EXPECT_EQ(doc.GetPropertySetView(5), &b);

    // 63 matches every sequence and 0 none: the cycle is 1..62.
    struct Case {
        std::uint16_t from;
        std::int16_t to;
    };
    for (const Case& c : {Case{61, 62}, Case{62, 1}, Case{0, 1}, Case{1, 2}, Case{63, 1}}) {
        doc.SetCurrentSequence(5, c.from);
        EXPECT_EQ(doc.NextSequence(5), 0);
        EXPECT_EQ(doc.GetCurrentSequence(5), c.to) << c.from;
    }
    EXPECT_EQ(doc.NextSequence(8), -3);
    EXPECT_EQ(doc.GetCurrentSequence(8), UNKNOWN_SEQUENCE);

    doc.CommitPropertySets();
    EXPECT_EQ(doc.RegisterPropertySet(7), -1);  // the list's shape is fixed
    EXPECT_EQ(doc.GetCurrentSequence(7), UNKNOWN_SEQUENCE);
}

TEST(PropertySets, ChangesReEvaluateObjectsOrStepSequencesAndRepaint) {
    PropsDoc doc;
    clsCoreView v1, v2, v3;
    for (std::int32_t set : {1, 2, 3}) doc.RegisterPropertySet(set);
    doc.AddPropertySetView(1, &v1);
    doc.AddPropertySetView(2, &v2);
    doc.AddPropertySetView(3, &v3);
    doc.AddPropertySetView(3, &v1);

    // Without a list: every set steps on; set 2's views are not repainted.
    doc.PropertyChanged(0, nullptr, 0);
    for (std::int32_t set : {1, 2, 3}) EXPECT_EQ(doc.GetCurrentSequence(set), 2) << set;
    EXPECT_EQ(doc.repainted, (std::vector<clsCoreView*>{&v1, &v3, &v1}));
    doc.repainted.clear();
    doc.PropertyChanged(3, nullptr, 0);
    EXPECT_EQ(doc.GetCurrentSequence(3), 3);
    EXPECT_EQ(doc.GetCurrentSequence(1), 2);
    EXPECT_EQ(doc.repainted, (std::vector<clsCoreView*>{&v3, &v1}));
    doc.repainted.clear();
    doc.PropertyChanged(2, nullptr, 0);
    EXPECT_EQ(doc.GetCurrentSequence(2), 3);
    EXPECT_TRUE(doc.repainted.empty());

    // With a list: the objects' entries, no sequence steps and nothing repainted. An entry
    // valid for any sequence stays unless the flag is set.
    std::unique_ptr<clsPolyline> line(Styled());
    clsFeatureList list;
    doc.PropertyChanged(1, &list, 1);  // empty: nothing
    list.Add(line.get());
    doc.PropertyChanged(4, &list, 0);
    EXPECT_EQ(Sequences(line.get()), (std::vector<int>{5, 63, 0}));
    doc.PropertyChanged(3, &list, 0);
    EXPECT_EQ(Sequences(line.get()), (std::vector<int>{5, 63, 0}));
    doc.PropertyChanged(0, &list, 0);
    EXPECT_EQ(Sequences(line.get()), (std::vector<int>{0, 63, 0}));
    doc.PropertyChanged(0, &list, 1);
    EXPECT_EQ(Sequences(line.get()), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(doc.GetCurrentSequence(1), 2);
    EXPECT_TRUE(doc.repainted.empty());
    list.RemoveAll();

    std::unique_ptr<clsPolyline> one(Styled());
    doc.PropertyChangedForObject(1, one.get(), 0);
    EXPECT_EQ(Sequences(one.get()), (std::vector<int>{0, 63, 7}));
}

TEST(PropertySets, TheLastViewOfASetLeavingResetsTheSelectionsEntries) {
    PropsDoc doc;
    doc.RegisterPropertySet(3);
    clsCoreView a, b;
    doc.AddPropertySetView(3, &a);
    doc.AddPropertySetView(3, &b);
    std::unique_ptr<clsPolyline> selected(Styled());
    clsFeatureList selection;
    selection.Add(selected.get());
    doc.selection = &selection;

    EXPECT_EQ(doc.RemovePropertySetView(3, &a), 0);  // b still shows the set
    EXPECT_EQ(Sequences(selected.get()), (std::vector<int>{5, 63, 7}));
    EXPECT_EQ(doc.RemovePropertySetView(3, &b), 0);
    EXPECT_EQ(Sequences(selected.get()), (std::vector<int>{5, 0, 7}));  // flag 1: even 63
    selection.RemoveAll();

    // An empty selection: nothing to reset.
    doc.AddPropertySetView(3, &a);
    std::unique_ptr<clsPolyline> other(Styled());
    EXPECT_EQ(doc.RemovePropertySetView(3, &a), 0);
    EXPECT_EQ(Sequences(other.get()), (std::vector<int>{5, 63, 7}));
}

TEST(PropertySets, RefreshesGoOnlyToSetsAViewShows) {
    clsCoreView a, b;
    clsCoreDoc doc;
    Refreshes refreshes;
    doc.AddHandler(&refreshes, &Refreshes::Hear);
    std::unique_ptr<clsPolyline> line(Styled());
    clsFeatureList list;
    list.Add(line.get());
    for (std::int32_t set : {1, 3, 6}) doc.RegisterPropertySet(set);

    doc.RefreshProperties(3, &list);  // no view shows set 3
    doc.RefreshProperties(0, &list);
    doc.RefreshFeatureProperties(8, line.get());  // not registered
    EXPECT_TRUE(refreshes.heard.empty());

    doc.AddPropertySetView(3, &a);
    doc.AddPropertySetView(6, &b);
    doc.AddPropertySetView(6, &a);
    doc.SetCurrentSequence(6, 40);
    doc.RefreshProperties(3, &list);
    doc.RefreshProperties(0, &list);  // every set a view shows, in order
    doc.RefreshFeatureProperties(6, line.get());
    ASSERT_EQ(refreshes.heard.size(), 4u);
    struct Want {
        clsCoreView* view;
        std::int32_t set;
        std::int16_t sequence;
    };
    const Want want[] = {{&a, 3, 1}, {&a, 3, 1}, {&b, 6, 40}, {&b, 6, 40}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(refreshes.heard[i].view, want[i].view) << i;
        EXPECT_EQ(refreshes.heard[i].propertySet, want[i].set) << i;
        EXPECT_EQ(refreshes.heard[i].sequence, want[i].sequence) << i;
    }
    EXPECT_EQ(refreshes.heard[0].list, &list);

    // Paged-in features: the document's view, set 5, any sequence; nothing for none.
    refreshes.heard.clear();
    clsFeatureList empty;
    doc.RefreshLoadedFeatures(&empty);
    doc.RefreshLoadedFeatures(nullptr);
    EXPECT_TRUE(refreshes.heard.empty());
    doc.AttachView(&b);
    doc.RefreshLoadedFeatures(&list);
    ASSERT_EQ(refreshes.heard.size(), 1u);
    EXPECT_EQ(refreshes.heard[0].view, &b);
    EXPECT_EQ(refreshes.heard[0].propertySet, 5);
    EXPECT_EQ(refreshes.heard[0].sequence, 63);
    EXPECT_EQ(refreshes.heard[0].list, &list);
    list.RemoveAll();
    doc.RemoveHandler(&refreshes);
}

TEST(PropertySets, CommitShapesTheListTapsClassDefaultsAndLoadsTheMaps) {
    FreeAttributeMapCache();
    const std::string folder = testHome().string();
    std::ofstream(folder + "/roads.map", std::ios::binary) << "ROADS\nCODE\n";
    const std::string settings = folder + "/props.ini";
    std::ofstream(settings, std::ios::binary)
        << symtest::WithSymbolFiles("[Mappings]\nRoads=" + folder + "/roads.map\n");

    clsCoreView view;  // only attached: its detach would delete the document
    PropsDoc doc;
    doc.AttachView(&view);
    doc.SetIniFileName(settings.c_str());
    // Sets never used elsewhere, so that the process-wide class defaults show this commit.
    for (std::int32_t set : {47, 4, 45}) ASSERT_EQ(doc.RegisterPropertySet(set), 0);
    doc.GetTapStack()->SetProperties(*doc.GetPropertyMap());  // empty: no entries yet
    doc.CommitPropertySets();

    // Set 2 joined with the document's view.
    EXPECT_EQ(doc.GetPropertySetView(2), &view);
    EXPECT_EQ(doc.GetCurrentSequence(2), 1);
    const std::vector<std::int32_t> shape{2, 4, 45, 47};
    EXPECT_EQ(Ids(*doc.GetPropertyMap()), shape);
    for (std::int32_t i = 0; i < doc.GetPropertyMap()->GetCount(); ++i)
        EXPECT_TRUE(doc.GetPropertyMap()->EntryAt(i)->property.IsNull()) << i;

    // The taps keep the default tap property per set.
    EXPECT_EQ(Ids(doc.GetTapStack()->GetProperties()), shape);
    EXPECT_EQ(doc.TapStackProperty(45)->GetLineStyle(), GetDefaultTapStackProperty().GetLineStyle());

    // The class defaults: an empty property for set 4 only.
    for (std::int32_t classID : {CLASSID_POLYLINE, CLASSID_TEXT, CLASSID_DIMENSION, CLASSID_NT_POLYGON}) {
        const clsProperty* four = GetCoreApp()->GetClassProperty(classID, 4);
        ASSERT_NE(four, nullptr) << classID;
        EXPECT_FALSE(four->IsNull());
        EXPECT_EQ(four->GetColor(), clsProperty().GetColor());
        EXPECT_EQ(GetCoreApp()->GetClassProperty(classID, 45), nullptr);
        EXPECT_EQ(GetCoreApp()->GetClassProperty(classID, 47), nullptr);
    }

    // The maps the settings file names are loaded.
    ASSERT_NE(GetAttributeMapSet(), nullptr);
    ASSERT_EQ(GetAttributeMapSet()->GetMapCount(), 1);

    // The process-wide default property took its committed look.
    EXPECT_EQ(clsDrawnObject::DefaultProperty().GetColor(), 0x8080u);
    EXPECT_EQ(clsDrawnObject::DefaultProperty().GetLineThickness(), -2);

    // "Default" is the active selection, with the blink look.
    ASSERT_NE(doc.GetActiveSelection(), nullptr);
    EXPECT_EQ(doc.GetActiveSelection()->GetName(), "Default");
    EXPECT_EQ(doc.GetActiveSelection()->GetEffect(), sfxBlink);

    // A second commit keeps the shape and enters the view no second time.
    doc.CommitPropertySets();
    EXPECT_EQ(Ids(*doc.GetPropertyMap()), shape);
    EXPECT_EQ(doc.GetPropertySetViews().size(), 1u);
}

TEST(PropertySets, CommitWithoutAViewStillRegistersSetTwo) {
    clsCoreDoc doc;
    doc.CommitPropertySets();
    EXPECT_EQ(Ids(*doc.GetPropertyMap()), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(doc.GetPropertySetView(2), nullptr);
    EXPECT_EQ(doc.RegisterPropertySet(3), -1);
}
