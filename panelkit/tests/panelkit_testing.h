// Shared fixtures of the toolbar family's tests: a bar stand-in that records what its
// entries tell it, and late-bound embedded controls that keep what they are given.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QEvent>
#include <QImage>

#include "panelkit/OBBUTTONS.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/forms/tests/forms_testing.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"

namespace panelkit::testing {

using platform::com::Variant;
namespace forms = platform::forms;

// A combo or spin stand-in: named properties, a list with item data.
class FakeControl final : public forms::Object {
public:
    std::string typeName() const override { return "FakeControl"; }
    std::map<std::string, Variant> props;
    std::vector<std::pair<std::string, std::int32_t>> list;
    std::int32_t listIndex = -1;

protected:
    const forms::MemberMap& members() const override;
};

struct Change {
    Button* entry;
    std::string property;
    Variant oldValue;
};

class RecordingBar final : public ButtonOwner {
public:
    std::vector<Change> changes;
    std::vector<Button*> added;
    std::vector<std::shared_ptr<FakeControl>> controls;  // handed out, kept alive as a bar does
    std::string refuse;                                   // a property name answered by 20000

    void ButtonChanged(Button& b, const std::string& property, const Variant& oldValue) override;
    void ButtonAdded(Button& b) override { added.push_back(&b); }
    EmbeddedPtr GetNewCombo(const std::string&) override { return hand(); }
    EmbeddedPtr GetNewSpin() override { return hand(); }

private:
    EmbeddedPtr hand();
};

// A collection owned by a recording bar, emptied at the end to end the entry cycles.
struct BarFixture {
    std::shared_ptr<RecordingBar> bar = std::make_shared<RecordingBar>();
    ObButtonsPtr buttons = ObButtons::create();
    BarFixture() { buttons->OwnerBar(bar); }
    ~BarFixture() {
        while (buttons->Count() > 0) buttons->Remove(Variant(1));
    }
};

// Bars on test forms, 400 x 30 pixels; their embedded controls are fakes of 60 x 21.
class ToolbarTest : public formstest::FormsTest {
protected:
    ObToolbar& make(formstest::frmBare& f, const char* name = "tbr");
    std::vector<std::shared_ptr<FakeControl>> controls;
};

// Input as the window system delivers it: the left button at (x, y) in w's pixels, a key
// with its text.
void mouse(QWidget* w, QEvent::Type type, int x, int y);
void key(QWidget* w, QEvent::Type type, int qtKey, const char* text);
// The pointer passing over w at (x, y) with no button held: only a widget that tracks the
// pointer hears it.
void hover(QWidget* w, int x, int y);
// What the window system shows of w once the pending repaints are done: its window's
// pixels as last put on the screen (offscreen: the window's backing store), not w's own
// rendering.
QImage shown(QWidget* w);

}  // namespace panelkit::testing
