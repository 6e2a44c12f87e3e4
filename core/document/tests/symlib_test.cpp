// The document's symbol and template library: the library files deleted from and read
// again, and symbols and templates exploded into features under the host's say.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/document/tests/symbol_files.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/LINE.h"
#include "platform/sys/faults.h"
#include "core/document/tests/symbol_files.h"
#include "platform/testing/testing.h"

namespace symlib {
namespace {

using platform::testing::scriptedPrompter;
using platform::testing::testHome;

using symtest::Contents;
using symtest::Write;

const std::string VECTORS = "DEFINE VECTOR Church\r\nEND\r\nDEFINE VECTOR Mill\r\nEND\r\n";
const std::string TEMPLATES = "DEFINE TEMPLATE Fence\r\nEND\r\nDEFINE TEMPLATE Hedge\r\nEND\r\n";

// A document given a settings file whose symbol files lie in the test's "lib" folder: the
// vector file v.sym, the templates read from t.sym and deleted from [Paths] TemplateFile.
class LibraryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder);
        Write(folder / "v.sym", VECTORS);
        Write(folder / "m.sym", "");
        Write(folder / "t.sym", TEMPLATES);
    }
    void Load(const std::string& templateFile = "t.sym") {
        const auto settings = testHome() / "doc.ini";
        Write(settings, "[Paths]\nBitmaps=" + symtest::BitmapFolder() + "\nSymbols=" + folder.string() +
                            "\nSymbolFile=v.sym\nMarkerFile=m.sym\nTemplatesFile=t.sym\nTemplateFile=" +
                            templateFile + "\n");
        doc.SetIniFileName(settings.string().c_str());
    }
    // Every rename fails: the rewritten file cannot take the old one's place.
    static platform::sys::FaultPlan RenameFails() {
        platform::sys::FaultPlan plan;
        plan.failAt = 1;
        plan.kinds = platform::sys::fileCallBit(platform::sys::FileCall::rename);
        plan.crash = false;
        return plan;
    }

    const std::filesystem::path folder = testHome() / "lib";
    clsCoreDoc doc;
};

// Every placement notice, the host's questions and what the document told about them.
struct Attribute {
    std::string table;
    std::string text;
    bool operator==(const Attribute& other) const { return table == other.table && text == other.text; }
};

class Explode : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const std::int32_t sets[] = {2, 3};
        m_pDoc->GetPropertyMap()->SetSize(2, sets);
        m_pDoc->GetUndoManager().SetStackSize(0);
        m_pDoc->AddHandler(this, &Explode::Hear);
        Answer(true, false, true, false);
    }
    void TearDown() override {
        m_pDoc->RemoveHandler(this);
        m_pDoc->SetHostQueryHandler(nullptr);
        DocumentTest::TearDown();
    }
    static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Explode*>(context);
        if (code == NOTIFY_OPERATION_BEGUN) self->operations.push_back(*static_cast<std::int32_t*>(parameter));
        if (code == NOTIFY_OUTSIDE_WRITEABLE) ++self->outside;
        if (code == IMPORT_NOTIFY_ATTRIBUTES) {
            const auto* block = static_cast<clsAttributeBlock*>(parameter);
            self->attributes.push_back({block->table, block->text ? block->text : "(none)"});
        }
    }
    // The host's flags for the first question and for the second, and what it was asked.
    void Answer(bool first1, bool first2, bool second1, bool second2) {
        asked.clear();
        m_pDoc->SetHostQueryHandler([=, this](clsQueryInfo& q) {
            const bool first = asked.empty();
            asked.push_back(q);
            q.answer1 = first ? first1 : second1;
            q.answer2 = first ? first2 : second2;
        });
    }
    // Writeable only inside the rectangle.
    void WriteableOnly(const Rectangle& r) { memworld::SetRectangleRegion(m_pWorld->Dataset(0).WriteableRegion(), r); }
    clsUndoManager& Undo() { return m_pDoc->GetUndoManager(); }

    std::vector<std::int32_t> operations;
    std::vector<Attribute> attributes;
    std::vector<clsQueryInfo> asked;
    std::int32_t outside = 0;
};

