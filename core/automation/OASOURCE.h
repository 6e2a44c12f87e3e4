// The data sources of a document as scripts see them: MapDatasource, the published face of
// one data source record, and the resolution of a source named in a VARIANT (by its source
// ID or by its name) as the document's members take it.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsCoreDoc;
class clsDatasource;
struct IMapProperty;

inline constexpr IID IID_IMapDatasource{0xC389C653, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapDatasource{0xC389C654, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// In the published slot order. The registration fields (SourceName, SourceID, Type,
// ConnectString, SetMetrics, SetRenderMetrics) change only while the record has no source
// ID yet; later puts answer S_OK and change nothing. Once the record is disconnected (gone)
// every member answers "Invalid object" (0x80040200).
struct IMapDatasource : IDispatch {
    virtual HRESULT get_SourceName(BSTR* pVal) = 0;
    virtual HRESULT put_SourceName(BSTR value) = 0;
    virtual HRESULT get_Description(BSTR* pVal) = 0;
    virtual HRESULT put_Description(BSTR value) = 0;
    // 16 bits, zero-extended; a put keeps the low 16 bits.
    virtual HRESULT get_SourceID(std::int32_t* pVal) = 0;
    virtual HRESULT put_SourceID(std::int32_t value) = 0;
    virtual HRESULT get_Type(std::int32_t* pVal) = 0;
    virtual HRESULT put_Type(std::int32_t value) = 0;
    // DatasourceAttrs (core/document/ACTX.h).
    virtual HRESULT get_Attributes(std::int16_t* pVal) = 0;
    virtual HRESULT put_Attributes(std::int16_t value) = 0;
    virtual HRESULT get_Capabilities(std::int16_t* pVal) = 0;
    virtual HRESULT put_Capabilities(std::int16_t value) = 0;
    // A put redraws every view of the current document.
    virtual HRESULT get_Visible(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Active(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Active(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
    virtual HRESULT get_ConnectString(BSTR* pVal) = 0;
    virtual HRESULT put_ConnectString(BSTR value) = 0;
    virtual HRESULT get_MinScale(std::int32_t* pVal) = 0;
    virtual HRESULT put_MinScale(std::int32_t value) = 0;
    virtual HRESULT get_MaxScale(std::int32_t* pVal) = 0;
    virtual HRESULT put_MaxScale(std::int32_t value) = 0;
    virtual HRESULT get_AllowsAreaCreation(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_AllowsImport(VARIANT_BOOL* pVal) = 0;
    // False without the import capability, the world data source not asked.
    virtual HRESULT CanImport(BSTR FilenameExtension, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_AllowsExport(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_AllowsUnload(VARIANT_BOOL* pVal) = 0;
    // NoRedraw (optional): passed with any value, nothing is redrawn; missing, every view.
    virtual HRESULT SetState(VARIANT_BOOL Visible, VARIANT_BOOL Active, VARIANT_BOOL Enabled, VARIANT NoRedraw) = 0;
    virtual HRESULT SetRenderMetrics(std::int32_t min, std::int32_t max, std::int32_t oview, std::int16_t pri) = 0;
    virtual HRESULT SetMetrics(std::int32_t Type, std::int16_t attribs, std::int16_t caps) = 0;
    virtual HRESULT get_NextGroupID(std::int16_t* pVal) = 0;
    // The get answers 1 or 0 (not VARIANT_TRUE).
    virtual HRESULT get_PropertyOverride(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_PropertyOverride(VARIANT_BOOL value) = 0;
    // The record's override table is made on the first call, over the document's property
    // sets; null for a style it lacks. The MapProperty fails once the record is gone.
    virtual HRESULT GetProperty(std::int32_t pst, IMapProperty** pVal) = 0;
    // The same as OverrideMask (superseded by it).
    virtual HRESULT get_SetOverrideMask(std::int32_t pst, std::int32_t* pVal) = 0;
    virtual HRESULT put_SetOverrideMask(std::int32_t pst, std::int32_t value) = 0;
    // OverrideFlags of the style: 0 when overrides are off, the style is unknown or there is no
    // override table; a put does nothing for those.
    virtual HRESULT get_OverrideMask(std::int32_t pst, std::int32_t* pVal) = 0;
    virtual HRESULT put_OverrideMask(std::int32_t pst, std::int32_t value) = 0;
    virtual HRESULT get_DepthOrdered(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DepthOrdered(VARIANT_BOOL value) = 0;
    virtual HRESULT get_Priority(std::int16_t* pVal) = 0;
    virtual HRESULT put_Priority(std::int16_t value) = 0;
};

// A new MapDatasource over the record of the document (neither owned, both held weakly; the
// document's world data source answers CanImport), one reference for the caller; null when
// none can be made.
ORBEL_API IMapDatasource* NewMapDatasource(clsDatasource* source, clsCoreDoc* doc);

// The data source of the document that the value names: a 16- or 32-bit integer is a source
// ID, a text a name (any case); a value passed by reference counts as its value. None for
// any other type, an integer outside 0..65534, or no such source.
ORBEL_API clsDatasource* ResolveDatasource(const clsCoreDoc& doc, const VARIANT& sourceNameOrID);
// Its source ID; 65535 (no source) when none resolves.
ORBEL_API std::uint16_t ResolveDatasourceID(const clsCoreDoc& doc, const VARIANT& sourceNameOrID);
