#include <gtest/gtest.h>

#include <cstdint>

#include "core/objects/PMAP.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

constexpr std::uint32_t STYLE_ID = 0x00120034;

// A list with entries for the given property sets, each a plain default property.
void Fill(clsPropertyList& list, std::initializer_list<std::int32_t> ids) {
    list.SetSize(static_cast<std::int16_t>(ids.size()), ids.begin());
    const clsProperty plain;
    for (std::int32_t id : ids) list.Set(id, &plain);
}

}  // namespace

TEST(Property, DefaultsAndReferenceConstruction) {
    const clsProperty plain;
    EXPECT_FALSE(plain.IsReference());
    EXPECT_FALSE(plain.IsNull());
    EXPECT_FALSE(plain.IsChanged());
    EXPECT_FALSE(plain.IsLocked());
    EXPECT_EQ(plain.GetReference(), 0u);
    EXPECT_EQ(plain.GetSequence(), 0);
    EXPECT_EQ(plain.GetFillStyle(), PROPERTY_NO_FILL);
    EXPECT_EQ(plain.GetStyleWord() & (PROPERTY_VISIBLE | PROPERTY_HITABLE | PROPERTY_SELECTABLE),
              PROPERTY_VISIBLE | PROPERTY_HITABLE | PROPERTY_SELECTABLE);
    EXPECT_EQ(plain.GetPackedFillForeColor(), PACKED_TRANSPARENT);
    EXPECT_EQ(plain.Resolve(), nullptr);

    const clsProperty ref(STYLE_ID);
    EXPECT_TRUE(ref.IsReference());
    EXPECT_EQ(ref.GetReference(), STYLE_ID);
    EXPECT_EQ(ref.GetSequence(), PROPERTY_ANY_SEQUENCE);
    EXPECT_FALSE(ref.IsChanged());
    EXPECT_FALSE(ref.IsNull());
    // Nothing is registered yet: the registry's default answers.
    EXPECT_EQ(ref.GetReferenced(), nullptr);
    ASSERT_NE(ref.Resolve(), nullptr);
    EXPECT_FALSE(ref.Resolve()->IsReference());
}

TEST(Property, DroppingAReferenceKeepsTheIdInColourAndThicknessAndMarksItChanged) {
    clsProperty p(STYLE_ID);
    p.SetReference(0);
    EXPECT_FALSE(p.IsReference());
    EXPECT_TRUE(p.IsChanged());
    EXPECT_EQ(p.GetPackedColor(), 0x0034);
    EXPECT_EQ(p.GetReference(), 0u);

    clsProperty q(STYLE_ID);
    q.SetReference(STYLE_ID);
    EXPECT_FALSE(q.IsChanged()) << "same ID";
    q.SetReference(7);
    EXPECT_TRUE(q.IsChanged()) << "another ID";

    clsProperty plain;
    plain.SetReference(7);
    EXPECT_TRUE(plain.IsReference());
    EXPECT_FALSE(plain.IsChanged()) << "a plain property becoming a reference";
}

TEST(Property, SequenceAndNull) {
    clsProperty p;
    p.SetSequence(0x47);  // low six bits only
    EXPECT_EQ(p.GetSequence(), 0x07);
    EXPECT_FALSE(p.IsChanged());
    p.SetSequence(0);
    EXPECT_FALSE(p.IsChanged()) << "0 on a plain property";

    clsProperty ref(STYLE_ID);
    ref.SetSequence(0);
    EXPECT_TRUE(ref.IsChanged()) << "0 on a reference";
    EXPECT_TRUE(ref.IsReference());

    clsProperty nulled(STYLE_ID);
    nulled.SetNull(true);
    EXPECT_TRUE(nulled.IsNull());
    EXPECT_FALSE(nulled.IsReference()) << "Null makes a reference plain";
    nulled.SetNull(false);
    EXPECT_FALSE(nulled.IsNull());

    clsProperty locked;
    locked.SetLocked(true);
    EXPECT_TRUE(locked.IsLocked());
}

