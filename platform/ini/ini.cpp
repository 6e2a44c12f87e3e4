#include "platform/ini/ini.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"

namespace platform::ini {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t\r\v\f";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// One line of the file as it stands, with its own terminator, so that a rewrite gives back
// every line it did not change byte for byte.
struct Line {
    enum class Kind { Other, Section, Key };
    std::string text;  // without the terminator
    std::string end;   // "\n", "\r\n", or empty for a last line without one
    Kind kind = Kind::Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // trimmed, quotes kept
};

struct Profile {
    std::vector<Line> lines;
    std::string newline = "\n";  // for lines we add: the file's first terminator
};

void classify(Line& line, bool first) {
    std::string_view t = line.text;
    if (first && t.starts_with(kByteOrderMark)) t.remove_prefix(kByteOrderMark.size());
    t = trim(t);
    if (t.empty() || t.front() == ';') return;
    if (t.front() == '[') {
        const auto close = t.find(']');
        if (close == std::string_view::npos) return;
        line.kind = Line::Kind::Section;
        line.name = trim(t.substr(1, close - 1));
        return;
    }
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) return;
    const auto key = trim(t.substr(0, eq));
    if (key.empty()) return;
    line.kind = Line::Kind::Key;
    line.name = key;
    line.value = trim(t.substr(eq + 1));
}

Profile parse(std::string_view data) {
    Profile p;
    bool newlineSeen = false;
    std::size_t pos = 0;
    while (pos < data.size()) {
        Line line;
        const auto nl = data.find('\n', pos);
        if (nl == std::string_view::npos) {
            line.text = data.substr(pos);
            pos = data.size();
        } else {
            auto end = nl;
            if (end > pos && data[end - 1] == '\r') --end;
            line.text = data.substr(pos, end - pos);
            line.end = end < nl ? "\r\n" : "\n";
            pos = nl + 1;
            if (!newlineSeen) {
                p.newline = line.end;
                newlineSeen = true;
            }
        }
        classify(line, p.lines.empty());
        p.lines.push_back(std::move(line));
    }
    return p;
}

std::string serialize(const Profile& p) {
    std::string out;
    for (const auto& line : p.lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

// The indexes of the key lines of a section, in file order, over every block of it.
std::vector<std::size_t> keyLines(const Profile& p, std::string_view section) {
    std::vector<std::size_t> out;
    bool inside = false;
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const auto& line = p.lines[i];
        if (line.kind == Line::Kind::Section)
            inside = sys::equalsNoCase(line.name, section);
        else if (inside && line.kind == Line::Kind::Key)
            out.push_back(i);
    }
    return out;
}

std::optional<std::size_t> findKey(const Profile& p, std::string_view section,
                                   std::string_view key) {
    for (auto i : keyLines(p, section))
        if (sys::equalsNoCase(p.lines[i].name, key)) return i;
    return std::nullopt;
}

std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Names in file order, each once (in the case of its first appearance).
void addOnce(std::vector<std::string>& names, std::unordered_set<std::string>& seen,
             const std::string& name) {
    if (seen.insert(sys::lowerAscii(name)).second) names.push_back(name);
}

std::vector<std::string> sectionList(const Profile& p) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const auto& line : p.lines)
        if (line.kind == Line::Kind::Section) addOnce(names, seen, line.name);
    return names;
}

std::vector<std::string> keyList(const Profile& p, std::string_view section) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (auto i : keyLines(p, trim(section))) addOnce(names, seen, p.lines[i].name);
    return names;
}

// Where a profile named by the caller lives: a bare name in the data folder (the stand-in
// for the system folder); anything else as given, with either separator. Found whatever
// its case.
std::optional<fs::path> namedPath(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (sys::lastComponent(name).size() == name.size()) return sys::dataFolder() / sys::fromText(name);
    return sys::fromText(name);
}

std::optional<fs::path> profilePath(std::string_view name) {
    auto named = namedPath(name);
    if (named) named = sys::findPath(*named);
    return named;
}

// The profile calls' file: a null one is WIN.INI.
std::string_view fileName(const char* file) { return file ? file : "WIN.INI"; }

// A parsed file and its first line of each key, by lower-case section and key names, so that
// reading every key of a large file does not walk the file for each one.
struct Parsed {
    Profile profile;
    std::unordered_map<std::string, std::unordered_map<std::string, std::size_t>> keys;
};

