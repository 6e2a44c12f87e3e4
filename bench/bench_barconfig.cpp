// The toolbar configuration read key by key: every key of a 1 MB BARS.INI (15 bar sets of
// 20 bars, each bar's section, and a large Functions section) through the toolbar library's
// GetConfigValue, which looks at the file at every read, against the same keys through
// QSettings in INI format, which parses the file once and answers from memory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QSettings>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "panelkit/barkit/BARCONFIG.h"

namespace {

namespace fs = std::filesystem;

// The fixture writes the file and, line by line, the list of keys in it; both benchmarks then walk
// that one list in file order and add up the lengths of the values, which keeps the reads from
// being optimised away. These sizes give 24,556 keys: 315 for the sets, 10,200 for the bars and
// 14,041 in Functions.
constexpr int kBarSets = 15;
constexpr int kBarsPerSet = 20;
constexpr int kButtonsPerBar = 30;
constexpr int kFunctions = 14000;
constexpr int kIconSets = 40;

struct Key {
    std::string section, key;
    // Section and key joined with a slash, as QSettings addresses them, made ahead so that the
    // conversion is not timed.
    QString qtKey;
};

struct Fixture {
    // The process id keeps runs at the same time out of each other's folder; anything left under a
    // reused id is removed first.
    Fixture() : folder(fs::temp_directory_path() / ("bench_barconfig." + std::to_string(::getpid()))) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = (folder / "BARS.INI").string();
        std::ofstream out(file);
        // Writes the line and records the key together, so list and file cannot drift apart. The
        // section is only recorded, so it must be the one last opened.
        auto add = [&](const std::string& section, const std::string& key, const std::string& value) {
            out << key << "=" << value << "\n";
            keys.push_back({section, key, QString::fromStdString(section + "/" + key)});
        };
        auto open = [&](const std::string& section) { out << "[" << section << "]\n"; };
        for (int s = 0; s < kBarSets; ++s) {
            const std::string set = "Set" + std::to_string(s) + ".Toolbars";
            open(set);
            add(set, "BarCount", std::to_string(kBarsPerSet));
            for (int b = 0; b < kBarsPerSet; ++b)
                add(set, "Bar" + std::to_string(b),
                    "Name=S" + std::to_string(s) + "B" + std::to_string(b) + ";Home=Top;Visible=Yes;State=Docked;IconSets=0/3");
        }
        for (int s = 0; s < kBarSets; ++s) {
            for (int b = 0; b < kBarsPerSet; ++b) {
                // The same S and B numbers as in the Name of the set's bar entry above.
                const std::string bar = "Toolbar.S" + std::to_string(s) + "B" + std::to_string(b);
                open(bar);
                add(bar, "ButtonCount", std::to_string(kButtonsPerBar));
                add(bar, "ButtonSize", "20");
                add(bar, "BitmapWidth", "16");
                add(bar, "BitmapHeight", "15");
                // The remainder keeps each button on a command that exists: set 2, bar 3, button 4
                // gives Command2051, while the last button of all reaches 14296 and wraps to
                // Command296.
                for (int i = 0; i < kButtonsPerBar; ++i)
                    add(bar, "Button" + std::to_string(i), "Command" + std::to_string((s * 977 + b * 31 + i) % kFunctions));
            }
        }
        open("Functions");
        // Holds the highest index, 39, for the entries IconSet0 to IconSet39, unlike BarCount and
        // ButtonCount, which hold the number of entries.
        add("Functions", "IconSetCount", std::to_string(kIconSets - 1));
        for (int n = 0; n < kIconSets; ++n) add("Functions", "IconSet" + std::to_string(n), "icons" + std::to_string(n) + ".bmp,16,15");
        // Command100, for example, gets "PUSH,20/4/Caption 100,Tip of command 100|~400~80".
        for (int f = 0; f < kFunctions; ++f)
            add("Functions", "Command" + std::to_string(f),
                "PUSH," + std::to_string(f % kIconSets) + "/" + std::to_string(f % 24) + "/Caption " +
                    std::to_string(f) + ",Tip of command " + std::to_string(f) + "|~400~80");
        // Closed before the time is set and the size taken: a later flush would renew the time,
        // and unwritten text would be missing from the size.
        out.close();
        // A configuration file as programs meet it: written long before it is read.
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
        bytes = fs::file_size(file);
    }
    ~Fixture() {
        // The error code form does not throw on a failed removal, which in a destructor would end
        // the program.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    std::string file;
    std::uintmax_t bytes = 0;
    std::vector<Key> keys;
};

// Made on first use, ahead of the timed loop, and removed with its folder at exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_GetConfigValue(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const Key& k : f.keys) bytes += barkit::GetConfigValue(f.file, k.section, k.key, "").size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.keys.size()));
    state.counters["file_bytes"] = static_cast<double>(f.bytes);
    state.counters["keys"] = static_cast<double>(f.keys.size());
}
BENCHMARK(BM_GetConfigValue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QSettingsIni(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Made inside the loop, so opening the settings is timed along with the lookups.
        QSettings settings(QString::fromStdString(f.file), QSettings::IniFormat);
        std::size_t bytes = 0;
        for (const Key& k : f.keys) {
            // Commas make a list of the value; joined back it is the text of the file.
            const QVariant v = settings.value(k.qtKey);
            bytes += static_cast<std::size_t>(v.typeId() == QMetaType::QStringList ? v.toStringList().join(',').size()
                                                                                 : v.toString().size());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.keys.size()));
}
BENCHMARK(BM_QSettingsIni)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
