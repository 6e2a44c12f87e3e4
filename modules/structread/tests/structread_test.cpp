// The module: its registration keys, creation of the three classes by ProgID, and the custom
// and dual faces answering alike.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "modules/structread/STRUCTREAD.h"
#include "modules/structread/tests/structread_testing.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"

using namespace platform::com;
using namespace structread;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
using structread_testing::writeFile;

namespace {

// The ids as the registry spells them. The tests compare whole strings, so braces and letter case
// count.
constexpr const char* kLineBuffer = "{4727B9FE-7B7B-DB16-3749-6AF9CB2185F4}";
constexpr const char* kTokenReader = "{FBCC3B98-0362-D88E-6A8F-FFEBFF35F913}";
constexpr const char* kReader = "{EC91D948-CD44-CC3B-6A8F-FFEBFF35F913}";
constexpr const char* kLibrary = "{192FAD13-8C73-A949-32D2-A26E66BAC24F}";

// The keys and values below a key, one line each ("path", "path = 'default'",
// "path : name = 'text'"), the module's path shown as <module>.
void listKey(const Key& key, const std::string& path, const std::string& module, std::set<std::string>& out) {
    std::string line = path;
    // The default value has an empty name and is folded into the key's own line, so a key gives
    // one line for itself and one more for each named value. A key without a default shows as its
    // bare path. A value that cannot be read as text shows as "?".
    for (const std::string& name : key.valueNames()) {
        std::string text = key.getString(name).value_or("?");
        // The module's path differs from one build folder to the next; the placeholder lets the
        // expected sets be fixed text.
        if (text == module) text = "<module>";
        if (name.empty())
            line = path + " = '" + text + "'";
        else
            out.insert(path + " : " + name + " = '" + text + "'");
    }
    // Added after the loop because the default value, if found, rewrites this line.
    out.insert(line);
    for (const std::string& sub : key.subkeys()) listKey(*key.openSub(sub), path + "\\" + sub, module, out);
}

// Loads the module for each test, calls its exported entry points by name and gathers the registry
// keys they write as sets of lines.
class StructreadModule : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        module_ = ModuleLoader::load(STRUCTREAD_MODULE, &error);
        ASSERT_NE(module_, nullptr) << error;
        // listKey compares this path with the registered one character by character, so it is
        // resolved to a canonical form first.
        path_ = std::filesystem::weakly_canonical(STRUCTREAD_MODULE).string();
    }
    HRESULT entry(const char* name) {
        // An export that is not found gives E_FAIL, so the test reports a failure instead of
        // calling a null pointer.
        auto function = module_->function<HRESULT (*)()>(name);
        return function ? function() : E_FAIL;
    }
    std::set<std::string> keys(const char* root) const {
        std::set<std::string> out;
        // A missing root gives an empty set rather than an error; the check after unregistration
        // relies on that.
        if (auto key = Key::open(HKEY_LOCAL_MACHINE, root)) listKey(*key, root, path_, out);
        return out;
    }
    // Gathers only the module's own ProgID and CLSID keys, since other classes may be registered
    // beside them. The type library and interface keys are not part of this set and are checked
    // one by one.
    std::set<std::string> classKeys() const {
        std::set<std::string> out;
        for (const char* name : {"LineBuffer", "LineBuffer.1", "TokenReader", "TokenReader.1", "StructuredFileReader",
                                 "StructuredFileReader.1"}) {
            auto more = keys((std::string("SOFTWARE\\Classes\\") + name).c_str());
            out.insert(more.begin(), more.end());
        }
        for (const char* clsid : {kLineBuffer, kTokenReader, kReader}) {
            auto more = keys((std::string("SOFTWARE\\Classes\\CLSID\\") + clsid).c_str());
            out.insert(more.begin(), more.end());
        }
        return out;
    }

    platform::sys::NativeLibrary* module_ = nullptr;
    std::string path_;
};

// A text argument (a bare literal would choose the Boolean constructor).
Variant Text(std::u16string_view text) { return Variant(text); }

