// The document's life: its values when made, the markup and colour settings, the view count
// that keeps it alive, the exit checks, the operation bracket and its lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/NOTIFOBJ.h"
#include "core/document/UNDO.h"
#include "core/exchange/NOTICES.h"
#include "core/objects/DIM.h"
#include "core/objects/FEATURE.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/TEXT.h"
#include "core/objects/USEROBJ.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
using platform::testing::testHome;
namespace ui = platform::ui;

namespace doclife {
namespace {

constexpr std::int32_t AREA = 7;

// Every code a receiver hears, in order, with the operation code where there is one.
struct Heard {
    std::vector<std::int32_t> codes;
    // Runs parallel to the codes, one entry for each, with 0 where the notification is not part of
    // the operation bracket.
    std::vector<std::int32_t> values;
    // The receiver itself arrives as the context, since the handler is a plain function. The stop
    // flag is left alone, so listening here does not keep the code from later handlers.
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        auto* self = static_cast<Heard*>(context);
        self->codes.push_back(code);
        const bool operation = code == NOTIFY_OPERATION_BEGUN || code == NOTIFY_OPERATION_ENDED;
        // The parameter is read as an integer for the two operation codes alone; other
        // notifications may pass something else, or null.
        self->values.push_back(operation && parameter ? *static_cast<std::int32_t*>(parameter) : 0);
    }
    std::int32_t Count(std::int32_t code) const {
        std::int32_t n = 0;
        for (std::int32_t c : codes) n += c == code;
        return n;
    }
};

// The word packs five levels of five bits each, lowest level first. Level 4 is found by shifting
// right 20 bits and masking with 0x1F.
std::uint32_t Counter(const clsCoreDoc& doc, int level) { return (doc.GetMarkupWord() >> (5 * level)) & 0x1F; }

}  // namespace