// A template of three lines, 10 m along its anchor: the first without an attribute text
// but with a style of its own, then a text without a bar and one with two.
struct FenceTemplate {
    FenceTemplate() {
        shape->SetAnchorSegment(clsSegment(M(0, 0), M(10, 0)));
        clsPolyline* rail = NewLine({M(0, 0), M(10, 0)}, false, 1);
        const std::int32_t style = 6;
        rail->GetPropertyRef()->SetSize(1, &style);
        shape->AddElement(rail);
        clsPolyline* post = NewLine({M(0, 0), M(0, 3), M(4, 0)}, false, 2);
        shape->AddElement(post);
        clsPolyline* bar = NewLine({M(2, 1), M(3, 1)}, false, 3);
        shape->AddElement(bar);
        shape->SetElementAttribute(post, "Height");
        shape->SetElementAttribute(bar, "LAYERS|Roads|Minor");
    }
    clsTemplateShape* shape = new clsTemplateShape("Fence");
    HeldShape held{shape};
};

// The points of each object of a new list, which goes with its objects.
std::vector<std::vector<clsDPoint>> TakePoints(clsList* list) {
    std::vector<std::vector<clsDPoint>> out;
    for (clsDrawnObject* object : ObjectsOf(list)) {
        out.push_back(PointsOf(object));
        delete object;
    }
    delete list;
    return out;
}

// The features new in the last operation, held by the document where the points say.
::testing::AssertionResult PlacedAt(clsCoreDoc* doc, const std::vector<std::vector<clsDPoint>>& expected) {
    const std::vector<clsDrawnObject*> placed = ObjectsOf(&doc->GetNewFeatures());
    if (placed.size() != expected.size()) return ::testing::AssertionFailure() << placed.size() << " new features";
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!doc->HoldsFeature(placed[i])) return ::testing::AssertionFailure() << "feature " << i << " not held";
        if (auto same = Same(PointsOf(placed[i]), expected[i]); !same) return same << " (feature " << i << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SymbolPath, JoinSymbolPath) {
    const struct {
        const char* folder;
        const char* file;
        const char* joined;
    } cases[] = {
        {"", "template.sym", "template.sym"},  // the current folder, never the root
        {"lib", "template.sym", "lib/template.sym"},
        {"lib/", "template.sym", "lib/template.sym"},
        {"lib\\", "template.sym", "lib\\template.sym"},
        {"lib", "other\\template.sym", "other\\template.sym"},
        {"lib", "other/template.sym", "other/template.sym"},
        {"lib", "/srv/template.sym", "/srv/template.sym"},
    };
    for (const auto& c : cases) EXPECT_EQ(clsCoreDoc::JoinSymbolPath(c.folder, c.file), c.joined) << c.folder << " " << c.file;
}

TEST_F(LibraryFiles, EveryOtherKindOfDictionaryIsTheVectorOne) {
    Load();
    for (std::int32_t kind : {0, 1, 4, -1}) EXPECT_EQ(doc.GetShapeDictionary(kind), doc.GetShapeDictionary()) << kind;
    EXPECT_NE(doc.GetShapeDictionary(2), doc.GetShapeDictionary());
    EXPECT_NE(doc.GetShapeDictionary(3), doc.GetShapeDictionary());
}

