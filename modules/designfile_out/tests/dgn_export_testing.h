// The DGN export module driven as the engine drives it, for the tests and the bench: the
// module registered in the store and in the application's module manager, the document's
// layer table and an area's feature table as real SQLite tables opened for the export's table
// requests, the export run through the engine's export source over a feature-ID list, and
// the elements of a written file read back raw.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/exchange/EXPSRC.h"
#include "core/exchange/MODMAN.h"
#include "core/exchange/NOTICES.h"
#include "core/storage/IDPOOL.h"
#include "core/view/COREAPP.h"
#include "orbel/COREVAR.h"
#include "platform/com/loader.h"
#include "platform/dao/dao.h"
#include "platform/sys/library.h"

namespace dgnexporttest {

namespace fs = std::filesystem;
namespace dao = platform::dao;

inline constexpr CLSID CLSID_DGNExporter{0x621AA5E3, 0x418D, 0xFCDE, {0x5D, 0x3D, 0x60, 0x7D, 0x08, 0x32, 0x65, 0xFB}};

// The module's entry point of that name, called.
inline HRESULT ModuleEntry(const std::string& module, const char* name) {
    platform::sys::NativeLibrary* library = platform::com::ModuleLoader::load(module);
    if (!library) return E_FAIL;
    auto entry = library->function<HRESULT (*)()>(name);
    return entry ? entry() : E_FAIL;
}

// Registers the module and puts its class in the application's module manager under Export.
inline HRESULT UseModule(const std::string& module) {
    const HRESULT hr = ModuleEntry(module, "DllRegisterServer");
    GetModuleManager()->AddModule("Export", 1, "DESIGNFILE_OUT", 0, "DESIGNFILE_OUT", CLSID_DGNExporter);
    return hr;
}

// The layer table ("Layers": LayerID, Code, Name; index LayerIDIDX) and the areas' feature
// tables ("Area<id>": FeatureID, LayerID; index FeatureIDIDX) in one database, opened for the
// table requests "STD::Layers" and "STD::Area:<id>" as the host opens them.
class Tables {
public:
    explicit Tables(const fs::path& file) {
        m_pDatabase = dao::Engine::instance().create(file.string());
        dao::TableDef layers("Layers");
        layers.add_field("LayerID", dao::FieldType::Long)
            .add_field("Code", dao::FieldType::Integer)
            .add_field("Name", dao::FieldType::Text, 255)
            .add_index(dao::IndexDef::make("LayerIDIDX", "LayerID", true));
        m_pDatabase->tables().append(layers);
    }

    void AddLayer(std::int32_t id, std::int32_t code, const std::string& name) {
        auto rs = m_pDatabase->open_recordset("Layers");
        rs->add_new();
        (*rs)["LayerID"].set_value(platform::com::Variant(id));
        (*rs)["Code"].set_value(platform::com::Variant(static_cast<std::int16_t>(code)));
        (*rs)["Name"].set_value(platform::com::Variant(std::u16string(name.begin(), name.end())));
        rs->update();
    }
    void Assign(std::int32_t areaID, std::int32_t featureID, std::int32_t layerID) {
        AssignAll(areaID, {{featureID, layerID}});
    }
    // (feature ID, layer ID) rows in one transaction.
    void AssignAll(std::int32_t areaID, const std::vector<std::pair<std::int32_t, std::int32_t>>& rows) {
        const std::string table = "Area" + std::to_string(areaID);
        if (!m_Areas.count(areaID)) {
            dao::TableDef t(table);
            t.add_field("FeatureID", dao::FieldType::Long)
                .add_field("LayerID", dao::FieldType::Long)
                .add_index(dao::IndexDef::make("FeatureIDIDX", "FeatureID", true));
            m_pDatabase->tables().append(t);
            m_Areas.insert(areaID);
        }
        dao::Workspace& workspace = dao::Engine::instance().workspace();
        workspace.begin();
        auto rs = m_pDatabase->open_recordset(table);
        for (const auto& [featureID, layerID] : rows) {
            rs->add_new();
            (*rs)["FeatureID"].set_value(platform::com::Variant(featureID));
            (*rs)["LayerID"].set_value(platform::com::Variant(layerID));
            rs->update();
        }
        rs->close();
        workspace.commit();
    }

    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code != IMPORT_NOTIFY_OPEN_TABLE) return;
        auto* self = static_cast<Tables*>(context);
        auto* request = static_cast<clsTableRequest*>(parameter);
        const std::string name = request->table ? request->table : "";
        self->requests.push_back(name);
        std::string table;
        if (name == "STD::Layers" && self->answerLayers) table = "Layers";
        const std::string area = "STD::Area:";
        if (name.rfind(area, 0) == 0) {
            const std::int32_t id = std::atoi(name.c_str() + area.size());
            if (self->m_Areas.count(id)) table = "Area" + std::to_string(id);
        }
        if (!table.empty()) request->recordset = self->m_pDatabase->open_recordset(table).release();
    }

    bool answerLayers = true;
    std::vector<std::string> requests;

