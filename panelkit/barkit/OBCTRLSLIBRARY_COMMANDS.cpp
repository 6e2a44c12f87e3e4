// The command members of the library object: entries driven by command name on every bar
// that carries the command, over the workspace's one command scan.
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSLIBRARY_internal.h"

#include "panelkit/OBTOOLBAR.h"
#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace barkit {

namespace {

// Entry types the members below act on; where a type is tested, entries of another type are passed
// over without an error.
constexpr std::int16_t kPushOrToggle = 10, kCombo = 40;
// The bit of PushButtonFlags that holds the on/off state of a push or toggle button.
constexpr std::int16_t kStateFlag = 128;

// The list members of a combo entry's control.
std::shared_ptr<forms::Object> comboOf(ObToolbar& bar) {
    // Works on the bar's current entry, so the scan must have selected it. Without an entry or a
    // control behind it ObjectNotSet is raised, which ends the whole walk and reaches the caller.
    auto combo = bar.current() ? bar.current()->PlaceholderFor() : nullptr;
    if (!combo) vb::raise(vb::err::ObjectNotSet);
    return combo;
}

}  // namespace

void ObctrlsLibrary::forEachCommandBar(Form* frm, const std::string& fn, const std::function<bool(Bar&)>& body) {
    // A command member called inside a host's scan leaves that scan where it was.
    struct Keep {
        // The workspace itself is held, so the state goes back to the one it came from even if
        // body makes another current.
        WorkspacePtr ws;
        std::int16_t index;
        std::string function;
        Form* form;
        DispatchPtr bar;
        std::int16_t floating;
        // Restoring in the destructor covers an early stop and an error raised by body as well as
        // a normal end. The current button chosen on each visited bar is not part of what is
        // restored.
        ~Keep() {
            ws->scanIndex = index;
            ws->scanFunction = function;
            ws->scanForm = form;
            ws->aBar = bar;
            ws->IsFloating = floating;
        }
    } keep{current_, current_->scanIndex, current_->scanFunction, current_->scanForm, current_->aBar,
           current_->IsFloating};
    ObTBeginScanFunction(frm, fn);
    while (ObTNextScanFunction()) {
        ObToolbar* bar = currentBar();
        // A bar that no longer resolves is passed over; only an answer of false from body stops
        // the walk.
        if (bar && !body(*bar)) break;
    }
}

void ObctrlsLibrary::ObSetButtonEnable(Form* frm, const std::string& fn, bool Value) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        // Writes only when the value differs, unlike ObSetFunctionEnabled, which writes to every
        // matching button.
        if (bar.ButtonType() == kPushOrToggle && bar.ButtonEnabled() != Value) bar.ButtonEnabled(Value);
        return true;
    });
}

void ObctrlsLibrary::ObSetFunctionEnabled(Form* frm, const std::string& fn, bool Value) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() == kPushOrToggle) bar.ButtonEnabled(Value);
        return true;
    });
}

void ObctrlsLibrary::ObSetFunctionState(Form* frm, const std::string& fn, bool Value) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() == kPushOrToggle) {
            const std::int16_t flags = bar.PushButtonFlags();
            // Changes the state bit and keeps the others: flags of 130 become 2 when switched off,
            // and 2 becomes 130 when switched on. The cast is needed because the bit operators
            // work in int.
            bar.PushButtonFlags(static_cast<std::int16_t>(Value ? flags | kStateFlag : flags & ~kStateFlag));
        }
        return true;
    });
}

void ObctrlsLibrary::ObSetFunctionVisible(Form* frm, const std::string& fn, bool Value) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() == kPushOrToggle) bar.current()->Visible(Value);
        return true;
    });
}

void ObctrlsLibrary::ObSetButtonTip(Form* frm, const std::string& fn, const std::string& Tip) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        // There is no type test here, so entries of any kind get the tip.
        bar.ButtonTooltip(Tip);
        return true;
    });
}

bool ObctrlsLibrary::ObGetFunctionState(Form* frm, const std::string& fn) {
    bool state = false;
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() != kPushOrToggle) return true;
        // The first push or toggle button decides and ends the walk. A command found nowhere also
        // reads as false; ObTGetFunctionState tells the two apart.
        state = (bar.PushButtonFlags() & kStateFlag) != 0;
        return false;
    });
    return state;
}

com::Variant ObctrlsLibrary::ObTGetFunctionState(Form* frm, const std::string& fn, bool& Value) {
    bool found = false;
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() == kPushOrToggle) {
            found = true;
            // Overwritten at each match, so the last bar wins; with no match the caller's Value
            // stays as it was.
            Value = (bar.PushButtonFlags() & kStateFlag) != 0;
        }
        return true;
    });
    return com::Variant(found);
}

