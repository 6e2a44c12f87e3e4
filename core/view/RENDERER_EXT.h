// External renderers: COM objects in modules of the registry category "renderer" that draw
// the objects whose display property carries a style ID they claimed. Each view's renderer
// owns one collection of them (IDRenderers, published through IMapView.Renderers); the
// host fills it with Add. This header holds what crosses the boundary with a renderer
// module: the identities, the renderer face the engine calls, the transform object it
// hands over and the attributes record of every Draw.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/export.h"
#include "core/objects/POLYLINE.h"
#include "orbel/DXFORM.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"

// ---- Identities ----

inline constexpr IID IID_IDRenderers{0xB38ECA92, 0x7CC5, 0x5EE7, {0x1D, 0x9E, 0x8D, 0x9C, 0x35, 0xD4, 0xE0, 0xA1}};
// The renderer face.
inline constexpr IID IID_IExternalRenderer{0xEEF3BC2E, 0xE4AD, 0x6C7F, {0xDA, 0x3A, 0xA9, 0x84, 0x51, 0xDF, 0x1A, 0x9E}};
inline constexpr IID IID_IMapRenderTransform{0xEEF3BC2F, 0xE4AD, 0x6C7F,
                                             {0xDA, 0x3A, 0xA9, 0x84, 0x51, 0xDF, 0x1A, 0x9E}};
// IID_IMapCoreObject, the transform's core face a polyline asks for, is in core/objects/POLYLINE.h.
// The renderer modules' style collection and style objects; the engine calls none of them.
inline constexpr IID IID_IRendererStyles{0xC08DCEC1, 0xBF78, 0xE1A8, {0x84, 0x53, 0xAB, 0xD6, 0x34, 0x96, 0x9F, 0x2F}};
inline constexpr IID IID_RendererStylesReserved{0xEEF3BC2A, 0xE4AD, 0x6C7F,
                                                {0xDA, 0x3A, 0xA9, 0x84, 0x51, 0xDF, 0x1A, 0x9E}};
inline constexpr IID IID_IRendererStyle{0xEEF3BC2B, 0xE4AD, 0x6C7F, {0xDA, 0x3A, 0xA9, 0x84, 0x51, 0xDF, 0x1A, 0x9E}};
inline constexpr IID IID_IRendererStyle2{0xEEF3BC2C, 0xE4AD, 0x6C7F, {0xDA, 0x3A, 0xA9, 0x84, 0x51, 0xDF, 0x1A, 0x9E}};

// Add's own failures and the index failure of Item and Remove.
inline constexpr HRESULT E_RENDERER_CLASS_UNKNOWN = platform::com::make_hresult(0x80040065u);
inline constexpr HRESULT E_RENDERER_NOT_CREATED = platform::com::make_hresult(0x80040066u);
inline constexpr HRESULT E_RENDERER_BAD_INDEX = platform::com::make_hresult(0x80040001u);

// The module registry category renderers are found in (compared without regard to case).
inline constexpr const char* RENDERER_MODULE_CATEGORY = "renderer";

// ---- Records ----

// Handed to Draw: six 32-bit values built from the object's display property.
struct clsRenderAttributes {
    std::uint32_t lineColour = 0;
    std::uint32_t fillForeColour = 0;
    std::uint32_t fillBackColour = 0;
    std::int32_t penStyle = 0;     // the surface's PenStyleOf of the line style
    std::int32_t fillStyle = 0;    // the surface's FillStyleOf of the fill style bits
    std::int32_t lineThickness = 0;  // the default line width for a solid line of thickness 0
};
static_assert(sizeof(clsRenderAttributes) == 24);

// What GetRenderData hands a renderer for a polyline: the state header (version 256, its
// size, MapPolyline's class ID, area ID, ID), the device points as pairs of 32-bit integers,
// their count and the closed flag. One record for the whole module.
using clsRenderData = clsPolylineRenderState;

// ---- Faces ----

// The style collection of a renderer module; reached by clients, never called by the engine.
struct IRendererStyles : platform::com::IDispatch {
    // The style at a 0-based position of the collection's order: its IRendererStyle face,
    // which is dual, so clients may take it as IDispatch.
    virtual HRESULT Item(std::int32_t index, platform::com::IDispatch** style) = 0;
    // Always E_FAIL.
    virtual HRESULT Reserved(IUnknown** out) = 0;
    virtual HRESULT get_Count(std::int32_t* count) = 0;
};

// One style of a renderer module, as clients read it. The module's own drawing members
// follow these in its objects; only the owning renderer calls them.
struct IRendererStyle : platform::com::IDispatch {
    virtual HRESULT get_StyleID(std::int32_t* id) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
};

