/*
 * Wraps a drawing transform and display property records in automation objects that do not own
 * what they show. Property members mostly pass through Get or Put, which open a member frame and
 * ask Target for the record; once it cannot be reached, the answer is "Invalid object". The
 * factory chosen decides how that is noticed: weak links to a document, data source, list or drawn
 * object, or a counted reference on a holder. A record or transform without such a tie must be cut
 * off with DetachRenderService before it is freed.
 */
#include "core/automation/OARENDER.h"

#include <new>

#include "core/automation/OAAREAPROP.h"
#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAMARKPROP.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAVIEW_internal.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/RENDERER_EXT.h"
#include "orbel/COMUTIL.h"
#include "orbel/DXFORM.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

namespace {

using platform::com::InterfaceEntry;
using platform::com::InterfaceMap;

// Answered by the service objects made here only: the object's own address, uncounted.
constexpr IID IID_RenderService{0x5F0C2E61, 0x8B3D, 0x4A57, {0x9C, 0x12, 0x7E, 0x40, 0xD1, 0x6A, 0x23, 0xB8}};

// Automation's true is -1, all bits set. Values coming in are compared with 0 instead, so a client
// that passes 1 also means true.
constexpr VARIANT_BOOL TRUE_BOOL = -1;
constexpr VARIANT_BOOL FALSE_BOOL = 0;
// Sits above the 24 colour bits. Read as a signed long, this word is -16777216, the value
// published below as rgbTransparent.
constexpr std::uint32_t TRANSPARENT_BYTE = 0xFF000000u;

VARIANT_BOOL Bool(bool value) { return value ? TRUE_BOOL : FALSE_BOOL; }

// The engine's way to cut an object off from its target while clients still hold references. The
// destructor is protected and not virtual, so nothing can be deleted through this type.
class clsRenderService {
public:
    virtual void Detach() = 0;

protected:
    // Runs after the service's own destruction: the frame's exit comes last.
    ~clsRenderService() { clsMemberFrame frame; }
};

// The cast must happen before the address becomes a void pointer: this base is not the first one,
// so its address differs from the object's. FindService casts the void pointer straight back to
// clsRenderService, which is correct only for this adjusted address.
template <class D>
void* ServiceOf(D& object) {
    return static_cast<clsRenderService*>(&object);
}

// The query adds no reference, so the result must not be released and is good only while the
// caller holds the object. Null, or an object that does not know the private identifier, gives
// null.
clsRenderService* FindService(IUnknown* object) {
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_RenderService, &found))) return nullptr;
    return static_cast<clsRenderService*>(found);
}

// Borrows the transform it is made with and keeps no link to its owner. Detach is the only thing
// that tells it the transform is gone, after which both members answer E_FAIL.
class clsMapTransform final : public platform::com::ObjectBase<clsMapTransform, IMapTransform>,
                              public clsRenderService {
public:
    clsMapTransform(const clsTransform* transform, double scale) : m_pTransform(transform), m_dScale(scale) {}

    // Converts in place: x and y carry interface units in and device coordinates out. The inputs
    // are first scaled to core units, so with a unit factor of 10 an x of 5 enters the transform
    // as 50; the result is not scaled back. A detached object answers E_FAIL before the pointers
    // are looked at, and neither value is written on failure.
    HRESULT Transform(double* x, double* y) override {
        clsMemberFrame frame;
        if (!m_pTransform) return E_FAIL;
        if (!x || !y) return E_POINTER;
        const double factor = GetUnitFactor();
        const clsDPoint device = m_pTransform->TransformPoint(clsDPoint(*x * factor, *y * factor));
        *x = device.x;
        *y = device.y;
        return S_OK;
    }
    // Gives the scale handed over at construction, not one worked out from the transform, but
    // still only while the transform is attached.
    HRESULT get_Scale(double* value) override {
        clsMemberFrame frame;
        if (!m_pTransform) return E_FAIL;
        if (!value) return E_POINTER;
        *value = m_dScale;
        return S_OK;
    }
    void Detach() override { m_pTransform = nullptr; }

    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry entries[] = {
            platform::com::own<clsMapTransform, IMapTransform>(IID_IMapTransform),
            platform::com::raw_identity<clsMapTransform, &ServiceOf<clsMapTransform>>(IID_RenderService)};
        return entries;
    }

private:
    const clsTransform* m_pTransform;
    double m_dScale;
};

