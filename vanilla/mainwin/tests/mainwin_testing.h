// The main window over a new document, as the program opens one: the document's
// databases and layer tables, the window loaded with its map control and the
// control's document.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"
#include "platform/win/loop.h"
#include "platform/win/window.h"
#include "platform/window/host.h"
#include "platform/window/messages.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "vanilla/docdb/BARSGEN.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace mainwin_testing {

// Registers an in-process server module (the form controls' library and the like) in the
// test's registry store.
inline void RegisterServerModule(const char *file) {
  std::string error;
  auto *library = platform::com::ModuleLoader::load(file, &error);
  ASSERT_NE(library, nullptr) << error;
  ASSERT_EQ(library->function<platform::com::DllRegisterServerFunction>(
                "DllRegisterServer")(),
            platform::com::S_OK);
}

// Every feature of the class in the document, in the engine's order.
inline std::vector<platform::com::Late> DocumentFeatures(const platform::com::Late &document,
                                                         std::int32_t classID) {
  using platform::com::Late;
  using platform::com::Variant;
  std::vector<Late> found;
  const Late all = ENGINECALL::ObjectOf(document.call(
      "FeaturesIntersecting", {Variant(-1E9), Variant(-1E9), Variant(2E9),
                               Variant(2E9), Variant(2)}));
  all.call("SelectByClass", {Variant(classID)});
  all.call("First");
  for (Late f = ENGINECALL::ObjectOf(all.call("Next")); f;
       f = ENGINECALL::ObjectOf(all.call("Next")))
    found.push_back(f);
  return found;
}

// Left clicks on the window's map control at the view pixel, the button held down as the
// system reports it (two make a double click). The control decides a single tap once the
// double-click time is past: the manual message clock, which the caller turns on, is moved
// past it and the events run.
// The window unloaded with its map control's document let go first, as a closing does, so
// that the engine's document goes before the next test's files are made.
inline void UnloadWindow(frmTrevast &window) {
  if (!window.loaded()) return;
  if (window.tvxView().object())
    window.tvxView().put("FileName", platform::com::Variant::from_utf8(""));
  window.Unload();
}

inline void ClickMap(frmTrevast &window, std::int32_t x, std::int32_t y, int clicks = 1) {
  namespace win = platform::win;
  const auto control = static_cast<win::HWND>(window.tvxView().controlWindow());
  for (int i = 0; i < clicks; ++i) {
    win::injectedKeys().press(win::VK_LBUTTON);
    win::SendMessage(control, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(x, y));
    win::MessageLoop::advance(20);
    win::injectedKeys().release(win::VK_LBUTTON);
    win::SendMessage(control, win::WM_LBUTTONUP, 0, win::MAKELPARAM(x, y));
    win::MessageLoop::advance(20);
  }
  win::MessageLoop::advance(2000);
  platform::forms::doEvents();
}

// The same at a map point of the window's view.
inline void ClickMapAt(frmTrevast &window, double x, double y, int clicks = 1) {
  using platform::com::Variant;
  const platform::com::Late view = window.View();
  ClickMap(window, platform::vb::CLng(view.call("FromMapX", {Variant(x)})),
           platform::vb::CLng(view.call("FromMapY", {Variant(y)})), clicks);
}

inline std::string EngineVersion() {
  namespace com = platform::com;
  const com::Late control(com::Ptr<com::IDispatch>::query(
      frmTrevast::NewMapControl().get(), com::IID_IDispatch));
  return platform::vb::CStr(
      com::Late(com::Late(control.get("View")).get("Document")).get("Version"));
}

// A working copy of the tree's sample map (the test's copy number `copy`: each start of a
// test gets its own, since an engine document let go may still be read from its files), and
// ORBELGIS.INI naming its document (or `name`) with the sample's engine settings, the
// start-up options not asked; the document's databases in the state folder. The document's
// path.
inline std::string MakeSampleDocument(int copy, const std::string &name = {}) {
  namespace fs = std::filesystem;
  namespace m = TREVAST_MODULE;
  const fs::path work =
      m::HomeDir + (copy == 0 ? std::string("work") : "work" + std::to_string(copy));
  fs::create_directories(work);
  fs::copy(platform::testing::testData() / "sample", work,
           fs::copy_options::recursive);
  // The engine keeps the document's working state there.
  fs::create_directories(work / "state");
  std::ifstream in((work / "sample.ini").string(), std::ios::binary);
  std::string settings((std::istreambuf_iterator<char>(in)),
                       std::istreambuf_iterator<char>());
  for (std::size_t at; (at = settings.find("$app")) != std::string::npos;)
    settings.replace(at, 4, work.string());
  const std::string path = (work / "sample.doc").string();
  // The start-up options are not asked: the preselected reopening goes on; the close at
  // the end of a test lets the document go unasked (the close tests set their own).
  settings.insert(settings.find('\n', settings.find("[General]")) + 1,
                  "DocumentName=" + (name.empty() ? path : name) +
                      "\r\nQueryRestoreState=0\r\nAutoSaveOnExit=-1\r\n");
  std::ofstream(m::MainIniPath, std::ios::trunc | std::ios::binary)
      << settings << "[Compatibility]\r\nPreDatasetVB=0\r\n"
      << "[Shell Extensions]\r\nGps=Gps.Gps, gps\r\n";
  for (const char *file : {"TREVAST.MDB", "CONFIG.MDB"})
    fs::copy_file(m::TrevastDir + file, m::StatePath + file,
                  fs::copy_options::overwrite_existing);
  // The state folder was this program's: its version is the engine's.
  std::ofstream(m::StatePath + "VERSION.INF", std::ios::trunc)
      << EngineVersion() << "\r\n";
  // The component check's record, empty: the first opening records what it finds.
  m::ExeDir = m::HomeDir;
  if (!fs::exists(m::ExeDir + "COMPNTS.MDB"))
    MDBGEN::MakeComponentsDatabase(m::ExeDir + "COMPNTS.MDB");
  return path;
}

