// The main window over a new document, as the program opens one: the document's
// databases and layer tables, the window loaded with its map control and the
// control's document.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace mainwin_testing {

class MainWindowTest : public docdb_testing::DocDbTest {
protected:
  void SetUp() override {
    DocDbTest::SetUp();
    platform::com::CoInitialize(nullptr);
    ASSERT_EQ(DllRegisterServer(), platform::com::S_OK);
  }
  void TearDown() override {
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

} // namespace mainwin_testing
