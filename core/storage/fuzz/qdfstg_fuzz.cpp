// Feeds arbitrary bytes to the single-file storage as a document file (after the magic and
// version digits, which every input gets). Beyond memory errors it checks that a refused
// file is left byte for byte as it was, and that a file that opens can be read whole,
// changed, committed and opened again with its contents and the change.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "core/storage/QDFSTG.h"
#include "platform/testing/quiet_prompter.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

using Quiet = platform::testing::QuietPrompter;

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using Tree = std::map<std::string, std::string>;

void Walk(clsStorage& storage, const std::string& prefix, Tree& tree, int depth) {
    Check(depth < 64);
    std::map<std::string, bool> names;
    for (const clsElementInfo* e = storage.FindElement("*", 0); e; e = storage.FindElement(nullptr, 0))
        names[e->name] = e->IsStorage();
    for (const auto& [name, isStorage] : names) {
        if (isStorage) {
            tree[prefix + name + "/"];
            std::unique_ptr<clsStorage> sub = storage.OpenStorage(name.c_str(), 0);
            Check(sub != nullptr);
            Walk(*sub, prefix + name + "/", tree, depth + 1);
        } else {
            std::unique_ptr<platform::sys::File> stream = storage.OpenStream(name.c_str(), STG_OPEN_READONLY, STG_NO_SIZE_HINT);
            Check(stream != nullptr);
            std::string bytes(static_cast<std::size_t>(stream->GetLength()), '\0');
            Check(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())) == bytes.size());
            tree[prefix + name] = bytes;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    static bool once = [] {
        platform::ui::installPrompter(std::make_unique<Quiet>());
        return true;
    }();
    (void)once;
    static const std::string path = "/tmp/qdfstg_fuzz_" + std::to_string(::getpid()) + ".qdf";
    std::string file = "QDOC42" + std::string(reinterpret_cast<const char*>(input), length);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    Tree before;
    {
        clsQdfFile qdf;
        if (!qdf.Open(path, 0)) {
            Check(Bytes(path) == file);
            return 0;
        }
        Walk(qdf, "", before, 0);
        clsElementInfo info;
        const bool found = qdf.GetElementInfo("fuzz-new", &info);
        if (!found || !info.IsStorage()) {
            std::unique_ptr<platform::sys::File> stream = qdf.OpenStream("fuzz-new", STG_OPEN_CREATE, STG_NO_SIZE_HINT);
            Check(stream != nullptr);
            stream->SetLength(0);
            stream->Write("added", 5);
            // Names are found whatever their case: a stream that was there keeps its own.
            before[found ? info.name : "fuzz-new"] = "added";
        }
        qdf.Close(0);
    }
    Tree after;
    clsQdfFile qdf;
    Check(qdf.Open(path, STG_OPEN_READONLY));
    Walk(qdf, "", after, 0);
    Check(after == before);
    return 0;
}
