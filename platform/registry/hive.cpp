/*
 * Converts a tree of registry keys and values to a line-based text form and back, and keeps one
 * such tree in step with its file on disk. Writing walks the tree recursively and picks a readable
 * type tag where the bytes allow it; reading goes line by line and collects problems instead of
 * giving up. HiveFile ties the two together: refresh rereads the file when its stat data has
 * changed, and save writes the whole tree back. What refresh learns (readable, damaged, present)
 * decides what save may do, so refresh comes first. Neither of them takes the FileLock; that is a
 * separate step.
 */
#include "platform/registry/hive.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/sys/atomicfile.h"
#include "platform/sys/sys.h"

namespace platform::registry::detail {

namespace {

// Takes an unsigned char because a plain char may be signed, and then bytes from 0x80 up would be
// negative and pass as less than 0x20.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void appendHexByte(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789abcdef";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// Accepts both cases, although appendHexByte writes lower case, so a hive edited by hand still
// reads. Anything else gives -1.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at the start of text, 0 when there is none.
std::size_t utf8Length(std::string_view text) {
    // The first byte is read before any length check, so text must not be empty.
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = b(0);
    std::size_t n;
    // The narrower bounds keep out what the general pattern would let in: after E0 a second byte
    // below A0 is an overlong form, after ED one above 9F is a surrogate, after F0 one below 90 is
    // overlong, and after F4 one above 8F lies beyond U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    // The size is tested first, so neither b(1) nor the loop below reads past the end of a
    // sequence that was cut short.
    if (text.size() < n || b(1) < lo || b(1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

// Quoted text: backslash escapes for the quote, the backslash and control characters; bytes
// that are not well-formed UTF-8 as \xHH, so the file stays valid UTF-8.
void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // How many input bytes this round consumes; utf8Length may set it to 0 to mark a malformed
        // sequence.
        std::size_t n = 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c >= 0x80) n = utf8Length(text.substr(i));
            // Just the one bad byte is escaped and the scan resumes at the next. For C3 28,
            // utf8Length gives 0, so \xc3 is written and 28 then goes out as a plain "(".
            if (isControl(c) || n == 0) {
                out += "\\x";
                appendHexByte(out, c);
                n = 1;
            } else {
                out.append(text.substr(i, n));
            }
        }
        i += n;
    }
    out += '"';
}

// No data writes nothing at all, which hexBytes reads back as an empty vector.
void appendHex(std::string& out, const std::vector<BYTE>& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i) out += ',';
        appendHexByte(out, data[i]);
    }
}

std::string_view asText(const std::vector<BYTE>& data) {
    return {reinterpret_cast<const char*>(data.data()), data.size()};
}

// The items of a string list whose bytes are exactly their text form: each item non-empty and
// ended by a zero, one more zero after the last ("\0\0" for no item).
std::optional<std::vector<std::string_view>> listItems(const std::vector<BYTE>& data) {
    std::string_view all = asText(data);
    if (all.size() < 2 || all.substr(all.size() - 2) != std::string_view("\0\0", 2)) return std::nullopt;
    std::vector<std::string_view> items;
    if (all.size() == 2) return items;
    // For the bytes a 0 b 0 0 this leaves a 0 b, which splits at its one zero into two items.
    all.remove_suffix(2);  // the last item's zero and the list's
    for (std::size_t start = 0;;) {
        const auto end = all.find('\0', start);
        const auto item = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty item means a zero in a place the text form can't express, such as three zeros
        // alone. The caller then writes the raw bytes instead.
        if (item.empty()) return std::nullopt;
        items.push_back(item);
        if (end == std::string_view::npos) return items;
        start = end + 1;
    }
}

