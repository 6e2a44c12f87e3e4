// The selection made into a symbol or a template: elements copied about the origin with the
// neutral element style, added to the library and appended to its file, which reads back as
// the same shape; a file that cannot be written leaves the library as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/symbol_files.h"
#include "core/document/tests/selection_testing.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/AREA.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMFILE.h"
#include "core/storage/TVXFILE.h"
#include "orbel/LINE.h"
#include "platform/sys/faults.h"
#include "platform/testing/testing.h"

namespace tosymbol {
namespace {

using platform::testing::scriptedPrompter;
using platform::testing::testHome;

using symtest::Contents;
using symtest::Write;

// These seeds double as expected values: a successful append must leave the seed as an unbroken
// prefix, and a refused call must leave the file equal to it.
const std::string VECTORS = "DEFINE VECTOR Church\r\nEND\r\n";
const std::string TEMPLATES = "DEFINE TEMPLATE Fence\r\nEND\r\n";

// The host's attribute values by feature ID, and the area notices and requests it heard.
struct Host {
    // A list of pairs, not a map, so one ID may carry several rows; an ID with no entry is
    // answered with none.
    std::vector<std::pair<std::int32_t, std::string>> values;
    std::vector<std::int32_t> areas;
    std::vector<std::pair<std::string, std::int32_t>> asked;
    // The code decides what parameter points to, so each cast stands behind its own test. A rows
    // request is logged before it is answered, so asked also holds the requests that found no
    // value.
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Host*>(context);
        if (code == EXPORT_NOTIFY_AREA) self->areas.push_back(static_cast<clsAreaNotice*>(parameter)->areaID);
        if (code != EXPORT_NOTIFY_ROWS) return;
        auto* request = static_cast<clsRowsRequest*>(parameter);
        self->asked.push_back({request->table, request->id});
        for (const auto& [id, value] : self->values)
            if (id == request->id) request->rows.push_back(value);
    }
};

class ToSymbol : public SelectionTest {
protected:
    void SetUp() override {
        SelectionTest::SetUp();
        std::filesystem::create_directories(folder);
        // The library files are written before the settings that name them reach the document, and
        // each starts from known text.
        Write(folder / "v.sym", VECTORS);
        Write(folder / "m.sym", "");
        Write(folder / "t.sym", TEMPLATES);
        const auto settings = testHome() / "doc.ini";
        Write(settings, "[Paths]\nSymbols=" + folder.string() + "\nBitmaps=" + symtest::BitmapFolder() +
                            "\nSymbolFile=v.sym\nMarkerFile=m.sym\nTemplatesFile=t.sym\nTemplateFile=t.sym\n");
        m_pDoc->SetIniFileName(settings.string().c_str());
        m_pDoc->MakeDefaultSelection();
        m_pDoc->AddHandler(&host, &Host::Hear);
    }
    void TearDown() override {
        // The document was given the address of host, a member of this fixture, so the handler
        // comes off before the base class tears down and before host is destroyed.
        m_pDoc->RemoveHandler(&host);
        SelectionTest::TearDown();
    }
    // Two selected lines: (0, 0)-(10, 0) and (0, 4)-(10, 4) metres.
    void SelectTwo() {
        first = HeldLine(0, 0);
        second = HeldLine(0, 4);
        m_pDoc->SelectFeature(first);
        m_pDoc->SelectFeature(second);
    }
    // The shape of the name as the file now reads, in a dictionary of its own.
    clsShape* ReadBack(const std::string& file, const char* name) {
        // A shape found here can only have come from the file, since the document's own
        // dictionaries are not consulted.
        clsSymbolFile reader;
        EXPECT_TRUE(reader.Open((folder / file).string(), clsSymbolFile::modeRead));
        reader.Read(&readBack);
        reader.Close();
        return readBack.Find(name);
    }
    // The pair (dx, dy) is the point, in metres, that should have become the origin. With (5, 2)
    // the line at y = 0 must run from (-5, -2) to (5, -2) and the line at y = 4 from (-5, 2) to
    // (5, 2). Elements are expected in selection order, numbered from 1. A failed ASSERT leaves
    // only this helper; the calling test goes on.
    static void ExpectElementsShifted(clsVectorShape* shape, double dx, double dy) {
        ASSERT_EQ(shape->Elements().GetCount(), 2);
        for (std::int32_t i = 0; i < 2; ++i) {
            clsDrawnObject* element = nullptr;
            ASSERT_EQ(shape->Elements().GetAt(i, &element), 0);
            EXPECT_EQ(element->GetID(), i + 1);
            const double y = i * 4;
            EXPECT_EQ(PointsOf(element), (std::vector<clsDPoint>{M(0 - dx, y - dy), M(10 - dx, y - dy)}));
            const clsProperty* style = element->GetPropertyRef()->Find(SYMFILE_PROPERTY_SET);
            ASSERT_NE(style, nullptr);
            EXPECT_EQ(style->GetLineStyleOnly(), 0);
            EXPECT_EQ(style->GetFillStyle(), PROPERTY_NO_FILL);
        }
    }
    // Null means either that the name is absent or that its shape is of another class. Symbols are
    // looked up in dictionary 1, templates in dictionary 3.
    clsVectorShape* Vector(const char* name) { return dynamic_cast<clsVectorShape*>(m_pDoc->GetShapeDictionary(1)->Find(name)); }
    clsTemplateShape* Template(const char* name) {
        return dynamic_cast<clsTemplateShape*>(m_pDoc->GetShapeDictionary(3)->Find(name));
    }

