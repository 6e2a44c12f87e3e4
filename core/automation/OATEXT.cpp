/*
 * Puts texts and annotations behind COM interfaces. A call, early or late bound, ends in a member
 * of the shared class templates, which finds the wrapped object, checks its class and passes it to
 * a maptext function or to the core; lengths, angles, strings and flags change between interface
 * and core form on the way. The annotation face reuses the whole text implementation and adds its
 * own members. The arrays of entries further down feed both the type library descriptions and the
 * dispatch tables, and the factories at the end make the faces as inner objects of a wrapper.
 */
#include "core/automation/OATEXT.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR_ANNOT.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/ANNOT.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/TEXT.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPOBJ_MEMBERS.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "orbel/DPOINT.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// These two lines compile the common map object members for both interfaces here, so that other
// files can link to them.
template class clsMapObjectMembers<IMapText>;
template class clsMapObjectMembers<IMapAnnotation>;

// ---- The shared text operations ----

namespace maptext {

BSTR GetText(const clsText& text) { return AnsiToBSTR(text.GetText()); }

void SetText(clsText& text, BSTR value) { text.SetText(com::bstr_to_utf8(value).c_str()); }

// The core sets both alignments in one call, so the vertical one is read first and handed back as
// it was. With vertical 1 and horizontal 0 in place, a call with 2 ends in SetAlignment(1, 2).
// Both core calls take the vertical value first.
void SetHAlignment(clsText& text, std::int32_t horizontal) {
    std::int32_t vertical = 0, current = 0;
    text.GetAlignment(&vertical, &current);
    text.SetAlignment(vertical, horizontal);
}

// The mirror image of SetHAlignment: the horizontal value is kept, and the vertical one read along
// with it goes unused.
void SetVAlignment(clsText& text, std::int32_t vertical) {
    std::int32_t current = 0, horizontal = 0;
    text.GetAlignment(&current, &horizontal);
    text.SetAlignment(vertical, horizontal);
}

// A core angle is a 32-bit binary one with 2^31 for 180 degrees, so 2^30 reads as 90.
double GetAngle(const clsText& text) { return BinaryAngleToDegrees(text.GetAngle()); }

void SetAngle(clsText& text, double degrees) { text.SetAngle(DegreesToBinaryAngle(degrees)); }

// Lengths are converted on the way out here and on the way in by the setter, so callers meet
// interface units in both directions. The text width below is treated alike.
double GetCharacterSpacing(const clsText& text) { return ToInterfaceUnits(text.GetCharacterSpacing()); }

void SetCharacterSpacing(clsText& text, double spacing) { text.SetCharacterSpacing(ToCoreUnits(spacing)); }

double GetTextWidth(const clsText& text) { return ToInterfaceUnits(text.GetTextWidth()); }

void SetTextWidth(clsText& text, double width) { text.SetTextWidth(ToCoreUnits(width)); }

BSTR GetFontName(const clsText& text) { return AnsiToBSTR(text.GetFontName()); }

void SetFontName(clsText& text, BSTR name) { text.SetFont(com::bstr_to_utf8(name).c_str()); }

// The units argument is the core size of one font unit. Were it 20, a core size of 240 would read
// as 12, and setting 12 would store 240 again. It must not be zero, since the getter divides by
// it.
double GetFontSize(const clsText& text, double units) { return text.GetFontSize() / units; }

void SetFontSize(clsText& text, double size, double units) { text.SetFontSize(size * units); }

VARIANT_BOOL GetFontItalic(const clsText& text) { return ToVariantBool(text.GetFontItalic()); }

// A true VARIANT_BOOL is -1 while the core is given 1, so the flag is reduced to 1 or 0 instead of
// being cast. Underline and strikeout do the same.
void SetFontItalic(clsText& text, VARIANT_BOOL flag) { text.SetFontItalic(FromVariantBool(flag) ? 1 : 0); }

VARIANT_BOOL GetFontUnderline(const clsText& text) { return ToVariantBool(text.IsUnderline()); }

void SetFontUnderline(clsText& text, VARIANT_BOOL flag) { text.SetUnderline(FromVariantBool(flag) ? 1 : 0); }

VARIANT_BOOL GetFontStrikeout(const clsText& text) { return ToVariantBool(text.IsStrikeout()); }

void SetFontStrikeout(clsText& text, VARIANT_BOOL flag) { text.SetStrikeout(FromVariantBool(flag) ? 1 : 0); }

}  // namespace maptext

