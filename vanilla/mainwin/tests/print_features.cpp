// print_features <settings> <document> [<document database>]: opens the document file through
// the engine in a process of its own and prints one line per feature, ordered by area and id:
//   <area> <id> class=0x<class> layer=<layer> points=<x>,<y> <x>,<y> ...
// The layer is the feature's row in the document database's area table ("-" without the
// database or a row). The settings are the engine's ([Paths]); their working-state folder is
// replaced by a fresh one beside a copy of the document, so what is printed is what the
// document file holds and never a working state left by a session. Exit 0 on success, 1 when
// the document cannot be opened, 2 for a wrong command line.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/window/application.h"
#include "platform/window/control.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

struct Feature {
    std::int32_t area = 0, id = 0, classID = 0;
    std::string points;
};

std::string WholeFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The settings with [Paths] State pointing at `state`; every other line as it was.
std::string WithStateFolder(const std::string& settings, const std::string& state) {
    std::istringstream in(settings);
    std::string line, out, section;
    bool written = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            if (section == "paths" && !written) out += "State=" + state + "\r\n", written = true;
            section = line.substr(1, line.find(']') - 1);
            std::transform(section.begin(), section.end(), section.begin(), ::tolower);
        } else if (section == "paths") {
            std::string key = line.substr(0, line.find('='));
            std::transform(key.begin(), key.end(), key.begin(), ::tolower);
            if (key == "state") {
                if (!written) out += "State=" + state + "\r\n", written = true;
                continue;
            }
        }
        out += line + "\r\n";
    }
    if (!written) out += (section == "paths" ? "" : "[Paths]\r\n") + std::string("State=") + state + "\r\n";
    return out;
}

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// The layer of the feature's row; "-" when there is none.
std::string LayerOf(platform::dao::Database* database, std::int32_t area, std::int32_t id) {
    if (!database) return "-";
    char table[32];
    std::snprintf(table, sizeof table, "Area0x%08" PRIX32, static_cast<std::uint32_t>(area));
    try {
        const Variant parameter(id);
        auto rows = database->open_recordset("SELECT LayerID FROM [" + std::string(table) + "] WHERE FeatureID = ?",
                                             platform::dao::Database::Kind::Snapshot, 0, {&parameter, 1});
        if (rows->eof()) return "-";
        return std::to_string(vb::CLng((*rows)["LayerID"].value()));
    } catch (const std::exception&) {
        return "-";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: print_features <settings> <document> [<document database>]\n");
        return 2;
    }
    const fs::path settings = argv[1], document = argv[2];
    // The engine's map control is a window, even unseen.
    platform::win::startGuiApplication(argc, argv);

    // A copy of the document beside a working-state folder of its own.
    const char* tmp = std::getenv("TMPDIR");
    const std::string templateText = std::string(tmp && *tmp ? tmp : "/tmp") + "/print_features.XXXXXX";
    std::vector<char> folderName(templateText.begin(), templateText.end());
    folderName.push_back('\0');
    if (!::mkdtemp(folderName.data())) {
        std::fprintf(stderr, "print_features: cannot make a working folder\n");
        return 1;
    }
    const fs::path work = folderName.data();
    // The folder goes on every way out.
    struct Removed {
        fs::path folder;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removed{work};
    std::error_code failed;
    fs::create_directories(work / "state", failed);
    fs::copy_file(document, work / document.filename(), fs::copy_options::overwrite_existing, failed);
    if (failed) {
        std::fprintf(stderr, "print_features: cannot copy %s: %s\n", document.c_str(), failed.message().c_str());
        return 1;
    }
    const fs::path ownSettings = work / "settings.ini";
    std::ofstream(ownSettings, std::ios::binary) << WithStateFolder(WholeFile(settings), (work / "state").string() + "/");

    std::shared_ptr<platform::dao::Database> database;
    if (argc == 4) {
        try {
            database = platform::dao::Engine::instance().open(argv[3], {.read_only = true});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "print_features: cannot open %s: %s\n", argv[3], e.what());
            return 1;
        }
    }

    int status = 0;
    com::CoInitialize(nullptr);
    {
        com::CLSID clsid{};
        com::Ptr<com::IUnknown> control;
        if (com::FAILED(OrbelRegisterEngine()) || com::FAILED(com::CLSIDFromProgID(u"OrbelView.OrbelView.1", &clsid)) ||
            com::FAILED(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IUnknown,
                                              reinterpret_cast<void**>(control.put())))) {
            std::fprintf(stderr, "print_features: cannot make the map control\n");
            return 1;
        }
        platform::win::ControlContainer container(400, 300);
        if (com::FAILED(container.embed(control.get()))) {
            std::fprintf(stderr, "print_features: cannot embed the map control\n");
            return 1;
        }
        std::vector<Feature> features;
        try {
            const Late face(com::Ptr<com::IDispatch>::query(control.get(), com::IID_IDispatch));
            const Late view(face.get("View"));
            const Late doc(view.get("Document"));
            doc.call("SetIniFileName", {Variant::from_utf8(ownSettings.string())});
            doc.call("OpenDocument", {Variant::from_utf8((work / document.filename()).string())});
            if (vb::CStr(doc.get("FileName")).empty()) throw std::runtime_error("the engine did not open it");
            const Late all(doc.call("FeaturesIntersecting",
                                    {Variant(-1E12), Variant(-1E12), Variant(2E12), Variant(2E12), Variant(0)}));
            all.call("First");
            for (Late f(all.call("Next")); f.object(); f = Late(all.call("Next"))) {
                Feature feature;
                feature.area = vb::CLng(f.get("AreaID"));
                feature.id = vb::CLng(f.get("ID"));
                feature.classID = vb::CLng(f.get("ClassID"));
                // Some kinds keep no point list (a raster, say): printed without points.
                Late points;
                if (com::failure_of([&] { points = Late(f.get("PointsList")); }) != com::S_OK) points = Late();
                const std::int32_t count = points.object() ? vb::CLng(points.get("Count")) : 0;
                for (std::int32_t i = 0; i < count; ++i) {
                    const Late point(points.call("Item", {Variant(i)}));
                    feature.points += (i ? " " : "") + Number(vb::CDbl(point.get("X"))) + "," +
                                      Number(vb::CDbl(point.get("Y")));
                }
                features.push_back(std::move(feature));
            }
            // The document let go as the program lets it go.
            face.put("FileName", Variant::from_utf8(""));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "print_features: cannot read %s: %s\n", document.c_str(), e.what());
            status = 1;
        }
        std::sort(features.begin(), features.end(),
                  [](const Feature& a, const Feature& b) { return a.area != b.area ? a.area < b.area : a.id < b.id; });
        for (const Feature& f : features)
            std::printf("%" PRId32 " %" PRId32 " class=0x%" PRIX32 " layer=%s points=%s\n", f.area, f.id,
                        static_cast<std::uint32_t>(f.classID), LayerOf(database.get(), f.area, f.id).c_str(),
                        f.points.c_str());
        container.remove();
    }
    database.reset();
    com::CoUninitialize();
    return status;
}
