#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "platform/com/bstr.h"
#include "platform/sys/memfile.h"

using platform::sys::FileException;

namespace {

using platform::sys::MemoryFile;
using stgtest::Hex;

const std::string kHeader("ORBEL\x0D\x0A\x1A\x00\x02", 10);

// The bytes a content file writes after the header.
std::string Written(const std::function<void(clsTvxFile&)>& write) {
    MemoryFile stream;
    {
        auto file = clsTvxFile::Create(&stream);
        write(*file);
    }
    EXPECT_EQ(stream.Text().substr(0, 10), kHeader);
    return stream.Text().substr(10);
}

// A content file reading the bytes after a header; the stream lives as long as the file.
struct Reader {
    explicit Reader(const std::string& body) : stream(kHeader + body), file(clsTvxFile::OpenForRead(&stream)) {}
    MemoryFile stream;
    std::unique_ptr<clsTvxFile> file;
};

std::string F64(double v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

}  // namespace

TEST(TvxFile, HeaderOpensAndRefuses) {
    MemoryFile written;
    clsTvxFile::Create(&written).reset();
    EXPECT_EQ(Hex(written.Text()), "4f5242454c0d0a1a0002");

    struct Case {
        std::string bytes;
        bool opens;
    };
    const Case cases[] = {
        {kHeader, true},                                     // only the header: empty and valid
        {std::string("ORBEL\x0D\x0A\x1A\x01\x02", 10), false},  // version 0x0201
        {std::string("ORBEL\x0D\x0A\x00\x00\x02", 10), false},  // 0x00 for 0x1A
        {kHeader.substr(0, 9), false},                       // cut short
        {std::string(), false},
    };
    for (const Case& c : cases) {
        MemoryFile stream(c.bytes);
        auto file = clsTvxFile::OpenForRead(&stream);
        EXPECT_EQ(file != nullptr, c.opens) << Hex(c.bytes);
        if (file) {
            std::uint8_t b = 0;
            EXPECT_FALSE(file->ReadByte(b));
        }
    }
}

TEST(TvxFile, EncodingsGoldenBytes) {
    struct Case {
        const char* name;
        std::function<void(clsTvxFile&)> write;
        std::string hex;
    };
    clsFeaturePointRef ref;
    ref.Set(clsDPoint(1.0, 2.0, 3.0), 7, 9, 4);
    const Case cases[] = {
        {"flags", [](clsTvxFile& f) { f.WriteFlag(true); f.WriteFlag(false); }, "0f00"},
        {"byte i16 i32", [](clsTvxFile& f) { f.WriteByte(0xAB); f.WriteI16(-2); f.WriteI32(0x01020304); }, "abfeff04030201"},
        {"f32", [](clsTvxFile& f) { f.WriteF32(1.0f); }, "0000803f"},
        {"f64", [](clsTvxFile& f) { f.WriteF64(1.0); }, "000000000000f03f"},
        {"counted string", [](clsTvxFile& f) { EXPECT_TRUE(f.WriteString("Ab\xc3\xa9")); }, "04004162c3a9"},
        {"empty string", [](clsTvxFile& f) { EXPECT_TRUE(f.WriteString(nullptr)); }, "0000"},
        {"point, z unassigned", [](clsTvxFile& f) { f.WritePoint(clsDPoint(1.0, 2.0)); },
         Hex(F64(1.0) + F64(2.0) + F64(1e308))},
        {"rectangle", [](clsTvxFile& f) { f.WriteRect(Rectangle(clsDPoint(1.0, 2.0, 3.0), 4.0, 5.0)); },
         Hex(F64(1) + F64(2) + F64(3) + F64(4) + F64(5))},
        {"timestamp", [](clsTvxFile& f) { f.WriteTimestamp(clsTimestamp(0x11223344)); }, "44332211"},
        {"object key", [](clsTvxFile& f) { f.WriteObjectKey(clsObjectKey(5, 6)); }, "0500000006000000"},
        {"point reference", [ref](clsTvxFile& f) { f.WritePointRef(ref); },
         Hex(F64(1) + F64(2) + F64(3)) + "04000000" + "07000000" + "09000000"},
        {"byte string", [](clsTvxFile& f) { f.WriteByteString(std::string("a\0b", 3)); }, "03000000610062"},
        {"block word", [](clsTvxFile& f) { f.WriteBlockWord(); }, "00000000"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Written(c.write)), c.hex) << c.name;
}

TEST(TvxFile, ValuesReadBack) {
    clsFeaturePointRef ref;
    ref.Set(clsDPoint(1.5, -2.5, 3.0, 5), 7, 9, 4);
    const std::string body = Written([&](clsTvxFile& f) {
        f.WriteFlag(true);
        f.WriteI16(-300);
        f.WriteI32(-70000);
        f.WriteF32(0.5f);
        f.WriteF64(-1e10);
        f.WriteString("text");
        f.WritePoint(clsDPoint(1.0, 2.0, 3.0, 5));
        f.WriteRect(Rectangle(clsDPoint(1.0, 2.0, 3.0), 4.0, 5.0));
        f.WriteObjectKey(clsObjectKey(UNASSIGNED_LONG, 3));
        f.WritePointRef(ref);
        f.WriteByteString("xyz");
    });
    Reader r(body);
    ASSERT_TRUE(r.file);
    clsTvxFile& f = *r.file;
    bool flag = false;
    std::int16_t s = 0;
    std::int32_t l = 0;
    float fl = 0;
    double d = 0;
    std::string text, bytes;
    clsDPoint p;
    Rectangle rect;
    clsObjectKey key;
    clsFeaturePointRef back;
    ASSERT_TRUE(f.ReadFlag(flag) && f.ReadI16(s) && f.ReadI32(l) && f.ReadF32(fl) && f.ReadF64(d) &&
                f.ReadString(text) && f.ReadPoint(p) && f.ReadRect(rect) && f.ReadObjectKey(key) &&
                f.ReadPointRef(back) && f.ReadByteString(bytes));
    EXPECT_TRUE(flag);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(l, -70000);
    EXPECT_EQ(fl, 0.5f);
    EXPECT_EQ(d, -1e10);
    EXPECT_EQ(text, "text");
    // The precision index is not stored: a point comes back with index 3.
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 3.0);
    EXPECT_EQ(p.Precision(), 3);
    EXPECT_EQ(rect.Origin().z, 3.0);
    EXPECT_EQ(rect.Width(), 4.0);
    EXPECT_EQ(rect.Height(), 5.0);
    EXPECT_EQ(key, clsObjectKey(UNASSIGNED_LONG, 3));
    EXPECT_EQ(back.GetPoint().x, 1.5);
    EXPECT_EQ(back.GetPoint().Precision(), 3);
    EXPECT_EQ(back.GetVertexIndex(), 4);
    EXPECT_EQ(back.GetKey(), clsObjectKey(7, 9));
    EXPECT_EQ(bytes, "xyz");
    // At the end, reads answer false and give cleared values.
    EXPECT_FALSE(f.ReadI32(l));
    EXPECT_EQ(l, 0);
}