namespace maptext {
namespace {

// ---- IMapText's members, once for both faces ----

// Face begins with IMapText's members (IMapText or IMapAnnotation).
template <class Face>
class clsMapTextMembers : public clsMapObjectMembers<Face> {
public:
    // The insertion point, where the generic position is the corner of the bounds.
    HRESULT get_Position(IMapPoint** pVal) override {
        // Looked up here just to choose between the two answers; OnText makes its own lookup for
        // the real work.
        clsText* text = MemberText();
        // An object of another kind (the wrapper followed a mutation) has only the generic one.
        if (!text) return clsMapObjectMembers<Face>::get_Position(pVal);
        return OnText(pVal, [&](clsText& t) {
            clsDPoint insertion;
            t.GetInsertionPoint(&insertion);
            // The point given out is a snapshot made from a local record: moving the text later
            // does not change it, and changing it does not move the text.
            return GiveOut(NewMapPoint(insertion), pVal);
        });
    }

    HRESULT get_Text(BSTR* pVal) override {
        return OnText(pVal, [&](clsText& t) {
            *pVal = GetText(t);
            return S_OK;
        });
    }
    // Sets the string as the feature face's Text does.
    HRESULT put_Text(BSTR newVal) override {
        return OnText([&](clsText& t) {
            // Unqualified names such as SetText and GetAngle find the maptext functions above. A
            // member added to this class under one of those names would hide them and change what
            // these bodies call.
            SetText(t, newVal);
            return S_OK;
        });
    }
    HRESULT get_HAlignment(HAlignmentConstants* pVal) override {
        // The core's number becomes the interface constant by a plain cast, so the two sets have
        // to keep the same values. The vertical alignment relies on this too.
        return OnText(pVal, [&](clsText& t) {
            *pVal = static_cast<HAlignmentConstants>(t.GetHAlignment());
            return S_OK;
        });
    }
    HRESULT put_HAlignment(HAlignmentConstants newVal) override {
        return OnText([&](clsText& t) {
            SetHAlignment(t, newVal);
            return S_OK;
        });
    }
    HRESULT get_VAlignment(VAlignmentConstants* pVal) override {
        return OnText(pVal, [&](clsText& t) {
            *pVal = static_cast<VAlignmentConstants>(t.GetVAlignment());
            return S_OK;
        });
    }
    HRESULT put_VAlignment(VAlignmentConstants newVal) override {
        return OnText([&](clsText& t) {
            SetVAlignment(t, newVal);
            return S_OK;
        });
    }
    // Read and Write, at the end of the class, wrap the short members: the lambda gives or takes
    // the value, and they add the lookup of the text and the S_OK.
    HRESULT get_Angle(double* pVal) override { return Read(pVal, [](clsText& t) { return GetAngle(t); }); }
    HRESULT put_Angle(double newVal) override {
        return Write([&](clsText& t) { SetAngle(t, newVal); });
    }
    HRESULT get_CharacterSpacing(double* pVal) override {
        return Read(pVal, [](clsText& t) { return GetCharacterSpacing(t); });
    }
    HRESULT put_CharacterSpacing(double newVal) override {
        return Write([&](clsText& t) { SetCharacterSpacing(t, newVal); });
    }
    HRESULT get_TextWidth(double* pVal) override { return Read(pVal, [](clsText& t) { return GetTextWidth(t); }); }
    HRESULT put_TextWidth(double newVal) override {
        return Write([&](clsText& t) { SetTextWidth(t, newVal); });
    }
    HRESULT get_TextBoundsWidth(double* pVal) override {
        // Measured afresh from the corners at each call, unlike TextWidth, which the core holds as
        // a setting.
        return Read(pVal, [](clsText& t) { return CornerDistance(t, TEXT_CORNER_BOTTOM_RIGHT); });
    }
    // The interface has a slot for this put, so it has to be there, but a measured distance has
    // nothing to set: the value is ignored and the answer is E_FAIL. The height is refused in the
    // same way.
    HRESULT put_TextBoundsWidth(double) override { return Refused(); }
    HRESULT get_TextBoundsHeight(double* pVal) override {
        return Read(pVal, [](clsText& t) { return CornerDistance(t, TEXT_CORNER_TOP_LEFT); });
    }
    HRESULT put_TextBoundsHeight(double) override { return Refused(); }
    HRESULT get_CornerPosition(TextCornerConstants corner, IMapPoint** pVal) override {
        return OnText(pVal, [&](clsText& t) {
            clsDPoint point;
            // A nonzero answer means that the core gave no such corner. The member then fails
            // before a point object is made, so there is nothing to release.
            if (t.GetCorner(corner, &point) != 0) return E_FAIL;
            return GiveOut(NewMapPoint(point), pVal);
        });
    }
    // The whole text moves so that the corner lies on the point, which passes unscaled.
    HRESULT put_CornerPosition(TextCornerConstants corner, IMapPoint* newVal) override {
        return OnText([&](clsText& t) {
            clsDPoint point;
            // Both arguments are checked before the text is touched, so a bad corner or an
            // unusable point leaves it where it was. The corner is tested first, and when it is
            // out of range the point is not read at all.
            if (!IsCorner(corner) || !MapPointToPoint(newVal, &point)) return E_FAIL;
            t.SetCorner(corner, point);
            return S_OK;
        });
    }
    HRESULT get_FontCode(std::int32_t* pVal) override {
        return Read(pVal, [](clsText& t) { return t.GetFontCode(); });
    }
    HRESULT put_FontCode(std::int32_t newVal) override {
        return Write([&](clsText& t) { t.SetFontCode(newVal); });
    }
    HRESULT get_FontName(BSTR* pVal) override { return Read(pVal, [](clsText& t) { return GetFontName(t); }); }
    HRESULT put_FontName(BSTR newVal) override {
        return Write([&](clsText& t) { SetFontName(t, newVal); });
    }
    // Without a current document there are no font units to convert by.
    HRESULT get_FontSize(double* pVal) override {
        return OnText(pVal, [&](clsText& t) {
            // The units come from whichever document is current at the time of the call, so the
            // same text can read as a different size once another document becomes current.
            const clsCoreDoc* doc = GetCurrentDoc();
            if (!doc) return E_FAIL;
            *pVal = GetFontSize(t, doc->GetFontUnits());
            return S_OK;
        });
    }
    HRESULT put_FontSize(double newVal) override {
        return OnText([&](clsText& t) {
            const clsCoreDoc* doc = GetCurrentDoc();
            if (!doc) return E_FAIL;
            // The conversion mirrors the getter's: the size is multiplied by the same units that
            // get_FontSize divides by, so a size put and read under one document agrees.
            SetFontSize(t, newVal, doc->GetFontUnits());
            return S_OK;
        });
    }
    HRESULT get_FontWeight(std::int32_t* pVal) override {
        return Read(pVal, [](clsText& t) { return t.GetFontWeight(); });
    }
    HRESULT put_FontWeight(std::int32_t newVal) override {
        return Write([&](clsText& t) { t.SetFontWeight(newVal); });
    }
    HRESULT get_FontItalic(VARIANT_BOOL* pVal) override {
        return Read(pVal, [](clsText& t) { return GetFontItalic(t); });
    }
    HRESULT put_FontItalic(VARIANT_BOOL newVal) override {
        return Write([&](clsText& t) { SetFontItalic(t, newVal); });
    }
    HRESULT get_FontUnderline(VARIANT_BOOL* pVal) override {
        return Read(pVal, [](clsText& t) { return GetFontUnderline(t); });
    }
    HRESULT put_FontUnderline(VARIANT_BOOL newVal) override {
        return Write([&](clsText& t) { SetFontUnderline(t, newVal); });
    }
    HRESULT get_FontStrikeout(VARIANT_BOOL* pVal) override {
        return Read(pVal, [](clsText& t) { return GetFontStrikeout(t); });
    }
    HRESULT put_FontStrikeout(VARIANT_BOOL newVal) override {
        return Write([&](clsText& t) { SetFontStrikeout(t, newVal); });
    }

protected:
    // Protected and not virtual: a face is destroyed as its own final class, and code outside
    // cannot delete one through this base.
    ~clsMapTextMembers() = default;

