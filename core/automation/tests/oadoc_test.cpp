/*
 * Drives an IMapDocument both directly and late-bound by name, and compares its answers with what
 * the core document or the process holds. MapDocumentTest wraps the fixture's m_pDoc and puts two
 * process-wide values back afterwards, because puts on the face would otherwise leak into later
 * tests. The MapViewDocument tests take the document object from a clsCoreView instead and check
 * what it answers once the view and its document are gone. The ObsoleteWarning test answers
 * message boxes from a script and changes the settings file between calls.
 */
#include "core/automation/OADOC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/document/tests/notice_recorder.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREVIEW.h"
#include "platform/com/errorinfo.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/testing/testing.h"

namespace {

using platform::com::ComError;
using platform::com::Late;
using platform::com::Ptr;
using platform::com::Variant;

// Puts the interface unit factor and the polygon interior mode back after the test.
struct ProcessValuesKept {
    // The member initialisers take the snapshot when the struct is built, so declaring an instance
    // is all a test needs.
    double factor = GetUnitFactor();
    std::int32_t mode = PolygonInteriorMode;
    ~ProcessValuesKept() {
        SetUnitFactor(factor);
        PolygonInteriorMode = mode;
    }
};

// A document with its memory world, current for the test, and a MapDocument over it.
class MapDocumentTest : public DocumentTest {
protected:
    // The base setup has to run first, as it supplies the m_pDoc that the face wraps. The ASSERT
    // matters too: after a fatal failure in SetUp GoogleTest skips the test body, so the tests use
    // face without checking it.
    void SetUp() override {
        DocumentTest::SetUp();
        face = Ptr<IMapDocument>::adopt(NewMapDocument(m_pDoc));
        ASSERT_TRUE(face);
    }
    void TearDown() override {
        // Lets go of the face before the base class tears down its document, the reverse of the
        // order in SetUp.
        face = nullptr;
        DocumentTest::TearDown();
    }
    // Wraps the same object as face, so a put by name and a direct get act on one document.
    Late Script() const { return Late(face.get()); }

    Ptr<IMapDocument> face;
    // Built with the fixture, before SetUp, and destroyed after TearDown. Each test gets a fresh
    // fixture, so each one hands on the values it found.
    ProcessValuesKept kept;
};

// Automation marks an optional argument that was left out by an error variant with this code.
// Direct calls have to pass it explicitly, while a late-bound call can simply end its argument
// list early.
Variant Missing() {
    Variant v;
    v.vt = platform::com::VT_ERROR;
    v.scode = platform::com::DISP_E_PARAMNOTFOUND;
    return v;
}

Variant Text(const char16_t* text) { return Variant(std::u16string_view(text)); }

// The description of the thread's error record; empty without one.
std::string ErrorText() {
    Ptr<IErrorInfo> info = platform::com::take_error_info();
    return info ? platform::com::read_error_info(info.get()).description : std::string();
}

// The file name is fixed, so a second call overwrites the first file and a document already
// pointed at that path sees the new text. The temporary stream closes at the end of its statement,
// before the path is returned.
std::string WriteSettings(const std::string& text) {
    const std::string path = (platform::testing::testHome() / "doc.ini").string();
    std::ofstream(path, std::ios::binary) << symtest::WithSymbolFiles(text);
    return path;
}

}  // namespace

// Runs without the fixture and expects the untouched starting mode, which holds only as long as
// tests that change the mode restore it.
TEST(AutomationDocument, PolygonInteriorModeStartsIfSolid) {
    EXPECT_EQ(PolygonInteriorMode, piIfSolid);
    EXPECT_EQ(piNever, 1);
    EXPECT_EQ(piAlways, 2);
}