std::shared_ptr<const Parsed> index(Profile p) {
    auto parsed = std::make_shared<Parsed>();
    std::unordered_map<std::string, std::size_t>* section = nullptr;
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const auto& line = p.lines[i];
        if (line.kind == Line::Kind::Section)
            section = &parsed->keys[sys::lowerAscii(line.name)];
        else if (section && line.kind == Line::Kind::Key)
            section->emplace(sys::lowerAscii(line.name), i);  // the first of duplicates wins
    }
    parsed->profile = std::move(p);
    return parsed;
}

// Parsed files by path, with the device, inode, size and modification time (nanoseconds) they
// had when read, so that a read costs a stat and a look-up while the file stays as it was and
// sees every change, whoever makes it. File times are coarse (a clock tick, two seconds on
// FAT), so a rewrite of the same size soon after a change may keep the time: while a file's
// time is within that grain of the read (settleNanoseconds), its bytes are kept as well, and
// a read with the same stamp reads the file again and parses it only when the bytes differ.
// Once the bytes are found unchanged after that window, the stamp alone answers. Our own
// writes keep what they wrote, as recent. A few files only; the oldest entry goes first.
//
// A file named by its full path whose folder inotify watches is answered without even the
// stat: the kernel queues an event in the writer's own call, before it returns, so a read
// that drains the queue first sees every change made before it, by anyone. Such a file is
// "watched" once it was found unchanged (stamp or bytes) by a look made while the watch stood
// and no event came meanwhile. The file's folder is watched for changes of its entries, each
// folder above it for entries renamed, so that a path that comes to name another file is
// seen. Only local file systems (inotify does not see what a server or a user-space file
// system changes), only folders named without symbolic links, and only files with one link
// that are no link themselves (a write through another name is reported on that name's
// folder); everything else keeps the stat rule. An overflowing queue, a watch the kernel drops
// (its folder removed, moved or unmounted) and a fork (the child would share the parent's
// queue) forget everything.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
};

struct Loaded {
    std::shared_ptr<const Parsed> parsed;
    std::string bytes;  // while the file is recent; empty once settled
};

struct Entry {
    Stamp stamp;
    bool settled = false;
    std::shared_ptr<const Loaded> loaded;
    bool watched = false;  // answers without a stat until an event forgets it
};

// Looks up by the caller's text without making a string of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// File systems whose every change goes through this machine's kernel, with nanosecond times.
bool localFileSystem(const char* path) {
    struct statfs fsInfo {};
    if (::statfs(path, &fsInfo) != 0) return false;
    switch (static_cast<std::uint32_t>(fsInfo.f_type)) {
    case 0xEF53u:      // ext2, ext3, ext4
    case 0x01021994u:  // tmpfs
    case 0x58465342u:  // xfs
    case 0x9123683Eu:  // btrfs
        return true;
    default:
        return false;
    }
}

std::atomic<bool> forkedSinceWatching{false};

struct Cache {
    static constexpr std::size_t kFiles = 16;
    static constexpr std::size_t kFolders = 64;
    static constexpr std::int64_t kSettledNanoseconds = 3'000'000'000;
    static constexpr std::uint32_t kEntryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    static constexpr std::uint32_t kFileEvents = kEntryEvents | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB;
    static constexpr std::uint32_t kAncestorEvents = IN_MOVED_FROM | IN_MOVED_TO;
    std::mutex mutex;
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> files;
    std::vector<std::string> order;  // oldest first

    int queue = -1;          // the inotify descriptor, opened with the first watch
    bool noQueue = false;    // inotify is not to be had: the stat rule for everything
    std::uint64_t events = 0;  // events drained so far, to tell a look that raced a change
    std::unordered_map<int, std::vector<std::string>> watchedFolders;   // watch → its folders
    std::unordered_map<std::string, bool, TextHash, std::equal_to<>> fileFolders;  // watched?

