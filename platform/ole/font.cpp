/*
 * Implements font objects reachable through IFont and, by property name, through automation, and
 * the function that creates them from a FONTDESC. A font is a plain description from which a GDI
 * handle is built on the first get_hFont. The setters go through change(), which edits the
 * description and deletes that handle, so the next get_hFont builds one with the new values. The
 * automation table calls the same getters and setters, so both ways in share one state. Handles
 * passed to AddRefHfont outlive such changes, until ReleaseHfont or the end of the object.
 */
#include "platform/ole/font.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/gdi/font.h"
#include "platform/gdi/objects.h"
#include "platform/win/display.h"

namespace platform::com {

namespace {

// CY is a 64-bit integer scaled by 10000, so 8.25 points is stored as 82500.
constexpr std::int64_t kCyPerPoint = 10000;

// The initial values are the font made when no FONTDESC is given. The defaulted comparison covers
// each field, so a field added here also has to be read in IsEqual, or fonts that differ from its
// default stop matching.
struct Description {
    std::u16string name = u"MS Sans Serif";
    std::int64_t size = 8 * kCyPerPoint;  // currency units
    std::int16_t weight = 400;
    std::int16_t charset = 0;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    friend bool operator==(const Description&, const Description&) = default;
};

class FontObject final : public ObjectBase<FontObject, IFont, DispatchImpl<FontObject, IFontDisp>> {
public:
    explicit FontObject(Description d) : d_(std::move(d)) {}
    // Deletes the current handle and also those kept by AddRefHfont that nobody released, so no
    // handle outlives the object.
    ~FontObject() override {
        dropHandle();
        for (HFONT kept : kept_) gdi::DeleteObject(kept);
    }

    // IDispatch is answered with the IFontDisp part, so both identifiers lead to the same dispatch
    // interface.
    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry map[] = {
            own<FontObject, IFont>(IID_IFont),
            own<FontObject, IFontDisp>(IID_IFontDisp),
            own<FontObject, IFontDisp>(IID_IDispatch),
        };
        return map;
    }
    static const MemberTable& member_table();

    const Description& description() const { return d_; }

