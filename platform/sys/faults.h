// Fault injection at the file seam, for tests: the n-th change the process makes to its files
// through platform/sys (File and the file functions) fails, or is cut short, as a full disk or
// a dying device would have it; after it every later change fails too, as if the process had
// died there; and the bytes written since a file's last flush can be lost, as a power cut
// loses them. Nothing is installed by default, and then each of those calls pays one test of
// a pointer. While a plan is installed a flush is only recorded, not made: the power cut is
// the plan's own (loseUnflushedWrites), so the system's flush would prove nothing more and
// cost the crash tests most of their time.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/export.h"

namespace platform::sys {

// The calls that change files, counted by kind. Reads are never faulted.
enum class FileCall : unsigned {
    create,     // File::Open with modeCreate, an atomic replacement's temporary, makeFolder,
                // makeHardLink, makePrivateFolder
    write,      // File::Write, File::WriteAt, the bytes of an atomic replacement
    setLength,  // File::SetLength
    flush,      // File::Flush, the flush of an atomic replacement, flushFolder
    rename,     // renameNoReplace, moveFile, replaceFileWith, an atomic replacement's rename
    remove,     // removeFile, removeFolder
};
inline constexpr int fileCallKinds = 6;
inline constexpr unsigned fileCallBit(FileCall kind) { return 1u << static_cast<unsigned>(kind); }
inline constexpr unsigned allFileCalls = (1u << fileCallKinds) - 1;
PLATFORM_SYS_API const char* fileCallName(FileCall kind);

struct PLATFORM_SYS_API FileCallRecord {
    FileCall kind;
    std::string path;
    std::string to;  // a rename's or a link's new name
};

struct PLATFORM_SYS_API FaultPlan {
    // The failAt-th call (from 1) of the kinds in `kinds` faults; 0: none does.
    int failAt = 0;
    unsigned kinds = allFileCalls;
    // A failed call changes nothing. A cut one takes effect first (a write only for the whole
    // 512-byte sectors it reaches, the others wholly) and then fails all the same, as when
    // the answer was lost.
    bool cut = false;
    // After the fault every later change fails without effect (EIO), as after a crash.
    bool crash = true;
    int error = ENOSPC;  // what the faulted call fails with
    // Files that take no writes while the plan is installed, as for a user without the right
    // (tests may run as root, whom the file modes do not stop): canWrite answers false.
    std::vector<std::string> readOnly{};

    // What happened while the plan was installed.
    int calls[fileCallKinds] = {};  // by kind
    int counted = 0;                // calls of `kinds`, the faulted one included
    bool faulted = false;
    std::vector<FileCallRecord> log{};  // every call, in order

    int count(FileCall kind) const { return calls[static_cast<unsigned>(kind)]; }
    int total() const { return static_cast<int>(log.size()); }
};

// Whether the process may write the file: false for a file the installed plan lists as
// read-only (the path compared as given and made absolute), else what the system says.
PLATFORM_SYS_API bool canWrite(const std::string& path);

// Installs its plan for the whole process while it lives; the test reads the plan and may
// change it meanwhile. Another one installed inside it takes over until it goes.
class PLATFORM_SYS_API ScopedFaults {
public:
    explicit ScopedFaults(FaultPlan plan = {});
    ~ScopedFaults();
    ScopedFaults(const ScopedFaults&) = delete;
    ScopedFaults& operator=(const ScopedFaults&) = delete;

    // The power cut: every file changed since the plan was installed gets back the bytes it
    // had at its last flush (or before its first change, when it was never flushed), wherever
    // it has been renamed to. Names (creations, renames, removals) stay as they are.
    void loseUnflushedWrites();

    FaultPlan plan;

private:
    friend struct FaultHook;
    struct Unflushed;
    std::unique_ptr<Unflushed> unflushed_;
    ScopedFaults* previous_ = nullptr;
};

}  // namespace platform::sys