    void forget(const std::string& path) {
        if (files.erase(path)) std::erase(order, path);
    }
    void keep(const std::string& path, Entry entry) {
        if (auto it = files.find(path); it != files.end()) {
            it->second = std::move(entry);
            return;
        }
        if (order.size() >= kFiles) {
            files.erase(order.front());
            order.erase(order.begin());
        }
        files.emplace(path, std::move(entry));
        order.push_back(path);
    }
    void forgetAll() {
        files.clear();
        order.clear();
        ++events;
    }
    void closeQueue() {
        if (queue >= 0) ::close(queue);
        queue = -1;
        watchedFolders.clear();
        fileFolders.clear();
        forgetAll();
    }
    // Forgets the files at or under `changed`.
    void forgetUnder(std::string_view changed) {
        ++events;
        auto under = [&](std::string_view path) {
            return path.starts_with(changed) &&
                   (path.size() == changed.size() || changed.back() == '/' || path[changed.size()] == '/');
        };
        std::erase_if(order, [&](const std::string& path) { return under(path) && files.erase(path); });
    }
    // Takes in what the kernel reported since the last call.
    void drain() {
        if (forkedSinceWatching.exchange(false, std::memory_order_relaxed)) closeQueue();
        if (queue < 0) return;
        constexpr std::size_t kLargest = sizeof(inotify_event) + NAME_MAX + 1;
        alignas(inotify_event) char buffer[8 * kLargest];
        for (;;) {
            const auto n = ::read(queue, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0 || errno != EAGAIN) closeQueue();
                return;
            }
            for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                if (event.mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
                    closeQueue();
                    return;
                }
                const std::string_view name = event.len ? std::string_view(buffer + at + sizeof event) : "";
                if (const auto it = watchedFolders.find(event.wd); it != watchedFolders.end())
                    for (const auto& folder : it->second)
                        forgetUnder(name.empty() ? folder : folder + (folder == "/" ? "" : "/") + std::string(name));
                at += sizeof event + event.len;
            }
            // A read that did not fill the buffer took everything queued before it.
            if (static_cast<std::size_t>(n) + kLargest <= sizeof buffer) return;
        }
    }
    // Whether a folder is watched (watching it and the folders above it the first time).
    bool watch(std::string_view folder) {
        if (const auto it = fileFolders.find(folder); it != fileFolders.end()) return it->second;
        // Watches are the user's to share with every program: those of folders no longer
        // read go once there are many.
        if (fileFolders.size() >= kFolders) closeQueue();
        const std::string path(folder);
        const bool watched = addWatches(path);
        fileFolders.emplace(path, watched);
        return watched;
    }
    bool addWatches(std::string path) {
        if (noQueue || !localFileSystem(path.c_str())) return false;
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
        if (!real || path != real.get()) return false;
        if (queue < 0) {
            queue = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (queue < 0) {
                noQueue = true;
                return false;
            }
            static const bool forkNoted = ::pthread_atfork(nullptr, nullptr, [] {
                forkedSinceWatching.store(true, std::memory_order_relaxed);
            }) == 0;
            if (!forkNoted) {
                closeQueue();
                noQueue = true;
                return false;
            }
        }
        for (std::uint32_t mask = kFileEvents;; mask = kAncestorEvents) {
            const int wd = ::inotify_add_watch(queue, path.c_str(), mask | IN_ONLYDIR | IN_DONT_FOLLOW | IN_MASK_ADD);
            if (wd < 0) return false;
            auto& folders = watchedFolders[wd];
            if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(path);
            if (path == "/") return true;
            const auto slash = path.rfind('/');
            path.resize(slash == 0 ? 1 : slash);
        }
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

std::optional<Stamp> stampOf(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return Stamp{st.st_dev, st.st_ino, st.st_size,
                 static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// How long after a file's time a write may still give it the same time. Local file systems
// that stamp files with this machine's clock at nanosecond grain (a time with nanoseconds
// shows the grain: a one-second inode never has them) lag the clock by at most one tick of
// the coarse clock; anything else (FAT's two seconds, a server's clock) gets a few seconds.
std::int64_t settleNanoseconds(const char* path, std::int64_t modified) {
    static const std::int64_t tick = [] {
        timespec res {};
        if (::clock_getres(CLOCK_REALTIME_COARSE, &res) != 0) return Cache::kSettledNanoseconds;
        return static_cast<std::int64_t>(res.tv_sec) * 1000000000 + res.tv_nsec;
    }();
    constexpr std::int64_t kFloor = 10'000'000;
    if (modified % 1000000000 == 0 || tick >= Cache::kSettledNanoseconds / 2) return Cache::kSettledNanoseconds;
    return localFileSystem(path) ? std::max(2 * tick, kFloor) : Cache::kSettledNanoseconds;
}

std::int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
}

// The profile's path and its stamp; a file found as named costs one stat, one found only
// whatever its case a search of its folders.
struct Located {
    std::string path;
    std::optional<Stamp> stamp;
};

// A full path with nothing to translate is its own name (the common case, kept cheap).
bool ownPath(std::string_view name) {
    return !name.empty() && name.front() == '/' && name.find('\\') == std::string_view::npos;
}

std::string_view folderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// A regular file with no other name, reached without a symbolic link.
bool onlyName(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

std::optional<Located> locate(std::string_view name) {
    if (ownPath(name)) {
        std::string path(name);
        if (auto stamp = stampOf(path.c_str())) return Located{std::move(path), stamp};
    }
    auto named = namedPath(name);
    if (!named) return std::nullopt;
    if (auto stamp = stampOf(named->c_str())) return Located{named->native(), stamp};
    auto found = sys::findPath(*named);
    auto stamp = stampOf(found.c_str());
    return Located{found.native(), stamp};
}

void forgetParsed(const fs::path& path) {
    auto& c = cache();
    const std::lock_guard lock(c.mutex);
    c.forget(path.native());
}

// What a write put in the file answers the next read; the file is recent, so that read
// compares the bytes and sees whatever another program wrote since. The write's own events
// are taken in first, so that they do not forget what it keeps.
void keepWritten(const fs::path& path, Profile p, std::string bytes) {
    const auto stamp = stampOf(path.c_str());
    auto& c = cache();
    const std::lock_guard lock(c.mutex);
    c.drain();
    if (!stamp) {
        c.forget(path.native());
        return;
    }
    auto loaded = std::make_shared<Loaded>();
    loaded->parsed = index(std::move(p));
    loaded->bytes = std::move(bytes);
    c.keep(path.native(), Entry{*stamp, false, std::move(loaded)});
}

// A missing or unreadable file reads as an empty one.
std::shared_ptr<const Parsed> loadParsed(std::string_view file) {
    static const auto empty = index({});
    auto& c = cache();
    // Whether this look may make the file watched: its folder was watched before the stat,
    // and `since` counts the events drained by then.
    bool watching = false;
    std::uint64_t since = 0;
    {
        const std::lock_guard lock(c.mutex);
        c.drain();
        if (ownPath(file)) {
            if (const auto it = c.files.find(file); it != c.files.end() && it->second.watched)
                return it->second.loaded->parsed;
            watching = c.watch(folderOf(file));
            since = c.events;
        }
    }
    const auto located = locate(file);
    if (!located) return empty;
    const auto& path = located->path;
    const auto& before = located->stamp;
    watching = watching && path == file && onlyName(path.c_str());
    // No event since the look began: what it found stands until the next event.
    auto unchangedSince = [&] {
        c.drain();
        return watching && c.events == since;
    };
    std::shared_ptr<const Loaded> recent;
    {
        const std::lock_guard lock(c.mutex);
        if (!before) {
            c.forget(path);
            return empty;
        }
        if (auto it = c.files.find(path); it != c.files.end()) {
            if (it->second.stamp == *before) {
                if (it->second.settled) {
                    auto parsed = it->second.loaded->parsed;
                    if (unchangedSince())
                        if (const auto kept = c.files.find(path); kept != c.files.end()) kept->second.watched = true;
                    return parsed;
                }
                recent = it->second.loaded;
            } else {
                c.forget(path);
            }
        }
    }
    const auto readAt = nowNanoseconds();
    std::string data;
    if (sys::readWholeFile(fs::path(path), data) != 0) return empty;
    const bool settled = before->modified <= readAt - Cache::kSettledNanoseconds ||
                         before->modified <= readAt - settleNanoseconds(path.c_str(), before->modified);
    // Still recent and as we hold it: nothing to learn, nothing to store (unless it may be
    // watched from now on).
    if (recent && recent->bytes == data && !settled && !watching) return recent->parsed;
    auto loaded = recent && recent->bytes == data ? recent : nullptr;
    if (!loaded) {
        auto fresh = std::make_shared<Loaded>();
        fresh->parsed = index(parse(data));
        loaded = std::move(fresh);
    }
    // A file changed while it was read is not kept: the next read takes it afresh. Bytes
    // read a while after the file's time answer for it until the stamp changes, since any
    // later write gives it a later time.
    if (stampOf(path.c_str()) == before) {
        if (settled && !loaded->bytes.empty()) {
            auto kept = std::make_shared<Loaded>();
            kept->parsed = loaded->parsed;
            loaded = std::move(kept);
        } else if (!settled && loaded->bytes.empty()) {
            auto kept = std::make_shared<Loaded>();
            kept->parsed = loaded->parsed;
            kept->bytes = std::move(data);
            loaded = std::move(kept);
        }
        const std::lock_guard lock(c.mutex);
        const bool watched = unchangedSince();
        c.keep(path, Entry{*before, settled, loaded, watched});
    } else {
        const std::lock_guard lock(c.mutex);
        c.forget(path);
    }
    return loaded->parsed;
}

std::optional<std::string_view> findValue(const Parsed& p, std::string_view section, std::string_view key) {
    const auto s = p.keys.find(sys::lowerAscii(trim(section)));
    if (s == p.keys.end()) return std::nullopt;
    const auto k = s->second.find(sys::lowerAscii(trim(key)));
    if (k == s->second.end()) return std::nullopt;
    return unquote(p.profile.lines[k->second].value);
}

std::uint32_t copyValue(std::string_view value, char* buffer, std::uint32_t size) {
    const auto n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<std::uint32_t>(n);
}

std::uint32_t copyList(const std::vector<std::string>& names, char* buffer, std::uint32_t size) {
    std::string list;
    for (const auto& name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty() && size >= 2) buffer[1] = '\0';
        return static_cast<std::uint32_t>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// A section's lines as the section call lists them.
std::vector<std::string> sectionLines(const Profile& p, std::string_view section) {
    std::vector<std::string> out;
    bool inside = false;
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const auto& line = p.lines[i];
        if (line.kind == Line::Kind::Section) {
            inside = sys::equalsNoCase(line.name, section);
        } else if (inside && line.kind == Line::Kind::Key) {
            out.push_back(line.name + "=" + line.value);
        } else if (inside) {
            const auto t = trim(line.text);
            if (!t.empty() && t.front() != ';') out.emplace_back(t);
        }
    }
    return out;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool setKey(Profile& p, std::string_view section, std::string_view key, std::string_view value) {
    if (auto i = findKey(p, section, key)) {
        auto& line = p.lines[*i];
        line.text = line.name + "=" + std::string(value);
        line.value = trim(value);
        return true;
    }
    auto newLine = [&](std::string text) {
        Line line;
        line.text = std::move(text);
        line.end = p.newline;
        classify(line, false);
        return line;
    };
    // Into the first block of the section, after its last key (or right after its header).
    std::optional<std::size_t> insertAfter;
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const auto& line = p.lines[i];
        if (line.kind == Line::Kind::Section) {
            if (insertAfter) break;
            if (sys::equalsNoCase(line.name, section)) insertAfter = i;
        } else if (insertAfter && line.kind == Line::Kind::Key) {
            insertAfter = i;
        }
    }
    // Only the last line can lack a terminator; a line added after it needs one there.
    if (!p.lines.empty() && p.lines.back().end.empty() &&
        (!insertAfter || *insertAfter + 1 == p.lines.size()))
        p.lines.back().end = p.newline;
    const std::string text = std::string(key) + "=" + std::string(value);
    if (insertAfter) {
        p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(*insertAfter) + 1,
                       newLine(text));
        return true;
    }
    // A new section at the end, set off from what comes before by a blank line.
    if (!p.lines.empty() && !trim(p.lines.back().text).empty()) p.lines.push_back(newLine(""));
    p.lines.push_back(newLine("[" + std::string(section) + "]"));
    p.lines.push_back(newLine(text));
    return true;
}

bool deleteKey(Profile& p, std::string_view section, std::string_view key) {
    const auto lines = keyLines(p, section);
    bool changed = false;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (sys::equalsNoCase(p.lines[*it].name, key)) {
            p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(*it));
            changed = true;
        }
    }
    return changed;
}