TEST_F(LibraryFiles, DeleteSymbolChangesTheFileAndReReadTheDictionary) {
    Load();
    // A placed symbol keeps its shape through the re-read.
    clsShape* church = doc.FindShape("Church");
    ASSERT_NE(church, nullptr);
    clsSymbol placed(1, M(0, 0), church, 1, 1);

    doc.DeleteSymbol("church");
    EXPECT_EQ(Contents(folder / "v.sym"), "DEFINE VECTOR Mill\r\nEND\r\n");
    EXPECT_EQ(doc.FindShape("Church"), church);  // until the file is read again

    // A shape the dictionary lacks stays in the file, even when the file defines it.
    Write(folder / "v.sym", "DEFINE VECTOR Mill\r\nEND\r\nDEFINE VECTOR Barn\r\nEND\r\n");
    doc.DeleteSymbol("Barn");
    doc.DeleteSymbol(nullptr);
    EXPECT_EQ(Contents(folder / "v.sym"), "DEFINE VECTOR Mill\r\nEND\r\nDEFINE VECTOR Barn\r\nEND\r\n");

    EXPECT_EQ(doc.ReReadSymFile(), 0);
    clsShapeDictionary* shapes = doc.GetShapeDictionary(1);
    EXPECT_EQ(shapes->GetName(), "Shapes");
    EXPECT_EQ(doc.FindShape("Church"), nullptr);
    EXPECT_NE(doc.FindShape("Barn"), nullptr);
    EXPECT_NE(doc.FindShape("Default"), nullptr);  // the document's own default stays found
    EXPECT_EQ(placed.GetShape(), church);
    EXPECT_STREQ(church->GetName(), "Church");
}

TEST_F(LibraryFiles, DeleteSymbolOfAFileThatDoesNotOpenOrCannotBeReplaced) {
    Load();
    {
        platform::sys::ScopedFaults faults(RenameFails());
        scriptedPrompter().expect(1, "Error renaming temporary file");
        doc.DeleteSymbol("Church");
    }
    EXPECT_EQ(Contents(folder / "v.sym"), VECTORS);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3) << "no temporary left";
    EXPECT_NE(doc.FindShape("Church"), nullptr);

    std::filesystem::remove(folder / "v.sym");
    scriptedPrompter().expect(1, "Could not find  symbol file " + (folder / "v.sym").string());
    doc.DeleteSymbol("Church");
    EXPECT_FALSE(std::filesystem::exists(folder / "v.sym"));
}

TEST_F(LibraryFiles, DeleteTemplateRemovesItFromItsFileAndTheDictionary) {
    Load();
    clsShapeDictionary* templates = doc.GetShapeDictionary(3);
    EXPECT_FALSE(doc.DeleteTemplate("Gate"));  // no such template
    EXPECT_FALSE(doc.DeleteTemplate(nullptr));
    {
        // A template placed somewhere is held by more than the dictionary.
        clsSymbol placed(1, M(0, 0), templates->Find("Fence"), 1, 1);
        EXPECT_FALSE(doc.DeleteTemplate("Fence"));
    }
    EXPECT_EQ(Contents(folder / "t.sym"), TEMPLATES);
    ASSERT_NE(templates->Find("Fence"), nullptr);

    {
        platform::sys::ScopedFaults faults(RenameFails());
        scriptedPrompter().expect(1, "Error renaming temporary file");
        EXPECT_FALSE(doc.DeleteTemplate("Fence"));
    }
    EXPECT_EQ(Contents(folder / "t.sym"), TEMPLATES);
    EXPECT_NE(templates->Find("Fence"), nullptr);

    // Found as the dictionary finds names; the file's definition goes under its own name.
    EXPECT_TRUE(doc.DeleteTemplate("FENCE"));
    EXPECT_EQ(Contents(folder / "t.sym"), "DEFINE TEMPLATE Hedge\r\nEND\r\n");
    EXPECT_EQ(templates->Find("Fence"), nullptr);
    EXPECT_NE(templates->Find("Hedge"), nullptr);
}

