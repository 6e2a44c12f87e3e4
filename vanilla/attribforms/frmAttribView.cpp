/*
 * Supplies attribute windows from a list that only grows, reusing an unloaded one before making
 * another.
 */
#include "vanilla/attribforms/frmAttribView.h"

#include <memory>
#include <vector>

#include "platform/forms/app.h"

frmAttribView::frmAttribView(platform::forms::Module& module) : Form("frmAttribView", module) {}

frmAttribView& frmAttribView::New() {
    // Held by pointer, so growing the list leaves references already handed out valid.
    static std::vector<std::unique_ptr<frmAttribView>> views;
    for (const auto& made : views)
        if (!made->loaded()) return *made;
    views.push_back(std::make_unique<frmAttribView>(platform::forms::ThisModule()));
    return *views.back();
}

void frmAttribView::createControls() { setCaption("Attributes"); }