TEST(DocumentLife, ANewDocumentHasItsDefaults) {
    clsCoreDoc doc;
    EXPECT_STREQ(doc.GetVersion(), "ORBELCORE V2.0");
    EXPECT_EQ(doc.GetBackgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(doc.GetReadOnlyColor(), -1);
    EXPECT_EQ(doc.GetHitSize(), 12);
    EXPECT_EQ(doc.GetSnapSize(), 10);
    EXPECT_DOUBLE_EQ(doc.GetFontUnits(), 22048.6111111);
    // 25 set bits: the five-bit fields of all five levels are switched on.
    EXPECT_EQ(doc.GetMarkupFilterMask(), 0x1FFFFFFu);
    for (int level = 0; level < 5; ++level) EXPECT_EQ(Counter(doc, level), 2u) << level;
    EXPECT_TRUE(doc.UseTrueArcs());
    EXPECT_EQ(doc.GetCopyBufferSize(), 65280);
    EXPECT_EQ(doc.GetRepaintMargin(), 18);
    EXPECT_EQ(doc.GetMergeStyle(), 0);
    EXPECT_EQ(doc.GetConvertStyle(), 3);
    EXPECT_EQ(doc.GetVertexFilterLevel(), 1);
    EXPECT_EQ(doc.GetSelectionHandleStyle(), 1);
    EXPECT_TRUE(doc.GetSelectionHandlesVisible());
    EXPECT_EQ(doc.GetAttributeBlock().id, UNASSIGNED_LONG);
    clsProperty grey;
    // The expected colour goes through a property as well, so the comparison does not rest on how
    // a property stores or reports it.
    grey.SetColor(0xAAAAAA);
    EXPECT_EQ(doc.GetAreaAnnotationProperty()->GetColor(), grey.GetColor());
    EXPECT_EQ(doc.GetUndoManager().GetStackSize(), 10);
    // 31 is the last index with a picture, and asking for 32 gives null. The assertion covers that
    // edge on both sides.
    ASSERT_NE(doc.GetFillPicture(31), nullptr);
    EXPECT_EQ(doc.GetFillPicture(32), nullptr);
    EXPECT_NE(doc.GetSystemPicture(), nullptr);
    const clsGrid& grid = doc.GetGrid();
    EXPECT_DOUBLE_EQ(grid.spacing, 100000000.0);
    EXPECT_EQ(grid.majorSpacing, 5);
    EXPECT_FALSE(grid.drawAtFront);
    // The minor lines have to share this property's line style and the major lines have to differ
    // from it. The styles are compared with each other, not with a number.
    const clsProperty dotted(0, 0, 2, 15, 0, 0, 0, clsPropertyFlags{});
    EXPECT_EQ(grid.minor.GetLineStyle(), dotted.GetLineStyle());
    EXPECT_NE(grid.major.GetLineStyle(), dotted.GetLineStyle());
    EXPECT_EQ(grid.outline.GetLineThickness(), -2);
}

// A value of exactly 0 switches the mode off. Negative and larger values, a missing key and a
// missing file all leave it on.
TEST(DocumentLife, DocumentModeComesFromTheDataFoldersDocPropIni) {
    struct Case {
        const char* file;  // null: no DOCPROP.INI
        bool on;
    } const cases[] = {
        {nullptr, true},
        {"[General]\nDocumentMode=0\n", false},
        {"[General]\nDocumentMode=-3\n", true},
        {"[General]\nDocumentMode=7\n", true},
        {"[General]\nOther=0\n", true},
    };
    for (const Case& c : cases) {
        const auto path = testHome() / "DOCPROP.INI";
        // Clears what the previous row or an earlier run left, so that the row without a file
        // really has none.
        std::filesystem::remove(path);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the document below is made.
        if (c.file) std::ofstream(path) << c.file;
        clsCoreDoc doc;
        EXPECT_EQ(doc.GetDocumentMode(), c.on) << (c.file ? c.file : "no file");
    }
}

TEST(DocumentLife, MarkupCountersWrapAndTheFilterRedrawsOnlyWhenALevelComesOn) {
    clsCoreDoc doc;
    Heard heard;
    doc.AddHandler(&heard, &Heard::Callback);
    // The counter starts at 2, so 28 refreshes take it to 30, the highest value it reaches; the
    // next one wraps it.
    for (int i = 0; i < 28; ++i) doc.RefreshMarkup(4);
    EXPECT_EQ(Counter(doc, 4), 30u);
    doc.RefreshMarkup(4);
    EXPECT_EQ(Counter(doc, 4), 2u) << "past 30 it starts again at 2";
    EXPECT_EQ(heard.Count(NOTIFY_REDRAW_ALL), 29);
    const std::uint32_t word = doc.GetMarkupWord();
    // The levels are 0 to 4. One past them must change neither the word nor the redraw count.
    doc.RefreshMarkup(5);
    EXPECT_EQ(doc.GetMarkupWord(), word);
    EXPECT_EQ(heard.Count(NOTIFY_REDRAW_ALL), 29) << "level 5 does nothing";

    // The steps run in sequence and each starts from the mask the one before it left. A redraw is
    // expected when a level is on now and was off then, even if another goes off at the same time.
    struct Step {
        std::uint32_t mask;
        std::uint32_t stored;
        bool redraw;
    } const steps[] = {
        {0, 0, false},            // switching levels off never redraws
        {1, 0x1F, true},          // one bit turns the whole level-0 field on
        {0x20, 0x3E0, true},      // level 1 on, level 0 off: the mask given is the mask kept
        {0x21, 0x3FF, true},      // level 0 comes back on
        {0x3FF, 0x3FF, false},    // both already on
        {0, 0, false},
    };
    for (const Step& s : steps) {
        // The refreshes above have already caused redraws, so each step is judged by the
        // difference it makes.
        const std::int32_t before = heard.Count(NOTIFY_REDRAW_ALL);
        doc.SetMarkupFilterMask(s.mask);
        EXPECT_EQ(doc.GetMarkupFilterMask(), s.stored) << s.mask;
        EXPECT_EQ(heard.Count(NOTIFY_REDRAW_ALL) - before, s.redraw ? 1 : 0) << s.mask;
    }
    doc.SetBackgroundColor(0x102030);
    doc.SetReadOnlyColor(0x405060);
    EXPECT_EQ(heard.Count(NOTIFY_COLOURS_CHANGED), 2);
    EXPECT_EQ(doc.GetBackgroundColor(), 0x102030u);
    EXPECT_EQ(doc.GetReadOnlyColor(), 0x405060);
    // The receiver is declared after the document and destroyed before it, so the handler has to
    // go while both still exist.
    doc.RemoveHandler(&heard);
}

TEST(DocumentLife, AddPendingKeepsAnObjectOnce) {
    clsCoreDoc doc;
    auto* line = new clsPolyline(3);
    // The result tells whether the object was already waiting: false the first time, true the
    // second, with a single entry in the list.
    EXPECT_FALSE(doc.AddPending(line));
    EXPECT_TRUE(doc.AddPending(line));
    EXPECT_EQ(doc.GetPendingCount(), 1);
}

TEST(DocumentLife, TheExitCheckCountsWhatIsLeftByClass) {
    // Made on the heap so that the test decides when the destructor runs, since the exit check is
    // part of it.
    auto* doc = new clsCoreDoc;
    doc->SetCoreWarningsOnShutdown(true);
    const clsDPoint points[] = {P(0, 0), P(1, 1)};
    doc->AddPending(new clsPolyline(1, 2, points, false));
    doc->AddPending(new clsPolyline(2, 2, points, false));
    doc->AddPending(new clsText(3, "left", P(0, 0)));
    // The answer has to be scripted before the delete, because the box comes up from inside the
    // destructor.
    scriptedPrompter().expect(ui::IDOK, "Deferred-destruction list non-empty on exit.");
    delete doc;
    ASSERT_FALSE(scriptedPrompter().boxes().empty());
    // The two polylines show up as 0xa0000=2 and the text as 0x3e0000=1. Classes with nothing left
    // are listed with 0.
    EXPECT_NE(scriptedPrompter().boxes().back().text.find("Deferred-destruction list non-empty on exit.\n"
                                                          "0x290000=0, 0xa0000=2, 0x3e0000=1\n"
                                                          "0xb0000=0, 0x910000=0, 0x0=0"),
              std::string::npos)
        << scriptedPrompter().boxes().back().text;
    // Without the setting nothing is reported (an unexpected box would throw).
    auto* quiet = new clsCoreDoc;
    quiet->AddPending(new clsPolyline(1, 2, points, false));
    delete quiet;
}

// ---- The notification object ----

namespace {

// Counts what reaches its OnNotify.
class Listener : public clsNotifyObject {
public:
    void OnNotify(std::int32_t code, void*, void*, bool* stop) override {
        // The code is recorded before the stop flag is set, so a listener that ends the delivery
        // still shows that it heard the code.
        codes.push_back(code);
        if (stopAt == code && stop) *stop = true;
    }
    std::vector<std::int32_t> codes;
    std::int32_t stopAt = 0;
};

// The flag lives outside the object, so a test can read it after the object has destroyed itself.
struct Deleted : clsNotifyObject {
    explicit Deleted(bool* gone) : gone(gone) {}
    ~Deleted() override { *gone = true; }
    bool* gone;
};

}  // namespace

// The object passes each code to its handlers one after another, and the result of Notify tells
// whether one of them stopped it.
TEST(NotifyObject, DeliversInTurnUntilStoppedAndNothingWhileSuspended) {
    clsNotifyObject source;
    Listener first, second;
    // The notifier calls the handler added last first.
    source.AddHandler(&second, clsNotifyObject::GetNotifyCallback());
    // Added last and so called first, this listener can keep a code from the second one, which the
    // 0x11 step relies on.
    source.AddHandler(&first, clsNotifyObject::GetNotifyCallback());
    EXPECT_FALSE(source.Notify(0x10, nullptr));
    first.stopAt = 0x11;
    EXPECT_TRUE(source.Notify(0x11, nullptr));
    EXPECT_EQ(first.codes, (std::vector<std::int32_t>{0x10, 0x11}));
    EXPECT_EQ(second.codes, (std::vector<std::int32_t>{0x10})) << "the stop flag ends the delivery";

    source.GetNotifier().Suspend();
    EXPECT_FALSE(source.Notify(0x12, nullptr));
    source.GetNotifier().Resume();
    // The code sent while suspended is dropped, not saved up: after resuming, the first listener
    // still has just 0x10 and 0x11.
    EXPECT_EQ(first.codes.size(), 2u);

    int unknown = 0;
    source.RemoveHandler(&unknown);  // not registered: nothing changes
    EXPECT_FALSE(source.Notify(0x13, nullptr));
    // The second listener heard 0x10 and 0x13. It missed 0x11 through the stop and 0x12 through
    // the suspension.
    EXPECT_EQ(second.codes.size(), 2u);
    // The base ignores every code.
    bool stop = false;
    // Called directly with the object as its own context, to reach the base class's OnNotify
    // without any listener.
    clsNotifyObject::NotifyCallback(0x14, nullptr, &source, &source, &stop);
    EXPECT_FALSE(stop);
}

TEST(NotifyObject, TheLastViewToDetachDestroysIt) {
    bool gone = false;
    auto* object = new Deleted(&gone);
    int a = 0, b = 0, c = 0;
    // The addresses of plain integers stand in for views. This works as long as attaching and
    // detaching just count and compare the pointers and do not look behind them.
    auto* viewA = reinterpret_cast<clsCoreView*>(&a);
    auto* viewB = reinterpret_cast<clsCoreView*>(&b);
    auto* viewC = reinterpret_cast<clsCoreView*>(&c);
    EXPECT_EQ(object->AttachView(viewA), 1);
    EXPECT_EQ(object->AttachView(viewB), 2);
    EXPECT_EQ(object->GetView(), viewA);
    EXPECT_EQ(object->DetachView(viewA), 1);
    // B is still attached, but it does not move up when A leaves: the object's view is the one
    // that came first, or none.
    EXPECT_EQ(object->GetView(), nullptr);
    EXPECT_EQ(object->AttachView(viewC), 2);
    EXPECT_EQ(object->GetView(), nullptr) << "a view joining while others are attached is not the object's view";
    EXPECT_EQ(object->DetachView(viewC), 1);
    EXPECT_FALSE(gone);
    // The detach that brings the count to 0 deletes the object. From here on just the flag may be
    // read, not the pointer.
    EXPECT_EQ(object->DetachView(viewB), 0);
    EXPECT_TRUE(gone);
}

// Follows a document from being made, through two views, to its destruction by the last one
// leaving, and checks the application's list and current document along the way.
TEST(NotifyObject, ViewsKeepTheDocumentAliveAndItsExitChecksRun) {
    clsCoreApp* app = GetCoreApp();
    auto* doc = new clsCoreDoc;
    doc->SetCoreWarningsOnShutdown(true);
    // A reference to the application's own list, not a copy, so the search after the document has
    // gone sees the list as it is then.
    const auto& docs = app->GetDocuments();
    EXPECT_NE(std::find(docs.begin(), docs.end(), doc), docs.end()) << "a document registers when made";
    clsCoreDoc* previous = app->SetDoc(doc);

    auto first = std::make_unique<clsCoreView>();
    auto second = std::make_unique<clsCoreView>();
    first->SetDocument(doc);
    second->SetDocument(doc);
    EXPECT_EQ(doc->GetView(), first.get());
    EXPECT_EQ(doc->GetViewCount(), 2);
    Heard heard;
    doc->AddHandler(&heard, &Heard::Callback);
    doc->BeginOperation(5);
    doc->EndOperation();
    doc->RemoveHandler(&heard);
    EXPECT_EQ(heard.codes.size(), 2u);

    // Destroying a view detaches it. The document loses its first view and reports none, but the
    // second still keeps it alive.
    first.reset();
    EXPECT_EQ(doc->GetView(), nullptr);
    EXPECT_EQ(second->GetDocument(), doc);
    const clsDPoint points[] = {P(0, 0), P(1, 1)};
    doc->AddPending(new clsPolyline(1, 2, points, false));
    scriptedPrompter().expect(ui::IDOK, "Deferred-destruction list non-empty on exit.");
    second->SetDocument(nullptr);  // the last view leaves: the document goes, checks run
    // The scripted answer has been used up, which shows that the exit check asked during the
    // detach.
    EXPECT_EQ(scriptedPrompter().pending(), 0u);
    EXPECT_EQ(std::find(docs.begin(), docs.end(), doc), docs.end());
    EXPECT_EQ(app->GetDoc(), previous == doc ? nullptr : previous) << "the current document is current no more";
    // The earlier current document is put back for the tests that follow, except where it was this
    // one, which no longer exists.
    if (previous && previous != doc) app->SetDoc(previous);
}

TEST(NotifyObject, UnregisteringTheCurrentDocumentClearsIt) {
    clsCoreApp* app = GetCoreApp();
    clsCoreDoc doc;
    clsCoreDoc* previous = app->SetDoc(&doc);
    // The document still exists here, so it is the unregistering and not the destructor that
    // clears the current one.
    app->UnregisterDocument(&doc);
    EXPECT_EQ(app->GetDoc(), nullptr);
    app->SetDoc(previous);
    // The change-log transaction pair counts only while database transactions are on.
    app->BeginDbTransaction();
    // Transactions are not switched on in this test, so the begin leaves the depth at 0 and the
    // commit does not take it below.
    EXPECT_EQ(app->GetDbTransactionDepth(), 0);
    app->CommitDbTransaction();
    EXPECT_EQ(app->GetDbTransactionDepth(), 0);
}

// ---- Operations ----

namespace {

// Records, into a shared log, when it hears the operation bracket.
class LoggingDimension : public clsDimension {
public:
    explicit LoggingDimension(std::vector<std::string>* log) : m_pLog(log) {}
    void OnNotify(std::int32_t code, void* parameter, void* sender, bool* stop) override {
        if (code == NOTIFY_OPERATION_BEGUN || code == NOTIFY_OPERATION_ENDED)
            m_pLog->push_back("dimension " + std::to_string(*static_cast<std::int32_t*>(parameter)));
        // Passed on to the base class so that the dimension still reacts to the notification as
        // any other would.
        clsDimension::OnNotify(code, parameter, sender, stop);
    }

private:
    std::vector<std::string>* m_pLog;
};

struct OperationFixture : ::testing::Test {
    clsFeature* Held(std::int32_t id = 0) {
        const clsDPoint points[] = {P(0, 0), P(10, 0), P(10, 10)};
        auto* f = new clsFeature(id, 3, points, false);
        EXPECT_EQ(AddToDoc(doc, world, f), DOC_DONE);
        return f;
    }
    std::vector<clsDPoint> PointsOf(const clsDrawnObject* f) {
        std::vector<clsDPoint> out(static_cast<std::size_t>(f->GetCount()));
        for (std::int32_t i = 0; i < f->GetCount(); ++i) f->GetPoint(i, &out[static_cast<std::size_t>(i)]);
        return out;
    }
    // The world is built on the document, so the document has to be declared first. The world is
    // then also destroyed before it.
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc, AREA};
};

using Operations = OperationFixture;

}  // namespace

