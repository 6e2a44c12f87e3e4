// ObEdit, the text box: an "EDIT" window inside the control window, with the usual text-box
// properties and events, a Format that filters typed characters (and the alphabet of
// handwriting recognition), integral height, and the pen-input properties and notifications
// for pen edit windows (which exist only where pen services do).
#pragma once

#include <cstdint>
#include <string>

#include "obctrls/CTLFRAME.h"
#include "orbel/PENLINK.h"

class IObEdit : public platform::com::IDispatch {
protected:
    ~IObEdit() = default;
};

namespace obedit_desc {
namespace com = platform::com;
inline constexpr com::ParamDesc retBstr[] = {{"value", com::VT_BSTR, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inBstr[] = {{"value", com::VT_BSTR}};
inline constexpr com::ParamDesc retBool[] = {{"value", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inBool[] = {{"value", com::VT_BOOL}};
inline constexpr com::ParamDesc retI4[] = {{"value", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inI4[] = {{"value", com::VT_I4}};
inline constexpr com::ParamDesc retI2[] = {{"value", com::VT_I2, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inI2[] = {{"value", com::VT_I2}};
inline constexpr com::ParamDesc retDisp[] = {{"value", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc inDisp[] = {{"value", com::VT_DISPATCH}};
inline constexpr com::ParamDesc mouseArgs[] = {{"Button", com::VT_I2, com::PARAM_BYREF},
                                               {"Shift", com::VT_I2, com::PARAM_BYREF},
                                               {"X", com::VT_R4, com::PARAM_BYREF},
                                               {"Y", com::VT_R4, com::PARAM_BYREF}};
inline constexpr com::ParamDesc keyArgs[] = {{"KeyCode", com::VT_I2, com::PARAM_BYREF},
                                             {"Shift", com::VT_I2, com::PARAM_BYREF}};
inline constexpr com::ParamDesc keyAsciiArg[] = {{"KeyAscii", com::VT_I2, com::PARAM_BYREF}};

constexpr com::WORD GET = com::INVOKE_PROPERTYGET;
constexpr com::WORD PUT = com::INVOKE_PROPERTYPUT;

// The members of IObEdit in the library's order.
inline constexpr com::FuncDesc kFuncs[] = {
    {"BackColor", -501, GET, retI4},      {"BackColor", -501, PUT, inI4},
    {"ForeColor", -513, GET, retI4},      {"ForeColor", -513, PUT, inI4},
    {"Enabled", -514, GET, retBool},      {"Enabled", -514, PUT, inBool},
    {"Font", -512, GET, retDisp},         {"Font", -512, PUT, inDisp},
    {"Font", -512, com::INVOKE_PROPERTYPUTREF, inDisp},
    {"Alignment", 1, GET, retI4},         {"Alignment", 1, PUT, inI4},
    {"HideSelection", 2, GET, retBool},   {"HideSelection", 2, PUT, inBool},
    {"MaxLength", 3, GET, retI2},         {"MaxLength", 3, PUT, inI2},
    {"MultiLine", 4, GET, retBool},       {"MultiLine", 4, PUT, inBool},
    {"PasswordChar", 5, GET, retBstr},    {"PasswordChar", 5, PUT, inBstr},
    {"ScrollBars", 6, GET, retI4},        {"ScrollBars", 6, PUT, inI4},
    {"SelStart", 7, GET, retI4},          {"SelStart", 7, PUT, inI4},
    {"SelLength", 8, GET, retI4},         {"SelLength", 8, PUT, inI4},
    {"SelText", 9, GET, retBstr},         {"SelText", 9, PUT, inBstr},
    {"Text", 0, GET, retBstr},            {"Text", 0, PUT, inBstr},
    {"ReadOnly", 10, GET, retBool},       {"ReadOnly", 10, PUT, inBool},
    {"HandleEnter", 11, GET, retBool},    {"HandleEnter", 11, PUT, inBool},
    {"BorderStyle", 12, GET, retI4},      {"BorderStyle", 12, PUT, inI4},
    {"CellHeight", 13, GET, retI4},       {"CellHeight", 13, PUT, inI4},
    {"CellWidth", 14, GET, retI4},        {"CellWidth", 14, PUT, inI4},
    {"CharSet", 15, GET, retI4},          {"CharSet", 15, PUT, inI4},
    {"CombBaseLine", 16, GET, retI4},     {"CombBaseLine", 16, PUT, inI4},
    {"CombColor", 17, GET, retI4},        {"CombColor", 17, PUT, inI4},
    {"CombEndHeight", 18, GET, retI4},    {"CombEndHeight", 18, PUT, inI4},
    {"CombHeight", 19, GET, retI4},       {"CombHeight", 19, PUT, inI4},
    {"CombEndMarker", 20, GET, retBool},  {"CombEndMarker", 20, PUT, inBool},
    {"CombNumCols", 21, GET, retI2},      {"CombNumCols", 21, PUT, inI2},
    {"CombNumRows", 22, GET, retI2},      {"CombNumRows", 22, PUT, inI2},
    {"CombSpacing", 23, GET, retI4},      {"CombSpacing", 23, PUT, inI4},
    {"CombStyle", 24, GET, retI4},        {"CombStyle", 24, PUT, inI4},
    {"DelayRecog", 25, GET, retBool},     {"DelayRecog", 25, PUT, inBool},
    {"EraseInk", 26, GET, retBool},       {"EraseInk", 26, PUT, inBool},
    {"hInk", 27, GET, retI4},
    {"InflateBottom", 28, GET, retI4},    {"InflateBottom", 28, PUT, inI4},
    {"InflateLeft", 29, GET, retI4},      {"InflateLeft", 29, PUT, inI4},
    {"InflateTop", 30, GET, retI4},       {"InflateTop", 30, PUT, inI4},
    {"InflateRight", 31, GET, retI4},     {"InflateRight", 31, PUT, inI4},
    {"InkColor", 32, GET, retI4},         {"InkColor", 32, PUT, inI4},
    {"InkDataMode", 33, GET, retI4},      {"InkDataMode", 33, PUT, inI4},
    {"InkDataString", 34, GET, retBstr},  {"InkDataString", 34, PUT, inBstr},
    {"InkWidth", 35, GET, retI2},         {"InkWidth", 35, PUT, inI2},
    {"OnTap", 36, GET, retBool},          {"OnTap", 36, PUT, inBool},
    {"EditStyle", 37, GET, retI4},        {"EditStyle", 37, PUT, inI4},
    {"Appearance", -520, GET, retI4},     {"Appearance", -520, PUT, inI4},
    {"IntegralHeight", 38, GET, retBool}, {"IntegralHeight", 38, PUT, inBool},
    {"hWnd", -515, GET, retI4},
    {"Format", 39, GET, retBstr},         {"Format", 39, PUT, inBstr},
};

inline constexpr com::FuncDesc kEventFuncs[] = {
    {"Click", 1, com::INVOKE_FUNC},           {"DblClick", 2, com::INVOKE_FUNC},
    {"Change", 3, com::INVOKE_FUNC},          {"MouseDown", 4, com::INVOKE_FUNC, mouseArgs},
    {"MouseMove", 5, com::INVOKE_FUNC, mouseArgs}, {"MouseUp", 6, com::INVOKE_FUNC, mouseArgs},
    {"KeyDown", 7, com::INVOKE_FUNC, keyArgs}, {"KeyPress", 8, com::INVOKE_FUNC, keyAsciiArg},
    {"KeyUp", 9, com::INVOKE_FUNC, keyArgs},
};
}  // namespace obedit_desc

// The codes of the pen message (WM_PENEVENT, of the pen link) a pen edit window sends its
// parent that the control answers.
inline constexpr std::uintptr_t PE_GETINKINGINFO = 13;
inline constexpr std::uintptr_t PE_ENDINPUT = 14;
// WM_COMMAND code of a pen edit window: recognition results are there.
inline constexpr std::uint32_t HN_RESULT = 20;
// The pen control message's codes for the recognised symbols: count, read, write.
inline constexpr std::uintptr_t HE_GETSYMBOLCOUNT = 11;
inline constexpr std::uintptr_t HE_GETSYMBOLS = 12;
inline constexpr std::uintptr_t HE_SETSYMBOLS = 13;
// What a refused symbol becomes: the recogniser's "unknown".
inline constexpr SYV SYV_UNKNOWN = 0x0002FFD2;
inline constexpr ALC ALC_DEFAULT_EDIT = 0x437F;

// The inking-information record of the pen interface (68 bytes).
struct PenTip {
    std::uint32_t cbSize;
    std::uint8_t btype, bwidth, bheight, bOpacity;
    std::uint32_t rgb;
    std::uint32_t dwFlags;
    std::uint32_t dwReserved;
};
struct PenRect {
    std::int32_t left, top, right, bottom;
};
struct InkingInfo {
    std::uint32_t cbSize;
    std::uint32_t wFlags;
    PenTip tip;
    PenRect rectClip;
    PenRect rectInkStop;
    std::uint32_t hcursor;
    std::uint32_t dwReserved;
};
static_assert(sizeof(PenTip) == 20 && sizeof(InkingInfo) == 68);

// The box guide of a boxed pen edit.
struct PenGuide {
    std::int32_t xOrigin, yOrigin, cxBox, cyBox, cxBase, cyBase, cHorzBox, cVertBox, cyMid;
};

// Format: the pattern a format stands for (short forms resolved) and what it admits.
std::string ResolveEditFormat(const std::string& format);
// Whether a typed character passes (backspace always does).
bool EditFormatAdmits(const std::string& format, std::uint32_t ch);
// The recognition alphabet of a format.
ALC EditFormatAlphabet(const std::string& format);

class ObEdit final : public clsOrbelControl<ObEdit, IObEdit> {
public:
    ObEdit(platform::com::ModuleState& module, platform::com::IUnknown* outer);
    ~ObEdit() override;

    static const platform::com::CoClassDesc& coclass_desc();
    static const platform::com::CLSID& class_id() { return CLSID_ObEdit; }
    static const platform::com::IID& default_iid() { return IID_IObEdit; }
    static const platform::com::MemberTable& member_table();
    static std::span<const platform::com::PropertyMapEntry> property_map();
    static std::span<const MessageRoute<ObEdit>> main_map();
    // The edit window's messages (its mouse and keys).
    static std::span<const MessageRoute<ObEdit>> edit_map();

    void onDraw(platform::win::HDC, const platform::win::RECT&) override {}
    HRESULT SetObjectRects(const platform::com::RECTL* position, const platform::com::RECTL* clip) override;
    HRESULT SetExtent(platform::com::DWORD aspect, const platform::com::SIZEL* size) override;
    // The text box does not ask to be recomposed on resizing.
    HRESULT GetMiscStatus(platform::com::DWORD aspect, platform::com::DWORD* status) override;
    HRESULT SetData(const platform::com::FORMATETC* format, platform::com::STGMEDIUM* medium,
                    platform::com::BOOL release) override;
    void ApplyPropertySetValue(const std::string& name, const platform::com::VARIANT& value);

    // The edit window's style and extended style from the properties.
    void EditWindowStyle(std::uint32_t* style, std::uint32_t* exStyle) const;
    // Makes the edit window (WM_CREATE and every recreation).
    bool CreateEditWindow();
    // The text kept, the window made again; nothing without a window.
    void RecreateEditWindow();
    HRESULT ApplyFont();
    // The integral size for a requested size in pixels.
    platform::win::POINT IntegralSize(int width, int height);
    std::string GetText() const;
    void FireMouse(platform::com::DISPID id, std::int16_t button, std::intptr_t lParam);
    void FireKey(platform::com::DISPID id, std::uintptr_t key);
    void FilterSymbols();
    void FillInkingInfo(InkingInfo& info) const;

    // ---- state ----
    platform::win::HWND m_hEdit = 0;
    const char* m_pszClass = platform::win::EDIT_CLASS;
    std::int32_t m_clrBack;
    std::int32_t m_clrFore;
    bool m_bHideSelection = true;
    bool m_bReadOnly = false;
    bool m_bHandleEnter = false;
    bool m_bMultiLine = false;
    bool m_bEnabled = true;
    std::u16string m_strPasswordChar;
    std::int32_t m_nAlignment = 0;
    std::int32_t m_nBorderStyle = 1;
    std::int32_t m_nScrollBars = 0;
    std::int32_t m_nEditStyle = 0;
    std::int32_t m_nMaxLength = 30000;
    std::int32_t m_nCellHeight = -1, m_nCellWidth = -1, m_nCharSet = -1, m_nCombBaseLine = -1, m_nCombColor = -1,
                 m_nCombEndHeight = -1, m_nCombHeight = -1;
    std::int16_t m_bCombEndMarker = -1, m_nCombNumCols = -1, m_nCombNumRows = -1;
    std::int32_t m_nCombSpacing = -1;
    std::int32_t m_nCombStyle = 0;
    std::int32_t m_nInflateBottom = -1, m_nInflateLeft = -1, m_nInflateRight = -1, m_nInflateTop = -1;
    std::int32_t m_nInkDataMode = 0;
    std::int32_t m_clrInk = -1;
    std::int16_t m_nInkWidth = -1;
    bool m_bOnTap = false;
    bool m_bDelayRecog = false;
    std::int32_t m_nAppearance = 1;
    bool m_bIntegralHeight = true;
    std::string m_strFormat;
    ALC m_nAlphabet = ALC_DEFAULT_EDIT;
    platform::gdi::Handle m_hBackBrush = 0;
    std::string m_strPendingText;
    platform::com::RECTL m_rcPos{};
    bool m_bHavePos = false;
    // Set while a character KeyPress replaced is typed.
    bool m_bRetyping = false;
    // The font description a property-set load builds.
    platform::com::FONTDESC m_LoadFont;
    std::u16string m_strLoadFace;
};
