// The symbol palette's bar definition rewritten 1,000 times for 45 symbols through
// WriteSymbolPalette (each key a profile write of its own, every old symbol function dropped
// from the file, the library asked for every count and the icon set) from a BARS.INI holding
// the default toolbars and the palette, against the same keys removed and written through
// QSettings in INI format, which parses the file once and writes it back once at sync. Qt
// takes "\" in a key for a group separator, so its symbol keys nest where ours do not; the
// count of keys and the bytes per key are the same.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QString>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "vanilla/docdb/BARSGEN.h"
#include "vanilla/editing/SYMBAR_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace fs = std::filesystem;
namespace com = platform::com;

constexpr int kRewrites = 1000;
constexpr int kSymbols = 45;

// A toolbar manager with no bars: the rebuild's scans find nothing to build.
class NoBars final : public com::ObjectBase<NoBars, com::DispatchImpl<NoBars, com::IDispatch>> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<NoBars, com::IDispatch>(com::IID_IDispatch)};
        return map;
    }
    static const com::MemberTable& member_table() {
        using namespace platform::com;
        static constexpr ParamDesc count[] = {{"pVal", VT_I4, PARAM_RETVAL}};
        static const Member members[] = {
            {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, count,
             [](void*, const Call& c) {
                 c.result->vt = VT_I4;
                 c.result->lVal = 0;
                 return S_OK;
             }},
        };
        static const MemberTable table(members);
        return table;
    }
};

struct Fixture {
    Fixture() : folder(fs::temp_directory_path() / ("bench_symbol_palette." + std::to_string(::getpid()))) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        namespace m = TREVAST_MODULE;
        m::TrevastDir = folder.string() + "/";
        m::GPSEnabled = true;
        m::MapSymbolsToLayers = false;
        bars = m::TrevastDir + "BARS.INI";
        setup.barName = "Symbols";
        setup.hasEditButton = true;
        setup.buttonSize = 24;
        for (int i = 0; i < kSymbols; ++i) {
            setup.symbolNames.push_back("Symbol" + std::to_string(i));
            setup.symbolChecked.push_back(true);
            setup.symbolLayer.push_back(i % 2 ? "Layer" + std::to_string(i) : "");
            setup.symbolForm.push_back(i % 3 ? "" : "Form" + std::to_string(i));
        }
        std::ofstream(bars, std::ios::binary) << BARSGEN::DefaultBarsIni();
        manager = com::make_object<NoBars>();
        library.InitialiseBARKIT(manager.get(), bars, m::TrevastDir);
        m::ObctrlsLibrary = library.dispatch();
        // The palette as the first rewrite leaves it: every later one drops and writes the same.
        SYMBAR_MODULE::SymbolPaletteSetup first = setup;
        SYMBAR_MODULE::WriteSymbolPalette(first);
        original = readAll();
    }
    ~Fixture() {
        TREVAST_MODULE::ObctrlsLibrary = {};
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string readAll() const {
        std::ifstream in(bars, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void restore() const { std::ofstream(bars, std::ios::binary | std::ios::trunc) << original; }

    fs::path folder;
    std::string bars, original;
    SYMBAR_MODULE::SymbolPaletteSetup setup;
    com::Ptr<NoBars> manager;
    barkit::ObctrlsLibrary library;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_WriteSymbolPalette(benchmark::State& state) {
    Fixture& f = fixture();
    f.restore();
    for (auto _ : state) {
        for (int i = 0; i < kRewrites; ++i) {
            SYMBAR_MODULE::SymbolPaletteSetup setup = f.setup;
            SYMBAR_MODULE::WriteSymbolPalette(setup);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRewrites);
}
BENCHMARK(BM_WriteSymbolPalette)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same removals and writes, with the tips as WriteSymbolPalette forms them untranslated.
void BM_QSettingsIni(benchmark::State& state) {
    Fixture& f = fixture();
    f.restore();
    const QString file = QString::fromStdString(f.bars);
    const QString bar = QStringLiteral("Toolbar.Symbols/");
    for (auto _ : state) {
        for (int i = 0; i < kRewrites; ++i) {
            QSettings settings(file, QSettings::IniFormat);
            const int old = settings.value(bar + "ButtonCount", 0).toInt();
            for (int k = 0; k < old; ++k) {
                const QString entry = settings.value(bar + "Button" + QString::number(k)).toString();
                if (entry.left(14).toUpper() == QStringLiteral("CREATE SYMBOL:")) settings.remove("Functions/" + entry);
            }
            settings.remove("Toolbar.Symbols");
            const QString push = QStringLiteral("PUSH,") + settings.value("Functions/IconSetCount", -1).toString() + "/0";
            int k = 0;
            const auto button = [&](const QString& entry) {
                settings.setValue(bar + "Button" + QString::number(k), entry);
                settings.setValue(bar + "Button" + QString::number(k + 1), QStringLiteral("!SOFTBREAK"));
                k += 2;
            };
            button(QStringLiteral("EditSymbolPalette"));
            settings.setValue("Functions/EditSymbolPalette", push + ",Edit symbol palette");
            button(QStringLiteral("USEGPS"));
            for (int s = 0; s < kSymbols; ++s) {
                const auto index = static_cast<std::size_t>(s);
                const QString name = QString::fromStdString(f.setup.symbolNames[index]);
                const QString layer = QString::fromStdString(f.setup.symbolLayer[index]);
                const QString form = QString::fromStdString(f.setup.symbolForm[index]);
                const QString entry = "Create Symbol:" + name + "\\\\" + layer + "\\\\" + form;
                button(entry);
                QString tip = name + (layer.isEmpty() ? QStringLiteral(" - current layer") : " - '" + layer + "' layer");
                if (!form.isEmpty()) tip += ", '" + form + "' attributes";
                settings.setValue("Functions/" + entry, push + "," + tip);
            }
            for (const char* key : {"ButtonSize", "BitmapWidth", "BitmapHeight"}) settings.setValue(bar + key, 24);
            settings.setValue(bar + "ButtonCount", k);
            settings.sync();
        }
    }
    state.SetItemsProcessed(state.iterations() * kRewrites);
}
BENCHMARK(BM_QSettingsIni)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
