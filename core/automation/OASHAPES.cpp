#include "core/automation/OASHAPES.h"

#include <functional>
#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/objects/SHAPE.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oashapes {
namespace {

class clsMapShapes final : public clsAutomationObject<clsMapShapes, IMapShapes, IID_IMapShapes, CLSID_MapShapes> {
public:
    static const com::MemberTable& member_table();

    void Attach(std::function<clsShapeDictionary*()> find) { m_Find = std::move(find); }
    clsShapeDictionary* Dictionary() const { return m_Find ? m_Find() : nullptr; }

    HRESULT Next(BSTR*) override { return NotBuilt(); }
    HRESULT get_Count(std::int32_t* pVal) override {
        clsMemberFrame frame;
        clsShapeDictionary* dictionary = Dictionary();
        if (!dictionary) return InvalidObject();
        if (!pVal) return com::E_POINTER;
        *pVal = dictionary->GetCount();
        return S_OK;
    }
    HRESULT Reset() override { return NotBuilt(); }
    HRESULT IsBitmap(BSTR, VARIANT_BOOL*) override { return NotBuilt(); }
    HRESULT IsOutline(BSTR, VARIANT_BOOL*) override { return NotBuilt(); }
    HRESULT IsTemplate(BSTR, VARIANT_BOOL*) override { return NotBuilt(); }
    HRESULT IncludesShape(BSTR, VARIANT_BOOL*) override { return NotBuilt(); }
    HRESULT ShapeBounds(BSTR, IMapRectangle**) override { return NotBuilt(); }
    HRESULT ShapeAnchor(BSTR, std::int16_t, IMapPoint**) override { return NotBuilt(); }
    HRESULT ExplodeShape(BSTR, double, double, double, double, VARIANT_BOOL) override { return NotBuilt(); }
    HRESULT ExplodeShapeToSelection(BSTR, double, double, double, double, VARIANT_BOOL) override {
        return NotBuilt();
    }

private:
    HRESULT NotBuilt() const {
        clsMemberFrame frame;
        return Dictionary() ? com::E_NOTIMPL : InvalidObject();
    }

    // Asked on every member: the dictionary's owner may have gone.
    std::function<clsShapeDictionary*()> m_Find;
};

using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetText;
using D = clsMapShapes;
using namespace oainvoke::kinds;

constexpr com::ParamDesc kName[] = {{"ShapeName", com::VT_BSTR}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kBounds[] = {{"ShapeName", com::VT_BSTR}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr com::ParamDesc kAnchor[] = {
    {"ShapeName", com::VT_BSTR}, {"EndPoint", com::VT_I2}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kExplode[] = {{"ShapeName", com::VT_BSTR}, {"X0", com::VT_R8}, {"Y0", com::VT_R8},
                                       {"X1", com::VT_R8},          {"Y1", com::VT_R8}, {"Mirror", com::VT_BOOL}};

constexpr com::Member kMembers[] = {
    {"Next", AUTO, FUNC, kRetText, &Gives<&D::Next, com::VT_BSTR>},
    {"Count", AUTO, GET, kRetLong, &Gives<&D::get_Count, com::VT_I4>},
    {"Reset", AUTO, FUNC, {}, &Does<&D::Reset>},
    {"IsBitmap", AUTO, FUNC, kName, &Calls<&D::IsBitmap, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"IsOutline", AUTO, FUNC, kName, &Calls<&D::IsOutline, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"IsTemplate", AUTO, FUNC, kName, &Calls<&D::IsTemplate, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"IncludesShape", AUTO, FUNC, kName, &Calls<&D::IncludesShape, VARIANT_BOOL, com::VT_BOOL, com::VT_BSTR>},
    {"ShapeBounds", AUTO, FUNC, kBounds,
     &Calls<&D::ShapeBounds, IMapRectangle*, com::VT_UNKNOWN, com::VT_BSTR>},
    {"ShapeAnchor", AUTO, FUNC, kAnchor,
     &Calls<&D::ShapeAnchor, IMapPoint*, com::VT_DISPATCH, com::VT_BSTR, com::VT_I2>},
    {"ExplodeShape", AUTO, FUNC, kExplode,
     &Does<&D::ExplodeShape, com::VT_BSTR, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_BOOL>},
    {"ExplodeShapeToSelection", AUTO, FUNC, kExplode,
     &Does<&D::ExplodeShapeToSelection, com::VT_BSTR, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_R8,
           com::VT_BOOL>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapShapesDesc{"IMapShapes", IID_IMapShapes, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapShapesFaces[] = {{&kIMapShapesDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the document hands these out.
const com::CoClassDesc kMapShapesClassDesc{"MapShapes", CLSID_MapShapes, false, kMapShapesFaces};

const clsOrbelCoreEntry kIMapShapesEntry(kIMapShapesDesc, &clsMapShapes::member_table);
const clsOrbelCoreEntry kMapShapesClassEntry(kMapShapesClassDesc);

const com::MemberTable& clsMapShapes::member_table() {
    static const com::MemberTable table(kMembers, &kIMapShapesDesc);
    return table;
}

}  // namespace
}  // namespace oashapes

IMapShapes* NewMapShapes(clsShapeDictionary* dictionary) {
    return NewMapShapesOf([dictionary] { return dictionary; });
}

IMapShapes* NewMapShapesOf(std::function<clsShapeDictionary*()> find) {
    return NewAutomationObject<oashapes::clsMapShapes>(
        [&find](oashapes::clsMapShapes& object) { object.Attach(std::move(find)); });
}

clsShapeDictionary* GetShapeDictionaryOfMapShapes(IUnknown* object) {
    const oashapes::clsMapShapes* found = ObjectOfClass<oashapes::clsMapShapes>(object);
    return found ? found->Dictionary() : nullptr;
}
