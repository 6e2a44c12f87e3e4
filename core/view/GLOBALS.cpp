/*
 * Keeps a few process-wide values (the core globals, the tap flag, the trace word and the
 * application folder), reads settings, and forwards calls to the current application or document.
 * The settings readers share one path: the file is chosen first, then the value is read, and text
 * values then have their folder macros expanded. The forwarding functions look up the application
 * or document anew on each call and answer null, false, -1 or 0, or do nothing, when it is absent.
 */
#include "core/view/GLOBALS.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/automation/OAPOINT.h"
#include "core/document/COREDOC.h"
#include "core/objects/SHAPE.h"
#include "core/view/COREAPP.h"
#include "core/view/CORESTR.h"
#include "orbel/BASEKITS.h"
#include "platform/ini/ini.h"
#include "platform/sys/sys.h"

namespace {

std::int32_t g_CoreGlobals[CORE_GLOBAL_COUNT] = {0, 0};

struct TypeName {
    std::int32_t classID;
    const char* name;
};

constexpr TypeName TYPE_NAMES[] = {
    {0x50000, "Drawn-Object"}, {0x60000, "Feature"},         {0xA0000, "Polyline"},
    {0xB0000, "Symbol"},       {0x120000, "Raster"},         {0x3E0000, "Text"},
    {0x510000, "Annotation"},  {0x520000, "Circular-Arc"},   {0x530000, "Lineal-Feature"},
    {0x910000, "User-Object"}, {0x940000, "NT-Polygon"},
};

}  // namespace

std::int32_t GetCoreGlobal(std::int32_t index) {
    return (index >= 0 && index < CORE_GLOBAL_COUNT) ? g_CoreGlobals[index] : 0;
}

void SetCoreGlobal(std::int32_t index, std::int32_t value) {
    if (index >= 0 && index < CORE_GLOBAL_COUNT) g_CoreGlobals[index] = value;
}

namespace {
// A plain flag, not a counter: after two nested calls with true, a single call with false clears
// it.
bool g_bTapInProgress = false;
}

bool TapInProgress() { return g_bTapInProgress; }
void SetTapInProgress(bool on) { g_bTapInProgress = on; }

const char* DrawnObjectTypeName(std::int32_t classID) {
    // A linear search for an exact match of the whole ID, so the order of the table does not
    // matter.
    for (const TypeName& t : TYPE_NAMES)
        if (t.classID == classID) return t.name;
    return "<Unknown>";
}

// ---- Settings ----

std::uint16_t CoreTraceFlags = 0;

namespace {

// The application folder; one per module, like the core application that it belongs to.
std::string& AppFolder() {
    // Built on the first call, so the folder can be used whatever the order in which static
    // objects are initialised.
    static std::string folder;
    return folder;
}

// The file to read: the one given, else the current document's settings file; null when
// there is neither.
const char* SettingsFile(const char* file) {
    // Only null falls back to the document; an empty name counts as given and is passed on as it
    // is.
    if (file) return file;
    clsCoreDoc* doc = GetCurrentDoc();
    if (!doc || doc->GetIniFileName().empty()) return nullptr;
    return doc->GetIniFileName().c_str();
}

std::string TempFolderText() {
    for (const char* name : {"TMP", "TEMP"}) {
        std::optional<std::string> value = platform::sys::getEnv(name);
        // A variable that is set but empty counts as missing, so an empty TMP still lets TEMP be
        // tried.
        if (value && !value->empty()) return *value;
    }
    return "c:\\";
}

// Replaces each occurrence from left to right; the inserted text is not searched again.
void ReplaceAll(std::string& text, std::string_view macro, const std::string& by) {
    // The search resumes behind the inserted text; a folder whose own name contained the macro
    // would otherwise be replaced without end.
    for (std::size_t at = text.find(macro); at != std::string::npos; at = text.find(macro, at + by.size()))
        text.replace(at, macro.size(), by);
}

}  // namespace