// The published face of a display property record; see IMapProperty. It neither owns the
// record nor keeps its owner alive: a weak link to the owner (document, data source record)
// or a reference on the holding automation object keeps it from reaching a freed record.
class clsMapProperty final
    : public clsAutomationObject<clsMapProperty, IMapProperty, IID_IMapProperty, CLSID_MapProperty>,
      public clsRenderService {
public:
    // The owner and the source are independent. When both are given, both must be alive for the
    // record to be reached; when neither is, these two links do not guard it.
    clsMapProperty(clsProperty* property, clsCoreDoc* owner, clsDatasource* source = nullptr)
        : m_pProperty(property), m_Owner(owner), m_bOwned(owner != nullptr), m_Source(source),
          m_bOfSource(source != nullptr) {}
    static const platform::com::MemberTable& member_table();

    HRESULT get_Color(std::uint32_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetColor(); });
    }
    HRESULT put_Color(std::uint32_t value) override {
        // The core leaves a reference's tag (in the colour and thickness fields) alone.
        return Put([value](clsProperty& p) { p.SetColor(value); });
    }
    HRESULT get_UseForSymbols(VARIANT_BOOL* value) override {
        return Get(value, [](const clsProperty& p) { return Bool(p.IsColourOpaque()); });
    }
    HRESULT put_UseForSymbols(VARIANT_BOOL value) override {
        // A reference holds its tag where the colour would be.
        return Put([value](clsProperty& p) {
            // The sense is reversed here: "use" means opaque. For red, 0x0000FF, true passes on
            // 0x000000FF and false 0xFF0000FF. On a reference the call changes nothing and still
            // answers S_OK.
            if (!p.IsReference()) p.SetColor(WithTransparency(p.GetColor(), value == 0));
        });
    }
    HRESULT get_FillBackColor(std::uint32_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetFillBackColor(); });
    }
    HRESULT put_FillBackColor(std::uint32_t value) override {
        return Put([value](clsProperty& p) { p.SetFillBackColor(value); });
    }
    HRESULT get_FillBackColorTransparent(VARIANT_BOOL* value) override {
        // The test is made on the packed form of the colour, not on the value that
        // get_FillBackColor returns.
        return Get(value, [](const clsProperty& p) { return Bool(IsTransparentColour(p.GetPackedFillBackColor())); });
    }
    HRESULT put_FillBackColorTransparent(VARIANT_BOOL value) override {
        // Nonzero sets the transparent byte, the opposite of put_UseForSymbols. The low 24 bits
        // are written back as GetFillBackColor gave them.
        return Put([value](clsProperty& p) { p.SetFillBackColor(WithTransparency(p.GetFillBackColor(), value != 0)); });
    }
    HRESULT get_FillForeColor(std::uint32_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetFillForeColor(); });
    }
    HRESULT put_FillForeColor(std::uint32_t value) override {
        return Put([value](clsProperty& p) { p.SetFillForeColor(value); });
    }
    HRESULT get_FillForeColorTransparent(VARIANT_BOOL* value) override {
        return Get(value, [](const clsProperty& p) { return Bool(IsTransparentColour(p.GetPackedFillForeColor())); });
    }
    HRESULT put_FillForeColorTransparent(VARIANT_BOOL value) override {
        return Put([value](clsProperty& p) { p.SetFillForeColor(WithTransparency(p.GetFillForeColor(), value != 0)); });
    }
    HRESULT get_LineStyle(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int16_t>(p.GetLineStyle()); });
    }
    // Takes both styles in one short: the line style in the low four bits and the fill style in
    // the five above. It thus replaces the fill style too; put_LineStyleOnly changes the line
    // alone. Setting a style also takes back Null, which the colour and thickness setters do not
    // do here.
    HRESULT put_LineStyle(std::int16_t value) override {
        return Put([value](clsProperty& p) {
            PutStyles(p, value);
            p.SetNull(false);
        });
    }
    HRESULT get_FillStyle(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int32_t>(p.GetFillStyle()); });
    }
    HRESULT put_FillStyle(std::int32_t value) override {
        return Put([value](clsProperty& p) {
            // The mask keeps five bits, the range 0 to 31 of the published FillStyles. Larger
            // values wrap and are not refused: 33 becomes 1.
            p.SetFillStyle(static_cast<std::uint16_t>(value & 0x1F));
            p.SetNull(false);
        });
    }
    HRESULT get_LineStyleOnly(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int32_t>(p.GetLineStyleOnly()); });
    }
    HRESULT put_LineStyleOnly(std::int32_t value) override {
        return Put([value](clsProperty& p) {
            // Four bits only, so 17 becomes 1. The fill style is left alone, unlike in
            // put_LineStyle.
            p.SetLineStyle(static_cast<std::uint16_t>(value & 0xF));
            p.SetNull(false);
        });
    }
    HRESULT get_LineThickness(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetLineThickness(); });
    }
    HRESULT put_LineThickness(std::int16_t value) override {
        // The core leaves a reference's tag alone.
        return Put([value](clsProperty& p) { p.SetLineThickness(value); });
    }
    HRESULT get_Visible(VARIANT_BOOL* value) override {
        return Get(value, [](const clsProperty& p) { return Bool(p.IsVisible()); });
    }
    HRESULT put_Visible(VARIANT_BOOL value) override {
        return Put([value](clsProperty& p) { p.SetVisible(value != 0); });
    }
    HRESULT get_MinScale(double* value) override {
        return Get(value, [](const clsProperty& p) { return DecodeScale(p.GetMinScale()); });
    }
    // The record keeps an encoded integer and the getter decodes it, so the number read back need
    // not equal the one that was put.
    HRESULT put_MinScale(double value) override {
        return Put([value](clsProperty& p) { PutMinScale(p, value); });
    }
    HRESULT get_MaxScale(double* value) override {
        return Get(value, [](const clsProperty& p) { return DecodeScale(p.GetMaxScale()); });
    }
    HRESULT put_MaxScale(double value) override {
        return Put([value](clsProperty& p) { PutMaxScale(p, value); });
    }
    HRESULT get_Priority(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int16_t>(p.GetPriority()); });
    }
    HRESULT put_Priority(std::int16_t value) override {
        return Put([value](clsProperty& p) {
            // Limited to the ends of a byte, where the styles are masked: 300 is stored as 255 and
            // -5 as 0. A plain cast would turn 300 into 44.
            p.SetPriority(static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value));
        });
    }
    HRESULT get_NodeBitmapNumber(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int16_t>(p.GetNodeBitmap()); });
    }
    HRESULT put_NodeBitmapNumber(std::int16_t value) override {
        // The cast keeps the bits: -1 goes on as 65535. The getters cast the other way, so numbers
        // above 32767 appear negative to a client.
        return Put([value](clsProperty& p) { p.SetNodeBitmap(static_cast<std::uint16_t>(value)); });
    }
    HRESULT get_NearNodeBitmapNumber(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int16_t>(p.GetNearNodeBitmap()); });
    }
    HRESULT put_NearNodeBitmapNumber(std::int16_t value) override {
        return Put([value](clsProperty& p) { p.SetNearNodeBitmap(static_cast<std::uint16_t>(value)); });
    }
    HRESULT get_FarNodeBitmapNumber(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int16_t>(p.GetFarNodeBitmap()); });
    }
    HRESULT put_FarNodeBitmapNumber(std::int16_t value) override {
        return Put([value](clsProperty& p) { p.SetFarNodeBitmap(static_cast<std::uint16_t>(value)); });
    }
    // Indexes count by their low 16 bits, unsigned, as the mark array does.
    HRESULT get_NodeMark(std::int32_t Index, std::int16_t* value) override {
        return Get(value, [Index](const clsProperty& p) { return static_cast<std::int16_t>(p.GetNodeMark(Index & 0xFFFF)); });
    }
    HRESULT put_NodeMark(std::int32_t Index, std::int16_t value) override {
        // A mark keeps only its two low bits, so 5 is stored as 1. Index 65537 means entry 1,
        // because only its low 16 bits count.
        return Put([Index, value](clsProperty& p) { p.SetNodeMark(Index & 0xFFFF, static_cast<std::uint8_t>(value & 3)); });
    }
    HRESULT get_NodeMarkArraySize(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetNodeMarkArraySize(); });
    }
    HRESULT put_NodeMarkArraySize(std::int32_t value) override {
        // Only the low 16 bits count here too: 70000 asks for 4464 entries and 65536 for none.
        return Put([value](clsProperty& p) { p.SetNodeMarkArraySize(value & 0xFFFF); });
    }
    // Written out in full because it has a failure of its own, which Put cannot report: an
    // argument that does not convert to a short gives E_FAIL with no mark changed. A left-out
    // argument resets the marks to 0.
    HRESULT ResetNodeMarks(VARIANT newVal) override {
        clsMemberFrame frame;
        clsProperty* property = Target();
        if (!property) return InvalidObject();
        std::int16_t mark = 0;
        if (!ReadShort(newVal, &mark)) return E_FAIL;
        // Without a mark array there is nothing to reset and the call still succeeds. The mark is
        // cut to 0 to 3, as in put_NodeMark.
        if (property->GetNodeMarkArraySize() > 0) property->ResetNodeMarks(static_cast<std::uint8_t>(mark & 3));
        return S_OK;
    }
    // LineStyle is the packed form of put_LineStyle and sets the fill style as well. The null mark
    // is not cleared explicitly here, and the same holds for SetVisuals.
    HRESULT SetProperties(std::uint32_t Color, std::int16_t LineStyle, std::int16_t LineThickness,
                          VARIANT_BOOL Visible) override {
        return Put([=](clsProperty& p) {
            p.SetColor(Color);
            PutStyles(p, LineStyle);
            p.SetLineThickness(LineThickness);
            p.SetVisible(Visible != 0);
        });
    }
    // Here the two styles come separately, ls cut to four bits and fs to five. A packed value as
    // in put_LineStyle must not be passed in ls, since its fill part would be dropped.
    HRESULT SetVisuals(std::uint32_t LineColor, std::int32_t ls, std::int16_t LineThickness, std::int32_t fs,
                       std::uint32_t FillForeColor, std::uint32_t FillBackColor, VARIANT_BOOL Visible) override {
        return Put([=](clsProperty& p) {
            p.SetColor(LineColor);
            p.SetLineStyle(static_cast<std::uint16_t>(ls & 0xF));
            p.SetLineThickness(LineThickness);
            p.SetFillStyle(static_cast<std::uint16_t>(fs & 0x1F));
            p.SetFillForeColor(FillForeColor);
            p.SetFillBackColor(FillBackColor);
            p.SetVisible(Visible != 0);
        });
    }
    // Each limit is encoded on its own, and only the maximum is held to the table's last step.
    // Their order is not compared.
    HRESULT SetScales(double MinScale, double MaxScale) override {
        return Put([=](clsProperty& p) {
            PutMinScale(p, MinScale);
            PutMaxScale(p, MaxScale);
        });
    }
    // All four flags are written at each call. The interface has no getters for them, so a caller
    // who wants to change one has to supply the other three as well.
    HRESULT SetFlags(VARIANT_BOOL Selectable, VARIANT_BOOL Hitable, VARIANT_BOOL Locked,
                     VARIANT_BOOL SnapRequired) override {
        return Put([=](clsProperty& p) {
            p.SetSelectable(Selectable != 0);
            p.SetHitable(Hitable != 0);
            p.SetLocked(Locked != 0);
            p.SetSnapRequired(SnapRequired != 0);
        });
    }
    // The arguments come in the order near, far, node, and each number is cast as in its single
    // setter.
    HRESULT SetBitmaps(std::int16_t NearBitmapNumber, std::int16_t FarBitmapNumber,
                       std::int16_t NodeBitmapNumber) override {
        return Put([=](clsProperty& p) {
            p.SetNearNodeBitmap(static_cast<std::uint16_t>(NearBitmapNumber));
            p.SetFarNodeBitmap(static_cast<std::uint16_t>(FarBitmapNumber));
            p.SetNodeBitmap(static_cast<std::uint16_t>(NodeBitmapNumber));
        });
    }
    // Sets the mark that put_LineStyle, put_FillStyle and put_LineStyleOnly clear again.
    HRESULT Null() override {
        return Put([](clsProperty& p) { p.SetNull(true); });
    }
    HRESULT get_Reference(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int32_t>(p.GetReference()); });
    }
    // The number crosses as a signed long with its bits kept, so a reference with the top bit set
    // is negative to a client.
    HRESULT put_Reference(std::int32_t value) override {
        return Put([value](clsProperty& p) { p.SetReference(static_cast<std::uint32_t>(value)); });
    }
    HRESULT GetReferenced(IMapProperty** value) override {
        clsMemberFrame frame;
        clsProperty* property = Target();
        if (!property) return InvalidObject();
        if (!value) return E_POINTER;
        *value = nullptr;
        const clsProperty* found = property->GetReferenced();
        // No referenced record is not an error: the caller gets S_OK with a null pointer and has
        // to test the pointer, not only the code.
        if (!found) return S_OK;
        // The entry lives in the current document's map: it goes with that document.
        *value = Make(const_cast<clsProperty*>(found), GetCurrentDoc(), nullptr);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    // More lenient than ResetNodeMarks: an argument that is missing or does not convert counts as
    // 0, so the node marks are not kept and the call goes ahead.
    HRESULT Dereference(VARIANT keepNodeMarks) override {
        clsMemberFrame frame;
        clsProperty* property = Target();
        if (!property) return InvalidObject();
        std::int16_t keep = 0;
        if (!ReadShort(keepNodeMarks, &keep)) keep = 0;
        property->Dereference(keep != 0);
        return S_OK;
    }
    HRESULT get_Style(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int32_t>(p.GetStyle()); });
    }
    HRESULT put_Style(std::int32_t value) override {
        return Put([value](clsProperty& p) { p.SetStyle(static_cast<std::uint32_t>(value)); });
    }
    // Not stored but worked out from the style: style 0 gives 0, and a nonzero style, 7 for
    // example, gives 1.
    HRESULT get_RenderingAttrType(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return std::int32_t{p.GetStyle() != 0 ? 1 : 0}; });
    }
    HRESULT put_RenderingAttrType(std::int32_t value) override {
        return Put([value](clsProperty& p) {
            // Only 0 has an effect, which is to clear the style. Other values change nothing and
            // still answer S_OK; a style is chosen with put_Style, since the type alone does not
            // say which one.
            if (value == 0) p.SetStyle(0);
        });
    }
    HRESULT get_Sequence(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int32_t>(p.GetSequence()); });
    }

    // Works for every kind of binding: Target returns this pointer itself or, for a drawn object,
    // tests it before looking up the entry. Calling it again does no harm, and the automation
    // object lives on until its clients release it.
    void Detach() override { m_pProperty = nullptr; }
    // Unlike the weak links this is a counted reference, so the holder, and the record inside it,
    // stays at least as long as this object.
    void Hold(IUnknown* holder) { m_Holder = platform::com::Ptr<IUnknown>::retain_raw(holder); }
    // Answers a query for CLSID_MapProperty with the address of the full class, the type that
    // MapPropertyTarget casts the void pointer back to. It has to stay different from ServiceOf,
    // which gives the address of a base.
    static void* Identity(clsMapProperty& object) { return &object; }
    // Over a property that lives as long as the list does.
    void BindToList(clsFeatureList* holder) {
        m_List.Reset(holder);
        m_bOfList = true;
    }
    // Over a drawn object's entry for the property set, found afresh at each call.
    void BindToObject(clsDrawnObject* object, std::int32_t set) {
        m_Object.Reset(object);
        m_nSet = set;
        m_bOfObject = true;
    }

    static InterfaceMap interface_map() {
        using namespace platform::com;
        static const InterfaceEntry entries[] = {
            own<clsMapProperty, IMapProperty>(IID_IMapProperty), own<clsMapProperty, IMapProperty>(IID_IDispatch),
            own<clsMapProperty, ISupportErrorInfo>(IID_ISupportErrorInfo),
            raw_identity<clsMapProperty, &clsMapProperty::Identity>(CLSID_MapProperty),
            raw_identity<clsMapProperty, &ServiceOf<clsMapProperty>>(IID_RenderService)};
        return entries;
    }

    // The property while it can be reached: a document's own goes with the document, a data
    // source's with its record.
    clsProperty* Target() const {
        // In these three tests a set flag with an empty link means that the owner has gone. A flag
        // that is not set means that no such owner was named, and the link is not consulted.
        // Nothing of the record is read before the tests pass.
        if (m_bOwned && !m_Owner) return nullptr;
        if (m_bOfSource && !m_Source) return nullptr;
        if (m_bOfList && !m_List) return nullptr;
        // In this form the pointer only says whether the object is still attached. It must not be
        // returned, since it leads to a shared placeholder and not to the drawn object's record.
        if (m_bOfObject) return m_pProperty ? EntryOf(m_Object.Get(), m_nSet) : nullptr;
        return m_pProperty;
    }
    // A drawn object's entry moves when its list is rebuilt, and goes with the object.
    static clsProperty* EntryOf(clsDrawnObject* object, std::int32_t set) {
        // A drawn object that has gone, or has no list, leaves list null, and the loop then ends
        // at once with a null result.
        clsPropertyList* list = object ? object->GetPropertyRef() : nullptr;
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            std::int32_t id = 0;
            clsProperty* entry = list->GetAt(i, &id);
            // The first entry with the wanted number wins. The number is an identifier, not a
            // position, so set 3 may well be found at index 0.
            if (entry && id == set) return entry;
        }
        return nullptr;
    }

    // A new object with one reference for the caller; null when none can be made.
    static IMapProperty* Make(clsProperty* property, clsCoreDoc* owner, clsDatasource* source) {
        auto* object = new (std::nothrow) clsMapProperty(property, owner, source);
        // The allocation does not throw, so running out of memory ends in null, which
        // GetReferenced turns into E_OUTOFMEMORY.
        if (!object) return nullptr;
        object->AddRef();
        return object;
    }