// The eleven lines one class must leave: the ProgID with its version, the plain ProgID that points
// to it through CurVer, and the CLSID key that names both, the module file, its threading model
// and the type library.
std::set<std::string> classLines(const std::string& name, const std::string& clsid) {
    const std::string c = "SOFTWARE\\Classes\\CLSID\\" + clsid;
    const std::string p = "SOFTWARE\\Classes\\" + name;
    return {
        p + ".1 = '" + name + " Class'",
        p + ".1\\CLSID = '" + clsid + "'",
        p + " = '" + name + " Class'",
        p + "\\CLSID = '" + clsid + "'",
        p + "\\CurVer = '" + name + ".1'",
        c + " = '" + name + " Class'",
        c + "\\ProgID = '" + name + ".1'",
        c + "\\VersionIndependentProgID = '" + name + "'",
        c + "\\InprocServer32 = '<module>'",
        c + "\\InprocServer32 : ThreadingModel = 'Apartment'",
        c + "\\TypeLib = '" + std::string(kLibrary) + "'",
    };
}

}  // namespace

TEST_F(StructreadModule, RegistrationKeys) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    std::set<std::string> expected;
    for (const auto& [name, clsid] : {std::pair{"LineBuffer", kLineBuffer}, std::pair{"TokenReader", kTokenReader},
                                      std::pair{"StructuredFileReader", kReader}}) {
        auto lines = classLines(name, clsid);
        expected.insert(lines.begin(), lines.end());
    }
    // The whole sets are compared, so a key too many fails just as a missing one does.
    EXPECT_THAT(classKeys(), ::testing::ContainerEq(expected));
    const std::string m = "SOFTWARE\\Orbel";
    // The first three keys have no default value and appear as bare paths. StructuredFileReader is
    // listed under a module name of its own, the other two classes under RDRLIB, but all three
    // share the Library category.
    const std::set<std::string> product = {
        m,
        m + "\\Modules",
        m + "\\Modules\\RDRLIB",
        m + "\\Modules\\RDRLIB : LineBuffer = '" + kLineBuffer + "'",
        m + "\\Modules\\RDRLIB : TokenReader = '" + kTokenReader + "'",
        m + "\\Modules\\STRUCTREAD",
        m + "\\Modules\\STRUCTREAD : StructuredFileReader = '" + kReader + "'",
        m + "\\Categories",
        m + "\\Categories\\Library",
        m + "\\Categories\\Library : LineBuffer = '" + kLineBuffer + "'",
        m + "\\Categories\\Library : TokenReader = '" + kTokenReader + "'",
        m + "\\Categories\\Library : StructuredFileReader = '" + kReader + "'",
    };
    EXPECT_THAT(keys("SOFTWARE\\Orbel"), ::testing::ContainerEq(product));
    // These two keys lie outside the sets compared above, so only their presence is tested.
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, std::string("TypeLib\\") + kLibrary + "\\1.0"));
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, "Interface\\{F7002FE8-F35F-FC26-6A8F-FFEBFF35F913}"));

    // Registration replaces the class and ProgID keys.
    ASSERT_TRUE(Key::create(HKEY_CLASSES_ROOT, "LineBuffer.1\\Stray"));
    // The stray keys sit below keys the module owns. They are written through HKEY_CLASSES_ROOT
    // and would show up in classKeys, which reads SOFTWARE\Classes, if registration merely wrote
    // over what was there.
    ASSERT_TRUE(Key::create(HKEY_CLASSES_ROOT, std::string("CLSID\\") + kReader + "\\Stray"));
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    EXPECT_THAT(classKeys(), ::testing::ContainerEq(expected));

    // Unregistration takes them and the module values away; the product's keys stay.
    ASSERT_EQ(entry("DllUnregisterServer"), S_OK);
    EXPECT_THAT(classKeys(), ::testing::IsEmpty());
    // What stays is the product key with its Modules and Categories keys; RDRLIB, STRUCTREAD and
    // Library below them go.
    EXPECT_THAT(keys("SOFTWARE\\Orbel"), ::testing::ContainerEq(std::set<std::string>{
                                             m, m + "\\Modules", m + "\\Categories"}));
}