TEST_F(Operations, OnlyTheOutermostBracketIsToldDimensionsFirst) {
    // The dimension and the receiver write into the same log, which makes the order between them
    // visible.
    std::vector<std::string> log;
    auto* dimension = new LoggingDimension(&log);
    ASSERT_EQ(AddToDoc(doc, world, dimension), DOC_DONE);
    struct Receiver {
        std::vector<std::string>* log;
        static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code != NOTIFY_OPERATION_BEGUN && code != NOTIFY_OPERATION_ENDED) return;
            static_cast<Receiver*>(context)->log->push_back(
                (code == NOTIFY_OPERATION_BEGUN ? "begun " : "ended ") +
                std::to_string(*static_cast<std::int32_t*>(parameter)));
        }
    } receiver{&log};
    doc.AddHandler(&receiver, &Receiver::Callback);
    // Starting from -1 shows that both values are really written, since 0 is the answer when no
    // operation runs.
    std::int32_t outer = -1, inner = -1;
    doc.GetOperations(&outer, &inner);
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(inner, 0);
    EXPECT_FALSE(doc.InOperation(0));

    doc.BeginOperation(200);
    doc.BeginOperation(209);
    doc.GetOperations(&outer, &inner);
    EXPECT_EQ(outer, 200);
    EXPECT_EQ(inner, 209);
    // Code 0 asks whether any operation is running. Another code asks for that operation at any
    // depth, so with 209 inside 200 both are found and 219 is not.
    EXPECT_TRUE(doc.InOperation(0));
    EXPECT_TRUE(doc.InOperation(209));
    EXPECT_TRUE(doc.InOperation(200));
    EXPECT_FALSE(doc.InOperation(219));
    doc.EndOperation();
    EXPECT_FALSE(doc.InOperation(209));
    doc.EndOperation();
    EXPECT_FALSE(doc.InOperation(0));
    doc.RemoveHandler(&receiver);
    // Operation 209 leaves no trace: its begin and end fall inside 200 and are not announced. At
    // both ends the dimension hears the news before the handler.
    EXPECT_EQ(log, (std::vector<std::string>{"dimension 200", "begun 200", "dimension 200", "ended 200"}));

    log.clear();
    scriptedPrompter().expect(ui::IDOK, "EndOperation called without Begin");
    doc.EndOperation();
    // The receiver has been removed by now, but the dimension is still in the document and would
    // log. An end without a begin brings up the box and announces nothing.
    EXPECT_TRUE(log.empty());
}

