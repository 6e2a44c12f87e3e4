// A view over a bare window that shows a document of a memory world, for the tests of what a
// view does with a document's features (taps, selection handles).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/document/COREDOC.h"
#include "core/objects/tests/memory_world.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/win/display.h"

namespace viewtest {

// A 200 x 100 window on a 100 dpi screen at a pixel a millimetre: view pixel (x, y) is the
// map point (x mm, (100 - y) mm). The document is current, hit size 12 and snap size 10
// pixels; the view shows set 5, the flags set is 2.
template <class View>
class ViewOverDocument : public ::testing::Test {
protected:
    static constexpr std::int32_t FLAGS_SET = 2;
    static constexpr std::int32_t VIEW_SET = 5;

    void SetUp() override {
        win::DisplayProfile profile;
        profile.dpiX = profile.dpiY = 100;
        m_pScreen = win::installDisplaySource(std::make_unique<win::FixedDisplay>(profile));
        view = std::make_unique<View>();
        const win::HWND window = BareWindow(200, 100);
        ASSERT_NE(window, 0u);
        view->SetWindow(window);
        view->ShowScrollBars(false, false);
        view->UpdateScrollBars();
        Drain();
        doc = new clsCoreDoc;  // the view takes it with it
        world = std::make_unique<memworld::MemoryWorld>(*doc);
        previous = GetCoreApp()->SetDoc(doc);
        view->SetDocument(doc);
        ShowAPixelAMillimetre(*view);
        for (const std::int32_t set : {FLAGS_SET, VIEW_SET}) {
            doc->RegisterPropertySet(set);
            doc->SetCurrentSequence(set, 3);
        }
        view->SetPropertySet(VIEW_SET);
        Drain();
    }
    void TearDown() override {
        world.reset();
        GetCoreApp()->SetDoc(previous);
        view.reset();  // the document goes with its last view
        Drain();
        win::installDisplaySource(std::move(m_pScreen));
    }
    std::unique_ptr<View> view;
    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> world;
    clsCoreDoc* previous = nullptr;

private:
    std::unique_ptr<win::DisplaySource> m_pScreen;
};

}  // namespace viewtest