com::Variant ObctrlsLibrary::ObGetFunctionEnabled(Form* frm, const std::string& fn, bool& Value) {
    bool found = false;
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() == kPushOrToggle) {
            found = true;
            // Assigned only on a match, so callers should look at the result before relying on
            // Value.
            Value = bar.ButtonEnabled();
        }
        return true;
    });
    return com::Variant(found);
}

void ObctrlsLibrary::ObAddFunctionListItem(Form* frm, const std::string& fn, const std::string& item,
                                           std::int32_t Data) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() != kCombo) return true;
        const auto combo = comboOf(bar);
        combo->call("AddItem", {com::Variant::from_utf8(item)});
        // Read straight after AddItem, because a sorted list may put the new item somewhere other
        // than the end, and Data must go to that same item.
        const com::Variant added(vb::CLng(combo->get("NewIndex")));
        combo->put("ItemData", com::Variant(Data), {added});
        return true;
    });
}

// Selects the first list item of each combo carrying fn that matches; a combo without one
// keeps its selection.
void ObctrlsLibrary::selectFirstListItem(Form* frm, const std::string& fn,
                                         const std::function<bool(forms::Object&, const com::Variant&)>& matches) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() != kCombo) return true;
        const auto combo = comboOf(bar);
        const std::int32_t n = vb::CLng(combo->get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i) {
            const com::Variant at(i);
            // The break leaves only this combo's list; the walk goes on, so each combo carrying
            // the command gets its own selection.
            if (matches(*combo, at)) {
                combo->put("ListIndex", at);
                break;
            }
        }
        return true;
    });
}

void ObctrlsLibrary::ObSetItemIndexByText(Form* frm, const std::string& fn, const std::string& item) {
    selectFirstListItem(frm, fn, [&](forms::Object& combo, const com::Variant& at) {
        // Compared as text without regard to case, so "Arial" selects an item listed as "ARIAL".
        return vb::StrComp(vb::CStr(combo.get("List", {at})), item, vb::CompareMethod::Text) == 0;
    });
}

void ObctrlsLibrary::ObSetItemIndexByData(Form* frm, const std::string& fn, std::int32_t Data) {
    selectFirstListItem(frm, fn, [&](forms::Object& combo, const com::Variant& at) {
        // When several items share the same number, the one highest in the list is selected.
        return vb::CLng(combo.get("ItemData", {at})) == Data;
    });
}

void ObctrlsLibrary::ObSetItemIndex(Form* frm, const std::string& fn, std::int32_t Index) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() != kCombo) return true;
        const auto combo = comboOf(bar);
        // An index outside the list is ignored: with five items 0 to 4 are accepted, and -1 does
        // not clear the selection. Each combo is checked against its own length.
        if (Index >= 0 && Index < vb::CLng(combo->get("ListCount"))) combo->put("ListIndex", com::Variant(Index));
        return true;
    });
}

void ObctrlsLibrary::ObGetFunctionListItem(Form* frm, const std::string& fn, std::string& item, std::int32_t& Data) {
    forEachCommandBar(frm, fn, [&](Bar& bar) {
        if (bar.ButtonType() != kCombo) return true;
        const auto combo = comboOf(bar);
        const std::int32_t selected = vb::CLng(combo->get("ListIndex"));
        // -1 means nothing is selected, and then item and Data keep what the caller put in them.
        // With several combos the last one that has a selection supplies both.
        if (selected > -1) {
            const com::Variant at(selected);
            item = vb::CStr(combo->get("List", {at}));
            Data = vb::CLng(combo->get("ItemData", {at}));
        }
        return true;
    });
}

void ObctrlsLibrary::StatusMsg(Form* f, const std::string& pan, const std::string& msg, bool UpdateNow) {
    // Status panes are entries found by name through the same command scan, so the text goes to
    // every bar that carries pan.
    forEachCommandBar(f, pan, [&](Bar& bar) {
        bar.current()->Caption(msg);
        // Repaints at once when asked, so a message can appear during long work that does not
        // return to the message loop.
        if (UpdateNow) bar.Refresh();
        return true;
    });
}

void ObctrlsLibrary::StatusProg(Form* f, const std::string& pan, std::int16_t Percent) {
    forEachCommandBar(f, pan, [&](Bar& bar) {
        // Percent is handed on as given, with no range check at this level.
        bar.current()->Progress(Percent);
        return true;
    });
}

std::string ObctrlsLibrary::GetStatusMsg(Form* f, const std::string& pan) {
    std::string caption;
    forEachCommandBar(f, pan, [&](Bar& bar) {
        // The last bar carrying pan supplies the text; when none does, the result is empty.
        caption = bar.current()->Caption();
        return true;
    });
    return caption;
}

}  // namespace barkit
