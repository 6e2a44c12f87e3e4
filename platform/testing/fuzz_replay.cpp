// A main for fuzz targets built without libFuzzer: feeds every file it is given, or finds in
// a folder it is given, to LLVMFuzzerTestOneInput once. CTest runs each target this way on
// its seed corpus and its saved finds, so a find stays a regression test. A folder that does
// not exist is skipped (finds folders are only made by the first find); so are dot files.
// Like the test programs, it runs in a private folder (ORBEL_HOME, HOME, TMPDIR) removed
// at the end.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {
namespace fs = std::filesystem;

bool replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A block of exactly the input's size, as libFuzzer gives, so a read past it is caught
    // under the sanitizers.
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    std::printf("%s\n", file.c_str());
    std::fflush(stdout);  // the last name printed is the input that crashed
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
    return true;
}

std::vector<fs::path> inputsOf(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return fs::exists(path, ec) ? std::vector<fs::path>{path} : std::vector<fs::path>{};
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(path, ec))
        if (entry.is_regular_file(ec) && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

fs::path makePrivateRoot() {
    std::string pattern = (fs::temp_directory_path() / "orbel-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    const fs::path root = pattern;
    for (const char* name : {"ORBEL_HOME", "HOME", "TMPDIR"}) {
        const fs::path folder = root / name;
        fs::create_directory(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = makePrivateRoot();
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
        for (const fs::path& file : inputsOf(argv[i])) {
            ok = replay(file) && ok;
            ++replayed;
        }
    std::printf("replayed %d input(s)\n", replayed);
    std::error_code ec;
    fs::remove_all(root, ec);
    return ok && replayed > 0 ? 0 : 1;
}
