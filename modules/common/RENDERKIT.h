// The external renderers' kit, built into each renderer module: the style object base, the
// style collection (ordered as the two-way map orders its entries), the renderer's state with
// its style-file loader and its Draw dispatch, the reading of property values and sections of
// a style file, and the polyline offsetting of the bands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/automation/OAWRAP.h"
#include "core/objects/TEXT.h"
#include "core/view/RENDERER_EXT.h"
#include "modules/structread/STRUCTREAD.h"
#include "orbel/COREVAR.h"
#include "orbel/STRLIST.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/object.h"
#include "platform/gdi/font.h"
#include "platform/gdi/gdi.h"

namespace renderkit {

namespace com = platform::com;
namespace gdi = platform::gdi;
using structread::IStructuredFileReader;

// An unknown style ID, or a position outside the collection.
inline constexpr HRESULT E_STYLE_UNKNOWN = E_RENDERER_BAD_INDEX;
// The key of the renderer's default style.
inline constexpr std::int32_t DEFAULT_STYLE_KEY = 0;

class clsRendererCore;

// What a style's drawing member is given: the renderer (its device context and font
// template), the object, its render record and, for the styles that use them, the layer's
// attributes and the device's pixels per millimetre.
struct clsStyleDraw {
    clsRendererCore* renderer = nullptr;
    IMapRenderObject* object = nullptr;
    const clsTrevastObjectState* data = nullptr;
    const clsRenderAttributes* attributes = nullptr;
    double pixelsPerMmX = 0.0;
    double pixelsPerMmY = 0.0;
};

// ---- Styles ----

// The base of every style: its ID (-1 until the loader registers it) and name. A style type
// draws the one kind of object it fits; the other member answers E_FAIL.
class clsRendererStyle : public com::ObjectBase<clsRendererStyle, com::DispatchImpl<clsRendererStyle, IRendererStyle>> {
public:
    clsRendererStyle() = default;
    ~clsRendererStyle() override = default;

    HRESULT get_StyleID(std::int32_t* id) override;
    HRESULT get_Name(BSTR* name) override;
    virtual HRESULT DrawText(const clsStyleDraw& draw);
    virtual HRESULT DrawLine(const clsStyleDraw& draw);

    std::int32_t m_nStyleID = -1;
    std::string m_strName;

