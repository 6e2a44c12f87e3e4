// The late-bound faces of the label and the progress bar, _ObLabel and _ObProgressBar.
#include "panelkit/FACES.h"
#include "panelkit/OBLABEL.h"
#include "panelkit/OBPROGRESSBAR.h"

namespace panelkit {

using com::Variant;

// A face of a control made by creating its class: it owns the control's form.
template <class C, const com::IID& Iid, const com::CLSID& Clsid>
class ControlFace final : public Face<ControlFace<C, Iid, Clsid>, Iid, Clsid> {
public:
    ControlFace(C& c, std::shared_ptr<void> form) : control(c), keep(std::move(form)) {}
    static void* implementation(ControlFace& f) { return &f.control; }
    static const com::MemberTable& member_table();
    C& control;
    std::shared_ptr<void> keep;
};

using ObLabelFace = ControlFace<ObLabel, IID__ObLabel, CLSID_ObLabel>;
using ObProgressBarFace = ControlFace<ObProgressBar, IID__ObProgressBar, CLSID_ObProgressBar>;

namespace {

ObLabel& labelOf(void* s) { return static_cast<ObLabelFace*>(s)->control; }
ObProgressBar& progressOf(void* s) { return static_cast<ObProgressBarFace*>(s)->control; }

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
constexpr auto kObLabelFuncs = FuncsOf(kObLabelMembers);

constexpr com::Member kObProgressBarMembers[] = {
    PK_PUT(Value, std::int16_t, progressOf(s).Value(v)),
};
constexpr auto kObProgressBarFuncs = FuncsOf(kObProgressBarMembers);

}  // namespace

const com::InterfaceDesc ObLabelInterface{"_ObLabel", IID__ObLabel, com::InterfaceKind::Dual, kObLabelFuncs};
const com::InterfaceDesc ObProgressBarInterface{"_ObProgressBar", IID__ObProgressBar, com::InterfaceKind::Dual,
                                                kObProgressBarFuncs};

template <>
const com::MemberTable& ObLabelFace::member_table() {
    static const com::MemberTable table(kObLabelMembers, &ObLabelInterface);
    return table;
}

template <>
const com::MemberTable& ObProgressBarFace::member_table() {
    static const com::MemberTable table(kObProgressBarMembers, &ObProgressBarInterface);
    return table;
}

// A new face owning the control's form.
DispatchPtr ownedLabelFace(ObLabel& label, std::shared_ptr<void> form) {
    return (new ObLabelFace(label, std::move(form)))->ref();
}

DispatchPtr ownedProgressBarFace(ObProgressBar& bar, std::shared_ptr<void> form) {
    return (new ObProgressBarFace(bar, std::move(form)))->ref();
}

}  // namespace panelkit
