// MapDataObject from a second process (the peer program) against the engine's own views,
// its publication's life, and its answers without a document.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/automation/OASERVER.h"
#include "core/automation/tests/mapserver_peer.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/SURFACE.h"
#include "core/view/maphost/SAMPLE.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/com/classreg.h"
#include "platform/com/object.h"
#include "platform/com/remote.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/win/clipboard.h"

// Declared by hand because the last test calls it directly, before it looks the class up by name.
extern "C" platform::com::HRESULT DllRegisterServer();

namespace {

namespace com = platform::com;
namespace fs = std::filesystem;
namespace gdi = platform::gdi;
namespace win = platform::win;
using namespace mapserver_peer;
using namespace std::chrono_literals;

// The views, the picture request and the comparison canvas share this one size, so the peer's
// picture and the local drawing can be compared pixel by pixel without scaling.
constexpr int kWidth = kServeWidth, kHeight = kServeHeight;

// Results are compared as text: the peer prints the hex of an HRESULT's four bytes, and this
// builds the same text for the expected value.
std::string HexOf(HRESULT hr) { return Hex(&hr, 4); }

// The peer program, its output read line by line while this process serves the link.
class Peer {
public:
    // Standard error is forwarded so the peer's messages show in the test's own output and never
    // mix with the lines that Line() parses. A failed start is only recorded here; each test
    // asserts started() before it reads.
    explicit Peer(const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(MAPSERVER_PEER, arguments);
        started_ = process_.waitForStarted(10000);
    }
    // A failed ASSERT leaves a test with the peer still running. It is killed and waited for here,
    // before the QProcess itself is destroyed.
    ~Peer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Serves until a line that begins with the word comes (its rest answered) or the peer ends.
    std::optional<std::string> Line(const std::string& word) {
        // The limit keeps a silent peer from hanging the test run. Running out of time and the
        // peer's end both give nullopt.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            // Lines that begin with another word are read and dropped, so callers must ask for
            // words in the order the peer prints them: asking for "ping" before the "clipboard"
            // lines were taken would lose those.
            while (process_.canReadLine()) {
                std::string line = process_.readLine().trimmed().toStdString();
                // The space is part of the match: "render a b c" answers "a b c" for the word
                // "render", while "rendered a" does not match. A line that is the bare word
                // answers an empty string, which is still a value and not nullopt.
                if (line.rfind(word + " ", 0) == 0) return line.substr(word.size() + 1);
                if (line == word) return std::string();
            }
            // Asks canReadLine() again because the last output can arrive between the inner loop
            // and the peer's end; those lines are still read before giving up.
            if (process_.state() == QProcess::NotRunning && !process_.canReadLine()) return std::nullopt;
            // The peer's calls are answered by this process, so its events must run while it waits
            // for a line. Otherwise the peer would wait for its answer and this loop for the peer.
            // The short waits keep both going in turn.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            process_.waitForReadyRead(1);
        }
        return std::nullopt;
    }
    // The caller supplies the newline. The wait pushes the bytes out at once, since no event loop
    // need be running after the call.
    void Say(const char* line) {
        process_.write(line);
        process_.waitForBytesWritten(5000);
    }
    // Serves until the peer ends; its exit code (-1 when it did not end).
    int Finish() {
        const auto end = std::chrono::steady_clock::now() + 60s;
        // Keeps running events for the same reason as Line(): the peer may still need answers
        // before it can end.
        while (process_.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            process_.waitForFinished(1);
        }
        return process_.state() == QProcess::NotRunning ? process_.exitCode() : -1;
    }
    // Returns after waiting for the process to end, so that a call made next meets a server that
    // is gone and not one still going down.
    void Kill() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool started() const { return started_; }

private:
    QProcess process_;
    bool started_ = false;
};