class MainWindowTest : public docdb_testing::DocDbTest {
protected:
  void SetUp() override {
    DocDbTest::SetUp();
    platform::com::CoInitialize(nullptr);
    ASSERT_EQ(OrbelRegisterEngine(), platform::com::S_OK);
    // The taps' distance read-out opens the units library at the first tap or zoom.
    makeUnitsLibraryOnce();
    // As at start-up: the toolbar library draws the symbol palette through it.
    TREVAST_MODULE::TrevastApp = platform::com::Ptr<platform::com::IDispatch>::query(
        platform::com::make_object<Trevast>().get(), platform::com::IID_IDispatch);
  }
  void TearDown() override {
    // The dimension window holds its dimension while it is hidden: as at the program's end,
    // it goes before the document does.
    platform::forms::FormsCollection &loaded = platform::forms::ThisModule().Forms();
    for (std::int16_t i = loaded.Count(); i > 0; --i)
      if (i <= loaded.Count() && loaded.Item(static_cast<std::int16_t>(i - 1)).Name() == "frmDimension") {
        TREVAST_MODULE::ClosingDown = true;
        loaded.Item(static_cast<std::int16_t>(i - 1)).Unload();
        TREVAST_MODULE::ClosingDown = false;
      }
    if (window_) {
      if (window_->loaded())
        window_->Unload();
      window_.reset();
    }
    DocDbTest::TearDown();
    platform::com::CoUninitialize();
  }
  // The window loaded over the open document tables, with its control's
  // document.
  void LoadWindow() {
    window_ = std::make_unique<frmTrevast>(platform::forms::ThisModule());
    window_->Load();
    docdb_testing::CreateMapDocument(
        platform::com::Late(TREVAST_MODULE::MapDocument));
  }
  // New document tables, the window, then the layer tables and the system
  // layers.
  void OpenWindowDocument() {
    OpenNewDocumentTables();
    LoadWindow();
    LAYERS_MODULE::InitLayersTable();
    LAYERS_MODULE::FindSystemLayers();
  }

  std::unique_ptr<frmTrevast> window_;
};

#ifdef FORMWIDGETS_MODULE_FILE
// The window of a working mode over a new document, shown, with the default toolbars the
// real toolbar library builds (the layer list the form controls' combo).
class ToolbarWindowTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::string error;
    ASSERT_TRUE(BARSGEN::WriteDefaultToolbars(TREVAST_MODULE::TrevastDir, &error))
        << error;
    ASSERT_NO_FATAL_FAILURE(RegisterServerModule(FORMWIDGETS_MODULE_FILE));
  }
  void TearDown() override {
    TREVAST_MODULE::OpMode = 0;
    TREVAST_MODULE::GPSEnabled = false;
    MainWindowTest::TearDown();
  }
  frmTrevast &Open(std::int16_t mode) {
    TREVAST_MODULE::OpMode = mode;
    OpenWindowDocument();
    window_->loading = true;
    window_->SetUpModeToolbars(false);
    window_->loading = false;
    window_->Move(0, 0, 12000, 9000);
    window_->Show();
    return *window_;
  }
  frmTrevast &W() { return *window_; }
  // The map control 400 by 300 pixels, its view at scale 1000 about (5000, 5000) without
  // byte alignment, so that a pixel is the same map distance everywhere: that distance.
  double ZoomedTapView() {
    platform::com::Late view = W().View();
    W().tvxView().Move(0, 0, 6000, 4500);
    view.put("ByteAlign", platform::com::Variant(false));
    view.call("ZoomTo", {platform::com::Variant(1000.0), platform::com::Variant(5000.0),
                         platform::com::Variant(5000.0)});
    return platform::vb::CDbl(view.call("ToMapX", {platform::com::Variant(std::int32_t{1})})) -
           platform::vb::CDbl(view.get("Left"));
  }
};
#endif

} // namespace mainwin_testing
