// The link to a running map engine: the control hosted here, the engine a second process
// (the map server's peer serving the sample in this test's data folder, so both share the
// session clipboard and the published class), and the poll on the manual clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/OASERVER.h"
#include "core/automation/tests/mapserver_peer.h"
#include "pagecomposer/METATEXT.h"
#include "pagecomposer/PSERVER.h"
#include "pagecomposer/PTEMPLATE.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/metatext_module.h"
#include "platform/com/bstr.h"
#include "platform/com/remote.h"
#include "platform/com/site.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"
#include "platform/win/clipboard.h"
#include "platform/win/loop.h"

namespace pserver_tests {

using namespace pagecomposer_testing;
using namespace std::chrono_literals;
namespace sys = platform::sys;
using platform::win::MessageLoop;

// The engine: the peer serving the sample until it is killed.
class Engine {
public:
    // Starting does not wait for the engine, so Ready has to be called before a test relies on it.
    // The engine's error output goes straight to the test's own, while its standard output stays
    // here for Ready to read.
    Engine() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Each engine works on a copy of its own.
        static int copies = 0;
        // The count is shared by all engines of this process, so one started after another was
        // killed gets a new folder, work2 after work1, and finds nothing half-written.
        const std::string working = "work" + std::to_string(++copies);
        process_.start(MAPSERVER_PEER, {"serve", QString::fromStdString((platform::testing::testData() / "sample").string()),
                                        QString::fromStdString((platform::testing::testHome() / working).string())});
    }
    ~Engine() { Kill(); }
    // Waits for the engine's word that its class is published.
    bool Ready() {
        // Measured in real time; the manual message clock of these tests does not move it.
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            while (process_.canReadLine())
                if (process_.readLine().trimmed() == "ready") return true;
            // Looked at after the waiting lines are read, so an engine that said "ready" and then
            // ended still counts as ready. One that ended without a word fails at once instead of
            // using up the minute.
            if (process_.state() == QProcess::NotRunning) return false;
            process_.waitForReadyRead(20);
        }
        return false;
    }
    // Does nothing for an engine that is not running, so a test may call it and leave the
    // destructor to call it again.
    void Kill() {
        if (process_.state() == QProcess::NotRunning) return;
        // A test may have left the engine stopped, so it is set going before it is killed. The
        // wait after the kill lets QProcess take note of the end, which the state checks depend
        // on.
        Signal(SIGCONT);
        process_.kill();
        process_.waitForFinished(5000);
    }
    void Signal(int signal) {
        // The state check matters: without a running process the id is 0, and kill with 0 would
        // send the signal to the test's own process group.
        if (process_.state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(process_.processId()), signal);
    }

private:
    QProcess process_;
};

// Takes over the string and frees it, so the caller must not use it afterwards. The result is in
// code page 1252, one byte to a character.
std::string Text(BSTR text) {
    std::string narrow = com::bstr_to_1252(text);
    com::SysFreeString(text);
    return narrow;
}

// A clipboard that cannot be opened and one without text both give an empty string. It is closed
// again on return, so a test must not hold it open itself while calling this.
std::string ClipboardText() {
    auto clipboard = win::Clipboard::open(0);
    return clipboard ? clipboard->text() : "";
}

// A container in design mode: its ambient UserMode reads false.
class DesignSite final : public com::ObjectBase<DesignSite, com::IOleClientSite> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<DesignSite, com::IOleClientSite>(com::IID_IOleClientSite)};
        return map;
    }
    com::HRESULT GetAmbientProperty(com::DISPID id, com::VARIANT* value) override {
        // UserMode is the one property this container knows; for any other the control has to
        // manage with the answer "not found".
        if (id != com::DISPID_AMBIENT_USERMODE) return com::DISP_E_MEMBERNOTFOUND;
        value->vt = com::VT_BOOL;
        value->boolVal = com::VARIANT_FALSE;
        return com::S_OK;
    }
};