// Splits at any run of white space, so the results never hold empty words.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The sample open as the current document with a current view and two others, each at a
// scale of its own.
class MapServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewtest::QtApp();
        win::setSystemClipboardForTests(&system);
        // Noted before the sample is opened, so that TearDown can put back the folder whatever
        // opening it changes.
        before = platform::sys::currentFolder();
        std::string error;
        // A failure here leaves doc null and views empty; TearDown copes with that, as deleting a
        // null pointer does nothing.
        ASSERT_TRUE(maphost::PrepareWorkingCopy(platform::testing::testData() / "sample",
                                                platform::testing::testHome() / "work", &error))
            << error;
        doc = new clsCoreDoc;
        // SetDoc hands back the document that was current before; TearDown makes it current again.
        previous = GetCoreApp()->SetDoc(doc);
        ASSERT_TRUE(maphost::OpenSample(*doc, &error)) << error;
        for (int i = 0; i < 3; ++i) {
            views.push_back(std::make_unique<clsCoreView>());
            views[i]->SetClientSize(kWidth, kHeight);
            views[i]->SetDocument(doc);
            maphost::ShowWholeDocument(*views[i]);
            // Multiplies the zoom that shows the whole document by 1, 2 and 3 for views 0, 1 and
            // 2. The table test relies on the different scales to tell which view answered.
            views[i]->SetZoom(views[i]->GetZoom() * (1 + i));
        }
    }
    void TearDown() override {
        // With no view attached the document is still the fixture's to delete. Once a view has it,
        // deleting it here as well would free it twice.
        if (views.empty()) delete doc;
        // The document goes with its last view.
        while (!views.empty()) views.pop_back();
        GetCoreApp()->SetDoc(previous);
        platform::sys::setCurrentFolder(before);
        win::setSystemClipboardForTests(nullptr);
    }
    // Gives an empty string also when the clipboard cannot be opened, so a caller that compares
    // texts must check separately that there is one.
    static std::string ClipboardText() {
        auto clipboard = win::Clipboard::open(0);
        return clipboard ? clipboard->text() : "";
    }

    // Stands in for the system clipboard during each test; TearDown unhooks it before this member
    // is destroyed.
    NoSystemClipboard system;
    clsCoreDoc* doc = nullptr;
    clsCoreDoc* previous = nullptr;
    std::vector<std::unique_ptr<clsCoreView>> views;
    fs::path before;
};

// The peer first makes all its calls and ends; its printed bytes are then compared with what the
// same requests give when made directly on the views here.
TEST_F(MapServerTest, APeerProcessGetsTheViewsAnswersRecordsAndPicture) {
    ASSERT_TRUE(IsMapServerPublished());
    // The request travels as the hex of its raw bytes on the command line, so both programs must
    // agree on the structure's layout.
    const clsCoreView::clsViewRequest picture = WholeWindow(*views[0], kWidth, kHeight);
    Peer peer({"table", QString::fromStdString(Hex(&picture, sizeof picture))});
    ASSERT_TRUE(peer.started());
    std::vector<std::vector<std::string>> renders;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        auto line = peer.Line("render");
        ASSERT_TRUE(line) << "case " << i;
        renders.push_back(Words(*line));
        // Result, request and pen record: the three words are indexed without further checks
        // below.
        ASSERT_EQ(renders.back().size(), 3u);
    }
    EXPECT_EQ(peer.Line("reserved"), HexOf(E_NOTIMPL));
    std::vector<std::vector<std::string>> clips;
    for (std::size_t i = 0; i < std::size(kClipboardKinds); ++i) {
        auto line = peer.Line("clipboard");
        ASSERT_TRUE(line);
        clips.push_back(Words(*line));
    }
    EXPECT_EQ(peer.Line("ping"), HexOf(S_OK));
    EXPECT_EQ(peer.Line("picture"), HexOf(S_OK));
    // The files read further down are complete only once the peer has ended.
    ASSERT_EQ(peer.Finish(), 0);

    // The table: which view draws, and the answer when none does.
    struct Expected {
        // The index into views of the one expected to draw. With -1 the request and pen must come
        // back exactly as they were sent.
        int view;  // -1: none
        // Kept apart from the view because the last row names view 0 and still fails: what that
        // view wrote into the records is compared all the same.
        HRESULT hr;
    } expected[] = {{0, S_OK}, {0, S_OK}, {-1, E_NOTIMPL}, {1, S_OK}, {2, S_OK},
                    {-1, E_FAIL}, {-1, E_FAIL}, {-1, E_FAIL}, {-1, E_NOTIMPL}, {0, E_FAIL}};
    // Catches a case added without its row, but not a changed order: rows and cases are paired by
    // position.
    static_assert(std::size(expected) == std::size(kCases));
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const Case& c = kCases[i];
        SCOPED_TRACE("selector " + std::to_string(c.selector) + " kind " + std::to_string(c.kind) + " device " +
                     std::to_string(c.device));
        EXPECT_EQ(renders[i][0], HexOf(expected[i].hr));
        clsCoreView::clsViewRequest request = CaseRequest(c);
        clsMapServerPen pen = CasePen();
        if (expected[i].view >= 0) {
            // The view knows only these three pen fields. They are copied back into a full pen, so
            // the byte comparison also shows that its other fields crossed unchanged.
            clsCoreView::clsPenRecord record{pen.lineWidth, pen.symbolSizeFactor, pen.bitmapFactor};
            EXPECT_EQ(views[expected[i].view]->RenderView(&request, {c.kind, c.device}, &record),
                      expected[i].hr == S_OK);
            pen.lineWidth = record.lineWidth;
            pen.symbolSizeFactor = record.symbolSizeFactor;
            pen.bitmapFactor = record.bitmapFactor;
        }
        EXPECT_EQ(renders[i][1], Hex(&request, sizeof request)) << "the request written back";
        EXPECT_EQ(renders[i][2], Hex(&pen, sizeof pen)) << "the pen record written back";
    }
    // The two other views are told apart by the scale each wrote back.
    EXPECT_NE(renders[3][1], renders[4][1]);

    for (const auto& clip : clips) EXPECT_EQ(clip[0], HexOf(S_OK));
    clsCoreView::clsClipboardResult view{};
    views[0]->RunClipboardRequest(1, &view);
    EXPECT_EQ(clips[1][1], Hex(&view, sizeof view)) << "the view's extent";
    const clsCoreView::clsClipboardResult none{};
    EXPECT_EQ(clips[3][1], Hex(&none, sizeof none)) << "an unknown kind leaves the record";

    // The peer's area list and playback against the same request here and DrawMap.
    std::ifstream areasFile(platform::testing::testHome() / "peer_areas.txt", std::ios::binary);
    const std::string areas((std::istreambuf_iterator<char>(areasFile)), std::istreambuf_iterator<char>());
    clsCoreView::clsViewRequest same = picture;
    clsCoreView::clsPenRecord pen;
    ASSERT_TRUE(views[0]->RenderView(&same, {}, &pen));
    // Needed beside the comparison below: two empty texts would be equal too.
    EXPECT_FALSE(areas.empty());
    EXPECT_EQ(areas, ClipboardText());

    QImage played(QString::fromStdString((platform::testing::testHome() / "peer.png").string()));
    ASSERT_FALSE(played.isNull());
    // White to begin with, because the count of inked pixels takes whatever is not white as drawn.
    gdi_testing::Canvas direct(kWidth, kHeight, gdi::RGB(255, 255, 255));
    {
        clsGdiSurface surface(direct.dc->handle());
        surface.SetPixelWidthMode(true);
        surface.SetGeometricPens(true);
        views[0]->DrawMap(&surface, nullptr, 0);
    }
    // Both pictures go to one format first, so that pixel() gives comparable values, with full
    // alpha on each side.
    const QImage drawn = qimage(direct.dc->surface()).convertToFormat(QImage::Format_RGB32);
    played = played.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(played.size(), drawn.size());
    // A pixel's match may lie one pixel over (the device's pixel is whole millimetres).
    int differ = 0, inked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Looks for the played pixel's colour in the 3 by 3 block around the same place in the
            // drawing, leaving out positions beyond the edge. A line one pixel off still matches.
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = x + dx >= 0 && y + dy >= 0 && x + dx < kWidth && y + dy < kHeight &&
                           played.pixel(x, y) == drawn.pixel(x + dx, y + dy);
            differ += !near;
            inked += drawn.pixel(x, y) != qRgb(255, 255, 255);
        }
    // Guards the comparison below, which two blank pictures would pass. At 400 by 300, for
    // example, more than 6000 pixels must be inked and at most 600 may lack a match.
    EXPECT_GT(inked, kWidth * kHeight / 20) << "the sample is drawn";
    EXPECT_LE(differ, kWidth * kHeight / 200) << "pixels without their match within a pixel";
}

