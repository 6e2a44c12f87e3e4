#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABAG.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/storage_testing.h"
#include "core/storage/tests/usrtest_module.h"
#include "orbel/COMUTIL.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "platform/sys/library.h"
#include "platform/sys/memfile.h"
#include "platform/testing/testing.h"

namespace {

using platform::com::Ptr;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::Key;
using platform::sys::MemoryFile;
using testing::HasSubstr;

// Registers a program identifier for a class served by the test module (without loading it).
void RegisterName(const std::string& progid, int index) {
    const std::string clsid = usrtest::ClassID(index).to_string();
    auto key = Key::create(HKEY_CLASSES_ROOT, progid + "\\CLSID");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->setString("", clsid));
    auto server = Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->setString("", USRTEST_MODULE));
}

// Every test class registered under its name, and the class the module does not serve.
class UserObjectRecord : public testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < usrtest::kClassCount; ++i) RegisterName(usrtest::kClasses[i].progid, i);
        RegisterName("UsrTest.Unserved", usrtest::kUnserved);
    }

    static bool ModuleLoaded() {
        return std::filesystem::exists(platform::testing::testHome() / usrtest::kLoadMarker);
    }
    // The module's counts; loads the module, so only once something has.
    static usrtest::Log& ModuleLog() {
        platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(USRTEST_MODULE);
        EXPECT_NE(module, nullptr);
        return *module->function<usrtest::LogFunction>("usrtest_log")();
    }

    // A user object made through its component, as a host would; the caller deletes it.
    static clsUserObject* Make(const char* progid, std::int32_t id = 17) {
        Ptr<IMapObjectExtension> extension;
        EXPECT_EQ(platform::com::Runtime::create_by_progid(progid, nullptr, IID_IMapObjectExtension,
                                                          extension.put_void()),
                  S_OK);
        Ptr<IUnknown> inner;
        EXPECT_EQ(extension->get_Inner(inner.put()), S_OK);
        void* drawn = nullptr;
        EXPECT_EQ(SafeQueryInterface(inner.get(), CLSID_MapUserObject, &drawn), S_OK);
        auto* user = static_cast<clsUserObject*>(drawn);
        user->SetID(id);
        const clsDPoint points[] = {clsDPoint(1000.0, 2000.0), clsDPoint(5000.0, 2000.0), clsDPoint(5000.0, 9000.0)};
        user->AddPoints(3, points);
        user->SetClosed(true);
        return user;
    }
    static usrtest::State& StateOf(const clsDrawnObject* object) {
        Ptr<usrtest::IUsrTestControl> control =
            Ptr<usrtest::IUsrTestControl>::query(static_cast<const clsUserObject*>(object)->GetOuter(),
                                                 usrtest::IID_IUsrTestControl);
        EXPECT_TRUE(control);
        return *control->GetState();
    }
    static std::string TypeNameOf(const clsDrawnObject* object) {
        Ptr<IMapObjectExtension> extension = Ptr<IMapObjectExtension>::query(
            static_cast<const clsUserObject*>(object)->GetOuter(), IID_IMapObjectExtension);
        platform::com::BStr name;
        if (!extension || FAILED(extension->get_TypeName(name.receive()))) return {};
        return name.utf8();
    }

    // Records written through one content file; the bytes after the header.
    static std::vector<std::uint8_t> Write(const std::vector<clsDrawnObject*>& objects) {
        MemoryFile stream;
        {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
            for (clsDrawnObject* object : objects) EXPECT_TRUE(file->WriteFeature(object));
        }
        return std::vector<std::uint8_t>(stream.data.begin() + TVX_HEADER_SIZE, stream.data.end());
    }
    // Reads records one after another through one content file until one fails; every
    // object handed out is returned (the caller deletes them).
    static std::vector<clsDrawnObject*> Read(const std::vector<std::uint8_t>& records, bool* allRead = nullptr,
                                             std::int32_t areaID = 9) {
        MemoryFile stream;
        stream.data.assign(TVX_HEADER, TVX_HEADER + 8);
        stream.data.push_back(0x00);
        stream.data.push_back(0x02);
        stream.data.insert(stream.data.end(), records.begin(), records.end());
        std::vector<clsDrawnObject*> objects;
        bool ok = true;
        {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
            EXPECT_TRUE(file);
            std::int32_t classID = 0;
            while (ok && file->ReadI32(classID)) {
                clsDrawnObject* object = nullptr;
                ok = file->ReadFeature(areaID, classID, &object);
                if (object) objects.push_back(object);
            }
        }
        if (allRead) *allRead = ok;
        return objects;
    }
    static void Delete(std::vector<clsDrawnObject*>& objects) {
        for (clsDrawnObject* object : objects) delete object;
        objects.clear();
    }

    // A user-object record naming a type, with an empty geometry and nothing persisted.
    static std::vector<std::uint8_t> RecordNaming(const std::string& typeName) {
        MemoryFile stream;
        {
            std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
            file->WriteI32(CLASSID_USER_OBJECT);
            file->WriteI32(5);
            file->WriteI32(0x7fffffff);
            file->WriteI16(-2);
            file->WriteTimestamp(clsTimestamp());
            file->WriteI32(0);
            file->WriteI32(0x7fffffff);
            EXPECT_TRUE(file->WriteString(typeName));
            file->WriteI32(0);
            file->WriteI32(0);
            file->WriteRect(Rectangle());
            file->WriteFlag(false);
            file->WriteI16(0);
            file->WriteBlockWord();
        }
        return std::vector<std::uint8_t>(stream.data.begin() + TVX_HEADER_SIZE, stream.data.end());
    }
};