// A readable tag is used when parseValue would rebuild exactly the same bytes from it. Everything
// else breaks out of the switch to the hex form, so odd data survives a save and a reload
// unchanged.
void appendValue(std::string& out, const Value& v) {
    if (v.name.empty()) out += '@';
    else appendQuoted(out, v.name);
    out += '=';
    const std::string_view text = asText(v.data);
    switch (v.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        // The first zero must also be the last byte. The empty test is needed: with no data, find
        // gives npos and size() - 1 wraps round to the same number, so the two would compare
        // equal.
        if (!text.empty() && text.find('\0') == text.size() - 1) {
            out += v.type == REG_SZ ? "sz:" : "expand_sz:";
            appendQuoted(out, text.substr(0, text.size() - 1));
            return;
        }
        break;
    case REG_MULTI_SZ:
        if (auto items = listItems(v.data)) {
            out += "multi_sz:";
            for (std::size_t i = 0; i < items->size(); ++i) {
                if (i) out += ',';
                appendQuoted(out, (*items)[i]);
            }
            return;
        }
        break;
    case REG_DWORD:
        if (v.data.size() == 4) {
            out += "dword:";
            // The bytes are stored lowest first and written highest first, so 2a 01 00 00 becomes
            // 0000012a.
            for (int i = 3; i >= 0; --i) appendHexByte(out, v.data[i]);
            return;
        }
        break;
    case REG_BINARY:
        out += "binary:";
        appendHex(out, v.data);
        return;
    }
    // Reached by types without a tag and by known types whose bytes don't fit theirs, such as a
    // REG_DWORD of three bytes. The type number is written in decimal, as parseValue reads it.
    out += "hex(" + std::to_string(v.type) + "):";
    appendHex(out, v.data);
}

// One path buffer serves the whole recursion. On entry it holds this node's own path, and each
// call leaves it as it found it.
void appendKey(std::string& out, const Node& node, std::string& path) {
    // The root gets its "[]" line only when it has values. Any other key gets a line even when
    // empty, or a key without values and children would be lost on reload.
    if (!path.empty() || !node.values.empty()) {
        out += '[';
        out += path;
        out += "]\n";
        // Values go out before the child keys, because a value line belongs to the nearest key
        // line above it.
        for (const auto& [folded, value] : node.values) {
            appendValue(out, value);
            out += '\n';
        }
    }
    for (const auto& [folded, child] : node.children) {
        const auto length = path.size();
        if (!path.empty()) path += '\\';
        // The name as it was given is written, not the folded form the map is keyed by.
        path += child->name;
        appendKey(out, *child, path);
        path.resize(length);
    }
}

// Reading one line of the text form; each failure says why.
class LineReader {
public:
    // Keeps a view, not a copy, so the line's text must outlive the reader.
    explicit LineReader(std::string_view line) : s_(line) {}

    bool atEnd() const { return pos_ == s_.size(); }
    bool take(char c) {
        if (pos_ < s_.size() && s_[pos_] == c) return ++pos_, true;
        return false;
    }
    void skipSpaces() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    std::string_view rest() {
        auto word = s_.substr(pos_);
        pos_ = s_.size();
        return word;
    }
    // Stops in front of c and leaves it unread. When c is missing the position does not move and
    // the result is empty, so the caller's take(c) is what tells the two cases apart.
    std::string_view until(char c) {
        const auto end = s_.find(c, pos_);
        if (end == std::string_view::npos) return {};
        auto word = s_.substr(pos_, end - pos_);
        pos_ = end;
        return word;
    }

    // A quoted text with its escapes.
    std::optional<std::string> quoted(std::string& error) {
        // The comma expression sets error and yields nullopt in one return; error is left alone on
        // success.
        if (!take('"')) return error = "a quoted text was expected", std::nullopt;
        std::string text;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return text;
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, so it ends up as an
            // unclosed text.
            if (pos_ == s_.size()) break;
            switch (const char e = s_[pos_++]) {
            case '"': case '\\': text += e; break;
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case 'x': {
                const auto byte = hexByte();
                if (!byte) return error = "\\x needs two hexadecimal digits", std::nullopt;
                // May produce a zero byte. Callers that can't hold one test for it afterwards.
                text += static_cast<char>(*byte);
                break;
            }
            default: return error = std::string("unknown escape \\") + e, std::nullopt;
            }
        }
        return error = "the quoted text is not closed", std::nullopt;
    }

    // Bytes as two hexadecimal digits each, separated by commas; possibly none.
    std::optional<std::vector<BYTE>> hexBytes(std::string& error) {
        std::vector<BYTE> bytes;
        skipSpaces();
        // Having no bytes is allowed only here, before the first one. After a comma another byte
        // must follow, so "01," is refused.
        if (atEnd()) return bytes;
        for (;;) {
            skipSpaces();
            const auto byte = hexByte();
            if (!byte) return error = "bytes are two hexadecimal digits each", std::nullopt;
            bytes.push_back(*byte);
            skipSpaces();
            if (atEnd()) return bytes;
            if (!take(',')) return error = "bytes are separated by commas", std::nullopt;
        }
    }