private:
    std::shared_ptr<dao::Database> m_pDatabase;
    std::set<std::int32_t> m_Areas;
};

// A feature-ID file of groups (area ID, feature IDs...).
inline std::string WriteFID(const fs::path& path, const std::vector<std::vector<std::int32_t>>& groups) {
    std::ofstream out(path, std::ios::binary);
    auto put = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    };
    for (const auto& group : groups) {
        for (std::int32_t v : group) put(v);
        put(0);
    }
    put(0);
    return path.string();
}

// The export of the features listed, through the engine's export source and the module
// manager, with the configuration file given (none: no option); RunExport's answer.
inline std::int32_t RunExport(clsCoreDoc& doc, Tables& tables, const fs::path& target, const fs::path& fid,
                              std::int32_t total, const std::string& config) {
    clsFeatureIDFile list(fid.string());
    clsNamedValueArray options;
    clsVariant text(CV_TEXT);
    text.Value.Text = const_cast<char*>(config.c_str());
    if (!config.empty()) options.SetValue(clsNamedValue("inifilepath", text));
    clsExportSource source(&doc);
    source.AddHandler(&tables, &Tables::Callback);
    const std::int32_t result = source.RunExport(target.string().c_str(), &list, total, 0, &options);
    source.RemoveHandler(&tables);
    return result;
}

// One element of a written file as it stands.
struct RawElement {
    std::int32_t type = 0;
    std::int32_t level = 0;
    bool complex = false;
    std::vector<std::uint8_t> bytes;
    std::uint16_t Word(std::size_t at) const { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }
    std::int32_t Long(std::size_t at) const {  // middle-endian
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(Word(at)) << 16 | Word(at + 2));
    }
    std::int32_t LELong(std::size_t at) const {
        std::int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    std::string Name(std::size_t at, std::size_t max) const {
        std::string s;
        for (std::size_t i = at; i < at + max && i < bytes.size() && bytes[i]; ++i) s.push_back(static_cast<char>(bytes[i]));
        return s;
    }
};

inline std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The elements up to the end marker (type 127), which is the last one given.
inline std::vector<RawElement> ReadElements(const fs::path& path) {
    const std::string bytes = FileBytes(path);
    std::vector<RawElement> out;
    std::size_t at = 0;
    while (at + 4 <= bytes.size()) {
        const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[at + i]); };
        RawElement e;
        const std::uint16_t word0 = static_cast<std::uint16_t>(b(0) | b(1) << 8);
        e.type = (word0 >> 8) & 0x7F;
        e.level = word0 & 0x3F;
        e.complex = (word0 & 0x80) != 0;
        if (word0 == 0xFFFF) {
            e.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
            out.push_back(e);
            break;
        }
        const std::size_t length = 4 + 2 * static_cast<std::size_t>(b(2) | b(3) << 8);
        if (at + length > bytes.size()) break;
        e.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        out.push_back(e);
        at += length;
    }
    return out;
}

}  // namespace dgnexporttest
