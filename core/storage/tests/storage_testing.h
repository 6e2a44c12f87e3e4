// Helpers of the storage tests: files and bytes in the test home, whole storage trees as maps
// of paths to bytes, features and data source records to store, a current document, a data
// file that fails or is cut at a chosen write and can lose what was not flushed, a prompter
// that takes every report quietly, and an independent reader of the single-file format.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/AREA.h"
#include "core/objects/tests/memory_world.h"
#include "core/storage/BLKFILE.h"
#include "core/storage/CNTNRDS.h"
#include "core/storage/DATASRC.h"
#include "core/storage/FSSTG.h"
#include "core/storage/QDFSTG.h"
#include "core/storage/STG.h"
#include "core/storage/TVXFILE.h"
#include "core/view/COREAPP.h"
#include "orbel/BASEKITS_LIST.h"
#include "platform/sys/file.h"
#include "platform/sys/memfile.h"
#include "platform/testing/testing.h"
#include "platform/testing/recorded_reports.h"
#include "platform/ui/prompter.h"

namespace stgtest {

using platform::sys::File;
using platform::sys::FileException;

// A storage tree: "name" or "sub/name" -> the stream's bytes; "sub/" for a storage (so that
// empty storages are seen too).
using Tree = std::map<std::string, std::string>;

// The test home folder, and a file in it.
inline std::filesystem::path Home() { return platform::testing::testHome(); }
inline std::string PathIn(const std::string& name) { return (Home() / name).string(); }

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline void SetFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder storage on a new folder of the test home.
inline std::unique_ptr<clsFileSystemStorage> FolderStorage(const char* name) {
    auto storage = std::make_unique<clsFileSystemStorage>();
    EXPECT_TRUE(storage->Open(PathIn(name), STG_OPEN_CREATE)) << name;
    return storage;
}

// The bytes that `write` puts through a block file on the file `name` of the test home.
template <class Write>
std::string BlockFileBytes(const char* name, Write&& write) {
    const std::string path = PathIn(name);
    File file;
    EXPECT_TRUE(file.Open(path, File::modeCreate | File::modeReadWrite));
    {
        clsBlockFile block(&file);
        EXPECT_TRUE(write(block));
        block.Flush();
    }
    file.Close();
    return FileBytes(path);
}

// What `read` answers through a block file over the bytes, put in the file `name` of the
// test home.
template <class Read>
bool ReadThroughBlockFile(const char* name, const std::string& bytes, Read&& read) {
    const std::string path = PathIn(name);
    SetFileBytes(path, bytes);
    File file;
    EXPECT_TRUE(file.Open(path, File::modeRead));
    clsBlockFile block(&file);
    return read(block);
}

// ---- Bytes ----

using Bytes = std::vector<std::uint8_t>;

// The area ID of a record that names no area.
inline constexpr std::int32_t NO_AREA = 0x7fffffff;

// Little-endian fields, as the stored formats write them.
inline std::string Le16(std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}
inline void PutI32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The bytes in lower-case hexadecimal, two digits each.
inline std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// ---- Storage trees ----

inline void WriteStream(clsStorage& storage, const std::string& name, const std::string& bytes,
                        std::int32_t hint = STG_NO_SIZE_HINT) {
    std::unique_ptr<File> stream = storage.OpenStream(name.c_str(), STG_OPEN_CREATE, hint);
    ASSERT_TRUE(stream) << name;
    stream->SetLength(0);
    stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

inline std::string ReadAll(File& stream) {
    std::string bytes(static_cast<std::size_t>(stream.GetLength()), '\0');
    stream.Seek(0, File::begin);
    std::uint32_t got = stream.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    bytes.resize(got);
    return bytes;
}

inline std::string ReadStream(clsStorage& storage, const std::string& name) {
    std::unique_ptr<File> stream = storage.OpenStream(name.c_str(), STG_OPEN_READONLY, STG_NO_SIZE_HINT);
    if (!stream) return "<missing>";
    return ReadAll(*stream);
}

inline void SnapshotInto(clsStorage& storage, const std::string& prefix, Tree& tree) {
    std::vector<clsElementInfo> elements;
    for (const clsElementInfo* e = storage.FindElement("*", 0); e; e = storage.FindElement(nullptr, 0))
        elements.push_back(*e);
    for (const clsElementInfo& e : elements) {
        if (e.IsStorage()) {
            tree[prefix + e.name + "/"] = "";
            std::unique_ptr<clsStorage> sub = storage.OpenStorage(e.name.c_str(), 0);
            if (!sub) {
                tree[prefix + e.name + "/"] = "<unopenable>";
                continue;
            }
            SnapshotInto(*sub, prefix + e.name + "/", tree);
            sub->Close(0);
        } else {
            tree[prefix + e.name] = ReadStream(storage, e.name);
        }
    }
}

inline Tree Snapshot(clsStorage& storage) {
    Tree tree;
    SnapshotInto(storage, "", tree);
    return tree;
}

// Makes the tree's storages and streams (paths of at most two levels are enough here).
inline void Build(clsStorage& root, const Tree& tree) {
    for (const auto& [path, bytes] : tree) {
        auto slash = path.find('/');
        if (slash == std::string::npos) {
            WriteStream(root, path, bytes);
            continue;
        }
        std::unique_ptr<clsStorage> sub = root.OpenStorage(path.substr(0, slash).c_str(), STG_OPEN_CREATE);
        ASSERT_TRUE(sub) << path;
        std::string rest = path.substr(slash + 1);
        if (rest.empty()) continue;
        auto slash2 = rest.find('/');
        if (slash2 == std::string::npos) {
            WriteStream(*sub, rest, bytes);
        } else {
            std::unique_ptr<clsStorage> sub2 = sub->OpenStorage(rest.substr(0, slash2).c_str(), STG_OPEN_CREATE);
            ASSERT_TRUE(sub2) << path;
            if (slash2 + 1 < rest.size()) WriteStream(*sub2, rest.substr(slash2 + 1), bytes);
        }
    }
}

inline std::string Pattern(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::mt19937 rng(seed);
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// ---- Content files ----

// What a writer puts on a new content file after the header; the writer answers as expected.
template <class Write>
Bytes ContentBody(Write&& write, bool expected = true) {
    platform::sys::MemoryFile stream;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        EXPECT_EQ(write(*file), expected);
    }
    return Bytes(stream.data.begin() + TVX_HEADER_SIZE, stream.data.end());
}

// The record of one object as a content file writes it (header left out); `answered` gets
// what the writer answered.
inline Bytes RecordOf(clsDrawnObject* object, bool* answered = nullptr) {
    platform::sys::MemoryFile stream;
    bool ok = false;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        ok = file->WriteFeature(object);
    }
    if (answered) *answered = ok;
    return Bytes(stream.data.begin() + TVX_HEADER_SIZE, stream.data.end());
}

// A content stream holding the body after a header of the current version.
inline std::unique_ptr<platform::sys::MemoryFile> ContentStream(const Bytes& body) {
    auto stream = std::make_unique<platform::sys::MemoryFile>();
    stream->data.assign(TVX_HEADER, TVX_HEADER + 8);
    stream->data.push_back(static_cast<std::uint8_t>(TVX_VERSION & 0xFF));
    stream->data.push_back(static_cast<std::uint8_t>(TVX_VERSION >> 8));
    stream->data.insert(stream->data.end(), body.begin(), body.end());
    return stream;
}

// ---- Features, records and documents ----

inline constexpr double METRE = 1e6;  // map units

// A point in metres.
inline clsDPoint M(double x, double y) { return clsDPoint(x * METRE, y * METRE); }

// A two-point line of the area, for a dataset, a tree or a document to take.
inline clsPolyline* NewLine(std::int32_t areaID, std::int32_t id, const clsDPoint& from, const clsDPoint& to) {
    const clsDPoint points[] = {from, to};
    auto* line = new clsPolyline(id, 2, points, false);
    line->SetAreaID(areaID);
    return line;
}
// The same across the box from (x, y) to (x + w, y + h).
inline clsPolyline* NewLine(std::int32_t areaID, std::int32_t id, double x, double y, double w, double h) {
    return NewLine(areaID, id, clsDPoint(x, y), clsDPoint(x + w, y + h));
}

inline Rectangle BoundsOf(const clsDrawnObject* object) {
    Rectangle r;
    object->GetBounds(&r);
    return r;
}

// A list of features as an import hands them on; deletes what nobody took.
struct Created {
    Created() : list(static_cast<std::int16_t>(sizeof(clsDrawnObject*)), nullptr) {}
    ~Created() {
        for (std::int32_t i = 0; i < list.GetCount(); ++i) {
            clsDrawnObject* object = nullptr;
            list.GetAt(i, &object);
            delete object;
        }
    }
    void Add(clsDrawnObject* object) { list.Add(&object); }
    clsList list;
};

// Exactly the same rectangle.
inline bool SameRect(const Rectangle& a, const Rectangle& b) {
    return a.MinX() == b.MinX() && a.MinY() == b.MinY() && a.Width() == b.Width() && a.Height() == b.Height();
}

// A data source record named and connected as given; its ID is set last, as a record with
// its ID takes no other changes.
inline std::unique_ptr<clsDatasource> SourceRecord(const std::string& name, const std::string& connection,
                                                   std::int32_t type, std::uint16_t sourceID) {
    auto record = std::make_unique<clsDatasource>();
    record->SetSourceName(name);
    record->SetConnectString(connection);
    record->SetType(type);
    record->SetSourceID(sourceID);
    return record;
}

// The core application's current document for a scope, its settings file "doc.ini" in the
// test home holding the text; the previous document comes back after.
class CurrentDocument {
public:
    explicit CurrentDocument(const std::string& settings) {
        SetFileBytes(PathIn("doc.ini"), symtest::WithSymbolFiles(settings));
        m_pPrevious = GetCoreApp()->SetDoc(&m_Doc);
        m_Doc.SetIniFileName(PathIn("doc.ini").c_str());
    }
    ~CurrentDocument() { GetCoreApp()->SetDoc(m_pPrevious); }
    CurrentDocument(const CurrentDocument&) = delete;
    CurrentDocument& operator=(const CurrentDocument&) = delete;
    clsCoreDoc& Doc() { return m_Doc; }

private:
    clsCoreDoc m_Doc;
    clsCoreDoc* m_pPrevious = nullptr;
};

// ---- Reports ----

// Takes every report box quietly (a crashed writer reports as it goes down), then puts the
// test's prompter back.
using QuietReports = platform::testing::RecordedReports;

// Some text holds the part.
inline bool Saw(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}
inline bool Saw(const QuietReports& quiet, const std::string& part) { return Saw(quiet.Texts(), part); }

// The reports' first lines (the reporter adds where each came from).
inline std::vector<std::string> Messages(const QuietReports& quiet) {
    std::vector<std::string> out;
    for (const std::string& text : quiet.Texts()) out.push_back(text.substr(0, text.find('\n')));
    return out;
}

// What a FaultyFile is told to do, and what it saw. Writes and length changes are counted
// together; the failing one is write number failAt (1-based). It aims at one data file while
// the others work; platform::sys::ScopedFaults faults every file call of the process instead.
struct FaultPlan {
    int failAt = 0;         // 0: never
    bool cut = false;       // the failing write keeps the whole 512-byte sectors it reached
    int failReadAt = 0;     // 0: never
    int writes = 0;
    int reads = 0;
    bool dead = false;      // after the fault nothing reaches the file any more
    std::string durable;    // the file as it was at the last flush (or at open)
    std::string path;
};

class FaultyFile : public File {
public:
    explicit FaultyFile(std::shared_ptr<FaultPlan> plan) : m_pPlan(std::move(plan)) {}

