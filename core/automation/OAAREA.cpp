#include "core/automation/OAAREA.h"

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaarea {
namespace {

class clsMapArea final : public clsLinkedObject<clsMapArea, IMapArea, IID_IMapArea, CLSID_MapArea, clsCoreDoc> {
public:
    ~clsMapArea() override { clsMemberFrame frame; }
    static const com::MemberTable& member_table();

    void SetArea(clsArea* area) {
        m_pArea = area;
        m_nAreaID = area ? area->GetAreaID() : UNASSIGNED_LONG;
    }
    // The area while its document lives and still holds it under the ID it had: the area is
    // the document's, and an unloaded one is freed with no word to this object.
    clsArea* GetArea() const {
        clsCoreDoc* doc = GetTarget();
        if (!doc || !m_pArea) return nullptr;
        return doc->GetArea(m_nAreaID) == m_pArea ? m_pArea : nullptr;
    }

    HRESULT get_SheetName(BSTR* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = AnsiToBSTR(area.GetSheetName());
            return S_OK;
        });
    }
    HRESULT get_AreaID(std::int32_t* pVal) override {
        return Member(pVal, [&](clsArea& area) {
            *pVal = area.GetAreaID();
            return S_OK;
        });
    }

    // ---- to be built ----
    HRESULT put_SheetName(BSTR value) override { return com::E_NOTIMPL; }
    HRESULT get_FileName(BSTR* pVal) override { return com::E_NOTIMPL; }
    HRESULT GetSheetBounds(IMapRectangle** pVal) override { return com::E_NOTIMPL; }
    HRESULT SetSheetBounds(IMapRectangle* Bounds) override { return com::E_NOTIMPL; }
    HRESULT get_Coverage(IMapPolyRegion** pVal) override { return com::E_NOTIMPL; }
    HRESULT get_SheetLeft(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_SheetLeft(double value) override { return com::E_NOTIMPL; }
    HRESULT get_SheetBottom(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_SheetBottom(double value) override { return com::E_NOTIMPL; }
    HRESULT get_SheetWidth(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_SheetWidth(double value) override { return com::E_NOTIMPL; }
    HRESULT get_SheetHeight(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_SheetHeight(double value) override { return com::E_NOTIMPL; }
    HRESULT ExpandSheetToEnclose(double X, double Y, double Width, double Height) override { return com::E_NOTIMPL; }
    HRESULT SheetEncloses(double X, double Y, double Width, double Height, VARIANT_BOOL* pVal) override { return com::E_NOTIMPL; }
    HRESULT GetFeatureBounds(IMapRectangle** pVal) override { return com::E_NOTIMPL; }
    HRESULT get_FeaturesLeft(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT get_FeaturesBottom(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT get_FeaturesWidth(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT get_FeaturesHeight(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT get_Scale(std::int32_t* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_Scale(std::int32_t value) override { return com::E_NOTIMPL; }
    HRESULT get_Timestamp(double* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_Timestamp(double value) override { return com::E_NOTIMPL; }
    HRESULT get_ReadOnly(VARIANT_BOOL* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_ReadOnly(VARIANT_BOOL value) override { return com::E_NOTIMPL; }
    HRESULT get_DrawsOutlineAndGrid(VARIANT_BOOL* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_DrawsOutlineAndGrid(VARIANT_BOOL value) override { return com::E_NOTIMPL; }
    HRESULT get_IsSystemArea(VARIANT_BOOL* pVal) override { return com::E_NOTIMPL; }
    HRESULT NeighboursOf(std::int16_t EdgeFlags, IIntegers** pVal) override { return com::E_NOTIMPL; }
    HRESULT IsNeighbourOf(std::int32_t AreaID, VARIANT_BOOL* pVal) override { return com::E_NOTIMPL; }
    HRESULT NeighboursOfCoverage(IIntegers** pVal) override { return com::E_NOTIMPL; }
    HRESULT IsNeighbourOfCoverage(std::int32_t AreaID, VARIANT_BOOL* pVal) override { return com::E_NOTIMPL; }
    HRESULT SetAnnotation(BSTR Text, std::int16_t TilesX, std::int16_t TilesY, double MaxHeight, double MaxWidthFraction) override { return com::E_NOTIMPL; }
    HRESULT get_CharacteristicSize(std::int16_t* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_CharacteristicSize(std::int16_t value) override { return com::E_NOTIMPL; }
    HRESULT get_NextFeatureID(std::int32_t* pVal) override { return com::E_NOTIMPL; }
    HRESULT put_NextFeatureID(std::int32_t value) override { return com::E_NOTIMPL; }
    HRESULT get_NUSLAnnotation(BSTR* pVal) override { return com::E_NOTIMPL; }
    HRESULT get_FeatureEdgeFlags(IUnknown* mapFtr, std::int16_t* pVal) override { return com::E_NOTIMPL; }

private:
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        clsMemberFrame frame;
        clsArea* area = GetArea();
        if (!area) return InvalidObject();
        if (!out) return com::E_POINTER;
        return body(*area);
    }

    clsArea* m_pArea = nullptr;
    std::int32_t m_nAreaID = UNASSIGNED_LONG;
};

using D = clsMapArea;

constexpr com::ParamDesc kRetText[] = {{"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};

constexpr com::Member kMembers[] = {
    {"SheetName", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetText,
     [](void* s, const com::Call& c) {
         BSTR value = nullptr;
         const HRESULT hr = static_cast<D*>(s)->get_SheetName(&value);
         if (SUCCEEDED(hr)) oainvoke::Store<com::VT_BSTR>(c, value);
         return hr;
     }},
    {"AreaID", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong, &oainvoke::Gives<&D::get_AreaID, com::VT_I4>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapAreaDesc{"IMapArea", IID_IMapArea, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapAreaFaces[] = {{&kIMapAreaDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: areas come from the document's members only.
const com::CoClassDesc kMapAreaClassDesc{"MapArea", CLSID_MapArea, false, kMapAreaFaces};

const clsOrbelCoreEntry kIMapAreaEntry(kIMapAreaDesc, &clsMapArea::member_table);
const clsOrbelCoreEntry kMapAreaClassEntry(kMapAreaClassDesc);

const com::MemberTable& clsMapArea::member_table() {
    static const com::MemberTable table(kMembers, &kIMapAreaDesc);
    return table;
}

}  // namespace
}  // namespace oaarea

IMapArea* NewMapArea(clsCoreDoc* doc, clsArea* area) {
    return NewAutomationObject<oaarea::clsMapArea>([&](oaarea::clsMapArea& object) {
        object.SetTarget(doc);
        object.SetArea(area);
    });
}

clsArea* MapAreaTarget(IUnknown* object) {
    const oaarea::clsMapArea* found = ObjectOfClass<oaarea::clsMapArea>(object);
    return found ? found->GetArea() : nullptr;
}