TEST_F(LibraryFiles, DeleteTemplateWritesTheTemplateFileItNames) {
    // The writers' file is [Paths] TemplateFile, a path of its own taken as it is.
    const auto other = testHome() / "elsewhere";
    std::filesystem::create_directories(other);
    Write(other / "w.sym", "DEFINE TEMPLATE Hedge\r\nEND\r\n");
    Load((other / "w.sym").string());
    EXPECT_TRUE(doc.DeleteTemplate("Hedge"));
    EXPECT_EQ(Contents(other / "w.sym"), "");
    EXPECT_EQ(Contents(folder / "t.sym"), TEMPLATES);
    EXPECT_EQ(doc.GetShapeDictionary(3)->Find("Hedge"), nullptr);

    // A file without the definition is not rewritten: the template stays.
    EXPECT_FALSE(doc.DeleteTemplate("Fence"));
    EXPECT_NE(doc.GetShapeDictionary(3)->Find("Fence"), nullptr);
}

TEST_F(Explode, SymbolBecomesFeaturesInOneUndoStep) {
    auto* shape = new clsVectorShape("Gate");
    HeldShape held(shape);
    shape->AddElement(NewLine({M(0, 0), M(2, 0)}, false, 1));
    shape->AddElement(NewLine({M(0, 1), M(2, 1)}, false, 2));
    auto* symbol = Held(new clsSymbol(0, M(50, 50), shape, 2, 2));
    const auto expected = TakePoints(symbol->Explode());
    const std::int32_t before = m_pDoc->GetFeatureCount();

    m_pDoc->SetErrorStatus(-5);
    m_pDoc->ExplodeSymbol(symbol);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
    EXPECT_EQ(operations, std::vector<std::int32_t>{OPERATION_TEMPLATE_FEATURE});
    EXPECT_TRUE(PlacedAt(m_pDoc, expected));
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before + 2);
    EXPECT_TRUE(m_pDoc->HoldsFeature(symbol));
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), clsCoreDoc::UNDO_INSERT_TEMPLATE);
    EXPECT_EQ(Undo().GetText(), "Insert Template");
    EXPECT_TRUE(asked.empty()) << "a symbol is placed without asking";

    Undo().Undo();
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before);
    EXPECT_TRUE(m_pDoc->HoldsFeature(symbol));
}

TEST_F(Explode, OneCopyOutsideTheWriteableRegionPlacesNone) {
    auto* shape = new clsVectorShape("Gate");
    HeldShape held(shape);
    shape->AddElement(NewLine({M(0, 0), M(2, 0)}, false, 1));
    shape->AddElement(NewLine({M(0, 0), M(30, 0)}, false, 2));
    auto* symbol = Held(new clsSymbol(0, M(10, 10), shape, 1, 1));
    WriteableOnly(Rectangle(M(0, 0), M(20, 20)));
    const std::int32_t before = m_pDoc->GetFeatureCount();
    const std::int32_t steps = Undo().GetCount();

    m_pDoc->ExplodeSymbol(symbol);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(outside, 1);
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(Undo().GetCount(), steps);
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before);
    EXPECT_EQ(m_pDoc->GetPendingCount(), 0);
    EXPECT_TRUE(m_pDoc->HoldsFeature(symbol));

    m_pDoc->ExplodeSymbol(nullptr);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
}

