// The map server chooser opened by the designer's File > Server over the real plot control:
// the real link's list and status with and without the engine, the status kept while the
// window stays loaded, and a choice put to the link (a listing link standing in for one
// that offers several servers).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pagecomposer/tests/engine_testing.h"
#include "platform/com/bstr.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "plot/SHELL_MODULE.h"
#include "plot/frmChooseServer.h"
#include "plot/frmMainView.h"
#include "plot/tests/plot_testing.h"

namespace choose_server_test {

namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;
using plot::frmChooseServer;

// A link offering the servers of its list; it records what Server is given and the pointer
// the screen showed meanwhile.
class ListingLink final : public com::ObjectBase<ListingLink, IPlotServer> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ListingLink, IPlotServer>(IID_IPlotServer)};
        return map;
    }
    // The comma expression fills the out parameter with a newly made string, then yields S_OK as
    // the return value.
    com::HRESULT GetAvailableServers(BSTR* out) override { return *out = com::bstr_from_utf8(servers), com::S_OK; }
    com::HRESULT get_Server(BSTR* out) override { return *out = com::bstr_from_utf8(server), com::S_OK; }
    com::HRESULT put_Server(BSTR value) override {
        server = com::bstr_to_utf8(value);
        puts.push_back(server);
        // Read inside the call, because the chooser's hourglass is back to the default pointer
        // once the put has returned.
        pointers.push_back(forms::Screen().MousePointer());
        return com::S_OK;
    }
    com::HRESULT IsAvailable(VARIANT_BOOL* out) override { return *out = com::VARIANT_TRUE, com::S_OK; }
    com::HRESULT GetAvailableAreas(BSTR* out) override { return *out = com::bstr_from_utf8(""), com::S_OK; }
    com::HRESULT Poll() override { return com::S_OK; }
    std::string servers, server;
    std::vector<std::string> puts;
    std::vector<std::int16_t> pointers;
};

// Gives each test a shown design-mode window holding the real link. A test that needs another link
// swaps window.PlotServer before the chooser loads.
class ChooseServer : public ::testing::Test {
protected:
    // The chooser is registered before any test clicks the menu that opens it, and Mode is set
    // before Load so that the window loads as the designer. A failed assertion here keeps the test
    // body from running.
    void SetUp() override {
        plot_testing::StartGui();
        ASSERT_TRUE(plot_testing::Registered());
        frmChooseServer::Register();
        window.Mode = vmDesign;
        window.Load();
        ASSERT_TRUE(window.pcView().object());
        ASSERT_TRUE(window.PlotServer);
        window.Move(1500, 1200, 12000, 9000);
        window.Show();
    }
    void TearDown() override {
        // Counting down keeps the indexes still to be visited valid when an unload takes a form
        // out of the collection. The main window is passed over and unloaded last, since it owns
        // the chooser.
        for (int i = window.module().Forms().Count() - 1; i >= 0; --i) {
            forms::Form& form = window.module().Forms().Item(static_cast<std::int16_t>(i));
            if (&form != &window) form.Unload();
        }
        if (window.loaded()) window.Unload();
        // Puts an empty factory in place of the registered one, so the registration doesn't carry
        // over into later tests.
        plot::SHELL_MODULE::RegisterDesignerForm("frmChooseServer", {});
    }
    // File > Server, then the chooser it shows.
    frmChooseServer* Open() {
        window.mnuFileServer->click();
        forms::FormsCollection& loaded = window.module().Forms();
        // A chooser that is loaded but hidden is found too, so a non-null result doesn't prove
        // that it is showing; tests check Visible() for that.
        for (std::int16_t i = 0; i < loaded.Count(); ++i)
            if (auto* chooser = dynamic_cast<frmChooseServer*>(&loaded.Item(i))) return chooser;
        return nullptr;
    }
    std::vector<std::string> Entries(frmChooseServer& chooser) {
        std::vector<std::string> out;
        for (std::int16_t i = 0; i < chooser.cmbServers().ListCount(); ++i) out.push_back(chooser.cmbServers().List(i));
        return out;
    }

    plot::frmMainView window{forms::ThisModule()};
};