private:
    // Two hexadecimal digits, taken only when both are there.
    std::optional<BYTE> hexByte() {
        // Testing pos_ + 1 covers both reads. A failed attempt leaves the position where it was.
        const int hi = pos_ + 1 < s_.size() ? hexValue(s_[pos_]) : -1;
        const int lo = hi >= 0 ? hexValue(s_[pos_ + 1]) : -1;
        if (lo < 0) return std::nullopt;
        pos_ += 2;
        return static_cast<BYTE>(hi * 16 + lo);
    }

    std::string_view s_;
    // Stays within 0 to s_.size(); every step forward is preceded by a bounds check.
    std::size_t pos_ = 0;
};

// A value line: name, '=', type tag, ':', data.
std::optional<Value> parseValue(std::string_view line, std::string& error) {
    LineReader in(line);
    Value v;
    // '@' leaves v.name empty, which is how the default value is marked in the tree. That is why a
    // quoted empty name is refused below: it would be a second spelling of the same value.
    if (!in.take('@')) {
        auto name = in.quoted(error);
        if (!name) return std::nullopt;
        if (name->empty()) return error = "an empty value name (the default value is written @)", std::nullopt;
        if (name->find('\0') != std::string::npos || name->size() > maxValueName)
            return error = "the value name is not one the store can hold", std::nullopt;
        v.name = std::move(*name);
    }
    in.skipSpaces();
    if (!in.take('=')) return error = "'=' was expected after the value name", std::nullopt;
    in.skipSpaces();
    // The tag is everything up to the colon, spaces included, so "sz :" is an unknown type.
    const std::string tag(in.until(':'));
    if (!in.take(':')) return error = "a type and ':' were expected after '='", std::nullopt;
    in.skipSpaces();
    if (tag == "sz" || tag == "expand_sz") {
        auto text = in.quoted(error);
        if (!text) return std::nullopt;
        if (text->find('\0') != std::string::npos) return error = "a zero inside a string", std::nullopt;
        v.type = tag == "sz" ? REG_SZ : REG_EXPAND_SZ;
        v.data = bytesOf(*text);
        // The closing zero is not part of the text; appendValue cuts it off and it is put back
        // here.
        v.data.push_back(0);
    } else if (tag == "multi_sz") {
        v.type = REG_MULTI_SZ;
        bool first = true;
        while (!in.atEnd()) {
            // The comma is taken before an item, not after, so a trailing comma leads to a missing
            // quoted text and fails.
            if (!first && !in.take(',')) return error = "list items are separated by commas", std::nullopt;
            in.skipSpaces();
            auto item = in.quoted(error);
            if (!item) return std::nullopt;
            if (item->empty() || item->find('\0') != std::string::npos)
                return error = "a list item is empty or holds a zero", std::nullopt;
            v.data.insert(v.data.end(), item->begin(), item->end());
            v.data.push_back(0);
            in.skipSpaces();
            first = false;
        }
        // The list's own closing zero. Items a and b give a 0 b 0 0; an empty list has no item
        // zero to precede it, so it gets a second one to reach the two zeros listItems expects.
        v.data.push_back(0);
        if (first) v.data.push_back(0);
    } else if (tag == "dword") {
        const auto digits = in.rest();
        std::uint32_t n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n, 16);
        // from_chars stops quietly at the first character that is no hex digit, so "0x1" would
        // read as 0 without the end test. The length is tested too, since nine digits with leading
        // zeros would not overflow.
        if (ec != std::errc() || digits.empty() || digits.size() > 8 || end != digits.data() + digits.size())
            return error = "a dword is 1 to 8 hexadecimal digits", std::nullopt;
        v.type = REG_DWORD;
        v.data = dwordBytes(n);
    } else if (tag == "binary" || (tag.starts_with("hex(") && tag.ends_with(")"))) {
        if (tag == "binary") {
            v.type = REG_BINARY;
        } else {
            // The digits between "hex(" and ")". For "hex()" first equals last, which is refused
            // below.
            const char* first = tag.data() + 4;
            const char* last = tag.data() + tag.size() - 1;
            auto [end, ec] = std::from_chars(first, last, v.type);
            if (ec != std::errc() || end != last || first == last)
                return error = "the type in hex(...) is no 32-bit number", std::nullopt;
        }
        auto bytes = in.hexBytes(error);
        if (!bytes) return std::nullopt;
        v.data = std::move(*bytes);
    } else {
        return error = "unknown value type '" + tag + "'", std::nullopt;
    }
    // Catches leftovers such as a second word after a closing quote.
    in.skipSpaces();
    if (!in.atEnd()) return error = "unexpected text after the value", std::nullopt;
    return v;
}