void ExpectSameGeometry(const clsDrawnObject* read, const clsDrawnObject* written) {
    ASSERT_EQ(read->GetCount(), written->GetCount());
    for (std::int32_t i = 0; i < written->GetCount(); ++i) {
        clsDPoint a, b;
        read->GetPoint(i, &a);
        written->GetPoint(i, &b);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
    EXPECT_EQ(read->IsClosed(), written->IsClosed());
}

TEST_F(UserObjectRecord, EachPersistenceRoundTripsAndIsWrittenAgainByteForByte) {
    struct Case {
        const char* progid;
        int bagSaves, streamSaves;
    };
    const Case cases[] = {
        {"UsrTest.Bag", 1, 0},
        {"UsrTest.Both", 1, 0},  // a bag is preferred over a stream
        {"UsrTest.Stream", 0, 1},
        {"UsrTest.Plain.3", 0, 0},  // geometry only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progid);
        clsUserObject* user = Make(c.progid);
        usrtest::State& state = StateOf(user);
        state.values.emplace_back(u"Name", platform::com::Variant(std::u16string_view(u"Main Street")));
        state.values.emplace_back(u"Count", platform::com::Variant(std::int32_t{42}));
        state.values.emplace_back(u"Ratio", platform::com::Variant(2.5));
        state.bytes = std::string("\x00\x01raw\xff", 6);
        const std::vector<std::uint8_t> record = Write({user});
        EXPECT_EQ(state.bagSaves, c.bagSaves);
        EXPECT_EQ(state.streamSaves, c.streamSaves);

        bool allRead = false;
        std::vector<clsDrawnObject*> read = Read(record, &allRead);
        EXPECT_TRUE(allRead);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0]->GetClassID(), CLASSID_USER_OBJECT);
        EXPECT_EQ(read[0]->GetID(), 17);
        EXPECT_EQ(read[0]->GetAreaID(), 9);
        EXPECT_EQ(TypeNameOf(read[0]), c.progid);
        ExpectSameGeometry(read[0], user);
        usrtest::State& back = StateOf(read[0]);
        EXPECT_EQ(back.bagLoads, c.bagSaves);
        EXPECT_EQ(back.streamLoads, c.streamSaves);
        if (c.bagSaves) {
            ASSERT_EQ(back.values.size(), 3u);
            EXPECT_EQ(platform::com::bstr_to_utf8(back.values[0].second.bstrVal), "Main Street");
            EXPECT_EQ(back.values[1].second.vt, VT_I4);
            EXPECT_EQ(back.values[1].second.lVal, 42);
            EXPECT_EQ(back.values[2].second.dblVal, 2.5);
        } else {
            EXPECT_TRUE(back.values.empty());
        }
        EXPECT_EQ(back.bytes, c.streamSaves ? state.bytes : std::string());
        // What was read is written again as it was.
        back.bytes = state.bytes;
        EXPECT_EQ(Write({read[0]}), record);
        Delete(read);
        delete user;
    }
}

TEST_F(UserObjectRecord, AnObjectValueOfABagComesBackEmpty) {
    clsUserObject* user = Make("UsrTest.Bag");
    usrtest::State& state = StateOf(user);
    state.values.emplace_back(u"Name", platform::com::Variant(std::u16string_view(u"kept")));
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;  // a null object: only its type goes into the record
    state.values.emplace_back(u"Object", platform::com::Variant(object));
    std::vector<clsDrawnObject*> read = Read(Write({user}));
    ASSERT_EQ(read.size(), 1u);
    const usrtest::State& back = StateOf(read[0]);
    ASSERT_EQ(back.values.size(), 2u);
    EXPECT_EQ(platform::com::bstr_to_utf8(back.values[0].second.bstrVal), "kept");
    EXPECT_EQ(back.values[1].first, u"Object");
    EXPECT_EQ(back.values[1].second.vt, VT_EMPTY);
    Delete(read);
    delete user;
}