TEST_F(MapDocumentTest, PutsStoreAsTheDocumentKeepsThem) {
    // Each row puts a value late-bound and reads back through the member and the core.
    struct Case {
        const char* name;
        Variant put;
        double got;   // what the get answers
        double core;  // what the document (or the process) holds
    };
    // The two sizes lose their sign and stop at 1024: -5 is kept as 5, 5000 as 1024. The smallest
    // 32-bit integer has no positive counterpart in 32 bits, and still has to end at 1024.
    // MapUnits drops the fraction towards zero, so 2.9 gives 2 and -3.7 gives -3, not -4. Font
    // units keep their fraction and Compression keeps its sign.
    const Case cases[] = {
        {"HitSize", Variant(std::int32_t{-5}), 5, 5},
        {"HitSize", Variant(std::int32_t{5000}), 1024, 1024},
        {"HitSize", Variant(std::numeric_limits<std::int32_t>::min()), 1024, 1024},
        {"SnapSize", Variant(std::int32_t{-7}), 7, 7},
        {"SnapSize", Variant(std::int32_t{1025}), 1024, 1024},
        {"MapUnits", Variant(2.9), 2, 2},
        {"MapUnits", Variant(-3.7), -3, -3},
        {"FontUnits", Variant(0.25), 0.25, 0.25},
        {"Compression", Variant(std::int16_t{-2}), -2, -2},
        {"TestPolygonInteriors", Variant(std::int32_t{7}), 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.core);
        Script().put(c.name, c.put);
        Variant got = Script().get(c.name);
        // The members answer with different variant types, so each result is converted to a double
        // to fit the one expected column.
        ASSERT_EQ(got.change_type(platform::com::VT_R8), S_OK);
        EXPECT_EQ(got.dblVal, c.got);
        const std::string name = c.name;
        // Reads the value where it is really kept: MapUnits and TestPolygonInteriors are
        // process-wide, the others belong to the document. The last branch catches any other name,
        // so a row for a new member needs a branch of its own.
        const double core = name == "HitSize"       ? m_pDoc->GetHitSize()
                            : name == "SnapSize"    ? m_pDoc->GetSnapSize()
                            : name == "MapUnits"    ? GetUnitFactor()
                            : name == "FontUnits"   ? m_pDoc->GetFontUnits()
                            : name == "Compression" ? m_pDoc->GetCompression()
                                                    : PolygonInteriorMode;
        EXPECT_EQ(core, c.core);
    }
    // Compression answers the low 16 bits of what the document holds.
    m_pDoc->SetCompression(0x12345);
    std::int16_t compression = 0;
    face->get_Compression(&compression);
    EXPECT_EQ(compression, 0x2345);
}

TEST_F(MapDocumentTest, FlagsAndColoursStartAsTheDocumentDoes) {
    Late doc = Script();
    EXPECT_EQ(doc.get("BackgroundColor").lVal, 0x00FFFFFF);
    // lVal is signed and would show this colour as -1, hence the cast before comparing.
    EXPECT_EQ(static_cast<std::uint32_t>(doc.get("ReadOnlyColor").lVal), 0xFFFFFFFFu);
    EXPECT_EQ(doc.get("TrueArcs").boolVal, VARIANT_TRUE);
    EXPECT_EQ(doc.get("ExplodeDXFBlocks").boolVal, VARIANT_FALSE);
    EXPECT_EQ(doc.get("TestPolygonInternals").boolVal, VARIANT_FALSE);
    EXPECT_EQ(doc.get("HitSize").lVal, 12);
    EXPECT_EQ(doc.get("SnapSize").lVal, 10);
    EXPECT_DOUBLE_EQ(doc.get("FontUnits").dblVal, 22048.6111111);
    EXPECT_EQ(doc.get("Compression").iVal, 66);
    EXPECT_EQ(doc.get("MapUnits").dblVal, 1000.0);

    // Any non-zero boolean is true; what goes out is -1.
    ASSERT_EQ(face->put_TrueArcs(0), S_OK);
    EXPECT_FALSE(m_pDoc->UseTrueArcs());
    ASSERT_EQ(face->put_ExplodeDXFBlocks(5), S_OK);
    VARIANT_BOOL flag = 0;
    face->get_ExplodeDXFBlocks(&flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    face->put_TestPolygonInternals(1);
    EXPECT_TRUE(m_pDoc->GetTestPolygonInternals());
    EXPECT_EQ(PolygonInteriorMode, piIfSolid);  // the two settings are independent

    // Colour puts make the views redraw with the new colours (0x20008).
    noticetest::Recorder heard;
    // The recorder is attached only around the two puts, so the count of 2 further down means one
    // notice for each colour put. It must be detached before it goes out of scope, because the
    // document holds its address.
    m_pDoc->AddHandler(&heard, &noticetest::Recorder::Hear);
    doc.put("BackgroundColor", Variant(std::int32_t{0x102030}));
    doc.put("ReadOnlyColor", Variant(std::int32_t{0x405060}));
    m_pDoc->RemoveHandler(&heard);
    EXPECT_EQ(m_pDoc->GetBackgroundColor(), 0x102030u);
    EXPECT_EQ(m_pDoc->GetReadOnlyColor(), 0x405060);
    EXPECT_EQ(heard.Count(0x20008), 2);

    VARIANT_BOOL updatable = 0, readOnly = 0;
    // Updatable is the opposite of ReadOnly, and both follow the document's own flag. They are
    // read before and after SetReadOnly to show that neither is remembered from an earlier read.
    face->get_Updatable(&updatable);
    face->get_ReadOnly(&readOnly);
    EXPECT_EQ(updatable, VARIANT_TRUE);
    EXPECT_EQ(readOnly, VARIANT_FALSE);
    m_pDoc->SetReadOnly(true);
    face->get_Updatable(&updatable);
    face->get_ReadOnly(&readOnly);
    EXPECT_EQ(updatable, VARIANT_FALSE);
    EXPECT_EQ(readOnly, VARIANT_TRUE);
}

TEST_F(MapDocumentTest, MapUnitsThatTruncateToNothingAreRefused) {
    // A factor of 0 would make every later coordinate 0 and every result a division by 0.
    SetUnitFactor(250.0);
    // 0.5 and -0.99 truncate to 0 just as 0.0 does, NaN has no integer value, and 1e10 and -3e9
    // lie outside the 32-bit range. Each refusal must leave the factor at 250.
    for (double bad : {0.5, -0.99, 0.0, std::nan(""), 1e10, -3e9}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(face->put_MapUnits(bad), platform::com::E_INVALIDARG);
        EXPECT_EQ(GetUnitFactor(), 250.0);
    }
    // The same refusal seen by a script: the failed HRESULT arrives as a ComError, and the line
    // after the put is reached only when nothing was thrown.
    try {
        Script().put("MapUnits", Variant(0.5));
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), platform::com::E_INVALIDARG);
    }
    EXPECT_EQ(GetUnitFactor(), 250.0);
}