TEST(TvxFile, ForeignTrueFlagAndDamagedLengths) {
    {
        Reader r(std::string("\x01\x80", 2));
        bool a = false, b = false;
        ASSERT_TRUE(r.file->ReadFlag(a) && r.file->ReadFlag(b));
        EXPECT_TRUE(a);
        EXPECT_TRUE(b);
    }
    struct Case {
        const char* name;
        bool counted;  // a counted string, else a byte string
        std::string body;
    };
    const Case cases[] = {
        {"negative counted length", true, std::string("\xff\xff" "ab", 4)},
        {"counted length past the end", true, std::string("\x05\x00" "ab", 4)},
        {"negative byte length", false, std::string("\xff\xff\xff\xff", 4)},
        {"huge byte length", false, std::string("\xff\xff\xff\x7f" "ab", 6)},
    };
    for (const Case& c : cases) {
        Reader r(c.body);
        std::string out = "old";
        EXPECT_FALSE(c.counted ? r.file->ReadString(out) : r.file->ReadByteString(out)) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}

TEST(TvxFile, CountedStringTooLongWritesNothing) {
    EXPECT_EQ(Written([](clsTvxFile& f) { EXPECT_FALSE(f.WriteString(std::string(32768, 'a'))); }), "");
    EXPECT_EQ(Written([](clsTvxFile& f) { EXPECT_TRUE(f.WriteString(std::string(32767, 'a'))); }).size(), 32769u);
}

TEST(TvxFile, VariantsKeepTheirValues) {
    // Written type, value setter, expected bytes (after the header), type read back.
    struct Case {
        const char* name;
        std::function<void(VARIANT&)> set;
        std::string hex;
        VARTYPE readType;
        std::function<void(const VARIANT&)> check;
    };
    const auto none = [](const VARIANT&) {};
    const Case cases[] = {
        {"empty", [](VARIANT& v) { v.vt = VT_EMPTY; }, "0000", VT_EMPTY, none},
        {"null", [](VARIANT& v) { v.vt = VT_NULL; }, "0100", VT_NULL, none},
        {"short", [](VARIANT& v) { v.vt = VT_I2; v.iVal = -2; }, "0200feff", VT_I2,
         [](const VARIANT& v) { EXPECT_EQ(v.iVal, -2); }},
        {"long", [](VARIANT& v) { v.vt = VT_I4; v.lVal = 0x01020304; }, "030004030201", VT_I4,
         [](const VARIANT& v) { EXPECT_EQ(v.lVal, 0x01020304); }},
        {"single", [](VARIANT& v) { v.vt = VT_R4; v.fltVal = 1.0f; }, "04000000803f", VT_R4,
         [](const VARIANT& v) { EXPECT_EQ(v.fltVal, 1.0f); }},
        {"double", [](VARIANT& v) { v.vt = VT_R8; v.dblVal = 1.0; }, "0500" + Hex(F64(1.0)), VT_R8,
         [](const VARIANT& v) { EXPECT_EQ(v.dblVal, 1.0); }},
        {"boolean", [](VARIANT& v) { v.vt = VT_BOOL; v.boolVal = VARIANT_TRUE; }, "0b00ffff", VT_BOOL,
         [](const VARIANT& v) { EXPECT_EQ(v.boolVal, VARIANT_TRUE); }},
        {"string", [](VARIANT& v) { v.vt = VT_BSTR; v.bstrVal = SysAllocStringByteLen("a\0b\0", 4); },
         "08000400000061006200", VT_BSTR,
         [](const VARIANT& v) { EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.bstrVal), SysStringByteLen(v.bstrVal)), std::string("a\0b\0", 4)); }},
        // Kinds that would be lost go as the nearest kept kind.
        {"date", [](VARIANT& v) { v.vt = VT_DATE; v.date = 2.5; }, "0500" + Hex(F64(2.5)), VT_R8,
         [](const VARIANT& v) { EXPECT_EQ(v.dblVal, 2.5); }},
        {"currency", [](VARIANT& v) { v.vt = VT_CY; v.cyVal.int64 = 12345; }, "0500" + Hex(F64(1.2345)), VT_R8,
         [](const VARIANT& v) { EXPECT_EQ(v.dblVal, 1.2345); }},
        {"byte", [](VARIANT& v) { v.vt = VT_UI1; v.bVal = 200; }, "0300c8000000", VT_I4,
         [](const VARIANT& v) { EXPECT_EQ(v.lVal, 200); }},
        {"64-bit that fits", [](VARIANT& v) { v.vt = 20; v.cyVal.int64 = -5; }, "0300fbffffff", VT_I4,
         [](const VARIANT& v) { EXPECT_EQ(v.lVal, -5); }},
        {"64-bit too wide", [](VARIANT& v) { v.vt = 20; v.cyVal.int64 = 1LL << 40; },
         "0500" + Hex(F64(1099511627776.0)), VT_R8, [](const VARIANT& v) { EXPECT_EQ(v.dblVal, 1099511627776.0); }},
        {"unsigned 32-bit too wide", [](VARIANT& v) { v.vt = 19; v.lVal = -1; }, "0500" + Hex(F64(4294967295.0)),
         VT_R8, [](const VARIANT& v) { EXPECT_EQ(v.dblVal, 4294967295.0); }},
        // An object is stored as its type alone and comes back empty.
        {"object", [](VARIANT& v) { v.vt = VT_DISPATCH; v.pdispVal = nullptr; }, "0900", VT_EMPTY, none},
    };
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        c.set(v);
        const std::string body = Written([&](clsTvxFile& f) { f.WriteVariant(v); });
        VariantClear(&v);
        EXPECT_EQ(Hex(body), c.hex) << c.name;
        Reader r(body);
        VARIANT back;
        VariantInit(&back);
        back.vt = VT_BSTR;
        back.bstrVal = SysAllocStringByteLen("old", 3);  // cleared by the read
        EXPECT_TRUE(r.file->ReadVariant(back)) << c.name;
        EXPECT_EQ(back.vt, c.readType) << c.name;
        c.check(back);
        VariantClear(&back);
    }
}