// The hosted control on the manual clock, with no engine until a test starts one.
class ServerLink : public HostedControl {
protected:
    void SetUp() override {
        win::setSystemClipboardForTests(&system);
        MessageLoop::useManualClock(true);
        HostedControl::SetUp();
        // The call returns a counted reference; adopt takes it over without adding another, so
        // TearDown's reset gives back exactly this one.
        server = com::Ptr<IPlotServer>::adopt(GetPlotServerObject());
        ASSERT_TRUE(server);
        // Drops what was fired while the control was set up, so the first States() of a test shows
        // the test's own changes.
        sink.events.clear();
    }
    // Our reference and then the control are let go while the engine still runs. The call time-out
    // is set back because it applies to all remote calls, and a test may have shortened it.
    void TearDown() override {
        server = {};
        HostedControl::TearDown();
        engine.reset();
        com::RemoteProxy::set_call_timeout(30s);
        MessageLoop::useManualClock(false);
        win::setSystemClipboardForTests(nullptr);
    }
    void StartEngine() {
        // Replacing an earlier engine destroys it first, and its destructor kills the process, so
        // two engines never run side by side here.
        engine.emplace();
        ASSERT_TRUE(engine->Ready());
    }
    // The ServerStateChanged arguments fired since the last look.
    std::vector<int> States() {
        // The value is -1 when a connection is made and 0 when it is lost. Reading empties the
        // sink, events of other kinds included, so a bare States() serves to discard what has
        // happened so far.
        std::vector<int> out;
        for (const auto& e : sink.events)
            if (e.id == events::ServerStateChanged) out.push_back(e.args.at(0).iVal);
        sink.events.clear();
        return out;
    }
    // Not a passive question: IsAvailable connects when nothing is held and pings when something
    // is, so it can itself fire a state change.
    bool Available() {
        VARIANT_BOOL answer = 0;
        EXPECT_EQ(server->IsAvailable(&answer), com::S_OK);
        return answer != 0;
    }
    // Asks only whether a connection is held, without checking that the engine still answers. The
    // pointer comes with a reference that has to be released; afterwards it is compared with null
    // and not followed.
    bool Held() {
        IMapServer* held = GetMapServer();
        if (held) held->Release();
        return held != nullptr;
    }
    // S_OK is expected even without an engine or with one that hangs; such a case shows as an
    // empty list, not as an error.
    std::string Areas() {
        BSTR areas = nullptr;
        EXPECT_EQ(server->GetAvailableAreas(&areas), com::S_OK);
        return Text(areas);
    }

    mapserver_peer::NoSystemClipboard system;
    com::Ptr<IPlotServer> server;
    std::optional<Engine> engine;
};

TEST_F(ServerLink, WithoutAnEngineNothingIsAvailableAndTheTimerKeepsTrying) {
    EXPECT_FALSE(Available());
    EXPECT_EQ(Areas(), "");
    BSTR servers = nullptr;
    EXPECT_EQ(server->GetAvailableServers(&servers), com::S_OK);
    EXPECT_EQ(Text(servers), "");
    // Three ticks that fail to connect change no state, and so they fire nothing.
    MessageLoop::advance(3 * kServerPollMs);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(States().empty());

    StartEngine();
    // The clock stands at a whole number of intervals here, so the next tick is one full interval
    // away: one millisecond less must do nothing, and the last one connects.
    MessageLoop::advance(kServerPollMs - 1);
    EXPECT_TRUE(States().empty()) << "no tick yet";
    MessageLoop::advance(1);
    EXPECT_EQ(States(), std::vector<int>{-1});
    EXPECT_TRUE(Held());
    MessageLoop::advance(3 * kServerPollMs);
    EXPECT_TRUE(States().empty()) << "one change, one event";
}

