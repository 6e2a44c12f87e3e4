#include "obctrls/CTLFRAME.h"

#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "obctrls/OBEDIT.h"
#include "obctrls/OBSPIN.h"
#include "orbel/COMUTIL.h"
#include "orbel/PENLINK.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/sys/bytes.h"
#include "platform/win/resources.h"

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

// ---- identity ----

namespace {

constexpr ControlClassInfo kClasses[] = {
    {"ObCombo", &CLSID_ObCombo, &IID_IObCombo, &DIID__ObComboEvents, 102, 209},
    {"ObList", &CLSID_ObList, &IID_IObList, &DIID__ObListEvents, 103, 214},
    {"ObGrid", &CLSID_ObGrid, &IID_IObGrid, &DIID__ObGridEvents, 104, 211},
    {"ObEdit", &CLSID_ObEdit, &IID_IObEdit, &DIID__ObEditEvents, 218, 210},
    {"ObSpin", &CLSID_ObSpin, &IID_IObSpin, &DIID__ObSpinEvents, 223, 215},
};

std::string MakeScript(const ControlClassInfo& c) {
    const std::string name = c.name;
    const std::string progId = name + "." + name;
    const std::string versioned = progId + ".1";
    const std::string title = name + " Class";
    const std::string clsid = c.clsid->to_string();
    const std::string bitmap = std::to_string(c.toolboxBitmap);
    return "HKCR\n{\n"
           "    '" + versioned + "' = s '" + title + "'\n    {\n        CLSID = s '" + clsid + "'\n    }\n"
           "    '" + progId + "' = s '" + title + "'\n    {\n        CurVer = s '" + versioned + "'\n    }\n"
           "    NoRemove CLSID\n    {\n"
           "        ForceRemove " + clsid + " = s '" + title + "'\n        {\n"
           "            ProgID = s '" + versioned + "'\n"
           "            VersionIndependentProgID = s '" + progId + "'\n"
           "            Programmable\n"
           "            InprocServer32 = s '%MODULE%'\n            {\n"
           "                val ThreadingModel = s 'Apartment'\n            }\n"
           "            Control\n"
           "            Insertable\n"
           "            ToolboxBitmap32 = s '%MODULE%, " + bitmap + "'\n"
           "            MiscStatus = s '0'\n            {\n                '1' = s '131473'\n            }\n"
           "            TypeLib = s '" + LIBID_FormWidgets.to_string() + "'\n"
           "            Version = s '1.0'\n"
           "        }\n    }\n}\n";
}

}  // namespace

std::span<const ControlClassInfo> FormWidgetsClasses() {
    return kClasses;
}

const char* ControlRegistryScript(const ControlClassInfo& info) {
    static std::mutex lock;
    static std::map<const ControlClassInfo*, std::string> scripts;
    std::lock_guard<std::mutex> hold(lock);
    auto [at, fresh] = scripts.try_emplace(&info);
    if (fresh) at->second = MakeScript(info);
    return at->second.c_str();
}

// ---- the type library ----

