#include "vanilla/attribforms/FGSUPP_MODULE.h"

#include <algorithm>

#include "platform/forms/control.h"

namespace FGSUPP_MODULE {

void FG_ShowCard(platform::forms::Control& card, platform::forms::Control* previous,
                 platform::forms::Control* scrollBar) {
    namespace forms = platform::forms;
    const double width = scrollBar && scrollBar->Visible() ? std::max(0.0, scrollBar->Left()) : forms::kOmitted;
    card.Move(0, 0, width);
    card.setVisible(true);
    card.ZOrder(0);
    if (previous && previous != &card) previous->setVisible(false);
}

}  // namespace FGSUPP_MODULE
