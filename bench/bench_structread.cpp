// Reading a 10 MB structured text file: the structured file reader walking every element
// (each section entered), the token reader tokenising every line, and the plain reference
// of std::getline with a whitespace split, on the same file in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "modules/structread/SFREAD.h"
#include "modules/structread/TOKREAD.h"
#include "platform/sys/sys.h"

namespace {

// That is 10,485,760 bytes. The file ends slightly larger, because the section that reaches the
// limit is still written whole.
constexpr std::size_t FILE_BYTES = 10u << 20;

// Style sections of items, comments, continued lines and top-level key lines; fixed seed.
class StructuredFile {
public:
    // The process id in the name keeps runs at the same time from sharing a file.
    StructuredFile() : path(platform::sys::tempFolder() / ("bench_structread_" + std::to_string(getpid()) + ".txt")) {
        std::mt19937 random(85);
        std::uniform_int_distribution<int> number(0, 99999);
        std::string text;
        // A section takes about 1,000 bytes, so the spare 4096 hold the last one without the text
        // being reallocated.
        text.reserve(FILE_BYTES + 4096);
        for (int section = 0; text.size() < FILE_BYTES; ++section) {
            text += "# style " + std::to_string(section) + "\n";
            text += "Begin STYLE, MULTIBANDLINE, " + std::to_string(section) + ", 'Style " + std::to_string(section) + "'\n";
            for (int line = 0; line < 12; ++line) {
                // std::to_string writes a double with six decimals: 12345 / 100.0 becomes
                // 123.450000.
                text += "  Colour = " + std::to_string(number(random)) + ", Width = " + std::to_string(number(random) / 100.0) +
                        ", Name = 'band " + std::to_string(line) + "' Pattern 0x" + std::to_string(number(random) % 9999) + "\n";
            }
            // The backslash is the last character before the line break, so the ten numbers form
            // one continued line.
            text += "  Offsets 1 2 3 4 5 6 \\\n    7 8 9 10\n";
            text += "End\n";
            text += "Key" + std::to_string(section) + " = " + std::to_string(number(random)) + "\n";
        }
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a reader opens it. Binary mode keeps line ends as one byte, and the size agrees
        // with bytes.
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        bytes = text.size();
    }
    ~StructuredFile() { std::filesystem::remove(path); }

    std::filesystem::path path;
    std::size_t bytes = 0;
};

// The file is written on the first call, which each benchmark makes before its timed loop, and
// removed when the static object is destroyed at exit.
const StructuredFile& file() {
    static const StructuredFile generated;
    return generated;
}

void BM_StructuredFileReader(benchmark::State& state) {
    const StructuredFile& f = file();
    std::int64_t items = 0;
    for (auto _ : state) {
        // A new reader is made and opened in each iteration, so every pass starts at the top of
        // the file and includes the opening.
        structread::clsStructuredFileReader reader;
        reader.Open(f.path.c_str());
        std::int32_t type = structread::etNone;
        // A failed call ends the walk just as the end of the file does.
        while (SUCCEEDED(reader.MoveNext(&type)) && type != structread::etEOF) {
            std::int32_t count = 0;
            reader.Count(&count);
            items += count;
            // A section's start must be entered for its elements to be walked, and its end left to
            // go on with the level above, so the two calls have to stay paired.
            if (type == structread::etSubSection) reader.EnterSection();
            if (type == structread::etEndSection) reader.LeaveSection();
        }
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
    // The count runs on over all iterations; the division gives the figure for one pass.
    state.counters["items"] = static_cast<double>(items) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StructuredFileReader)->Unit(benchmark::kMillisecond);

void BM_TokenReader(benchmark::State& state) {
    const StructuredFile& f = file();
    std::int64_t tokens = 0;
    for (auto _ : state) {
        structread::clsTokenReader reader;
        reader.Open(f.path.c_str());
        structread::TRToken token;
        // Only S_OK goes on to another line, while the inner loop takes any success code. That
        // loop stops at the end-of-line token, which is not counted.
        while (reader.NextLine(nullptr, nullptr) == S_OK)
            while (SUCCEEDED(reader.NextToken(&token, structread::trAnonKeywordsOk, "")) &&
                   token.type != structread::ttEOLN)
                ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
    state.counters["tokens"] = static_cast<double>(tokens) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TokenReader)->Unit(benchmark::kMillisecond);

// The reference: every line by std::getline, split at blanks and tabs.
void BM_GetlineWhitespaceSplit(benchmark::State& state) {
    const StructuredFile& f = file();
    std::int64_t words = 0;
    for (auto _ : state) {
        std::ifstream in(f.path, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            std::size_t at = 0;
            for (;;) {
                // Skips blanks to the next word. In "  Colour = 5" the words start at 2, 9 and 11.
                // Quotes mean nothing here, so 'band 3' counts as two words, and the figure is not
                // comparable with the token count.
                at = line.find_first_not_of(" \t\r", at);
                if (at == std::string::npos) break;
                std::size_t end = line.find_first_of(" \t\r", at);
                // Only the word's position is handed on; no string is made for it.
                benchmark::DoNotOptimize(line.data() + at);
                ++words;
                // No separator follows, so this was the line's last word, and npos must not become
                // the next start.
                if (end == std::string::npos) break;
                at = end;
            }
        }
        benchmark::DoNotOptimize(words);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes));
    state.counters["words"] = static_cast<double>(words) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GetlineWhitespaceSplit)->Unit(benchmark::kMillisecond);

}  // namespace