TEST_F(MapServerTest, PublishedOncePerModuleAndRevokedWithADocument) {
    // Built on the current folder, so it depends on the folder SetUp leaves.
    const fs::path settings = fs::current_path() / maphost::SAMPLE_SETTINGS;
    auto* other = new clsCoreDoc;
    other->SetIniFileName(settings.c_str());  // kept: one is in force
    EXPECT_TRUE(other->IsMapServerPublished());
    EXPECT_TRUE(doc->IsMapServerPublished());

    Peer peer({"lifecycle"});
    ASSERT_TRUE(peer.started());
    // The peer holds its object before the publication is withdrawn, and waits for "go" before it
    // tries a second creation. That fixes the order of creation, revocation and new attempt.
    ASSERT_EQ(peer.Line("created"), HexOf(S_OK));
    // Deleting this document withdraws the publication although the fixture's document is still
    // open.
    delete other;
    EXPECT_FALSE(IsMapServerPublished());
    EXPECT_FALSE(com::LocalClassRegistry::is_published(CLSID_MapServer));
    peer.Say("go\n");
    const auto second = peer.Line("second");
    // A missing line would also differ from S_OK and pass the next check, so its presence is
    // asserted first.
    ASSERT_TRUE(second);
    EXPECT_NE(*second, HexOf(S_OK)) << "no new creation after the revocation";
    EXPECT_EQ(peer.Line("ping"), HexOf(S_OK)) << "the object made before still answers";
    EXPECT_EQ(peer.Finish(), 0);

    // A later settings read publishes again.
    doc->SetIniFileName(settings.c_str());
    EXPECT_TRUE(doc->IsMapServerPublished());
}

