/*
 * New reuses the first unloaded window in a static list and adds one only when all are loaded;
 * held by pointer, windows stay put as the list grows.
 */
#include "vanilla/shapefile/frmArcView2.h"

#include <memory>
#include <vector>

#include "platform/forms/app.h"

frmArcView2::frmArcView2(platform::forms::Module& module) : Form("frmArcView2", module) {}

frmArcView2& frmArcView2::New() {
    static std::vector<std::unique_ptr<frmArcView2>> windows;
    for (const auto& made : windows)
        if (!made->loaded()) return *made;
    windows.push_back(std::make_unique<frmArcView2>(platform::forms::ThisModule()));
    return *windows.back();
}

void frmArcView2::createControls() { setCaption("Attributes"); }