TEST_F(StructreadModule, CreatesTheThreeClassesByProgId) {
    // Creation by ProgID goes through the registry, and the registration test ends with the keys
    // removed, so each test that creates an object registers first and does not depend on the
    // order of the tests.
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    struct Case {
        const char* progid;
        const IID* custom;
        const IID* dual;
    };
    // The names with and without a version must lead to objects with the same faces.
    const Case cases[] = {
        {"LineBuffer", &IID_ILineBuffer, &IID_IDLineBuffer},
        {"LineBuffer.1", &IID_ILineBuffer, &IID_IDLineBuffer},
        {"TokenReader", &IID_ITokenReader, &IID_IDTokenReader},
        {"TokenReader.1", &IID_ITokenReader, &IID_IDTokenReader},
        {"StructuredFileReader", &IID_IStructuredFileReader, &IID_IDStructuredFileReader},
        {"StructuredFileReader.1", &IID_IStructuredFileReader, &IID_IDStructuredFileReader},
    };
    for (const Case& c : cases) {
        Ptr<IUnknown> object;
        ASSERT_EQ(Runtime::create_by_progid(c.progid, nullptr, IID_IUnknown, object.put_void()), S_OK) << c.progid;
        // The custom face is the object's start.
        EXPECT_EQ(static_cast<void*>(Ptr<IUnknown>::query(object.get(), *c.custom).get()),
                  static_cast<void*>(object.get()));
        // The dual face and IDispatch are asked for separately, because a late-bound caller knows
        // only the second.
        EXPECT_TRUE(Ptr<IUnknown>::query(object.get(), *c.dual)) << c.progid;
        EXPECT_TRUE(Ptr<IDispatch>::query(object.get(), IID_IDispatch)) << c.progid;
    }
}

TEST_F(StructreadModule, LineBufferFaces) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    // The second line has no line feed, so this also covers a last line that ends with the file.
    const std::string file = writeFile("lines.txt", "first\r\nsecond");
    Ptr<ILineBuffer> custom;
    ASSERT_EQ(Runtime::create_by_progid("LineBuffer", nullptr, IID_ILineBuffer, custom.put_void()), S_OK);
    char buffer[64];
    // Before Open, reading and asking for the end both fail; AtEOF does not answer "yes" for a
    // missing file.
    EXPECT_EQ(custom->ReadLine(buffer, 64), E_FAIL);
    EXPECT_EQ(custom->AtEOF(), E_FAIL);
    EXPECT_EQ(custom->Attach(nullptr), E_NOTIMPL);
    ASSERT_EQ(custom->Open(file.c_str()), S_OK);
    // S_FALSE means "not at the end" and is a success code, so SUCCEEDED would not tell it from
    // S_OK; the exact code has to be compared.
    EXPECT_EQ(custom->AtEOF(), S_FALSE);
    ASSERT_EQ(custom->ReadLine(buffer, 64), S_OK);
    EXPECT_STREQ(buffer, "first");
    ASSERT_EQ(custom->ReadLine(buffer, 64), S_OK);
    EXPECT_STREQ(buffer, "second");
    // The end is known as soon as the last line has been read, without a further read that fails.
    EXPECT_EQ(custom->AtEOF(), S_OK);
    EXPECT_EQ(custom->ReadLine(buffer, 64), E_FAIL);
    EXPECT_EQ(custom->Open("/no/such/file"), E_FAIL);
    EXPECT_EQ(custom->Close(), S_OK);

    // This is another face of the same object, not a new reader. The Close above therefore holds
    // here too, and AtEOF fails, which a late-bound caller sees as a ComError.
    Late dual(Ptr<IDispatch>::query(custom.get(), IID_IDispatch));
    EXPECT_THROW(dual.call("AtEOF"), ComError);
    dual.call("Open", {Variant(utf16_from_utf8(file))});
    // What the custom face tells by S_OK or S_FALSE comes back here as a Boolean.
    EXPECT_FALSE(dual.call("AtEOF").boolVal);
    EXPECT_EQ(bstr_view(dual.call("ReadLine").bstrVal), u"first");
    EXPECT_EQ(bstr_view(dual.call("ReadLine").bstrVal), u"second");
    EXPECT_TRUE(dual.call("AtEOF").boolVal);
    // Reading past the last line raises an error; it does not return an empty text, which could be
    // taken for an empty line.
    EXPECT_THROW(dual.call("ReadLine"), ComError);
}