TEST_F(Operations, TheListsFollowTheirRules) {
    clsFeature* changed = Held();
    // Taken before the operation, to be compared later with the copy in the changed list.
    const std::vector<clsDPoint> before = PointsOf(changed);
    clsUserObject user;

    doc.BeginOperation(100);
    changed->SetPoint(1, P(20, 0));  // before-change notice: a copy as it was
    changed->SetPoint(2, P(30, 30));
    clsFeature* made = Held();
    made->SetPoint(0, P(5, 5));  // made in this operation: only new
    doc.AddToChangedFeatures(&user);
    doc.EndOperation();

    // One entry, although the feature changed twice: the second change adds no further copy. The
    // feature made in the operation and the user object are not listed either.
    ASSERT_EQ(doc.GetChangedFeatures().GetCount(), 1);
    clsDrawnObject* copy = nullptr;
    doc.GetChangedFeatures().GetAt(0, &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, changed) << "a copy, never the live feature";
    EXPECT_EQ(copy->GetKey(), changed->GetKey());
    EXPECT_EQ(PointsOf(copy), before) << "as it was before its first change";
    ASSERT_EQ(doc.GetNewFeatures().GetCount(), 1);
    EXPECT_TRUE(doc.GetNewFeatures().Contains(made));
    EXPECT_FALSE(doc.GetChangedFeatures().ContainsKey(made->GetID(), made->GetAreaID()));

    // Kept after the end; the next outermost begin empties them, an inner one does not.
    doc.BeginOperation(101);
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 0);
    EXPECT_EQ(doc.GetNewFeatures().GetCount(), 0);
    // Gives the changed list an entry, so that the inner begin that follows has something it could
    // wrongly empty.
    changed->SetPoint(0, P(1, 1));
    doc.BeginOperation(102);
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 1);
    doc.EndOperation();
    doc.EndOperation();
    doc.ResetOperationLists();
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 0);
}