// The keys of a bracketed path ("" is the hive's root).
std::optional<std::vector<std::string_view>> parseKeyPath(std::string_view path, std::string& error) {
    std::vector<std::string_view> names;
    if (path.empty()) return names;
    for (std::size_t start = 0;;) {
        const auto end = path.find_first_of("\\/", start);
        const auto name = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Either slash separates names. A leading, trailing or doubled separator produces an empty
        // name here and the whole path is refused.
        if (!validKeyName(name))
            return error = name.empty() ? "an empty key name in the path"
                                        : "a key name longer than 255 bytes or with a control character",
                   std::nullopt;
        // The names are views into path and are valid only as long as its text is.
        names.push_back(name);
        if (names.size() > maxDepth) return error = "the path is more than 512 keys deep", std::nullopt;
        if (end == std::string_view::npos) return names;
        start = end + 1;
    }
}

// A read-only file system counts as denied access; any other error becomes a general I/O failure.
int errnoResult(int err) {
    return err == EACCES || err == EPERM || err == EROFS ? ERROR_ACCESS_DENIED : ERROR_REGISTRY_IO_FAILED;
}

// The device and inode reveal a file that was swapped for another, the size and times one that was
// changed in place. The change time also catches a write after which the modification time was set
// back.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

// The limit counts bytes, not characters. Bytes from 0x80 up pass, so UTF-8 names do.
bool validKeyName(std::string_view name) {
    if (name.empty() || name.size() > maxKeyName) return false;
    for (const char c : name)
        if (isControl(static_cast<unsigned char>(c))) return false;
    return true;
}

// Expects a name that is already folded, unlike ensureChild, which folds it itself. The node stays
// owned by this one.
Node* Node::child(std::string_view foldedName) const {
    const auto it = children.find(std::string(foldedName));
    return it == children.end() ? nullptr : it->second.get();
}

// Names that fold alike share one node, and the spelling that came first is kept. made may be
// null; otherwise it tells whether the node is new.
Node& Node::ensureChild(std::string_view name, bool* made) {
    auto& slot = children[fold(name)];
    if (made) *made = !slot;
    if (!slot) {
        slot = std::make_unique<Node>();
        slot->name = std::string(name);
    }
    return *slot;
}

// Adds the closing zeros a string type needs and leaves other types alone. A REG_SZ of "ab" gets
// one zero, a REG_MULTI_SZ of "a" gets two, and empty data becomes one or two zeros respectively.
std::vector<BYTE> normalizeData(DWORD type, std::vector<BYTE> data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        if (data.empty() || data.back() != 0) data.push_back(0);
    } else if (type == REG_MULTI_SZ) {
        while (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0) data.push_back(0);
    }
    return data;
}