    static com::InterfaceMap interface_map();
    static const com::MemberTable& member_table();
};

// The styles of one renderer by style ID. Entries are kept in the byte order of their 8-byte
// records as unsigned bytes: the ID's four bytes from the least significant one, then the
// style's address, so IDs 0 to 255 come in ascending order and 1255 before 1000. Each entry
// holds one reference on its style.
class clsStyleCollection final
    : public com::ObjectBase<clsStyleCollection, com::DispatchImpl<clsStyleCollection, IRendererStyles>> {
public:
    clsStyleCollection();
    ~clsStyleCollection() override;

    HRESULT Item(std::int32_t index, com::IDispatch** style) override;
    HRESULT Reserved(IUnknown** out) override;
    HRESULT get_Count(std::int32_t* count) override;

    // Takes a reference; an ID already there gives up its style for the new one.
    bool Add(std::int32_t id, clsRendererStyle* style);
    // Null when no entry has that ID.
    clsRendererStyle* Find(std::int32_t id) const;
    std::int32_t GetCount() const;
    // Null outside 0 to count - 1.
    clsRendererStyle* At(std::int32_t index) const;

    static com::InterfaceMap interface_map();
    static const com::MemberTable& member_table();

private:
    clsBiMap m_Map;
};

// ---- Reading a style file ----

// The integer value of an item (32 or 16 bits).
bool ReadInteger(const clsNamedValue& item, std::int32_t* out);
// An integer or real value.
bool ReadReal(const clsNamedValue& item, double* out);
// A quoted text.
bool ReadText(const clsNamedValue& item, std::string* out);
// An integer COLORREF; with bit 31 set, the system's colour of the index in the low 31 bits.
bool ReadColour(const clsNamedValue& item, gdi::Colour* out);
// The keyword of an item; null for an item without one.
const char* KeywordOf(const clsNamedValue& item);
bool IsKeyword(const clsNamedValue& item, const char* keyword);

// The reader's item of the current element; false when there is none at that index.
bool ElementItem(IStructuredFileReader* reader, std::int32_t index, clsNamedValue* item);

// Enters the section at whose header the reader stands and hands each element of its body
// to the callback (1 a line of items, 2 a nested section's header), which answers false for
// an error. True when the section's end was reached and left; false on an error, a reader
// failure or the file ending inside the section.
template <class F>
bool ReadSectionBody(IStructuredFileReader* reader, F&& onElement) {
    if (FAILED(reader->EnterSection())) return false;
    for (;;) {
        std::int32_t kind = 0;
        if (FAILED(reader->MoveNext(&kind))) return false;
        if (kind == structread::etEndSection) return SUCCEEDED(reader->LeaveSection());
        if (kind != structread::etKeyValArray && kind != structread::etSubSection) return false;
        if (!onElement(kind)) return false;
    }
}

// The maker of a style from its STYLE section: the type keyword of the header, the reader at
// the header. A new style with one reference, or null when the type is unknown or its body
// is refused.
using StyleSectionReader = clsRendererStyle* (*)(IStructuredFileReader* reader, const char* type);

// ---- The renderer ----

// What every renderer holds and does; a module's renderer class is a clsRendererObject over it.
class clsRendererCore {
public:
    // The default style goes under the key 0 (its own ID stays -1).
    clsRendererCore(clsRendererStyle* defaultStyle, StyleSectionReader reader, bool measuresDevice);
    virtual ~clsRendererCore();
    clsRendererCore(const clsRendererCore&) = delete;
    clsRendererCore& operator=(const clsRendererCore&) = delete;

    HRESULT DoLoadStyles(BSTR configSource, std::int32_t firstStyleID, std::int32_t* count);
    // The reader comes from the open file; the loop over its STYLE sections.
    HRESULT LoadFrom(IStructuredFileReader* reader, std::int32_t firstStyleID);
    HRESULT DoTransform(IUnknown* transform);
    HRESULT DoDC(std::intptr_t hDC);
    HRESULT DoDraw(IMapRenderObject* object, std::int32_t styleID, const clsRenderAttributes* attributes);
    HRESULT DoStyles(IRendererStyles** styles);

    gdi::DeviceContext* GetDC() const;
    std::intptr_t GetDCHandle() const { return m_hDC; }
    const gdi::LogFont& GetFontTemplate() const { return m_FontTemplate; }
    clsStyleCollection& GetStyles() const { return *m_Styles; }
    double GetPixelsPerMmX() const { return m_dPixelsPerMmX; }
    double GetPixelsPerMmY() const { return m_dPixelsPerMmY; }

protected:
    // Runs the style's drawing member; survstyles guards it against overflow.
    virtual HRESULT DrawWith(clsRendererStyle* style, const clsStyleDraw& draw, bool text);

private:
    std::intptr_t m_hDC = 0;
    IUnknown* m_pTransform = nullptr;
    com::Ptr<clsStyleCollection> m_Styles;
    gdi::LogFont m_FontTemplate;
    StyleSectionReader m_pReader;
    bool m_bMeasuresDevice;
    double m_dPixelsPerMmX = 0.0;
    double m_dPixelsPerMmY = 0.0;
};

// Makes the structured file reader LoadStyles reads with; the module registry's class unless
// replaced (a fuzz target links the reader itself). Null when it cannot be made.
using ReaderMaker = IStructuredFileReader* (*)();
void SetReaderMaker(ReaderMaker maker);

// The renderer's COM face over the core: IExternalRenderer, dual.
template <class D>
class clsRendererObject : public com::ObjectBase<D, com::DispatchImpl<D, IExternalRenderer>>, public clsRendererCore {
public:
    using clsRendererCore::clsRendererCore;

