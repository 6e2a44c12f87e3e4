// Attribute and property maps (see ATTRMAP.h).
#include "core/storage/ATTRMAP.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

#include "core/objects/PROPERTY.h"
#include "core/storage/BLKFILE.h"
#include "core/view/COREAPP.h"
#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"

namespace {

// Owns all loaded maps; being set also marks loading as done. g_pLastMap points into it, so the
// two must be cleared together.
std::unique_ptr<clsAttributeMapSet> g_pMapSet;
// The map the last lookup used; tried first by the next one.
clsAttributeMap* g_pLastMap = nullptr;

constexpr const char* DEFAULT_SECTION = "Mappings";
// The key whose file is the property map; the other keys in the section name attribute maps.
constexpr const char* PROPERTIES_KEY = "Properties";

// Changes A to Z only and ignores the locale, so the order of map entries cannot shift with it.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole decimal text as a 32-bit number; false for anything else.
bool ParseNumber(std::string_view text, int base, std::int64_t low, std::int64_t high, std::int64_t* out) {
    // strtoll would consume all of an empty text and give 0, which the checks below would accept.
    if (text.empty()) return false;
    // A view need not end in a null character, which strtoll requires.
    const std::string copy(text);
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(copy.c_str(), &end, base);
    // The end pointer must reach the end of the copy: "12x" stops after two of three characters
    // and is refused. errno catches values too large for long long, and the bounds catch the rest,
    // such as -1 for a style ID.
    if (errno != 0 || end != copy.c_str() + copy.size() || value < low || value > high) return false;
    *out = value;
    return true;
}

// Calls back with each whole line of the file, however long; false when the file does not
// open. A read failure ends the file: the lines before it stand.
bool ReadLines(const std::string& path, const std::function<void(std::string_view)>& take) {
    File file;
    if (!file.Open(platform::sys::normalizeSeparators(path), File::modeRead | File::shareDenyNone | File::typeBinary))
        return false;
    // An exception drops the line being gathered, but the file is still closed and the result is
    // still true.
    try {
        clsTextBlockFile text(&file, BLOCK_BUFFER_SIZE);
        char piece[1024];
        std::string line;
        bool complete = false;
        // A line longer than the buffer arrives in pieces; complete stays false until its last
        // one, so the pieces are joined first.
        while (text.ReadLine(piece, static_cast<std::int32_t>(sizeof piece), &complete)) {
            line += piece;
            if (!complete) continue;
            // The callback gets a view of line, which is cleared right after, so it must copy
            // whatever it keeps.
            take(line);
            line.clear();
        }
        // Delivers a last line that was never reported as complete.
        if (!line.empty()) take(line);
        text.Detach();
    } catch (const platform::sys::FileException&) {
    }
    file.Close();
    return true;
}

// Splits "key -> rest" into its trimmed halves; false without "->".
bool SplitArrow(std::string_view line, std::string_view* key, std::string_view* rest) {
    // Splits at the first arrow, so "a -> b -> c" gives "a" and "b -> c"; the loaders then refuse
    // that rest, as it is no number.
    const std::size_t arrow = line.find("->");
    if (arrow == std::string_view::npos) return false;
    *key = Trim(line.substr(0, arrow));
    *rest = Trim(line.substr(arrow + 2));
    return true;
}

clsPropertyFlags FixedFlags() {
    clsPropertyFlags flags;
    flags.visible = true;
    flags.hitable = true;
    flags.selectable = true;
    flags.locked = false;
    flags.snapRequired = false;
    return flags;
}

// What the property sets a map line names no style for get: a loud magenta, so that a gap
// in the map shows.
clsProperty FillerProperty() {
    clsProperty property(0xff00ffu, 0, 0, PROPERTY_NO_FILL, 0, 0, 0, FixedFlags());
    property.SetSequence(PROPERTY_ANY_SEQUENCE);
    return property;
}

// Differs from the filler only in its colour, 0 instead of magenta.
clsProperty InitialDefaultProperty() {
    clsProperty property(0u, 0, 0, PROPERTY_NO_FILL, 0, 0, 0, FixedFlags());
    property.SetSequence(PROPERTY_ANY_SEQUENCE);
    return property;
}

// A list with one entry per property set of the current document's property map, in its
// order, each set to what make answers for its index.
std::unique_ptr<clsPropertyList> DocumentShapedList(const std::function<clsProperty(std::int32_t)>& make) {
    // The shape is taken from the document that is current at this moment; later changes to its
    // property map do not reach the list. Without a map, or with an empty one, the result is an
    // empty list, never null.
    auto list = std::make_unique<clsPropertyList>();
    const clsPropertyList* sets = GetCurrentPropertyMap();
    const std::int16_t count = sets ? sets->GetCount() : 0;
    if (count <= 0) return list;
    // SetSize needs all the IDs at once and creates the entries, so the properties can be filled
    // in only afterwards.
    std::vector<std::int32_t> ids(static_cast<std::size_t>(count));
    for (std::int16_t i = 0; i < count; ++i) ids[static_cast<std::size_t>(i)] = sets->EntryAt(i)->id;
    list->SetSize(count, ids.data());
    for (std::int16_t i = 0; i < count; ++i) list->EntryAt(i)->property = make(i);
    return list;
}

// The value of the map's field in the attribute text: the field must begin the text or
// follow a 0x01 and be followed by "=" (so CODE is not found inside AREACODE). False when
// no pair has that field.
bool FindFieldValue(const std::string& field, const char* text, std::string* value) {
    // With an empty field n would be 0, and a pair such as "=x" would match.
    if (field.empty()) return false;
    const std::size_t n = field.size();
    for (const char* pair = text; pair;) {
        const char* end = std::strchr(pair, '\x01');
        const std::size_t length = end ? static_cast<std::size_t>(end - pair) : std::strlen(pair);
        // The length test comes first so that pair[n] stays inside the pair. For CODE in
        // "AREACODE=7", 0x01, "CODE=12", the first pair has 'C' at index 4 and fails; the second
        // has '=' there and gives 7 - 4 - 1 = 2 characters, "12". "CODE=" matches with an empty
        // value.
        if (length > n && pair[n] == '=' && platform::sys::equalsNoCase(std::string_view(pair, n), field)) {
            value->assign(pair + n + 1, length - n - 1);
            return true;
        }
        pair = end ? end + 1 : nullptr;
    }
    return false;
}

// Accepts a null map, so MapAttribute can pass g_pLastMap unchecked. The value is written only
// when the result is true.
bool MapApplies(const clsAttributeMap* map, const char* mapName, const char* text, std::string* value) {
    return map && platform::sys::equalsNoCase(map->GetName(), mapName) && FindFieldValue(map->GetFieldName(), text, value);
}

}  // namespace

