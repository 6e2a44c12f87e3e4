/*
 * Encodes scalars, strings, points, rectangles, object keys and variants as little-endian bytes on
 * a buffered stream behind a ten-byte header, and decodes them again. A file is made only through
 * OpenForRead or Create, which deal with the header on the raw stream before the buffered file is
 * built over it. Compound values are built from the scalar writers and readers, so the order of
 * fields in a writer must match its reader exactly. Beside the encoding, process-wide state counts
 * the open files and collects objects registered while they are open. Destroying the last file
 * reconnects those objects and then drops the collection.
 */
#include "core/storage/TVXFILE.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/view/COREAPP.h"
#include "platform/com/bstr.h"

static_assert(std::endian::native == std::endian::little, "values are stored as they lie in memory");

namespace {

// Shared by every content file; the engine runs them on one thread.
struct ClassState {
    // Content files now alive. The destructor lowers it only after the reconnection pass, so it is
    // still 1 while the pass runs.
    std::int32_t openCount = 0;
    // True for the whole pass, the release of the set included. It keeps a second pass from
    // starting inside the first and makes UnregisterForReconnect do nothing.
    bool reconnecting = false;
    clsFeatureList* set = nullptr;              // membership by key; one reference on each
    std::vector<clsDrawnObject*>* order = nullptr;  // the same objects as registered
    const clsPropertyList* currentMap = nullptr;
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialization.
ClassState& State() {
    static ClassState state;
    return state;
}

// Variant types other integer widths arrive as; this platform has no names for them.
constexpr VARTYPE VT_I1_ = 16;
constexpr VARTYPE VT_UI2_ = 18;
constexpr VARTYPE VT_UI4_ = 19;
constexpr VARTYPE VT_I8_ = 20;
constexpr VARTYPE VT_UI8_ = 21;
constexpr VARTYPE VT_INT_ = 22;
constexpr VARTYPE VT_UINT_ = 23;

// Reconnects in registration order, then releases the collection. Both containers are null
// afterwards, so registering does nothing until a new first file makes them again.
void RunReconnectionPass() {
    ClassState& s = State();
    s.reconnecting = true;
    if (s.order) {
        // Reconnecting may register more objects; walk by index so they are reached too.
        for (std::size_t i = 0; i < s.order->size(); ++i) (*s.order)[i]->ReconnectAnnotation();
    }
    // The list holds bare pointers kept valid by the set's references, so it goes before the set
    // does.
    delete s.order;
    s.order = nullptr;
    delete s.set;  // not owning: releases the references taken at registration
    s.set = nullptr;
    // Cleared last: releasing the set may destroy objects, and an UnregisterForReconnect call made
    // from there must return before it touches the set being deleted.
    s.reconnecting = false;
}

}  // namespace

// ---- Life ----

clsTvxFile::clsTvxFile(File* stream) : clsStreamBlockFile(stream, BUFFER_SIZE) {
    ClassState& s = State();
    // The first file makes the set and the list together; other code relies on both being present
    // or both being null.
    if (++s.openCount == 1 && !s.set) {
        s.set = new clsFeatureList();
        s.order = new std::vector<clsDrawnObject*>();
    }
    // A list set through SetCurrentPropertyMap wins over the document's map. With neither, the
    // file's list stays as it was constructed.
    if (s.currentMap) {
        m_DefaultProperties.Assign(*s.currentMap);
    } else if (const clsPropertyList* map = GetCurrentPropertyMap()) {
        m_DefaultProperties.Assign(*map);
    }
}

clsTvxFile::~clsTvxFile() {
    ClassState& s = State();
    // Tested before the count is lowered: a content file opened and closed during the pass takes
    // the count from 1 to 2 and back, and so cannot start a pass of its own. The base class is
    // destroyed after this body, so the file is still usable here.
    if (s.openCount == 1 && !s.reconnecting) RunReconnectionPass();
    --s.openCount;
}

// The file object is built only once the header is accepted, so a refused stream neither changes
// the open count nor sets off a reconnection pass.
std::unique_ptr<clsTvxFile> clsTvxFile::OpenForRead(File* stream) {
    if (!stream) return nullptr;
    std::uint8_t head[TVX_HEADER_SIZE];
    try {
        std::uint32_t got = 0;
        // One read may bring fewer bytes than asked for, so reading goes on until all ten are in;
        // 0 means the stream ended early.
        while (got < TVX_HEADER_SIZE) {
            const std::uint32_t n = FileRead(stream, head + got, TVX_HEADER_SIZE - got);
            if (n == 0) break;
            got += n;
        }
        if (got != TVX_HEADER_SIZE) return nullptr;
    } catch (const platform::sys::FileException&) {
        return nullptr;
    }
    std::int16_t version = 0;
    std::memcpy(&version, head + 8, 2);
    // The version sits right after the eight header bytes: 512 is stored as 00 02.
    if (std::memcmp(head, TVX_HEADER, 8) != 0 || version != TVX_VERSION) return nullptr;
    return std::unique_ptr<clsTvxFile>(new clsTvxFile(stream));
}

// Unlike OpenForRead, this lets a FileException from writing the header reach the caller; no file
// has been built at that point.
std::unique_ptr<clsTvxFile> clsTvxFile::Create(File* stream) {
    if (!stream) return nullptr;
    std::uint8_t head[TVX_HEADER_SIZE];
    std::memcpy(head, TVX_HEADER, 8);
    std::memcpy(head + 8, &TVX_VERSION, 2);
    FileWrite(stream, head, TVX_HEADER_SIZE);
    return std::unique_ptr<clsTvxFile>(new clsTvxFile(stream));
}

// ---- Notices ----

void clsTvxFile::AddHandler(NotifyCallback callback, void* context) { m_Notifier.AddHandler(context, callback); }
void clsTvxFile::RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
bool clsTvxFile::Notify(std::int32_t code, void* data) { return m_Notifier.Notify(code, data, this); }
void clsTvxFile::OnNotify(std::int32_t, void*, void*, bool*) {}

// ---- Reconnection ----

void clsTvxFile::RegisterForReconnect(clsDrawnObject* object) {
    ClassState& s = State();
    if (!object || !s.set) return;
    // An answer of 2 means the key is already held. The object is then kept out of the list too,
    // so set and list stay in step and nothing is reconnected twice.
    if (s.set->Add(object) == 2) return;
    s.order->push_back(object);
}

void clsTvxFile::UnregisterForReconnect(clsDrawnObject* object) {
    ClassState& s = State();
    // Taking an object out during the pass would shift the list under the index that walks it, and
    // the next object would be skipped.
    if (!object || !s.set || s.reconnecting) return;
    // Another object may be registered under the same key: only this very one is taken out.
    if (s.set->FindObject(object->GetID(), object->GetAreaID()) != object) return;
    s.set->Remove(object);
    // The set's reference may have been the last one, so from here on the pointer is only
    // compared, not followed.
    s.order->erase(std::remove(s.order->begin(), s.order->end(), object), s.order->end());
}

std::int32_t clsTvxFile::GetOpenCount() { return State().openCount; }
bool clsTvxFile::IsReconnecting() { return State().reconnecting; }
std::int32_t clsTvxFile::GetReconnectCount() {
    const ClassState& s = State();
    // There is no list before the first file opens or after a pass has ended; that counts as 0.
    return s.order ? static_cast<std::int32_t>(s.order->size()) : 0;
}
void clsTvxFile::SetCurrentPropertyMap(const clsPropertyList* list) { State().currentMap = list; }

// ---- Value encodings ----

bool clsTvxFile::ReadExact(void* target, std::uint32_t count) {
    return count == 0 || ReadBytes(target, count) == count;
}

namespace {
// Fast path for fixed-size values: when the buffer has the whole value at hand it is taken from
// there, otherwise ReadExact collects it. A short read gives zero and false, not a half-filled
// value.
template <typename T>
bool ReadValue(clsTvxFile& file, T& value) {
    // A value already buffered is copied as a value, not by a counted copy.
    if (const std::uint8_t* p = file.TakeBuffered(sizeof(T))) {
        std::memcpy(&value, p, sizeof(T));
        return true;
    }
    T v{};
    const bool ok = file.ReadExact(&v, sizeof v);
    value = ok ? v : T{};
    return ok;
}
}  // namespace

void clsTvxFile::WriteByte(std::uint8_t value) { WriteBytes(&value, 1); }
bool clsTvxFile::ReadByte(std::uint8_t& value) { return ReadValue(*this, value); }
void clsTvxFile::WriteFlag(bool value) { WriteByte(value ? TVX_FLAG_TRUE : 0); }
bool clsTvxFile::ReadFlag(bool& value) {
    std::uint8_t b = 0;
    const bool ok = ReadByte(b);
    value = b != 0;
    return ok;
}
void clsTvxFile::WriteI16(std::int16_t value) { WriteBytes(&value, 2); }
bool clsTvxFile::ReadI16(std::int16_t& value) { return ReadValue(*this, value); }
void clsTvxFile::WriteU16(std::uint16_t value) { WriteBytes(&value, 2); }
bool clsTvxFile::ReadU16(std::uint16_t& value) { return ReadValue(*this, value); }
void clsTvxFile::WriteI32(std::int32_t value) { WriteBytes(&value, 4); }
bool clsTvxFile::ReadI32(std::int32_t& value) { return ReadValue(*this, value); }
void clsTvxFile::WriteU32(std::uint32_t value) { WriteBytes(&value, 4); }
bool clsTvxFile::ReadU32(std::uint32_t& value) { return ReadValue(*this, value); }
void clsTvxFile::WriteF32(float value) { WriteBytes(&value, 4); }
bool clsTvxFile::ReadF32(float& value) { return ReadValue(*this, value); }
void clsTvxFile::WriteF64(double value) { WriteBytes(&value, 8); }
bool clsTvxFile::ReadF64(double& value) { return ReadValue(*this, value); }

bool clsTvxFile::WriteString(const std::string& text) {
    // The count is a signed 16-bit number: 32767 bytes still fit, while 32768 would be stored as
    // -32768, which ReadString refuses. The test comes before any write, so a refusal leaves the
    // stream untouched.
    if (text.size() > TVX_STRING_MAX) return false;
    WriteI16(static_cast<std::int16_t>(text.size()));
    WriteBytes(text.data(), static_cast<std::uint32_t>(text.size()));
    return true;
}

bool clsTvxFile::WriteString(const char* text) { return WriteString(std::string(text ? text : "")); }

// The text is replaced only after all its bytes have arrived; on failure it is left empty. A count
// of 0 succeeds without a further read.
bool clsTvxFile::ReadString(std::string& text) {
    text.clear();
    std::int16_t n = 0;
    if (!ReadI16(n) || n < 0) return false;
    std::string s(static_cast<std::size_t>(n), '\0');
    if (!ReadExact(s.data(), static_cast<std::uint32_t>(n))) return false;
    text = std::move(s);
    return true;
}

void clsTvxFile::WritePoint(const clsDPoint& point) {
    WriteF64(point.x);
    WriteF64(point.y);
    WriteF64(point.z);
}

bool clsTvxFile::ReadPoint(clsDPoint& point) {
    double xyz[3] = {0.0, 0.0, 0.0};
    const bool ok = ReadExact(xyz, sizeof xyz);
    // The three doubles are read as one 24-byte block, so a point cut short gives a default point
    // and not one with some coordinates filled in.
    point = ok ? clsDPoint(xyz[0], xyz[1], xyz[2], 3) : clsDPoint();
    return ok;
}

void clsTvxFile::WriteRect(const Rectangle& rect) {
    WritePoint(rect.Origin());
    WriteF64(rect.Width());
    WriteF64(rect.Height());
}

bool clsTvxFile::ReadRect(Rectangle& rect) {
    clsDPoint origin;
    double size[2] = {0.0, 0.0};
    const bool ok = ReadPoint(origin) && ReadExact(size, sizeof size);
    rect = ok ? Rectangle(origin, size[0], size[1]) : Rectangle();
    return ok;
}

void clsTvxFile::WriteTimestamp(const clsTimestamp& stamp) { WriteU32(stamp.GetValue()); }

bool clsTvxFile::ReadTimestamp(clsTimestamp& stamp) {
    std::uint32_t v = 0;
    const bool ok = ReadU32(v);
    // Set on failure as well: the value is then 0, so no old stamp survives a failed read.
    stamp.SetValue(v);
    return ok;
}

void clsTvxFile::WriteObjectKey(const clsObjectKey& key) {
    WriteI32(key.GetAreaID());
    WriteI32(key.GetID());
}

bool clsTvxFile::ReadObjectKey(clsObjectKey& key) {
    std::int32_t ids[2] = {UNASSIGNED_LONG, UNASSIGNED_LONG};
    const bool ok = ReadExact(ids, sizeof ids);
    // The area ID comes first both on the stream and in Set; swapping them would give a
    // valid-looking key for another object.
    if (ok) key.Set(ids[0], ids[1]);
    else key.Set(UNASSIGNED_LONG, UNASSIGNED_LONG);
    return ok;
}

void clsTvxFile::WritePointRef(const clsFeaturePointRef& reference) {
    WritePoint(reference.GetPoint());
    WriteI32(reference.GetVertexIndex());
    WriteObjectKey(reference.GetKey());
}

bool clsTvxFile::ReadPointRef(clsFeaturePointRef& reference) {
    clsDPoint point;
    std::int32_t vertex = UNASSIGNED_LONG;
    clsObjectKey key;
    // The parts go into locals in stored order, 24 + 4 + 8 bytes, and the reference is set only
    // when all of them were read.
    if (!ReadPoint(point) || !ReadI32(vertex) || !ReadObjectKey(key)) {
        reference = clsFeaturePointRef();
        return false;
    }
    reference.Set(point, key.GetAreaID(), key.GetID(), vertex);
    return true;
}

void clsTvxFile::WriteByteString(const std::string& bytes) {
    WriteI32(static_cast<std::int32_t>(bytes.size()));
    WriteBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

bool clsTvxFile::ReadByteString(std::string& bytes) {
    bytes.clear();
    std::int32_t n = 0;
    if (!ReadI32(n) || n < 0) return false;
    // Read in pieces so that a damaged length costs no more memory than the stream holds.
    std::string s;
    char piece[4096];
    std::uint32_t left = static_cast<std::uint32_t>(n);
    while (left > 0) {
        // Takes at most one piece at a time: 10000 bytes are read as 4096, 4096 and 1808.
        const std::uint32_t take = left < sizeof piece ? left : static_cast<std::uint32_t>(sizeof piece);
        if (!ReadExact(piece, take)) return false;
        s.append(piece, take);
        left -= take;
    }
    bytes = std::move(s);
    return true;
}

void clsTvxFile::WriteVariant(const VARIANT& value) {
    switch (value.vt) {
    case VT_I2: WriteU16(VT_I2); WriteI16(value.iVal); return;
    case VT_I4: WriteU16(VT_I4); WriteI32(value.lVal); return;
    case VT_R4: WriteU16(VT_R4); WriteF32(value.fltVal); return;
    case VT_R8: WriteU16(VT_R8); WriteF64(value.dblVal); return;
    case VT_BOOL: WriteU16(VT_BOOL); WriteI16(value.boolVal); return;
    case VT_BSTR: {
        WriteU16(VT_BSTR);
        const std::uint32_t n = SysStringByteLen(value.bstrVal);
        WriteByteString(std::string(reinterpret_cast<const char*>(value.bstrVal), n));
        return;
    }
    // Kinds a reader would lose become the nearest kind it keeps.
    case VT_DATE: WriteU16(VT_R8); WriteF64(value.date); return;
    // Currency is a 64-bit integer counting ten-thousandths: 12500 is written as the double 1.25.
    case VT_CY: WriteU16(VT_R8); WriteF64(static_cast<double>(value.cyVal.int64) / 10000.0); return;
    case VT_UI1: WriteU16(VT_I4); WriteI32(value.bVal); return;
    // The signed cast keeps the sign, so the byte 0xFF is written as -1; as VT_UI1 above it gives
    // 255.
    case VT_I1_: WriteU16(VT_I4); WriteI32(static_cast<std::int8_t>(value.bVal)); return;
    // The unsigned cast stops sign extension: 0xFFFF is written as 65535, not -1.
    case VT_UI2_: WriteU16(VT_I4); WriteI32(static_cast<std::uint16_t>(value.iVal)); return;
    case VT_INT_: WriteU16(VT_I4); WriteI32(value.lVal); return;
    case VT_UI4_:
    case VT_UINT_: {
        const auto u = static_cast<std::uint32_t>(value.lVal);
        // A value above 2147483647 would turn negative as a long, so 3000000000 goes as a double,
        // which holds any 32-bit integer exactly.
        if (u <= 0x7FFFFFFFu) { WriteU16(VT_I4); WriteI32(static_cast<std::int32_t>(u)); }
        else { WriteU16(VT_R8); WriteF64(static_cast<double>(u)); }
        return;
    }
    case VT_I8_:
    case VT_UI8_: {
        const std::int64_t i = value.cyVal.int64;
        // An unsigned value is compared as unsigned: with its top bit set it looks negative in i
        // and would otherwise pass as a small number. As doubles, magnitudes above 2^53 may lose
        // their lowest digits.
        const bool fits = value.vt == VT_I8_ ? (i >= INT32_MIN && i <= INT32_MAX)
                                             : static_cast<std::uint64_t>(i) <= 0x7FFFFFFFu;
        if (fits) { WriteU16(VT_I4); WriteI32(static_cast<std::int32_t>(i)); }
        else {
            WriteU16(VT_R8);
            WriteF64(value.vt == VT_I8_ ? static_cast<double>(i) : static_cast<double>(static_cast<std::uint64_t>(i)));
        }
        return;
    }
    default: WriteU16(value.vt); return;
    }
}

bool clsTvxFile::ReadVariant(VARIANT& value) {
    VariantClear(&value);
    // From here a failed read returns with an empty variant, because each case sets the type only
    // after its value has been read.
    value.vt = VT_EMPTY;
    std::uint16_t type = 0;
    if (!ReadU16(type)) return false;
    switch (type) {
    case VT_EMPTY:
    case VT_NULL: value.vt = type; return true;
    // Both types are stored as 16 bits, and iVal and boolVal share the same place in the variant,
    // so one read serves both.
    case VT_I2:
    case VT_BOOL: {
        std::int16_t v = 0;
        if (!ReadI16(v)) return false;
        value.vt = type;
        value.iVal = v;
        return true;
    }
    case VT_I4: {
        std::int32_t v = 0;
        if (!ReadI32(v)) return false;
        value.vt = type;
        value.lVal = v;
        return true;
    }
    case VT_R4: {
        float v = 0;
        if (!ReadF32(v)) return false;
        value.vt = type;
        value.fltVal = v;
        return true;
    }
    case VT_R8: {
        double v = 0;
        if (!ReadF64(v)) return false;
        value.vt = type;
        value.dblVal = v;
        return true;
    }
    case VT_BSTR: {
        std::string bytes;
        if (!ReadByteString(bytes)) return false;
        value.bstrVal = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
        value.vt = VT_BSTR;
        return true;
    }
    default: return true;  // stored as its type alone; comes back empty
    }
}

// ---- Block word ----

void clsTvxFile::WriteBlockWord() { WriteU32(0); }

bool clsTvxFile::ReadBlockWord(bool* refused) {
    if (refused) *refused = false;
    std::uint32_t word = 0;
    if (!ReadU32(word)) return false;
    // Without the extension bit nothing follows the word, and its other bits are ignored.
    if (!(word & TVX_BLOCK_EXTENSION)) return true;
    std::uint32_t left = word & TVX_BLOCK_LENGTH;
    char piece[4096];
    while (left > 0) {
        const std::uint32_t take = left < sizeof piece ? left : static_cast<std::uint32_t>(sizeof piece);
        if (!ReadExact(piece, take)) return false;
        left -= take;
    }
    // Decided only after the bytes are skipped. 0xC0000010 skips 16 bytes and succeeds; 0x80000010
    // skips the same 16 bytes, sets refused and answers false.
    if (word & TVX_BLOCK_OPTIONAL) return true;
    if (refused) *refused = true;
    return false;
}