    const std::filesystem::path folder = testHome() / "lib";
    // A member rather than a local of ReadBack, so that the dictionary outlives the call and the
    // returned shape can still be examined.
    clsShapeDictionary readBack{"Back"};
    clsDrawnObject* first = nullptr;
    clsDrawnObject* second = nullptr;
    Host host;
};

TEST_F(ToSymbol, TheSelectionAboutItsCentreBecomesASymbolThatReadsBack) {
    SelectTwo();
    const LineState before = LineStateOf(first);
    // Counted after SelectTwo, so whatever making the lines recorded is already in the figure.
    const std::int32_t undoSteps = m_pDoc->GetUndoManager().GetCount();
    ASSERT_EQ(m_pDoc->SelectionToSymbol("Pair", false), DOC_DONE);
    // The centre of the extent (5, 2) is the symbol's (0, 0).
    clsVectorShape* made = Vector("Pair");
    ASSERT_NE(made, nullptr);
    ExpectElementsShifted(made, 5, 2);
    const std::string file = Contents(folder / "v.sym");
    // Only the prefix is compared, as the new definition follows it; this shows the older text was
    // not rewritten.
    EXPECT_EQ(file.substr(0, VECTORS.size()), VECTORS);
    EXPECT_NE(file.find("# Pair Appended"), std::string::npos);
    auto* back = dynamic_cast<clsVectorShape*>(ReadBack("v.sym", "Pair"));
    ASSERT_NE(back, nullptr);
    ExpectElementsShifted(back, 5, 2);
    // The selection is as it was, and nothing was recorded for undo.
    EXPECT_TRUE(RestoredLine(before, first));
    EXPECT_EQ(m_pDoc->GetUndoManager().GetCount(), undoSteps);
    EXPECT_EQ(m_pDoc->GetActiveSelection()->GetCount(), 2);

    // The same name again: refused, nothing appended.
    EXPECT_EQ(m_pDoc->SelectionToSymbol("Pair", false), 2);
    // The comparison is with the text taken after the first success, so a second copy of the
    // definition would show; the pointer check below shows the entry was not replaced either.
    EXPECT_EQ(Contents(folder / "v.sym"), file);
    EXPECT_EQ(Vector("Pair"), made);
}

TEST_F(ToSymbol, UsingATapTakesItOffAsTheOrigin) {
    SelectTwo();
    // No tap has been made yet, so there is no origin to take: the call answers -15 and touches
    // neither the dictionary nor the file.
    EXPECT_EQ(m_pDoc->SelectionToSymbol("NoTap", true), -15);
    EXPECT_EQ(Vector("NoTap"), nullptr);
    EXPECT_EQ(Contents(folder / "v.sym"), VECTORS);

    // The newest tap, (3, -1), is the one used and removed; (1, 1) stays as tap 0. Subtracting a
    // negative y moves the lines up: the first runs from (-3, 1) to (7, 1), the second from (-3,
    // 5) to (7, 5).
    ASSERT_EQ(m_pDoc->TapAt(M(1, 1), clsDSize(2, 2)), 0);
    ASSERT_EQ(m_pDoc->TapAt(M(3, -1), clsDSize(2, 2)), 0);
    ASSERT_EQ(m_pDoc->SelectionToSymbol("Tapped", true), DOC_DONE);
    EXPECT_EQ(m_pDoc->TapCount(), 1);
    EXPECT_EQ(m_pDoc->TapsRetrieve(0), M(1, 1));
    clsVectorShape* made = Vector("Tapped");
    ASSERT_NE(made, nullptr);
    ExpectElementsShifted(made, 3, -1);
}

TEST_F(ToSymbol, AnEmptySelectionMakesNothing) {
    // With a tap in place, the missing selection is the only reason to fail, and the count below
    // shows that the failure does not use the tap up.
    ASSERT_EQ(m_pDoc->TapAt(M(1, 1), clsDSize(2, 2)), 0);
    EXPECT_EQ(m_pDoc->SelectionToSymbol("None", true), DOC_FAILED);
    EXPECT_EQ(m_pDoc->SelectionToTemplate("None", clsSegment(M(0, 0), M(1, 0)), "Kind"), DOC_FAILED);
    EXPECT_EQ(m_pDoc->TapCount(), 1);
    // The template call did name an attribute, so this shows that the host is not asked when
    // nothing is selected.
    EXPECT_TRUE(host.asked.empty());
    EXPECT_EQ(Contents(folder / "v.sym"), VECTORS);
    EXPECT_EQ(Contents(folder / "t.sym"), TEMPLATES);
}

TEST_F(ToSymbol, ATemplateKeepsItsAnchorAndTheHostsAttributes) {
    // The second line lies in another area: that area is named before its request.
    clsArea* other = m_pWorld->MakeArea(MakeAreaID(0, 7));
    ASSERT_NE(other, nullptr);
    first = HeldLine(0, 0);
    auto* line = NewLine({M(0, 4), M(10, 4)}, false, 99);
    // The area is set before the line is handed to the document, so the line is held under area 7
    // from the start.
    line->SetAreaID(other->GetAreaID());
    second = Held(line);
    m_pDoc->SelectFeature(first);
    m_pDoc->SelectFeature(second);
    // The host answers by ID alone, so equal IDs would give both lines the value Oak and spoil the
    // check for an empty attribute.
    ASSERT_NE(first->GetID(), second->GetID());
    host.values = {{first->GetID(), "Oak"}};
    // The origin is the middle of the anchor, (5, 0), not the centre of the selection's extent,
    // (5, 2). The lines therefore keep their y, and the anchor becomes (-5, 0) to (5, 0).
    ASSERT_EQ(m_pDoc->SelectionToTemplate("Row", clsSegment(M(0, 0), M(10, 0)), "Kind"), DOC_DONE);
    EXPECT_EQ(host.areas, (std::vector<std::int32_t>{first->GetAreaID(), second->GetAreaID()}));
    EXPECT_EQ(host.asked, (std::vector<std::pair<std::string, std::int32_t>>{{"Kind", first->GetID()},
                                                                           {"Kind", second->GetID()}}));
    // The shape in the library and the one read from the file must pass the same checks, so an
    // attribute or anchor lost in writing would show in the second turn.
    for (clsTemplateShape* shape : {Template("Row"), dynamic_cast<clsTemplateShape*>(ReadBack("t.sym", "Row"))}) {
        ASSERT_NE(shape, nullptr);
        ExpectElementsShifted(shape, 5, 0);
        EXPECT_EQ(shape->GetAnchorSegment().GetStart(), M(-5, 0));
        EXPECT_EQ(shape->GetAnchorSegment().GetEnd(), M(5, 0));
        clsDrawnObject* a = nullptr;
        clsDrawnObject* b = nullptr;
        shape->Elements().GetAt(0, &a);
        shape->Elements().GetAt(1, &b);
        // The attribute is the name asked for, a bar and the host's row. The second line got no
        // row, so it has an empty attribute rather than the name alone.
        EXPECT_EQ(shape->GetElementAttribute(a), "Kind|Oak");
        EXPECT_EQ(shape->GetElementAttribute(b), "");
    }

    // Without an attribute name the host is asked nothing.
    host.areas.clear();
    // What the first template caused is cleared, so anything heard from here on belongs to the
    // second.
    host.asked.clear();
    ASSERT_EQ(m_pDoc->SelectionToTemplate("Plain", clsSegment(M(0, 0), M(10, 0)), ""), DOC_DONE);
    EXPECT_TRUE(host.areas.empty());
    EXPECT_TRUE(host.asked.empty());
    ASSERT_NE(Template("Plain"), nullptr);
    EXPECT_EQ(Template("Plain")->GetAttributeCount(), 0);
}

TEST_F(ToSymbol, AFileThatCannotBeWrittenLeavesTheLibraryAsItWas) {
    SelectTwo();
    const std::int32_t vectors = m_pDoc->GetShapeDictionary(1)->GetCount();
    const std::int32_t templates = m_pDoc->GetShapeDictionary(3)->GetCount();
    // No write reaches the files.
    {
        // The faults last only as long as this block, so the reads below work normally and the
        // template case fails for the missing file alone.
        platform::sys::FaultPlan plan;
        plan.failAt = 1;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::write);
        plan.crash = false;
        platform::sys::ScopedFaults faults(plan);
        // The message has to be announced before the call that raises it; nothing left pending
        // afterwards shows that it was raised.
        scriptedPrompter().expect(1, "Could not write shape Lost to symbol file " + (folder / "v.sym").string());
        EXPECT_EQ(m_pDoc->SelectionToSymbol("Lost", false), DOC_FAILED);
    }
    EXPECT_EQ(scriptedPrompter().pending(), 0u) << "reported";
    EXPECT_EQ(Vector("Lost"), nullptr);
    // The count is checked as well as the name, because Vector also gives null for an entry of
    // another class.
    EXPECT_EQ(m_pDoc->GetShapeDictionary(1)->GetCount(), vectors);
    EXPECT_EQ(Contents(folder / "v.sym"), VECTORS);
    // The template file is not there to append to.
    std::filesystem::remove(folder / "t.sym");
    scriptedPrompter().expect(1, "Could not write shape Lost to symbol file " + (folder / "t.sym").string());
    EXPECT_EQ(m_pDoc->SelectionToTemplate("Lost", clsSegment(M(0, 0), M(10, 0)), ""), DOC_FAILED);
    EXPECT_EQ(scriptedPrompter().pending(), 0u) << "reported";
    EXPECT_EQ(Template("Lost"), nullptr);
    EXPECT_EQ(m_pDoc->GetShapeDictionary(3)->GetCount(), templates);
    // The failed append must not create the file it did not find.
    EXPECT_FALSE(std::filesystem::exists(folder / "t.sym"));
}

}  // namespace
}  // namespace tosymbol