TEST_F(MapDocumentTest, ExtentIsAreaOnesSheetInInterfaceUnits) {
    clsArea* base = m_pDoc->GetAreaByID(SYSTEM_AREA_ID);
    ASSERT_NE(base, nullptr);
    // The arguments are left, bottom, width and height in internal units. The test sets no factor
    // and counts on the initial 1000, so a left edge of 5000 reads as 5000 / 1000 = 5.
    base->SetSheetBounds(Rectangle(5000, -2000, 30000, 4000));
    double value = 0;
    face->get_Left(&value);
    EXPECT_EQ(value, 5.0);
    face->get_Bottom(&value);
    EXPECT_EQ(value, -2.0);
    face->get_Width(&value);
    EXPECT_EQ(value, 30.0);
    face->get_Height(&value);
    EXPECT_EQ(value, 4.0);

    // No sheet bounds: the unassigned value, undivided.
    base->SetSheetBounds(Rectangle(UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0, 0));
    face->get_Left(&value);
    EXPECT_EQ(value, UNASSIGNED_DOUBLE);
    face->get_Bottom(&value);
    EXPECT_EQ(value, UNASSIGNED_DOUBLE);
}

TEST_F(MapDocumentTest, TapAtScalesThePointAndTheGivenSizeOnly) {
    // With a factor of 10 the scaled results differ clearly from the fixed default size, and the
    // point (5, -7, 1.5) must arrive as (50, -70, 15).
    SetUnitFactor(10.0);
    struct Case {
        Variant size;
        double side;  // internal units
    };
    // The default of 20000 is already in internal units and is not multiplied. A given size is: 2
    // becomes 2 * 10 = 20 and the text "3" becomes 30. An explicit 0 stays 0 and does not fall
    // back to the default.
    const Case cases[] = {
        {Missing(), 20000.0},          // whatever the factor
        {Variant(-1.0), 20000.0},      // -1 counts as not given
        {Variant(2.0), 20.0},          // times the factor
        {Text(u"3"), 30.0},            // anything that converts to a number
        {Variant(std::int32_t{0}), 0.0},
    };
    std::int32_t taps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const Variant result = Script().call("TapAt", {Variant(5.0), Variant(-7.0), Variant(1.5), c.size});
        EXPECT_EQ(result.lVal, 0);
        ASSERT_EQ(m_pDoc->TapCount(), ++taps);
        // The newest tap is at index 0, so the same index finds the tap just made although the
        // count grows with each row.
        const clsDPoint tap = m_pDoc->TapsRetrieve(0);
        EXPECT_EQ(tap.x, 50.0);
        EXPECT_EQ(tap.y, -70.0);
        EXPECT_EQ(tap.z, 15.0);
        const Rectangle hit = m_pDoc->TapsGetHitRectangle(0);
        EXPECT_EQ(hit.Width(), c.side);
        EXPECT_EQ(hit.Height(), c.side);
    }
    EXPECT_EQ(Script().get("TapCount").lVal, taps);

    // The initial factor: TapSize 2 is 2000 internal units.
    SetUnitFactor(1000.0);
    std::int32_t result = -9;
    // An unassigned height must pass through unscaled; multiplied by 1000 it would look like a
    // real height.
    ASSERT_EQ(face->TapAt(1, 1, UNASSIGNED_DOUBLE, Variant(2.0), &result), S_OK);
    EXPECT_EQ(m_pDoc->TapsGetHitRectangle(0).Width(), 2000.0);
    EXPECT_EQ(m_pDoc->TapsRetrieve(0).z, UNASSIGNED_DOUBLE);  // no height stays none
    ++taps;

    // An unassigned X or Y pushes nothing; a size that is no number fails the call.
    ASSERT_EQ(face->TapAt(UNASSIGNED_DOUBLE, 1, 0, Missing(), &result), S_OK);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(face->TapAt(1, UNASSIGNED_DOUBLE, 0, Missing(), &result), S_OK);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(face->TapAt(1, 1, 0, Text(u"wide"), &result), E_FAIL);
    std::int32_t count = 0;
    face->get_TapCount(&count);
    // The count still equals the taps expected before the three calls above, so neither the two
    // ignored points nor the failed conversion left a tap behind.
    EXPECT_EQ(count, taps);
}