TEST(TvxFile, BlockWords) {
    struct Case {
        const char* name;
        std::string body;  // the word, its extension, then the byte 0x5A
        bool ok;
    };
    const Case cases[] = {
        {"plain end", std::string("\0\0\0\0\x5A", 5), true},
        {"optional extension skipped", std::string("\x04\0\0\xC0" "abcd\x5A", 9), true},
        {"required extension", std::string("\x04\0\0\x80" "abcd\x5A", 9), false},
    };
    for (const Case& c : cases) {
        Reader r(c.body);
        EXPECT_EQ(r.file->ReadBlockWord(), c.ok) << c.name;
        // Either way the extension is consumed and the stream stays in step.
        std::uint8_t next = 0;
        EXPECT_TRUE(r.file->ReadByte(next)) << c.name;
        EXPECT_EQ(next, 0x5A) << c.name;
    }
    Reader cut(std::string("\x08\0\0\xC0" "ab", 6));
    EXPECT_FALSE(cut.file->ReadBlockWord());
}

namespace {

// A line that counts its reconnections.
class CountingLine : public clsPolyline {
public:
    CountingLine(std::int32_t id, int* counter) : clsPolyline(id), m_pCounter(counter) { SetAreaID(1); }
    void ReconnectAnnotation() override { ++*m_pCounter; }

private:
    int* m_pCounter;
};

}  // namespace