TEST_F(ServerLink, ALostEngineIsNoticedOnlyByTheNextCheckAndThenRetried) {
    StartEngine();
    ASSERT_TRUE(Available());
    EXPECT_EQ(States(), std::vector<int>{-1});
    engine->Kill();
    MessageLoop::advance(2 * kServerPollMs);
    EXPECT_TRUE(States().empty()) << "the timer does not ping a held connection";
    EXPECT_TRUE(Held());
    // This check is what finds the loss. It drops the connection and fires a single 0; the second
    // question below finds nothing held and has no change to report.
    EXPECT_FALSE(Available());
    EXPECT_EQ(States(), std::vector<int>{0});
    EXPECT_FALSE(Available());
    EXPECT_TRUE(States().empty());

    StartEngine();
    // With the dead connection dropped, the timer has something to do again, and one interval is
    // enough to reach the new engine.
    MessageLoop::advance(kServerPollMs);
    EXPECT_EQ(States(), std::vector<int>{-1}) << "the timer connected again";
}

// A stopped engine would make any call wait out the short time-out and drop the link: the
// ticks of a held connection make none.
TEST_F(ServerLink, TicksMakeNoCallWhileConnected) {
    StartEngine();
    ASSERT_TRUE(Available());
    States();
    // Just one call to the stopped engine would take at least these 300 ms, so finishing four
    // ticks in less shows that none was made. The ticks cost no real time, since the clock is
    // advanced by hand.
    com::RemoteProxy::set_call_timeout(300ms);
    engine->Signal(SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    MessageLoop::advance(4 * kServerPollMs);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Set going before the checks, because Available below does call the engine and needs its
    // answer.
    engine->Signal(SIGCONT);
    EXPECT_LT(waited, 300ms);
    EXPECT_TRUE(States().empty());
    EXPECT_TRUE(Held());
    EXPECT_TRUE(Available());
    EXPECT_TRUE(States().empty());
}

TEST_F(ServerLink, ADesignModeContainerConnectsToNothing) {
    StartEngine();
    // Holds a reference of its own to the original container, which keeps it alive while the
    // control is given another.
    com::Ptr<com::IOleClientSite> running = com::Ptr<com::IOleClientSite>::retain_raw(control->clientSite());
    ASSERT_TRUE(running);
    auto design = com::make_object<DesignSite>();
    control->SetClientSite(design.get());
    EXPECT_FALSE(Available());
    // In design mode the poll is no error; it returns S_OK and leaves the link alone.
    EXPECT_EQ(server->Poll(), com::S_OK);
    MessageLoop::advance(2 * kServerPollMs);
    EXPECT_FALSE(Held());
    EXPECT_TRUE(States().empty());
    // With the running container back, the next check connects at once, without waiting for a
    // tick.
    control->SetClientSite(running.get());
    EXPECT_TRUE(Available());
    EXPECT_EQ(States(), std::vector<int>{-1});
}

TEST_F(ServerLink, TheAreaListComesBackAndStaysOnTheClipboard) {
    StartEngine();
    {
        // The clipboard is opened in a block of its own so that it is closed again before the
        // engine, a second process, has to use it.
        auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        clipboard->set(win::CF_TEXT, "3;9");
        // A format the area request has no business with; finding it again at the end shows that
        // the text was replaced without emptying the clipboard.
        clipboard->set(win::CF_DIB, "other");
    }
    ASSERT_TRUE(Available());
    const std::string areas = Areas();
    ASSERT_FALSE(areas.empty());
    // name;id;R or V, joined by |
    std::size_t at = 0;
    // Goes up to and including the end, so a stray separator at the end of the list gives an empty
    // item and fails the test. For "Ost;9;V", 7 characters long, the item ends at 7, at becomes 8
    // and the loop stops.
    while (at <= areas.size()) {
        std::size_t end = areas.find('|', at);
        if (end == std::string::npos) end = areas.size();
        const std::string item = areas.substr(at, end - at);
        // Split from the right, because a name may hold semicolons itself: in "A;B;3;R" the last
        // one is at 5 and the one before it at 3, which leaves "A;B" as the name.
        const std::size_t second = item.rfind(';');
        const std::size_t first = item.rfind(';', second - 1);
        ASSERT_NE(first, std::string::npos) << item;
        // The search starts at the semicolon after the name, so a digit within the name does not
        // pass for an id.
        EXPECT_NE(item.find_first_of("0123456789", first), std::string::npos) << item;
        EXPECT_TRUE(item.substr(second) == ";R" || item.substr(second) == ";V") << item;
        at = end + 1;
    }
    EXPECT_EQ(ClipboardText(), areas);
    auto clipboard = win::Clipboard::open(0);
    EXPECT_EQ(clipboard->get(win::CF_DIB), std::optional<std::string>("other")) << "not emptied";
}

// A hung engine holds an area request only for the link's time-out; the control paints on.
TEST_F(ServerLink, AStoppedEngineAnswersNoAreasOnceTheCallTimesOut) {
    StartEngine();
    ASSERT_TRUE(Available());
    // Shortened after the connection is made, so that starting up still has the usual time and
    // only the area request meets the short limit.
    com::RemoteProxy::set_call_timeout(300ms);
    engine->Signal(SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Areas(), "");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    plot->GetTemplate().New("");
    std::vector<std::string> said;
    // Collects the debug output of the paint. The sink refers to the local list, so the previous
    // one is put back before the list goes.
    auto previous = sys::setDebugSink([&](std::string_view text) { said.emplace_back(text); });
    win::InvalidateRect(Window(), nullptr, true);
    // Paints at once instead of waiting for the message loop, so the results can be checked on the
    // next lines.
    win::UpdateWindow(Window());
    sys::setDebugSink(previous);
    EXPECT_TRUE(control->HasBuffer()) << "painted";
    EXPECT_TRUE(said.empty()) << "the held server went into the paint without a check";
    // The engine must be able to answer again before TearDown lets the control and its connection
    // go.
    engine->Signal(SIGCONT);
}

TEST_F(ServerLink, TheServerNameIsKeptAndPuttingItConnectsAgain) {
    StartEngine();
    ASSERT_TRUE(Available());
    States();
    BSTR name = com::bstr_from_1252("Caf\xe9");
    // The call itself drops the held connection and makes a new one, which gives 0 and then -1
    // without the clock being advanced.
    EXPECT_EQ(server->put_Server(name), com::S_OK);
    com::SysFreeString(name);
    EXPECT_EQ(States(), (std::vector<int>{0, -1}));
    BSTR got = nullptr;
    EXPECT_EQ(server->get_Server(&got), com::S_OK);
    EXPECT_EQ(Text(got), "Caf\xe9");
    EXPECT_TRUE(Available());
    server->get_Server(&got);
    EXPECT_EQ(Text(got), "Caf\xe9") << "a connection attempt keeps it";
}

// The view hands out the module's object; its paint and its preview reach for the engine.
TEST_F(ServerLink, TheViewsPaintAndPreviewConnect) {
    IPlotServer* viewed = nullptr;
    ASSERT_EQ(view->GetServer(&viewed), com::S_OK);
    // The view gives out the same object the module does, with a reference added, which is
    // released below.
    EXPECT_EQ(viewed, server.get());
    viewed->Release();

    plot->GetTemplate().New("");
    std::vector<std::string> said;
    auto previous = sys::setDebugSink([&](std::string_view text) { said.emplace_back(text); });
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    EXPECT_EQ(said, std::vector<std::string>{"Failed to re-connect."});
    // The clock is not moved after this, so it is the paint, and not a tick, that makes the
    // connection.
    StartEngine();
    said.clear();
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    EXPECT_EQ(said, std::vector<std::string>{"Re-gained connection\n"});
    EXPECT_EQ(States(), std::vector<int>{-1});
    said.clear();
    win::InvalidateRect(Window(), nullptr, true);
    win::UpdateWindow(Window());
    EXPECT_TRUE(said.empty());
    sys::setDebugSink(previous);

    // Without a connection, and with the clock still at rest, the -1 that follows can come only
    // from the switch to preview.
    DropServer();
    EXPECT_EQ(States(), std::vector<int>{0});
    EXPECT_EQ(view->put_ViewMode(vmPreview), com::S_OK);
    EXPECT_EQ(States(), std::vector<int>{-1}) << "preview polls first";
}

TEST_F(ServerLink, ClipboardTextsAreNarrowAndLeaveTheOtherFormats) {
    {
        auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        clipboard->empty();
        clipboard->set(win::CF_DIB, "bits");
    }
    BSTR none = GetClipboardText();
    EXPECT_EQ(Text(none), "");
    // With true the string is handed over and must not be freed here; with false, further down, it
    // stays with the caller, who reads and frees it through Text.
    PutClipboardText(com::bstr_from_1252("Z\xfcrich;3;R|Ost;9;V"), true);
    EXPECT_EQ(ClipboardText(), "Z\xfcrich;3;R|Ost;9;V");
    BSTR back = GetClipboardText();
    EXPECT_EQ(Text(back), "Z\xfcrich;3;R|Ost;9;V");
    BSTR kept = com::bstr_from_1252("3;9");
    PutClipboardText(kept, false);
    EXPECT_EQ(Text(kept), "3;9") << "the caller's text is left to it";
    auto clipboard = win::Clipboard::open(0);
    // Still there after two texts were put, so each one replaced the text format alone.
    EXPECT_EQ(clipboard->get(win::CF_DIB), std::optional<std::string>("bits"));
}

// The filter's answers: never handles messages, cancels at the not-responding time.
TEST(ServerCallFilter, WaitsWithoutMessagesAndCancelsAtTheNotRespondingTime) {
    auto filter = com::make_object<clsServerCallFilter>();
    struct Row {
        com::DWORD elapsed, pending, retry;
    };
    // The limit is 8000 ms and belongs to the cancelling side: 7999 still waits, 8000 gives up. A
    // retry answer of 100 asks COM to try a rejected call again after 100 ms. The elapsed time is
    // passed in, so the test itself does not wait.
    const Row rows[] = {{0, com::PENDINGMSG_WAITNOPROCESS, 100},
                        {7999, com::PENDINGMSG_WAITNOPROCESS, 100},
                        {8000, com::PENDINGMSG_CANCELCALL, com::RETRY_CANCEL},
                        {600000, com::PENDINGMSG_CANCELCALL, com::RETRY_CANCEL}};
    for (const Row& r : rows) {
        EXPECT_EQ(filter->MessagePending(nullptr, r.elapsed, 2), r.pending) << r.elapsed;
        EXPECT_EQ(filter->RetryRejectedCall(nullptr, r.elapsed, 1), r.retry) << r.elapsed;
    }
    EXPECT_EQ(filter->HandleInComingCall(0, nullptr, 0, nullptr), com::SERVERCALL_ISHANDLED);
}

TEST(ServerCallFilter, BracketsNestAndPutThePreviousFilterBack) {
    // Stands for a filter that was registered before any bracket; it is what the last
    // EndServerCall has to bring back.
    auto outer = com::make_object<com::CallFilter>(true, false);
    com::CallFilterScope scope(outer.get());
    BeginServerCall();
    com::Ptr<com::IMessageFilter> first = com::current_message_filter();
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), static_cast<com::IMessageFilter*>(outer.get()));
    // The call is answered by the bracket's filter, as in the table above: after 10 ms it waits on
    // without handling messages.
    EXPECT_EQ(com::outgoing_call_pending(nullptr, 10, 2), com::PENDINGMSG_WAITNOPROCESS);
    // The inner pair neither installs another filter nor takes the first one away; that is left to
    // the outermost end.
    BeginServerCall();
    EndServerCall();
    EXPECT_EQ(com::current_message_filter().get(), first.get());
    EndServerCall();
    EXPECT_EQ(com::current_message_filter().get(), static_cast<com::IMessageFilter*>(outer.get()));
    EndServerCall();  // one too many changes nothing
    EXPECT_EQ(com::current_message_filter().get(), static_cast<com::IMessageFilter*>(outer.get()));
}

