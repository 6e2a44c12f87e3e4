// Feeds arbitrary bytes to the feature index as the stored index stream of an area, behind a
// work storage as the storage manager keeps one. Beyond memory errors it checks that what is
// set after reading survives: a feature set, then every other live feature deleted (which may
// empty the rest of the index), then a batch, still answers its quadrant; the deleted ones
// answer none; the live count is the live records'; and the stored stream is never written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/storage/FTRINDEX.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/testing/quiet_prompter.h"

namespace {

using platform::sys::File;
using platform::sys::FileException;
using Quiet = platform::testing::QuietPrompter;
using Bytes = std::shared_ptr<std::vector<std::uint8_t>>;

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::int32_t AREA = 7;
constexpr std::int32_t KEPT = 3;        // set after reading, never deleted
constexpr std::int32_t BATCHED = 4;     // set in the batch
constexpr std::int32_t MOST_DELETES = 64;

// A stream over bytes its host keeps, so that what is written stays when it closes; a
// stream of the document refuses writes, as a read-only storage's does.
class HeldBytes : public File {
public:
    HeldBytes(Bytes bytes, bool readOnly) : m_bytes(std::move(bytes)), m_readOnly(readOnly) {}
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        const std::vector<std::uint8_t>& b = *m_bytes;
        const std::uint64_t n = m_pos < b.size() ? std::min<std::uint64_t>(count, b.size() - m_pos) : 0;
        if (n > 0) std::memcpy(buffer, b.data() + m_pos, n);
        m_pos += n;
        return static_cast<std::uint32_t>(n);
    }
    void Write(const void* buffer, std::uint32_t count) override {
        if (m_readOnly) throw FileException(FileException::accessDenied);
        std::vector<std::uint8_t>& b = *m_bytes;
        if (m_pos + count > b.size()) b.resize(m_pos + count);
        if (count > 0) std::memcpy(b.data() + m_pos, buffer, count);
        m_pos += count;
    }
    std::uint64_t Seek(std::int64_t offset, SeekPosition from) override {
        const std::int64_t base = from == begin     ? 0
                                  : from == current ? static_cast<std::int64_t>(m_pos)
                                                    : static_cast<std::int64_t>(m_bytes->size());
        if (base + offset < 0) throw FileException(FileException::badSeek);
        m_pos = static_cast<std::uint64_t>(base + offset);
        return m_pos;
    }
    std::uint64_t GetPosition() const override { return m_pos; }
    std::uint64_t GetLength() const override { return m_bytes->size(); }
    void SetLength(std::uint64_t length) override {
        if (m_readOnly) throw FileException(FileException::accessDenied);
        m_bytes->resize(length);
    }
    void Flush() override {}
    void Close() override {}
    void Abort() override {}

private:
    Bytes m_bytes;
    bool m_readOnly;
    std::uint64_t m_pos = 0;
};

// The document's streams and the work streams by path; the work stream is copied from the
// document's at its first change, as the storage manager does.
class Streams : public clsIndexStreams, public clsIndexHolder {
public:
    clsIndexStreams* GetIndexStreams() override { return this; }
    std::unique_ptr<File> OpenStreamForRead(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        if (const auto it = work.find(path); it != work.end()) return Hand(it->second, false, path, ref);
        if (const auto it = document.find(path); it != document.end()) return Hand(it->second, true, path, ref);
        return nullptr;
    }
    std::unique_ptr<File> OpenWorkStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        auto it = work.find(path);
        if (it == work.end()) {
            const auto stored = document.find(path);
            it = work.emplace(path, std::make_shared<std::vector<std::uint8_t>>(
                                        stored == document.end() ? std::vector<std::uint8_t>{} : *stored->second))
                     .first;
        }
        return Hand(it->second, false, path, ref);
    }
    std::unique_ptr<File> CreateStream(const std::string& path, std::unique_ptr<clsStreamRef>* ref) override {
        Bytes& bytes = work[path];
        bytes = std::make_shared<std::vector<std::uint8_t>>();
        return Hand(bytes, false, path, ref);
    }
    bool DestroyRef(const clsStreamRef& ref) override { return work.erase(ref.path) == 1; }
    bool RenameRef(const clsStreamRef& ref, const std::string& newName) override {
        const auto it = work.find(ref.path);
        if (it == work.end()) return false;
        const std::size_t cut = ref.path.find_last_of('\\');
        const std::string to = cut == std::string::npos ? newName : ref.path.substr(0, cut + 1) + newName;
        Bytes bytes = it->second;
        work.erase(it);
        work[to] = bytes;
        return true;
    }
    bool DestroyStream(const std::string& path) override { return work.erase(path) == 1; }
    std::string GetName() const override { return "Native"; }

    std::map<std::string, Bytes> document;
    std::map<std::string, Bytes> work;

private:
    static std::unique_ptr<File> Hand(const Bytes& bytes, bool readOnly, const std::string& path,
                                      std::unique_ptr<clsStreamRef>* ref) {
        if (ref) {
            *ref = std::make_unique<clsStreamRef>();
            (*ref)->path = path;
        }
        return std::make_unique<HeldBytes>(bytes, readOnly);
    }
};

std::vector<std::int32_t> LiveIDs(clsFeatureIndex& index) {
    std::vector<std::int32_t> ids;
    std::unique_ptr<clsList> list = index.GetLiveFeatureIDs();
    Check(list != nullptr);
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        std::int32_t id = 0;
        list->GetAt(i, &id);
        ids.push_back(id);
    }
    return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    static bool once = [] {
        platform::ui::installPrompter(std::make_unique<Quiet>());
        SetFeatureLookupReport(false);
        return true;
    }();
    (void)once;

    const std::string path = GetFeatureIndexPath(AREA);
    const std::vector<std::uint8_t> stored(input, input + length);
    Streams streams;
    streams.document[path] = std::make_shared<std::vector<std::uint8_t>>(stored);
    {
        clsFeatureIndex index(AREA, &streams);
        std::map<std::int32_t, std::int32_t> set;  // what the index must answer
        std::vector<std::int32_t> deleted;
        index.SetEntry(KEPT, 1001);
        set[KEPT] = 1001;
        // A stream that cannot be made current (an unknown version) takes no entries at all.
        const bool usable = index.Lookup(KEPT) == 1001;
        if (usable) {
            for (const std::int32_t id : LiveIDs(index)) {
                if (id == KEPT || deleted.size() >= MOST_DELETES) continue;
                index.DeleteEntry(id, 25);
                deleted.push_back(id);
                Check(index.Lookup(KEPT) == 1001);
            }
            clsFeatureIndex::SetBatchArea(AREA, &streams);
            index.SetEntry(BATCHED, 1002);
            clsFeatureIndex::SetBatchArea(FIDX_NONE, &streams);
            set[BATCHED] = 1002;
            for (const std::int32_t id : deleted)
                if (!set.count(id)) Check(index.Lookup(id) == FIDX_NONE);
            for (const auto& [id, quadrant] : set) Check(index.Lookup(id) == quadrant);
            // Every record is whole and counted (no stream this small holds enough deletions to
            // wrap the count).
            const std::vector<std::int32_t> live = LiveIDs(index);
            Check(index.GetLiveCount() == static_cast<std::int32_t>(live.size()));
            for (const auto& [id, quadrant] : set) Check(std::count(live.begin(), live.end(), id) == 1);
        }
    }
    Check(*streams.document[path] == stored);
    return 0;
}