TEST_F(ChooseServer, FileServerShowsTheLocalServerAloneCentredAndOwned) {
    frmChooseServer* chooser = Open();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->Caption(), "Choose Server");
    EXPECT_TRUE(chooser->Visible());
    EXPECT_EQ(chooser->owner(), &window);
    // Centres are compared, not edges. With the position and size given in SetUp the window's
    // centre is 1500 + 12000 / 2 = 7500 across and 1200 + 9000 / 2 = 5700 down, and 15 units of
    // rounding are let through.
    EXPECT_NEAR(chooser->Left() + chooser->Width() / 2, window.Left() + window.Width() / 2, 15);
    EXPECT_NEAR(chooser->Top() + chooser->Height() / 2, window.Top() + window.Height() / 2, 15);
    EXPECT_EQ(Entries(*chooser), std::vector<std::string>{"<Local Server>"});
    EXPECT_EQ(chooser->cmbServers().ListIndex(), 0);
    EXPECT_EQ(chooser->cmbServers().Style(), 2);
    EXPECT_EQ(chooser->lblStatus().Caption(), "Server unavailable/inactive");
    EXPECT_TRUE(chooser->cmdOK().Cancel());
}

// Walks one chooser through both engine states, each time first showing the stale status and then
// a fresh reading.
TEST_F(ChooseServer, TheStatusIsReadAsTheWindowLoadsAndKeptWhileItStaysLoaded) {
    frmChooseServer* chooser = Open();
    ASSERT_TRUE(chooser);
    ASSERT_EQ(chooser->lblStatus().Caption(), "Server unavailable/inactive");
    chooser->cmdOK().setValue(true);
    EXPECT_TRUE(chooser->loaded());
    EXPECT_FALSE(chooser->Visible());

    // The engine starts while the chooser is hidden but still loaded. Getting the same pointer
    // back from Open shows that the form was shown again and not rebuilt, which is why its label
    // is out of date.
    auto engine = std::make_unique<pagecomposer_testing::Engine>(false);
    ASSERT_TRUE(engine->Ready());
    ASSERT_EQ(Open(), chooser);
    EXPECT_TRUE(chooser->Visible());
    EXPECT_EQ(chooser->lblStatus().Caption(), "Server unavailable/inactive") << "OK keeps the window loaded";

    // The close box unloads it: the next opening loads it and reads the status again.
    chooser->widget()->close();
    EXPECT_FALSE(chooser->loaded());
    chooser = Open();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->lblStatus().Caption(), "Server OK");
    // Esc presses OK.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(chooser->cmbServers().widget(), &escape);
    EXPECT_FALSE(chooser->Visible());
    EXPECT_TRUE(chooser->loaded());

    // The reverse case: with the engine gone, reopening still shows the old "Server OK" until
    // UpdateStatus asks the link again.
    engine.reset();
    ASSERT_EQ(Open(), chooser);
    EXPECT_EQ(chooser->lblStatus().Caption(), "Server OK");
    chooser->UpdateStatus();
    EXPECT_EQ(chooser->lblStatus().Caption(), "Server unavailable/inactive");
}

TEST_F(ChooseServer, ServersAreListedByBarsAndAChoiceIsPutToTheLink) {
    auto link = com::make_object<ListingLink>();
    link->servers = "North|South";
    link->server = "South";
    // The link is swapped before Open because the list is filled as the chooser loads. retain_raw
    // takes a reference of its own, so the test's pointer stays usable beside the window's.
    window.PlotServer = com::Ptr<IPlotServer>::retain_raw(link.get());
    frmChooseServer* chooser = Open();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(Entries(*chooser), (std::vector<std::string>{"<Local Server>", "North", "South"}));
    // "North|South" gives two entries after the fixed local one, so the link's current server,
    // "South", sits at index 2.
    EXPECT_EQ(chooser->cmbServers().ListIndex(), 2);
    EXPECT_TRUE(link->puts.empty()) << "filling the list chooses nothing";
    EXPECT_EQ(chooser->lblStatus().Caption(), "Server OK");

    // The selection starts at 2, so both calls change it and each causes one put: index 0 sends ""
    // and index 1 sends "North".
    chooser->cmbServers().setListIndex(0);
    chooser->cmbServers().setListIndex(1);
    EXPECT_EQ(link->puts, (std::vector<std::string>{"", "North"})) << "the first entry is the empty name";
    EXPECT_EQ(link->pointers, (std::vector<std::int16_t>{forms::vbHourglass, forms::vbHourglass}));
    // The hourglass lasts no longer than the put, so the default pointer is back by now.
    EXPECT_EQ(forms::Screen().MousePointer(), forms::vbDefault);

    // No exact match selects the first entry.
    chooser->widget()->close();
    // Differs from the listed "South" in case alone, so landing on 0 and not 2 shows that the
    // match is case-sensitive.
    link->server = "south";
    chooser = Open();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->cmbServers().ListIndex(), 0);
}

TEST_F(ChooseServer, TheChooserMatchesItsGolden) {
    frmChooseServer* chooser = Open();
    ASSERT_TRUE(chooser);
    // Lets pending events, such as layout and painting, run before the window is grabbed for the
    // comparison.
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabTopLevel(chooser->widget()), "plot_choose_server"));
}

}  // namespace choose_server_test