private:
    // The old top byte is dropped before the new one is set, or a transparent colour could never
    // become opaque: 0xFF00FF00 with transparent false gives 0x0000FF00, and with true it stays as
    // it is.
    static std::uint32_t WithTransparency(std::uint32_t rgb, bool transparent) {
        return (rgb & 0xFFFFFFu) | (transparent ? TRANSPARENT_BYTE : 0u);
    }
    // Splits the packed short. For 0x23 the low four bits give line style 3 and the shift by four
    // gives fill style 2. The masks also tame a negative value: -1 gives 15 and 31.
    static void PutStyles(clsProperty& p, std::int16_t value) {
        p.SetLineStyle(static_cast<std::uint16_t>(value & 0xF));
        p.SetFillStyle(static_cast<std::uint16_t>((value >> 4) & 0x1F));
    }
    // No cap here, unlike the maximum below: the encoded value is stored as it comes.
    static void PutMinScale(clsProperty& p, double value) { p.SetMinScale(EncodeScale(value)); }
    // A scale past the table's last step keeps the last step as the limit, not "no limit".
    static void PutMaxScale(clsProperty& p, double value) {
        // Step 255 is the last one a byte can number. The comparison is made between encoded
        // values, so the scale has to be encoded before it is capped.
        const std::int32_t last = GetVisScale(255);
        const std::int32_t scale = EncodeScale(value);
        p.SetMaxScale(scale > last ? last : scale);
    }
    // A VARIANT as a short: 0 when missing; false when it does not convert.
    static bool ReadShort(const VARIANT& value, std::int16_t* out) {
        // A left-out optional argument arrives as an error variant, which would not convert, so it
        // has to be caught before the conversion. It counts as a successful 0, and the caller
        // cannot tell it from a 0 that was passed.
        if (VariantIsMissing(value)) {
            *out = 0;
            return true;
        }
        platform::com::Variant converted;
        // A numeric string such as "2" converts, while text that is no number or a value too large
        // for a short, such as 40000, does not. The output is left untouched then.
        if (FAILED(VariantChangeType(&converted, &value, 0, platform::com::VT_I2))) return false;
        *out = converted.iVal;
        return true;
    }

    template <class T, class F>
    HRESULT Get(T* value, F read) const {
        // The shared path of the simple getters. The record is looked for before the result
        // pointer is tested, so a call that lacks both answers "Invalid object". The reader gets a
        // const record and runs only after both tests, and nothing is written on failure.
        clsMemberFrame frame;
        clsProperty* property = Target();
        if (!property) return InvalidObject();
        if (!value) return E_POINTER;
        *value = read(*property);
        return S_OK;
    }
    template <class F>
    HRESULT Put(F write) {
        // The shared path of the simple setters. The writer returns nothing, so S_OK says that the
        // record was reached, not that it changed: a value that the writer ignores gives S_OK as
        // well.
        clsMemberFrame frame;
        clsProperty* property = Target();
        if (!property) return InvalidObject();
        write(*property);
        return S_OK;
    }

    // Borrowed, never deleted here. Null once detached.
    clsProperty* m_pProperty;
    clsWeakLink<clsCoreDoc> m_Owner;
    // An empty weak link looks the same whether its owner has died or never existed. This flag and
    // its companions below remember that one was named, which lets Target tell the two apart.
    bool m_bOwned;
    clsWeakLink<clsDatasource> m_Source;
    bool m_bOfSource;
    clsWeakLink<clsFeatureList> m_List;
    bool m_bOfList = false;
    clsWeakLink<clsDrawnObject> m_Object;
    // The identifier that EntryOf looks for in the drawn object's list; it matters only while
    // m_bOfObject is set.
    std::int32_t m_nSet = 0;
    bool m_bOfObject = false;
    // The automation object the property lives in, kept alive while this object is.
    platform::com::Ptr<IUnknown> m_Holder;
};

