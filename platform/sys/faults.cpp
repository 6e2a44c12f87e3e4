/*
 * Decides for each hooked file call whether it goes on, fails or is cut, and simulates a power cut
 * by putting back old contents. Before a file changes, its bytes are saved under its device and
 * inode; a flush drops that copy, and loseUnflushedWrites writes the remaining copies back. Plans
 * nest: the newest one answers, and its destructor reinstates the one before, so they must be
 * destroyed in reverse order. One mutex guards the plan in use and the saved files.
 */
#include "platform/sys/faults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "platform/sys/faultpoints.h"

namespace platform::sys {

namespace {

std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}

// The whole file behind fd, read at offsets so that its position stays.
bool readAt(int fd, std::string& out) {
    out.clear();
    char chunk[65536];
    for (off_t at = 0;;) {
        const auto n = ::pread(fd, chunk, sizeof chunk, at);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

}  // namespace

// Atomic so that faultsInstalled can look without the mutex; the functions that use the plan load
// it again under the mutex, as it may be gone by then.
std::atomic<ScopedFaults*> FaultHook::installed{nullptr};

// Per changed file (device and inode, so that a rename does not lose it): a descriptor of
// its own, which keeps the file reachable, and the bytes it had when it last reached the disk.
struct ScopedFaults::Unflushed {
    struct Saved {
        int fd = -1;
        std::string bytes;
    };
    std::map<std::pair<dev_t, ino_t>, Saved> files;

    // Saved closes nothing by itself, so this must run before the map is dropped.
    void clear() {
        for (auto& [key, saved] : files) ::close(saved.fd);
        files.clear();
    }
};

const char* fileCallName(FileCall kind) {
    switch (kind) {
    case FileCall::create: return "create";
    case FileCall::write: return "write";
    case FileCall::setLength: return "set length";
    case FileCall::flush: return "flush";
    case FileCall::rename: return "rename";
    case FileCall::remove: return "remove";
    }
    return "?";
}

ScopedFaults::ScopedFaults(FaultPlan faults) : plan(std::move(faults)), unflushed_(std::make_unique<Unflushed>()) {
    std::lock_guard lock(hookMutex());
    previous_ = FaultHook::installed.exchange(this);
}

ScopedFaults::~ScopedFaults() {
    std::lock_guard lock(hookMutex());
    FaultHook::installed.store(previous_);
    unflushed_->clear();
}

void ScopedFaults::loseUnflushedWrites() {
    std::lock_guard lock(hookMutex());
    // The length comes first: a file that grew from 3 bytes to 10 is cut to 3, then bytes 0 to 2
    // are rewritten. A file that cannot be resized is skipped.
    for (auto& [key, saved] : unflushed_->files) {
        // Straight to the descriptor: the hook must not see its own repair.
        if (::ftruncate(saved.fd, static_cast<off_t>(saved.bytes.size())) != 0) continue;
        for (std::size_t done = 0; done < saved.bytes.size();) {
            const auto n = ::pwrite(saved.fd, saved.bytes.data() + done, saved.bytes.size() - done,
                                    static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    unflushed_->clear();
}

bool canWrite(const std::string& path) {
    if (faultsInstalled()) {
        std::lock_guard lock(hookMutex());
        if (ScopedFaults* faults = FaultHook::installed.load()) {
            std::error_code ec;
            const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, ec);
            for (const std::string& listed : faults->plan.readOnly) {
                // An exact spelling matches even when the path cannot be resolved; otherwise a
                // link or a detour through a parent folder is matched by its resolved form.
                if (listed == path) return false;
                std::error_code ec2;
                if (!ec && std::filesystem::weakly_canonical(listed, ec2) == wanted && !ec2) return false;
            }
        }
    }
    return ::access(path.c_str(), W_OK) == 0;
}

FaultHook::Answer FaultHook::check(FileCall kind, const std::string& path, const std::string& to) {
    std::lock_guard lock(hookMutex());
    ScopedFaults* faults = installed.load();
    if (!faults) return {};
    FaultPlan& plan = faults->plan;
    plan.log.push_back({kind, path, to});
    ++plan.calls[static_cast<unsigned>(kind)];
    // Once a crash plan has faulted, later calls fail with EIO whatever their kind, though they
    // are still logged.
    if (plan.faulted && plan.crash) return {fail, EIO};
    if (!(plan.kinds & fileCallBit(kind))) return {};
    // With counted at 0, failAt 2, only writes in kinds and no crash, the sequence create, write,
    // rename, write faults at the second write; a third would go on.
    if (++plan.counted != plan.failAt) return {};
    plan.faulted = true;
    return {plan.cut ? cut : fail, plan.error};
}

void FaultHook::changing(int fd) {
    std::lock_guard lock(hookMutex());
    ScopedFaults* faults = installed.load();
    struct stat st {};
    if (!faults || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    auto& files = faults->unflushed_->files;
    const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    // Only the first change since the last flush is saved; a later copy would contain unflushed
    // bytes.
    if (files.count(key)) return;
    ScopedFaults::Unflushed::Saved saved;
    // The duplicate outlives the caller's close but shares its file position, hence pread and
    // pwrite.
    saved.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (saved.fd < 0) return;
    bool read = readAt(fd, saved.bytes);
    if (!read && errno == EBADF) {
        // Opened for writing only: read the same file through another opening.
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
        if (reader >= 0) {
            read = readAt(reader, saved.bytes);
            ::close(reader);
        }
    }
    // A partial copy is dropped, since restoring it could shorten the file.
    if (!read) {
        ::close(saved.fd);
        return;
    }
    files.emplace(key, std::move(saved));
}

void FaultHook::flushed(int fd) {
    std::lock_guard lock(hookMutex());
    ScopedFaults* faults = installed.load();
    struct stat st {};
    if (!faults || ::fstat(fd, &st) != 0) return;
    auto& files = faults->unflushed_->files;
    const auto it = files.find({st.st_dev, st.st_ino});
    if (it == files.end()) return;
    ::close(it->second.fd);
    files.erase(it);
}

}  // namespace platform::sys