TEST(Property, AssignmentCopiesFieldsAndSequenceAndMarksAChangedReference) {
    struct Case {
        const char* what;
        std::uint32_t targetRef;  // 0: plain target
        std::uint32_t sourceRef;  // 0: plain source
        bool sourceNull;
        bool changed;
    };
    const Case cases[] = {
        {"plain over plain", 0, 0, false, false},
        {"reference over plain", 0, STYLE_ID, false, false},
        {"same reference", STYLE_ID, STYLE_ID, false, false},
        {"other reference", STYLE_ID, 9, false, true},
        {"plain over reference", STYLE_ID, 0, false, true},
        {"null over reference", STYLE_ID, 0, true, true},
    };
    for (const Case& c : cases) {
        clsProperty target = c.targetRef ? clsProperty(c.targetRef) : clsProperty();
        clsProperty source = c.sourceRef ? clsProperty(c.sourceRef) : clsProperty();
        if (c.sourceNull) source.SetNull(true);
        source.SetSequence(5);
        source.SetLocked(true);
        target = source;
        EXPECT_EQ(target.IsChanged(), c.changed) << c.what;
        EXPECT_EQ(target.GetSequence(), 5) << c.what;
        EXPECT_TRUE(target.IsLocked()) << c.what;
        EXPECT_EQ(target.GetReference(), source.GetReference()) << c.what;
        EXPECT_EQ(target.IsNull(), c.sourceNull) << c.what;
    }

    // A copy keeps the source's sequence and starts unchanged.
    clsProperty changed(STYLE_ID);
    changed.SetSequence(0);
    ASSERT_TRUE(changed.IsChanged());
    const clsProperty copy(changed);
    EXPECT_FALSE(copy.IsChanged());
    EXPECT_EQ(copy.GetSequence(), 0);
    EXPECT_EQ(copy.GetReference(), STYLE_ID);
}

TEST(PropertyList, LookupsTreatNullEntriesAsAbsentAndSetNeverAdds) {
    clsPropertyList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.Find(3), nullptr);

    const std::int32_t ids[] = {2, 3, 5};
    list.SetSize(3, ids);
    ASSERT_EQ(list.GetCount(), 3);
    // New entries are Null: present in the array, absent to lookups.
    EXPECT_EQ(list.Find(3), nullptr);
    EXPECT_EQ(list.IndexOf(3), clsPropertyList::NOT_FOUND);
    std::int32_t id = 0;
    ASSERT_NE(list.GetAt(1, &id), nullptr);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(list.GetAt(3, &id), nullptr);
    EXPECT_EQ(list.GetAt(-1, &id), nullptr);

    clsProperty locked;
    locked.SetLocked(true);
    clsProperty* stored = list.Set(3, &locked);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(list.Find(3), stored);
    EXPECT_TRUE(list.Find(3)->IsLocked());
    EXPECT_EQ(list.IndexOf(3), 1);

    EXPECT_EQ(list.Set(4, &locked), nullptr) << "no entry for set 4";
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(4), nullptr);

    EXPECT_EQ(list.Set(3, nullptr), nullptr);
    EXPECT_EQ(list.Find(3), nullptr) << "Set without a property makes the entry Null";
}

TEST(PropertyList, ResizingAListWithEntriesIsReportedAndDropsThem) {
    clsPropertyList list;
    Fill(list, {2, 3});
    // Same count: only the IDs change, nothing is reported.
    const std::int32_t renamed[] = {7, 8};
    list.SetSize(2, renamed);
    EXPECT_NE(list.Find(8), nullptr);
    EXPECT_EQ(list.Find(3), nullptr);
    EXPECT_TRUE(scriptedPrompter().boxes().empty());

    scriptedPrompter().expect(ui::IDOK, "Resized property list!");
    const std::int32_t more[] = {1, 2, 3};
    list.SetSize(3, more);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(2), nullptr) << "the new entries are Null";

    // An empty list grows silently.
    clsPropertyList empty;
    empty.SetSize(2, renamed);
    EXPECT_EQ(scriptedPrompter().boxes().size(), 1u);
}

