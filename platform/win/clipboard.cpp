/*
 * Keeps a clipboard with the Windows calls in a folder of files shared by the user's processes:
 * one checksummed file per format, plus files for the sequence number, the holder, the registered
 * names and the last system content seen. OpenClipboard records this process as holder and takes
 * in newer content from the system clipboard; changes then go to the store, and CloseClipboard
 * mirrors them out and gives up the holder file. A mutex orders the threads of a process, and a
 * lock on the "guard" file orders processes while the store is changed.
 */
#include "platform/win/clipboard.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <sstream>

#include "platform/sys/atomicfile.h"
#include "platform/sys/bytes.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"

namespace platform::win {

namespace fs = std::filesystem;

namespace {

// A format file: magic, format, sequence, data length, picture length, checksum, then the
// data and the picture. Anything that does not add up exactly is no format at all, so a
// file cut short by a crash or written by someone else is passed over.
constexpr std::string_view kMagic{"OrbClip\x01", 8};
// 28 bytes: the magic at 0, then little-endian 32-bit fields at 8 (format), 12 (sequence), 16
// (data length), 20 (picture length) and 24 (checksum).
constexpr std::size_t kHeaderSize = 8 + 5 * 4;
// Files above 1 GiB are not read back. fitsStore applies the same limit before writing, which also
// keeps both lengths within their 32-bit fields.
constexpr std::uint64_t kLargestFile = std::uint64_t{1} << 30;

// One format as stored. The sequence gives the order in which formats were put; the picture is the
// PNG that may go with an enhanced metafile and is empty for other formats.
struct Entry {
    unsigned format = 0;
    std::uint32_t sequence = 0;
    std::string data;
    std::string picture;
};

// Passing the previous result as hash continues it, so hashing parts in turn equals hashing them
// joined, without building the joined string.
std::uint32_t fnv1a(std::string_view bytes, std::uint32_t hash = 2166136261u) {
    for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
    return hash;
}

// What this process knows of its own hold on the clipboard, guarded by the mutex. changed records
// that the store was altered since opening, which is what makes closing write to the system
// clipboard.
struct State {
    std::mutex mutex;
    pid_t openPid = 0;  // a forked child has not got its parent's clipboard open
    HWND owner = 0;
    bool changed = false;
    SystemClipboard* system = nullptr;
};
State& state() {
    static State s;
    return s;
}
bool openHere(const State& s) { return s.openPid != 0 && s.openPid == ::getpid(); }

// The folder is made if need be, and its mode is set on each call so that other users cannot read
// what was copied, whatever the umask was at its creation.
fs::path storeFolder() {
    const fs::path folder = sys::dataFolder() / "clipboard";
    if (sys::makeFolder(folder) == 0) ::chmod(folder.c_str(), 0700);
    return folder;
}
fs::path formatFile(const fs::path& folder, unsigned format) { return folder / ("format." + std::to_string(format)); }

std::optional<std::string> readSmallFile(const fs::path& path) {
    sys::EntryStatus status;
    // Type and size are checked before reading, so that a huge file is never loaded.
    if (sys::entryStatus(path, status) != 0 || !status.isRegular || status.size > kLargestFile) return std::nullopt;
    std::string bytes;
    if (sys::readWholeFile(path, bytes) != 0) return std::nullopt;
    return bytes;
}

// Writes in the entry's own place: a symbolic link planted there is replaced, not followed.
bool writeFile(const fs::path& path, std::string_view bytes) {
    sys::EntryStatus status;
    if (sys::entryStatus(path, status) == 0 && status.isLink) sys::removeFile(path);
    return sys::replaceFileAtomically(path, bytes) == 0;
}

// The whole text must be the number: "13" parses, while "", "13x" and a value too large for T do
// not. After a failure out may still have been changed, as "13x" leaves 13 in it.
template <class T>
bool parseNumber(std::string_view text, T& out, int base = 10) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc{} && end == text.data() + text.size();
}

std::string encodeEntry(const Entry& e) {
    std::string out(kHeaderSize, '\0');
    // This pointer holds until out grows, so the header is finished before the data is appended.
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    std::copy(kMagic.begin(), kMagic.end(), out.begin());
    sys::putLE32(p + 8, e.format);
    sys::putLE32(p + 12, e.sequence);
    sys::putLE32(p + 16, static_cast<std::uint32_t>(e.data.size()));
    sys::putLE32(p + 20, static_cast<std::uint32_t>(e.picture.size()));
    // Covers the 24 bytes before the checksum field, then the data, then the picture. decodeEntry
    // must chain them in the same order.
    const std::uint32_t sum = fnv1a(e.picture, fnv1a(e.data, fnv1a(std::string_view(out).substr(0, 24))));
    sys::putLE32(p + 24, sum);
    out += e.data;
    out += e.picture;
    return out;
}

std::optional<Entry> decodeEntry(std::string_view bytes, unsigned format) {
    if (bytes.size() < kHeaderSize || bytes.substr(0, 8) != kMagic) return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    Entry e;
    e.format = sys::getLE32(p + 8);
    e.sequence = sys::getLE32(p + 12);
    // Widened to 64 bits so that the sum with the header size cannot wrap and match a short file
    // by accident.
    const std::uint64_t dataSize = sys::getLE32(p + 16);
    const std::uint64_t pictureSize = sys::getLE32(p + 20);
    // The number inside must agree with the one in the file name, so a renamed file is not taken
    // for another format.
    if (e.format != format || kHeaderSize + dataSize + pictureSize != bytes.size()) return std::nullopt;
    const std::string_view data = bytes.substr(kHeaderSize, dataSize);
    const std::string_view picture = bytes.substr(kHeaderSize + dataSize);
    if (fnv1a(picture, fnv1a(data, fnv1a(bytes.substr(0, 24)))) != sys::getLE32(p + 24)) return std::nullopt;
    e.data.assign(data);
    e.picture.assign(picture);
    return e;
}

std::optional<Entry> readEntry(const fs::path& folder, unsigned format) {
    const auto bytes = readSmallFile(formatFile(folder, format));
    if (!bytes) return std::nullopt;
    return decodeEntry(*bytes, format);
}

// Every sound format in the store, in the order they were put.
std::vector<Entry> readEntries(const fs::path& folder) {
    std::vector<sys::FolderEntry> names;
    std::vector<Entry> out;
    if (sys::listFolder(folder, names) != 0) return out;
    for (const auto& name : names) {
        unsigned format = 0;
        // "format.13" gives 13; a name with anything after the digits, such as "format.13.tmp", is
        // skipped.
        if (name.name.rfind("format.", 0) != 0 || !parseNumber(std::string_view(name.name).substr(7), format)) continue;
        if (format == 0 || format > kLastRegisteredFormat) continue;
        if (auto e = readEntry(folder, format)) out.push_back(std::move(*e));
    }
    // The folder lists names in no useful order, so the sequence decides, and the format number
    // settles ties.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.format < b.format;
    });
    return out;
}

