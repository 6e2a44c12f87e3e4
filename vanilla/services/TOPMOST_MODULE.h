// Dialogs kept in front of the main window without being topmost for the whole desktop: a
// shown dialog becomes an owned window of the main window (or of a given form), so it stays
// above it, goes with it when it is minimised and restored, and never hides behind the map.
// Ownership is the owner attribute (GWL_HWNDPARENT) of the form's window.
#pragma once

#include <cstdint>

namespace platform::forms {
class Form;
class Object;
}  // namespace platform::forms

namespace TOPMOST_MODULE {

// Keeps the form on the screen, shows it modeless and makes the main window its owner.
void ShowTopmost(platform::forms::Form& form);
// Keeps the form on the screen, makes the main window its owner and shows it modally;
// returns once it is hidden or unloaded, then focuses the active view form when there is
// one. A form already shown modeless is hidden and shown modally; no error of the show or
// of the focus reaches the caller.
void ShowTopmostModal(platform::forms::Form& form);
// ShowTopmostModal, then the focus to `next` (none: nowhere; an error is ignored).
void ShowTopmostModal2(platform::forms::Form& form, platform::forms::Form* next);
// Makes the form an owned window of `owner`, or of the main window (loaded if need be) when
// none is given.
void StayOnTop(platform::forms::Form& form, platform::forms::Form* owner);
// Hands the form to the owner of the current main form, hides it and focuses the active
// view's map control. Does nothing at all while the main window is not loaded; an error of
// the hide or the focus ends it silently.
void HideTopmost(platform::forms::Form& form);
// Every loaded form owned by `from`, other than `from` and `to` themselves (and, with
// visibleOnly, only the visible ones), becomes owned by `to`, is shown when makeVisible is
// set, and comes to the front; in the order of the forms collection.
void TransferOwnedForms(platform::forms::Form& from, platform::forms::Form& to, bool visibleOnly, bool makeVisible);
// Centres the form on the reference (anything with Left, Top, Width and Height in the
// form's coordinates). The centre is rounded to a 16-bit integer as the run time rounds,
// so a centre beyond -32768 to 32767 twips raises overflow (6).
void CentreFormOn(platform::forms::Form& form, platform::forms::Object& reference);
// Whether the form is one of the application's loaded forms; touches nothing.
bool IsFormLoaded(const platform::forms::Form& form);

}  // namespace TOPMOST_MODULE