TEST(PropertyList, AssignCopiesIdsAndProperties) {
    clsPropertyList source;
    Fill(source, {2, 3});
    clsProperty ref(STYLE_ID);
    source.Set(3, &ref);

    clsPropertyList target;
    target.Assign(source);
    ASSERT_EQ(target.GetCount(), 2);
    ASSERT_NE(target.Find(3), nullptr);
    EXPECT_NE(target.Find(3), source.Find(3)) << "a copy, not shared";
    EXPECT_EQ(target.Find(3)->GetReference(), STYLE_ID);
    ASSERT_NE(target.Find(2), nullptr);

    source.FreeEntries();
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(target.Find(3)->GetReference(), STYLE_ID);
}

TEST(PropertyList, EntrySequenceKeepsAnySequenceUnlessForcedAndForceDropsTheReference) {
    clsPropertyList list;
    Fill(list, {3, 4});
    clsProperty ref(STYLE_ID);  // sequence 63
    list.Set(3, &ref);

    list.SetEntrySequence(3, 0, false);
    EXPECT_EQ(list.Find(3)->GetSequence(), PROPERTY_ANY_SEQUENCE);
    EXPECT_TRUE(list.Find(3)->IsReference());

    list.SetEntrySequence(4, 9, false);
    EXPECT_EQ(list.Find(4)->GetSequence(), 9);

    list.SetEntrySequence(3, 2, true);
    EXPECT_FALSE(list.Find(3)->IsReference());
    EXPECT_TRUE(list.Find(3)->IsChanged());
    EXPECT_EQ(list.Find(3)->GetSequence(), 2);

    // The whole list: 63 is kept without force.
    list.Set(3, &ref);
    list.SetSequence(11, false);
    EXPECT_EQ(list.Find(3)->GetSequence(), PROPERTY_ANY_SEQUENCE);
    EXPECT_EQ(list.Find(4)->GetSequence(), 11);
    list.SetSequence(12, true);
    EXPECT_EQ(list.Find(3)->GetSequence(), 12);
    EXPECT_FALSE(list.Find(3)->IsReference());

    list.SetEntrySequence(99, 1, true);  // no such entry: nothing happens
    EXPECT_EQ(list.Find(4)->GetSequence(), 12);
}

class PropertyReference : public DocumentTest {};

TEST_F(PropertyReference, ResolvesThroughTheCurrentDocumentsRegistry) {
    clsPropertyMap* registry = m_pDoc->GetReferenceProperties();
    ASSERT_NE(registry, nullptr);
    clsProperty locked;
    locked.SetLocked(true);
    registry->Set(20, &locked);
    const clsProperty toTwenty(20);
    registry->Set(10, &toTwenty);

    // One step: the entry stored for the ID, itself a reference here.
    const clsProperty ref(10);
    ASSERT_NE(ref.GetReferenced(), nullptr);
    EXPECT_EQ(ref.GetReferenced(), registry->Lookup(10));
    EXPECT_TRUE(ref.GetReferenced()->IsReference());
    // The whole chain: the plain property at its end.
    EXPECT_EQ(ref.Resolve(), registry->Lookup(20));
    EXPECT_TRUE(ref.Resolve()->IsLocked());

    // An ID the registry lacks: none, and its default property.
    const clsProperty absent(30);
    EXPECT_EQ(absent.GetReferenced(), nullptr);
    EXPECT_EQ(absent.Resolve(), &registry->GetDefaultProperty());

    // A plain property stands for nothing.
    EXPECT_EQ(locked.GetReferenced(), nullptr);
    EXPECT_EQ(locked.Resolve(), nullptr);

    // Without a current document nothing is registered.
    GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(ref.GetReferenced(), nullptr);
    ASSERT_NE(ref.Resolve(), nullptr);
    EXPECT_FALSE(ref.Resolve()->IsReference());
    EXPECT_EQ(ref.Resolve()->GetSequence(), PROPERTY_ANY_SEQUENCE);
    GetCoreApp()->SetDoc(m_pDoc);
}
