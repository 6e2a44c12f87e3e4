/*
 * Hands out attribute windows from a static list that owns them: New returns the first unloaded
 * one and makes another only when all are loaded.
 */
#include "vanilla/shapefile/frmASCII.h"

#include <memory>
#include <vector>

#include "platform/forms/app.h"

frmASCII::frmASCII(platform::forms::Module& module) : Form("frmASCII", module) {}

frmASCII& frmASCII::New() {
    static std::vector<std::unique_ptr<frmASCII>> windows;
    for (const auto& made : windows)
        if (!made->loaded()) return *made;
    windows.push_back(std::make_unique<frmASCII>(platform::forms::ThisModule()));
    return *windows.back();
}

void frmASCII::createControls() { setCaption("Attributes"); }