// ---- clsAttributeMap ----

bool clsAttributeMap::LessNoCase::operator()(const std::string& a, const std::string& b) const {
    // Bytes are compared unsigned, so those above 127 sort after ASCII. When one text is a prefix
    // of the other, the shorter comes first; "Road" and "ROAD" are neither less nor greater and
    // share one entry.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

clsAttributeMap::clsAttributeMap() = default;
clsAttributeMap::~clsAttributeMap() = default;

bool clsAttributeMap::Load(const std::string& path) {
    // Blank lines count too, so the name and the field name must stand on the first two physical
    // lines.
    std::int32_t lineNumber = 0;
    return ReadLines(path, [&](std::string_view line) {
        ++lineNumber;
        if (lineNumber == 1) {
            m_strName = std::string(Trim(line));
            return;
        }
        if (lineNumber == 2) {
            m_strFieldName = std::string(Trim(line));
            return;
        }
        std::string_view value, rest;
        std::int64_t number = 0;
        if (!SplitArrow(line, &value, &rest)) return;
        // A number that does not read whole is no entry: it would otherwise map to 0.
        if (!ParseNumber(rest, 10, INT32_MIN, INT32_MAX, &number)) return;
        // With several "*" lines the last one wins, whereas Add keeps the first number for a
        // repeated value.
        if (value == "*")
            m_nDefault = static_cast<std::int32_t>(number);
        else
            Add(std::string(value), static_cast<std::int32_t>(number));
    });
}

// Since emplace never alters a stored number, the one cached by Lookup stays right after later
// additions.
void clsAttributeMap::Add(const std::string& value, std::int32_t number) { m_Entries.emplace(value, number); }

std::int32_t clsAttributeMap::Lookup(const std::string& value) {
    if (m_bCached && platform::sys::equalsNoCase(m_strCachedValue, value)) return m_nCachedNumber;
    const auto it = m_Entries.find(value);
    // Misses are not cached, so a later Add or SetDefault takes effect on the next lookup.
    if (it == m_Entries.end()) return m_nDefault;
    m_strCachedValue = it->first;
    m_nCachedNumber = it->second;
    m_bCached = true;
    return it->second;
}

// ---- clsPropertyListMap ----

clsPropertyListMap::clsPropertyListMap()
    : m_pDefault(DocumentShapedList([](std::int32_t) { return InitialDefaultProperty(); })) {}

// Defined here because destroying the owned lists needs the full clsPropertyList type, which the
// header only declares.
clsPropertyListMap::~clsPropertyListMap() = default;

bool clsPropertyListMap::Load(const std::string& path) {
    return ReadLines(path, [&](std::string_view line) {
        std::string_view key, rest;
        if (!SplitArrow(line, &key, &rest)) return;
        std::int64_t number = 0;
        // "*" is no number, so it has to be recognised before the key is parsed.
        const bool isDefault = key == "*";
        if (!isDefault && !ParseNumber(key, 10, INT32_MIN, INT32_MAX, &number)) return;
        // Empty fields are passed over, not counted; an ID that is not hexadecimal or is 0
        // names no style and leaves its place to the filler.
        std::vector<std::uint32_t> styles;
        // For "7 -> ff, ,zz,1a" the styles become 0xff, 0, 0x1a: the blank field is dropped, while
        // "zz" keeps its place as 0. Set 0 then gets style 0xff, set 1 the filler, set 2 style
        // 0x1a, and any further sets the filler. Styles beyond the number of sets are ignored.
        while (true) {
            const std::size_t comma = rest.find(',');
            const std::string_view field = Trim(rest.substr(0, comma));
            if (!field.empty()) {
                std::int64_t style = 0;
                styles.push_back(ParseNumber(field, 16, 0, UINT32_MAX, &style) ? static_cast<std::uint32_t>(style) : 0u);
            }
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        auto list = DocumentShapedList([&](std::int32_t i) {
            const auto index = static_cast<std::size_t>(i);
            if (index < styles.size() && styles[index] != 0) return clsProperty(styles[index]);
            return FillerProperty();
        });
        if (isDefault)
            SetDefault(std::move(list));
        else
            Add(static_cast<std::int32_t>(number), std::move(list));
    });
}

void clsPropertyListMap::Add(std::int32_t number, std::unique_ptr<clsPropertyList> list) {
    // Keeping null lists out means a number that is found always has a list, and lets Lookup use a
    // null m_pCached to mean that nothing is cached.
    if (!list) return;
    m_Entries.emplace(number, std::move(list));
}

// Deletes the previous default list, so pointers to it obtained earlier from GetDefault or Lookup
// become invalid.
void clsPropertyListMap::SetDefault(std::unique_ptr<clsPropertyList> list) { m_pDefault = std::move(list); }

const clsPropertyList* clsPropertyListMap::Lookup(std::int32_t number) {
    // The pointer test is needed because m_nCachedNumber starts at 0, which is also a valid
    // number. The cached pointer stays good because entries are never removed or replaced.
    if (m_pCached && m_nCachedNumber == number) return m_pCached;
    const auto it = m_Entries.find(number);
    // The default list is not cached, so SetDefault cannot leave m_pCached pointing at a deleted
    // list.
    if (it == m_Entries.end()) return m_pDefault.get();
    m_nCachedNumber = number;
    m_pCached = it->second.get();
    return m_pCached;
}

// ---- clsAttributeMapSet ----

clsAttributeMapSet::clsAttributeMapSet() = default;
clsAttributeMapSet::~clsAttributeMapSet() = default;

void clsAttributeMapSet::AddMap(std::unique_ptr<clsAttributeMap> map) {
    if (map) m_Maps.push_back(std::move(map));
}

clsAttributeMap* clsAttributeMapSet::GetMap(std::int32_t index) const {
    if (index < 0 || index >= GetMapCount()) return nullptr;
    return m_Maps[static_cast<std::size_t>(index)].get();
}

// ---- Loading and lookup ----

bool LoadPropertyMap(const char* settingsFile, const char* section) {
    // Any existing set ends the call here, whatever file or section is asked for;
    // FreeAttributeMapCache must come first to load another.
    if (g_pMapSet) return true;
    // Created before the checks below, so even a call that returns false leaves MapAttribute a
    // default list to answer with.
    g_pMapSet = std::make_unique<clsAttributeMapSet>();
    if (!settingsFile || !*settingsFile) return false;
    const std::string sectionName = section ? section : DEFAULT_SECTION;
    const std::vector<std::string> keys = platform::ini::keyNames(settingsFile, sectionName);
    if (keys.empty()) return false;
    const std::string app = GetAppFolder();
    for (const std::string& key : keys) {
        std::string path = platform::ini::readString(settingsFile, sectionName, key);
        // The search resumes after the inserted folder, so a folder name that itself contains
        // "$app" is not expanded again without end.
        for (std::size_t at = path.find("$app"); at != std::string::npos; at = path.find("$app", at + app.size()))
            path.replace(at, 4, app);
        if (path.empty()) continue;
        if (platform::sys::equalsNoCase(key, PROPERTIES_KEY)) {
            if (!g_pMapSet->GetPropertyMap().Load(path)) CORE_REPORT(CORE_ERROR, "Failed to load property map: %s", path.c_str());
            continue;
        }
        // The map joins the set only after its file has opened; otherwise it is destroyed at the
        // end of this pass.
        auto map = std::make_unique<clsAttributeMap>();
        if (map->Load(path))
            g_pMapSet->AddMap(std::move(map));
        else
            CORE_REPORT(CORE_ERROR, "Failed to load attribute map: %s", path.c_str());
    }
    // True means the section had keys, not that every file loaded.
    return true;
}

const clsPropertyList* MapAttribute(const char* mapName, const char* text, bool* found) {
    if (found) *found = false;
    if (!g_pMapSet) return nullptr;
    const char* name = mapName ? mapName : "";
    const char* attributes = text ? text : "";
    std::string value;
    // Features often repeat the same map name, so the last map is tried before the scan. A failed
    // try leaves value untouched.
    clsAttributeMap* map = MapApplies(g_pLastMap, name, attributes, &value) ? g_pLastMap : nullptr;
    for (std::int32_t i = 0; !map && i < g_pMapSet->GetMapCount(); ++i)
        if (MapApplies(g_pMapSet->GetMap(i), name, attributes, &value)) map = g_pMapSet->GetMap(i);
    clsPropertyListMap& properties = g_pMapSet->GetPropertyMap();
    // Also stores null after a miss, which makes the next call go straight to the scan.
    g_pLastMap = map;
    if (!map) return properties.GetDefault();
    // Means that a map and its field matched, not that the value is listed: an unlisted value goes
    // on with the map's default number, which in turn may lead to the default list.
    if (found) *found = true;
    return properties.Lookup(map->Lookup(value));
}

void FreeAttributeMapCache() {
    // Cleared first because it points into the set deleted next. Lists returned by MapAttribute
    // belong to that set too and must not be used afterwards.
    g_pLastMap = nullptr;
    g_pMapSet.reset();
}

clsAttributeMapSet* GetAttributeMapSet() { return g_pMapSet.get(); }