    HRESULT LoadStyles(BSTR configSource, std::int32_t firstStyleID, std::int32_t* count) override {
        return DoLoadStyles(configSource, firstStyleID, count);
    }
    HRESULT putref_Transform(IUnknown* transform) override { return DoTransform(transform); }
    HRESULT put_hDC(std::intptr_t hDC) override { return DoDC(hDC); }
    HRESULT Draw(IMapRenderObject* object, std::int32_t styleID, const clsRenderAttributes* attributes) override {
        return DoDraw(object, styleID, attributes);
    }
    HRESULT get_Styles(IRendererStyles** styles) override { return DoStyles(styles); }

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<D, IExternalRenderer>(IID_IExternalRenderer),
                                                  com::own<D, IExternalRenderer>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table();
};

inline constexpr com::ParamDesc kRendererLoadParams[] = {{"ConfigSource", com::VT_BSTR},
                                                        {"FirstStyleID", com::VT_I4},
                                                        {"Count", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRendererPutLong[] = {{"newVal", com::VT_I4}};
inline constexpr com::ParamDesc kRendererRetDispatch[] = {{"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// The late-bound members of a renderer: LoadStyles, hDC and Styles.
template <class D>
const com::MemberTable& clsRendererObject<D>::member_table() {
    static const com::Member members[] = {
        {"LoadStyles", com::DISPID_AUTO, com::INVOKE_FUNC, kRendererLoadParams,
         [](void* s, const com::Call& c) {
             std::int32_t count = c.i4(2);
             const HRESULT hr = static_cast<D*>(s)->LoadStyles(c.arg(0).bstrVal, c.i4(1), &count);
             if (SUCCEEDED(hr)) c.return_i4(count);
             return hr;
         }},
        {"hDC", com::DISPID_AUTO, com::INVOKE_PROPERTYPUT, kRendererPutLong,
         [](void* s, const com::Call& c) { return static_cast<D*>(s)->put_hDC(c.i4(0)); }},
        {"Styles", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRendererRetDispatch, [](void* s, const com::Call& c) {
             IRendererStyles* styles = nullptr;
             const HRESULT hr = static_cast<D*>(s)->get_Styles(&styles);
             if (FAILED(hr)) return hr;
             c.result->vt = com::VT_DISPATCH;
             c.result->pdispVal = styles;
             return S_OK;
         }}};
    static const com::MemberTable table(members);
    return table;
}

// Toward zero, held inside the 32-bit range; not a number gives 0. Every double the
// drawing turns into a coordinate or a width goes through it.
std::int32_t Truncated(double value);

// ---- Polyline offsetting ----

// A working point.
struct clsOffsetPoint {
    double x = 0.0;
    double y = 0.0;
};

// The point i moved sideways by distance: an end point from its end edge, an inner point to
// the mitred corner of its two edges (held within four times the distance of the vertex) or,
// on a straight run or a reversal, from its incoming edge. Positive distances go to the left
// of the direction of travel on the screen (device y downwards).
clsOffsetPoint OffsetVertex(const std::vector<clsOffsetPoint>& list, std::int32_t i, double distance);
// Every point moved from the original list. A list of fewer than two points is its own offset.
std::vector<clsOffsetPoint> OffsetPolyline(const std::vector<clsOffsetPoint>& list, double distance);
// Truncated toward zero into the buffer (x, y pairs), grown when its capacity is below the
// list's length; false, buffer untouched, when growing would need more than 2047 points or a
// reference is missing.
bool PointListToPoints(const std::vector<clsOffsetPoint>& list, std::int32_t** buffer, std::int32_t* capacity);
// The device points offset into the caller's buffer (freed with FreePoints).
void OffsetDevicePolyline(const std::int32_t* points, std::int32_t count, std::int32_t** buffer,
                          std::int32_t* capacity, double distance);
void FreePoints(std::int32_t* buffer);

inline constexpr std::int32_t MAX_OFFSET_ALLOCATION = 2047;

}  // namespace renderkit
