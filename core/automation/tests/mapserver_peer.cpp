// A second process of the map server's tests and bench: a client of MapDataObject over the
// local-server link, or (serve) an engine holding the sample as its current document.
//   table <request hex>  the answer table on stdout, then the given request's picture and
//                        area list from the session clipboard into $ORBEL_HOME/peer.png and
//                        $ORBEL_HOME/peer_areas.txt
//   lifecycle            creates one object, says so, and on a line from stdin tries a
//                        second creation and pings the first
//   create               one creation and a ping
//   serve <sample> <working>  publishes through the sample's settings until killed
//   record <sample> <working> serves as serve does, the engine's map server behind one
//                        that first says on stdout what each render receives: "received
//                        <request hex> <output hex> <pen hex> <clipboard text hex or ->"
#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "core/automation/OASERVER.h"
#include "core/document/COREDOC.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/maphost/SAMPLE.h"
#include "core/automation/tests/mapserver_peer.h"
#include "platform/com/classreg.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile.h"
#include "platform/win/clipboard.h"
#include "platform/window/host.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;
using namespace mapserver_peer;

namespace {

// Asks for the local-server context alone, so the object is reached over the link to a serving
// process and not made in this one. On failure the HRESULT goes back to the caller, which says it
// on stdout.
HRESULT Create(com::Ptr<IMapServer>& out) {
    return CoCreateInstance(CLSID_MapServer, nullptr, com::CLSCTX_LOCAL_SERVER, IID_IMapServer, out.put_void());
}

// std::endl flushes after the line, so a parent reading the pipe sees it at once, even when the
// peer then blocks on stdin or in its event loop.
void Say(const std::string& line) {
    std::cout << line << std::endl;
}

// The exit code names the step that stopped the run: 2 no server, 3 bad request hex, 4 clipboard
// not opened, 5 area file not opened, 6 no metafile on the clipboard, 7 bytes that are no
// metafile, 8 picture not saved. The HRESULTs of the calls in the table are said and do not stop
// it.
int Table(const char* pictureHex) {
    com::Ptr<IMapServer> server;
    HRESULT hr = Create(server);
    if (FAILED(hr)) {
        // The four bytes go out in memory order: on a little-endian machine E_FAIL, 0x80004005,
        // reads "05400080".
        Say("create " + Hex(&hr, 4));
        return 2;
    }
    for (const Case& c : kCases) {
        clsCoreView::clsViewRequest request = CaseRequest(c);
        clsCoreView::clsOutputRequest output{c.kind, c.device};
        clsMapServerPen pen = CasePen();
        hr = server->RenderView(&request, &output, &pen);
        // Request and pen are said as they stand after the call, because the server may write to
        // both; the output request is const and is left out.
        Say("render " + Hex(&hr, 4) + " " + Hex(&request, sizeof request) + " " + Hex(&pen, sizeof pen));
    }
    hr = server->Reserved(1, 2);
    Say("reserved " + Hex(&hr, 4));
    for (std::int32_t kind : kClipboardKinds) {
        // A fresh result for each kind, so that a call that writes nothing cannot show the
        // previous kind's answer.
        clsCoreView::clsClipboardResult result;
        hr = server->RunClipboardRequest(kind, &result);
        Say("clipboard " + Hex(&hr, 4) + " " + Hex(&result, sizeof result));
    }
    hr = server->Ping();
    Say("ping " + Hex(&hr, 4));

    clsCoreView::clsViewRequest request;
    // The text must hold exactly two digits for each byte of the record; any other length ends the
    // run before the picture is rendered.
    if (!FromHex(pictureHex, &request, sizeof request)) return 3;
    clsCoreView::clsOutputRequest output;
    clsMapServerPen pen;
    hr = server->RenderView(&request, &output, &pen);
    Say("picture " + Hex(&hr, 4));
    // Opened after the render has returned, since the text and the metafile read below are what
    // that render leaves there.
    auto clipboard = win::Clipboard::open(0);
    if (!clipboard) return 4;
    const std::filesystem::path home = std::getenv("ORBEL_HOME");
    std::FILE* areas = std::fopen((home / "peer_areas.txt").c_str(), "wb");
    if (!areas) return 5;
    const std::string text = clipboard->text();
    std::fwrite(text.data(), 1, text.size(), areas);
    std::fclose(areas);
    const std::optional<std::string> bytes = clipboard->get(win::CF_ENHMETAFILE);
    if (!bytes) return 6;
    const gdi::Handle metafile = gdi::SetEnhMetaFileBits(static_cast<std::uint32_t>(bytes->size()),
                                                         reinterpret_cast<const std::uint8_t*>(bytes->data()));
    const gdi::Metafile* m = gdi::metafileOf(metafile);
    if (!m) return 7;
    // The frame size may be fractional and is rounded to the nearest pixel: 199.6 gives a bitmap
    // 200 wide.
    const int w = static_cast<int>(std::lround(m->frameWidthPixels()));
    const int h = static_cast<int>(std::lround(m->frameHeightPixels()));
    auto dc = gdi::DeviceContext::memory();
    const gdi::Handle bitmap = gdi::CreateCompatibleBitmap(nullptr, w, h);
    dc->SelectObject(bitmap);
    // A mid-grey ground shows which pixels the picture leaves unpainted; on white or black they
    // could pass for painted ones.
    const gdi::Handle grey = gdi::CreateSolidBrush(gdi::RGB(128, 128, 128));
    dc->FillRect({0, 0, w, h}, grey);
    gdi::DeleteObject(grey);
    const gdi::RectL rect{0, 0, w, h};
    dc->PlayEnhMetaFile(metafile, &rect);
    const bool saved = qimage(dc->surface()).save(QString::fromStdString((home / "peer.png").string()), "PNG");
    // The context goes before the bitmap: GDI does not delete a bitmap that is still selected into
    // a device context. The picture has been saved by now, as its surface is reached through the
    // context.
    dc.reset();
    gdi::DeleteObject(bitmap);
    gdi::DeleteEnhMetaFile(metafile);
    return saved ? 0 : 8;
}

int Lifecycle() {
    com::Ptr<IMapServer> first;
    HRESULT hr = Create(first);
    Say("created " + Hex(&hr, 4));
    if (FAILED(hr)) return 2;
    std::string line;
    // Holds the first object while the parent acts, for example by ending the server. A closed
    // stdin also lets the run go on.
    std::getline(std::cin, line);
    com::Ptr<IMapServer> second;
    hr = Create(second);
    Say("second " + Hex(&hr, 4));
    // Pings the first object whatever became of the second creation, so the parent learns about
    // the old link and a new one separately.
    hr = first->Ping();
    Say("ping " + Hex(&hr, 4));
    return 0;
}

int CreateAndPing() {
    com::Ptr<IMapServer> server;
    HRESULT hr = Create(server);
    Say("created " + Hex(&hr, 4));
    // A refused creation is an answer here and not a failed run: it has been said, and the exit
    // code stays 0.
    if (FAILED(hr)) return 0;
    hr = server->Ping();
    Say("ping " + Hex(&hr, 4));
    return 0;
}

// The engine's map server behind a recorder of what each render receives.
class RecordingServer final : public com::ObjectBase<RecordingServer, IMapServer> {
public:
    // Shares in the engine's server by a reference that lasts as long as the recorder.
    explicit RecordingServer(com::Ptr<IMapServer> engine) : engine_(std::move(engine)) {}
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<RecordingServer, IMapServer>(IID_IMapServer)};
        return map;
    }
    // The record is said before the call is passed on, because the engine may change the request
    // and the pen, and its render may replace the clipboard text.
    HRESULT RenderView(clsCoreView::clsViewRequest* request, const clsCoreView::clsOutputRequest* output,
                       clsMapServerPen* pen) override {
        std::string areas;
        // The clipboard object lives no longer than this if statement, so the peer does not hold
        // the clipboard while the engine renders. If it cannot be opened, the text counts as
        // empty.
        if (auto clipboard = win::Clipboard::open(0)) areas = clipboard->text();
        // The dash keeps the line at four fields after "received" when there is no text; a text "1
        // 2" would read "312032".
        Say("received " + Hex(request, sizeof *request) + " " + Hex(output, sizeof *output) + " " +
            Hex(pen, sizeof *pen) + " " + (areas.empty() ? "-" : Hex(areas.data(), areas.size())));
        return engine_->RenderView(request, output, pen);
    }
    HRESULT Reserved(std::int32_t first, std::int32_t second) override { return engine_->Reserved(first, second); }
    HRESULT RunClipboardRequest(std::int32_t kind, clsCoreView::clsClipboardResult* result) override {
        return engine_->RunClipboardRequest(kind, result);
    }
    HRESULT Ping() override { return engine_->Ping(); }

