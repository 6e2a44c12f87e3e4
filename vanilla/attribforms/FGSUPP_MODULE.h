// Form generation support: the routines the attribute forms' fields and pages share. Here the
// page cards of multi-page forms: one container per page, the page shown lying in front of the
// others at the form's top left corner. The field buttons' pictures are in FGSUPP_PICTURES.h.
#pragma once

namespace platform::forms {
class Control;
}

namespace FGSUPP_MODULE {

// Shows `card` in front of `previous` (hidden unless it is the card itself) at the top left
// corner of its form. With a scroll bar the card's width ends where the bar begins, so that
// the bar stays beside the page; without one the card keeps its size.
void FG_ShowCard(platform::forms::Control& card, platform::forms::Control* previous,
                 platform::forms::Control* scrollBar);

}  // namespace FGSUPP_MODULE