// A missing or malformed file counts as 0, so numbering starts again at 1.
std::uint32_t readSequence(const fs::path& folder) {
    const auto text = readSmallFile(folder / "sequence");
    std::uint32_t n = 0;
    if (!text || !parseNumber(std::string_view(*text).substr(0, text->find('\n')), n)) return 0;
    return n;
}
// Reads, adds one and writes back, so callers hold the store's lock; otherwise two processes could
// take the same number. After 4294967295 the sum wraps to 0, which is skipped because readSequence
// uses it for "no number".
std::uint32_t nextSequence(const fs::path& folder) {
    std::uint32_t n = readSequence(folder) + 1;
    if (n == 0) n = 1;
    writeFile(folder / "sequence", std::to_string(n) + "\n");
    return n;
}

// Holder file: "pid start-time owner". The start time tells a live holder from a new
// process that was given a dead holder's number.
std::optional<std::uint64_t> processStartTime(pid_t pid, bool& zombie) {
    zombie = false;
    const auto stat = readSmallFile("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return std::nullopt;
    // The command name stands in parentheses and may itself hold spaces or ")", so counting starts
    // after the last one.
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    // Counted from there, field 0 is the process state and field 19 the start time in clock ticks
    // since boot, the 22nd field of the whole line.
    for (int i = 0; i < 20 && fields >> field; ++i) {
        if (i == 0) zombie = field == "Z" || field == "X";
        if (i == 19) {
            std::uint64_t start = 0;
            if (parseNumber(std::string_view(field), start)) return start;
        }
    }
    return std::nullopt;
}

struct Holder {
    pid_t pid = 0;
    std::uint64_t start = 0;
    HWND owner = 0;
};
std::optional<Holder> readHolder(const fs::path& folder) {
    const auto text = readSmallFile(folder / "holder");
    if (!text) return std::nullopt;
    std::istringstream in(*text);
    long long pid = 0;
    Holder h;
    // The range is checked on the wide type before narrowing to pid_t. Zero and negative numbers
    // must not reach kill, where they stand for process groups.
    if (!(in >> pid >> h.start >> h.owner) || pid <= 0 || pid > 0x3fffffff) return std::nullopt;
    h.pid = static_cast<pid_t>(pid);
    return h;
}
// Signal 0 sends nothing and just tests whether the process exists; EPERM means that it does,
// under another user. A zombie counts as dead since it will never close the clipboard. When the
// start time cannot be read, existence alone decides, so a live holder is not pushed aside.
bool holderAlive(const Holder& h) {
    if (::kill(h.pid, 0) != 0 && errno != EPERM) return false;
    bool zombie = false;
    const auto start = processStartTime(h.pid, zombie);
    if (zombie) return false;
    return !start || *start == h.start;
}

// The system clipboard: Qt's, only with a real display on the application's thread.
class QtClipboard final : public SystemClipboard {
public:
    // Formats that are not on offer stay unset, which contentHash tells apart from formats that
    // are present but empty.
    SystemClipboardContent read() override {
        SystemClipboardContent c;
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (!mime) return c;
        if (mime->hasText()) c.text = mime->text().toStdString();
        if (mime->hasFormat(kMetafileMimeType)) c.metafile = mime->data(kMetafileMimeType).toStdString();
        if (mime->hasFormat("image/png")) c.png = mime->data("image/png").toStdString();
        if (mime->hasFormat(kWmfMimeType)) c.wmf = mime->data(kWmfMimeType).toStdString();
        return c;
    }
    void write(const SystemClipboardContent& c) override {
        auto* mime = new QMimeData;
        // The size is passed along so that zero bytes inside metafiles and pictures survive.
        auto bytes = [](const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); };
        if (c.text) mime->setText(QString::fromUtf8(bytes(*c.text)));
        if (c.metafile) mime->setData(kMetafileMimeType, bytes(*c.metafile));
        if (c.png) mime->setData("image/png", bytes(*c.png));
        if (c.wmf) mime->setData(kWmfMimeType, bytes(*c.wmf));
        // The clipboard takes ownership of mime, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
    }
};