bool deleteSection(Profile& p, std::string_view section) {
    bool inside = false, changed = false;
    std::vector<Line> kept;
    for (auto& line : p.lines) {
        if (line.kind == Line::Kind::Section) inside = sys::equalsNoCase(line.name, section);
        if (inside)
            changed = true;
        else
            kept.push_back(std::move(line));
    }
    p.lines = std::move(kept);
    return changed;
}

}  // namespace

std::uint32_t GetPrivateProfileString(const char* section, const char* key,
                                      const char* defaultValue, char* buffer, std::uint32_t size,
                                      const char* file) {
    if (!buffer || size == 0) return 0;
    const auto parsed = loadParsed(fileName(file));
    const Profile& p = parsed->profile;
    if (!section) return copyList(sectionList(p), buffer, size);
    if (!key) return copyList(keyList(p, section), buffer, size);
    if (auto value = findValue(*parsed, section, key)) return copyValue(*value, buffer, size);
    std::string_view fallback = defaultValue ? defaultValue : "";
    fallback = fallback.substr(0, fallback.find_last_not_of(" \t") + 1);
    return copyValue(fallback, buffer, size);
}

std::uint32_t GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                                   const char* file) {
    const auto fallback = static_cast<std::uint32_t>(defaultValue);
    if (!section || !key) return fallback;
    const auto parsed = loadParsed(fileName(file));
    const auto value = findValue(*parsed, section, key);
    if (!value) return fallback;
    std::string_view v = *value;
    v.remove_prefix(std::min(v.size(), v.find_first_not_of(kBlanks)));
    bool negative = false;
    if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
        negative = v.front() == '-';
        v.remove_prefix(1);
    }
    if (v.empty() || v.front() < '0' || v.front() > '9') return fallback;
    std::uint32_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') break;
        n = n * 10u + static_cast<std::uint32_t>(c - '0');
    }
    return negative ? 0u - n : n;
}