    // The text the members act on; null when the wrapper holds none.
    clsText* MemberText() const {
        // The this-> is needed because MemberObject belongs to a base that depends on the template
        // parameter; the bare name would not be looked up there. The annotation face comes through
        // here too, so its text members work only while an annotation also answers yes to
        // CLASSID_TEXT.
        clsDrawnObject* object = this->MemberObject();
        return object && object->IsKindOf(CLASSID_TEXT) ? static_cast<clsText*>(object) : nullptr;
    }
    // The text is looked up at each call and the pointer is not kept, because the wrapper may hold
    // another object, or none, by the next one.
    template <class F>
    HRESULT OnText(F&& body) {
        return mapobject::OnObject(MemberText(), std::forward<F>(body));
    }
    // The form for getters: the out pointer goes to OnObject along with the text, and the body
    // writes through it.
    template <class T, class F>
    HRESULT OnText(T* out, F&& body) {
        return mapobject::OnObject(MemberText(), out, std::forward<F>(body));
    }

    // A new value object for the caller, or the out-of-memory answer when none was made.
    template <class T>
    static HRESULT GiveOut(T* made, T** out) {
        // No reference is added: the one the object was made with becomes the caller's. On failure
        // the target is not written here.
        if (!made) return com::E_OUTOFMEMORY;
        *out = made;
        return S_OK;
    }

private:
    // Serves getters that cannot fail once there is a text: whatever the lambda returns is stored
    // and the answer is S_OK. A getter with a failure of its own, such as get_FontSize, uses
    // OnText directly.
    template <class T, class F>
    HRESULT Read(T* out, F&& read) {
        return OnText(out, [&](clsText& t) {
            *out = read(t);
            return S_OK;
        });
    }
    // The counterpart for puts. The lambda's own result, if it has one, is dropped, so a put that
    // must report a failure has to use OnText.
    template <class F>
    HRESULT Write(F&& write) {
        return OnText([&](clsText& t) {
            write(t);
            return S_OK;
        });
    }
    // Answers without looking for the text, so the result is the same whether or not the wrapper
    // holds one.
    static HRESULT Refused() {
        clsMemberFrame frame;
        return E_FAIL;
    }
    static bool IsCorner(std::int32_t corner) {
        // A range test, which holds only while the corner codes run without gaps from bottom left,
        // the lowest, to top left, the highest.
        return corner >= TEXT_CORNER_BOTTOM_LEFT && corner <= TEXT_CORNER_TOP_LEFT;
    }
    // From the bottom-left corner, in interface units.
    static double CornerDistance(const clsText& t, std::int32_t corner) {
        clsDPoint from, to;
        t.GetCorner(TEXT_CORNER_BOTTOM_LEFT, &from);
        t.GetCorner(corner, &to);
        // The distance is taken in core units and converted once, at the end: corners at (0, 0)
        // and (3000, 4000) lie 5000 core units apart, and that 5000 is what gets converted.
        return ToInterfaceUnits(from.Distance(to));
    }
};

// ---- IMapAnnotation's own members ----

class clsMapAnnotationMembers : public clsMapTextMembers<IMapAnnotation> {
public:
    HRESULT get_PositionFlags(std::int32_t* pVal) override {
        return OnAnnotation(pVal, [&](clsAnnotation& a) {
            *pVal = static_cast<std::int32_t>(a.GetPositionFlags(nullptr));
            return S_OK;
        });
    }
    // The flags pass through 16 signed bits, as the feature face's do.
    HRESULT put_PositionFlags(std::int32_t newVal) override {
        return OnAnnotation([&](clsAnnotation& a) {
            // The narrowing keeps the low 16 bits and makes the highest of them the sign: 65535
            // arrives as -1 and 65536 as 0.
            return ftrannot::SetPositionFlags(a, static_cast<std::int16_t>(newVal));
        });
    }
    HRESULT get_Delta(IMapPoint** pVal) override {
        return OnAnnotation(pVal, [&](clsAnnotation& a) { return ftrannot::Delta(a, pVal); });
    }
    // Without a target the core keeps flags, offset and place.
    HRESULT put_Delta(IMapPoint* newVal) override {
        return OnAnnotation([&](clsAnnotation& a) {
            clsDPoint offset;
            // The point is read before the annotation is touched, so one that cannot be read
            // leaves the old offset in place.
            if (!MapPointToPoint(newVal, &offset)) return E_FAIL;
            // The core takes flags and offset together, so the present flags are read and passed
            // back, and the offset is the one thing this call means to change.
            a.SetPosition(a.GetPositionFlags(nullptr), offset);
            return S_OK;
        });
    }
    // Found by key, near the text first; the annotation is not placed again.
    HRESULT get_Target(IMapObject** pVal) override {
        return OnAnnotation(pVal, [&](clsAnnotation& a) {
            return GetObjectInterface(a.GetTarget(false), IID_IMapObject, reinterpret_cast<void**>(pVal));
        });
    }

protected:
    ~clsMapAnnotationMembers() = default;

private:
    clsAnnotation* MemberAnnotation() const {
        // A narrower test than MemberText's: should the wrapper come to hold a plain text, the
        // inherited text members go on working while the annotation's own find nothing to act on.
        // No this-> is needed here, as the base is a complete class and not a dependent one.
        clsDrawnObject* object = MemberObject();
        return object && object->IsKindOf(CLASSID_ANNOTATION) ? static_cast<clsAnnotation*>(object) : nullptr;
    }
    template <class F>
    HRESULT OnAnnotation(F&& body) {
        return mapobject::OnObject(MemberAnnotation(), std::forward<F>(body));
    }
    template <class T, class F>
    HRESULT OnAnnotation(T* out, F&& body) {
        return mapobject::OnObject(MemberAnnotation(), out, std::forward<F>(body));
    }
};

// ---- The transfer face ----

class clsTransferTextStub : public IMapTransferText {
public:
    // The arguments are not read. None of these overrides can be left out: with one missing the
    // class would stay abstract, and clsMapTextFace, which inherits it, could not be made.
    HRESULT Reserved1(clsDPoint) override { return NotImplemented(); }
    HRESULT Reserved2(std::int32_t) override { return NotImplemented(); }
    HRESULT Reserved3(std::int32_t) override { return NotImplemented(); }
    HRESULT Reserved4(std::int32_t) override { return NotImplemented(); }
    HRESULT Reserved5(double) override { return NotImplemented(); }
    HRESULT Reserved6(std::int32_t) override { return NotImplemented(); }
    HRESULT Reserved7(clsTransferTextRecord) override { return NotImplemented(); }
    HRESULT Reserved8(std::int32_t) override { return NotImplemented(); }

protected:
    ~clsTransferTextStub() = default;

private:
    static HRESULT NotImplemented() {
        clsMemberFrame frame;
        return com::E_NOTIMPL;
    }
};

// ---- Late binding ----
// IMapObject's entries first (their own identifiers), then the text's from 27 and the
// annotation's from 43: a get and its put share one.

namespace params = oainvoke::params;

// CornerPosition is a property with an argument. The corner comes first both ways; the point is
// the return value of the get and the second argument of the put.
inline constexpr com::ParamDesc kCornerGet[] = {{"corner", com::VT_I4},
                                                {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kCornerPut[] = {{"corner", com::VT_I4}, {"newVal", com::VT_UNKNOWN}};

// The text's sixteen properties take 27 to 42, so the annotation's start at 43 with no gap.
// Clients may have these numbers compiled in, so a new text property cannot simply be slipped in
// between.
constexpr DISPID kFirstTextID = 27;
constexpr DISPID kFirstAnnotationID = 43;
// Counts entries, not properties: sixteen properties with a get and a put each give 32.
constexpr std::size_t kTextMemberCount = 32;
// PositionFlags and Delta have two entries each and Target, which is read-only, has one.
constexpr std::size_t kAnnotationMemberCount = 5;

// The entries' invokers reach the members' class wherever it sits within D.
template <class D, com::Invoker Inner>
HRESULT ViaText(void* self, const com::Call& c) {
    // The pointer arrives as void* and stands for a D, so it is cast to D first and to the
    // members' class second. That base may lie at another address within D, and a single cast from
    // void* would miss the adjustment. MembersOf can tell the class because &D::get_TextWidth has
    // the type of the class that declares the member, not of D.
    return Inner(static_cast<decltype(mapobject::MembersOf(&D::get_TextWidth))>(static_cast<D*>(self)), c);
}
// The same two casts for members declared in clsMapAnnotationMembers; an annotation's text entries
// still go through ViaText.
template <class D, com::Invoker Inner>
HRESULT ViaAnnotation(void* self, const com::Call& c) {
    return Inner(static_cast<decltype(mapobject::MembersOf(&D::get_PositionFlags))>(static_cast<D*>(self)), c);
}

// An object argument as a script passes it: only its MapPoint face is read; none fails.
inline IMapPoint* PointFromArgument(const com::Call& c, UINT i, com::Ptr<IMapPoint>& holder) {
    // The pointer returned is borrowed: the holder owns the reference that the query took, so the
    // caller must keep the holder alive until it has finished with the point.
    holder = com::Ptr<IMapPoint>::query(c.arg(i).punkVal, IID_IMapPoint);
    return holder.get();
}

// A template over the face because each invoker has to cast back to the exact class behind the
// void*. Both faces get the same names, identifiers and order, with invokers of their own.
template <class D>
constexpr std::array<com::Member, kTextMemberCount> TextEntries() {
    using namespace oainvoke;
    using namespace oainvoke::kinds;
    using M = decltype(mapobject::MembersOf(&D::get_TextWidth));
    // Identifiers are written as offsets from the first one: FontStrikeout, at 15, comes to 42.
    constexpr DISPID id = kFirstTextID;
    // An entry too many fails to compile, but one too few leaves a blank entry at the end without
    // complaint, so kTextMemberCount has to change together with the list.
    return {{
        {"Text", id, GET, params::kRetText, &ViaText<D, &Gives<&D::get_Text, com::VT_BSTR>>},
        {"Text", id, PUT, params::kText, &ViaText<D, &Takes<&D::put_Text, com::VT_BSTR>>},
        {"HAlignment", id + 1, GET, params::kRetLong, &ViaText<D, &Gives<&D::get_HAlignment, com::VT_I4>>},
        {"HAlignment", id + 1, PUT, params::kLong, &ViaText<D, &Takes<&D::put_HAlignment, com::VT_I4>>},
        {"VAlignment", id + 2, GET, params::kRetLong, &ViaText<D, &Gives<&D::get_VAlignment, com::VT_I4>>},
        {"VAlignment", id + 2, PUT, params::kLong, &ViaText<D, &Takes<&D::put_VAlignment, com::VT_I4>>},
        {"Angle", id + 3, GET, params::kRetDouble, &ViaText<D, &Gives<&D::get_Angle, com::VT_R8>>},
        {"Angle", id + 3, PUT, params::kDouble, &ViaText<D, &Takes<&D::put_Angle, com::VT_R8>>},
        {"CharacterSpacing", id + 4, GET, params::kRetDouble,
         &ViaText<D, &Gives<&D::get_CharacterSpacing, com::VT_R8>>},
        {"CharacterSpacing", id + 4, PUT, params::kDouble, &ViaText<D, &Takes<&D::put_CharacterSpacing, com::VT_R8>>},
        {"TextWidth", id + 5, GET, params::kRetDouble, &ViaText<D, &Gives<&D::get_TextWidth, com::VT_R8>>},
        {"TextWidth", id + 5, PUT, params::kDouble, &ViaText<D, &Takes<&D::put_TextWidth, com::VT_R8>>},
        {"TextBoundsWidth", id + 6, GET, params::kRetDouble,
         &ViaText<D, &Gives<&D::get_TextBoundsWidth, com::VT_R8>>},
        {"TextBoundsWidth", id + 6, PUT, params::kDouble, &ViaText<D, &Takes<&D::put_TextBoundsWidth, com::VT_R8>>},
        {"TextBoundsHeight", id + 7, GET, params::kRetDouble,
         &ViaText<D, &Gives<&D::get_TextBoundsHeight, com::VT_R8>>},
        {"TextBoundsHeight", id + 7, PUT, params::kDouble,
         &ViaText<D, &Takes<&D::put_TextBoundsHeight, com::VT_R8>>},
        {"CornerPosition", id + 8, GET, kCornerGet,
         [](void* s, const com::Call& c) -> HRESULT {
             // The conversion from D to the members' class is implicit here, and the compiler
             // adjusts the address as ViaText does.
             M members = static_cast<D*>(s);
             IMapPoint* point = nullptr;
             const HRESULT hr = members->get_CornerPosition(static_cast<TextCornerConstants>(c.i4(0)), &point);
             // The result is stored only on success, so a failed call does not publish the null
             // pointer. The reference goes over with the pointer, and nothing is released here.
             if (SUCCEEDED(hr)) oainvoke::Store<com::VT_UNKNOWN>(c, static_cast<IUnknown*>(point));
             return hr;
         }},
        {"CornerPosition", id + 8, PUT, kCornerPut,
         [](void* s, const com::Call& c) -> HRESULT {
             M members = static_cast<D*>(s);
             // Declared in this scope so that the reference lasts until put_CornerPosition has
             // returned. Argument 0 is the corner and argument 1 the point.
             com::Ptr<IMapPoint> point;
             return members->put_CornerPosition(static_cast<TextCornerConstants>(c.i4(0)), PointFromArgument(c, 1, point));
         }},
        {"FontCode", id + 9, GET, params::kRetLong, &ViaText<D, &Gives<&D::get_FontCode, com::VT_I4>>},
        {"FontCode", id + 9, PUT, params::kLong, &ViaText<D, &Takes<&D::put_FontCode, com::VT_I4>>},
        {"FontName", id + 10, GET, params::kRetText, &ViaText<D, &Gives<&D::get_FontName, com::VT_BSTR>>},
        {"FontName", id + 10, PUT, params::kText, &ViaText<D, &Takes<&D::put_FontName, com::VT_BSTR>>},
        {"FontSize", id + 11, GET, params::kRetDouble, &ViaText<D, &Gives<&D::get_FontSize, com::VT_R8>>},
        {"FontSize", id + 11, PUT, params::kDouble, &ViaText<D, &Takes<&D::put_FontSize, com::VT_R8>>},
        {"FontWeight", id + 12, GET, params::kRetLong, &ViaText<D, &Gives<&D::get_FontWeight, com::VT_I4>>},
        {"FontWeight", id + 12, PUT, params::kLong, &ViaText<D, &Takes<&D::put_FontWeight, com::VT_I4>>},
        {"FontItalic", id + 13, GET, params::kRetBool, &ViaText<D, &Gives<&D::get_FontItalic, com::VT_BOOL>>},
        {"FontItalic", id + 13, PUT, params::kBool, &ViaText<D, &Takes<&D::put_FontItalic, com::VT_BOOL>>},
        {"FontUnderline", id + 14, GET, params::kRetBool, &ViaText<D, &Gives<&D::get_FontUnderline, com::VT_BOOL>>},
        {"FontUnderline", id + 14, PUT, params::kBool, &ViaText<D, &Takes<&D::put_FontUnderline, com::VT_BOOL>>},
        {"FontStrikeout", id + 15, GET, params::kRetBool, &ViaText<D, &Gives<&D::get_FontStrikeout, com::VT_BOOL>>},
        {"FontStrikeout", id + 15, PUT, params::kBool, &ViaText<D, &Takes<&D::put_FontStrikeout, com::VT_BOOL>>},
    }};
}

// Kept apart from the text's entries so that the text face does not get them. The identifiers come
// to 43 for PositionFlags, 44 for Delta and 45 for Target.
template <class D>
constexpr std::array<com::Member, kAnnotationMemberCount> AnnotationEntries() {
    using namespace oainvoke;
    using namespace oainvoke::kinds;
    constexpr DISPID id = kFirstAnnotationID;
    return {{
        {"PositionFlags", id, GET, params::kRetLong, &ViaAnnotation<D, &Gives<&D::get_PositionFlags, com::VT_I4>>},
        {"PositionFlags", id, PUT, params::kLong, &ViaAnnotation<D, &Takes<&D::put_PositionFlags, com::VT_I4>>},
        {"Delta", id + 1, GET, params::kRetUnknown, &ViaAnnotation<D, &Gives<&D::get_Delta, com::VT_UNKNOWN>>},
        {"Delta", id + 1, PUT, mapobject::kUnknown,
         [](void* s, const com::Call& c) -> HRESULT {
             // Delta's put takes an object, so the argument is first queried for its point
             // interface, and the reference is held here during the call.
             com::Ptr<IMapPoint> point;
             return static_cast<D*>(s)->put_Delta(PointFromArgument(c, 0, point));
         }},
        {"Target", id + 2, GET, params::kRetDispatch, &ViaAnnotation<D, &Gives<&D::get_Target, com::VT_DISPATCH>>},
    }};
}

// The type library's help strings by member name.
constexpr MemberHelp kHelp[] = {
    {"HAlignment", "Sets/returns the horizontal alignment."},
    {"VAlignment", "Sets/returns the vertical alignment."},
    {"Angle", "Sets/returns the text orientation in anticlockwise degrees."},
    {"CharacterSpacing", "Sets/returns the inter-character spacing in map units."},
    {"TextWidth", "Sets/returns the width of the text envelope in map units."},
    {"TextBoundsWidth", "Returns the distance from the bottom-left corner of the text to the bottom-right corner"},
    {"TextBoundsHeight", "Returns the distance from the bottom-left corner of the text to the top-left corner"},
    {"CornerPosition", "Returns/sets the corner position of the text"},
    {"FontCode", "Sets/returns the feature's logical font code."},
    {"FontName", "Sets/returns the feature's logical font name."},
    {"FontSize", "Sets/returns the feature's font size in font units."},
    {"FontWeight", "Sets/returns the feature's font weight."},
    {"FontItalic", "Sets/returns the feature's italic font flag."},
    {"FontUnderline", "Sets/returns the feature's underline font flag."},
    {"FontStrikeout", "Sets/returns the feature's strikeout font flag."},
    {"PositionFlags", "Sets/returns the positioning flags."},
    {"Target", "Returns the annotation target."},
};

// ---- The faces ----

class clsMapTextFace final
    : public clsWrapperFace<clsMapTextFace, com::DispatchImpl<clsMapTextFace, clsMapTextMembers<IMapText>>,
                            clsTransferTextStub> {
public:
    clsMapTextFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapTextFace() override { clsMemberFrame frame; }

    static com::InterfaceMap interface_map() {
        // Four identifiers over two vtables: the first three share IMapText's, which begins with
        // the slots of IMapObject and IDispatch, and IMapTransferText has the one that comes with
        // the stub.
        static const com::InterfaceEntry map[] = {
            com::own<clsMapTextFace, IMapText>(IID_IMapText),
            com::own<clsMapTextFace, IMapText>(IID_IMapObject),
            com::own<clsMapTextFace, IMapText>(com::IID_IDispatch),
            com::own<clsMapTextFace, IMapTransferText>(IID_IMapTransferText),
        };
        return map;
    }
    static const com::MemberTable& member_table();

protected:
    // The link between the shared member classes and the wrapper: MemberText and MemberAnnotation
    // both start from this pointer and make the class test themselves, so none is made here.
    clsDrawnObject* MemberObject() const override { return FaceObject(); }
};

// Answers IMapText as well, through the same vtable, because IMapAnnotation begins with the text's
// slots. Unlike the text face it does not inherit the transfer stub, so its map has no
// IMapTransferText.
class clsMapAnnotationFace final
    : public clsWrapperFace<clsMapAnnotationFace, com::DispatchImpl<clsMapAnnotationFace, clsMapAnnotationMembers>> {
public:
    clsMapAnnotationFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapAnnotationFace() override { clsMemberFrame frame; }

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<clsMapAnnotationFace, IMapAnnotation>(IID_IMapAnnotation),
            com::own<clsMapAnnotationFace, IMapAnnotation>(IID_IMapText),
            com::own<clsMapAnnotationFace, IMapAnnotation>(IID_IMapObject),
            com::own<clsMapAnnotationFace, IMapAnnotation>(com::IID_IDispatch),
        };
        return map;
    }
    static const com::MemberTable& member_table();

protected:
    clsDrawnObject* MemberObject() const override { return FaceObject(); }
};

constexpr auto kTextMembers = AfterMapObjectMembers<clsMapTextFace>(TextEntries<clsMapTextFace>());
// Joined in the order of the interface: the common members, then the text's, then the
// annotation's.
constexpr auto kAnnotationMembers =
    JoinMembers(AfterMapObjectMembers<clsMapAnnotationFace>(TextEntries<clsMapAnnotationFace>()),
                AnnotationEntries<clsMapAnnotationFace>());
// One help table serves both interfaces, although it also names members, such as Target, that
// IMapText does not have.
constexpr auto kTextFuncs = DescribeMembers(kTextMembers, kHelp);
constexpr auto kAnnotationFuncs = DescribeMembers(kAnnotationMembers, kHelp);

const com::InterfaceDesc kIMapTextDesc{"IMapText", IID_IMapText, com::InterfaceKind::Dual, kTextFuncs};
const com::InterfaceDesc kIMapAnnotationDesc{"IMapAnnotation", IID_IMapAnnotation, com::InterfaceKind::Dual,
                                             kAnnotationFuncs};
// The flag marks the default interface, the one a client gets when it names just the class.
const com::ImplDesc kMapTextFaces[] = {{&kIMapTextDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::ImplDesc kMapAnnotationFaces[] = {{&kIMapAnnotationDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: a text or annotation hands out its own wrapper.
const com::CoClassDesc kMapTextClassDesc{"MapText", CLSID_MapText, false, kMapTextFaces};
const com::CoClassDesc kMapAnnotationClassDesc{"MapAnnotation", CLSID_MapAnnotation, false, kMapAnnotationFaces};
// Each interface has to be paired with the table of its own face. The invokers cast the void* to
// that face, so with the two tables exchanged they would treat one class as the other.
const clsOrbelCoreEntry kIMapTextEntry(kIMapTextDesc, &clsMapTextFace::member_table);
const clsOrbelCoreEntry kIMapAnnotationEntry(kIMapAnnotationDesc, &clsMapAnnotationFace::member_table);
const clsOrbelCoreEntry kMapTextClassEntry(kMapTextClassDesc);
const clsOrbelCoreEntry kMapAnnotationClassEntry(kMapAnnotationClassDesc);

// The names and numbers that clients see for the alignments. get_HAlignment casts the core's value
// straight to this enumeration, so a changed number here would also change what that value means
// to a client.
constexpr com::EnumValue kHAlignmentValues[] = {
    {"mapTextHAlignLeft", mapTextHAlignLeft, "The alignment point is at the left of the text."},
    {"mapTextHAlignCentre", mapTextHAlignCentre, "The alignment point is at the centre of the text."},
    {"mapTextHAlignRight", mapTextHAlignRight, "The alignment point is at the right of the text."},
};
constexpr com::EnumValue kVAlignmentValues[] = {
    {"mapTextVAlignDescender", mapTextVAlignDescender, "The alignment point is on the the descender line."},
    {"mapTextVAlignBaseline", mapTextVAlignBaseline, "The alignment point is on the the base line."},
    {"mapTextVAlignMidAscender", mapTextVAlignMidAscender,
     "The alignment point is on the the middle of the character ascent."},
    {"mapTextVAlignTop", mapTextVAlignTop, "The alignment point is on the the top of the ascent."},
};
constexpr com::EnumValue kTextCornerValues[] = {
    {"mapTextBottomLeft", mapTextBottomLeft, "blc"},
    {"mapTextBottomRight", mapTextBottomRight, "brc"},
    {"mapTextTopLeft", mapTextTopLeft, "tlc"},
    {"mapTextTopRight", mapTextTopRight, "trc"},
};
constexpr com::EnumDesc kHAlignmentConstants{"HAlignmentConstants", kHAlignmentValues};
constexpr com::EnumDesc kVAlignmentConstants{"VAlignmentConstants", kVAlignmentValues};
constexpr com::EnumDesc kTextCornerConstants{"TextCornerConstants", kTextCornerValues};
// A description does nothing by itself; these objects are what hand the three enumerations on.
const clsOrbelCoreEntry kHAlignmentEntry(kHAlignmentConstants);
const clsOrbelCoreEntry kVAlignmentEntry(kVAlignmentConstants);
const clsOrbelCoreEntry kTextCornerEntry(kTextCornerConstants);

const com::MemberTable& clsMapTextFace::member_table() {
    // Built at the first call and then shared by all text faces. The table is tied to the
    // interface description as well as to the entries.
    static const com::MemberTable table(kTextMembers, &kIMapTextDesc);
    return table;
}

// The annotation needs a table of its own even for the text members, since their invokers are
// compiled for its class.
const com::MemberTable& clsMapAnnotationFace::member_table() {
    static const com::MemberTable table(kAnnotationMembers, &kIMapAnnotationDesc);
    return table;
}

}  // namespace
}  // namespace maptext

IUnknown* NewMapTextFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    // Checked before anything is made: outer supplies the identity and wrapper the object, and a
    // face lacking either could not work.
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<maptext::clsMapTextFace>(outer, wrapper);
}

IUnknown* NewMapAnnotationFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    // Made as an inner object, so the annotation's face shares the identity of the wrapper given
    // as outer instead of standing as an object of its own.
    return com::make_inner<maptext::clsMapAnnotationFace>(outer, wrapper);
}
