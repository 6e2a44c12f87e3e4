/*
 * Checks the rules of a drawing property that either holds its own fields or, as a reference,
 * names another property by ID. The tests on the PropertyReference fixture put entries into the
 * current document's registry and follow IDs through it, either one step at a time or to the end
 * of the chain; the others build their objects directly. Lists and override tables keep one
 * property per set ID, so their tests lean on the same Null, sequence and Changed states that the
 * single-property tests pin down. Scale limits are kept as indexes into a step table that outlives
 * any one property, and expected message boxes are scripted before the call that raises them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PMAP.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

namespace {

// The two 16-bit halves differ and neither is zero, so a test can tell which half of the ID turns
// up in another field.
constexpr std::uint32_t STYLE_ID = 0x00120034;

// A list with entries for the given property sets, each a plain default property.
void Fill(clsPropertyList& list, std::initializer_list<std::int32_t> ids) {
    // SetSize leaves new entries Null, which lookups treat as absent, so each ID is then Set to a
    // plain property to make it findable. The list must hold copies, because the local property is
    // gone when Fill returns. The callers pass an empty list; one that already held a different
    // number of entries would raise the resize message.
    list.SetSize(static_cast<std::int16_t>(ids.size()), ids.begin());
    const clsProperty plain;
    for (std::int32_t id : ids) list.Set(id, &plain);
}

}  // namespace

// The two forms differ from the start: a plain property has sequence 0 and resolves to null, while
// a reference has the any-sequence value and resolves to some property even when its ID is
// unknown. Neither starts Changed, so a set flag points to a later edit.
TEST(Property, DefaultsAndReferenceConstruction) {
    const clsProperty plain;
    EXPECT_FALSE(plain.IsReference());
    EXPECT_FALSE(plain.IsNull());
    EXPECT_FALSE(plain.IsChanged());
    EXPECT_FALSE(plain.IsLocked());
    EXPECT_EQ(plain.GetReference(), 0u);
    EXPECT_EQ(plain.GetSequence(), 0);
    EXPECT_EQ(plain.GetFillStyle(), PROPERTY_NO_FILL);
    // The three flags that default to on are masked out of the style word and compared together,
    // which leaves its other bits, such as the fill style, out of this check.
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
    // An ASSERT rather than an EXPECT, since the next line dereferences the result.
    ASSERT_NE(ref.Resolve(), nullptr);
    EXPECT_FALSE(ref.Resolve()->IsReference());
}

// A reference keeps its ID where a plain property keeps colour and thickness. Once the reference
// is dropped the same bits are read as fields again: for ID 0x00120034 the packed colour becomes
// the low half, 0x0034, while GetReference answers 0.
TEST(Property, DroppingAReferenceKeepsTheIdInColourAndThicknessAndMarksItChanged) {
    clsProperty p(STYLE_ID);
    p.SetReference(0);
    EXPECT_FALSE(p.IsReference());
    EXPECT_TRUE(p.IsChanged());
    EXPECT_EQ(p.GetPackedColor(), 0x0034);
    EXPECT_EQ(p.GetReference(), 0u);

    clsProperty q(STYLE_ID);
    // Changed records the loss or swap of a reference. Setting the ID it already has leaves the
    // flag clear, 7 in place of STYLE_ID sets it, and a plain property that gains a reference has
    // none to lose, so it stays unchanged.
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
    // 0x47 is 0100 0111 in binary; dropping the bits above the low six leaves 0x07.
    p.SetSequence(0x47);  // low six bits only
    EXPECT_EQ(p.GetSequence(), 0x07);
    EXPECT_FALSE(p.IsChanged());
    p.SetSequence(0);
    EXPECT_FALSE(p.IsChanged()) << "0 on a plain property";

    clsProperty ref(STYLE_ID);
    // Sequence 0 marks a reference as Changed although the ID stays in place. The same call on a
    // plain property, just above, has no such effect.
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

TEST(Property, OverrideIsNotNullAndCopyToKeepsTheTargetsSequence) {
    clsProperty p(STYLE_ID);
    // SetOverride is SetNull with the sense turned round: false makes the property Null and so
    // ends the reference, and true clears Null again.
    p.SetOverride(false);
    EXPECT_TRUE(p.IsNull());
    EXPECT_FALSE(p.IsReference());
    p.SetOverride(true);
    EXPECT_FALSE(p.IsNull());
    // 0x7F has seven bits set, but the sequence takes only six of them, which gives 0x3F.
    p.SetLowFlags(0x7F);
    EXPECT_EQ(p.GetSequence(), 0x3F);

    clsProperty source;
    source.SetColor(0x0000FF);
    source.SetLineThickness(7);
    source.SetSequence(5);
    clsProperty target;
    target.SetSequence(12);
    // CopyTo leaves the target's own sequence, 12, in place of the source's 5. Plain assignment
    // differs here, as the next test shows, so the two are not interchangeable.
    source.CopyTo(&target);
    EXPECT_EQ(target.GetColor(), source.GetColor());
    EXPECT_EQ(target.GetLineThickness(), 7);
    EXPECT_EQ(target.GetSequence(), 12);
    source.CopyTo(nullptr);  // nothing
}

// Whether assignment marks the target depends on what the target was before: only a target that
// was a reference, and whose ID differs afterwards, becomes Changed. Going from STYLE_ID to 9, to
// plain or to Null all count; a plain target that becomes a reference does not.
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
        // Zero selects the default constructor because GetReference returns 0 for a plain
        // property, so 0 can stand for "no reference" in the table.
        clsProperty target = c.targetRef ? clsProperty(c.targetRef) : clsProperty();
        clsProperty source = c.sourceRef ? clsProperty(c.sourceRef) : clsProperty();
        if (c.sourceNull) source.SetNull(true);
        source.SetSequence(5);
        source.SetLocked(true);
        target = source;
        EXPECT_EQ(target.IsChanged(), c.changed) << c.what;
        EXPECT_EQ(target.GetSequence(), 5) << c.what;
        EXPECT_TRUE(target.IsLocked()) << c.what;
        // This also covers plain and Null sources, where both sides must answer 0.
        EXPECT_EQ(target.GetReference(), source.GetReference()) << c.what;
        EXPECT_EQ(target.IsNull(), c.sourceNull) << c.what;
    }

    // A copy keeps the source's sequence and starts unchanged.
    clsProperty changed(STYLE_ID);
    // Sequence 0 is used to get a Changed reference without losing its ID, so the copy has a flag
    // it could wrongly take over.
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
    // SetSize fixes which IDs the list knows; Set later fills only those. Until then GetAt by
    // position returns an entry that Find and IndexOf by ID do not.
    list.SetSize(3, ids);
    ASSERT_EQ(list.GetCount(), 3);
    // New entries are Null: present in the array, absent to lookups.
    EXPECT_EQ(list.Find(3), nullptr);
    EXPECT_EQ(list.IndexOf(3), clsPropertyList::NOT_FOUND);
    std::int32_t id = 0;
    ASSERT_NE(list.GetAt(1, &id), nullptr);
    EXPECT_EQ(id, 3);
    // With three entries the valid positions are 0 to 2, so 3 and -1 both give null.
    EXPECT_EQ(list.GetAt(3, &id), nullptr);
    EXPECT_EQ(list.GetAt(-1, &id), nullptr);

    clsProperty locked;
    locked.SetLocked(true);
    // Set returns the address of the entry inside the list, the same one Find gives afterwards,
    // not the address of the argument.
    clsProperty* stored = list.Set(3, &locked);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(list.Find(3), stored);
    EXPECT_TRUE(list.Find(3)->IsLocked());
    EXPECT_EQ(list.IndexOf(3), 1);

    EXPECT_EQ(list.Set(4, &locked), nullptr) << "no entry for set 4";
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Find(4), nullptr);

    // A null result from Set therefore has two meanings: the ID has no entry, as with 4 above, or
    // the entry was just made Null, as here. The entry still exists in the second case and can be
    // Set again.
    EXPECT_EQ(list.Set(3, nullptr), nullptr);
    EXPECT_EQ(list.Find(3), nullptr) << "Set without a property makes the entry Null";
}

TEST(PropertyList, ResizingAListWithEntriesIsReportedAndDropsThem) {
    clsPropertyList list;
    Fill(list, {2, 3});
    // Same count: only the IDs change, nothing is reported.
    const std::int32_t renamed[] = {7, 8};
    // Fill left both entries non-Null, and with an equal count their properties survive under new
    // IDs: the second entry answers to 8 and no longer to 3.
    list.SetSize(2, renamed);
    EXPECT_NE(list.Find(8), nullptr);
    EXPECT_EQ(list.Find(3), nullptr);
    EXPECT_TRUE(scriptedPrompter().boxes().empty());

    // The answer is scripted before SetSize, because that call raises the message box while it
    // runs.
    scriptedPrompter().expect(ui::IDOK, "Resized property list!");
    const std::int32_t more[] = {1, 2, 3};
    list.SetSize(3, more);
    EXPECT_EQ(list.GetCount(), 3);
    // ID 2 is in the new set of IDs, but the entries were rebuilt, so no property carries over by
    // ID.
    EXPECT_EQ(list.Find(2), nullptr) << "the new entries are Null";

    // An empty list grows silently.
    clsPropertyList empty;
    empty.SetSize(2, renamed);
    // The one box is the report from resizing the filled list; growing the empty list added none.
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

    // The source is emptied before the target is read again, so a target that pointed into the
    // source's storage would fail here.
    source.FreeEntries();
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(target.Find(3)->GetReference(), STYLE_ID);
}

// The any-sequence value a reference starts with shields it from unforced changes, both for a
// single entry and for the whole list. Forcing writes the new number, but the entry stops being a
// reference and becomes Changed, so force is not a neutral way to renumber.
TEST(PropertyList, EntrySequenceKeepsAnySequenceUnlessForcedAndForceDropsTheReference) {
    clsPropertyList list;
    Fill(list, {3, 4});
    clsProperty ref(STYLE_ID);  // sequence 63
    list.Set(3, &ref);

    // Entry 3 holds the any-sequence value and ignores the 0. Entry 4, filled as plain with
    // sequence 0, accepts the 9 below.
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

// Adds nothing to DocumentTest, but gives the registry tests a suite name of their own and access
// to m_pDoc, whose registry they fill. Tests in this suite have to use TEST_F.
class PropertyReference : public DocumentTest {};

TEST_F(PropertyReference, ResolvesThroughTheCurrentDocumentsRegistry) {
    clsPropertyMap* registry = m_pDoc->GetReferenceProperties();
    ASSERT_NE(registry, nullptr);
    clsProperty locked;
    locked.SetLocked(true);
    registry->Set(20, &locked);
    // The registry now holds 10 as a reference to 20, and 20 as a plain locked property. A
    // reference to 10 thus gives the first entry after one step and the second when resolved, and
    // the Locked flag shows which of the two came back.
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
    // The address is compared, so the fallback must be the registry's own default object and not
    // an equal one.
    EXPECT_EQ(absent.Resolve(), &registry->GetDefaultProperty());

    // A plain property stands for nothing.
    EXPECT_EQ(locked.GetReferenced(), nullptr);
    EXPECT_EQ(locked.Resolve(), nullptr);

    // Without a current document nothing is registered.
    GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(ref.GetReferenced(), nullptr);
    // Resolve still returns a plain property for a reference when there is no registry to ask, so
    // a null result is left to mean that the property was not a reference.
    ASSERT_NE(ref.Resolve(), nullptr);
    EXPECT_FALSE(ref.Resolve()->IsReference());
    EXPECT_EQ(ref.Resolve()->GetSequence(), PROPERTY_ANY_SEQUENCE);
    GetCoreApp()->SetDoc(m_pDoc);
}

// ---- Colours ----

TEST(PropertyColour, PackingKeepsTheTopFiveBitsAndTheTransparentByte) {
    // The packed form holds red in bits 0 to 4, green in 5 to 9, blue in 10 to 14 and transparency
    // in bit 15. For 0x00102030, red 0x30 gives 6, green 0x20 gives 4 and blue 0x10 gives 2, so
    // the word is 6 + (4 << 5) + (2 << 10) = 0x0886.
    struct Case {
        std::uint32_t rgb;
        std::uint16_t packed;
        std::uint32_t back;  // PackedColourToRGB(packed)
    };
    const Case cases[] = {
        {0x00000000, 0x0000, 0x00000000},
        {0x00FFFFFF, 0x7FFF, 0x00FFFFFF},  // 31 widens to 255
        {0x000000FF, 0x001F, 0x000000FF},  // red in the low bits
        {0x0000FF00, 0x03E0, 0x0000FF00},
        {0x00FF0000, 0x7C00, 0x00FF0000},
        {0x00070707, 0x0000, 0x00000000},  // below a step of 8: lost
        {0x00F8F8F8, 0x7FFF, 0x00FFFFFF},  // top value: comes back as 255
        {0x00102030, 0x0886, 0x00102030},
        {0xFF000000, 0x8000, 0xFF000000},  // rgbTransparent
        {0x01000000, 0x8000, 0xFF000000},  // any top bit is transparent
        {0x80FFFFFF, 0xFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RGBToPackedColour(c.rgb), c.packed) << std::hex << c.rgb;
        EXPECT_EQ(PackedColourToRGB(c.packed), c.back) << std::hex << c.packed;
        // Transparency has to agree on both sides: the packed word reports it exactly when the
        // original colour had anything in its top byte.
        EXPECT_EQ(IsTransparentColour(c.packed), HasHighByte(c.rgb)) << std::hex << c.rgb;
    }
    // Every colour whose channels are multiples of 8 (below 248) comes back unchanged.
    for (std::uint32_t r = 0; r < 248; r += 8)
        for (std::uint32_t g = 0; g < 248; g += 8)
            for (std::uint32_t b = 0; b < 248; b += 8) {
                // The loops stop at 240 because 248 is packed as 31, which widens to 255 and would
                // not come back as 248.
                const std::uint32_t rgb = r | (g << 8) | (b << 16);
                ASSERT_EQ(PackedColourToRGB(RGBToPackedColour(rgb)), rgb) << std::hex << rgb;
            }

    EXPECT_EQ(SetTransparentColourBit(0x1234, true), 0x9234);
    EXPECT_EQ(SetTransparentColourBit(0x9234, false), 0x1234);
    EXPECT_EQ(SetTransparentRGB(0x00123456, true), 0xFF123456u);
    // Clearing removes the whole top byte, not one bit, and setting fills it with 0xFF whatever it
    // held before.
    EXPECT_EQ(SetTransparentRGB(0x01123456, false), 0x00123456u);
}

TEST(PropertyColour, FilledNeedsAFillStyleAndAnOpaqueLineColour) {
    clsProperty p;
    EXPECT_FALSE(p.IsFilled()) << "default fill style is none";
    // Style 0 is a real fill style and differs from PROPERTY_NO_FILL, so the property now counts
    // as filled.
    p.SetFillStyle(0);
    EXPECT_TRUE(p.IsColourOpaque());
    EXPECT_TRUE(p.IsFilled());
    // The fill style is untouched here; making the line colour transparent is enough to turn
    // filling off. The colour reads back as 0xFFFF0000 because the transparent byte is restored in
    // full and the blue channel of 255 survives packing.
    p.SetColor(0x00FF0000 | rgbTransparent);
    EXPECT_FALSE(p.IsColourOpaque());
    EXPECT_FALSE(p.IsFilled());
    EXPECT_EQ(p.GetColor(), 0xFFFF0000u);
}

// ---- Scale steps ----

TEST(PropertyScale, TheTableRisesByItsStepsToSevenAndAHalfMillion) {
    // The first and last index of every run of equal steps, and past both ends.
    const std::pair<std::int32_t, std::int32_t> entries[] = {
        {0, 0},           {1, 50},          {30, 1500},       {31, 1600},       {65, 5000},
        {66, 5200},       {90, 10000},      {91, 10250},      {110, 15000},     {111, 15500},
        {130, 25000},     {131, 26000},     {155, 50000},     {156, 52500},     {175, 100000},
        {176, 105000},    {205, 250000},    {206, 260000},    {230, 500000},    {231, 525000},
        {250, 1000000},   {251, 1500000},   {253, 2500000},   {254, 5000000},   {255, 7500000},
        {256, 0},         {-1, 0},
    };
    // Within a run the scale grows evenly: index 31 is 1,600 and each of the next 34 steps adds
    // 100, which reaches 5,000 at index 65. Outside 0 to 255 the answer is 0.
    for (const auto& [index, scale] : entries) EXPECT_EQ(GetVisScale(index), scale) << index;
    // The search from scale back to index needs strictly rising steps; two equal neighbours would
    // make one index impossible to find.
    for (std::int32_t i = 1; i < 256; ++i) {
        ASSERT_GT(GetVisScale(i), GetVisScale(i - 1)) << i;
        EXPECT_EQ(GetVisScaleIndex(GetVisScale(i)), i) << "every step is found";
    }
    EXPECT_EQ(GetVisScaleIndex(0), 0);

    // Writes outside the table are ignored, and the last valid entry keeps its value.
    SetVisScale(300, 1);
    SetVisScale(-1, 1);
    EXPECT_EQ(GetVisScale(255), 7500000);
    // The table is shared by whatever runs later in the process, so the altered step is put back
    // to 50 below. Without that the limit tests would see 60 at index 1.
    SetVisScale(1, 60);
    EXPECT_EQ(GetVisScale(1), 60);
    SetVisScale(1, 50);
}

// The lower limit takes the step at or below the scale and the upper limit the step at or above
// it, so the stored range never becomes narrower than asked. A scale of 26,001 lies between index
// 131 (26,000) and 132 (27,000) and gets those two.
TEST(PropertyScale, LimitsRoundDownForTheLowerAndUpForTheUpper) {
    struct Case {
        std::int32_t scale;
        std::uint8_t minIndex;
        std::uint8_t maxIndex;
    };
    const Case cases[] = {
        {0, 0, 0},
        {49, 0, 1},          // below the first step: no lower limit
        {50, 1, 1},
        {1550, 30, 31},      // between 1,500 and 1,600
        {1600, 31, 31},
        {26001, 131, 132},
        {7500000, 255, 255},
        {8000000, 255, 0},   // above the last step: no upper limit
        {-5, 0, 1},
    };
    for (const Case& c : cases) {
        clsProperty p;
        p.SetMinScale(c.scale);
        p.SetMaxScale(c.scale);
        EXPECT_EQ(p.GetMinScaleIndex(), c.minIndex) << c.scale;
        EXPECT_EQ(p.GetMaxScaleIndex(), c.maxIndex) << c.scale;
        // Limits are read back through the table, so the caller gets the rounded step and not the
        // number passed in: 1,550 returns as 1,500 for the lower limit and 1,600 for the upper.
        EXPECT_EQ(p.GetMinScale(), GetVisScale(c.minIndex)) << c.scale;
        EXPECT_EQ(p.GetMaxScale(), GetVisScale(c.maxIndex)) << c.scale;
    }
}

TEST(PropertyScale, AssignmentKeepsTheTargetsLimitsAndACopyTakesTheSources) {
    clsProperty source;
    source.SetMinScale(1000);
    source.SetMaxScale(50000);
    clsProperty target;
    target.SetMaxScale(5000);
    // Scale limits are an exception to plain assignment: the target keeps its own 0 and 5,000,
    // while the copy constructor, having no earlier limits to keep, takes 1,000 and 50,000.
    target = source;
    EXPECT_EQ(target.GetMinScale(), 0);
    EXPECT_EQ(target.GetMaxScale(), 5000);
    const clsProperty copy(source);
    EXPECT_EQ(copy.GetMinScale(), 1000);
    EXPECT_EQ(copy.GetMaxScale(), 50000);
}

// ---- Fields ----

TEST(PropertyFields, EachSetterWritesOnlyItsOwnBits) {
    // One row per setter: the word it writes, the bits it may touch there, and a reader that
    // confirms the stored value. A new field needs its mask in the right word, or the comparison
    // below checks the wrong bits.
    struct Field {
        const char* name;
        std::function<void(clsProperty&)> set;
        bool stateWord;        // else the style word
        std::uint16_t bits;    // what the setter above may change
        std::function<bool(const clsProperty&)> reads;
    };
    // Several inputs carry bits beyond their field, to show that the excess is cut off and does
    // not spill into neighbours. Fill style 0x3F5 keeps five bits, 0x15, held at 0x01F0; node
    // bitmap 7 keeps two bits, 3; style bits 0xFE52 keep nine, 0x052, which reads as line style 2
    // and fill style 5.
    const Field fields[] = {
        {"line style", [](clsProperty& p) { p.SetLineStyle(0x1F3); }, false, 0x000F,
         [](const clsProperty& p) { return p.GetLineStyleOnly() == 3; }},
        {"fill style", [](clsProperty& p) { p.SetFillStyle(0x3F5); }, false, 0x01F0,
         [](const clsProperty& p) { return p.GetFillStyle() == 0x15; }},
        {"style bits", [](clsProperty& p) { p.SetStyleBits(0xFE52); }, false, 0x01FF,
         [](const clsProperty& p) { return p.GetLineStyle() == 0x52 && p.GetLineStyleOnly() == 2 && p.GetFillStyle() == 5; }},
        {"visible", [](clsProperty& p) { p.SetVisible(false); }, false, PROPERTY_VISIBLE,
         [](const clsProperty& p) { return !p.IsVisible(); }},
        {"hitable", [](clsProperty& p) { p.SetHitable(false); }, false, PROPERTY_HITABLE,
         [](const clsProperty& p) { return !p.IsHitable(); }},
        {"selectable", [](clsProperty& p) { p.SetSelectable(false); }, false, PROPERTY_SELECTABLE,
         [](const clsProperty& p) { return !p.IsSelectable(); }},
        {"locked", [](clsProperty& p) { p.SetLocked(true); }, false, PROPERTY_LOCKED,
         [](const clsProperty& p) { return p.IsLocked(); }},
        {"snap", [](clsProperty& p) { p.SetSnapRequired(true); }, false, PROPERTY_SNAP_REQUIRED,
         [](const clsProperty& p) { return p.IsSnapRequired(); }},
        {"node bitmap", [](clsProperty& p) { p.SetNodeBitmap(7); }, true, 0x00C0,
         [](const clsProperty& p) { return p.GetNodeBitmap() == 3; }},
        {"near node bitmap", [](clsProperty& p) { p.SetNearNodeBitmap(6); }, true, 0x0300,
         [](const clsProperty& p) { return p.GetNearNodeBitmap() == 2; }},
        {"far node bitmap", [](clsProperty& p) { p.SetFarNodeBitmap(5); }, true, 0x0C00,
         [](const clsProperty& p) { return p.GetFarNodeBitmap() == 1; }},
        {"sequence", [](clsProperty& p) { p.SetSequence(0xFFEA); }, true, PROPERTY_SEQUENCE_MASK,
         [](const clsProperty& p) { return p.GetSequence() == 0x2A; }},
    };
    for (const Field& f : fields) {
        clsProperty p;
        // Both words get some non-zero fields first, so that a setter that wipes a neighbour shows
        // up as a difference; an all-clear start would hide it.
        p.SetNodeBitmap(1);
        p.SetFarNodeBitmap(2);
        p.SetLocked(true);
        p.SetLineStyle(4);
        const std::uint16_t style = p.GetStyleWord(), state = p.GetStateWord();
        f.set(p);
        EXPECT_TRUE(f.reads(p)) << f.name;
        // The word the setter does not own must be identical before and after, while its own word
        // may differ only inside the listed bits.
        const std::uint16_t other = f.stateWord ? style : state;
        const std::uint16_t otherNow = f.stateWord ? p.GetStyleWord() : p.GetStateWord();
        const std::uint16_t mine = f.stateWord ? state : style;
        const std::uint16_t mineNow = f.stateWord ? p.GetStateWord() : p.GetStyleWord();
        EXPECT_EQ(otherNow, other) << f.name;
        EXPECT_EQ(mineNow & ~f.bits, mine & ~f.bits) << f.name;
    }

    clsProperty p;
    p.SetStyle(0xABCDEF01);
    p.SetPriority(200);
    p.SetLineThickness(-3);
    p.SetFillForeColor(0x00102030);
    p.SetFillBackColor(rgbTransparent | 0x0000FF00);
    EXPECT_EQ(p.GetStyle(), 0xABCDEF01u);
    EXPECT_EQ(p.GetPriority(), 200);
    EXPECT_EQ(p.GetLineThickness(), -3);
    EXPECT_EQ(p.GetFillForeColor(), 0x00102030u);
    EXPECT_EQ(p.GetFillBackColor(), 0xFF00FF00u);
}

TEST(PropertyFields, FieldsConstructorAndReset) {
    clsPropertyFlags flags;
    flags.visible = false;
    flags.selectable = false;
    flags.snapRequired = true;
    // The three numbers before the flags are the node, near node and far node bitmaps. They differ
    // from each other, so swapped arguments would be noticed.
    clsProperty p(0x00FF8000, 12, 2, 5, 1, 2, 3, flags);
    EXPECT_EQ(p.GetColor(), 0x00FF8000u);
    EXPECT_EQ(p.GetLineThickness(), 12);
    EXPECT_EQ(p.GetLineStyleOnly(), 2);
    EXPECT_EQ(p.GetFillStyle(), 5);
    EXPECT_EQ(p.GetNodeBitmap(), 1);
    EXPECT_EQ(p.GetNearNodeBitmap(), 2);
    EXPECT_EQ(p.GetFarNodeBitmap(), 3);
    EXPECT_FALSE(p.IsVisible());
    // Hitable and locked were not set in the flags object, so these two lines show its defaults:
    // on and off.
    EXPECT_TRUE(p.IsHitable());
    EXPECT_FALSE(p.IsSelectable());
    EXPECT_FALSE(p.IsLocked());
    EXPECT_TRUE(p.IsSnapRequired());
    EXPECT_EQ(p.GetFillForeColor(), rgbTransparent) << "others default";
    EXPECT_EQ(p.GetSequence(), 0);
    EXPECT_FALSE(p.IsChanged());

    // Sequence, Changed and a mark array are set up first, because Reset treats them differently:
    // the first two survive, and the array is given up for the inline marks.
    p.SetSequence(9);
    p.SetChanged(true);
    p.SetNodeMarkArraySize(40);
    p.Reset();
    const clsProperty defaults;
    EXPECT_EQ(p.GetStyleWord(), defaults.GetStyleWord());
    EXPECT_EQ(p.GetColor(), defaults.GetColor());
    EXPECT_EQ(p.GetNodeBitmap() + p.GetNearNodeBitmap() + p.GetFarNodeBitmap(), 0);
    EXPECT_EQ(p.GetNodeMarkArraySize(), 16) << "marks inline again";
    EXPECT_EQ(p.GetSequence(), 9) << "Reset keeps the sequence";
    EXPECT_TRUE(p.IsChanged()) << "and Changed";
}

// Colour and thickness share their place with the ID, so their setters leave a reference alone;
// otherwise a colour write would silently point it at another entry. The fill colours have storage
// of their own and can be written.
TEST(PropertyFields, AReferenceKeepsItsIdAgainstColourAndThicknessWrites) {
    clsProperty ref(STYLE_ID);
    ref.SetColor(0x00FFFFFF);
    ref.SetLineThickness(99);
    EXPECT_EQ(ref.GetReference(), STYLE_ID);
    ref.SetFillForeColor(0x00FFFFFF);  // other colours are its own
    EXPECT_EQ(ref.GetFillForeColor(), 0x00FFFFFFu);
}

// ---- Node marks ----

TEST(PropertyNodeMarks, SizingMovesMarksBetweenInlineAndArray) {
    clsProperty p;
    EXPECT_FALSE(p.HasNodeMarks());
    EXPECT_EQ(p.GetNodeMarkArraySize(), 16);
    // The values run 1, 2, 3 and never 0, so a mark lost in a move cannot be mistaken for one that
    // was kept.
    for (std::int32_t i = 0; i < 16; ++i) p.SetNodeMark(i, static_cast<std::uint8_t>(i % 3 + 1));
    EXPECT_TRUE(p.HasNodeMarks());

    p.SetNodeMarkArraySize(5);
    EXPECT_EQ(p.GetNodeMarkArraySize(), 16) << "inline whatever the size asked";
    // Asking for 5 keeps the 16 inline places but clears the marks from index 5 on, so shrinking
    // loses data even though the reported size does not change.
    for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ(p.GetNodeMark(i), i < 5 ? i % 3 + 1 : 0) << i;

    for (std::int32_t i = 0; i < 16; ++i) p.SetNodeMark(i, static_cast<std::uint8_t>(i % 3 + 1));
    // More than 16 marks need an array; the inline ones are carried over and the places from 16 on
    // start at 0.
    p.SetNodeMarkArraySize(20);
    EXPECT_EQ(p.GetNodeMarkArraySize(), 20);
    for (std::int32_t i = 0; i < 20; ++i) EXPECT_EQ(p.GetNodeMark(i), i < 16 ? i % 3 + 1 : 0) << i;
    p.SetNodeMark(19, 2);
    EXPECT_EQ(p.GetNodeMark(19), 2);
    // Reading past the size gives 0, which looks the same as an unset mark. Writes past either end
    // are dropped and do not grow the array.
    EXPECT_EQ(p.GetNodeMark(20), 0) << "outside the size";
    p.SetNodeMark(20, 3);  // outside: nothing
    p.SetNodeMark(-1, 3);
    EXPECT_EQ(p.GetNodeMarkArraySize(), 20);

    p.SetNodeMarkArraySize(1000);  // array to a larger array
    EXPECT_EQ(p.GetNodeMark(19), 2);
    EXPECT_EQ(p.GetNodeMark(999), 0);
    p.SetNodeMark(999, 1);
    EXPECT_EQ(p.GetNodeMark(999), 1);

    // Going back below 17 returns the marks to the inline places and keeps just the first three of
    // them.
    p.SetNodeMarkArraySize(3);
    EXPECT_EQ(p.GetNodeMarkArraySize(), 16);
    for (std::int32_t i = 0; i < 16; ++i) EXPECT_EQ(p.GetNodeMark(i), i < 3 ? i % 3 + 1 : 0) << i;

    // A refused size leaves the present storage as it was. 0xFFFF is the largest size accepted,
    // which makes 0xFFFE the last usable index.
    p.SetNodeMarkArraySize(0x10000);  // more than the 16-bit count holds: refused
    EXPECT_EQ(p.GetNodeMarkArraySize(), 16);
    p.SetNodeMarkArraySize(0xFFFF);
    EXPECT_EQ(p.GetNodeMarkArraySize(), 0xFFFF);
    p.SetNodeMark(0xFFFE, 3);
    EXPECT_EQ(p.GetNodeMark(0xFFFE), 3);
}

TEST(PropertyNodeMarks, MarksKeepTwoBitsAndResetFillsThemAll) {
    // 16 exercises the inline storage and 37 the array, so both follow the same rules.
    for (const std::int32_t size : {16, 37}) {
        clsProperty p;
        p.SetNodeMarkArraySize(size);
        p.SetNodeMark(4, 1);
        // 0xFE ends in binary 10, so 2 is stored; marks 4 and 6 are read to show that the dropped
        // bits did not reach them.
        p.SetNodeMark(5, 0xFE);  // only the low two bits: its neighbours stay
        EXPECT_EQ(p.GetNodeMark(4), 1) << size;
        EXPECT_EQ(p.GetNodeMark(5), 2) << size;
        EXPECT_EQ(p.GetNodeMark(6), 0) << size;
        // 7 is cut to its low two bits, which makes every mark 3.
        p.ResetNodeMarks(7);
        for (std::int32_t i = 0; i < size; ++i) ASSERT_EQ(p.GetNodeMark(i), 3) << size << " " << i;
        p.ResetNodeMarks(0);
        EXPECT_EQ(p.HasNodeMarks(), size > 16) << "an array counts as marks even when all are 0";
    }
}

TEST(PropertyNodeMarks, CopiesOwnTheirArrays) {
    clsProperty source;
    source.SetNodeMarkArraySize(40);
    source.SetNodeMark(39, 3);

    clsProperty copied(source);
    clsProperty assigned;
    assigned.SetNodeMarkArraySize(25);  // its own array goes
    assigned = source;
    clsProperty kept;
    kept.SetNodeMark(0, 1);
    // The second argument keeps the target's own marks: the other fields come from source, but the
    // inline mark 1 stays and the 40-mark array is not taken.
    kept.AssignFields(source, true);
    for (clsProperty* p : {&copied, &assigned}) {
        EXPECT_EQ(p->GetNodeMarkArraySize(), 40);
        EXPECT_EQ(p->GetNodeMark(39), 3);
        // Each copy is changed after being checked. If it shared the array, the source's mark 39
        // would now read 1 instead of 3.
        p->SetNodeMark(39, 1);
    }
    EXPECT_EQ(source.GetNodeMark(39), 3) << "not shared";
    EXPECT_EQ(kept.GetNodeMarkArraySize(), 16);
    EXPECT_EQ(kept.GetNodeMark(0), 1);

    // Inline marks go back over an array.
    clsProperty inlineMarks;
    inlineMarks.SetNodeMark(2, 2);
    assigned.CopyNodeMarks(inlineMarks);
    EXPECT_EQ(assigned.GetNodeMarkArraySize(), 16);
    EXPECT_EQ(assigned.GetNodeMark(2), 2);

    // Lists copy their entries' arrays too.
    clsPropertyList list;
    Fill(list, {1});
    list.Set(1, &source);
    clsPropertyList other;
    other.Assign(list);
    // The first list is emptied before the second is read, which shows that the second list's
    // entry has an array of its own.
    list.FreeEntries();
    EXPECT_EQ(other.Find(1)->GetNodeMark(39), 3);
}

TEST_F(PropertyReference, DereferenceTakesOneStepOfTheRegistry) {
    clsPropertyMap* registry = m_pDoc->GetReferenceProperties();
    clsProperty green(0x0000FF00, 4, 1, 0, 0, 0, 0, clsPropertyFlags{});
    green.SetNodeMarkArraySize(20);
    green.SetNodeMark(19, 2);
    registry->Set(20, &green);
    const clsProperty toTwenty(20);
    // Entry 20 is plain and 10 refers to it, so the cases below cover the three outcomes of a
    // single step: plain fields, another reference, and an ID with no entry.
    registry->Set(10, &toTwenty);

    // To a plain entry: its fields, Changed; the sequence stays that of a reference.
    for (const bool keepMarks : {false, true}) {
        clsProperty p(20);
        p.SetNodeMark(0, 1);
        // With false the entry's 20 marks replace the inline ones, so mark 0 becomes 0; with true
        // the property keeps its 16 inline marks and the 1 it was given.
        p.Dereference(keepMarks);
        EXPECT_FALSE(p.IsReference());
        EXPECT_TRUE(p.IsChanged());
        EXPECT_EQ(p.GetColor(), 0x0000FF00u);
        EXPECT_EQ(p.GetLineThickness(), 4);
        EXPECT_EQ(p.GetSequence(), PROPERTY_ANY_SEQUENCE);
        EXPECT_EQ(p.GetNodeMarkArraySize(), keepMarks ? 16 : 20);
        EXPECT_EQ(p.GetNodeMark(0), keepMarks ? 1 : 0);
    }

    // To an entry that is itself a reference: a reference to the next ID, Changed.
    clsProperty q(10);
    // Dereference does not walk the chain; a second call would be needed to get from 20 to the
    // green fields. Resolve is the call that goes all the way.
    q.Dereference(false);
    EXPECT_TRUE(q.IsReference());
    EXPECT_EQ(q.GetReference(), 20u);
    EXPECT_TRUE(q.IsChanged());
    EXPECT_EQ(q.GetSequence(), PROPERTY_ANY_SEQUENCE);

    // An ID the registry lacks: the defaults, Changed, sequence 0.
    clsProperty absent(30);
    // A fill style is set first to show that the defaults replace every field, not only the ones
    // that held the ID.
    absent.SetFillStyle(3);
    absent.Dereference(false);
    EXPECT_FALSE(absent.IsReference());
    EXPECT_TRUE(absent.IsChanged());
    EXPECT_EQ(absent.GetSequence(), 0);
    EXPECT_EQ(absent.GetFillStyle(), PROPERTY_NO_FILL);
    EXPECT_EQ(absent.GetColor(), 0u) << "the ID does not linger as a colour";

    // A plain property is left alone.
    clsProperty plain;
    plain.Dereference(false);
    EXPECT_FALSE(plain.IsChanged());
}

TEST_F(PropertyReference, DrawnObjectShowsTheEndOfItsReferenceChain) {
    clsPropertyMap* registry = m_pDoc->GetReferenceProperties();
    clsProperty red(0x000000FF, 2, 0, 0, 0, 0, 0, clsPropertyFlags{});
    red.SetPriority(7);
    registry->Set(3, &red);
    const clsProperty toThree(3), toTwo(2);
    registry->Set(2, &toThree);
    // The chain is now 1 to 2 to 3, with the red property at its end. The object's set 4 will
    // refer to 1.
    registry->Set(1, &toTwo);

    const clsDPoint points[] = {clsDPoint(0, 0), clsDPoint(1, 0)};
    clsDrawnObject object(0, 2, points, false);
    const std::int32_t sets[] = {4};
    object.GetPropertyRef()->SetSize(1, sets);
    object.SetReferenceProperty(4, clsProperty(1u));

    const clsProperty* shown = object.GetEffectiveProperty(4);
    ASSERT_NE(shown, nullptr);
    // The object hands out the registry's own entry, not a copy, so the pointer is good only while
    // that entry stays in place. The test asks again after changing the registry.
    EXPECT_EQ(shown, registry->Lookup(3));
    EXPECT_EQ(shown->GetColor(), 0x000000FFu);
    EXPECT_EQ(shown->GetPriority(), 7);
    EXPECT_TRUE(object.GetOwnProperty(4)->IsReference()) << "the object's own property stays a reference";

    // The chain changed in the registry: the object shows the new end.
    clsProperty blue(0x00FF0000, 2, 0, 0, 0, 0, 0, clsPropertyFlags{});
    registry->Set(2, &blue);
    EXPECT_EQ(object.GetEffectiveProperty(4)->GetColor(), 0x00FF0000u);

    // A chain that comes back on itself shows the registry's default, reported once.
    scriptedPrompter().expect(ui::IDOK, "Appears to be circular ref in property map!");
    registry->Set(2, &toTwo);
    registry->Set(1, &toTwo);
    EXPECT_EQ(object.GetEffectiveProperty(4), &registry->GetDefaultProperty());
}

// ---- Lists ----

TEST(PropertyList, MarkChangedFromNullsTheEntriesChangedInTheOther) {
    clsPropertyList summary;
    Fill(summary, {1, 2, 3});
    clsPropertyList feature;
    Fill(feature, {1, 2});  // shorter: entry 3 has no counterpart
    EXPECT_FALSE(summary.MarkChangedFrom(feature));
    EXPECT_NE(summary.Find(1), nullptr);

    feature.Find(2)->SetChanged(true);
    // A Changed entry in the other list makes its counterpart here both Null and Changed, and the
    // call returns true if that happened to any entry. Entries that did not change, or that have
    // no counterpart, stay usable.
    EXPECT_TRUE(summary.MarkChangedFrom(feature));
    EXPECT_NE(summary.Find(1), nullptr);
    EXPECT_EQ(summary.Find(2), nullptr) << "Null";
    // Find cannot show this entry, because it treats Null as absent, so it is reached by position.
    EXPECT_TRUE(summary.EntryAt(1)->property.IsChanged());
    EXPECT_NE(summary.Find(3), nullptr);
}

// ---- Overrides ----

TEST(PropertyOverrides, MasksPerSetAndSuspension) {
    clsPropertyOverrides empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_FALSE(empty.SetMask(1, omColor));

    clsPropertyList list;
    const std::int32_t ids[] = {1, 2};
    list.SetSize(2, ids);  // Null entries: the table makes them its own
    // GetProperty finds set 2 here although its list entry was Null, which a plain list lookup
    // would have treated as absent.
    clsPropertyOverrides table(&list);
    ASSERT_EQ(table.GetCount(), 2);
    ASSERT_NE(table.GetProperty(2), nullptr);
    std::int32_t set = 0;
    ASSERT_NE(table.GetAt(1, &set), nullptr);
    EXPECT_EQ(set, 2);
    EXPECT_EQ(table.GetMask(1), 0u);

    EXPECT_TRUE(table.SetMask(2, omColor | omPriority));
    // SetMask reports an unknown set through its result, while GetMask answers 0 for it, the same
    // as for a known set with an empty mask.
    EXPECT_FALSE(table.SetMask(3, omColor));
    EXPECT_EQ(table.GetMask(2), omColor | omPriority);
    EXPECT_EQ(table.GetMask(1), 0u);
    EXPECT_EQ(table.GetMask(3), 0u);

    table.GetProperty(2)->SetColor(0x000000FF);
    table.GetProperty(2)->SetPriority(9);
    // Suspending makes every mask read as 0 without forgetting it: after Suspend(false) the same
    // Apply works with no second SetMask.
    table.Suspend(true);
    EXPECT_EQ(table.GetMask(2), 0u);
    clsProperty target;
    table.Apply(&target, 2);
    EXPECT_EQ(target.GetPriority(), 0) << "nothing while suspended";
    table.Suspend(false);
    table.Apply(&target, 2);
    EXPECT_EQ(target.GetPriority(), 9);
    EXPECT_EQ(target.GetColor(), 0x000000FFu);
    table.Apply(&target, 3);  // unknown set: nothing
    table.Apply(nullptr, 2);
}

TEST(PropertyOverrides, ApplyMaskCopiesExactlyTheNamedFields) {
    clsPropertyFlags flags;
    flags.visible = false;
    flags.hitable = false;
    flags.selectable = false;
    flags.locked = true;
    flags.snapRequired = true;
    // Every value differs from what a default property holds, so each reader below is false until
    // its field has been copied. The scales 1,500 and 1,600 are exact steps, so rounding does not
    // blur the comparison.
    clsProperty source(0x00F0F0F0, 6, 3, 2, 1, 2, 3, flags);
    source.SetStyle(77);
    source.SetFillForeColor(0x00102030);
    source.SetFillBackColor(0x00302010);
    source.SetMinScale(1500);
    source.SetMaxScale(1600);
    source.SetPriority(5);

    struct Case {
        std::uint32_t mask;
        std::function<bool(const clsProperty&)> copied;
    };
    const Case cases[] = {
        {omStyleID, [](const clsProperty& p) { return p.GetStyle() == 77; }},
        {omColor, [](const clsProperty& p) { return p.GetColor() == 0x00F0F0F0; }},
        {omLineStyle, [](const clsProperty& p) { return p.GetLineStyleOnly() == 3; }},
        {omFillStyle, [](const clsProperty& p) { return p.GetFillStyle() == 2; }},
        {omLineThickness, [](const clsProperty& p) { return p.GetLineThickness() == 6; }},
        {omFillForeColor, [](const clsProperty& p) { return p.GetFillForeColor() == 0x00102030; }},
        {omFillBackColor, [](const clsProperty& p) { return p.GetFillBackColor() == 0x00302010; }},
        {omMinVScl, [](const clsProperty& p) { return p.GetMinScale() == 1500; }},
        {omMaxVScl, [](const clsProperty& p) { return p.GetMaxScale() == 1600; }},
        {omVisible, [](const clsProperty& p) { return !p.IsVisible(); }},
        {omHitable, [](const clsProperty& p) { return !p.IsHitable(); }},
        {omSelectable, [](const clsProperty& p) { return !p.IsSelectable(); }},
        {omLocked, [](const clsProperty& p) { return p.IsLocked(); }},
        {omSnapRequired, [](const clsProperty& p) { return p.IsSnapRequired(); }},
        {omNodeBitmap, [](const clsProperty& p) { return p.GetNodeBitmap() == 1; }},
        {omNearNodeBitmap, [](const clsProperty& p) { return p.GetNearNodeBitmap() == 2; }},
        {omFarNodeBitmap, [](const clsProperty& p) { return p.GetFarNodeBitmap() == 3; }},
        {omPriority, [](const clsProperty& p) { return p.GetPriority() == 5; }},
    };
    // Each mask goes to a fresh target, then the readers of the other rows must all be false. A
    // new row therefore needs a source value unlike the default, or it would fail under every
    // other mask.
    for (const Case& c : cases) {
        clsProperty target;
        clsPropertyOverrides::ApplyMask(&target, &source, c.mask);
        EXPECT_TRUE(c.copied(target)) << std::hex << c.mask;
        // No other field moved.
        for (const Case& other : cases) {
            if (other.mask != c.mask) {
                EXPECT_FALSE(other.copied(target)) << std::hex << c.mask << " moved " << other.mask;
            }
        }
    }

    // A reference keeps its ID against colour and thickness; scale limits round to steps.
    clsProperty ref(STYLE_ID);
    clsPropertyOverrides::ApplyMask(&ref, &source, omColor | omLineThickness | omActive);
    EXPECT_EQ(ref.GetReference(), STYLE_ID);
    source.SetMaxScale(26001);  // the step above: 27,000
    clsProperty target;
    clsPropertyOverrides::ApplyMask(&target, &source, omMaxVScl);
    EXPECT_EQ(target.GetMaxScale(), 27000);
    // With every bit set, a null source still changes nothing, so the limit from the step before
    // remains.
    clsPropertyOverrides::ApplyMask(&target, nullptr, ~0u);
    EXPECT_EQ(target.GetMaxScale(), 27000);
}

TEST(Property, ColourOfBytesAndTheNearBlackTest) {
    // Arguments are red, green, blue, and red goes into the lowest byte, which is why 0x12 ends up
    // last in 0x563412.
    EXPECT_EQ(RGBOfBytes(0x12, 0x34, 0x56), 0x563412u);
    const std::pair<std::uint32_t, bool> cases[] = {
        {0x000000, true}, {0x0F0F0F, true}, {0x100000, false}, {0x000010, false}, {0x01000000, false}};
    // A colour counts as near black when each channel is below 0x10 and the top byte is 0. One
    // channel at 0x10 is enough to fail, and so is a top byte of 1 over pure black.
    for (const auto& [rgb, black] : cases) EXPECT_EQ(IsNearBlack(rgb), black) << std::hex << rgb;
}
