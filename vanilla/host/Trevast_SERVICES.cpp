/*
 * Gives extensions the program's services: scheduler jobs, toolbar calls, message boxes, the wait
 * window and the configuration sets. Each method unpacks its COM arguments with value or text,
 * forwards them to a module function or, by name, to the toolbar library, and returns the HRESULT
 * that run makes of the lambda. Results are cleared before run is entered, so a call that fails
 * part way leaves a defined empty value. No state is kept here: the toolbar library and its
 * current bar are fetched anew in each call that needs them.
 */
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/host/Trevast.h"
#include "vanilla/host/TrevastSupport.h"
#include "vanilla/services/ASSERT_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/AUTOSAVE_MODULE.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
using namespace trevast_support;
namespace m = TREVAST_MODULE;
namespace vb = platform::vb;

// Named: the folder's sources are built as one unit.
namespace trevast_services {

// The toolbar library takes Nothing for "no form": every form.
Variant noForm() {
    // An object Variant holding a null pointer is Automation's Nothing. A default Variant would be
    // Empty, which is a different type to the receiver.
    Variant none;
    none.vt = VT_DISPATCH;
    none.pdispVal = nullptr;
    return none;
}

// The window to pass where the library needs a real form. Unlike noForm, it fails with
// ObjectNotSet while no main form is current, so the library is not called at all.
Variant mainWindowFace() {
    if (!m::CurrentMainForm) vb::raise(vb::err::ObjectNotSet);
    return m::ToolbarWindow(*m::CurrentMainForm);
}

// Read from the library on each use, so a bar that was switched since the last call is picked up.
Variant currentBar(const Late& library) { return library.get("aBar"); }

// Tells an optional argument that was passed from one left out. The null test must come first,
// because valueOf is handed the dereferenced Variant.
bool given(const VARIANT* v) { return v && !is_missing(phrasebook::valueOf(*v)); }

}  // namespace trevast_services

