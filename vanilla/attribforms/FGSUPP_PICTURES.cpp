/*
 * Picks a field button's picture from the controls of one shared resource form; the overloads that
 * take a control leave the choice to their namesakes and pass the result to SetControlPicture.
 */
#include "vanilla/attribforms/FGSUPP_PICTURES.h"

#include "platform/forms/form.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
#include "vanilla/services/frmResources.h"

namespace FGSUPP_MODULE {

namespace {
frmResources& resourcePictures() { return platform::forms::ThisModule().instance<frmResources>(); }
}  // namespace

platform::gdi::Image FG_AutoIncPicture(std::string_view flag) {
    frmResources& pictures = resourcePictures();
    // The match is exact: "C", which FG_NextAutoIncMode steps to after "D", falls through to the
    // last picture, as do "a" and an empty flag.
    if (flag == "A") return pictures.imgAutoInc().Picture();
    if (flag == "D") return pictures.imgAutoDec().Picture();
    return pictures.imgAutoNone().Picture();
}

platform::gdi::Image FG_DatePicture(bool dateOnly) {
    frmResources& pictures = resourcePictures();
    return dateOnly ? pictures.imgDate().Picture() : pictures.imgDateTime().Picture();
}

void FG_AutoIncPicture(platform::forms::Control& PicCtrl, const std::string& FormName, const std::string& fieldName) {
    // The mode is asked for once, at this call, so a later mode change shows only when the picture
    // is set again.
    SetControlPicture(PicCtrl, FG_AutoIncPicture(ATTRMGR_MODULE::AM_GetFieldAttribute(FormName, fieldName)));
}

void FG_DatePicture(platform::forms::Control& PicCtrl, bool DateOnly) {
    SetControlPicture(PicCtrl, FG_DatePicture(DateOnly));
}

}  // namespace FGSUPP_MODULE
