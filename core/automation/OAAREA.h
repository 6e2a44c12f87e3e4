// MapArea: one area (map sheet) of a document published to clients. Each call of the
// document's area members makes a new object over the same core area.
//
// An object holds its document weakly and finds its area in it again on every member: once
// the document has gone, or the area has left it (unloaded), every member answers "Invalid
// object" (0x80040200), as does an object made without an area.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

class clsArea;
class clsCoreDoc;

inline constexpr IID IID_IMapArea{0xC389C64F, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapArea{0xC389C650, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};

// NeighboursOf takes the sides of a sheet as core/objects/AREA.h names them (noNorth 1,
// noSouth 2, noEast 4, noWest 8).

// Which sheet edges a feature's ends lie on (FeatureEdgeFlags): near is the first point, far
// the last (the first again for a closed feature).
enum FeatureEdgeFlags : std::int16_t {
    feNearNorth = 1,
    feNearSouth = 2,
    feNearEast = 4,
    feNearWest = 8,
    feFarNorth = 16,
    feFarSouth = 32,
    feFarEast = 64,
    feFarWest = 128,
    feNearMask = 15,
    feFarMask = 240,
    feNorthMask = 17,
    feSouthMask = 34,
    feEastMask = 68,
    feWestMask = 136,
};

struct IIntegers;
struct IMapPolyRegion;
struct IMapRectangle;

// In the published slot order. Lengths and coordinates are interface units; values are
// stored without a range check. A change of the sheet bounds tells the area's document
// (notification 0x2000D, the old bounds then the new, this object as sender).
struct IMapArea : IDispatch {
    virtual HRESULT get_SheetName(BSTR* pVal) = 0;
    virtual HRESULT put_SheetName(BSTR value) = 0;
    virtual HRESULT get_FileName(BSTR* pVal) = 0;
    // A new MapRectangle holding a copy.
    virtual HRESULT GetSheetBounds(IMapRectangle** pVal) = 0;
    // E_FAIL, nothing changed, for a rectangle that is no MapRectangle of this engine.
    virtual HRESULT SetSheetBounds(IMapRectangle* Bounds) = 0;
    // A MapPolyRegion over the area's own coverage (not a copy): its operations change it.
    // Kept past the area, it answers "Invalid object" as this object does.
    virtual HRESULT get_Coverage(IMapPolyRegion** pVal) = 0;
    virtual HRESULT get_SheetLeft(double* pVal) = 0;
    virtual HRESULT put_SheetLeft(double value) = 0;
    virtual HRESULT get_SheetBottom(double* pVal) = 0;
    virtual HRESULT put_SheetBottom(double value) = 0;
    virtual HRESULT get_SheetWidth(double* pVal) = 0;
    virtual HRESULT put_SheetWidth(double value) = 0;
    virtual HRESULT get_SheetHeight(double* pVal) = 0;
    virtual HRESULT put_SheetHeight(double value) = 0;
    // Grows the sheet to enclose the rectangle; nothing (and no notification) when it does.
    virtual HRESULT ExpandSheetToEnclose(double X, double Y, double Width, double Height) = 0;
    // Both corners inside or on the edge.
    virtual HRESULT SheetEncloses(double X, double Y, double Width, double Height, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT GetFeatureBounds(IMapRectangle** pVal) = 0;
    virtual HRESULT get_FeaturesLeft(double* pVal) = 0;
    virtual HRESULT get_FeaturesBottom(double* pVal) = 0;
    virtual HRESULT get_FeaturesWidth(double* pVal) = 0;
    virtual HRESULT get_FeaturesHeight(double* pVal) = 0;
    virtual HRESULT get_Scale(std::int32_t* pVal) = 0;
    virtual HRESULT put_Scale(std::int32_t value) = 0;
    virtual HRESULT get_Timestamp(double* pVal) = 0;  // DATE
    virtual HRESULT put_Timestamp(double value) = 0;
    virtual HRESULT get_ReadOnly(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_ReadOnly(VARIANT_BOOL value) = 0;
    virtual HRESULT get_DrawsOutlineAndGrid(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_DrawsOutlineAndGrid(VARIANT_BOOL value) = 0;
    virtual HRESULT get_IsSystemArea(VARIANT_BOOL* pVal) = 0;
    // A new Integers of the area IDs of the neighbours on those sides, in the core's order.
    virtual HRESULT NeighboursOf(std::int16_t EdgeFlags, IIntegers** pVal) = 0;
    virtual HRESULT IsNeighbourOf(std::int32_t AreaID, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT NeighboursOfCoverage(IIntegers** pVal) = 0;
    virtual HRESULT IsNeighbourOfCoverage(std::int32_t AreaID, VARIANT_BOOL* pVal) = 0;
    // Then the views redraw the sheet (notification 0x20001 with the sheet bounds).
    virtual HRESULT SetAnnotation(BSTR Text, std::int16_t TilesX, std::int16_t TilesY, double MaxHeight,
                                  double MaxWidthFraction) = 0;
    virtual HRESULT get_CharacteristicSize(std::int16_t* pVal) = 0;
    virtual HRESULT put_CharacteristicSize(std::int16_t value) = 0;
    virtual HRESULT get_AreaID(std::int32_t* pVal) = 0;
    // Every read takes the ID it answers.
    virtual HRESULT get_NextFeatureID(std::int32_t* pVal) = 0;
    // Only raises the counter; nothing with an ID pool.
    virtual HRESULT put_NextFeatureID(std::int32_t value) = 0;
    virtual HRESULT get_NUSLAnnotation(BSTR* pVal) = 0;
    // mapFtr: a feature of this engine (an IMapFeature); E_FAIL for any other object.
    virtual HRESULT get_FeatureEdgeFlags(IUnknown* mapFtr, std::int16_t* pVal) = 0;
};

// A new MapArea over the area of the document (neither owned; either may be null, and then
// every member answers "Invalid object"), one reference for the caller; null when none can
// be made.
ORBEL_API IMapArea* NewMapArea(clsCoreDoc* doc, clsArea* area);

// The area behind a MapArea made here while it is still its document's; null for any other
// object.
ORBEL_API clsArea* MapAreaTarget(IUnknown* object);