TEST_F(MapDocumentTest, PropertyObjectsActOnTheDocumentsOwn) {
    IMapProperty* raw = nullptr;
    // The getter hands out a reference that the caller must release; adopt takes it over without
    // adding another. The same pattern is used for each object fetched below.
    ASSERT_EQ(face->get_AreaAnnotationProperty(&raw), S_OK);
    auto annotation = Ptr<IMapProperty>::adopt(raw);
    ASSERT_TRUE(annotation);
    // Written through the wrapper and read from the core, which shows that the wrapper works on
    // the document's own property and not on a copy.
    annotation->put_Color(0x00A8C8E8);  // a colour the property keeps exactly
    EXPECT_EQ(m_pDoc->GetAreaAnnotationProperty()->GetColor(), 0x00A8C8E8u);

    // A property set the taps keep nothing for: an object that holds no property.
    ASSERT_EQ(m_pDoc->TapStackProperty(12345), nullptr);
    ASSERT_EQ(face->get_TapStackProperty(12345, &raw), S_OK);
    auto none = Ptr<IMapProperty>::adopt(raw);
    ASSERT_TRUE(none);
    std::uint32_t colour = 0;
    // Fetching the object succeeds and the failure shows up on first use, so a script never
    // receives a null object here.
    EXPECT_EQ(none->get_Color(&colour), E_INVALID_OBJECT);

    IUndoManager* undo = nullptr;
    ASSERT_EQ(face->get_Undo(&undo), S_OK);
    auto manager = Ptr<IUndoManager>::adopt(undo);
    ASSERT_TRUE(manager);
    std::int32_t size = 0;
    ASSERT_EQ(manager->get_StackSize(&size), S_OK);
    EXPECT_EQ(size, m_pDoc->GetUndoManager().GetStackSize());
}

TEST_F(MapDocumentTest, ErrorInformationIsOfferedForTheOwnFaceAlone) {
    Ptr<ISupportErrorInfo> support;
    ASSERT_EQ(face->QueryInterface(IID_ISupportErrorInfo, support.put_void()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IMapDocument), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(platform::com::IID_IDispatch), S_FALSE);
    // MapDocumentTarget leads from the automation object back to its core document and answers
    // null for null.
    EXPECT_EQ(MapDocumentTarget(face.get()), m_pDoc);
    EXPECT_EQ(MapDocumentTarget(nullptr), nullptr);
}

