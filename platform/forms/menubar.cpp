/*
 * Answers position-based menu calls by turning a numeric handle into a form and menu, then listing
 * that menu's visible entries afresh. GetMenu and GetSubMenu hand out handles from one shared
 * table, and the other calls look them up there. A handle is checked against the loaded forms and
 * their controls before its pointers are followed, so one kept past an unload finds nothing.
 * Positions come from the current list, so hiding an entry shifts those after it.
 */
#include "platform/forms/menubar.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/forms_internal.h"

namespace platform::forms {

namespace {

// What a handle names: a form's bar (menu null) or one of its menus.
struct MenuSlot {
    Form* form = nullptr;
    Menu* menu = nullptr;
};

std::map<HMENU, MenuSlot>& menuSlots() {
    static std::map<HMENU, MenuSlot> table;
    return table;
}

// Compares addresses only and never follows `form`, which may point to a form already destroyed.
bool menuFormIsLoaded(const Form* form) {
    for (FormsCollection* c : detail::allCollections())
        for (std::int16_t i = 0; i < c->Count(); ++i)
            if (&c->Item(i) == form) return true;
    return false;
}

bool menuIsOnForm(Form& form, const Menu* menu) {
    ControlsCollection& controls = form.Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i)
        if (&controls.Item(i) == menu) return true;
    return false;
}

// The slot of a live handle; null when its form or menu has gone (checked without touching
// either through the handle's pointers).
const MenuSlot* liveMenuSlot(HMENU handle) {
    // The form test must come first: menuIsOnForm walks the form's controls, so the form has to be
    // known as loaded by then.
    auto it = menuSlots().find(handle);
    if (it == menuSlots().end() || !menuFormIsLoaded(it->second.form)) return nullptr;
    if (it->second.menu && !menuIsOnForm(*it->second.form, it->second.menu)) return nullptr;
    return &it->second;
}

// One form and menu pair keeps one handle, so repeated calls give equal values. Numbering starts
// at 1, which leaves 0 free to mean no menu.
HMENU menuHandleOf(Form& form, Menu* menu) {
    for (const auto& [handle, slot] : menuSlots())
        if (slot.form == &form && slot.menu == menu) return handle;
    static HMENU next = 0;
    const HMENU handle = ++next;
    menuSlots()[handle] = {&form, menu};
    return handle;
}

// The visible entries in the order the menu shows them.
std::vector<Menu*> menuEntries(const MenuSlot& slot) {
    Form& form = *slot.form;
    // The controls tell which Menu owns an action, while the action list tells the order shown.
    // Joining the two skips actions that belong to no Menu of this level.
    std::map<const QAction*, Menu*> byAction;
    ControlsCollection& controls = form.Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i)
        if (auto* m = dynamic_cast<Menu*>(&controls.Item(i)); m && m->parentMenu() == slot.menu) byAction[m->action()] = m;
    // A form without menus keeps its client area: no bar is made just to be asked.
    if (byAction.empty()) return {};
    QList<QAction*> actions;
    if (slot.menu) {
        if (QMenu* drop = slot.menu->action()->menu()) actions = drop->actions();
    } else if (form.widget()) {
        actions = detail::menuBarOf(form)->actions();
    }
    std::vector<Menu*> out;
    for (const QAction* a : actions) {
        auto it = byAction.find(a);
        if (it != byAction.end() && it->second->Visible()) out.push_back(it->second);
    }
    return out;
}

// The wide position type holds both an int and an unsigned item, so a negative position is refused
// and a huge one fails the size test instead of wrapping.
Menu* menuEntryAt(HMENU handle, long long position) {
    const MenuSlot* slot = liveMenuSlot(handle);
    if (!slot || position < 0) return nullptr;
    const std::vector<Menu*> all = menuEntries(*slot);
    return position < static_cast<long long>(all.size()) ? all[static_cast<std::size_t>(position)] : nullptr;
}

}  // namespace

HMENU GetMenu(Form& form) {
    if (!form.loaded()) return 0;
    MenuSlot bar{&form, nullptr};
    if (menuEntries(bar).empty()) return 0;
    return menuHandleOf(form, nullptr);
}

int GetMenuItemCount(HMENU menu) {
    const MenuSlot* slot = liveMenuSlot(menu);
    return slot ? static_cast<int>(menuEntries(*slot).size()) : -1;
}

int GetMenuStringA(HMENU menu, unsigned item, char* buffer, int size, unsigned flags) {
    if (!buffer || size < 1) return 0;
    // Emptied before the checks, so every later failure leaves a valid empty string.
    buffer[0] = 0;
    if (!(flags & MF_BYPOSITION)) return 0;
    Menu* entry = menuEntryAt(menu, item);
    if (!entry) return 0;
    std::string text = entry->Caption() == "-" ? std::string() : entry->Caption();
    // For the five UTF-8 bytes of "Café" and size 5, n starts at 4; text[4] is the second byte of
    // "é", so n drops to 3 and "Caf" is copied.
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    // A cut text ends at a whole character.
    if (n < text.size())
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* entry = menuEntryAt(menu, position);
    if (!entry) return 0;
    MenuSlot drop{&entry->Parent(), entry};
    // An entry whose drop-down has no visible items answers 0, like one without a drop-down.
    if (menuEntries(drop).empty()) return 0;
    return menuHandleOf(entry->Parent(), entry);
}

std::int32_t EnableMenuItem(HMENU menu, unsigned item, unsigned flags) {
    if (!(flags & MF_BYPOSITION)) return -1;
    Menu* entry = menuEntryAt(menu, item);
    if (!entry) return -1;
    // Read before the change, since the caller gets the earlier state.
    const std::int32_t before = entry->Enabled() ? MF_ENABLED : MF_GRAYED;
    entry->setEnabled((flags & (MF_GRAYED | MF_DISABLED)) == 0);
    return before;
}

}  // namespace platform::forms