// A clipboard set for tests comes first. Null means that there is none to use: no GUI application,
// a thread other than the application's, or a platform without a display. Callers then work with
// the store alone.
SystemClipboard* systemClipboard(State& s) {
    if (s.system) return s.system;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    const QString name = QGuiApplication::platformName();
    if (name == "offscreen" || name == "minimal") return nullptr;
    static QtClipboard qt;
    return &qt;
}

// Each part adds a flag for its presence and then its length, so content cannot move from one
// format to the next and keep the same hash input. With just the text "a", the bytes hashed are
// "1", "1:", "a", "0", "0", "0".
std::string contentHash(const SystemClipboardContent& c) {
    std::uint32_t h = 2166136261u;
    for (const auto* part : {&c.text, &c.metafile, &c.png, &c.wmf}) {
        h = fnv1a(*part ? "1" : "0", h);
        if (*part) h = fnv1a(**part, fnv1a(std::to_string((*part)->size()) + ":", h));
    }
    return std::to_string(h);
}
bool isEmpty(const SystemClipboardContent& c) { return !c.text && !c.metafile && !c.png && !c.wmf; }

// A metafile picture (mapping mode, extents, the metafile's bytes) as a Windows metafile file:
// with the placeable header when the extents fit its bounds, so that they come back.
constexpr std::size_t kPictRecord = 12;
constexpr std::size_t kPlaceableSize = 22;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
std::optional<std::string> pictureAsWmf(const std::string& pict) {
    // The record is the mapping mode at 0 and the extents at 4 and 8, four bytes each; with
    // nothing after it there is no metafile.
    if (pict.size() <= kPictRecord) return std::nullopt;
    const auto* at = reinterpret_cast<const std::uint8_t*>(pict.data());
    const auto x = static_cast<std::int32_t>(sys::getLE32(at + 4)), y = static_cast<std::int32_t>(sys::getLE32(at + 8));
    std::string body = pict.substr(kPictRecord);
    // The header's bounds are signed 16-bit fields. Other extents cannot be expressed there, so
    // the metafile goes out bare.
    if (x <= 0 || y <= 0 || x > 32767 || y > 32767) return body;
    std::uint8_t h[kPlaceableSize] = {};
    sys::putLE32(h, kPlaceableKey);
    // Left and top at 6 and 8 stay 0, which makes right and bottom equal to the extents.
    sys::putLE16(h + 10, static_cast<std::uint16_t>(x));
    sys::putLE16(h + 12, static_cast<std::uint16_t>(y));
    // Units per inch: 25.4 mm is 2540 hundredths of a millimetre.
    sys::putLE16(h + 14, 2540);  // the extents are 0.01 mm
    std::uint16_t sum = 0;
    // The checksum is the exclusive or of the ten 16-bit words before it.
    for (std::size_t i = 0; i < 20; i += 2) sum ^= sys::getLE16(h + i);
    sys::putLE16(h + 20, sum);
    return std::string(reinterpret_cast<const char*>(h), kPlaceableSize) + body;
}
// A Windows metafile file as a picture: anisotropic, its extents the placeable header's
// bounds (0 without one).
std::string wmfAsPicture(const std::string& file) {
    std::int32_t x = 0, y = 0;
    std::size_t skip = 0;
    const auto* at = reinterpret_cast<const std::uint8_t*>(file.data());
    if (file.size() >= kPlaceableSize && sys::getLE32(at) == kPlaceableKey) {
        // Read as signed, since bounds may lie left of or above the origin: from -100 to 200 is a
        // width of 300. The subtraction is done in int and cannot overflow.
        const auto s16 = [&](std::size_t i) { return static_cast<std::int16_t>(sys::getLE16(at + i)); };
        x = std::abs(s16(10) - s16(6));
        y = std::abs(s16(12) - s16(8));
        skip = kPlaceableSize;
    }
    std::string out(kPictRecord, '\0');
    auto* o = reinterpret_cast<std::uint8_t*>(out.data());
    sys::putLE32(o, 8);  // MM_ANISOTROPIC
    sys::putLE32(o + 4, static_cast<std::uint32_t>(x));
    sys::putLE32(o + 8, static_cast<std::uint32_t>(y));
    return out + file.substr(skip);
}

