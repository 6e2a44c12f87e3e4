// Feeds arbitrary bytes to the zip reader as an archive file: counts and describes its
// members, reads the first through a zip member file and extracts every member into the
// temporary folder. An extracted file must lie in a folder of its own right under the
// temporary folder; it is removed again at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "core/storage/ZFILE.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"
#include "platform/testing/quiet_prompter.h"

namespace {

namespace fs = std::filesystem;

using Quiet = platform::testing::QuietPrompter;

constexpr std::int32_t MAX_MEMBERS = 16;

// A private temporary folder for the whole run, so that extraction is watched there alone.
const fs::path& Root() {
    static const fs::path root = [] {
        fs::path made;
        if (platform::sys::makePrivateFolder(platform::sys::tempFolder(), "zfuzz", made) != 0) std::abort();
        platform::sys::setEnv("TEMP", made.string());
        platform::ui::installPrompter(std::make_unique<Quiet>());
        return made;
    }();
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    const fs::path& root = Root();
    const fs::path archive = root / "input.zip";
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input), static_cast<std::streamsize>(length));
    }
    const std::string name = archive.string();
    const std::int16_t count = CountMembers(name.c_str());
    for (std::int32_t i = 0; i < count && i < MAX_MEMBERS; ++i) {
        ZipMemberInfo info;
        if (!DescribeMember(name.c_str(), &info, i)) continue;
        std::string path;
        if (clsZipFile::Extract(name.c_str(), i, path)) {
            const fs::path file(path);
            if (file.parent_path().parent_path() != root || !fs::is_regular_file(fs::symlink_status(file)) ||
                fs::file_size(file) != info.length)
                std::abort();
            std::error_code ignored;
            fs::remove_all(file.parent_path(), ignored);
        }
    }
    clsZipFile member;
    if (member.Open(name.c_str())) {
        char buffer[4096];
        while (member.Read(buffer, sizeof buffer) > 0) {
        }
    }
    // Nothing but the input may be left.
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path() != archive) std::abort();
    return 0;
}