    bool Open(const std::string& name, unsigned flags, FileException* error = nullptr) override {
        if (!File::Open(name, flags, error)) return false;
        m_pPlan->path = name;
        m_pPlan->durable = FileBytes(name);
        return true;
    }
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        if (m_pPlan->failReadAt && ++m_pPlan->reads == m_pPlan->failReadAt)
            throw FileException(FileException::hardIO, 0, m_strFileName);
        return File::Read(buffer, count);
    }
    std::uint32_t ReadAt(void* buffer, std::uint32_t count, std::uint64_t position) override {
        if (m_pPlan->failReadAt && ++m_pPlan->reads == m_pPlan->failReadAt)
            throw FileException(FileException::hardIO, 0, m_strFileName);
        return File::ReadAt(buffer, count, position);
    }
    void Write(const void* buffer, std::uint32_t count) override {
        Step();
        if (m_pPlan->writes == m_pPlan->failAt) {
            m_pPlan->dead = true;
            if (m_pPlan->cut) {
                std::uint64_t at = GetPosition();
                std::uint64_t keep = ((at + count) / 512) * 512;
                if (keep > at) File::Write(buffer, static_cast<std::uint32_t>(keep - at));
            }
            throw FileException(FileException::diskFull, 0, m_strFileName);
        }
        File::Write(buffer, count);
    }
    void WriteAt(const void* buffer, std::uint32_t count, std::uint64_t position) override {
        Step();
        if (m_pPlan->writes == m_pPlan->failAt) {
            m_pPlan->dead = true;
            if (m_pPlan->cut) {
                std::uint64_t keep = ((position + count) / 512) * 512;
                if (keep > position) File::WriteAt(buffer, static_cast<std::uint32_t>(keep - position), position);
            }
            throw FileException(FileException::diskFull, 0, m_strFileName);
        }
        File::WriteAt(buffer, count, position);
    }
    void SetLength(std::uint64_t length) override {
        Step();
        if (m_pPlan->writes == m_pPlan->failAt) {
            m_pPlan->dead = true;
            throw FileException(FileException::diskFull, 0, m_strFileName);
        }
        File::SetLength(length);
    }
    void Flush() override {
        if (m_pPlan->dead) throw FileException(FileException::hardIO, 0, m_strFileName);
        File::Flush();
        m_pPlan->durable = FileBytes(m_pPlan->path);
    }

private:
    void Step() {
        if (m_pPlan->dead) throw FileException(FileException::hardIO, 0, m_strFileName);
        ++m_pPlan->writes;
    }
    std::shared_ptr<FaultPlan> m_pPlan;
};