// Through the link: a call to a stopped engine inside the bracket ends at the filter's
// not-responding time, long before the link's own time-out.
TEST_F(ServerLink, ACallInTheBracketIsCancelledWhenTheEngineDoesNotAnswer) {
    StartEngine();
    ASSERT_TRUE(Available());
    // GetMapServer adds a reference, which adopt takes over, so the engine object stays held
    // during the call.
    com::Ptr<IMapServer> map = com::Ptr<IMapServer>::adopt(GetMapServer());
    ASSERT_TRUE(map);
    engine->Signal(SIGSTOP);
    const auto start = std::chrono::steady_clock::now();
    // The call time-out is left alone here. An answer between 8 and 20 seconds then fits the
    // filter's limit of 8000 ms and not the link's longer wait.
    BeginServerCall();
    const com::HRESULT hr = map->Ping();
    EndServerCall();
    const auto waited = std::chrono::steady_clock::now() - start;
    engine->Signal(SIGCONT);
    EXPECT_EQ(hr, platform::com::RPC_E_CALL_CANCELED);
    EXPECT_GE(waited, 8s);
    EXPECT_LT(waited, 20s);
}

// Without any control or reference the object is gone and with it the timer; the next
// request makes it again, which starts the timer.
TEST(PlotServerObject, MakingItStartsThePollAndItsLastReleaseStopsIt) {
    // This test has no hosted control to set things up, so it prepares the interface, the
    // clipboard and the clock itself, and puts the last two back at the end.
    StartGui();
    mapserver_peer::NoSystemClipboard system;
    win::setSystemClipboardForTests(&system);
    MessageLoop::useManualClock(true);
    {
        Engine engine;
        ASSERT_TRUE(engine.Ready());
        // The engine is ready and two intervals go by, so a timer left running would have
        // connected by now.
        MessageLoop::advance(2 * kServerPollMs);
        EXPECT_EQ(GetMapServer(), nullptr) << "no object, no timer";
        IPlotServer* first = GetPlotServerObject();
        ASSERT_NE(first, nullptr);
        // A second request gives the same object with another reference, so releasing it leaves
        // the poll running.
        IPlotServer* second = GetPlotServerObject();
        EXPECT_EQ(first, second);
        second->Release();
        MessageLoop::advance(kServerPollMs);
        IMapServer* held = GetMapServer();
        EXPECT_NE(held, nullptr) << "the timer connected";
        if (held) held->Release();
        // Drops the last reference, and with it the object, its timer and the engine it held. The
        // block then ends the engine before the clock and the clipboard are put back.
        first->Release();
        EXPECT_EQ(GetMapServer(), nullptr) << "the last reference let go of the engine";
    }
    MessageLoop::useManualClock(false);
    win::setSystemClipboardForTests(nullptr);
}