std::int16_t ReadProfileInt(const char* section, const char* key, std::int16_t defaultValue, const char* file) {
    const char* path = SettingsFile(file);
    if (!path) return defaultValue;
    const std::uint32_t value = GetPrivateProfileInt(section, key, defaultValue, path);
    // Cutting to 16 bits before taking the sign brings negative values back: a default of -1
    // returns as 0xFFFFFFFF, is cut to 0xFFFF and reads -1 again.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

std::string GetConfigString(const char* section, const char* key, const char* defaultValue, const char* file) {
    const char* path = SettingsFile(file);
    std::string result;
    if (path) {
        char buffer[CONFIG_VALUE_MAX + 2];
        // The size passed counts the terminating null, so 767 lets at most 766 characters through.
        GetPrivateProfileString(section, key, defaultValue ? defaultValue : "", buffer, CONFIG_VALUE_MAX + 1, path);
        result = buffer;
    } else if (defaultValue) {
        // Without a file the default is cut to the same length that a value read from one may
        // have.
        result = std::string(defaultValue).substr(0, CONFIG_VALUE_MAX);
    }
    // The order matters: each step also searches what the earlier ones inserted, so a "$app"
    // inside the temporary folder's name is expanded, while a "$tmp" inside the application
    // folder's name stays.
    ReplaceAll(result, "$tmp", TempFolderText());
    ReplaceAll(result, "$app", GetAppFolder());
    // The working folder is read only when the macro occurs. If it cannot be had, "$cur" stays in
    // the text, whereas "$app" without a folder becomes nothing.
    if (result.find("$cur") != std::string::npos)
        if (const std::string cwd = GetWorkingFolder(); !cwd.empty()) ReplaceAll(result, "$cur", cwd);
    // Tested after the expansion, so a mandatory entry holding just "$app" is also reported when
    // the application folder is empty.
    if (result.empty() && !defaultValue)
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError("GLOBALS", 116, CORE_WARNING,
                  "Mandatory configuration entry\n [%s] '%s'\ncould not be found in %s. Returning empty string.",
                  section ? section : "", key ? key : "", path ? path : "");
    return result;
}

std::string GetWorkingFolder() {
    std::string cwd = platform::sys::currentFolder().string();
    // One place of the buffer belongs to the terminating null, so 599 characters is the longest
    // folder accepted; a longer one gives an empty answer, not a cut path.
    if (cwd.empty() || cwd.size() >= WORKING_FOLDER_MAX) return {};
    return cwd;
}

void SetAppFolder(const std::string& folder) {
    if (GetCoreApp()) AppFolder() = folder;
}

std::string GetAppFolder() { return GetCoreApp() ? AppFolder() : std::string(); }

bool GetDocumentStorages(clsStorage** work, clsStorage** document, bool* readOnly) {
    clsCoreDoc* doc = GetCurrentDoc();
    // On false the out arguments are left untouched, so callers must not read them without
    // checking the result.
    if (!doc || !doc->GetDocumentStorage()) return false;
    if (work) *work = doc->GetWorkStorage();
    if (document) *document = doc->GetDocumentStorage();
    if (readOnly) *readOnly = doc->IsReadOnly();
    return true;
}

double ReadProfileDouble(const char* section, const char* key, double defaultValue, const char* file) {
    const std::string text = GetConfigString(section, key, "", file);
    if (text.empty()) return defaultValue;
    // Conversion stops at the first character that does not fit: "2.5mm" gives 2.5. The decimal
    // point follows the C locale in force.
    return std::strtod(text.c_str(), nullptr);
}

// ---- Engine utilities ----

const char* LoadResourceString(std::int32_t id) {
    // One buffer for every caller, as the engine has always handed its strings out.
    static char buffer[CORE_STRING_BUFFER];
    const std::string text = LoadCoreString(id);
    // Returns before the buffer is written, so a missing string leaves the previous caller's text
    // intact.
    if (text.empty()) return nullptr;
    // One place is kept for the terminating null; a longer string is cut, not refused.
    const std::size_t n = std::min<std::size_t>(text.size(), CORE_STRING_BUFFER - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return buffer;
}

// ---- The current application and document ----

clsCompactionQueue* GetCurrentPointBufferPool() {
    clsCoreApp* app = GetCoreApp();
    return app ? &app->GetCompactionQueue() : nullptr;
}

clsGdiSurface* GetAppSurface() {
    clsCoreApp* app = GetCoreApp();
    return app ? app->GetDisplaySurface() : nullptr;
}

std::int32_t NextSerialNumber() {
    clsCoreApp* app = GetCoreApp();
    return app ? app->NextSerial() : -1;
}

const clsProperty* FindCurrentClassProperty(std::int32_t classID, std::int32_t set) {
    clsCoreApp* app = GetCoreApp();
    // The application takes the set first and the class ID second, the reverse of this function.
    // Both are 32-bit integers, so the compiler would not notice a mix-up.
    return app ? app->FindClassProperty(set, classID) : nullptr;
}

std::int32_t SetCurrentClassProperty(std::int32_t classID, std::int32_t set, const clsProperty* property) {
    clsCoreApp* app = GetCoreApp();
    return app ? app->SetClassProperty(set, classID, property) : 0;
}

void BeginCurrentDbTransaction() {
    if (clsCoreApp* app = GetCoreApp()) app->BeginDbTransaction();
}

void CommitCurrentDbTransaction() {
    if (clsCoreApp* app = GetCoreApp()) app->CommitDbTransaction();
}

clsShape* FindMarkerShapeInCurrentDoc(const char* name) {
    clsCoreDoc* doc = GetCurrentDoc();
    // A null name skips the lookup just as a missing document does. Markers are looked up in
    // dictionary 2, not in the one GetCurrentDocShapes gets by passing no number.
    clsShapeDictionary* markers = doc && name ? doc->GetShapeDictionary(2) : nullptr;
    return markers ? markers->Find(name) : nullptr;
}

clsShapeDictionary* GetCurrentDocShapes() {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetShapeDictionary() : nullptr;
}

clsDimensionList* GetCurrentDimensionList() {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->GetDimensionList() : nullptr;
}

double GetUnitFactorValue() { return GetUnitFactor(); }

bool CurrentDocUsesTrueArcs() {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc && doc->UseTrueArcs();
}

void UpdateCurrentDocViews() {
    if (clsCoreDoc* doc = GetCurrentDoc()) doc->Notify(0x40001, nullptr);
}

clsFeature* NewCircleForCurrentDoc(const clsDPoint& centre, double radius) {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->NewCircle(centre, radius) : nullptr;
}

clsFeature* NewArcForCurrentDoc(const clsDPoint& centre, double radius, std::int32_t start, std::int32_t end,
                                std::uint8_t shorter) {
    clsCoreDoc* doc = GetCurrentDoc();
    return doc ? doc->NewArc(centre, radius, start, end, shorter) : nullptr;
}
