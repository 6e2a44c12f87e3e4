// The run time's number texts: 1,000,000 doubles formatted with "###,###,##0.00" by
// Format$ and by fmt with the same grouping, then read back by Val and by std::from_chars.
// Every case works on the same values (fixed seed), so the ratios are the price of the
// language's rules (the 15-digit decimal form, the pattern walk, Val's blanks and &H).
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <locale>
#include <random>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/vb/convert.h"
#include "platform/vb/format.h"
#include "platform/vb/locale.h"

namespace {

constexpr std::size_t kCount = 1'000'000;

const std::vector<double>& values() {
    static const std::vector<double> v = [] {
        std::mt19937_64 random(75);
        std::uniform_real_distribution<double> magnitude(0, 9);
        std::uniform_real_distribution<double> unit(-1, 1);
        std::vector<double> out(kCount);
        for (auto& x : out) x = unit(random) * std::pow(10.0, magnitude(random));
        return out;
    }();
    return v;
}

// The English record: "." and "," grouping by threes.
void pinEnglish() {
    platform::vb::Locale l;
    l.decimalSeparator.assign(1, '.');
    l.thousandSeparator.assign(1, ',');
    platform::vb::setUserLocale(l);
}

struct Grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
    char do_decimal_point() const override { return '.'; }
};

// The texts Val and from_chars read: the same values with two decimals, no grouping (Val
// stops at a comma, as the language's does).
const std::vector<std::string>& plainTexts() {
    static const std::vector<std::string> t = [] {
        std::vector<std::string> out;
        out.reserve(kCount);
        for (double x : values()) out.push_back(fmt::format("{:.2f}", x));
        return out;
    }();
    return t;
}

void BM_VbFormat_Grouped(benchmark::State& state) {
    pinEnglish();
    const auto& v = values();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (double x : v) {
            std::string s = platform::vb::Format(platform::com::Variant(x), "###,###,##0.00");
            bytes += s.size();
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_VbFormat_Grouped)->Unit(benchmark::kMillisecond);

void BM_Fmt_Grouped(benchmark::State& state) {
    const std::locale grouping(std::locale::classic(), new Grouping);
    const auto& v = values();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (double x : v) {
            std::string s = fmt::format(grouping, "{:.2Lf}", x);
            bytes += s.size();
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_Fmt_Grouped)->Unit(benchmark::kMillisecond);

void BM_VbVal(benchmark::State& state) {
    const auto& texts = plainTexts();
    // Both readers agree on every text before either is timed.
    for (const auto& t : texts) {
        double expected = 0;
        std::from_chars(t.data(), t.data() + t.size(), expected);
        if (platform::vb::Val(t) != expected) {
            state.SkipWithError(("Val disagrees on " + t).c_str());
            return;
        }
    }
    double sum = 0;
    for (auto _ : state)
        for (const auto& t : texts) sum += platform::vb::Val(t);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_VbVal)->Unit(benchmark::kMillisecond);

void BM_FromChars(benchmark::State& state) {
    const auto& texts = plainTexts();
    double sum = 0;
    for (auto _ : state) {
        for (const auto& t : texts) {
            double x = 0;
            std::from_chars(t.data(), t.data() + t.size(), x);
            sum += x;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCount));
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_FromChars)->Unit(benchmark::kMillisecond);

}  // namespace