// Does not fail as a whole: a line that can't be read becomes an entry in problems, with its
// number counted from 1, and reading goes on.
ParsedHive parseHive(std::string_view text) {
    ParsedHive out;
    out.root = std::make_unique<Node>();
    Node* current = out.root.get();  // values before the first key line are the root's
    bool keyKnown = true;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline; the text is then used up, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;

        std::string error;
        if (line.front() == '[') {
            // Cleared before the path is read and set again only on success. Otherwise the values
            // under an unreadable key line would land in the key before it.
            keyKnown = false;
            if (line.back() != ']' || line.size() < 2) {
                error = "a key line ends with ']'";
            } else if (auto names = parseKeyPath(line.substr(1, line.size() - 2), error)) {
                // Paths start from the root, and missing parents are made on the way, so "[A\B]"
                // alone creates A as well. A key line that comes twice continues the same key.
                current = out.root.get();
                for (const auto name : *names) current = &current->ensureChild(name);
                keyKnown = true;
            }
        } else if (line.front() == '@' || line.front() == '"') {
            if (!keyKnown) {
                error = "the value's key line could not be read";
            } else if (auto value = parseValue(line, error)) {
                // fold can still read the name here, since std::move is only a cast and the value
                // is moved inside try_emplace. Names that fold alike count as the same value.
                auto [it, added] = current->values.try_emplace(fold(value->name), std::move(*value));
                if (!added) error = "the value is given twice; the first is kept";
            }
        } else {
            error = "not a key, a value or a comment";
        }
        if (!error.empty()) out.problems.push_back("line " + std::to_string(lineNumber) + ": " + error);
    }
    return out;
}

std::string formatHive(const Node& root, std::string_view hiveName) {
    // The heading lines start with ';', which parseHive skips as comments.
    std::string out = "; Registry hive ";
    out += hiveName;
    out += ": each key is its path in brackets, followed by its values, one a line\n"
           "; (@ is the key's default value).\n";
    std::string path;
    appendKey(out, root, path);
    return out;
}

// Reads nothing from disk; the tree is empty until refresh. root_ is given a node here and in
// reset, so save can rely on it.
HiveFile::HiveFile(std::string hiveName, fs::path file)
    : name_(std::move(hiveName)), file_(std::move(file)), root_(std::make_unique<Node>()) {}

HiveFile::~HiveFile() {
    if (fd_ >= 0) ::close(fd_);
}

// A file of its own, because save puts a new file in the hive's place and a lock on the old one
// would no longer cover it.
fs::path HiveFile::lockFile() const {
    auto p = file_;
    return p.replace_extension(".lock");
}

// refresh and save clear lastReport_ when they succeed, so trouble that returns after a recovery
// is reported again.
void HiveFile::report(const std::string& text) {
    if (text == lastReport_) return;  // the same trouble found again is not news
    lastReport_ = text;
    sys::debugOutput("registry: " + text + "\n");
}

// Goes back to knowing nothing about the file, which makes the next refresh read it. The old tree
// is destroyed, so pointers to its nodes are no longer valid. lastReport_ is kept, or a lasting
// error would be reported on each refresh.
void HiveFile::reset() {
    root_ = std::make_unique<Node>();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    known_ = false;
    present_ = false;
    readable_ = true;
    damaged_ = false;
}

void HiveFile::forget() { reset(); }

