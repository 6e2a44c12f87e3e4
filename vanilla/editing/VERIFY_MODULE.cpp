#include "vanilla/editing/VERIFY_MODULE.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/vb/error.h"
#include "vanilla/editing/frmVerify.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

// The display properties of a dimension that mark it as the active one.
constexpr std::int16_t kVerifyActiveSequence = 63;

struct VerifyIdPair {
    std::int32_t areaID = 0;
    std::int32_t id = 0;
};

// The verify selection's entries and the first index of their range; no range before the
// first ReDimVerifyID.
std::vector<VerifyIdPair> gVerifyEntries;
std::int16_t gVerifyLower = 0;
std::int16_t gVerifyNum = 0;

VerifyIdPair& VerifyEntryAt(std::int16_t index) {
    const int offset = int{index} - int{gVerifyLower};
    if (offset < 0 || offset >= static_cast<int>(gVerifyEntries.size())) vb::raise(vb::err::Subscript);
    return gVerifyEntries[static_cast<std::size_t>(offset)];
}

com::Late DimensionProperty(const com::Late& dimension, std::int32_t set) {
    return ENGINECALL::ObjectOf(dimension.call("GetProperty", {Variant(set), Variant(kVerifyActiveSequence)}));
}

}  // namespace

namespace VERIFY_MODULE {

std::int16_t VerifyMode = 0;
com::Late VerifyCandidates;
com::Late VerifyView;
bool VerifyResult = false;
bool VerifyNoDialog = false;

std::int16_t VerifyNum() { return gVerifyNum; }
void SetVerifyNum(std::int16_t count) { gVerifyNum = count; }

void ReDimVerifyID(std::int16_t a, std::int16_t b) {
    gVerifyLower = std::min(a, b);
    gVerifyEntries.assign(static_cast<std::size_t>(int{std::max(a, b)} - int{gVerifyLower} + 1), VerifyIdPair{});
}

std::int32_t VerifyAreaID(std::int16_t index) { return VerifyEntryAt(index).areaID; }
void SetVerifyAreaID(std::int16_t index, std::int32_t value) { VerifyEntryAt(index).areaID = value; }
std::int32_t VerifyID(std::int16_t index) { return VerifyEntryAt(index).id; }
void SetVerifyID(std::int16_t index, std::int32_t value) { VerifyEntryAt(index).id = value; }

frmVerify& VerifyForm() { return platform::forms::ThisModule().instance<frmVerify>(); }

bool VerifyPick(com::Late& view, com::Late& features, std::int16_t& mode, bool& enquiry) {
    bool result = false;
    try {
        VerifyCandidates = features;
        VerifyView = view;
        VerifyMode = static_cast<std::int16_t>(enquiry ? mode + kModeEnquiry : mode);
        // The word loads the window the first time and refreshes it at once.
        frmVerify& window = VerifyForm();
        window.Signal().setText("Refresh");
        if (!VerifyNoDialog) window.Show(platform::forms::ShowMode::Modal);
        result = VerifyResult;
    } catch (const vb::VbError&) {
        result = false;
    }
    VerifyCandidates = {};
    VerifyView = {};
    return result;
}

namespace {

// A set the document never registered gives the dimension no entry to write: passed over.
template <typename Write>
void EachProperty(const com::Late& dimension, std::initializer_list<std::int32_t> sets, const Write& write) {
    for (const std::int32_t set : sets)
        vb::resumeNext([&] {
            if (const com::Late p = DimensionProperty(dimension, set)) write(p);
        });
}

}  // namespace

void UnmarkActiveDimension(const com::Late& dimension) {
    ENGINECALL::Engine([&] { EachProperty(dimension, {100, 3, 102}, [](const com::Late& p) { p.call("Null"); }); });
}

void MarkActiveDimension(com::Late& oldDimension, com::Late& newDimension) {
    ENGINECALL::Engine([&] {
        if (oldDimension) {
            UnmarkActiveDimension(oldDimension);
            oldDimension.call("Changed");
        }
        if (newDimension) {
            // The main module's copy of the configured colour, renewed when the set changes it.
            const Variant colour = TREVAST_MODULE::ActiveDimensionColour;
            EachProperty(newDimension, {100, 102}, [&](const com::Late& p) {
                p.put("Color", colour);
                p.put("Priority", Variant(std::int32_t{0}));
            });
            newDimension.call("ResetPlusInfo");
            newDimension.call("Changed");
        }
    });
}

}  // namespace VERIFY_MODULE
