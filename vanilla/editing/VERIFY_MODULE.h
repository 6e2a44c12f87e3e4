// The verify picker: when a tap or a search finds several features, the candidates are shown
// as a tree (compound objects above their components) and the user picks one; each row tried
// flashes red on the map for half a second. One candidate row decides at once without the
// window, none ends without a choice. The choice is the verify selection, the (area id,
// feature id) array the application object hands to extensions. The module also marks the
// dimension the dimension form works on.
#pragma once

#include <cstdint>

#include "platform/com/late.h"

class frmVerify;

namespace VERIFY_MODULE {

// Bits of the mode: features, compound objects (3 for both) and a pick serving an enquiry.
inline constexpr std::int16_t kModeFeatures = 1;
inline constexpr std::int16_t kModeObjects = 2;
inline constexpr std::int16_t kModeEnquiry = 4;

// The document selection that carries the red flash of a row.
inline constexpr const char* kVerifySelection = "Verify";

// The pick under way: its mode, the features handed in (consumed while the tree is built) and
// the view the rows flash on. The candidates and the view are held only during a pick.
extern std::int16_t VerifyMode;
extern platform::com::Late VerifyCandidates;
extern platform::com::Late VerifyView;
// True when the last pick ended with a choice; true when it decided without its window.
extern bool VerifyResult;
extern bool VerifyNoDialog;

// The verify selection: entries addressed by the index range of the last ReDimVerifyID; an
// index outside it (or before the first ReDimVerifyID) fails with the subscript error.
// VerifyNum is the number of entries in use, kept apart from the range as the application
// object keeps it.
std::int16_t VerifyNum();
void SetVerifyNum(std::int16_t count);
// The range becomes min(a, b) to max(a, b), every entry zero: the old entries are lost.
void ReDimVerifyID(std::int16_t a, std::int16_t b);
std::int32_t VerifyAreaID(std::int16_t index);
void SetVerifyAreaID(std::int16_t index, std::int32_t value);
std::int32_t VerifyID(std::int16_t index);
void SetVerifyID(std::int16_t index, std::int32_t value);

// Offers the features of `features` (an engine feature list) on `view` in `mode` (1 features,
// 2 objects, 3 both), an enquiry when `enquiry`. True with a choice, which is then the one
// entry of the verify selection; any failure answers false.
bool VerifyPick(platform::com::Late& view, platform::com::Late& features, std::int16_t& mode, bool& enquiry);

// The picker's window, loaded on first use and kept (hidden) between picks.
frmVerify& VerifyForm();

// Takes the active-dimension display off `oldDimension` and puts it on `newDimension` (the
// configured colour, in front); either may be nothing.
void MarkActiveDimension(platform::com::Late& oldDimension, platform::com::Late& newDimension);
// The active-dimension display taken off the dimension (sets 100, 3 and 102 reset), without
// telling it; sets the document never registered are passed over.
void UnmarkActiveDimension(const platform::com::Late& dimension);

}  // namespace VERIFY_MODULE