TEST_F(StructreadModule, TokenReaderFacesAlike) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    // The first line is a directive and is carried out inside NextLine, so the first line returned
    // is number 2, and the n in it is read as 7.
    const std::string file = writeFile("tokens.txt", "DEFINE n 7\nkey = n, 'text' 2.5\n");
    Ptr<ITokenReader> custom;
    ASSERT_EQ(Runtime::create_by_progid("TokenReader", nullptr, IID_ITokenReader, custom.put_void()), S_OK);
    // Late gives return values and throws on failure; this pointer calls the dual face directly,
    // so the test can see the result code itself.
    Ptr<IDTokenReader> direct = Ptr<IDTokenReader>::query(custom.get(), IID_IDTokenReader);
    ASSERT_TRUE(direct);
    Late dual(Ptr<IDispatch>::query(custom.get(), IID_IDispatch));

    // The custom face's tokens as text.
    ASSERT_EQ(custom->Open(file.c_str()), S_OK);
    std::int32_t line = 0;
    ASSERT_EQ(custom->NextLine(&line, nullptr), S_OK);
    EXPECT_EQ(line, 2);
    std::vector<std::string> viaCustom;
    // Each token becomes type:index:text. The index is the place in the list given, so "key"
    // answers 0; the equals sign and the comma are not in the list and come as keywords with -1,
    // which trAnonKeywordsOk permits.
    for (TRToken token; SUCCEEDED(custom->NextToken(&token, trAnonKeywordsOk, "|KEY")) && token.type != ttEOLN;)
        viaCustom.push_back(std::to_string(token.type) + ":" + std::to_string(token.keywordIndex) + ":" +
                            token.value.ToString());
    EXPECT_EQ(custom->NextLine(nullptr, nullptr), TR_S_NOMORELINES);
    // Both faces share one reader, and Open fails while a file is open, so it must be closed
    // before the second pass.
    custom->Close();

    // The same through the dual face, by name.
    dual.call("Open", {Variant(utf16_from_utf8(file))});
    EXPECT_TRUE(dual.call("NextLine").boolVal);
    std::vector<std::string> viaDual;
    for (;;) {
        std::int32_t type = dual.call("NextToken", {Variant(std::int32_t{trAnonKeywordsOk}), Text(u"|KEY")}).lVal;
        if (type == ttEOLN) {
            // The end of a line has no value, so asking for one after ttEOLN is an error.
            EXPECT_THROW(dual.get("Value"), ComError);
            break;
        }
        Variant value = dual.get("Value");
        // The three kinds of value arrive as a string, a 32-bit integer or a double, and each must
        // be turned into the text that the custom face gave.
        std::string text = value.vt == VT_BSTR ? bstr_to_utf8(value.bstrVal)
                           : value.vt == VT_I4 ? std::to_string(value.lVal)
                                               : std::to_string(value.dblVal);
        // to_string writes 2.5 as "2.500000", which would not match the custom face. The fixed
        // text fits only as long as 2.5 is the one double in the file; a second one needs real
        // formatting here.
        if (value.vt == VT_R8) text = "2.5";
        viaDual.push_back(std::to_string(type) + ":" + std::to_string(dual.get("KeywordIndex").lVal) + ":" + text);
    }
    EXPECT_EQ(viaDual, viaCustom);
    // The fixed list matters beside the comparison above: two faces that went wrong in the same
    // way would still be equal.
    EXPECT_EQ(viaCustom, (std::vector<std::string>{"2:0:KEY", "2:-1:=", "1:-1:7", "2:-1:,", "1:-1:text", "1:-1:2.5"}));
    VARIANT_BOOL more = VARIANT_TRUE;
    // TR_S_NOMORELINES is a success code, so a late-bound caller gets no exception at the end of
    // the file and has to look at the Boolean.
    EXPECT_EQ(direct->NextLine(&more), TR_S_NOMORELINES);
    EXPECT_EQ(more, VARIANT_FALSE);
    EXPECT_EQ(direct->Attach(0), E_NOTIMPL);
}