TEST(TvxFile, ReconnectionWhenTheLastFileCloses) {
    int countA = 0, countB = 0;
    CountingLine a(1, &countA), b(2, &countB);
    const std::int32_t refsBefore = a.GetRefCount();
    MemoryFile s1, s2;
    auto first = clsTvxFile::Create(&s1);
    auto second = clsTvxFile::Create(&s2);
    EXPECT_EQ(clsTvxFile::GetOpenCount(), 2);
    first->RegisterForReconnect(&a);
    second->RegisterForReconnect(&b);
    second->RegisterForReconnect(&a);  // already there: once in the order
    EXPECT_EQ(clsTvxFile::GetReconnectCount(), 2);
    EXPECT_EQ(a.GetRefCount(), refsBefore + 1);

    first.reset();
    EXPECT_EQ(countA + countB, 0);
    EXPECT_EQ(clsTvxFile::GetOpenCount(), 1);
    second.reset();
    EXPECT_EQ(countA, 1);
    EXPECT_EQ(countB, 1);
    EXPECT_EQ(clsTvxFile::GetOpenCount(), 0);
    EXPECT_EQ(clsTvxFile::GetReconnectCount(), 0);
    EXPECT_FALSE(clsTvxFile::IsReconnecting());
    EXPECT_EQ(a.GetRefCount(), refsBefore);

    // A new round starts with an empty set.
    MemoryFile s3;
    auto third = clsTvxFile::Create(&s3);
    third->RegisterForReconnect(&a);
    third.reset();
    EXPECT_EQ(countA, 2);
}

TEST(TvxFile, NotifierSendsTheFileAsSender) {
    MemoryFile stream;
    auto file = clsTvxFile::Create(&stream);
    struct Seen {
        std::int32_t code = 0;
        void* sender = nullptr;
    } seen;
    file->AddHandler(
        [](std::int32_t code, void*, void* sender, void* context, bool*) {
            auto* s = static_cast<Seen*>(context);
            s->code = code;
            s->sender = sender;
        },
        &seen);
    file->Notify(TVX_NOTICE_AREA_WITHOUT_ID, nullptr);
    EXPECT_EQ(seen.code, TVX_NOTICE_AREA_WITHOUT_ID);
    EXPECT_EQ(seen.sender, file.get());
    file->RemoveHandler(&seen);
}