// Every format file goes, sound or not.
void removeFormats(const fs::path& folder) {
    std::vector<sys::FolderEntry> names;
    if (sys::listFolder(folder, names) == 0)
        for (const auto& n : names)
            if (n.name.rfind("format.", 0) == 0) sys::removeFile(folder / n.name);
}

bool putEntry(const fs::path& folder, unsigned format, std::string data, std::string picture) {
    // Takes a new sequence number even when the format is already there, so a format put again
    // moves to the end of the order. Callers hold the store's lock.
    Entry e{format, nextSequence(folder), std::move(data), std::move(picture)};
    return writeFile(formatFile(folder, format), encodeEntry(e));
}

std::string terminatedText(std::string_view bytes) {
    // Cuts at the first zero byte and adds one back: "ab", zero, "cd" becomes "ab" and a zero.
    // Text without a zero byte is kept whole.
    std::string text(bytes.substr(0, bytes.find('\0')));
    text.push_back('\0');
    return text;
}

// What another program put on the system clipboard since we last saw it replaces the store.
void importIfNewer(SystemClipboard& system, const fs::path& folder) {
    const SystemClipboardContent c = system.read();
    const std::string hash = contentHash(c);
    const auto seen = readSmallFile(folder / "system");
    // Unchanged content leaves the store alone, including formats that the system clipboard does
    // not carry.
    if (seen && *seen == hash) return;
    // On the first look, an empty system clipboard is no reason to discard what the store holds;
    // its hash is just remembered.
    if (!seen && isEmpty(c)) {
        writeFile(folder / "system", hash);
        return;
    }
    removeFormats(folder);
    // Advances the number even if nothing is imported below, so that a clipboard emptied elsewhere
    // also shows as a change.
    nextSequence(folder);
    if (c.text) putEntry(folder, CF_TEXT, terminatedText(*c.text), {});
    if (c.metafile) putEntry(folder, CF_ENHMETAFILE, *c.metafile, c.png.value_or(std::string{}));
    if (c.wmf) putEntry(folder, CF_METAFILEPICT, wmfAsPicture(*c.wmf), {});
    // Written last: if the import is cut short, the old hash remains and the next open imports
    // again.
    writeFile(folder / "system", hash);
}