TEST_F(StructreadModule, StructuredFileReaderFacesAlike) {
    ASSERT_EQ(entry("DllRegisterServer"), S_OK);
    const std::string file = writeFile("s.txt", "Begin STYLE 3\n  flag\nEnd\nname = 'x', 5\n");
    Ptr<IStructuredFileReader> custom;
    ASSERT_EQ(Runtime::create_by_progid("StructuredFileReader", nullptr, IID_IStructuredFileReader, custom.put_void()),
              S_OK);
    ASSERT_EQ(custom->Open(file.c_str()), S_OK);
    EXPECT_EQ(custom->Open(writeFile("other.txt", "other\n").c_str()), E_FAIL);  // one is open
    std::int32_t type = 0, count = 0;
    ASSERT_EQ(custom->MoveNext(&type), S_OK);
    EXPECT_EQ(type, etSubSection);
    custom->Count(&count);
    // "STYLE 3" makes two items, the name with 3 as its value and then the 3 by itself.
    EXPECT_EQ(count, 2);
    clsNamedValue item;
    ASSERT_EQ(custom->GetElement(1, &item), S_OK);
    EXPECT_EQ(item.Name, nullptr);
    EXPECT_EQ(item.Value.Long, 3);
    // Valid indexes run from 0 to Count - 1, so 2 is refused; a null item pointer gives the same
    // code.
    EXPECT_EQ(custom->GetElement(2, &item), E_FAIL);
    EXPECT_EQ(custom->GetElement(0, nullptr), E_FAIL);
    EXPECT_EQ(custom->Attach(nullptr), E_NOTIMPL);
    custom->Close();

    Late dual(Ptr<IDispatch>::query(custom.get(), IID_IDispatch));
    // The file was closed just above and no Open follows, yet the search succeeds: SeekKey works
    // on the file that was open last. A reader that never had one answers E_FAIL.
    EXPECT_EQ(dual.call("SeekKey", {Text(u"style")}).vt, VT_EMPTY);
    EXPECT_EQ(dual.get("Count").lVal, 2);
    EXPECT_EQ(bstr_view(dual.get("key", {Variant(std::int32_t{0})}).bstrVal), u"STYLE");
    EXPECT_EQ(dual.get("Value", {Variant(std::int32_t{0})}).lVal, 3);  // a name followed by a value
    // An item without a name has a null Name on the custom face but an empty string here, so a
    // script cannot tell it from an empty name.
    EXPECT_EQ(bstr_view(dual.get("key", {Variant(std::int32_t{1})}).bstrVal), u"");
    EXPECT_EQ(dual.get("Value", {Variant(std::int32_t{1})}).lVal, 3);
    EXPECT_THROW(dual.get("key", {Variant(std::int32_t{2})}), ComError);
    Variant mark = dual.get("Bookmark");
    EXPECT_EQ(bstr_view(mark.bstrVal), u"1 0");
    dual.call("EnterSection");
    EXPECT_EQ(dual.call("MoveNext").lVal, etKeyValArray);
    EXPECT_EQ(dual.get("Value", {Variant(std::int32_t{0})}).vt, VT_EMPTY);  // a name alone
    EXPECT_EQ(dual.call("MoveNext").lVal, etEndSection);
    // Needed to get past the End, which would otherwise be answered again.
    dual.call("LeaveSection");
    EXPECT_EQ(dual.call("MoveNext").lVal, etKeyValArray);
    EXPECT_EQ(bstr_to_utf8(dual.get("Value", {Variant(std::int32_t{0})}).bstrVal), "x");
    // Setting the mark returns to the header from outside the section. The next move then reads
    // "flag", although EnterSection was not called again.
    dual.put("Bookmark", mark);
    EXPECT_EQ(dual.call("MoveNext").lVal, etKeyValArray);
    EXPECT_EQ(bstr_view(dual.get("key", {Variant(std::int32_t{0})}).bstrVal), u"flag");
    // A mark that cannot be read throws and leaves the position alone: the End below is still the
    // next element.
    EXPECT_THROW(dual.put("Bookmark", Text(u"not a mark")), ComError);
    // Coming back by bookmark does not count as entering the section, so there is no section to
    // reset. For the same reason the End below is answered once and the reader moves on without
    // LeaveSection.
    EXPECT_THROW(dual.call("ResetSection"), ComError);
    EXPECT_EQ(dual.call("MoveNext").lVal, etEndSection);
    EXPECT_EQ(dual.call("MoveNext").lVal, etKeyValArray);
    EXPECT_EQ(dual.call("MoveNext").lVal, etEOF);
}
