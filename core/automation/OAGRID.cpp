/*
 * Lets a client read and edit a drawing grid through a detached copy of the current document's
 * one. Plain setters change only that copy, and the three line properties are staged in copies of
 * their own that the handed-out property objects edit. Nothing reaches the document until Changed
 * merges the staged properties and applies the whole, or until GridLegend is written, which
 * applies at once. A single member table serves both late-bound calls and the interface
 * description.
 */
#include "core/automation/OAGRID.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OADOC_internal.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/objects/PROPERTY.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oagrid {
namespace {

// The current document's font units; a document's first value without one.
double FontUnitsFactor() {
    // The legend's size is multiplied by this factor when written and divided by it when read, so
    // both directions must take it from here.
    const clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetFontUnits() : FONT_SIZE_SCALE;
}

// The text's comma-separated fields that are not empty.
std::vector<std::string> LegendFields(const std::string& text) {
    // "10,,12" gives "10" and "12": the empty middle field is dropped and later fields move up one
    // place. With no comma left, end is set to the text's size, so start passes it and the loop
    // stops; npos plus one would wrap to 0 and start over.
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

class clsMapGrid final : public clsAutomationObject<clsMapGrid, IMapGrid, IID_IMapGrid, CLSID_MapGrid> {
public:
    static const com::MemberTable& member_table();

    // The copy of the grid, and of its three properties for the property objects.
    void Attach(const clsGrid& grid) {
        // The properties are copied twice, inside m_Grid and beside it, so edits made through a
        // property object stay out of m_Grid until Changed.
        m_Grid = grid;
        m_Grid.outline.CopyTo(&m_Outline);
        m_Grid.major.CopyTo(&m_Major);
        m_Grid.minor.CopyTo(&m_Minor);
    }

    HRESULT get_OutlineProperty(IMapProperty** pVal) override { return HandOut(m_Outline, pVal); }
    HRESULT get_MinorProperty(IMapProperty** pVal) override { return HandOut(m_Minor, pVal); }
    HRESULT get_MajorProperty(IMapProperty** pVal) override { return HandOut(m_Major, pVal); }
    HRESULT get_Spacing(double* pVal) override { return Get(pVal, m_Grid.spacing); }
    HRESULT put_Spacing(double value) override {
        clsMemberFrame frame;
        m_Grid.spacing = value;
        return S_OK;
    }
    HRESULT get_MajorSpacing(std::int16_t* pVal) override { return Get(pVal, m_Grid.majorSpacing); }
    HRESULT put_MajorSpacing(std::int16_t value) override {
        clsMemberFrame frame;
        // Keeps the major spacing at 1 or more: 0 and -3 are both stored as 1, without an error to
        // the caller.
        m_Grid.majorSpacing = value < 1 ? std::int16_t{1} : value;
        return S_OK;
    }
    HRESULT get_DrawAtFront(VARIANT_BOOL* pVal) override { return Get(pVal, ToVariantBool(m_Grid.drawAtFront)); }
    HRESULT put_DrawAtFront(VARIANT_BOOL value) override {
        clsMemberFrame frame;
        m_Grid.drawAtFront = FromVariantBool(value);
        return S_OK;
    }
    HRESULT get_GridLegend(BSTR* pVal) override {
        clsMemberFrame frame;
        if (!pVal) return E_POINTER;
        // Spacing and size are stored in core units and leave in the caller's. The format prints
        // no decimals, so a spacing of 12.6 reads as "13".
        const double spacing = m_Grid.labelSpacing / GetUnitFactor();
        const double size = m_Grid.labelSize / FontUnitsFactor();
        const unsigned long colour = m_Grid.labelColour;
        const char* font = m_Grid.labelFont.c_str();
        // The first call only measures. The second may write one byte past size() because a string
        // keeps room there for the terminator; a negative length, meaning a format error, leaves
        // the text empty.
        const int length = std::snprintf(nullptr, 0, "%.f,%s,%.f,%lu", spacing, font, size, colour);
        std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        if (length > 0) std::snprintf(text.data(), text.size() + 1, "%.f,%s,%.f,%lu", spacing, font, size, colour);
        *pVal = AnsiToBSTR(text);
        return S_OK;
    }
    HRESULT put_GridLegend(BSTR value) override {
        clsMemberFrame frame;
        const std::string text = com::bstr_to_utf8(value);
        // An empty text resets all four label values, and that reset is applied to the document
        // too.
        if (text.empty()) {
            m_Grid.labelSpacing = 0;
            m_Grid.labelFont.clear();
            m_Grid.labelSize = 0;
            m_Grid.labelColour = 0;
        } else {
            // Fields not given keep their values; empty ones do not count, so ",,12" is a spacing.
            const std::vector<std::string> fields = LegendFields(text);
            // "50,Arial" sets spacing and font and leaves size and colour alone. A field that does
            // not start with a number, such as "abc", converts to 0 rather than being refused.
            if (fields.size() > 0) m_Grid.labelSpacing = std::strtod(fields[0].c_str(), nullptr) * GetUnitFactor();
            if (fields.size() > 1) m_Grid.labelFont = fields[1];
            if (fields.size() > 2) m_Grid.labelSize = std::strtod(fields[2].c_str(), nullptr) * FontUnitsFactor();
            if (fields.size() > 3)
                m_Grid.labelColour = static_cast<std::uint32_t>(std::strtoll(fields[3].c_str(), nullptr, 10));
        }
        // At once, with the copy's other pending values but not the property copies'.
        Apply();
        return S_OK;
    }
    HRESULT Changed() override {
        clsMemberFrame frame;
        // The staged properties must be merged before Apply, which hands over m_Grid as a whole.
        m_Outline.CopyTo(&m_Grid.outline);
        m_Major.CopyTo(&m_Grid.major);
        m_Minor.CopyTo(&m_Grid.minor);
        Apply();
        return S_OK;
    }

private:
    template <class T>
    HRESULT Get(T* out, T value) {
        clsMemberFrame frame;
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    // The property object holds this object: the copies it acts on live here.
    HRESULT HandOut(clsProperty& property, IMapProperty** pVal) {
        // The property object gets the address of the member itself, not a copy, so its edits land
        // where Changed picks them up.
        clsMemberFrame frame;
        if (!pVal) return E_POINTER;
        *pVal = NewHeldMapProperty(&property, static_cast<IMapGrid*>(this));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    // The copy becomes the current document's grid, and every view redraws.
    void Apply() {
        // The document is looked up now, not remembered from Attach: if another has become
        // current, that one receives the grid. The assignment replaces every grid value, including
        // any changed there since the copy was taken. Without a document nothing happens, and the
        // callers still answer S_OK.
        clsCoreDoc* doc = GetCurrentDoc();
        if (!doc) return;
        doc->GetGrid() = m_Grid;
        doc->UpdateAllViews();
    }

    clsGrid m_Grid;
    // Staged line properties; until Changed runs they may differ from those inside m_Grid.
    clsProperty m_Outline;
    clsProperty m_Major;
    clsProperty m_Minor;
};

using oainvoke::params::kBool;
using oainvoke::params::kDouble;
using oainvoke::params::kRetBool;
using oainvoke::params::kRetDouble;
using oainvoke::params::kRetShort;
using oainvoke::params::kRetText;
using oainvoke::params::kRetUnknown;
using oainvoke::params::kShort;
using oainvoke::params::kText;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using D = clsMapGrid;
using namespace oainvoke::kinds;

// A readable and writable property takes two rows under one name, GET and PUT. The variant type in
// each row must suit the method's parameter. The three line properties have no PUT row: they are
// changed through the object they return.
constexpr com::Member kMembers[] = {
    {"OutlineProperty", AUTO, GET, kRetUnknown, &Gives<&D::get_OutlineProperty, com::VT_UNKNOWN>},
    {"MinorProperty", AUTO, GET, kRetUnknown, &Gives<&D::get_MinorProperty, com::VT_UNKNOWN>},
    {"MajorProperty", AUTO, GET, kRetUnknown, &Gives<&D::get_MajorProperty, com::VT_UNKNOWN>},
    {"Spacing", AUTO, GET, kRetDouble, &Gives<&D::get_Spacing, com::VT_R8>},
    {"Spacing", AUTO, PUT, kDouble, &Takes<&D::put_Spacing, com::VT_R8>},
    {"MajorSpacing", AUTO, GET, kRetShort, &Gives<&D::get_MajorSpacing, com::VT_I2>},
    {"MajorSpacing", AUTO, PUT, kShort, &Takes<&D::put_MajorSpacing, com::VT_I2>},
    {"DrawAtFront", AUTO, GET, kRetBool, &Gives<&D::get_DrawAtFront, com::VT_BOOL>},
    {"DrawAtFront", AUTO, PUT, kBool, &Takes<&D::put_DrawAtFront, com::VT_BOOL>},
    {"GridLegend", AUTO, GET, kRetText, &Gives<&D::get_GridLegend, com::VT_BSTR>},
    {"GridLegend", AUTO, PUT, kText, &Takes<&D::put_GridLegend, com::VT_BSTR>},
    {"Changed", AUTO, FUNC, {}, &Does<&D::Changed>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapGridDesc{"IMapGrid", IID_IMapGrid, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapGridFaces[] = {{&kIMapGridDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the document's Grid hands these out.
const com::CoClassDesc kMapGridClassDesc{"MapGrid", CLSID_MapGrid, false, kMapGridFaces};

const clsOrbelCoreEntry kIMapGridEntry(kIMapGridDesc, &clsMapGrid::member_table);
const clsOrbelCoreEntry kMapGridClassEntry(kMapGridClassDesc);

// Built on the first call, so the entry above can hold this function's address before the table
// exists.
const com::MemberTable& clsMapGrid::member_table() {
    static const com::MemberTable table(kMembers, &kIMapGridDesc);
    return table;
}

}  // namespace
}  // namespace oagrid

// Without a current document the object starts from a default grid, and its members still work on
// that copy.
IMapGrid* NewMapGrid() {
    clsCoreDoc* doc = GetCurrentDoc();
    return NewAutomationObject<oagrid::clsMapGrid>(
        [doc](oagrid::clsMapGrid& object) { object.Attach(doc ? doc->GetGrid() : clsGrid()); });
}

// ---- IMapDocument ----

HRESULT clsMapDocument::get_Grid(IMapGrid** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        // The grid is the current document's, as the MapGrid's own members take it.
        *pVal = NewMapGrid();
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

// The late-bound way to get_Grid, with the result passed back as a dispatch pointer.
HRESULT clsMapDocument::InvokeGrid(void* self, const com::Call& call) {
    return oainvoke::Gives<&clsMapDocument::get_Grid, com::VT_DISPATCH>(self, call);
}