inline clsQdfFile::DataFileFactory Faulty(std::shared_ptr<FaultPlan> plan) {
    return [plan] { return std::make_unique<FaultyFile>(plan); };
}

// ---- An independent reader of the single-file format ----

inline std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
inline std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

struct Extent {
    std::int64_t start;
    std::int64_t length;
    bool operator<(const Extent& o) const { return start < o.start; }
    bool operator==(const Extent& o) const { return start == o.start && length == o.length; }
};

struct Parsed {
    bool ok = true;
    Tree tree;
    std::vector<Extent> used;  // header, directories, streams' bytes
};

inline void ParseDirectory(const std::string& b, std::size_t at, const std::string& prefix, Parsed& out, int depth) {
    if (depth > 16 || at + 4 > b.size()) {
        out.ok = false;
        return;
    }
    std::uint32_t count = U32(b, at);
    std::size_t p = at + 4;
    for (std::uint32_t i = 0; i < count && out.ok; ++i) {
        if (p + 2 > b.size()) {
            out.ok = false;
            return;
        }
        std::uint16_t n = U16(b, p);
        if (n < 1 || p + 2 + n + 10 > b.size()) {
            out.ok = false;
            return;
        }
        std::string name = b.substr(p + 2, n - 1);
        p += 2 + n;
        std::int32_t offset = static_cast<std::int32_t>(U32(b, p));
        std::uint32_t length = U32(b, p + 4);
        std::uint16_t flags = U16(b, p + 8);
        p += 10;
        if (length) out.used.push_back({offset, length});
        if (flags & 1) {
            out.tree[prefix + name + "/"] = "";
            ParseDirectory(b, static_cast<std::size_t>(offset), prefix + name + "/", out, depth + 1);
        } else if (static_cast<std::size_t>(offset) + length > b.size() && length) {
            out.ok = false;
        } else {
            out.tree[prefix + name] = length ? b.substr(static_cast<std::size_t>(offset), length) : "";
        }
    }
    // A sub-storage's directory is listed by its entry; the root's has no entry.
    if (prefix.empty()) out.used.push_back({static_cast<std::int64_t>(at), static_cast<std::int64_t>(p - at)});
}

