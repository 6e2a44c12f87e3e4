// The late-bound faces of the label and the progress bar, _ObLabel and _ObProgressBar.
#include "panelkit/FACES.h"
#include "panelkit/OBLABEL.h"
#include "panelkit/OBPROGRESSBAR.h"
#include "platform/com/connpt.h"

namespace panelkit {

using com::Variant;

using ObLabelFace = ControlFace<ObLabel, IID__ObLabel, CLSID_ObLabel, DIID___ObLabel>;
using ObProgressBarFace = ControlFace<ObProgressBar, IID__ObProgressBar, CLSID_ObProgressBar, DIID___ObProgressBar>;

namespace {

// The cast is unchecked: s must be the face type whose member table is being used. The same holds
// for progressOf() below, so entries must not be moved between the two tables.
ObLabel& labelOf(void* s) { return static_cast<ObLabelFace*>(s)->control; }
ObProgressBar& progressOf(void* s) { return static_cast<ObProgressBarFace*>(s)->control; }

// Font is spelled out in two entries because it is assigned as an object, by reference, whereas
// the PK_PROP entries are plain value properties.
constexpr com::Member kObLabelMembers[] = {
    PK_PROP(labelOf, BackColor, std::int32_t),
    PK_PROP(labelOf, ForeColor, std::int32_t),
    PK_PROP(labelOf, Enabled, bool),
    PK_GET(Font, DispatchPtr, labelOf(s).Font()),
    {"Font", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>, PK_BODY(labelOf(s).Font(c.dispatch(0)))},
    PK_METHOD(Refresh, {}, labelOf(s).Refresh()),
    PK_PROP(labelOf, FontBold, bool),
    PK_PROP(labelOf, FontItalic, bool),
    PK_PROP(labelOf, FontName, std::string),
    PK_PROP(labelOf, FontSize, float),
    PK_PROP(labelOf, FontStrikethru, bool),
    PK_PROP(labelOf, FontUnderline, bool),
    PK_PROP(labelOf, BorderStyle, Variant),
    PK_PROP(labelOf, Highlighted, bool),
    PK_PROP(labelOf, Alignment, std::int16_t),
    PK_PROP(labelOf, MinimumWidth, Variant),
    PK_PROP(labelOf, Caption, std::string),
    PK_PROP(labelOf, TagColor, std::int32_t),
};
// Taken from the table above, so a member added there also appears in the interface description.
constexpr auto kObLabelFuncs = FuncsOf(kObLabelMembers);

// Value can be put but not read back through this face.
constexpr com::Member kObProgressBarMembers[] = {
    PK_PUT(Value, std::int16_t, progressOf(s).Value(v)),
};
constexpr auto kObProgressBarFuncs = FuncsOf(kObProgressBarMembers);

// The ids come from the enum that ObLabel passes when it raises an event, so a sink receives the
// call under the id described here. The parameter lists must keep the order of the raised
// arguments.
constexpr com::FuncDesc kObLabelEvents[] = {
    {"Click", evClick, com::INVOKE_FUNC},
    {"DblClick", evDblClick, com::INVOKE_FUNC},
    {"KeyDown", evKeyDown, com::INVOKE_FUNC, kKeyEventParams},
    {"KeyPress", evKeyPress, com::INVOKE_FUNC, kKeyAsciiEventParams},
    {"KeyUp", evKeyUp, com::INVOKE_FUNC, kKeyEventParams},
    {"MouseDown", evMouseDown, com::INVOKE_FUNC, kMouseEventParams},
    {"MouseMove", evMouseMove, com::INVOKE_FUNC, kMouseEventParams},
    {"MouseUp", evMouseUp, com::INVOKE_FUNC, kMouseEventParams},
};

}  // namespace

// Clients may call these dual interfaces through the vtable or late bound.
const com::InterfaceDesc ObLabelInterface{"_ObLabel", IID__ObLabel, com::InterfaceKind::Dual, kObLabelFuncs};
const com::InterfaceDesc ObProgressBarInterface{"_ObProgressBar", IID__ObProgressBar, com::InterfaceKind::Dual,
                                                kObProgressBarFuncs};
// Events go out from the label to its sinks through Invoke alone, hence a dispatch-only
// description.
const com::InterfaceDesc ObLabelEventsInterface{"__ObLabel", DIID___ObLabel, com::InterfaceKind::DispatchOnly,
                                                kObLabelEvents};
// The progress bar raises no events.
const com::InterfaceDesc ObProgressBarEventsInterface{"__ObProgressBar", DIID___ObProgressBar,
                                                      com::InterfaceKind::DispatchOnly, {}};

// The face is an alias of a shared template, so each control supplies its own table by
// specialising this function.
template <>
const com::MemberTable& ObLabelFace::member_table() {
    // Built on the first call and then shared by the label faces.
    static const com::MemberTable table(kObLabelMembers, &ObLabelInterface);
    return table;
}

template <>
const com::MemberTable& ObProgressBarFace::member_table() {
    // Also built once, on first use, and tied to the progress bar's own interface.
    static const com::MemberTable table(kObProgressBarMembers, &ObProgressBarInterface);
    return table;
}

// A new face owning the control's form.
DispatchPtr ownedLabelFace(ObLabel& label, std::shared_ptr<void> form) {
    // The face refers to the label without owning it. Sharing ownership of the form keeps the
    // label alive for as long as a client holds the face, provided the form passed in is the one
    // that holds this label.
    return (new ObLabelFace(label, std::move(form)))->ref();
}

// The same ownership rule as for the label: the form must be the one that holds this bar.
DispatchPtr ownedProgressBarFace(ObProgressBar& bar, std::shared_ptr<void> form) {
    return (new ObProgressBarFace(bar, std::move(form)))->ref();
}

}  // namespace panelkit