// Taking a change back moves a vertex like any other edit. The changed list must still stay empty,
// even inside an operation.
TEST_F(Operations, AChangeAnnouncedDuringAnUndoIsNotRecorded) {
    clsFeature* f = Held();
    clsDPoint old;
    f->GetPoint(1, &old);
    doc.GetUndoManager().Begin(10102);
    // The step is put together by hand with the vertex's old position. It is closed before the
    // operation below begins, so that the undo has a finished step to run.
    doc.GetUndoManager().Add(new clsPointUndo(&doc, f, old, 1));
    f->SetPoint(1, P(50, 50));
    doc.GetUndoManager().End();

    // With an operation open, an ordinary move would be listed. An empty list at the end is
    // therefore due to the undo and not to a missing operation.
    doc.BeginOperation(100);
    doc.GetUndoManager().Undo();  // moves the vertex back: 0x50001 while undoing
    doc.EndOperation();
    EXPECT_EQ(doc.GetChangedFeatures().GetCount(), 0);
    clsDPoint now;
    f->GetPoint(1, &now);
    // Shows that the undo really moved the vertex, since a step that did nothing would leave the
    // list empty too.
    EXPECT_EQ(now, old);
}

TEST_F(Operations, RemovalForgetsANewFeatureAndReleaseParksReferencedOnes) {
    doc.BeginOperation(100);
    clsFeature* made = Held();
    ASSERT_TRUE(doc.GetNewFeatures().Contains(made));
    // A copy of the key, taken while the feature exists. The lookup after the destruction goes by
    // this key and not through the old pointer.
    const clsObjectKey key = made->GetKey();
    doc.DestroyFeature(key.GetAreaID(), key.GetID());  // it announces its removal first
    ASSERT_EQ(doc.TryFindFeature(key.GetID(), key.GetAreaID(), nullptr), nullptr);
    EXPECT_EQ(doc.GetNewFeatures().GetCount(), 0);
    doc.EndOperation();

    clsFeature* held = Held();
    // Removal takes the feature out of the document but leaves the object alive, and it is then
    // handed over through ReleaseFeature.
    ASSERT_EQ(doc.RemoveFromWorld(held), DOC_DONE);
    EXPECT_FALSE(doc.HoldsFeature(held));
    held->AddRef();  // someone still refers to it
    doc.ReleaseFeature(held);
    doc.ReleaseFeature(held);
    EXPECT_EQ(doc.GetParkedCount(), 1) << "parked once";
    doc.PurgeReferencedList();
    EXPECT_EQ(doc.GetParkedCount(), 1);
    // Dropping the last reference does not destroy the feature by itself. The next purge finds it
    // unreferenced and does so, after which the pointer must not be used.
    held->Release();
    doc.PurgeReferencedList();
    EXPECT_EQ(doc.GetParkedCount(), 0) << "destroyed once unreferenced";
}

}  // namespace doclife