// A packed bitmap as a PNG: the bitmap file header put before it for Qt's reader; nothing
// for bytes that are no bitmap.
std::optional<std::string> dibAsPng(const std::string& dib) {
    // The fields read below reach up to byte 36, within the 40 bytes of the smallest header
    // accepted.
    if (dib.size() < 40) return std::nullopt;
    const auto* at = reinterpret_cast<const std::uint8_t*>(dib.data());
    const std::uint32_t header = sys::getLE32(at), bits = sys::getLE16(at + 14), used = sys::getLE32(at + 32);
    // A count of 0 means the full palette for up to 8 bits per pixel and no palette above that.
    // With 8 bits and a 40-byte header, the pixels start at 14 + 40 + 256 * 4 = 1078.
    const std::uint64_t colours = used ? used : (bits <= 8 ? (1u << bits) : 0);
    const std::uint64_t offset = 14 + std::uint64_t{header} + colours * 4;
    // The offset counts the 14-byte file header that dib does not yet have, hence the 14 added to
    // its size.
    if (header < 40 || offset > dib.size() + 14) return std::nullopt;
    std::string file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    sys::putLE32(reinterpret_cast<std::uint8_t*>(file.data()) + 2, static_cast<std::uint32_t>(dib.size() + 14));
    sys::putLE32(reinterpret_cast<std::uint8_t*>(file.data()) + 10, static_cast<std::uint32_t>(offset));
    file += dib;
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size()), "BMP"))
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return png.toStdString();
}

// Builds the desktop's view of the store. The PNG stored with an enhanced metafile has precedence;
// a bitmap is converted when there is no such metafile. An emptied store writes empty content,
// which clears the system clipboard too.
void mirror(SystemClipboard& system, const fs::path& folder) {
    SystemClipboardContent c;
    if (auto text = readEntry(folder, CF_TEXT)) c.text = text->data.substr(0, text->data.find('\0'));
    if (auto mf = readEntry(folder, CF_ENHMETAFILE)) {
        c.metafile = mf->data;
        if (!mf->picture.empty()) c.png = mf->picture;
    } else if (auto dib = readEntry(folder, CF_DIB)) {
        // A bitmap goes to the desktop as a picture.
        c.png = dibAsPng(dib->data);
    }
    auto pict = readEntry(folder, CF_METAFILEPICT);
    if (!pict) pict = readEntry(folder, CF_DSPMETAFILEPICT);
    if (pict) c.wmf = pictureAsWmf(pict->data);
    system.write(c);
    // Hashes what the system gives back and not what was written, because the two may differ. A
    // hash that did not match would make the next open take our own content for another program's
    // and replace the store with it.
    writeFile(folder / "system", contentHash(system.read()));
}

bool validFormat(unsigned format) { return format != 0 && format <= kLastRegisteredFormat; }
// A format whose file the store would pass over is refused rather than lost after a "yes".
bool fitsStore(std::size_t dataSize, std::size_t pictureSize) {
    // The first test ensures that the subtraction in the second cannot wrap below zero, and no sum
    // is formed that could overflow.
    return dataSize <= kLargestFile - kHeaderSize && pictureSize <= kLargestFile - kHeaderSize - dataSize;
}

