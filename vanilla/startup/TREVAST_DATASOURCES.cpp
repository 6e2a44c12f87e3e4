// Data-source activation: up to three named sources made the only active ones, the others
// inactive, and every source put back from the states text the activation returned. Every
// change leaves the views undrawn; the callers redraw once they have restored.
#include <cstdint>
#include <string>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

// A missing argument or the empty text names no source: -1 matches none.
bool NamesNoSource(const Variant& source) {
    if (source.vt == com::VT_EMPTY || source.vt == com::VT_ERROR) return true;
    return source.vt == com::VT_BSTR && vb::CStr(source).empty();
}

// Turns the argument into a number by asking the document for the source and reading its SourceID,
// so the walk in ActivateDataSources compares ids and not names.
std::int32_t SourceIDOf(const com::Late& document, const Variant& source) {
    if (NamesNoSource(source)) return -1;
    return vb::CLng(com::Late(document.call("Datasource", {source})).get("SourceID"));
}

// SetState takes the enabled flag along with the other two, so the source's present Enabled value
// is read and handed back unchanged. Visible comes before active here, the reverse of their order
// in the states text.
void SetSourceState(const com::Late& source, bool visible, bool active) {
    const Variant enabled = source.get("Enabled");
    source.call("SetState", {Variant(visible), Variant(active), Variant(vb::CBool(enabled)), Variant(true)});
}

}  // namespace

std::string ActivateDataSources(const Variant& first, const Variant& second, const Variant& third) {
    std::string states;
    ENGINECALL::Engine([&] {
        const com::Late document(MapDocument);
        // All three ids are resolved before the walk starts, so a lookup that throws does so
        // before any source has been changed.
        const std::int32_t named[] = {SourceIDOf(document, first), SourceIDOf(document, second),
                                      SourceIDOf(document, third)};
        const com::Late ids(document.get("Datasources"));
        ids.call("First");
        // Next answers -1 once the ids are used up, which ends the walk.
        for (std::int32_t id = vb::CLng(ids.call("Next")); id != -1; id = vb::CLng(ids.call("Next"))) {
            const com::Late source(document.call("Datasource", {Variant(id)}));
            const std::int32_t sourceID = vb::CLng(source.get("SourceID"));
            // Both flags must be read before SetSourceState below, since the text has to record
            // the state from before the change.
            const bool active = vb::CBool(source.get("Active")), visible = vb::CBool(source.get("Visible"));
            if (!states.empty()) states += ";";
            // The order is id, active, visible. Source 0 active and visible, then source 3
            // inactive and hidden, give "0|1|1;3|0|0".
            states += std::to_string(sourceID) + "|" + (active ? "1" : "0") + "|" + (visible ? "1" : "0");
            // A named source is also made visible, while the others lose only their active flag
            // and keep their visibility.
            if (sourceID == named[0] || sourceID == named[1] || sourceID == named[2])
                SetSourceState(source, true, true);
            else
                SetSourceState(source, visible, false);
        }
    });
    return states;
}

std::string ActivateDataSource(const Variant& source) {
    return ActivateDataSources(source, Variant::from_utf8(""), Variant::from_utf8(""));
}

// The caller's text is used up: each Token2 takes one piece off the front until nothing is left.
// From "0|1|1;3|0|0" the first pass takes 0, 1 and 1 and leaves "3|0|0".
void RestoreDataSourceStates(std::string& states) {
    ENGINECALL::Engine([&] {
        const com::Late document(MapDocument);
        while (!states.empty()) {
            const std::int32_t id = vb::CLng(Variant::from_utf8(stringlib::Token2(states, "|")));
            const bool active = vb::Val(stringlib::Token2(states, "|")) != 0;
            const bool visible = vb::Val(stringlib::Token2(states, ";")) != 0;
            SetSourceState(com::Late(document.call("Datasource", {Variant(id)})), visible, active);
        }
    });
}

}  // namespace TREVAST_MODULE