std::uint32_t GetPrivateProfileSectionNames(char* buffer, std::uint32_t size, const char* file) {
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, file);
}

std::uint32_t GetPrivateProfileSection(const char* section, char* buffer, std::uint32_t size,
                                       const char* file) {
    if (!buffer || size == 0) return 0;
    if (!section) return copyList({}, buffer, size);
    return copyList(sectionLines(loadParsed(fileName(file))->profile, trim(section)), buffer, size);
}

namespace {

// One change of a profile, read, changed and written back whole under the folder's lock.
template <class Change>
int changeProfile(const char* file, Change change) {
    auto path = profilePath(fileName(file));
    if (!path) return 0;
    // Through a symbolic link the link stays and the file it names is replaced; the lock is
    // on that file's folder, so that two processes writing the same profile lose nothing of
    // each other's. Without the lock (a folder we cannot open) the write still goes ahead.
    const fs::path named = *path;
    path = sys::linkedFile(*path);
    const sys::ExclusiveLock lock(path->has_parent_path() ? path->parent_path() : fs::path("."));
    std::string data;
    if (const int err = sys::readWholeFile(*path, data); err != 0 && err != ENOENT) return 0;
    Profile p = parse(data);
    const bool changed = change(p);
    if (!changed) return 1;
    std::string bytes = serialize(p);
    if (sys::replaceFileAtomically(*path, bytes) != 0) {
        forgetParsed(named);
        return 0;
    }
    keepWritten(named, std::move(p), std::move(bytes));
    return 1;
}

}  // namespace

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file) {
    if (!section) return 0;
    const auto sectionName = trim(section);
    if (sectionName.find(']') != std::string_view::npos || hasLineBreak(sectionName)) return 0;
    const auto keyName = key ? trim(key) : std::string_view();
    if (key && (keyName.empty() || keyName.front() == ';' || keyName.front() == '[' ||
                keyName.find('=') != std::string_view::npos || hasLineBreak(keyName)))
        return 0;
    if (value && hasLineBreak(value)) return 0;

    return changeProfile(file, [&](Profile& p) {
        return !key     ? deleteSection(p, sectionName)
               : !value ? deleteKey(p, sectionName, keyName)
                        : setKey(p, sectionName, keyName, value);
    });
}

