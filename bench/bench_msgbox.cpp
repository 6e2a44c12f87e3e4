// 1,000 messages of 130 characters through ShowAppMsgBox (laid out, shown modally above the
// main window, answered by the modal-show hook pressing OK) against 1,000 QMessageBox
// dialogs with the same texts, each closed by pressing OK at the same moment: shown, before
// its loop waits. Offscreen unless a platform is set.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "bench/qt_widget_app.h"
#include "platform/com/runtime.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/frmMsgBox.h"
#include "vanilla/startup/TREVAST_MODULE.h"

extern "C" platform::com::HRESULT OrbelRegisterEngine();

namespace {

namespace forms = platform::forms;

constexpr int kMessages = 1000;
constexpr std::size_t kLength = 130;

// Texts of 130 characters, words and spaces, each a little different.
const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = [] {
        static const char* words[] = {"layer", "feature", "area", "document", "cannot", "be", "saved",
                                      "because", "the", "database", "is", "read", "only", "now"};
        std::vector<std::string> v;
        for (int i = 0; i < kMessages; ++i) {
            std::string s = "Message " + std::to_string(i) + ":";
            for (int w = i; s.size() < kLength; w += 3) s += std::string(" ") + words[w % 14];
            s.resize(kLength);
            v.push_back(s);
        }
        return v;
    }();
    return t;
}

// The main window with its map control, loaded once for the run.
frmTrevast& MainWindow() {
    static frmTrevast* main = [] {
        platform::com::CoInitialize(nullptr);
        if (OrbelRegisterEngine() != platform::com::S_OK) std::abort();
        frmTrevast& f = forms::ThisModule().instance<frmTrevast>();
        f.Load();
        f.setCaption("OrbelGIS - Bench.tvx");
        f.Move(600, 600, 9600, 7200);
        // The forms and the control go before the engine's own statics do.
        std::atexit([] {
            forms::ThisModule().instance<frmMsgBox>().Unload();
            forms::ThisModule().instance<frmTrevast>().Unload();
            platform::com::CoUninitialize();
        });
        return &f;
    }();
    return *main;
}

void BM_ShowAppMsgBox(benchmark::State& state) {
    BenchWidgetApp();
    MainWindow();
    long answered = 0;
    const forms::ModalShowHook previous = forms::setModalShowHook([&](forms::Form& shown) {
        if (auto* box = dynamic_cast<frmMsgBox*>(&shown)) {
            box->cmdButton()(0).setValue(true);
            ++answered;
        } else {
            shown.Hide();
        }
    });
    for (auto _ : state) {
        for (const std::string& text : texts()) TREVAST_MODULE::ShowAppMsgBox(text, 64);
        benchmark::DoNotOptimize(TREVAST_MODULE::MsgBoxAnswer);
    }
    forms::setModalShowHook(previous);
    if (TREVAST_MODULE::MsgBoxAnswer != 1) state.SkipWithError("the boxes were not answered OK");
    state.counters["messages"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShowAppMsgBox)->Unit(benchmark::kMillisecond);

void BM_QMessageBox(benchmark::State& state) {
    BenchWidgetApp();
    long answered = 0;
    int last = 0;
    for (auto _ : state) {
        for (const std::string& text : texts()) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("OrbelGIS"), QString::fromStdString(text),
                            QMessageBox::Ok);
            // Once the box is up and before its loop waits, as the modal-show hook answers.
            QTimer::singleShot(0, &box, [&box, &answered] {
                box.button(QMessageBox::Ok)->click();
                ++answered;
            });
            last = box.exec();
        }
        benchmark::DoNotOptimize(last);
    }
    if (last != QMessageBox::Ok) state.SkipWithError("the boxes were not answered OK");
    state.counters["messages"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_QMessageBox)->Unit(benchmark::kMillisecond);

}  // namespace