private:
    com::Ptr<IMapServer> engine_;
};

// Each creation pairs a new recorder with an engine server made for it.
class RecordingFactory final : public com::ObjectBase<RecordingFactory, com::IClassFactory> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<RecordingFactory, com::IClassFactory>(com::IID_IClassFactory)};
        return map;
    }
    HRESULT CreateInstance(IUnknown* outer, com::REFIID iid, void** out) override {
        if (!out) return com::E_POINTER;
        *out = nullptr;
        if (outer) return com::CLASS_E_NOAGGREGATION;
        com::Ptr<com::IClassFactory> factory;
        // The class object comes from the module itself and not from the registration, which names
        // this factory once the recorder is published and would lead back here.
        HRESULT hr = GetCoreModuleState().get_class_object(CLSID_MapServer, com::IID_IClassFactory, factory.put_void());
        if (FAILED(hr)) return hr;
        com::Ptr<IMapServer> engine;
        hr = factory->CreateInstance(nullptr, IID_IMapServer, engine.put_void());
        if (FAILED(hr)) return hr;
        // QueryInterface takes the caller's reference and the temporary then drops its own. If the
        // interface is unknown, that frees the recorder and the engine server with it.
        return com::make_object<RecordingServer>(std::move(engine))->QueryInterface(iid, out);
    }
    // Locks are not counted: the process serves until its event loop ends, whatever clients hold.
    HRESULT LockServer(com::BOOL) override { return com::S_OK; }
};