TEST_F(Explode, TheHostIsAskedTwiceBeforeATemplateIsPlaced) {
    const struct {
        const char* what;
        bool first1, first2, second1, second2;
        std::size_t questions;
        bool placed;
    } cases[] = {
        {"neither flag to the first question", false, false, true, true, 1, false},
        {"the first question, then neither flag to the second", true, false, false, false, 2, false},
        {"the second flag to both", false, true, false, true, 2, true},
        {"the first flag to both", true, false, true, false, 2, true},
    };
    FenceTemplate fence;
    const clsSegment target(M(100, 100), M(100, 120));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.first1, c.first2, c.second1, c.second2);
        const std::int32_t before = m_pDoc->GetFeatureCount();
        m_pDoc->ExplodeShape(fence.shape, target, false);
        EXPECT_EQ(m_pDoc->GetErrorStatus(), c.placed ? 0 : clsCoreDoc::EXPLODE_REFUSED_BY_HOST);
        EXPECT_EQ(m_pDoc->GetFeatureCount(), before + (c.placed ? 3 : 0));
        ASSERT_EQ(asked.size(), c.questions);
        // Extent of the fitted lines and the target's length, then the anchor's length and
        // the target's, in interface units.
        const double unit = GetUnitFactor();
        EXPECT_EQ(asked[0].code, QUERY_TRANSFORM_SELECTION);
        EXPECT_DOUBLE_EQ(asked[0].value1, 20e6 / unit);
        EXPECT_DOUBLE_EQ(asked[0].value2, 20e6 / unit);
        if (c.questions == 2) {
            EXPECT_EQ(asked[1].code, QUERY_EXPLODE_SHAPE);
            EXPECT_DOUBLE_EQ(asked[1].value1, 10e6 / unit);
            EXPECT_DOUBLE_EQ(asked[1].value2, 20e6 / unit);
        }
    }
    EXPECT_EQ(fence.shape->GetFeatureCount(), 3);  // the template's own elements stay
}

TEST_F(Explode, TemplateElementsGoInWithTheirAttributes) {
    FenceTemplate fence;
    const clsSegment target(M(100, 100), M(120, 100));
    const auto expected = TakePoints(fence.shape->FitToSegment(target, true));
    m_pDoc->GetAttributeBlock() = clsAttributeBlock{"Left", "over", 0, UNASSIGNED_LONG};
    const std::int32_t before = m_pDoc->GetFeatureCount();

    m_pDoc->ExplodeShape(fence.shape, target, true);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), 0);
    EXPECT_EQ(operations, std::vector<std::int32_t>{OPERATION_TEMPLATE_FEATURE});
    EXPECT_TRUE(PlacedAt(m_pDoc, expected));
    // The document's display properties in place of the template's styles.
    for (clsDrawnObject* placed : ObjectsOf(&m_pDoc->GetNewFeatures())) {
        ASSERT_EQ(placed->GetPropertyRef()->GetCount(), 2);
        EXPECT_EQ(placed->GetPropertyRef()->EntryAt(0)->id, 2);
    }
    // No text, no attribute (nor the one left set before); a text without a bar is a name
    // with no value; split at the first bar (the layer goes first under the template
    // operation).
    const std::vector<Attribute> told = {
        {"Height", ""}, {"TEMPLATEFEATURELAYER", "Roads|Minor"}, {"LAYERS", "Roads|Minor"}};
    EXPECT_EQ(attributes, told);
    EXPECT_EQ(m_pDoc->GetAttributeBlock().table, nullptr);
    EXPECT_EQ(m_pDoc->GetAttributeBlock().text, nullptr);
    EXPECT_EQ(Undo().GetNewest()->GetLabel(), clsCoreDoc::UNDO_INSERT_TEMPLATE);

    Undo().Undo();
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before);
}

TEST_F(Explode, TemplateOutsideTheWriteableRegionPlacesNone) {
    FenceTemplate fence;
    WriteableOnly(Rectangle(M(0, 0), M(110, 110)));
    const std::int32_t before = m_pDoc->GetFeatureCount();
    m_pDoc->GetAttributeBlock() = clsAttributeBlock{"Left", "over", 0, UNASSIGNED_LONG};
    m_pDoc->ExplodeShape(fence.shape, clsSegment(M(100, 100), M(120, 100)), false);
    EXPECT_EQ(m_pDoc->GetErrorStatus(), DOC_REFUSED);
    EXPECT_EQ(outside, 1);
    EXPECT_TRUE(operations.empty());
    EXPECT_EQ(m_pDoc->GetFeatureCount(), before);
    EXPECT_EQ(m_pDoc->GetPendingCount(), 0);
    EXPECT_TRUE(attributes.empty());
    EXPECT_EQ(m_pDoc->GetAttributeBlock().table, nullptr);
}

}  // namespace symlib