TEST_F(UserObjectRecord, ElevenTypesThroughOneFileAskThePlatformOncePerTypeWhileCached) {
    std::vector<clsDrawnObject*> written;
    for (int i = 0; i < 11; ++i) written.push_back(Make(usrtest::kClasses[usrtest::kFirstPlain + i].progid, 100 + i));
    // The eleventh type takes the entry at the round-robin position, which has moved once per
    // look-up; the type it held is asked for again, another is still cached.
    const std::int32_t evicted = (clsTvxFile::GetFactoryRoundRobin() + 11) % clsTvxFile::FACTORY_CACHE_SIZE;
    const std::int32_t kept = (evicted + 5) % clsTvxFile::FACTORY_CACHE_SIZE;
    written.push_back(Make(usrtest::kClasses[usrtest::kFirstPlain + kept].progid, 200));
    written.push_back(Make(usrtest::kClasses[usrtest::kFirstPlain + evicted].progid, 201));
    const std::vector<std::uint8_t> records = Write(written);
    usrtest::Log& log = ModuleLog();
    for (int& n : log.classObjectRequests) n = 0;  // making them asked the platform too

    bool allRead = false;
    std::vector<clsDrawnObject*> read = Read(records, &allRead);
    EXPECT_TRUE(allRead);
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i]->GetID(), written[i]->GetID());
        EXPECT_EQ(TypeNameOf(read[i]), TypeNameOf(written[i]));
    }
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(log.classObjectRequests[usrtest::kFirstPlain + i], i == evicted ? 2 : 1) << "type " << i + 1;
    Delete(read);
    Delete(written);
}

TEST_F(UserObjectRecord, ReleasingTheCacheAsksThePlatformAgain) {
    clsUserObject* user = Make("UsrTest.Plain.1");
    const std::vector<std::uint8_t> record = Write({user});
    usrtest::Log& log = ModuleLog();
    const int before = log.classObjectRequests[usrtest::kFirstPlain];
    MemoryFile stream;
    stream.data.assign(TVX_HEADER, TVX_HEADER + 8);
    stream.data.push_back(0x00);
    stream.data.push_back(0x02);
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            platform::com::IClassFactory* factory = file->GetClassFactory("UsrTest.Plain.1");
            ASSERT_NE(factory, nullptr);
            factory->Release();
        }
        EXPECT_EQ(log.classObjectRequests[usrtest::kFirstPlain], before + round + 1);
        file->ReleaseFactoryCache();
    }
    delete user;
}

TEST_F(UserObjectRecord, NamesThatAreNoRegisteredKeyMakeNoObjectAndLoadNoModule) {
    // The store holds no such names either; the longest goes past the cache entry's room.
    const std::string tooLong(clsTvxFile::TYPE_NAME_MAX + 1, 'U');
    const std::string names[] = {
        "UsrTest.Missing",
        tooLong,
        std::string(4000, 'U'),
        "UsrTest.\x01Plain",
        USRTEST_MODULE,
        "../usrtest_module.so",
        "UsrTest.Plain.1\\CLSID",
        "C:usrtest_module.so",
        "",
    };
    const std::uint64_t opens = platform::sys::NativeLibrary::openCount();
    stgtest::QuietReports quiet;
    for (const std::string& name : names) {
        SCOPED_TRACE(name.substr(0, 40));
        bool allRead = true;
        std::vector<clsDrawnObject*> read = Read(RecordNaming(name), &allRead);
        EXPECT_FALSE(allRead);
        EXPECT_TRUE(read.empty());
        Delete(read);
    }
    EXPECT_TRUE(quiet.Texts().empty());
    EXPECT_FALSE(ModuleLoaded());
    EXPECT_EQ(platform::sys::NativeLibrary::openCount(), opens);
}

TEST_F(UserObjectRecord, ANameOfTheLongestCachedLengthIsMade) {
    const std::string longest(clsTvxFile::TYPE_NAME_MAX, 'U');
    RegisterName(longest, usrtest::kFirstPlain);
    bool allRead = false;
    std::vector<clsDrawnObject*> read = Read(RecordNaming(longest), &allRead);
    EXPECT_TRUE(allRead);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->GetCount(), 0);
    EXPECT_EQ(TypeNameOf(read[0]), "UsrTest.Plain.1");
    Delete(read);
}

TEST_F(UserObjectRecord, EachFailingStepIsReportedAndMakesNoObject) {
    struct Case {
        const char* progid;
        std::string report;
    };
    const Case cases[] = {
        {"UsrTest.Unserved",
         "Failed to get class factory " + usrtest::ClassID(usrtest::kUnserved).to_string() + ": [80040111]"},
        {"UsrTest.NoCreate", "CoCreateInstance failed UsrTest.NoCreate " + IID_IMapObjectExtension.to_string() +
                                 ": [8007000e]"},
        {"UsrTest.NoInner", "get_inner failed"},
        {"UsrTest.NoIdentity", "SAFEQI failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progid);
        stgtest::QuietReports quiet;
        bool allRead = true;
        std::vector<clsDrawnObject*> read = Read(RecordNaming(c.progid), &allRead);
        EXPECT_FALSE(allRead);
        EXPECT_TRUE(read.empty());
        ASSERT_EQ(quiet.Texts().size(), 1u);
        EXPECT_THAT(quiet.Texts()[0], HasSubstr(c.report));
        Delete(read);
    }
}

TEST_F(UserObjectRecord, AComponentWithoutAnExtensionIsNotWritten) {
    clsUserObject* user = Make("UsrTest.Plain.1");
    user->SetOuter(nullptr);  // the component goes; no outer object answers
    MemoryFile stream;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&stream);
        EXPECT_FALSE(file->WriteFeature(user));
    }
    EXPECT_EQ(stream.data.size(), TVX_HEADER_SIZE);
    delete user;
}

}  // namespace