// The layer attributes a style uses, for the layer dialog: flag 1 the line colour, 3 the line
// style, 4 and 5 the second and third colour, 6 the fill style (flag 2 is not read).
struct clsStyleUsage {
    std::int16_t flags[6] = {0, 0, 0, 0, 0, 0};
};

struct IRendererStyle2 : IUnknown {
    virtual HRESULT GetUsage(clsStyleUsage* usage) = 0;
};

// The face of an external renderer, members in slot order. Per drawing a renderer sees hDC
// and Transform once, at its first object, then Draw for each of its objects.
struct IExternalRenderer : platform::com::IDispatch {
    // Once, by Add: the renderer may change the count to the number of styles it loaded.
    virtual HRESULT LoadStyles(BSTR configSource, std::int32_t firstStyleID, std::int32_t* styleCount) = 0;
    // A clsRenderTransform; the renderer takes its own reference when it keeps it.
    virtual HRESULT putref_Transform(IUnknown* transform) = 0;
    // A platform/gdi device context handle, valid while that drawing lasts.
    virtual HRESULT put_hDC(std::intptr_t hDC) = 0;
    virtual HRESULT Draw(IMapRenderObject* object, std::int32_t styleID, const clsRenderAttributes* attributes) = 0;
    virtual HRESULT get_Styles(IRendererStyles** styles) = 0;
};

// The collection's published face, members in slot order.
struct IDRenderers : platform::com::IDispatch {
    // The count the renderer left through count, whatever the result.
    virtual HRESULT Add(BSTR className, BSTR configSource, std::int32_t minStyleID, std::int32_t maxStyleID,
                        std::int32_t* count) = 0;
    // 0-based.
    virtual HRESULT Item(std::int32_t index, platform::com::IDispatch** renderer) = 0;
    virtual HRESULT Remove(std::int32_t index) = 0;
    // Always E_FAIL.
    virtual HRESULT NewEnum(IUnknown** enumerator) = 0;
    virtual HRESULT get_Count(std::int32_t* count) = 0;
};

// No members beyond IUnknown: it marks the transform object.
struct IMapRenderTransform : IUnknown {};

// The transform object handed to renderers: a copy of the drawing's world-to-device
// transform. Asked for IMapCoreObject it answers its core face without a reference; that
// face's AddRef and Release count nothing, so a caller may release it or not.
class ORBEL_API clsRenderTransform final
    : public platform::com::ObjectBase<clsRenderTransform, IMapRenderTransform> {
public:
    explicit clsRenderTransform(const clsTransform& transform);

    const clsTransform& GetTransform() const { return m_Transform; }
    static platform::com::InterfaceMap interface_map();

private:
    class CoreFace final : public IMapCoreObject {
    public:
        explicit CoreFace(clsRenderTransform* owner) : m_pOwner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** out) override { return m_pOwner->QueryInterface(iid, out); }
        ULONG AddRef() override { return m_pOwner->ref_count(); }
        ULONG Release() override { return m_pOwner->ref_count(); }
        const clsTransform& GetRenderTransform() const override { return m_pOwner->m_Transform; }

    private:
        clsRenderTransform* m_pOwner;
    };
    static void* CoreFaceOf(clsRenderTransform& object) { return static_cast<IMapCoreObject*>(&object.m_Core); }

    clsTransform m_Transform;
    CoreFace m_Core{this};
};

// One renderer of the collection. It claims the style IDs from first to first + count - 1.
struct ORBEL_API clsRendererEntry {
    std::int32_t generation = 0;  // the draw generation it last got hDC and Transform in
    std::int32_t firstStyleID = 0;
    std::int32_t lastStyleID = 0;  // as Add gave it; not used for matching
    std::int32_t styleCount = 0;
    platform::com::Ptr<IExternalRenderer> renderer;

    bool Claims(std::int32_t styleID) const;
};

class ORBEL_API clsRendererCollection final
    : public platform::com::ObjectBase<clsRendererCollection,
                                       platform::com::DispatchImpl<clsRendererCollection, IDRenderers>> {
public:
    clsRendererCollection();
    ~clsRendererCollection() override;

    HRESULT Add(BSTR className, BSTR configSource, std::int32_t minStyleID, std::int32_t maxStyleID,
                std::int32_t* count) override;
    HRESULT Item(std::int32_t index, platform::com::IDispatch** renderer) override;
    HRESULT Remove(std::int32_t index) override;
    HRESULT NewEnum(IUnknown** enumerator) override;
    HRESULT get_Count(std::int32_t* count) override;

    // The first entry in list order that claims the style ID; null when none does.
    clsRendererEntry* FindEntry(std::int32_t styleID) const;
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    clsRendererEntry* GetEntry(std::int32_t index) const;

    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();

private:
    std::vector<std::unique_ptr<clsRendererEntry>> m_Entries;
};