void HiveFile::refresh() {
    // reset sets readable_ to true, so it has to run before the flag is cleared. known_ stays
    // false, and the next refresh tries again.
    const auto unreadable = [&](int err) {
        reset();
        readable_ = false;
        report(file_.string() + " cannot be read (" + std::strerror(err) + "); nothing will be written over it");
    };
    struct stat st {};
    if (::stat(file_.c_str(), &st) != 0) {
        const int err = errno;
        // A missing file, or a path that runs through something that is no folder, is simply an
        // empty hive. Other errors may hide a hive that exists.
        if (err != ENOENT && err != ENOTDIR) return unreadable(err);
        // Still absent, as before: the tree in memory and pointers into it are left alone.
        if (known_ && !present_) return;
        reset();
        known_ = true;
        lastReport_.clear();
        return;
    }
    if (known_ && present_ && sameFile(st, stamp_)) return;

    reset();
    std::string text;
    int fd = -1;
    if (const int err = sys::readWholeFile(file_, text, &fd, &st)) return unreadable(err);
    auto parsed = parseHive(text);
    root_ = std::move(parsed.root);
    // Kept open so that the file's inode number can't be given to a new file while stamp_ refers
    // to it; sameFile depends on that.
    fd_ = fd;
    stamp_ = st;
    known_ = true;
    present_ = true;
    // The tree is used with the lines that could be read; the flag makes save keep the old file
    // first.
    damaged_ = !parsed.problems.empty();
    lastReport_.clear();
    for (const auto& problem : parsed.problems)
        sys::debugOutput("registry: " + file_.string() + ", " + problem + "; the line is skipped\n");
}

LONG HiveFile::save() {
    // After a failed read the tree is empty, and writing it would wipe out a hive that may be
    // intact.
    if (!readable_) return ERROR_ACCESS_DENIED;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // A hive reached through a symbolic link is written where the link points; the link stays.
    const fs::path target = sys::linkedFile(file_);
    if (damaged_ && present_) {
        // The lines that could not be read stay on disk, in a copy the rewrite does not touch.
        const auto stem = target.parent_path() / target.stem();
        fs::path kept;
        // Counts up to the first free name: if user.damaged-1.txt exists, the copy becomes
        // user.damaged-2.txt. Earlier copies are not overwritten, since both link and copy_file
        // refuse an existing name.
        for (int n = 1;; ++n) {
            kept = stem.string() + ".damaged-" + std::to_string(n) + ".txt";
            // A hard link gives the old contents a second name, which stays when the hive's own
            // name goes to the new file. Where linking fails for another reason, a real copy is
            // tried.
            if (::link(target.c_str(), kept.c_str()) == 0) break;
            if (errno == EEXIST) continue;
            if (fs::copy_file(target, kept, fs::copy_options::none, ec)) break;
            if (ec == std::errc::file_exists) continue;
            report("cannot keep a copy of the damaged " + file_.string() + " as " + kept.string() + " (" +
                   ec.message() + ")");
            // Leaves before anything is written, so the unreadable lines are still in the hive
            // file.
            return errnoResult(ec.value());
        }
        sys::debugOutput("registry: " + file_.string() + " had lines that could not be read; the file as it was is kept as " +
                         kept.string() + "\n");
    }
    std::string why;
    int fd = -1;  // the version written, kept open as the one last read
    // On failure the tree, stamp_ and damaged_ stay as they were, so the changes are still in
    // memory for another save.
    if (const int err = sys::replaceFileAtomically(target, formatHive(*root_, name_), &why, &fd)) {
        report(why);
        return errnoResult(err);
    }

    // Stamps the file just written, so the next refresh finds it unchanged and keeps this tree
    // instead of reading it again.
    struct stat st {};
    ::fstat(fd, &st);
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    stamp_ = st;
    known_ = true;
    present_ = true;
    // The new file was written from the tree and has no unreadable lines, so the next save makes
    // no further copy.
    damaged_ = false;
    lastReport_.clear();
    return ERROR_SUCCESS;
}

// The folder is made first, since the lock may be wanted before any hive has been saved there. The
// lock is held in a member and so outlasts this call.
LONG FileLock::acquire(const fs::path& lockFile) {
    std::error_code ec;
    fs::create_directories(lockFile.parent_path(), ec);
    lock_ = sys::ExclusiveLock(lockFile, true);
    if (lock_.locked()) return ERROR_SUCCESS;
    sys::debugOutput("registry: " + lock_.error() + "\n");
    return errnoResult(lock_.errorCode());
}

}  // namespace platform::registry::detail
