/*
 * Wraps a document's selection as an automation object, usable both as a feature collection and
 * through members for focus, effects and property overrides. A call enters On, which opens a
 * member frame, looks up the live selection and runs a small lambda against it. The selection is
 * borrowed, so once it is gone these members answer the invalid-object error instead of touching
 * it. One list of member entries, the shared collection ones and then those declared here, feeds
 * both the dispatch table and the type-library description. The two functions at the end go from
 * selection to new wrapper and from wrapper back to selection.
 */
#include "core/automation/OASEL.h"

#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFEATURES_internal.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/automation/OAWRAP.h"
#include "core/document/SELECTN.h"
#include "core/view/COREAPP.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

namespace oasel {
namespace {

namespace com = platform::com;
using oafeatures::clsFeatureCollection;

// The engine finds the object behind a MapSelection under this key of its own: the class
// answers no query for its class identifier.
constexpr IID kImplementationKey{0x6E1F3A53, 0x0C4D, 0x4B87, {0x9A, 0x3E, 0x51, 0xD2, 0x7B, 0x08, 0xC4, 0x19}};

// The collection base supplies the IMapFeatures part and the Source() link that tells whether the
// selection still exists; this class adds the selection's own members and overrides three hooks of
// the base.
class clsMapSelection final : public clsAutomationObject<clsMapSelection, clsFeatureCollection<IMapSelection>,
                                                         IID_IMapSelection, CLSID_MapSelection> {
public:
    static const com::MemberTable& member_table();
    static com::InterfaceMap interface_map() {
        using D = clsMapSelection;
        // The selection, features and dispatch identifiers lead to the same Face, so a client
        // holding the object as a plain feature collection calls the same vtable. The last entry
        // answers with the Identity subobject and is what MapSelectionTarget asks for. The array
        // is static so that it outlives this call.
        static const com::InterfaceEntry map[] = {
            com::own<D, Face>(IID_IMapSelection), com::own<D, Face>(IID_IMapFeatures),
            com::own<D, Face>(com::IID_IDispatch), com::own<D, com::ISupportErrorInfo>(com::IID_ISupportErrorInfo),
            com::raw_identity<D, &D::Identity>(kImplementationKey)};
        return map;
    }

    // The selection is both the source and the feature list; members go in by reference. It
    // is the document's and goes first, its token ending the object: no tie is needed.
    void Attach(clsSelection* selection) {
        // GetTarget tests Source() but returns this pointer, so it and the source given to Init
        // must come from the same selection.
        m_pSelection = selection;
        Init(selection, false, MAPFEATURES_BY_REFERENCE, nullptr);
    }
    // The stored pointer is not cleared when the selection goes away. Source() is the liveness
    // test, and reading m_pSelection without it could reach a destroyed selection.
    clsSelection* GetTarget() const { return Source() ? m_pSelection : nullptr; }

    // ---- IMapSelection ----

    HRESULT get_Name(BSTR* pVal) override {
        // The narrow name becomes a new BSTR, which by COM's rule the caller frees.
        return On(pVal, [&](clsSelection& s) {
            *pVal = AnsiToBSTR(s.GetName());
            return S_OK;
        });
    }
    HRESULT IsActive(VARIANT_BOOL* pVal) override {
        // A VARIANT_BOOL true is -1, not 1, so flags are converted explicitly in both directions
        // rather than cast.
        return On(pVal, [&](clsSelection& s) {
            *pVal = ToVariantBool(s.IsActive());
            return S_OK;
        });
    }
    HRESULT Activate() override {
        return On([](clsSelection& s) {
            s.Activate();
            return S_OK;
        });
    }
    HRESULT DeActivate() override {
        return On([](clsSelection& s) {
            s.Deactivate();
            return S_OK;
        });
    }
    HRESULT get_FocusObject(IMapFeature** pVal) override {
        // HandOutMapFeature writes pVal itself and its result is passed on unchanged.
        return On(pVal, [&](clsSelection& s) { return HandOutMapFeature(s.GetFocusObject(), pVal); });
    }
    HRESULT put_FocusObject(IMapFeature* newVal) override {
        return On([&](clsSelection& s) {
            // A feature with no drawn object behind it is refused before SetFocusObject is
            // reached, so the present focus stays. This member therefore cannot be used to clear
            // the focus.
            clsDrawnObject* object = FeatureBehind(newVal);
            if (!object) return E_FAIL;
            s.SetFocusObject(object);
            return S_OK;
        });
    }
    HRESULT get_Bounds(IMapRectangle** pVal) override {
        return On(pVal, [&](clsSelection& s) {
            Rectangle bounds;
            s.GetBounds(&bounds);
            *pVal = NewMapRectangle(bounds);
            // A null rectangle is reported as lack of memory, so S_OK here always comes with an
            // object.
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT ReDraw() override {
        return On([](clsSelection& s) {
            s.ReDraw();
            return S_OK;
        });
    }
    HRESULT GetProperty(std::int32_t pst, IMapProperty** pVal) override {
        return On(pVal, [&](clsSelection& s) {
            // No override for this set is an ordinary answer: S_OK with a null result. Callers
            // must test the pointer as well as the HRESULT, since E_OUTOFMEMORY is kept for a
            // property that was found but could not be wrapped.
            clsProperty* property = OverrideOf(s.GetMemberOverrides(), pst);
            *pVal = property ? NewMapPropertyOfList(property, &s) : nullptr;
            return property && !*pVal ? E_OUTOFMEMORY : S_OK;
        });
    }
    // The look-up's answer goes to the property object whether it found one or not.
    HRESULT GetFocusProperty(std::int32_t pst, IMapProperty** pVal) override {
        // Unlike GetProperty, a missing override is not turned into a null result here: the null
        // property is passed on, and a null wrapper means E_OUTOFMEMORY.
        return On(pVal, [&](clsSelection& s) {
            *pVal = NewMapPropertyOfList(OverrideOf(s.GetFocusOverrides(), pst), &s);
            return *pVal ? S_OK : E_OUTOFMEMORY;
        });
    }
    HRESULT GetOverrideMask(std::int32_t pst, std::int32_t* pVal) override {
        // Masks are unsigned in the core and signed in automation. The casts keep the 32 bits, so
        // a mask of 0x80000000 reads as -2147483648 and goes back in as the same mask.
        return On(pVal, [&](clsSelection& s) {
            *pVal = static_cast<std::int32_t>(s.GetOverrideMask(pst));
            return S_OK;
        });
    }
    HRESULT SetOverrideMask(std::int32_t pst, std::int32_t newVal) override {
        return On([&](clsSelection& s) {
            // The selection decides whether it takes the mask; its refusal becomes E_FAIL.
            return s.SetOverrideMask(pst, static_cast<std::uint32_t>(newVal)) ? S_OK : E_FAIL;
        });
    }
    HRESULT GetFocusOverrideMask(std::int32_t pst, std::int32_t* pVal) override {
        return On(pVal, [&](clsSelection& s) {
            *pVal = static_cast<std::int32_t>(s.GetFocusOverrideMask(pst));
            return S_OK;
        });
    }
    HRESULT SetFocusOverrideMask(std::int32_t pst, std::int32_t newVal) override {
        return On([&](clsSelection& s) {
            return s.SetFocusOverrideMask(pst, static_cast<std::uint32_t>(newVal)) ? S_OK : E_FAIL;
        });
    }
    HRESULT get_Effect(std::int32_t* pVal) override {
        return On(pVal, [&](clsSelection& s) {
            *pVal = s.GetEffect();
            return S_OK;
        });
    }
    HRESULT put_Effect(std::int32_t newVal) override {
        return On([&](clsSelection& s) {
            // The number is passed on as given, with no check here against the published sfx
            // values.
            s.SetEffect(newVal);
            return S_OK;
        });
    }
    HRESULT get_EffectParameter1(std::int32_t* pVal) override {
        return On(pVal, [&](clsSelection& s) {
            *pVal = static_cast<std::int32_t>(s.GetEffectParameter1());
            return S_OK;
        });
    }
    HRESULT put_EffectParameter1(std::int32_t newVal) override {
        return On([&](clsSelection& s) {
            // As with the masks, the bits are kept and the sign is not: -1 is stored as 0xFFFFFFFF
            // and reads back as -1.
            s.SetEffectParameter1(static_cast<std::uint32_t>(newVal));
            return S_OK;
        });
    }
    HRESULT get_EffectParameter2(std::int32_t* pVal) override {
        return On(pVal, [&](clsSelection& s) {
            *pVal = static_cast<std::int32_t>(s.GetEffectParameter2());
            return S_OK;
        });
    }
    HRESULT put_EffectParameter2(std::int32_t newVal) override {
        return On([&](clsSelection& s) {
            s.SetEffectParameter2(static_cast<std::uint32_t>(newVal));
            return S_OK;
        });
    }
    HRESULT get_EffectOn(VARIANT_BOOL* pVal) override {
        return On(pVal, [&](clsSelection& s) {
            *pVal = ToVariantBool(s.GetEffectOn());
            return S_OK;
        });
    }
    HRESULT put_EffectOn(VARIANT_BOOL newVal) override {
        return On([&](clsSelection& s) {
            s.SetEffectOn(FromVariantBool(newVal));
            return S_OK;
        });
    }

protected:
    // Gives the inherited collection members the same error that On answers once the selection is
    // gone.
    HRESULT InvalidCollection() override { return InvalidObject(); }
    IUnknown* CollectionIdentity() override { return identity(); }
    // The document's own look-up, which reports a miss and finds pending new features.
    clsDrawnObject* FindToAdd(std::int32_t AID, std::int32_t FID) override {
        return FindFeatureInCurrentDoc(AID, FID);
    }

private:
    // Every member's frame: the invalid-object error once the selection is gone.
    template <class F>
    HRESULT On(F&& body) {
        // Opened before the selection is looked up, so the look-up, the body and the error path
        // all run inside the frame.
        clsMemberFrame frame;
        clsSelection* selection = GetTarget();
        if (!selection) return InvalidObject();
        return body(*selection);
    }
    template <class T, class F>
    HRESULT On(T* out, F&& body) {
        // The result pointer is tested inside the other On, so a vanished selection is reported
        // ahead of a null pointer: with both, the caller gets the invalid-object error, not
        // E_POINTER. On either failure the body does not run and nothing is written to the result.
        return On([&](clsSelection& s) -> HRESULT {
            if (!out) return com::E_POINTER;
            return body(s);
        });
    }
    // A selection may have no override table; that reads the same as a table without an entry for
    // the set.
    static clsProperty* OverrideOf(clsPropertyOverrides* table, std::int32_t set) {
        return table ? table->GetProperty(set) : nullptr;
    }

    // Borrowed, never deleted here, and to be read through GetTarget.
    clsSelection* m_pSelection = nullptr;
};

// ---- The member table ----

using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using namespace oainvoke::kinds;
using namespace oainvoke::params;
using D = clsMapSelection;

constexpr com::ParamDesc kSet[] = {{"pst", com::VT_I4}};
constexpr com::ParamDesc kSetRet[] = {{"pst", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kSetMaskRet[] = {{"pst", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kSetMask[] = {{"pst", com::VT_I4}, {"newVal", com::VT_I4}};
// Declared as a variant rather than an object, so the PUT entry below unpacks the argument itself.
constexpr com::ParamDesc kFocus[] = {{"newVal", com::VT_VARIANT}};

// A property that can be read and written has two entries under one name, told apart by GET and
// PUT. The order matters, because these entries are appended to the shared ones as they stand.
constexpr com::Member kOwnMembers[] = {
    {"Name", AUTO, GET, kRetText, &Gives<&D::get_Name, com::VT_BSTR>},
    {"IsActive", AUTO, FUNC, kRetBool, &Gives<&D::IsActive, com::VT_BOOL>},
    {"Activate", AUTO, FUNC, {}, &Does<&D::Activate>},
    {"DeActivate", AUTO, FUNC, {}, &Does<&D::DeActivate>},
    {"FocusObject", AUTO, GET, kRetDispatch, &Gives<&D::get_FocusObject, com::VT_DISPATCH>},
    // Any object reaches the member as its feature face, or as none, which it refuses.
    {"FocusObject", AUTO, PUT, kFocus,
     [](void* s, const com::Call& c) -> HRESULT {
         // The smart pointer holds the queried face until the member returns. An object without
         // that face gives a null pointer.
         auto feature = com::Ptr<IMapFeature>::query(ObjectInVariant(c.arg(0)), IID_IMapFeature);
         return static_cast<D*>(s)->put_FocusObject(feature.get());
     }},
    {"Bounds", AUTO, GET, kRetDispatch, &Gives<&D::get_Bounds, com::VT_DISPATCH>},
    {"ReDraw", AUTO, FUNC, {}, &Does<&D::ReDraw>},
    {"GetProperty", AUTO, FUNC, kSetRet, &Calls<&D::GetProperty, IMapProperty*, com::VT_DISPATCH, com::VT_I4>},
    {"GetFocusProperty", AUTO, FUNC, kSetRet,
     &Calls<&D::GetFocusProperty, IMapProperty*, com::VT_DISPATCH, com::VT_I4>},
    {"GetOverrideMask", AUTO, FUNC, kSetMaskRet, &Calls<&D::GetOverrideMask, std::int32_t, com::VT_I4, com::VT_I4>},
    {"SetOverrideMask", AUTO, FUNC, kSetMask, &Does<&D::SetOverrideMask, com::VT_I4, com::VT_I4>},
    {"GetFocusOverrideMask", AUTO, FUNC, kSetMaskRet,
     &Calls<&D::GetFocusOverrideMask, std::int32_t, com::VT_I4, com::VT_I4>},
    {"SetFocusOverrideMask", AUTO, FUNC, kSetMask, &Does<&D::SetFocusOverrideMask, com::VT_I4, com::VT_I4>},
    {"Effect", AUTO, GET, kRetLong, &Gives<&D::get_Effect, com::VT_I4>},
    {"Effect", AUTO, PUT, kLong, &Takes<&D::put_Effect, com::VT_I4>},
    {"EffectParameter1", AUTO, GET, kRetLong, &Gives<&D::get_EffectParameter1, com::VT_I4>},
    {"EffectParameter1", AUTO, PUT, kLong, &Takes<&D::put_EffectParameter1, com::VT_I4>},
    {"EffectParameter2", AUTO, GET, kRetLong, &Gives<&D::get_EffectParameter2, com::VT_I4>},
    {"EffectParameter2", AUTO, PUT, kLong, &Takes<&D::put_EffectParameter2, com::VT_I4>},
    {"EffectOn", AUTO, GET, kRetBool, &Gives<&D::get_EffectOn, com::VT_BOOL>},
    {"EffectOn", AUTO, PUT, kBool, &Takes<&D::put_EffectOn, com::VT_BOOL>},
};

// IMapFeatures' entries first, so that slot order and identifiers follow the face. Made on
// first use: the table may be asked for before this unit's own statics are.
const std::vector<com::Member>& AllMembers() {
    static const std::vector<com::Member> all = [] {
        const std::span<const com::Member> shared = oafeatures::FeaturesMemberEntries<D>();
        std::vector<com::Member> out(shared.begin(), shared.end());
        out.insert(out.end(), std::begin(kOwnMembers), std::end(kOwnMembers));
        return out;
    }();
    return all;
}

// The type-library description is the member table's own names, kinds and parameters.
const std::vector<com::FuncDesc>& AllFuncs() {
    // Calling AllMembers here builds the member list first if needed, and copying in its order
    // keeps the description in step with the dispatch table. A member added to kOwnMembers appears
    // in both.
    static const std::vector<com::FuncDesc> funcs = [] {
        std::vector<com::FuncDesc> out;
        for (const com::Member& m : AllMembers()) out.push_back({m.name, m.id, m.kind, m.params});
        return out;
    }();
    return funcs;
}

// Initialised at load time, which runs AllFuncs and through it AllMembers. The faces, class
// description and entries below refer back to one another, so their order of definition should be
// kept.
const com::InterfaceDesc kIMapSelectionDesc{"IMapSelection", IID_IMapSelection, com::InterfaceKind::Dual, AllFuncs()};
const com::ImplDesc kMapSelectionFaces[] = {{&kIMapSelectionDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: selections come from the document.
const com::CoClassDesc kMapSelectionClassDesc{"MapSelection", CLSID_MapSelection, false, kMapSelectionFaces};
// Takes the address of member_table without calling it, so registering the entry does not itself
// build the table.
const clsOrbelCoreEntry kIMapSelectionEntry(kIMapSelectionDesc, &clsMapSelection::member_table);
const clsOrbelCoreEntry kMapSelectionClassEntry(kMapSelectionClassDesc);

constexpr com::EnumValue kEffectValues[] = {
    {"sfxNone", sfxNone}, {"sfxBlink", sfxBlink}, {"sfxMarch", sfxMarch}, {"sfxBlinkOverride", sfxBlinkOverride}};
constexpr com::EnumDesc kMapSelectionEffect{"MapSelectionEffect", kEffectValues};
const clsOrbelCoreEntry kMapSelectionEffectEntry(kMapSelectionEffect);

const com::MemberTable& clsMapSelection::member_table() {
    // Built on the first call and shared by all wrappers from then on.
    static const com::MemberTable table(AllMembers(), &kIMapSelectionDesc);
    return table;
}

}  // namespace
}  // namespace oasel

using oasel::clsMapSelection;

IMapSelection* NewMapSelection(clsSelection* selection) {
    // The lambda ties the new object to its selection; until Attach has run, GetTarget has no
    // selection to give.
    return NewAutomationObject<clsMapSelection>([selection](clsMapSelection& object) { object.Attach(selection); });
}

clsSelection* MapSelectionTarget(IUnknown* object) {
    void* raw = nullptr;
    // An object of another class does not know the key, so the query fails and the answer is null.
    if (FAILED(SafeQueryInterface(object, oasel::kImplementationKey, &raw)) || !raw) return nullptr;
    // A void pointer carries no type: the cast holds because the key is answered with
    // clsMapSelection's own identity. The result may still be null, when the wrapper has outlived
    // its selection.
    return static_cast<clsMapSelection*>(raw)->GetTarget();
}