TEST(MapDocument, WithoutADocumentEveryMemberIsAnInvalidObject) {
    // The factory accepts a null document and still makes an object, so the failures come from the
    // members and not from creation.
    auto face = Ptr<IMapDocument>::adopt(NewMapDocument(nullptr));
    ASSERT_TRUE(face);
    // 77 is a marker: a failing getter must leave the caller's variable as it was.
    std::int32_t value = 77;
    EXPECT_EQ(face->get_ID(&value), E_INVALID_OBJECT);
    // Has to follow the failing call directly, because the error record belongs to the thread and
    // a later failure could replace it.
    EXPECT_EQ(ErrorText(), "Invalid object");
    EXPECT_EQ(value, 77);
    double factor = 0;
    // The unit factor does not live in the document, yet MapUnits is refused like the other
    // members when there is none, and the factor must not move.
    const double before = GetUnitFactor();
    EXPECT_EQ(face->put_MapUnits(5), E_INVALID_OBJECT);
    EXPECT_EQ(face->get_MapUnits(&factor), E_INVALID_OBJECT);
    EXPECT_EQ(GetUnitFactor(), before);
    EXPECT_EQ(face->TapAt(1, 1, 1, Missing(), &value), E_INVALID_OBJECT);
    EXPECT_EQ(face->put_HitSize(3), E_INVALID_OBJECT);
    try {
        Late(face.get()).get("TapCount");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_INVALID_OBJECT);
        EXPECT_EQ(e.description(), "Invalid object");
    }
}

// ---- IMapView.Document and the document's number ----