TEST_F(MapServerTest, APeerOfAnotherUserIsRefused) {
    struct stat folder {};
    ASSERT_EQ(::stat((platform::testing::testHome() / "run").c_str(), &folder), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the socket folder is the user's alone";

    struct Row {
        // The user id this process is to take the peer for. One above the real id, such as 1001
        // for user 1000, is a stranger; -1 ends the pretence.
        long uid;
        bool created;
    } rows[] = {{static_cast<long>(::getuid()) + 1, false}, {-1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.uid);
        // Set before the peer starts, so that its connection is judged by it.
        com::remote::set_peer_uid_for_tests(row.uid);
        Peer peer({"create"});
        ASSERT_TRUE(peer.started());
        const auto created = peer.Line("created");
        ASSERT_TRUE(created);
        EXPECT_EQ(*created == HexOf(S_OK), row.created);
        if (row.created) {
            EXPECT_EQ(peer.Line("ping"), HexOf(S_OK));
        }
        EXPECT_EQ(peer.Finish(), 0);
    }
    // The setting outlives the fixture, so it is put back for the tests that follow.
    com::remote::set_peer_uid_for_tests(-1);
}

// The engine in the peer; this process is the client.
TEST(MapServer, PingFailsOnceTheEngineIsGone) {
    viewtest::QtApp();
    DescribeMapServer();
    Peer engine({"serve", QString::fromStdString((platform::testing::testData() / "sample").string()),
                 QString::fromStdString((platform::testing::testHome() / "work").string())});
    ASSERT_TRUE(engine.started());
    // Creation must wait for this line; before it the engine may not have published its class.
    ASSERT_TRUE(engine.Line("ready"));
    com::Ptr<IMapServer> server;
    // Asks for a local server only, so the object comes from the other process.
    ASSERT_EQ(CoCreateInstance(CLSID_MapServer, nullptr, com::CLSCTX_LOCAL_SERVER, IID_IMapServer, server.put_void()),
              S_OK);
    EXPECT_EQ(server->Ping(), S_OK);
    clsCoreView::clsViewRequest request = CaseRequest(kCases[1]);
    const clsCoreView::clsOutputRequest output;
    clsMapServerPen pen = CasePen();
    EXPECT_EQ(server->RenderView(&request, &output, &pen), S_OK);
    EXPECT_NE(request.centreX, clsCoreView::REQUEST_CENTRE_UNSET) << "the centre came back";
    // The client's pointer is kept over the kill: calls through it must come back as failures, and
    // a new creation must fail too.
    engine.Kill();
    EXPECT_TRUE(FAILED(server->Ping()));
    com::Ptr<IMapServer> again;
    EXPECT_TRUE(FAILED(CoCreateInstance(CLSID_MapServer, nullptr, com::CLSCTX_LOCAL_SERVER, IID_IMapServer,
                                        again.put_void())));
}

// In process: registration by name, the faces, and the answers without a document or view.
TEST(MapServer, RegisteredByNameAndAnsweringWithoutDocumentOrView) {
    viewtest::QtApp();
    ASSERT_EQ(DllRegisterServer(), S_OK);
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(u"MapDataObject.MapDataObject.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_MapServer);

    com::Ptr<IMapServer> server;
    ASSERT_EQ(CoCreateInstance(CLSID_MapServer, nullptr, com::CLSCTX_INPROC_SERVER, IID_IMapServer, server.put_void()),
              S_OK);
    com::Ptr<IUnknown> face;
    // The object is reached through its own interface only and offers no late binding.
    EXPECT_EQ(server->QueryInterface(com::IID_IDispatch, face.put_void()), E_NOINTERFACE);
    EXPECT_EQ(server->Reserved(0, 0), E_NOTIMPL);

    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    // With no view to take it along, this document is deleted by hand at the end.
    auto* bare = new clsCoreDoc;  // a document without a view
    struct Row {
        clsCoreDoc* current;
        HRESULT render;
    } rows[] = {{nullptr, E_FAIL}, {bare, S_OK}};
    for (const Row& row : rows) {
        GetCoreApp()->SetDoc(row.current);
        clsCoreView::clsViewRequest request = CaseRequest(kCases[0]);
        const clsCoreView::clsOutputRequest output;
        clsMapServerPen pen = CasePen();
        EXPECT_EQ(server->RenderView(&request, &output, &pen), row.render);
        clsCoreView::clsClipboardResult result{};
        // A mark to recognise: the call succeeds in both rows, and only a value other than zero
        // shows that the record was left alone and not cleared.
        result.width = 7;
        EXPECT_EQ(server->RunClipboardRequest(1, &result), S_OK);
        EXPECT_EQ(result.width, 7) << "nothing filled in";
        EXPECT_EQ(server->Ping(), S_OK);
    }
    // Comes before the delete, so the application never has a deleted document as its current one.
    GetCoreApp()->SetDoc(previous);
    delete bare;
}

}  // namespace
