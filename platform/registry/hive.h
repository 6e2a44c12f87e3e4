// Inside the registry store: the key tree, its text form, and a hive's file.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"

namespace platform::registry::detail {

namespace fs = std::filesystem;

inline constexpr std::size_t maxKeyName = 255;
inline constexpr std::size_t maxValueName = 16383;
inline constexpr std::size_t maxDepth = 512;

// Names compare by their ASCII-lower-case form; maps keyed by it sort case-insensitively.
inline std::string fold(std::string_view name) { return sys::lowerAscii(name); }
// 1 to maxKeyName bytes, no control character (separators cannot reach here).
bool validKeyName(std::string_view name);

struct Value {
    std::string name;  // as created; "" is the default value
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Node {
    std::string name;  // as created
    std::map<std::string, std::unique_ptr<Node>> children;  // by folded name
    std::map<std::string, Value> values;                     // by folded name

    Node* child(std::string_view foldedName) const;
    // The child of that name, made (with the name's case) when missing.
    Node& ensureChild(std::string_view name, bool* made = nullptr);
};

inline std::vector<BYTE> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }
// A REG_DWORD's bytes: little-endian, as the store's users read them.
inline std::vector<BYTE> dwordBytes(DWORD n) { return {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)}; }

// Strings end with their zero, a string list with two: what a writer left out is added.
std::vector<BYTE> normalizeData(DWORD type, std::vector<BYTE> data);

struct ParsedHive {
    std::unique_ptr<Node> root;
    std::vector<std::string> problems;  // "line N: why", one per skipped line
};
ParsedHive parseHive(std::string_view text);
std::string formatHive(const Node& root, std::string_view hiveName);

// A hive's file and the tree last read from it. Calls come under the store's mutex; changes
// come under the file lock too (FileLock), after a refresh.
class HiveFile {
public:
    HiveFile(std::string hiveName, fs::path file);
    ~HiveFile();
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    const fs::path& file() const { return file_; }
    fs::path lockFile() const;
    Node& root() { return *root_; }

    // Reads the file again when it is not the one last read (another process replaced it).
    void refresh();
    // False when the file is there but could not be read: it must not be written over.
    bool readable() const { return readable_; }
    // Writes the tree: a temporary file, then a rename. A file that had unreadable lines is
    // first kept beside it (HIVE.damaged-N.txt).
    LONG save();
    // The tree no longer matches the file (a failed save): read it again at the next refresh.
    void forget();

private:
    void reset();
    void report(const std::string& text);

    std::string name_;
    fs::path file_;
    std::unique_ptr<Node> root_;
    int fd_ = -1;          // the version last read, kept open so that its inode stays taken
    bool known_ = false;   // whether present_ and stamp_ describe the file
    bool present_ = false;
    struct stat stamp_ {};
    bool readable_ = true;
    bool damaged_ = false;
    std::string lastReport_;
};

// The lock file of a hive, held for one change.
class FileLock {
public:
    LONG acquire(const fs::path& lockFile);

private:
    sys::ExclusiveLock lock_;
};

}  // namespace platform::registry::detail