int writeStrings(std::string_view file, std::string_view section,
                 const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string fileText(file);
    const auto sectionName = trim(section);
    if (sectionName.empty() || sectionName.find(']') != std::string_view::npos || hasLineBreak(sectionName)) return 0;
    for (const auto& [key, value] : values) {
        const auto keyName = trim(key);
        if (keyName.empty() || keyName.front() == ';' || keyName.front() == '[' ||
            keyName.find('=') != std::string_view::npos || hasLineBreak(keyName) || hasLineBreak(value))
            return 0;
    }
    return changeProfile(fileText.c_str(), [&](Profile& p) {
        bool changed = false;
        for (const auto& [key, value] : values) changed = setKey(p, sectionName, trim(key), value) || changed;
        return changed;
    });
}

std::uint32_t GetProfileString(const char* section, const char* key, const char* defaultValue,
                               char* buffer, std::uint32_t size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}

std::uint32_t GetProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}

int WriteProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}

std::string readString(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view defaultValue) {
    const auto parsed = loadParsed(file);
    return std::string(findValue(*parsed, section, key).value_or(defaultValue));
}

std::vector<std::string> sectionNames(std::string_view file) {
    return sectionList(loadParsed(file)->profile);
}

std::vector<std::string> keyNames(std::string_view file, std::string_view section) {
    return keyList(loadParsed(file)->profile, section);
}

}  // namespace platform::ini
