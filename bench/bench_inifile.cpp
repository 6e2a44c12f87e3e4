// Settings reads: 100,000 reads through GetINIFileString (every read asks the file afresh,
// makes the home folder current and expands the macros) from a 200-key ORBELGIS.INI,
// against the same keys through QSettings in INI format, which parses the file once and
// answers from memory.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QString>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ini/ini.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReads = 100000;
constexpr int kSections = 10;
constexpr int kKeysPerSection = 20;

struct Key {
    std::string section, key;
    QString qtKey;
};

struct Fixture {
    Fixture() : folder(fs::temp_directory_path() / ("bench_inifile." + std::to_string(::getpid()))) {
        fs::remove_all(folder);
        fs::create_directories(folder / "prog");
        namespace m = TREVAST_MODULE;
        m::HomeDir = folder.string() + "/";
        m::ExeDir = (folder / "prog").string() + "/";
        m::tmpDir = fs::temp_directory_path().string() + "/";
        m::MainIniPath = m::HomeDir + "ORBELGIS.INI";
        std::ofstream out(m::MainIniPath);
        for (int s = 0; s < kSections; ++s) {
            const std::string section = "Section" + std::to_string(s);
            out << "[" << section << "]\n";
            for (int k = 0; k < kKeysPerSection; ++k) {
                const std::string key = "Key" + std::to_string(k);
                // A third of the values name a folder through a macro, as paths in the file do.
                if (k % 3 == 0) out << key << "=$home/maps/" << section << "\n";
                else if (k % 3 == 1) out << key << "=$app/bin/tool" << k << "\n";
                else out << key << "=value " << s * 100 + k << "\n";
                keys.push_back({section, key, QString::fromStdString(section + "/" + key)});
            }
        }
    }
    ~Fixture() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::vector<Key> keys;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_GetINIFileString(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (int i = 0; i < kReads; ++i) {
            const Key& k = f.keys[static_cast<std::size_t>(i) % f.keys.size()];
            const std::string value = INIFILE_MODULE::GetINIFileString(k.section, k.key, "");
            bytes += value.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_GetINIFileString)->Unit(benchmark::kMillisecond)->Iterations(1);

// The profile call alone on the same file by its full path: what the settings cache costs
// without the home folder and the macros.
void BM_GetPrivateProfileString(benchmark::State& state) {
    const Fixture& f = fixture();
    const std::string& file = TREVAST_MODULE::MainIniPath;
    for (auto _ : state) {
        std::size_t bytes = 0;
        char buffer[INIFILE_MODULE::kValueBuffer];
        for (int i = 0; i < kReads; ++i) {
            const Key& k = f.keys[static_cast<std::size_t>(i) % f.keys.size()];
            bytes += GetPrivateProfileString(k.section.c_str(), k.key.c_str(), "", buffer, sizeof buffer, file.c_str());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_GetPrivateProfileString)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_QSettingsIni(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        QSettings settings(QString::fromStdString(TREVAST_MODULE::MainIniPath), QSettings::IniFormat);
        std::size_t bytes = 0;
        for (int i = 0; i < kReads; ++i) {
            const Key& k = f.keys[static_cast<std::size_t>(i) % f.keys.size()];
            bytes += static_cast<std::size_t>(settings.value(k.qtKey).toString().size());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_QSettingsIni)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