    HRESULT get_Name(BSTR* out) override {
        if (!out) return E_POINTER;
        *out = SysAllocStringLen(d_.name.data(), static_cast<UINT>(d_.name.size()));
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT put_Name(BSTR name) override {
        if (!name) return E_INVALIDARG;
        return change([&] { d_.name = bstr_view(name); });
    }
    HRESULT get_Size(CY* out) override { return out ? (out->int64 = d_.size, S_OK) : E_POINTER; }
    HRESULT put_Size(CY size) override {
        if (size.int64 < 0) return E_INVALIDARG;
        return change([&] { d_.size = size.int64; });
    }
    // Bold is not stored but derived from the weight: 600 and up reads as bold. Setting it
    // overwrites the weight, so a font of weight 900 set to bold becomes 700.
    HRESULT get_Bold(std::int32_t* out) override { return out ? (*out = d_.weight >= 600, S_OK) : E_POINTER; }
    HRESULT put_Bold(std::int32_t bold) override { return change([&] { d_.weight = bold ? 700 : 400; }); }
    HRESULT get_Italic(std::int32_t* out) override { return out ? (*out = d_.italic, S_OK) : E_POINTER; }
    HRESULT put_Italic(std::int32_t on) override { return change([&] { d_.italic = on != 0; }); }
    HRESULT get_Underline(std::int32_t* out) override { return out ? (*out = d_.underline, S_OK) : E_POINTER; }
    HRESULT put_Underline(std::int32_t on) override { return change([&] { d_.underline = on != 0; }); }
    HRESULT get_Strikethrough(std::int32_t* out) override { return out ? (*out = d_.strike, S_OK) : E_POINTER; }
    HRESULT put_Strikethrough(std::int32_t on) override { return change([&] { d_.strike = on != 0; }); }
    HRESULT get_Weight(std::int16_t* out) override { return out ? (*out = d_.weight, S_OK) : E_POINTER; }
    HRESULT put_Weight(std::int16_t weight) override { return change([&] { d_.weight = weight; }); }
    HRESULT get_Charset(std::int16_t* out) override { return out ? (*out = d_.charset, S_OK) : E_POINTER; }
    HRESULT put_Charset(std::int16_t charset) override { return change([&] { d_.charset = charset; }); }

    // The handle stays the object's own: the caller must not delete it, and the next setter call
    // makes it invalid unless AddRefHfont was called for it. After a failed creation handle_ stays
    // null, so a later call tries again.
    HRESULT get_hFont(HFONT* out) override {
        if (!out) return E_POINTER;
        if (!handle_) {
            gdi::LogFont lf;
            // A negative height asks GDI for the em height; a positive one would mean the cell
            // height, which includes internal leading.
            lf.lfHeight = -pixelHeight();
            lf.lfWeight = d_.weight;
            lf.lfItalic = d_.italic;
            lf.lfUnderline = d_.underline;
            lf.lfStrikeOut = d_.strike;
            lf.lfCharSet = static_cast<std::uint8_t>(d_.charset);
            lf.lfFaceName = utf8_from_utf16(d_.name);
            handle_ = gdi::CreateFontIndirect(lf);
        }
        *out = handle_;
        return handle_ ? S_OK : E_FAIL;
    }
    // The copy gets the description and the ratio but no handles: it builds its own on demand, so
    // neither object can delete the other's.
    HRESULT Clone(IFont** out) override {
        if (!out) return E_POINTER;
        auto* copy = new (std::nothrow) FontObject(d_);
        if (!copy) return (*out = nullptr, E_OUTOFMEMORY);
        copy->ratioLogical_ = ratioLogical_;
        copy->ratioHimetric_ = ratioHimetric_;
        copy->AddRef();
        *out = copy;
        return S_OK;
    }
    // Reads the other font through its interface only, so it may be another implementation. Bold
    // is not asked for because the weight already decides it, and the ratio does not count. A font
    // that cannot be read counts as different.
    HRESULT IsEqual(IFont* other) override {
        if (!other) return E_POINTER;
        Description o;
        BSTR name = nullptr;
        CY size{};
        std::int32_t italic = 0, underline = 0, strike = 0;
        if (FAILED(other->get_Name(&name)) || FAILED(other->get_Size(&size)) ||
            FAILED(other->get_Weight(&o.weight)) || FAILED(other->get_Charset(&o.charset)) ||
            FAILED(other->get_Italic(&italic)) || FAILED(other->get_Underline(&underline)) ||
            FAILED(other->get_Strikethrough(&strike))) {
            // The name may already have been fetched when a later getter failed; freeing a null
            // BSTR does nothing.
            SysFreeString(name);
            return S_FALSE;
        }
        // The text has to be copied into the description before the BSTR behind the view is freed.
        o.name = bstr_view(name);
        SysFreeString(name);
        o.size = size.int64;
        o.italic = italic != 0;
        o.underline = underline != 0;
        o.strike = strike != 0;
        return o == d_ ? S_OK : S_FALSE;
    }
    // Both numbers must be positive, as pixelHeight divides by the second. Once set, a ratio can
    // be replaced but not removed, so the font no longer follows the display's resolution.
    HRESULT SetRatio(std::int32_t cyLogical, std::int32_t cyHimetric) override {
        if (cyLogical <= 0 || cyHimetric <= 0) return E_INVALIDARG;
        return change([&] {
            ratioLogical_ = cyLogical;
            ratioHimetric_ = cyHimetric;
        });
    }
    HRESULT AddRefHfont(HFONT font) override {
        if (!font || font != handle_) return E_INVALIDARG;
        // Kept apart from the object's own handle, which the next change may drop.
        kept_.push_back(font);
        // Cleared without deleting, since kept_ now owns the handle. The next get_hFont creates a
        // new one.
        handle_ = 0;
        return S_OK;
    }
    // Accepts only handles held in kept_; the object's current handle is refused. Each call
    // removes one entry and returns at once, because erasing invalidates the iterator.
    HRESULT ReleaseHfont(HFONT font) override {
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (*it == font) {
                kept_.erase(it);
                gdi::DeleteObject(font);
                return S_OK;
            }
        return E_INVALIDARG;
    }

private:
    // Runs the edit, then drops the handle even if the value is the same as before. It cannot
    // report a refusal, so callers check their arguments first.
    template <class F>
    HRESULT change(F&& f) {
        f();
        dropHandle();
        return S_OK;
    }
    void dropHandle() {
        if (handle_) gdi::DeleteObject(handle_);
        // The reset makes get_hFont build anew and keeps a second call from deleting the same
        // handle twice.
        handle_ = 0;
    }
    // The em height in device pixels: points at the display's dots per inch, or by the ratio.
    std::int32_t pixelHeight() const {
        // 120000 currency units give 12 points, which at 96 dots per inch make 12 * 96 / 72 = 16
        // pixels.
        const double points = static_cast<double>(d_.size) / kCyPerPoint;
        double pixels;
        // An inch has 2540 HIMETRIC units and 72 points. With SetRatio(96, 2540), 12 points are
        // 423.33 HIMETRIC units and again 16 pixels.
        if (ratioHimetric_ > 0)
            pixels = points * 2540.0 / 72.0 * ratioLogical_ / ratioHimetric_;
        else
            pixels = points * win::displayProfile().dpiY / 72.0;
        // Rounds to nearest: 8 points at 96 dots per inch are 10.67 pixels and become 11, where a
        // plain cast would give 10.
        return static_cast<std::int32_t>(std::lround(pixels));
    }

    Description d_;
    HFONT handle_ = 0;
    std::vector<HFONT> kept_;
    // Both stay zero until SetRatio, which pixelHeight takes as the sign to use the display's
    // resolution.
    std::int32_t ratioLogical_ = 0;
    std::int32_t ratioHimetric_ = 0;
};

// The pointer must have been made from a FontObject pointer; one to a base part would be cast
// without adjustment.
FontObject& self(void* p) {
    return *static_cast<FontObject*>(p);
}

constexpr ParamDesc retBstr[] = {{"value", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inBstr[] = {{"value", VT_BSTR}};
constexpr ParamDesc retCy[] = {{"value", VT_CY, PARAM_RETVAL}};
constexpr ParamDesc inCy[] = {{"value", VT_CY}};
constexpr ParamDesc retBool[] = {{"value", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc inBool[] = {{"value", VT_BOOL}};
constexpr ParamDesc retI2[] = {{"value", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc inI2[] = {{"value", VT_I2}};

// The IFont getters write a 32-bit 0 or 1, so the flag goes through return_bool rather than
// straight into the result as the other types do.
HRESULT returnFlag(const Call& c, HRESULT (FontObject::*get)(std::int32_t*), FontObject& f) {
    std::int32_t v = 0;
    const HRESULT hr = (f.*get)(&v);
    c.return_bool(v != 0);
    return hr;
}

// Each property has a get and a put entry under the same DISPID. Getters that write straight into
// the result set its type first, and it must name the union member whose address they pass.
constexpr Member fontMembers[] = {
    {"Name", DISPID_FONT_NAME, INVOKE_PROPERTYGET, retBstr,
     [](void* s, const Call& c) { c.result->vt = VT_BSTR; return self(s).get_Name(&c.result->bstrVal); }},
    {"Name", DISPID_FONT_NAME, INVOKE_PROPERTYPUT, inBstr,
     [](void* s, const Call& c) { return self(s).put_Name(c.arg(0).bstrVal); }},
    {"Size", DISPID_FONT_SIZE, INVOKE_PROPERTYGET, retCy,
     [](void* s, const Call& c) { c.result->vt = VT_CY; return self(s).get_Size(&c.result->cyVal); }},
    {"Size", DISPID_FONT_SIZE, INVOKE_PROPERTYPUT, inCy,
     [](void* s, const Call& c) { return self(s).put_Size(c.arg(0).cyVal); }},
    {"Bold", DISPID_FONT_BOLD, INVOKE_PROPERTYGET, retBool,
     [](void* s, const Call& c) { return returnFlag(c, &FontObject::get_Bold, self(s)); }},
    {"Bold", DISPID_FONT_BOLD, INVOKE_PROPERTYPUT, inBool,
     [](void* s, const Call& c) { return self(s).put_Bold(c.boolean(0)); }},
    {"Italic", DISPID_FONT_ITALIC, INVOKE_PROPERTYGET, retBool,
     [](void* s, const Call& c) { return returnFlag(c, &FontObject::get_Italic, self(s)); }},
    {"Italic", DISPID_FONT_ITALIC, INVOKE_PROPERTYPUT, inBool,
     [](void* s, const Call& c) { return self(s).put_Italic(c.boolean(0)); }},
    {"Underline", DISPID_FONT_UNDER, INVOKE_PROPERTYGET, retBool,
     [](void* s, const Call& c) { return returnFlag(c, &FontObject::get_Underline, self(s)); }},
    {"Underline", DISPID_FONT_UNDER, INVOKE_PROPERTYPUT, inBool,
     [](void* s, const Call& c) { return self(s).put_Underline(c.boolean(0)); }},
    {"Strikethrough", DISPID_FONT_STRIKE, INVOKE_PROPERTYGET, retBool,
     [](void* s, const Call& c) { return returnFlag(c, &FontObject::get_Strikethrough, self(s)); }},
    {"Strikethrough", DISPID_FONT_STRIKE, INVOKE_PROPERTYPUT, inBool,
     [](void* s, const Call& c) { return self(s).put_Strikethrough(c.boolean(0)); }},
    {"Weight", DISPID_FONT_WEIGHT, INVOKE_PROPERTYGET, retI2,
     [](void* s, const Call& c) { c.result->vt = VT_I2; return self(s).get_Weight(&c.result->iVal); }},
    {"Weight", DISPID_FONT_WEIGHT, INVOKE_PROPERTYPUT, inI2,
     [](void* s, const Call& c) { return self(s).put_Weight(c.i2(0)); }},
    {"Charset", DISPID_FONT_CHARSET, INVOKE_PROPERTYGET, retI2,
     [](void* s, const Call& c) { c.result->vt = VT_I2; return self(s).get_Charset(&c.result->iVal); }},
    {"Charset", DISPID_FONT_CHARSET, INVOKE_PROPERTYPUT, inI2,
     [](void* s, const Call& c) { return self(s).put_Charset(c.i2(0)); }},
};

// Defined after the class because the entries call its members. The table is built once, on the
// first call, and shared by all fonts.
const MemberTable& FontObject::member_table() {
    static const MemberTable table(fontMembers);
    return table;
}

}  // namespace

HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Description d;
    if (desc) {
        if (desc->cbSizeofstruct != sizeof(FONTDESC)) return E_INVALIDARG;
        // A null name keeps the default face, while the other fields are taken from the FONTDESC
        // as given.
        if (desc->lpstrName) d.name = desc->lpstrName;
        d.size = desc->cySize.int64;
        d.weight = desc->sWeight;
        d.charset = desc->sCharset;
        d.italic = desc->fItalic != 0;
        d.underline = desc->fUnderline != 0;
        d.strike = desc->fStrikethrough != 0;
    }
    auto* font = new (std::nothrow) FontObject(std::move(d));
    if (!font) return E_OUTOFMEMORY;
    // This reference holds the object during QueryInterface. After the Release only the caller's
    // reference is left, or, if the interface is not supported, none, and the object goes away.
    font->AddRef();
    const HRESULT hr = font->QueryInterface(iid, out);
    font->Release();
    return hr;
}

}  // namespace platform::com