// Registered names: "number<TAB>name" lines; lines that do not parse are passed over.
std::vector<std::pair<unsigned, std::string>> readRegistered(const fs::path& folder) {
    std::vector<std::pair<unsigned, std::string>> out;
    const auto text = readSmallFile(folder / "formats");
    if (!text) return out;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        unsigned n = 0;
        if (tab == std::string::npos || !parseNumber(std::string_view(line).substr(0, tab), n)) continue;
        // Numbers outside the registered range and empty names are dropped, so a damaged line
        // cannot rename a predefined format.
        if (n < kFirstRegisteredFormat || n > kLastRegisteredFormat || tab + 1 == line.size()) continue;
        out.emplace_back(n, line.substr(tab + 1));
    }
    return out;
}

// Runs change(state, folder) with the clipboard open here and the store locked. Closing
// goes on without the lock: a clipboard that cannot be closed would be held for good.
template <class Change>
bool whileOpen(Change change, bool closing = false) {
    State& s = state();
    std::lock_guard hold(s.mutex);
    // Checked under the mutex, so another thread cannot close the clipboard between this test and
    // the change. Both locks are held until change returns.
    if (!openHere(s)) return false;
    const fs::path folder = storeFolder();
    sys::ExclusiveLock guard(folder / "guard", true);
    if (!guard.locked() && !closing) return false;
    return change(s, folder);
}

bool setEntry(unsigned format, std::string data, std::string picture) {
    if (!validFormat(format)) return false;
    return whileOpen([&](State& s, const fs::path& folder) {
        if (!putEntry(folder, format, std::move(data), std::move(picture))) return false;
        // Set after the write succeeded, so a failed put alone does not cause a mirror on closing.
        s.changed = true;
        return true;
    });
}

// Reading needs the clipboard open in this process but not the store's lock; decodeEntry turns
// down a file that is not whole.
std::optional<Entry> openEntry(unsigned format) {
    State& s = state();
    std::lock_guard hold(s.mutex);
    if (!openHere(s) || !validFormat(format)) return std::nullopt;
    return readEntry(storeFolder(), format);
}

}  // namespace

bool OpenClipboard(HWND owner) {
    State& s = state();
    std::lock_guard hold(s.mutex);
    // Opening again succeeds for the same owner and fails for another. Opens are not counted, so a
    // single close ends them all.
    if (openHere(s)) return s.owner == owner;
    const fs::path folder = storeFolder();
    sys::ExclusiveLock guard(folder / "guard", true);
    if (!guard.locked()) return false;
    // A record with our own number, though we do not have it open, is left over and gets
    // overwritten, as does that of a dead holder.
    if (const auto h = readHolder(folder); h && h->pid != ::getpid() && holderAlive(*h)) return false;
    bool zombie = false;
    const std::uint64_t start = processStartTime(::getpid(), zombie).value_or(0);
    if (!writeFile(folder / "holder", std::to_string(::getpid()) + " " + std::to_string(start) + " " +
                                          std::to_string(owner) + "\n"))
        return false;
    // The state changes once the holder file is written, so a failed open leaves this process
    // without the clipboard.
    s.openPid = ::getpid();
    s.owner = owner;
    s.changed = false;
    if (SystemClipboard* system = systemClipboard(s)) importIfNewer(*system, folder);
    return true;
}

bool CloseClipboard() {
    return whileOpen([](State& s, const fs::path& folder) {
        // Without a change there is nothing to mirror, and writing would needlessly replace what
        // the system clipboard holds.
        if (SystemClipboard* system = systemClipboard(s); system && s.changed) mirror(*system, folder);
        // The record is removed only while it names this process, so that a holder who has since
        // taken over keeps it.
        if (const auto h = readHolder(folder); h && h->pid == ::getpid()) sys::removeFile(folder / "holder");
        s.openPid = 0;
        s.owner = 0;
        s.changed = false;
        return true;
    }, true);
}

bool EmptyClipboard() {
    return whileOpen([](State& s, const fs::path& folder) {
        removeFormats(folder);
        // Gives the emptied clipboard a number of its own, since no format is put that would
        // advance it.
        nextSequence(folder);
        s.changed = true;
        return true;
    });
}

bool SetClipboardData(unsigned format, std::string_view bytes) {
    const bool text = format == CF_TEXT;
    // Cut before measuring, so that bytes after the terminator do not count; the 1 added below is
    // the terminator that terminatedText puts back.
    if (text) bytes = bytes.substr(0, bytes.find('\0'));
    if (!fitsStore(bytes.size() + (text ? 1 : 0), 0)) return false;
    return setEntry(format, text ? terminatedText(bytes) : std::string(bytes), {});
}