namespace {

using com::EnumDesc;
using com::EnumValue;
using com::ImplDesc;
using com::InterfaceDesc;
using com::InterfaceKind;

constexpr EnumValue kMultiSelect[] = {
    {"ocMultiSelectNone", 0}, {"ocMultiSelectSimple", 1}, {"ocMultiSelectExtended", 2}};
constexpr EnumValue kBorderStyle[] = {{"ocBorderNone", 0}, {"ocBorderSingle", 1}};
constexpr EnumValue kScrollBar[] = {
    {"ocScrollBarNone", 0}, {"ocScrollBarAutomatic", 1}, {"ocScrollBarVertical", 2}, {"ocScrollBarBoth", 3}};
// The names are the library's; the painter draws 1 dotted and 2 solid.
constexpr EnumValue kGridLineStyle[] = {{"ocGridLineNone", 0}, {"ocGridLineSolid", 1}, {"ocGridLineDotted", 2}};
constexpr EnumValue kEditScrollBar[] = {{"editScrollBarNone", 0},
                                        {"editScrollBarHorizontal", 1},
                                        {"editScrollBarVertical", 2},
                                        {"editScrollBarBoth", 3}};
constexpr EnumValue kEditAlignment[] = {{"editLeftJustify", 0}, {"editCentreJustify", 1}, {"editRightJustify", 2}};
constexpr EnumValue kEditBorderStyle[] = {
    {"editBorderStyleNone", 0}, {"editBorderStyleSingle", 1}, {"editBorderStyleUnderline", 2}};
constexpr EnumValue kEditCombStyle[] = {{"editCombStyleDefault", 0}, {"editCombStyleBox", 1}};
constexpr EnumValue kEditInkDataMode[] = {{"editInkDataModeReplace", 0}, {"editInkDataModeMerge", 1}};
constexpr EnumValue kEditStyle[] = {{"editStyleNormal", 0}, {"editStyleHandwriting", 1}, {"editStyleBoxed", 2}};
constexpr EnumValue kAppearance[] = {{"appearanceFlat", 0}, {"appearance3D", 1}};
constexpr EnumValue kComboBox[] = {{"ocComboDropDown", 0}, {"ocComboSimple", 1}, {"ocComboDropDownList", 2}};
constexpr EnumValue kGridScrollBar[] = {{"ocGridScrollBarNone", 0},
                                        {"ocGridScrollBarVertical", 1},
                                        {"ocGridScrollBarHorizontal", 2},
                                        {"ocGridScrollBarBoth", 3},
                                        {"ocGridScrollBarAutomatic", 4}};
constexpr EnumValue kGridSelMode[] = {
    {"ocGridSelModeCell", 0}, {"ocGridSelModeRow", 1}, {"ocGridSelModeCol", 2}, {"ocGridSelModeNone", 3}};
constexpr EnumValue kGridFocusMode[] = {
    {"ocGridFocusModeCell", 0}, {"ocGridFocusModeSelection", 1}, {"ocGridFocusModeNone", 2}};
constexpr EnumValue kGridColorScheme[] = {{"ocGridColorSchemePlain", 0},
                                          {"ocGridColorSchemeAlternatingRows", 1},
                                          {"ocGridColorSchemeAlternatingColumns", 2}};
constexpr EnumValue kAutoSize[] = {{"asgWidth", 1},           {"asgHeight", 2},     {"asgOnlyIncreaseWidth", 4},
                                   {"asgOnlyIncreaseHeight", 8}, {"asgRowLabels", 16}, {"asgColLabels", 32}};
constexpr EnumValue kRowColumnFormat[] = {{"rcfHidden", 1}, {"rcfReadOnly", 2}, {"rcfFixedSize", 4}, {"rcfCentre", 8},
                                          {"rcfRight", 16}, {"rcfVCentre", 8},  {"rcfBottom", 16}};

constexpr EnumDesc kEnums[] = {
    {"MultiSelectConstants", kMultiSelect},
    {"BorderStyleConstants", kBorderStyle},
    {"ScrollBarConstants", kScrollBar},
    {"GridLineStyleConstants", kGridLineStyle},
    {"EditScrollBarConstants", kEditScrollBar},
    {"EditAlignmentConstants", kEditAlignment},
    {"EditBorderStyleConstants", kEditBorderStyle},
    {"EditCombStyleConstants", kEditCombStyle},
    {"EditInkDataModeConstants", kEditInkDataMode},
    {"EditStyleConstants", kEditStyle},
    {"ControlAppearanceConstants", kAppearance},
    {"ComboBoxConstants", kComboBox},
    {"GridScrollBarConstants", kGridScrollBar},
    {"GridSelModeConstants", kGridSelMode},
    {"GridFocusModeConstants", kGridFocusMode},
    {"GridColorSchemeConstants", kGridColorScheme},
    {"AutoSizeGridFlagConstants", kAutoSize},
    {"RowColumnFormatFlags", kRowColumnFormat},
};

// The members of each interface come with its control.
constexpr InterfaceDesc kComboEvents{"_ObComboEvents", DIID__ObComboEvents, InterfaceKind::DispatchOnly, {}};
constexpr InterfaceDesc kCombo{"IObCombo", IID_IObCombo, InterfaceKind::Dual, {}};
constexpr InterfaceDesc kListEvents{"_ObListEvents", DIID__ObListEvents, InterfaceKind::DispatchOnly, {}};
constexpr InterfaceDesc kList{"IObList", IID_IObList, InterfaceKind::Dual, {}};
constexpr InterfaceDesc kGridEvents{"_ObGridEvents", DIID__ObGridEvents, InterfaceKind::DispatchOnly, {}};
constexpr InterfaceDesc kGrid{"IObGrid", IID_IObGrid, InterfaceKind::Dual, {}};
constexpr InterfaceDesc kEditEvents{"_ObEditEvents", DIID__ObEditEvents, InterfaceKind::DispatchOnly,
                                    obedit_desc::kEventFuncs};
constexpr InterfaceDesc kEdit{"IObEdit", IID_IObEdit, InterfaceKind::Dual, obedit_desc::kFuncs};
constexpr InterfaceDesc kSpinEvents{"_ObSpinEvents", DIID__ObSpinEvents, InterfaceKind::DispatchOnly,
                                    obspin_desc::kEventFuncs};
constexpr InterfaceDesc kSpin{"IObSpin", IID_IObSpin, InterfaceKind::Dual, obspin_desc::kFuncs};

constexpr const InterfaceDesc* kInterfaces[] = {&kComboEvents, &kCombo, &kListEvents, &kList,  &kGridEvents,
                                                &kGrid,        &kEditEvents, &kEdit,  &kSpinEvents, &kSpin};

constexpr ImplDesc kComboImpls[] = {{&kCombo, com::IMPLTYPEFLAG_FDEFAULT},
                                    {&kComboEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kListImpls[] = {{&kList, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kListEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kGridImpls[] = {{&kGrid, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kGridEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kEditImpls[] = {{&kEdit, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kEditEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};
constexpr ImplDesc kSpinImpls[] = {{&kSpin, com::IMPLTYPEFLAG_FDEFAULT},
                                   {&kSpinEvents, com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE}};

constexpr com::CoClassDesc kCoClasses[] = {
    {"ObCombo", CLSID_ObCombo, true, kComboImpls, "ObCombo Class"},
    {"ObList", CLSID_ObList, true, kListImpls, "ObList Class"},
    {"ObGrid", CLSID_ObGrid, true, kGridImpls, "ObGrid Class"},
    {"ObEdit", CLSID_ObEdit, true, kEditImpls, "ObEdit Class"},
    {"ObSpin", CLSID_ObSpin, true, kSpinImpls, "ObSpin Class"},
};

constexpr const char* kTypeOrder[] = {
    "MultiSelectConstants", "BorderStyleConstants", "ScrollBarConstants", "GridLineStyleConstants",
    "EditScrollBarConstants", "EditAlignmentConstants", "EditBorderStyleConstants", "EditCombStyleConstants",
    "EditInkDataModeConstants", "EditStyleConstants", "ControlAppearanceConstants",
    "_ObComboEvents", "ComboBoxConstants", "IObCombo", "ObCombo",
    "_ObListEvents", "IObList", "ObList",
    "_ObGridEvents", "GridScrollBarConstants", "GridSelModeConstants", "GridFocusModeConstants",
    "GridColorSchemeConstants", "AutoSizeGridFlagConstants", "RowColumnFormatFlags", "IObGrid", "ObGrid",
    "_ObEditEvents", "IObEdit", "ObEdit",
    "_ObSpinEvents", "IObSpin", "ObSpin",
};

}  // namespace

const com::TypeLibDesc FormWidgetsLibrary{"FormWidgets", LIBID_FormWidgets, 1, 0, 0x409, "Orbel Custom Controls 1.0",
                                          kCoClasses, kInterfaces, kEnums};

std::span<const char* const> FormWidgetsTypeOrder() {
    return kTypeOrder;
}

// ---- resources and loading ----

namespace {

struct Attached {
    std::unique_ptr<win::ModuleResources> resources;
    gdi::Handle pattern = 0;
};
Attached g_Attached;

}  // namespace

win::ResourceTable FormWidgetsResources() {
    win::ResourceTable table;
    AddItemPaintResources(table);
    return table;
}

void FormWidgetsAttach() {
    if (g_Attached.resources) return;
    g_Attached.resources = std::make_unique<win::ModuleResources>(FORMWIDGETS_MODULE, FormWidgetsResources());
    g_Attached.pattern = gdi::LoadBitmap(win::GetModuleHandle(FORMWIDGETS_MODULE), IDB_LINEPATTERN);
    SetLinePatternBitmap(g_Attached.pattern);
    InitPen();  // for the edit box; the answer is its business
}

void FormWidgetsDetach() {
    SetLinePatternBitmap(0);
    if (g_Attached.pattern) gdi::DeleteObject(g_Attached.pattern);
    g_Attached.pattern = 0;
    g_Attached.resources.reset();
}

gdi::Handle FormWidgetsPattern() {
    return g_Attached.pattern;
}

// ---- ambients ----

HRESULT AmbientUserMode(com::IOleClientSite* site, bool* userMode) {
    if (!site || !userMode) return com::E_FAIL;
    com::Variant value;
    const HRESULT hr = site->GetAmbientProperty(com::DISPID_AMBIENT_USERMODE, &value);
    if (FAILED(hr)) return hr;
    if (value.vt != com::VT_BOOL) return com::E_FAIL;
    *userMode = value.boolVal != 0;
    return com::S_OK;
}

com::Ptr<com::IFont> CloneAmbientFont(com::IOleClientSite* site) {
    if (!site) return {};
    com::Variant value;
    if (FAILED(site->GetAmbientProperty(com::DISPID_AMBIENT_FONT, &value))) return {};
    if (value.vt != com::VT_DISPATCH && value.vt != com::VT_UNKNOWN) return {};
    auto font = com::Ptr<com::IFont>::query(value.punkVal, com::IID_IFont);
    if (!font) return {};
    com::Ptr<com::IFont> copy;
    if (FAILED(font->Clone(copy.put()))) return {};
    return copy;
}

// ---- property sets ----

namespace {

// Element sizes of the fixed types; 0 for the counted texts, -1 for types not read.
int ElementSize(com::VARTYPE vt) {
    switch (vt) {
    case com::VT_I2:
    case com::VT_BOOL: return 2;
    case com::VT_I4:
    case com::VT_R4: return 4;
    case com::VT_R8:
    case com::VT_CY: return 8;
    case com::VT_BSTR:
    case com::VT_LPSTR: return 0;
    default: return -1;
    }
}

HRESULT SeekTo(com::IStream* stream, std::uint64_t at) {
    if (at > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return com::E_FAIL;
    return stream->Seek(static_cast<std::int64_t>(at), com::STREAM_SEEK_SET, nullptr);
}

HRESULT ReadU32(com::IStream* stream, std::uint32_t& out) {
    std::uint8_t b[4];
    const HRESULT hr = CheckedRead(stream, b, 4);
    if (FAILED(hr)) return hr;
    out = platform::sys::getLE32(b);
    return com::S_OK;
}

HRESULT Position(com::IStream* stream, std::uint64_t& at) {
    return stream->Seek(0, com::STREAM_SEEK_CUR, &at);
}

// Whether [at, at + size) lies within [0, end), without overflow.
bool Fits(std::uint64_t at, std::uint64_t size, std::uint64_t end) {
    return at <= end && size <= end - at;
}

}  // namespace

com::VARIANT PropertySetEntry::GetAt(std::int32_t i) const {
    com::VARIANT v;
    com::VariantInit(&v);
    if (i < 0 || i >= m_nCount) return v;
    const int size = ElementSize(m_vt);
    if (size > 0) {
        const std::size_t at = static_cast<std::size_t>(i) * size;
        if (at + size > m_Data.size()) return v;
        const std::uint8_t* p = m_Data.data() + at;
        v.vt = m_vt;
        if (size == 2) {
            const auto bits = static_cast<std::int16_t>(platform::sys::getLE16(p));
            if (m_vt == com::VT_BOOL) v.boolVal = bits; else v.iVal = bits;
        } else if (size == 4) {
            const std::uint32_t bits = platform::sys::getLE32(p);
            if (m_vt == com::VT_R4) std::memcpy(&v.fltVal, &bits, 4); else v.lVal = static_cast<std::int32_t>(bits);
        } else {
            const std::uint64_t bits = platform::sys::getLE64(p);
            if (m_vt == com::VT_R8) std::memcpy(&v.dblVal, &bits, 8); else v.cyVal.int64 = static_cast<std::int64_t>(bits);
        }
        return v;
    }
    if (size < 0) return v;
    // Counted texts: walk to element i.
    std::size_t at = 0;
    for (std::int32_t k = 0;; ++k) {
        if (at + 4 > m_Data.size()) return v;
        const std::uint32_t length = platform::sys::getLE32(m_Data.data() + at);
        if (length > m_Data.size() - at - 4) return v;
        const char* text = reinterpret_cast<const char*>(m_Data.data() + at + 4);
        if (k == i) {
            const std::size_t n = strnlen(text, length);
            if (m_vt == com::VT_LPSTR) {
                v.vt = com::VT_LPSTR;
                // Inside the block, which the reader ends with a zero after the last element.
                v.pszVal = const_cast<char*>(text);
                return v;
            }
            std::u16string wide(n, u'\0');
            for (std::size_t c = 0; c < n; ++c) wide[c] = static_cast<unsigned char>(text[c]);
            v.vt = com::VT_BSTR;
            v.bstrVal = com::SysAllocStringLen(wide.data(), static_cast<com::UINT>(n));
            return v;
        }
        at += 4 + length;
    }
}

PropertySetEntry* PropertySetData::FindById(std::uint32_t id) const {
    for (const auto& e : m_Entries)
        if (e->m_nPropId == id) return e.get();
    return nullptr;
}

const PropertySetEntry* PropertySetData::FindByName(std::string_view name) const {
    for (const auto& e : m_Entries)
        if (e->m_strName == name) return e.get();
    return nullptr;
}

HRESULT PropertySetData::Load(com::IStream* stream) {
    if (!stream) return com::E_FAIL;
    std::uint64_t start = 0, end = 0;
    if (FAILED(Position(stream, start)) || FAILED(stream->Seek(0, com::STREAM_SEEK_END, &end)) ||
        FAILED(SeekTo(stream, start)))
        return com::E_FAIL;
    if (end < start) return com::E_FAIL;

    // Header: byte order, version, system, class (ignored), then the section count.
    std::uint32_t sections = 0;
    HRESULT hr = SeekTo(stream, start + 24);
    if (SUCCEEDED(hr)) hr = ReadU32(stream, sections);
    if (FAILED(hr)) return hr;
    // Twenty bytes a section entry: the count cannot promise more than the stream holds.
    if (!Fits(start + 28, static_cast<std::uint64_t>(sections) * 20, end)) return com::E_FAIL;

    HRESULT result = com::S_OK;
    for (std::uint32_t s = 0; s < sections; ++s) {
        std::uint32_t offset = 0;
        hr = SeekTo(stream, start + 28 + static_cast<std::uint64_t>(s) * 20 + 16);
        if (SUCCEEDED(hr)) hr = ReadU32(stream, offset);
        if (FAILED(hr)) return hr;
        const std::uint64_t section = start + offset;
        std::uint32_t properties = 0;
        if (!Fits(section, 8, end)) return com::E_FAIL;
        hr = SeekTo(stream, section + 4);
        if (SUCCEEDED(hr)) hr = ReadU32(stream, properties);
        if (FAILED(hr)) return hr;
        if (!Fits(section + 8, static_cast<std::uint64_t>(properties) * 8, end)) return com::E_FAIL;
        for (std::uint32_t p = 0; p < properties; ++p) {
            std::uint32_t id = 0, valueOffset = 0;
            hr = SeekTo(stream, section + 8 + static_cast<std::uint64_t>(p) * 8);
            if (SUCCEEDED(hr)) hr = ReadU32(stream, id);
            if (SUCCEEDED(hr)) hr = ReadU32(stream, valueOffset);
            if (FAILED(hr)) return hr;
            const std::uint64_t value = section + valueOffset;
            if (!Fits(value, 4, end) || FAILED(SeekTo(stream, value))) {
                result = com::E_FAIL;
                continue;
            }
            // One damaged item is dropped; the rest of the section is still read.
            const HRESULT item = id == 0 ? ReadDictionary(stream, end) : ReadValue(stream, id, end);
            if (FAILED(item) && SUCCEEDED(result)) result = item;
        }
    }
    return result;
}

HRESULT PropertySetData::ReadDictionary(com::IStream* stream, std::uint64_t end) {
    std::uint32_t names = 0;
    HRESULT hr = ReadU32(stream, names);
    if (FAILED(hr)) return hr;
    for (std::uint32_t k = 0; k < names; ++k) {
        std::uint32_t id = 0, length = 0;
        std::uint64_t at = 0;
        hr = ReadU32(stream, id);
        if (SUCCEEDED(hr)) hr = ReadU32(stream, length);
        if (SUCCEEDED(hr)) hr = Position(stream, at);
        if (FAILED(hr)) return hr;
        if (!Fits(at, length, end)) return com::E_FAIL;
        std::string name(length, '\0');
        if (length && FAILED(hr = CheckedRead(stream, name.data(), length))) return hr;
        name.resize(strnlen(name.c_str(), name.size()));
        if (id == 0) continue;
        auto entry = std::make_unique<PropertySetEntry>();
        entry->m_strName = std::move(name);
        entry->m_nPropId = id;
        m_Entries.push_back(std::move(entry));
    }
    return com::S_OK;
}

HRESULT PropertySetData::ReadValue(com::IStream* stream, std::uint32_t id, std::uint64_t end) {
    std::uint32_t type = 0, count = 1;
    HRESULT hr = ReadU32(stream, type);
    if (FAILED(hr)) return hr;
    if (type & com::VT_VECTOR) {
        if (FAILED(hr = ReadU32(stream, count))) return hr;
        type &= ~static_cast<std::uint32_t>(com::VT_VECTOR);
    }
    const auto vt = static_cast<com::VARTYPE>(type & 0xFFFF);
    const int elementSize = ElementSize(vt);
    if (elementSize < 0) return com::S_FALSE;  // a type this reader skips
    if (count > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return com::E_FAIL;

    std::uint64_t at = 0;
    if (FAILED(hr = Position(stream, at))) return hr;
    std::uint64_t size = 0;
    if (elementSize > 0) {
        size = static_cast<std::uint64_t>(count) * elementSize;
        if (!Fits(at, size, end)) return com::E_FAIL;
    } else {
        // Walk the counted texts; each must fit before the next is looked at.
        for (std::uint32_t k = 0; k < count; ++k) {
            std::uint32_t length = 0;
            if (!Fits(at, size + 4, end)) return com::E_FAIL;
            if (FAILED(hr = SeekTo(stream, at + size)) || FAILED(hr = ReadU32(stream, length))) return hr;
            if (!Fits(at, size + 4 + length, end)) return com::E_FAIL;
            size += 4 + static_cast<std::uint64_t>(length);
        }
        if (FAILED(hr = SeekTo(stream, at))) return hr;
    }
    if (size > std::numeric_limits<com::ULONG>::max()) return com::E_FAIL;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(size));
    if (size && FAILED(hr = CheckedRead(stream, block.data(), static_cast<com::ULONG>(size)))) return hr;
    if (elementSize == 0) block.push_back(0);  // so that the last text ends inside the block

    PropertySetEntry* entry = FindById(id);
    if (!entry) return com::S_FALSE;  // no name read for it (yet)
    entry->m_vt = vt;
    entry->m_nCount = static_cast<std::int32_t>(count);
    entry->m_Data = std::move(block);
    return com::S_OK;
}