HRESULT Trevast::SJAdd(VARIANT Delay, std::int16_t* Job) {
    return run([&] { SCHEDULER_MODULE::SJAdd(value(Delay), *Job); });
}
HRESULT Trevast::Broadcast(BSTR* Message) {
    return run([&] { m::Broadcast(text(Message)); });
}
HRESULT Trevast::ClearConfigurationSection(VARIANT Section, VARIANT* result) {
    // An out parameter arrives uninitialised. VariantInit marks it Empty without trying to free
    // the old contents, which VariantClear would do.
    VariantInit(result);
    return run([&] {
        const Late library = m::ToolbarLibrary();
        giveValue(result, library.call("ClearConfigSection", {value(Section)}));
    });
}
HRESULT Trevast::ObSetFunctionState(VARIANT Function, VARIANT Value) {
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // CBool reduces Value to a Boolean first, so a caller passing 5 and one passing True send
        // the library the same thing.
        library.call("ObSetFunctionState",
                     {trevast_services::noForm(), value(Function), Variant(vb::CBool(value(Value)))});
    });
}
HRESULT Trevast::ObTBeginScanFunction(VARIANT Function) {
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // The function scan is tied to the current main form, whereas ObTBeginScan passes Nothing.
        // With no current form the scan is not started.
        library.call("ObTBeginScanFunction", {trevast_services::mainWindowFace(), value(Function)});
    });
}
HRESULT Trevast::ObTNextScanFunction(VARIANT* result) {
    VariantInit(result);
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // No function is named here, so this continues the scan begun by ObTBeginScanFunction;
        // that call has to come first.
        giveValue(result, Variant(vb::CBool(library.call("ObTNextScanFunction"))));
    });
}
HRESULT Trevast::ObTBuildBar(VARIANT BarName) {
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // The last argument is fixed at False; an extension cannot choose it.
        library.call("ObTBuildBar", {trevast_services::currentBar(library), value(BarName), Variant(false)});
    });
}
HRESULT Trevast::ObTGetProperty(VARIANT Key, VARIANT Default, VARIANT* result) {
    VariantInit(result);
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // Default is handed on with the key. Nothing here substitutes it, so an answer equal to
        // Default cannot be told from a stored one.
        giveValue(result,
                  library.call("ObTGetProp", {trevast_services::currentBar(library), value(Key), value(Default)}));
    });
}
HRESULT Trevast::MsgBoxSub(VARIANT Prompt, std::int16_t* Buttons) {
    return run([&] { m::MsgBoxSub(platform::vb::CStr(value(Prompt)), *Buttons); });
}
HRESULT Trevast::MsgBoxFn(VARIANT Prompt, std::int16_t* Buttons, VARIANT* result) {
    VariantInit(result);
    // The answer travels as a Variant, while MsgBoxTitleFn narrows its answer to a 16-bit integer.
    return run([&] { giveValue(result, Variant(m::MsgBoxFn(vb::CStr(value(Prompt)), *Buttons))); });
}
HRESULT Trevast::SelectGazetteerConfiguration() {
    // Only queues the job, with a fixed delay of 100; the selection itself has not happened when
    // this returns.
    return run([&] { SCHEDULER_MODULE::SJAdd(Variant(std::int32_t{100}), SCHEDULER_MODULE::SJGAZETTEERCONFIG); });
}
HRESULT Trevast::SetConfigurationValue(VARIANT Section, VARIANT Key, VARIANT Value, VARIANT* result) {
    VariantInit(result);
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // Sections live in the toolbar library. GetConfigProperty and SetConfigProperty go to
        // CONFIG_MODULE instead and take a key without a section.
        giveValue(result, library.call("SetConfigValue", {value(Section), value(Key), value(Value)}));
    });
}
HRESULT Trevast::StandardErrorHandler(std::int32_t* ErrorCode) {
    return run([&] { m::StandardErrorHandler(*ErrorCode); });
}
HRESULT Trevast::StatusMsg(VARIANT Panel, VARIANT Message) {
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // Form and final flag are fixed at Nothing and False; the extension supplies just the
        // panel and the message.
        library.call("StatusMsg", {trevast_services::noForm(), value(Panel), value(Message), Variant(false)});
    });
}
HRESULT Trevast::GPSMessage(BSTR Message) {
    return run([&] { m::GPSMessage(text(Message)); });
}
HRESULT Trevast::PleaseWaitBegin(BSTR* Caption) {
    return run([&] { PLEASEWAIT_MODULE::PleaseWaitBegin(text(Caption)); });
}
HRESULT Trevast::PleaseWaitCancelCheck(VARIANT* result) {
    VariantInit(result);
    return run([&] {
        // The result is a 16-bit number, not a Boolean: -1 for cancelled, which is VB's True, and
        // 0 otherwise.
        giveValue(result, Variant(static_cast<std::int16_t>(PLEASEWAIT_MODULE::PleaseWaitCancelCheck() ? -1 : 0)));
    });
}
HRESULT Trevast::PleaseWaitCaption(BSTR* Caption) {
    return run([&] { PLEASEWAIT_MODULE::PleaseWaitCaption(text(Caption)); });
}
HRESULT Trevast::PleaseWaitEnd() {
    return run([&] { PLEASEWAIT_MODULE::PleaseWaitEnd(); });
}
HRESULT Trevast::PleaseWaitProgress(VARIANT Progress) {
    // Progress is converted before the wait window is involved, so a value that CInt rejects
    // changes nothing on screen.
    return run([&] { PLEASEWAIT_MODULE::PleaseWaitProgress(vb::CInt(value(Progress))); });
}
HRESULT Trevast::PleaseWaitShowCancel(VARIANT_BOOL* Show) {
    // Comparing with VARIANT_FALSE accepts any non-zero value as true, so a C caller's 1 works as
    // well as VB's -1.
    return run([&] { PLEASEWAIT_MODULE::PleaseWaitShowCancel(*Show != VARIANT_FALSE); });
}
HRESULT Trevast::MsgBoxTitleFn(VARIANT Prompt, std::int16_t* Buttons, VARIANT* Title, std::int16_t* result) {
    *result = 0;
    // The assignment comes after both conversions and the box itself, so a failure in any of them
    // leaves the 0 set above.
    return run([&] {
        *result = vb::CInt(Variant(m::MsgBoxTitleFn(vb::CStr(value(Prompt)), *Buttons, vb::CStr(value(Title)))));
    });
}
// Nothing here ends the operation by itself. An extension that starts one has to call
// EndDelicateOperation on its error paths too.
HRESULT Trevast::StartDelicateOperation() {
    return run([&] { m::StartDelicateOperation(); });
}
HRESULT Trevast::EndDelicateOperation() {
    return run([&] { m::EndDelicateOperation(); });
}
HRESULT Trevast::EnableResourceMonitoring(VARIANT_BOOL* Enable) {
    return run([&] { m::MonitorResources(*Enable != VARIANT_FALSE); });
}
HRESULT Trevast::GetConfigProperty(VARIANT Key, VARIANT* result) {
    VariantInit(result);
    return run([&] { giveValue(result, CONFIG_MODULE::GetConfigProperty(vb::CStr(value(Key)))); });
}
HRESULT Trevast::LoadCurrentConfigSet(VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(CONFIG_MODULE::LoadCurrentConfigSet()); });
}
HRESULT Trevast::SetConfigProperty(VARIANT* Key, VARIANT Value) {
    // Setting a property does not call CommitConfig; that is a separate step for the extension.
    return run([&] { CONFIG_MODULE::SetConfigProperty(vb::CStr(value(Key)), value(Value)); });
}
HRESULT Trevast::CommitConfig() {
    return run([&] { CONFIG_MODULE::CommitConfig(); });
}
HRESULT Trevast::InitialiseConfig() {
    return run([&] { CONFIG_MODULE::InitialiseConfig(); });
}
HRESULT Trevast::CreateConfig(BSTR* Name, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    // A caller that ignores the HRESULT still sees False when the creation throws.
    return run([&] { *result = boolean(CONFIG_MODULE::CreateConfig(text(Name))); });
}
HRESULT Trevast::DeleteConfig(BSTR* Name, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(CONFIG_MODULE::DeleteConfig(text(Name))); });
}
HRESULT Trevast::DeleteStoredConfig(BSTR* Name, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(CONFIG_MODULE::DeleteStoredConfig(text(Name))); });
}
HRESULT Trevast::LoadConfigSet(BSTR* Name, VARIANT* Flag, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] {
        // Flag is optional. Left out, given is false and CBool is never tried on the missing
        // marker, so force is false; passed as 1, force is true.
        bool force = trevast_services::given(Flag) && vb::CBool(value(Flag));
        *result = boolean(CONFIG_MODULE::LoadConfigSet(text(Name), force));
    });
}
HRESULT Trevast::GetCurrentConfigSetName(BSTR* result) {
    *result = nullptr;
    // A null BSTR counts as an empty string in COM, so a failed call still leaves something the
    // caller can free.
    return run([&] { setText(result, CONFIG_MODULE::GetCurrentConfigSetName()); });
}
HRESULT Trevast::StoreCommSettings(std::int16_t* Port, BSTR* Settings, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    // Port is reduced to yes or no: 1 and 3 both arrive as true, 0 as false, and the number itself
    // is not passed on.
    return run([&] { *result = boolean(CONFIG_MODULE::StoreCommSettings(*Port != 0, text(Settings))); });
}
HRESULT Trevast::StoreConfig(BSTR* Name, std::int16_t* Flag, VARIANT_BOOL* result) {
    *result = VARIANT_FALSE;
    return run([&] { *result = boolean(CONFIG_MODULE::StoreConfig(text(Name), *Flag != 0)); });
}
HRESULT Trevast::LoadStoredConfigSets(VARIANT* List) {
    // withList turns the extension's Variant into the program's own list object; the module then
    // works on that object directly, so there is no result to return.
    return run(
        [&] { withList(*List, [](platform::forms::Object& list) { CONFIG_MODULE::LoadStoredConfigSets(list); }); });
}
HRESULT Trevast::LoadConfigSets(VARIANT* List) {
    return run([&] { withList(*List, [](platform::forms::Object& list) { CONFIG_MODULE::LoadConfigSets(list); }); });
}
HRESULT Trevast::DefaultConfig() {
    return run([&] { CONFIG_MODULE::DefaultConfig(); });
}
HRESULT Trevast::InitAutoSave() {
    // Both options are fixed at true for extensions.
    return run([&] { AUTOSAVE_MODULE::InitAutoSave(true, true); });
}
HRESULT Trevast::ObTBeginScan() {
    return run([&] {
        const Late library = m::ToolbarLibrary();
        library.call("ObTBeginScan", {trevast_services::noForm()});
    });
}
HRESULT Trevast::ObTNextScan(VARIANT* result) {
    VariantInit(result);
    return run([&] {
        const Late library = m::ToolbarLibrary();
        // The library's answer is passed on unchanged, unlike ObTNextScanFunction, which reduces
        // it to a Boolean.
        giveValue(result, library.call("OBTNextScan"));
    });
}
HRESULT Trevast::aBar(IDispatch** result) {
    *result = nullptr;
    return run([&] { giveObject(result, trevast_services::currentBar(m::ToolbarLibrary())); });
}
HRESULT Trevast::ChangeNul(VARIANT Value, BSTR* result) {
    *result = nullptr;
    // Easily confused with ChangeNull: this one answers with a string, the other with a Variant.
    return run([&] { setText(result, VALUE_MODULE::ChangeNul(value(Value))); });
}
HRESULT Trevast::ChangeNull(VARIANT Value, VARIANT* result) {
    VariantInit(result);
    return run([&] { giveValue(result, VALUE_MODULE::ChangeNull(value(Value))); });
}
HRESULT Trevast::ErrorFatal(BSTR* Message) {
    return run([&] { m::ErrorFatal(text(Message)); });
}
HRESULT Trevast::Assert(VARIANT_BOOL Condition, BSTR Text) {
    return run([&] { ASSERT_MODULE::Assert(Condition != VARIANT_FALSE, text(Text)); });
}