bool SetClipboardMetafile(std::string_view metafile, std::string_view png) {
    if (!fitsStore(metafile.size(), png.size())) return false;
    return setEntry(CF_ENHMETAFILE, std::string(metafile), std::string(png));
}

// Text comes back with its closing zero byte, which Clipboard::text strips.
std::optional<std::string> GetClipboardData(unsigned format) {
    auto e = openEntry(format);
    if (!e) return std::nullopt;
    return std::move(e->data);
}

std::optional<std::string> GetClipboardMetafilePicture() {
    auto e = openEntry(CF_ENHMETAFILE);
    if (!e || e->picture.empty()) return std::nullopt;
    return std::move(e->picture);
}

bool IsClipboardFormatAvailable(unsigned format) {
    // Works without opening the clipboard. The file is decoded in full, so a damaged one counts as
    // not available.
    return validFormat(format) && readEntry(storeFolder(), format).has_value();
}

std::uint32_t GetClipboardSequenceNumber() { return readSequence(storeFolder()); }

unsigned RegisterClipboardFormat(std::string_view name) {
    // Control characters are refused because tabs and line ends separate the fields and lines of
    // the "formats" file.
    if (name.empty() || std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
        return 0;
    const fs::path folder = storeFolder();
    sys::ExclusiveLock guard(folder / "guard", true);
    if (!guard.locked()) return 0;  // two processes could hand out one number twice
    const auto known = readRegistered(folder);
    unsigned next = kFirstRegisteredFormat;
    for (const auto& [n, text] : known) {
        // Names match without regard to case, so programs that register the same name share its
        // number.
        if (sys::equalsNoCase(text, name)) return n;
        // One above the highest number in use, so gaps are not filled: with 5 and 7 above the
        // first number taken, the next is 8 above it.
        next = std::max(next, n + 1);
    }
    if (next > kLastRegisteredFormat) return 0;
    std::string text;
    for (const auto& [n, known_name] : known) text += std::to_string(n) + "\t" + known_name + "\n";
    text += std::to_string(next) + "\t" + std::string(name) + "\n";
    // A number that could not be recorded is not handed out, as another process might be given it
    // for a different name.
    return writeFile(folder / "formats", text) ? next : 0;
}

// Predefined formats have no entry in the file, so they give an empty name just as unknown numbers
// do.
std::string GetClipboardFormatName(unsigned format) {
    for (const auto& [n, name] : readRegistered(storeFolder()))
        if (n == format) return name;
    return {};
}

// Start with 0 and pass back each result to get the next, in the order the formats were put; 0
// ends the walk, as does a format that is no longer there. The store is read anew on each call, so
// putting a format again during the walk moves it to the end.
unsigned EnumClipboardFormats(unsigned format) {
    State& s = state();
    std::lock_guard hold(s.mutex);
    if (!openHere(s)) return 0;
    const auto entries = readEntries(storeFolder());
    auto it = entries.begin();
    if (format != 0) {
        it = std::find_if(entries.begin(), entries.end(), [format](const Entry& e) { return e.format == format; });
        if (it == entries.end()) return 0;
        ++it;
    }
    return it == entries.end() ? 0 : it->format;
}

int CountClipboardFormats() { return static_cast<int>(readEntries(storeFolder()).size()); }

std::optional<Clipboard> Clipboard::open(HWND owner) {
    if (!OpenClipboard(owner)) return std::nullopt;
    return Clipboard();
}

Clipboard::~Clipboard() {
    // Without open_ there is nothing to give up, and closing could end a hold that belongs to
    // someone else in this process.
    if (open_) CloseClipboard();
}

std::string Clipboard::text() const {
    auto bytes = get(CF_TEXT);
    // No text and empty text look the same to the caller.
    if (!bytes) return {};
    return bytes->substr(0, bytes->find('\0'));
}

void setSystemClipboardForTests(SystemClipboard* clipboard) {
    State& s = state();
    std::lock_guard hold(s.mutex);
    // The pointer is kept, not owned, so the object must live as long as it is set. Null brings
    // back the choice of Qt's clipboard.
    s.system = clipboard;
}

}  // namespace platform::win