// A meta-text server that takes the area list is given the link's, once, before its Begin.
TEST_F(ServerLink, AMetaTextServerIsGivenTheEnginesAreas) {
    const metatext_test::Module module = metatext_test::LoadModule();
    ASSERT_TRUE(module.log) << module.error;
    StartEngine();
    ASSERT_TRUE(Available());
    // Fetched through the link first, to have the very text that the meta-text server is expected
    // to receive.
    const std::string areas = Areas();
    ASSERT_FALSE(areas.empty());
    plot->GetTemplate().New("");
    // Two texts name the same server, which shows that one instance serves both: it is made once,
    // given the areas once, and begun and ended once around the two translations.
    for (const char* tag : {"<A>", "<B>"}) {
        auto* meta = new clsMetaTextGraphic(Rectangle(0, 0, 50, 10), "Meta");
        meta->SetMetaTextServer(metatext_test::kCountingProgId);
        meta->SetText(tag);
        plot->GetTemplate().AddGraphic(meta, true);
    }
    plot->TranslateMetaTexts();
    // The log is compared as a whole, so a repeated, missing or misplaced step fails the test, as
    // does an instance that is not freed.
    EXPECT_EQ(std::string(module.log()), "counting made; counting areas '" + areas +
                                             "'; counting begin; counting translate <A>; counting translate <B>; "
                                             "counting end; counting freed");
}

}  // namespace pserver_tests