// The engine's own publication replaced by the recorder's.
bool PublishRecorder() {
    // The engine's registration goes first, so that one class object stands for the class and
    // clients reach the recorder.
    RevokeMapServer();
    const auto factory = com::make_object<RecordingFactory>();
    // The cookie is not kept, so the registration stands until the process ends; it holds its own
    // reference to the factory.
    com::DWORD cookie = 0;
    return SUCCEEDED(CoRegisterClassObject(CLSID_MapServer, factory->identity(), com::CLSCTX_LOCAL_SERVER,
                                           REGCLS_MULTIPLEUSE, &cookie));
}

int Serve(QGuiApplication& app, const char* sample, const char* working, bool record = false) {
    win::installQtLoopHost();
    std::string error;
    if (!maphost::PrepareWorkingCopy(sample, working, &error)) {
        Say("error " + error);
        return 2;
    }
    auto* doc = new clsCoreDoc;
    // The document becomes the application's current one before the sample is opened into it.
    GetCoreApp()->SetDoc(doc);
    if (!maphost::OpenSample(*doc, &error)) {
        Say("error " + error);
        return 3;
    }
    // The view is a local that must outlive the serving; exec() below blocks, which keeps it alive
    // while requests come in.
    clsCoreView view;
    view.SetClientSize(kServeWidth, kServeHeight);
    view.SetDocument(doc);
    maphost::ShowWholeDocument(view);
    // Said last, so a parent that waits for "ready" finds the document open, the view set up and
    // the class published.
    Say((record ? PublishRecorder() : IsMapServerPublished()) ? "ready" : "unpublished");
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    NoSystemClipboard system;
    // Set before any mode runs, so that neither a client nor an engine process touches the
    // desktop's clipboard.
    win::setSystemClipboardForTests(&system);
    DescribeMapServer();
    const std::string mode = argc > 1 ? argv[1] : "";
    // Stays 1 for an unknown mode or one with too few arguments.
    int rc = 1;
    if (mode == "table" && argc > 2) rc = Table(argv[2]);
    else if (mode == "lifecycle") rc = Lifecycle();
    else if (mode == "create") rc = CreateAndPing();
    else if (mode == "serve" && argc > 3) rc = Serve(app, argv[2], argv[3]);
    else if (mode == "record" && argc > 3) rc = Serve(app, argv[2], argv[3], true);
    win::setSystemClipboardForTests(nullptr);
    // _Exit flushes no streams and runs no destructors, so pending output has to be written here.
    std::fflush(stdout);
    // The engine's globals need no orderly end in a helper process.
    std::_Exit(rc);
}
