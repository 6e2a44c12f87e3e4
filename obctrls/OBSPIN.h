// ObSpin, the spin button: an upper and a lower half that step a value up and down, with an
// accelerating repeat while a half is held (window timer 1) and drag stepping once the
// pressed pointer leaves the control. Value stays between MinValue and MaxValue, or wraps
// with Cycle; the bound puts tell property sinks.
#pragma once

#include <cstdint>

#include "obctrls/CTLFRAME.h"

class IObSpin : public platform::com::IDispatch {
protected:
    ~IObSpin() = default;
};

namespace obspin_desc {
namespace com = platform::com;
inline constexpr com::ParamDesc retBool[] = {{"value", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inBool[] = {{"value", com::VT_BOOL}};
inline constexpr com::ParamDesc retR4[] = {{"value", com::VT_R4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inR4[] = {{"value", com::VT_R4}};
inline constexpr com::ParamDesc retI2[] = {{"value", com::VT_I2, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inI2[] = {{"value", com::VT_I2}};
inline constexpr com::ParamDesc retI4[] = {{"value", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc valueArg[] = {{"Value", com::VT_R4, com::PARAM_BYREF}};
inline constexpr com::ParamDesc changeArg[] = {{"Change", com::VT_R4, com::PARAM_BYREF}};
constexpr com::WORD GET = com::INVOKE_PROPERTYGET;
constexpr com::WORD PUT = com::INVOKE_PROPERTYPUT;

// The members of IObSpin in the library's order.
inline constexpr com::FuncDesc kFuncs[] = {
    {"Enabled", -514, GET, retBool},       {"Enabled", -514, PUT, inBool},
    {"Value", 0, GET, retR4},              {"Value", 0, PUT, inR4},
    {"MaxValue", 1, GET, retR4},           {"MaxValue", 1, PUT, inR4},
    {"MinValue", 2, GET, retR4},           {"MinValue", 2, PUT, inR4},
    {"Cycle", 3, GET, retBool},            {"Cycle", 3, PUT, inBool},
    {"ClickChange", 4, GET, retR4},        {"ClickChange", 4, PUT, inR4},
    {"RepeatChange", 5, GET, retR4},       {"RepeatChange", 5, PUT, inR4},
    {"PreRepeatDelay", 6, GET, retI2},     {"PreRepeatDelay", 6, PUT, inI2},
    {"SlowRepeatDelay", 7, GET, retI2},    {"SlowRepeatDelay", 7, PUT, inI2},
    {"FastRepeatDelay", 8, GET, retI2},    {"FastRepeatDelay", 8, PUT, inI2},
    {"AccelerateTime", 9, GET, retI2},     {"AccelerateTime", 9, PUT, inI2},
    {"DPEnabled", 10, GET, retBool},       {"DPEnabled", 10, PUT, inBool},
    {"DPDelay", 11, GET, retI2},           {"DPDelay", 11, PUT, inI2},
    {"DPChange", 12, GET, retR4},          {"DPChange", 12, PUT, inR4},
    {"DPDistance", 13, GET, retI2},        {"DPDistance", 13, PUT, inI2},
    {"DPPower", 14, GET, retR4},           {"DPPower", 14, PUT, inR4},
    {"DPGranularity", 15, GET, retR4},     {"DPGranularity", 15, PUT, inR4},
    {"hWnd", -515, GET, retI4},
};

inline constexpr com::FuncDesc kEventFuncs[] = {
    {"Change", 1, com::INVOKE_FUNC, valueArg},
    {"SpinUp", 2, com::INVOKE_FUNC, changeArg},
    {"SpinDown", 3, com::INVOKE_FUNC, changeArg},
    {"Changed", 4, com::INVOKE_FUNC, valueArg},
};
}  // namespace obspin_desc

class ObSpin final : public clsOrbelControl<ObSpin, IObSpin> {
public:
    enum Half : std::int32_t { None = 0, Upper = 1, Lower = 2 };
    static constexpr std::uintptr_t kTimer = 1;

    ObSpin(platform::com::ModuleState& module, platform::com::IUnknown* outer);

    static const platform::com::CoClassDesc& coclass_desc();
    static const platform::com::CLSID& class_id() { return CLSID_ObSpin; }
    static const platform::com::IID& default_iid() { return IID_IObSpin; }
    static const platform::com::MemberTable& member_table();
    static std::span<const platform::com::PropertyMapEntry> property_map();
    static std::span<const MessageRoute<ObSpin>> main_map();

    void onDraw(platform::win::HDC dc, const platform::win::RECT& bounds) override;

    // A saved Value comes before the saved bounds: loads take every value as stored and
    // bound the value once when all are in, so a value outside the default range survives.
    HRESULT Load(platform::com::IStream* stream) override;
    HRESULT Load(platform::com::IPropertyBag* bag, platform::com::IErrorLog* log) override;
    HRESULT SetData(const platform::com::FORMATETC* format, platform::com::STGMEDIUM* medium,
                    platform::com::BOOL release) override;
    using clsOrbelControl<ObSpin, IObSpin>::Load;

    void SetValue(float v);
    void Step(float amount);
    // MaxValue put (maximum) or MinValue put.
    void PutBound(bool maximum, float m);
    void PutEnabled(bool on);
    // Ends a press: with the capture released when this window still holds it, else (the
    // capture was taken away) as well. Changed is fired.
    void StopSpinning();
    // A press whose capture another window took ends at the next message it gets.
    bool EndPressIfCaptureLost();
    void StartTimer(int ms);
    void NotifyChanged();
    platform::win::RECT ClientRect() const;
    platform::win::RECT HalfRect(std::int32_t half) const;
    void Repaint(const platform::win::RECT* part, bool erase);

    // ---- state ----
    std::int32_t m_nPressed = None;
    std::int32_t m_bDragMode = 0;
    std::int32_t m_nCurrentInterval = 0;
    std::int32_t m_nElapsed = 0;
    float m_fLastChange = 0;
    bool m_bEnabled = true;
    float m_fValue = 0;
    float m_fMaxValue = 100;
    float m_fMinValue = 0;
    bool m_bCycle = false;
    float m_fClickChange = 1;
    float m_fRepeatChange = 1;
    std::int16_t m_nPreRepeatDelay = 250;
    std::int16_t m_nSlowRepeatDelay = 200;
    std::int16_t m_nFastRepeatDelay = 55;
    std::int16_t m_nAccelerateTime = 3000;
    bool m_bDPEnabled = true;
    std::int16_t m_nDPDelay = 55;
    float m_fDPChange = 10;
    float m_fDPDistance = 50;
    float m_fDPPower = 1;
    float m_fDPGranularity = 1;
    bool m_bInBoundPut = false;
    bool m_bLoading = false;
    template <class F>
    HRESULT Loading(F load);
};
