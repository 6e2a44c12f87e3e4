/*
 * Checks the two storage objects that COM-based user objects save into, a name-to-value bag and a
 * byte stream over a content file, first alone and then through real components. The later tests
 * register the test component classes, create user objects by name and reach the component's
 * recorded state through the drawn object's outer interface. One of them writes two objects to an
 * in-memory file and reads them back as new objects; the other draws one and examines the
 * transform it was given. In each, the drawn object is deleted last, after its state has been
 * used.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OABAG.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/automation/tests/userobject_component.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/USEROBJ.h"
#include "core/view/RENDERER.h"
#include "core/view/SURFACE.h"
#include "orbel/COMUTIL.h"
#include "core/storage/TVXFILE.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "platform/com/runtime.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/registry/registry.h"
#include "platform/sys/memfile.h"

// C linkage makes this name the same unmangled symbol as the definition; without it the linker
// would look for a different function.
extern "C" platform::com::HRESULT DllRegisterServer();

namespace {

using platform::com::BStr;
using platform::com::Ptr;
using platform::com::Variant;

// The names of a bag's entries as the engine walks them.
std::vector<std::string> NamesOf(MapPropertyBag* bag) {
    std::vector<std::string> names;
    std::string name;
    // Rewinds the bag's own cursor, so a bag already walked is still listed from its first entry.
    bag->StartIteration();
    while (bag->NextValue(&name, nullptr)) names.push_back(name);
    return names;
}

TEST(MapPropertyBag, KeepsNamesInByteOrderCaseSensitivelyAndReplacesAValueWrittenTwice) {
    MapPropertyBag* bag = nullptr;
    // One call gives two views of one object: face owns the reference, while bag is a plain
    // pointer that stays usable only as long as face holds on.
    Ptr<IMapPropertyBag> face = Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag(&bag));
    ASSERT_TRUE(face);
    ASSERT_NE(bag, nullptr);
    Variant first = Variant::from_utf8("first");
    Variant number(std::int32_t{7});
    Variant second = Variant::from_utf8("second");
    // The same variant goes in under four names, so Write has to copy it and leave the caller's
    // value intact.
    for (const char16_t* name : {u"width", u"Width", u"b", u"A"}) EXPECT_EQ(face->Write(BStr(name).get(), &number), S_OK);
    EXPECT_EQ(face->Write(BStr(u"b").get(), &first), S_OK);
    // The old string is freed as the new value takes its place (the sanitizers watch).
    EXPECT_EQ(face->Write(BStr(u"b").get(), &second), S_OK);
    // Byte order puts capitals first: A is 0x41, W 0x57, b 0x62 and w 0x77. The three writes to
    // "b" leave one entry, and the order of insertion does not show.
    EXPECT_EQ(NamesOf(bag), (std::vector<std::string>{"A", "Width", "b", "width"}));

    const VARIANT* value = nullptr;
    std::string name;
    bag->StartIteration();
    // Stops with value pointing at the entry called "b". The assertion on the name comes before
    // value is dereferenced, in case the walk ended without finding it.
    while (bag->NextValue(&name, &value) && name != "b") {
    }
    ASSERT_EQ(name, "b");
    EXPECT_EQ(platform::com::bstr_to_utf8(value->bstrVal), "second");

    // A third letter case is no entry: E_FAIL and the result as it was.
    Variant read(std::int32_t{99});
    EXPECT_EQ(face->Read(BStr(u"WIDTH").get(), &read), E_FAIL);
    EXPECT_EQ(read.vt, VT_I4);
    EXPECT_EQ(read.lVal, 99);
    // A found entry replaces what the result held (the string is freed).
    Variant held = Variant::from_utf8("held");
    EXPECT_EQ(face->Read(BStr(u"Width").get(), &held), S_OK);
    EXPECT_EQ(held.vt, VT_I4);
    EXPECT_EQ(held.lVal, 7);
}

TEST(MapPropertyBag, SetValueTakesTheValueOverAndAFailedWriteLosesNothing) {
    MapPropertyBag* bag = nullptr;
    Ptr<IMapPropertyBag> face = Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag(&bag));
    Variant number(std::int32_t{7});
    ASSERT_EQ(face->Write(BStr(u"B").get(), &number), S_OK);
    Variant taken = Variant::from_utf8("taken");
    EXPECT_TRUE(bag->SetValue("B", &taken));
    // An empty source shows that the string moved: the bag now owns it, and taken has nothing left
    // to free.
    EXPECT_EQ(taken.vt, VT_EMPTY);
    Variant read;
    EXPECT_EQ(face->Read(BStr(u"B").get(), &read), S_OK);
    EXPECT_EQ(platform::com::bstr_to_utf8(read.bstrVal), "taken");

    // A name a content file cannot count is refused; nothing is taken or lost.
    const std::string longName(TVX_STRING_MAX + 1, 'n');
    // The name is one character over the limit. Both ways in refuse it, Write with E_FAIL and
    // SetValue with false.
    EXPECT_EQ(face->Write(BStr::from_utf8(longName).get(), &number), E_FAIL);
    Variant kept = Variant::from_utf8("kept");
    EXPECT_FALSE(bag->SetValue(longName, &kept));
    // Still a string, so after a refusal the caller keeps ownership and frees it as usual.
    EXPECT_EQ(kept.vt, VT_BSTR);
    // A value that does not copy leaves the entry of its name as it was.
    VARIANT broken;
    // A plain VARIANT rather than the wrapper, so no destructor tries to clear a value with an
    // invalid type.
    VariantInit(&broken);
    broken.vt = 0x7FFF;
    EXPECT_EQ(face->Write(BStr(u"B").get(), &broken), E_FAIL);
    EXPECT_EQ(face->Read(BStr(u"B").get(), &read), S_OK);
    EXPECT_EQ(platform::com::bstr_to_utf8(read.bstrVal), "taken");
    // Two successful stores under "B" and three refused ones add up to a single entry.
    EXPECT_EQ(bag->GetCount(), 1);
    EXPECT_EQ(face->Write(BStr(u"B").get(), nullptr), E_POINTER);
}

TEST(MapPropertyBag, AnswersOnlyItsOwnFace) {
    Ptr<IMapPropertyBag> bag = Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag());
    Ptr<IMapStream> stream = Ptr<IMapStream>::adopt(NewMapStream(nullptr));
    void* out = nullptr;
    EXPECT_EQ(bag->QueryInterface(IID_IMapPropertyBag, &out), S_OK);
    // A successful query adds a reference that the raw pointer will not drop by itself. The
    // refused queries below hand out none, so they need no release.
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(stream->QueryInterface(IID_IMapStream, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    EXPECT_EQ(bag->QueryInterface(IID_IMapStream, &out), E_NOINTERFACE);
    EXPECT_EQ(stream->QueryInterface(IID_IMapPropertyBag, &out), E_NOINTERFACE);
    EXPECT_EQ(bag->QueryInterface(platform::com::IID_IDispatch, &out), E_NOINTERFACE);
}

TEST(MapStream, MovesBytesToAndFromTheContentFileAndFailsWithoutOne) {
    platform::sys::MemoryFile memory;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&memory);
        // Declared after the file, so it is destroyed first and never outlives the file it writes
        // to.
        Ptr<IMapStream> stream = Ptr<IMapStream>::adopt(NewMapStream(file.get()));
        EXPECT_EQ(stream->Write("abcdef", 6), S_OK);
        EXPECT_EQ(stream->Write("", 0), S_OK);
        // A null pointer is accepted when the length is zero. Neither empty write adds a byte, as
        // the size check after the block shows: header plus 6.
        EXPECT_EQ(stream->Write(nullptr, 0), S_OK);
    }
    ASSERT_EQ(memory.data.size(), TVX_HEADER_SIZE + 6);
    platform::sys::MemoryFile written;
    // Only the bytes are carried over, so reading starts from a fresh file object with no position
    // left from writing.
    written.data = memory.data;
    std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&written);
    ASSERT_TRUE(file);
    MapStream* object = nullptr;
    Ptr<IMapStream> stream = Ptr<IMapStream>::adopt(NewMapStream(file.get(), &object));
    char buffer[8] = {};
    // Takes 4 of the 6 bytes, starting right after the header, which opening the file has already
    // passed.
    EXPECT_EQ(stream->Read(buffer, 4), S_OK);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(stream->Read(nullptr, 0), S_OK);
    // Only two were left: they are in the buffer all the same.
    EXPECT_EQ(stream->Read(buffer, 4), E_FAIL);
    EXPECT_EQ(std::string(buffer, 2), "ef");

    // Detaching the file from a living stream must give the same failures as a stream created
    // without one.
    object->SetFile(nullptr);
    EXPECT_EQ(stream->Write("a", 1), E_FAIL);
    EXPECT_EQ(stream->Read(buffer, 1), E_FAIL);
    Ptr<IMapStream> none = Ptr<IMapStream>::adopt(NewMapStream(nullptr));
    EXPECT_EQ(none->Write("a", 1), E_FAIL);
    EXPECT_EQ(none->Read(buffer, 1), E_FAIL);
}

// The test components registered under their names, the engine's classes too.
class UserObjectComponent : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(DllRegisterServer(), S_OK);
        Register(bagtest::kBagProgID, bagtest::kBagClass);
        Register(bagtest::kStreamProgID, bagtest::kStreamClass);
    }
    static void Register(const std::string& progid, const CLSID& clsid) {
        using platform::registry::HKEY_CLASSES_ROOT;
        using platform::registry::Key;
        // Creation by name takes two lookups: this key leads from the name to the class id, and
        // the one below from the class id to the module to load.
        auto key = Key::create(HKEY_CLASSES_ROOT, progid + "\\CLSID");
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->setString("", clsid.to_string()));
        auto server = Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid.to_string() + "\\InprocServer32");
        ASSERT_TRUE(server);
        ASSERT_TRUE(server->setString("", USEROBJECT_COMPONENT_MODULE));
    }

    // A user object made through its component, as a host does; the caller deletes it.
    static clsUserObject* Make(const char* progid) {
        Ptr<IMapObjectExtension> extension;
        EXPECT_EQ(platform::com::Runtime::create_by_progid(progid, nullptr, IID_IMapObjectExtension,
                                                          extension.put_void()),
                  S_OK);
        if (!extension) return nullptr;
        Ptr<IUnknown> inner;
        EXPECT_EQ(extension->get_Inner(inner.put()), S_OK);
        void* drawn = nullptr;
        // Asking for the class id instead of an interface id yields the C++ object itself, which
        // is why the void pointer can be cast straight to clsUserObject.
        EXPECT_EQ(SafeQueryInterface(inner.get(), CLSID_MapUserObject, &drawn), S_OK);
        auto* user = static_cast<clsUserObject*>(drawn);
        if (!user) return nullptr;
        user->AddPoint(clsDPoint(10000, 20000));
        user->AddPoint(clsDPoint(60000, 20000));
        return user;
    }
    static bagtest::State& StateOf(const clsUserObject* user) {
        // Goes from the drawn object to the component around it. The result is a reference into
        // that component, not a copy, so tests can set values before saving and see counters
        // change afterwards.
        auto control = Ptr<bagtest::IBagTestControl>::query(user->GetOuter(), bagtest::IID_IBagTestControl);
        EXPECT_TRUE(control);
        return *control->GetState();
    }
};

TEST_F(UserObjectComponent, KeepsItsDataThroughABagAndAStreamInAContentFile) {
    clsUserObject* bagged = Make(bagtest::kBagProgID);
    clsUserObject* streamed = Make(bagtest::kStreamProgID);
    ASSERT_TRUE(bagged && streamed);
    bagtest::State& bagState = StateOf(bagged);
    bagState.name = "Main Street";
    bagState.lowerName = "side road";
    bagState.count = 42;
    bagtest::State& streamState = StateOf(streamed);
    // The explicit length of 6 matters: the data starts with a zero byte, and without a length the
    // string would end there and be empty.
    streamState.bytes = std::string("\x00\x01raw\xff", 6);

    platform::sys::MemoryFile memory;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&memory);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->WriteFeature(bagged));
        EXPECT_TRUE(file->WriteFeature(streamed));
    }
    EXPECT_EQ(bagState.saves, 1);
    EXPECT_EQ(streamState.saves, 1);
    EXPECT_EQ(streamState.emptyWrite, S_OK);

    platform::sys::MemoryFile written;
    written.data = memory.data;
    std::vector<clsDrawnObject*> read;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&written);
        ASSERT_TRUE(file);
        std::int32_t classID = 0;
        // Each feature is preceded by its class id, which is read here and passed on to
        // ReadFeature. The loop ends when no further id can be read.
        while (file->ReadI32(classID)) {
            clsDrawnObject* object = nullptr;
            EXPECT_TRUE(file->ReadFeature(3, classID, &object));
            if (!object) break;
            read.push_back(object);
        }
    }
    ASSERT_EQ(read.size(), 2u);
    // Objects come back in the order they were written, so index 0 is the bag user and index 1 the
    // stream user. The file is closed by now, so the components must hold their data themselves.
    const bagtest::State& bagBack = StateOf(static_cast<clsUserObject*>(read[0]));
    EXPECT_EQ(bagBack.loads, 1);
    EXPECT_EQ(bagBack.name, "Main Street");
    EXPECT_EQ(bagBack.lowerName, "side road");  // its own entry: names keep their case
    EXPECT_EQ(bagBack.count, 42);
    EXPECT_EQ(bagBack.otherCase, E_FAIL);
    const bagtest::State& streamBack = StateOf(static_cast<clsUserObject*>(read[1]));
    EXPECT_EQ(streamBack.loads, 1);
    EXPECT_EQ(streamBack.bytes, streamState.bytes);
    EXPECT_EQ(streamBack.emptyRead, S_OK);
    for (clsDrawnObject* object : read) delete object;
    delete bagged;
    delete streamed;
}

TEST_F(UserObjectComponent, DrawsThroughAnUnroundedTransformThatIsCutOffWhenDrawReturns) {
    clsUserObject* user = Make(bagtest::kBagProgID);
    ASSERT_TRUE(user);
    // One pixel a map millimetre, y upwards, on a 200-pixel canvas.
    gdi_testing::Canvas canvas{200, 200};
    clsGdiSurface surface{canvas->handle()};
    // Pixel x is map x / 1000 and pixel y is 200 - map y / 1000, so the point (10000, 20000) lands
    // on (10, 180).
    surface.SetCoefficients(1e-3, 0, 0, -1e-3, 0, 200);
    clsMapRenderer renderer(nullptr, nullptr);
    renderer.SetSurface(&surface);
    renderer.SetZoom(2500);
    const clsProperty property(0xC08040, 0, 0, PROPERTY_NO_FILL, 0, 0, 0, clsPropertyFlags{});
    ASSERT_TRUE(renderer.DrawUserObject(user, &property));

    bagtest::State& state = StateOf(user);
    ASSERT_EQ(state.draws, 1);
    // The surface has 0.001 pixels per map unit, and GetUnitFactor gives the map units in one
    // interface unit. With a factor of 1000, mm would be 1 and the expected y 179.5; a transform
    // that rounded to whole pixels would lose the half.
    const double mm = GetUnitFactor() / 1000.0;  // device pixels per interface unit
    EXPECT_DOUBLE_EQ(state.originX, 0);
    EXPECT_DOUBLE_EQ(state.originY, 200);
    EXPECT_DOUBLE_EQ(state.x, 10.25 * mm);
    EXPECT_DOUBLE_EQ(state.y, 200 - 20.5 * mm);
    EXPECT_DOUBLE_EQ(state.scale, 2500);

    // The transform it kept points at nothing now: E_FAIL, the values as they were.
    ASSERT_TRUE(state.kept);
    // Distinct non-zero values, so that a failing call which still wrote to its outputs would be
    // noticed.
    double x = 1.5, y = 2.5, scale = 7;
    EXPECT_EQ(state.kept->Transform(&x, &y), E_FAIL);
    EXPECT_EQ(state.kept->get_Scale(&scale), E_FAIL);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2.5);
    EXPECT_EQ(scale, 7);
    // Drops the kept transform while the component's state is still reachable; state must not be
    // touched after the delete.
    state.kept.reset();
    delete user;
}

}  // namespace