TEST(MapViewDocument, EachReadMakesAnObjectWithTheDocumentsNumber) {
    clsCoreView view;
    auto mapView = Ptr<IMapView>::adopt(NewMapView(&view));
    Late script(mapView.get());

    // No document: null and S_OK.
    IMapDocument* none = reinterpret_cast<IMapDocument*>(1);
    ASSERT_EQ(mapView->get_Document(&none), S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(script.get("Document").vt, platform::com::VT_DISPATCH);

    view.SetDocument(new clsCoreDoc);  // the view's detach deletes it
    const Variant first = script.get("Document");
    const Variant second = script.get("Document");
    ASSERT_EQ(first.vt, platform::com::VT_DISPATCH);
    ASSERT_NE(first.pdispVal, nullptr);
    // Two reads give two objects, so a script cannot compare documents by object; the ID and the
    // core target are what they share.
    EXPECT_NE(first.pdispVal, second.pdispVal);
    const std::int32_t id = Late(first).get("ID").lVal;
    EXPECT_GT(id, 0);
    EXPECT_EQ(Late(second).get("ID").lVal, id);
    EXPECT_EQ(MapDocumentTarget(first.pdispVal), view.GetDocument());

    // Another live document has another number; this one's stays.
    {
        // Both documents are alive here, so their numbers must differ. Asking again must give the
        // same number and not draw a new one.
        clsCoreDoc other;
        const std::int32_t otherId = LiveDocumentID(&other);
        EXPECT_NE(otherId, id);
        EXPECT_EQ(LiveDocumentID(&other), otherId);
    }
    EXPECT_EQ(Late(first).get("ID").lVal, id);
    EXPECT_EQ(LiveDocumentID(nullptr), 0);

    // The host's late-bound path reaches the document's members.
    Late(script.get("Document")).call("TapAt", {Variant(1.0), Variant(2.0), Variant(0.0)});
    EXPECT_EQ(Late(script.get("Document")).get("TapCount").lVal, 1);
}

TEST(MapViewDocument, ADeletedDocumentLeavesItsObjectsInvalid) {
    // Held by pointer so that the view can be destroyed in the middle of the test.
    auto view = std::make_unique<clsCoreView>();
    view->SetDocument(new clsCoreDoc);
    IMapDocument* raw = nullptr;
    {
        // The map view is released at the end of this block; the document object keeps its own
        // reference and goes on working without it.
        auto mapView = Ptr<IMapView>::adopt(NewMapView(view.get()));
        ASSERT_EQ(mapView->get_Document(&raw), S_OK);
    }
    auto face = Ptr<IMapDocument>::adopt(raw);
    std::int32_t id = 0;
    ASSERT_EQ(face->get_ID(&id), S_OK);
    IMapProperty* property = nullptr;
    // The property and the undo manager are fetched while the document lives, to see later that
    // they too notice its end.
    ASSERT_EQ(face->get_AreaAnnotationProperty(&property), S_OK);
    auto annotation = Ptr<IMapProperty>::adopt(property);
    IUndoManager* undo = nullptr;
    ASSERT_EQ(face->get_Undo(&undo), S_OK);
    auto manager = Ptr<IUndoManager>::adopt(undo);

    view.reset();  // the last view leaves: the document is deleted
    // 5 is again a marker that the failing getter must not overwrite.
    std::int32_t count = 5;
    EXPECT_EQ(face->get_TapCount(&count), E_INVALID_OBJECT);
    EXPECT_EQ(ErrorText(), "Invalid object");
    EXPECT_EQ(count, 5);
    EXPECT_EQ(face->put_BackgroundColor(0), E_INVALID_OBJECT);
    EXPECT_EQ(MapDocumentTarget(face.get()), nullptr);
    std::uint32_t colour = 0;
    EXPECT_EQ(annotation->get_Color(&colour), E_INVALID_OBJECT);  // the document's own property went with it
    std::int32_t size = 0;
    EXPECT_EQ(manager->get_StackSize(&size), E_INVALID_OBJECT);  // and so did its undo manager
    EXPECT_EQ(manager->Undo(), E_INVALID_OBJECT);

    // A document made now never takes the deleted one's number.
    clsCoreDoc next;
    EXPECT_NE(LiveDocumentID(&next), id);
}

// ---- The obsolete-call box ----

TEST(ObsoleteWarning, ShowsTheBoxUnlessTheSettingsSilenceIt) {
    // WarnObsoleteCall receives nothing but the text, so it finds the settings through the current
    // document that this object provides.
    CurrentDoc current;
    // The answer has to be scripted before the call that shows the box. No settings file has been
    // set on the document yet, so this is also the default: the box appears.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "is obsolete");
    WarnObsoleteCall("Doc.SelectIn() is obsolete. Use Doc.FeaturesIn().");
    // Fatal on purpose, because the next line reads the first element.
    ASSERT_EQ(platform::testing::scriptedPrompter().boxes().size(), 1u);
    const platform::ui::MessageBoxRequest& box = platform::testing::scriptedPrompter().boxes()[0];
    EXPECT_EQ(box.text, "Doc.SelectIn() is obsolete. Use Doc.FeaturesIn().");
    EXPECT_EQ(box.caption, "ORBEL GIS");
    EXPECT_EQ(box.icon, platform::ui::Icon::Exclamation);
    EXPECT_EQ(box.buttons, platform::ui::Buttons::OK);

    // The key is read on each call.
    current.doc.SetIniFileName(WriteSettings("[Debug]\nObsoleteWarnings=0\n").c_str());
    WarnObsoleteCall("CheckDocumentFormat is currently disabled.");
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().size(), 1u);
    // Rewrites the file at the same path without naming it to the document again, so the box can
    // return only if the file is read anew.
    WriteSettings("[Debug]\nObsoleteWarnings=2\n");
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "disabled");
    WarnObsoleteCall("ConvertDocumentFormat is currently disabled.");
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes().size(), 2u);
}

TEST(MapViewDocument, AMapViewKeptPastItsViewAnswersAsDetached) {
    auto view = std::make_unique<clsCoreView>();
    auto mapView = Ptr<IMapView>::adopt(NewMapView(view.get()));
    std::int32_t id = 0;
    ASSERT_EQ(mapView->get_ID(&id), S_OK);
    view.reset();
    IMapDocument* doc = reinterpret_cast<IMapDocument*>(1);
    // A destroyed view is a failure, unlike a living view without a document, which answers null
    // with S_OK.
    EXPECT_EQ(mapView->get_Document(&doc), E_INVALID_OBJECT);
    EXPECT_EQ(mapView->get_ID(&id), E_INVALID_OBJECT);
    EXPECT_EQ(MapViewTarget(mapView.get()), nullptr);
}