inline Parsed ParseQdf(const std::string& bytes) {
    Parsed out;
    if (bytes.size() < 1028 || bytes.compare(0, 6, "QDOC42") != 0) {
        out.ok = false;
        return out;
    }
    out.used.push_back({0, 1024});
    ParseDirectory(bytes, U32(bytes, 8), "", out, 0);
    std::sort(out.used.begin(), out.used.end());
    return out;
}

// The free extents a reopen must find: the file less what the directories refer to.
inline std::vector<Extent> Unreferenced(const Parsed& parsed, std::int64_t fileLength) {
    std::vector<Extent> free;
    std::int64_t at = 0;
    for (const Extent& e : parsed.used) {
        if (e.start > at) free.push_back({at, e.start - at});
        at = std::max(at, e.start + e.length);
    }
    if (fileLength > at) free.push_back({at, fileLength - at});
    return free;
}

inline std::vector<Extent> FreeExtents(const clsQdfFile& file) {
    std::vector<Extent> out;
    const clsFreeExtentList& list = file.GetFreeList();
    for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        clsFreeExtent e{};
        list.GetAt(i, &e);
        out.push_back({e.start, e.length});
    }
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const Extent& e) {
    return os << "[" << e.start << "+" << e.length << "]";
}

// The world for a document whose areas the test keeps (core/objects/tests/memory_world.h).
using memworld::AreaWorld;
using memworld::UseAreaWorld;

}  // namespace stgtest