namespace oaprop {

namespace com = platform::com;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using oainvoke::params::kBool;
using oainvoke::params::kDouble;
using oainvoke::params::kLong;
using oainvoke::params::kRetBool;
using oainvoke::params::kRetDispatch;
using oainvoke::params::kRetDouble;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetShort;
using oainvoke::params::kShort;
using D = clsMapProperty;
using namespace oainvoke::kinds;

constexpr com::ParamDesc kMarkAt[] = {{"Index", com::VT_I4}, {"pVal", com::VT_I2, com::PARAM_RETVAL}};
constexpr com::ParamDesc kMarkAtPut[] = {{"Index", com::VT_I4}, {"newVal", com::VT_I2}};
// Marked optional, so a script may leave the argument out; ReadShort then takes it as 0. The same
// goes for keepNodeMarks.
constexpr com::ParamDesc kResetMarks[] = {{"newVal", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr com::ParamDesc kKeepMarks[] = {{"keepNodeMarks", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr com::ParamDesc kProperties[] = {
    {"Color", com::VT_I4}, {"LineStyle", com::VT_I2}, {"LineThickness", com::VT_I2}, {"Visible", com::VT_BOOL}};
constexpr com::ParamDesc kVisuals[] = {{"LineColor", com::VT_I4},     {"ls", com::VT_I4},
                                       {"LineThickness", com::VT_I2}, {"fs", com::VT_I4},
                                       {"FillForeColor", com::VT_I4}, {"FillBackColor", com::VT_I4},
                                       {"Visible", com::VT_BOOL}};
constexpr com::ParamDesc kScales[] = {{"MinScale", com::VT_R8}, {"MaxScale", com::VT_R8}};
constexpr com::ParamDesc kFlags[] = {{"Selectable", com::VT_BOOL},
                                     {"Hitable", com::VT_BOOL},
                                     {"Locked", com::VT_BOOL},
                                     {"SnapRequired", com::VT_BOOL}};
constexpr com::ParamDesc kBitmaps[] = {
    {"NearBitmapNumber", com::VT_I2}, {"FarBitmapNumber", com::VT_I2}, {"NodeBitmapNumber", com::VT_I2}};

// Colours and the two style enumerations cross as longs, their bits kept.
constexpr com::Member kMembers[] = {
    {"Color", AUTO, GET, kRetLong, &Gives<&D::get_Color, com::VT_I4>},
    {"Color", AUTO, PUT, kLong, &Takes<&D::put_Color, com::VT_I4>},
    {"UseForSymbols", AUTO, GET, kRetBool, &Gives<&D::get_UseForSymbols, com::VT_BOOL>},
    {"UseForSymbols", AUTO, PUT, kBool, &Takes<&D::put_UseForSymbols, com::VT_BOOL>},
    {"FillBackColor", AUTO, GET, kRetLong, &Gives<&D::get_FillBackColor, com::VT_I4>},
    {"FillBackColor", AUTO, PUT, kLong, &Takes<&D::put_FillBackColor, com::VT_I4>},
    {"FillBackColorTransparent", AUTO, GET, kRetBool, &Gives<&D::get_FillBackColorTransparent, com::VT_BOOL>},
    {"FillBackColorTransparent", AUTO, PUT, kBool, &Takes<&D::put_FillBackColorTransparent, com::VT_BOOL>},
    {"FillForeColor", AUTO, GET, kRetLong, &Gives<&D::get_FillForeColor, com::VT_I4>},
    {"FillForeColor", AUTO, PUT, kLong, &Takes<&D::put_FillForeColor, com::VT_I4>},
    {"FillForeColorTransparent", AUTO, GET, kRetBool, &Gives<&D::get_FillForeColorTransparent, com::VT_BOOL>},
    {"FillForeColorTransparent", AUTO, PUT, kBool, &Takes<&D::put_FillForeColorTransparent, com::VT_BOOL>},
    {"LineStyle", AUTO, GET, kRetShort, &Gives<&D::get_LineStyle, com::VT_I2>},
    {"LineStyle", AUTO, PUT, kShort, &Takes<&D::put_LineStyle, com::VT_I2>},
    {"FillStyle", AUTO, GET, kRetLong, &Gives<&D::get_FillStyle, com::VT_I4>},
    {"FillStyle", AUTO, PUT, kLong, &Takes<&D::put_FillStyle, com::VT_I4>},
    {"LineStyleOnly", AUTO, GET, kRetLong, &Gives<&D::get_LineStyleOnly, com::VT_I4>},
    {"LineStyleOnly", AUTO, PUT, kLong, &Takes<&D::put_LineStyleOnly, com::VT_I4>},
    {"LineThickness", AUTO, GET, kRetShort, &Gives<&D::get_LineThickness, com::VT_I2>},
    {"LineThickness", AUTO, PUT, kShort, &Takes<&D::put_LineThickness, com::VT_I2>},
    {"Visible", AUTO, GET, kRetBool, &Gives<&D::get_Visible, com::VT_BOOL>},
    {"Visible", AUTO, PUT, kBool, &Takes<&D::put_Visible, com::VT_BOOL>},
    {"MinScale", AUTO, GET, kRetDouble, &Gives<&D::get_MinScale, com::VT_R8>},
    {"MinScale", AUTO, PUT, kDouble, &Takes<&D::put_MinScale, com::VT_R8>},
    {"MaxScale", AUTO, GET, kRetDouble, &Gives<&D::get_MaxScale, com::VT_R8>},
    {"MaxScale", AUTO, PUT, kDouble, &Takes<&D::put_MaxScale, com::VT_R8>},
    {"Priority", AUTO, GET, kRetShort, &Gives<&D::get_Priority, com::VT_I2>},
    {"Priority", AUTO, PUT, kShort, &Takes<&D::put_Priority, com::VT_I2>},
    {"NodeBitmapNumber", AUTO, GET, kRetShort, &Gives<&D::get_NodeBitmapNumber, com::VT_I2>},
    {"NodeBitmapNumber", AUTO, PUT, kShort, &Takes<&D::put_NodeBitmapNumber, com::VT_I2>},
    {"NearNodeBitmapNumber", AUTO, GET, kRetShort, &Gives<&D::get_NearNodeBitmapNumber, com::VT_I2>},
    {"NearNodeBitmapNumber", AUTO, PUT, kShort, &Takes<&D::put_NearNodeBitmapNumber, com::VT_I2>},
    {"FarNodeBitmapNumber", AUTO, GET, kRetShort, &Gives<&D::get_FarNodeBitmapNumber, com::VT_I2>},
    {"FarNodeBitmapNumber", AUTO, PUT, kShort, &Takes<&D::put_FarNodeBitmapNumber, com::VT_I2>},
    {"NodeMark", AUTO, GET, kMarkAt, &Calls<&D::get_NodeMark, std::int16_t, com::VT_I2, com::VT_I4>},
    {"NodeMark", AUTO, PUT, kMarkAtPut, &Does<&D::put_NodeMark, com::VT_I4, com::VT_I2>},
    {"NodeMarkArraySize", AUTO, GET, kRetLong, &Gives<&D::get_NodeMarkArraySize, com::VT_I4>},
    {"NodeMarkArraySize", AUTO, PUT, kLong, &Takes<&D::put_NodeMarkArraySize, com::VT_I4>},
    {"ResetNodeMarks", AUTO, FUNC, kResetMarks, &Does<&D::ResetNodeMarks, com::VT_VARIANT>},
    {"SetProperties", AUTO, FUNC, kProperties,
     &Does<&D::SetProperties, com::VT_I4, com::VT_I2, com::VT_I2, com::VT_BOOL>},
    {"SetVisuals", AUTO, FUNC, kVisuals,
     &Does<&D::SetVisuals, com::VT_I4, com::VT_I4, com::VT_I2, com::VT_I4, com::VT_I4, com::VT_I4, com::VT_BOOL>},
    {"SetScales", AUTO, FUNC, kScales, &Does<&D::SetScales, com::VT_R8, com::VT_R8>},
    {"SetFlags", AUTO, FUNC, kFlags, &Does<&D::SetFlags, com::VT_BOOL, com::VT_BOOL, com::VT_BOOL, com::VT_BOOL>},
    {"SetBitmaps", AUTO, FUNC, kBitmaps, &Does<&D::SetBitmaps, com::VT_I2, com::VT_I2, com::VT_I2>},
    {"Null", AUTO, FUNC, {}, &Does<&D::Null>},
    {"Reference", AUTO, GET, kRetLong, &Gives<&D::get_Reference, com::VT_I4>},
    {"Reference", AUTO, PUT, kLong, &Takes<&D::put_Reference, com::VT_I4>},
    {"GetReferenced", AUTO, FUNC, kRetDispatch, &Gives<&D::GetReferenced, com::VT_DISPATCH>},
    {"Dereference", AUTO, FUNC, kKeepMarks, &Does<&D::Dereference, com::VT_VARIANT>},
    {"Style", AUTO, GET, kRetLong, &Gives<&D::get_Style, com::VT_I4>},
    {"Style", AUTO, PUT, kLong, &Takes<&D::put_Style, com::VT_I4>},
    {"RenderingAttrType", AUTO, GET, kRetLong, &Gives<&D::get_RenderingAttrType, com::VT_I4>},
    {"RenderingAttrType", AUTO, PUT, kLong, &Takes<&D::put_RenderingAttrType, com::VT_I4>},
    {"Sequence", AUTO, GET, kRetLong, &Gives<&D::get_Sequence, com::VT_I4>},
};

// Derived from the table that also serves the late-bound calls, so a member added there is
// published and callable together.
constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapPropertyDesc{"IMapProperty", IID_IMapProperty, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapPropertyFaces[] = {{&kIMapPropertyDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: objects come only from the members that hand out a record.
const com::CoClassDesc kMapPropertyClassDesc{"MapProperty", CLSID_MapProperty, false, kMapPropertyFaces};
// Must stay below the descriptions: static objects in one file are constructed in the order of
// their definition, and this one refers to a description.
const clsOrbelCoreEntry kIMapPropertyEntry(kIMapPropertyDesc, &clsMapProperty::member_table);
const clsOrbelCoreEntry kMapPropertyClassEntry(kMapPropertyClassDesc);

// The values the members take, as the type library publishes them.
constexpr com::EnumValue kFillStyleValues[] = {
    {"fsFillSolid", 0},     {"fsFillDiagUp", 1},     {"fsFillDiagDown", 2},   {"fsFillDiagCross", 3},
    {"fsFillHorz", 4},      {"fsFillVert", 5},       {"fsFillCross", 6},      {"fsFillCustom1", 7},
    {"fsFillCustom2", 8},   {"fsFillCustom3", 9},    {"fsFillCustom4", 10},   {"fsFillCustom5", 11},
    {"fsFillCustom6", 12},  {"fsFillCustom7", 13},   {"fsFillCustom8", 14},   {"fsFillTransparent", 15},
    {"fsFillCustom9", 16},  {"fsFillCustom10", 17},  {"fsFillCustom11", 18},  {"fsFillCustom12", 19},
    {"fsFillCustom13", 20}, {"fsFillCustom14", 21},  {"fsFillCustom15", 22},  {"fsFillCustom16", 23},
    {"fsFillCustom17", 24}, {"fsFillCustom18", 25},  {"fsFillCustom19", 26},  {"fsFillCustom20", 27},
    {"fsFillCustom21", 28}, {"fsFillCustom22", 29},  {"fsFillCustom23", 30},  {"fsFillCustom24", 31},
};
// The names cover 0 to 31 without a gap, exactly what the five-bit mask of the setters lets
// through.
constexpr com::EnumDesc kFillStyles{"FillStyles", kFillStyleValues};
const clsOrbelCoreEntry kFillStylesEntry(kFillStyles);
constexpr com::EnumValue kLineStyleValues[] = {{"lsSolid", 0},      {"lsDash", 1},         {"lsDot", 2},
                                               {"lsDashDot", 3},    {"lsDashDotDot", 4},   {"lsTransparent", 15}};
// Published names only; the setters do not check against them. The four-bit mask also lets 5 to 14
// through, which have no name here.
constexpr com::EnumDesc kLineStyles{"LineStyles", kLineStyleValues};
const clsOrbelCoreEntry kLineStylesEntry(kLineStyles);
constexpr com::EnumValue kColourValues[] = {
    {"rgbBlack", 0x000000},         {"rgbRed", 0x0000FF},         {"rgbDarkRed", 0x000080},
    {"rgbPink", 0xCBC0FF},          {"rgbDarkOrange", 0x008CFF},  {"rgbOrange", 0x00A5FF},
    {"rgbBrown", 0x2D52A0},         {"rgbGreen", 0x00FF00},       {"rgbDarkGreen", 0x008000},
    {"rgbLime", 0x32CD32},          {"rgbOlive", 0x238E6B},       {"rgbKhaki", 0x8CE6F0},
    {"rgbBlue", 0xFF0000},          {"rgbDarkBlue", 0x800000},    {"rgbLightBlue", 0xE6D8AD},
    {"rgbDarkTurquoise", 0xD1CE00}, {"rgbTurquoise", 0xD0E040},   {"rgbYellow", 0x00FFFF},
    {"rgbGold", 0x00D7FF},          {"rgbDarkYellow", 0x008080},  {"rgbMagenta", 0xFF00FF},
    {"rgbDarkMagenta", 0xFF00FF},   {"rgbMaroon", 0x6030B0},      {"rgbPurple", 0xF020A0},
    {"rgbViolet", 0xEE82EE},        {"rgbCyan", 0xFFFF00},        {"rgbDarkCyan", 0x808000},
    {"rgbWhite", 0xFFFFFF},         {"rgbSlate", 0xCD5A6A},       {"rgbSteel", 0xB48246},
    {"rgbGrey75", 0xC0C0C0},        {"rgbGrey66", 0xAAAAAA},      {"rgbGrey50", 0x808080},
    {"rgbGrey33", 0x555555},        {"rgbGrey25", 0x404040},      {"rgbTransparent", -16777216},
};
// Red is in the lowest byte and blue in the highest of the three: rgbRed is 0x0000FF and rgbBlue
// 0xFF0000. A value written in the web order RRGGBB would swap the two.
constexpr com::EnumDesc kColourConstants{"ColourConstants", kColourValues};
const clsOrbelCoreEntry kColourConstantsEntry(kColourConstants);

}  // namespace oaprop

// Defined after the tables because it needs them, and outside oaprop because a class member cannot
// be defined in a namespace that does not enclose the class. The table is built on the first call.
const platform::com::MemberTable& clsMapProperty::member_table() {
    static const platform::com::MemberTable table(oaprop::kMembers, &oaprop::kIMapPropertyDesc);
    return table;
}
}  // namespace

// A null transform gives no object, rather than one that is detached from the start. The transform
// is only borrowed, so whoever owns it has to call DetachRenderService before it goes.
IMapTransform* NewMapTransform(const clsTransform* transform, double scale) {
    if (!transform) return nullptr;
    return platform::com::make_object<clsMapTransform>(transform, scale).detach();
}

// With a null owner nothing watches over the record: it must then outlive the object or be cut off
// with DetachRenderService.
IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner) {
    if (!property) return nullptr;
    return clsMapProperty::Make(property, owner, nullptr);
}

// Ties the record to the source as well as to the document, and the loss of either one ends
// access.
IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner, clsDatasource* source) {
    if (!property) return nullptr;
    return clsMapProperty::Make(property, owner, source);
}

// Does not check that the object has an entry for the set. Without one the members answer "Invalid
// object", and they start to work if an entry with that number appears later.
IMapProperty* NewMapPropertyOfObject(clsDrawnObject* object, std::int32_t set) {
    if (!object) return nullptr;
    // The record itself is looked up at each call; this only marks the object as attached.
    static clsProperty attached;
    // One static placeholder serves all objects made here. No member reads or writes it, because
    // Target goes to EntryOf once BindToObject has set its flag; that call must therefore come
    // before the object is handed out.
    auto made = platform::com::make_object<clsMapProperty>(&attached, nullptr);
    made->BindToObject(object, set);
    return made.detach();
}

// A null property is not refused here, unlike in the factories that check theirs: the caller gets
// an object whose members answer "Invalid object".
IMapProperty* NewMapPropertyOfList(clsProperty* property, clsFeatureList* holder) {
    IMapProperty* made = clsMapProperty::Make(property, nullptr, nullptr);
    // The downcast is valid because Make creates nothing but clsMapProperty objects.
    if (made) static_cast<clsMapProperty*>(made)->BindToList(holder);
    return made;
}

// The holder must not in turn keep a counted reference on the new object, or the two would keep
// each other alive for good.
IMapProperty* NewHeldMapProperty(clsProperty* property, IUnknown* holder) {
    if (!property) return nullptr;
    IMapProperty* made = clsMapProperty::Make(property, nullptr, nullptr);
    if (made) static_cast<clsMapProperty*>(made)->Hold(holder);
    return made;
}

// Gives the record itself, not counted, and only as Target sees it at this moment. It should be
// asked for again rather than kept, since a rebuilt list moves the entry. An object of another
// class, or one whose record has gone, gives null.
clsProperty* MapPropertyTarget(IUnknown* property) {
    void* found = nullptr;
    if (FAILED(SafeQueryInterface(property, CLSID_MapProperty, &found)) || !found) return nullptr;
    return static_cast<clsMapProperty*>(found)->Target();
}

void DetachRenderService(IUnknown* service) {
    // Transforms and properties are found by the private service identifier. A map view does not
    // come from here, so it is recognised by its class and loses its target instead. Other objects
    // are left as they are.
    if (clsRenderService* found = FindService(service)) found->Detach();
    else if (clsMapView* view = ObjectOfClass<clsMapView>(service)) view->SetTarget(nullptr);
}
