// The newer host object (IOrbelGIS with its aliases), the import dialog's class and the objects
// class: their slot tables against their type libraries, and their members called through the
// interface pointer and by name, the dialog answered by the scripted prompter's file dialogs,
// the field routines on a real form's controls reached by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panelkit/FACES.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/com/variant.h"
#include "platform/dao/faces.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/scrollbar.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
#include "vanilla/attribforms/frmPopupIP.h"
#include "vanilla/attribforms/tests/forms_testing.h"
#include "vanilla/host/DelicateOperation.h"
#include "vanilla/host/INew.h"
#include "vanilla/host/ImpDlgAPI.h"
#include "vanilla/host/ObjectsAPI.h"
#include "vanilla/docdb/tests/docdb_testing.h"
#include "vanilla/host/tests/host_testing.h"
#include "vanilla/services/tests/vanilla_testing.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace ui = platform::ui;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;

// Turns each descriptor into its name, plus " get" or " let" for a property's read or write side,
// in the order given. A property's two sides share one name, so without the suffix IDFlags get and
// IDFlags let would compare equal and a swap of their slots would pass.
std::vector<std::string> Names(std::span<const com::FuncDesc> funcs) {
    std::vector<std::string> out;
    for (const com::FuncDesc& f : funcs) out.push_back(std::string(f.name) + (f.kind == com::INVOKE_PROPERTYPUT ? " let" : f.kind == com::INVOKE_PROPERTYGET ? " get" : ""));
    return out;
}

// The variant holds the variable's address, not a copy, so what the callee writes lands in the
// caller's variable, and that variable must outlive the call.
Variant HostObjectsRef(std::int32_t* value) {
    Variant v;
    v.vt = VT_BYREF | VT_I4;
    v.plVal = value;
    return v;
}
// Takes a VARIANT_BOOL rather than a bool because VT_BOOL is 16 bits wide and True is -1. A C++
// bool behind this pointer would be too small for what the callee reads or writes.
Variant HostObjectsBoolRef(com::VARIANT_BOOL* value) {
    Variant v;
    v.vt = VT_BYREF | VT_BOOL;
    v.pboolVal = value;
    return v;
}
// A value of another type gives a marker text instead of a read of the wrong union field, so a
// mismatch shows up in the failed comparison. The type must be exactly VT_BSTR; a by-reference
// string also gives the marker.
std::string HostObjectsText(const VARIANT& v) { return v.vt == VT_BSTR ? com::bstr_to_utf8(v.bstrVal) : "(not a text)"; }

// Compares names by content, since the descriptor's pointer need not be the literal's. A name the
// library lacks throws, which fails the test with that name, so callers can use the reference
// without a check.
const com::InterfaceDesc& LibraryInterface(const char* name) {
    for (const com::InterfaceDesc* itf : INew::type_library().interfaces)
        if (std::string_view(itf->name) == name) return *itf;
    throw std::runtime_error(name);
}

// The slots of each face, read from the class's member table and compared with the library.
TEST(HostObjectSlots, MemberTablesAgreeWithTheTypeLibrariesInSlotOrder) {
    // One table of eleven members serves two faces: the first six are IOrbelGIS's own and the
    // other five are the _INew aliases. The size is asserted before the split because first(6) and
    // subspan(6) are undefined on a shorter span.
    const auto members = INew::member_table().members();
    ASSERT_EQ(members.size(), 11u);
    const com::MemberTable own(members.first(6)), aliases(members.subspan(6));
    // The expected names are in slot order, and the two host faces differ in it: Document is fifth
    // in IOrbelGIS but its alias is third in _INew. Calls through an interface pointer go by
    // position, so the order counts as much as the names.
    const struct {
        const char* what;
        const com::MemberTable& table;
        const com::InterfaceDesc& itf;
        std::vector<std::string> names;
    } cases[] = {
        {"IOrbelGIS", own, LibraryInterface("IOrbelGIS"),
         {"DrawMarquee", "PanToFeature", "ShowFeatureEnquiry", "BlinkFeature", "Document get", "AreaTableName"}},
        {"_INew", aliases, LibraryInterface("_INew"),
         {"IOrbelGIS_DrawMarquee", "IOrbelGIS_PanToFeature", "IOrbelGIS_Document get", "IOrbelGIS_ShowFeatureEnquiry",
          "IOrbelGIS_BlinkFeature"}},
        {"_ImpDlgAPI", ImpDlgAPI::member_table(), ImpDlgAPI::interface_desc(),
         {"ImportDialog", "IDDialogTitle get", "IDFlags get", "IDFilters get", "IDFilterIndex get", "IDSource get",
          "IDSources get", "IDSourceIndex get", "IDInitDir get", "IDFileName get", "IDFileTitle get",
          "IDDialogTitle let", "IDFlags let", "IDFilters let", "IDFilterIndex let", "IDSource let", "IDSources let",
          "IDSourceIndex let", "IDInitDir let", "IDFileName let", "IDFileTitle let"}},
        {"_ObjectsAPI", ObjectsAPI::member_table(), ObjectsAPI::interface_desc(),
         {"FG_LoadPicklist", "FG_ShowCard", "FG_Token", "FG_BadValue", "FG_Format", "FG_RefreshList", "FG_SetFont",
          "AM_SeekFeatureAttrib", "OpenAttribTables", "CloseAttribTables", "AttributesRecord get", "amAttrTbl get",
          "GetTopLevelFeature", "FeatureParent", "FG_Variant", "FG_CommitList", "FG_FloatIP", "FG_AutoIncPicture",
          "FG_DatePicture", "FG_DateStamp", "FG_HideScroll", "FG_IsDigit", "FG_LoadBmp", "FG_NextAutoIncMode",
          "FG_RefreshOption", "FG_ShowScroll", "FG_Spin", "GetAddrSkipValue", "AM_GetFieldAttribute",
          "GetFormNameForFeature", "RecodeFeature", "FeatureExists", "FeatureIsDeleted", "FeatureDelete",
          "FeatureDestroy", "SetFeatureFlags", "FeatureIsCompound", "CompoundChildrenIterate", "CompoundChildrenNext",
          "CompoundChildrenStop", "CompoundChildrenCount", "GetFeatureFlags", "AddFeatureToDB", "CompoundAddFeature",
          "CompoundCreate", "FeatureSetTimeStamp", "FeatureTouch", "FeatureClassID", "TouchObject"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two checks are needed. The first holds the member table against the library's
        // description; the second holds that description against the fixed list above, which
        // catches a change made to table and library together.
        EXPECT_EQ(com::member_table_differences(c.table, c.itf), std::vector<std::string>{});
        EXPECT_EQ(Names(c.itf.members), c.names);
    }
    // The face was found by name, so its identifier is checked separately.
    EXPECT_EQ(LibraryInterface("IOrbelGIS").iid, IID_IOrbelGIS);
    // The feature identifiers cross by reference, the marquee's switch as a 16-bit Boolean.
    EXPECT_EQ(LibraryInterface("IOrbelGIS").members[1].params[0].flags, com::PARAM_BYREF);
    // Member 0 is DrawMarquee and member 1 PanToFeature, by the order the loop has just compared.
    EXPECT_EQ(LibraryInterface("IOrbelGIS").members[0].params[0].vt, com::VT_BOOL);
}

// The program's library holds the three classes, each with its default face, and that face is
// the one each class answers by name.
TEST(HostObjectSlots, TheProgramsLibraryDescribesEachClassByItsDefaultFace) {
    const com::TypeLibDesc& library = ObjectsAPI::program_library();
    // The entries follow the order of the library's coclasses, because the loop below pairs the
    // two by index. A class added to the library needs its entry at the same place here.
    const struct {
        const char* name;
        bool creatable;
        const com::MemberTable& table;
    } cases[] = {
        {"ObjectsAPI", false, ObjectsAPI::member_table()},
        {"ImpDlgAPI", false, ImpDlgAPI::member_table()},
        {"DelicateOperation", true, DelicateOperation::member_table()},
    };
    // Equal sizes are required before the loop, which indexes both lists with the same i.
    ASSERT_EQ(library.coclasses.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const com::CoClassDesc& coclass = library.coclasses[i];
        EXPECT_EQ(std::string(coclass.name), cases[i].name);
        EXPECT_EQ(coclass.creatable, cases[i].creatable);
        const com::InterfaceDesc* face = com::default_interface(coclass, false);
        ASSERT_NE(face, nullptr);
        // Compares addresses, not contents: the member table must point at the very descriptor the
        // library holds, so the two cannot drift apart as separate copies could.
        EXPECT_EQ(face, cases[i].table.interface_desc());
        EXPECT_EQ(com::member_table_differences(cases[i].table, *face), std::vector<std::string>{});
    }
}

// The dialog's results and the document live in TREVAST_MODULE's variables, which all the tests in
// this process share. They are cleared on both sides of a test so that one test's file name or
// document is not seen by the next.
class HostObjectsTest : public vanilla_testing::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Reset();
    }
    // The order is the reverse of SetUp: the document reference is dropped while the base fixture
    // is still in place.
    void TearDown() override {
        Reset();
        AppTest::TearDown();
    }
    // Assigning an empty pointer to MapDocument releases the reference that a test stored there.
    static void Reset() {
        m::IDDialogTitle = m::IDFilters = m::IDSources = m::IDInitDir = m::IDFileName = m::IDFileTitle = m::IDSource = "";
        m::IDFlags = 0;
        m::IDFilterIndex = 0;
        m::IDSourceIndex = 0;
        m::MapDocument = {};
    }
    // Arguments are taken by value and passed on as copies, so a test can hand in literals.
    template <class T, class... A>
    static com::Ptr<T> Make(A... args) {
        return com::make_object<T>(args...);
    }
};

// AreaTableName and Document through IOrbelGIS's slots, by name and by the alias names.
TEST_F(HostObjectsTest, TheNewHostObjectAnswersThroughItsSlotsAndByName) {
    auto host = Make<INew>();
    // Two roads to one object: face calls the interface's slots directly, while late looks members
    // up by name through IDispatch. The test expects the same answer from both.
    const auto face = com::Ptr<IOrbelGIS>::query(host.get(), IID_IOrbelGIS);
    ASSERT_TRUE(face);
    const Late late(com::Ptr<com::IDispatch>::query(host.get(), com::IID_IDispatch));
    // The name is "Area" followed by the identifier as eight hexadecimal digits of its 32-bit
    // pattern. So 1 is padded to 0x00000001, and -1 gives 0xFFFFFFFF rather than a minus sign.
    const struct {
        std::int32_t area;
        const char* table;
    } cases[] = {{1, "Area0x00000001"}, {-1, "Area0xFFFFFFFF"}, {0x1A2B3C, "Area0x001A2B3C"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Copied out of the const table because the by-name call needs the address of a writable
        // variable.
        std::int32_t area = c.area;
        com::BSTR name = nullptr;
        ASSERT_EQ(face->AreaTableName(area, &name), com::S_OK);
        EXPECT_EQ(com::bstr_to_utf8(name), c.table);
        // The returned string belongs to the caller, as COM has it for out parameters, so it is
        // freed here before the next round reuses the pointer.
        com::SysFreeString(name);
        EXPECT_EQ(HostObjectsText(late.call("AreaTableName", {HostObjectsRef(&area)})), c.table);
    }
    // No document: none, through every road.
    com::IDispatch* document = reinterpret_cast<com::IDispatch*>(1);
    // The pointer starts as a non-null dummy, so the null check below proves that the getter wrote
    // Nothing and did not merely leave the variable alone.
    ASSERT_EQ(face->get_Document(&document), com::S_OK);
    EXPECT_EQ(document, nullptr);
    // The property is checked by identity alone, so an object with an IDispatch is enough to serve
    // as the document here.
    auto stand = Make<host_testing::WindowObject>(std::uint32_t{7});
    m::MapDocument = com::Ptr<com::IDispatch>::query(stand.get(), com::IID_IDispatch);
    ASSERT_EQ(face->get_Document(&document), com::S_OK);
    EXPECT_EQ(document, m::MapDocument.get());
    // The getter hands out a counted reference, which must be given back; the fixture's Reset
    // releases the module's own.
    document->Release();
    for (const char* name : {"Document", "IOrbelGIS_Document"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Late(late.get(name)).object(), m::MapDocument.get());
    }
}

// A component of its own, registered and made by its program name, calls the host object it
// is handed through IOrbelGIS's slots and by name, and finds the same answers.
TEST_F(HostObjectsTest, AnOutsideComponentReachesTheHostThroughItsSlotsAndByName) {
    std::string error;
    auto* module = com::ModuleLoader::load(HOST_TEST_CLIENT_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    // Registration comes before the lookup because the program name is resolved to a class
    // identifier through it, and that identifier is what creates the object.
    ASSERT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    com::CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"HostTest.HostClient", &clsid), com::S_OK);
    com::Ptr<com::IDispatch> client;
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                    reinterpret_cast<void**>(client.put())),
              com::S_OK);
    auto host = Make<INew>();
    auto stand = Make<host_testing::WindowObject>(std::uint32_t{7});
    m::MapDocument = com::Ptr<com::IDispatch>::query(stand.get(), com::IID_IDispatch);
    // query adds a reference, detach gives it up without releasing it, and adopt makes the variant
    // its owner, so the count stays balanced. The area is 0x2A, which the answers show padded to
    // 0000002A.
    const Variant answer = Late(client).call(
        "Drive", {Variant::adopt(com::Ptr<com::IDispatch>::query(host.get(), com::IID_IDispatch).detach()),
                  Variant(std::int32_t{0x2A})});
    // The component reports as text, one line per check, so a mismatch shows which road gave the
    // wrong answer.
    EXPECT_EQ(HostObjectsText(answer),
              "slot AreaTableName: Area0x0000002A\n"
              "name AreaTableName: Area0x0000002A\n"
              "document: given, the same by name\n"
              "missing: 1\n");
}

// The dialog's edge cases, called by name and through the interface pointer.
class ImportDialogClass : public HostObjectsTest {
protected:
    // Queues the answer for a dialog that opens later, so it has to run before the ImportDialog
    // call. The lambda copies file because it runs after this function has returned.
    void Choose(const std::string& file) {
        boxes().expectFileDialog([file](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, file); });
    }
    void Cancel() {
        boxes().expectFileDialog([](const ui::FileDialogRequest&) { return ui::FileDialogAnswer::cancel(); });
    }
    // Declared before late, whose initialiser queries it; members are initialised in declaration
    // order.
    com::Ptr<ImpDlgAPI> object = Make<ImpDlgAPI>();
    Late late{com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch)};
    // Passes OnError by reference and reads the Long result. A raised error leaves as an
    // exception, so callers that expect one wrap this in failure_of.
    std::int32_t ByName(bool onError) {
        com::VARIANT_BOOL flag = com::variant_bool(onError);
        return Variant(late.call("ImportDialog", {HostObjectsBoolRef(&flag)})).lVal;
    }
};

TEST_F(ImportDialogClass, CancelAndFailureAnswerOrRaiseAsOnErrorSays) {
    // A selection exactly as long as the buffer already counts as too long, which makes this the
    // shortest length known here to fail.
    const std::string tooLong(m::ImportDialogBufferSize, 'x');
    // With onError false the outcome comes back as a number, 0 for cancel and 1 for failure, and
    // the results are overwritten. With onError true the call raises 0x800A0000 plus the error
    // number, for example 32755 giving 800A7FF3, and the earlier results stay. The result column
    // is not compared in the raised cases.
    const struct {
        const char* what;
        bool cancel, onError;
        std::int32_t result;
        com::HRESULT raised;
        bool filled;
    } cases[] = {
        {"cancel, answered: the empty buffers fill the results", true, false, 0, com::S_OK, true},
        {"cancel, raised", true, true, 0, com::make_hresult(0x800A0000u + 32755), false},
        {"too long, answered", false, false, 1, com::S_OK, true},
        {"too long, raised", false, true, 1, com::make_hresult(0x800A0000u + 20476), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The properties are set afresh each round because an answered case overwrites them. With
        // known texts in place, "left alone" and "filled" can be told apart.
        late.put("IDFileName", Variant::from_utf8("earlier"));
        late.put("IDSource", Variant::from_utf8("Survey"));
        c.cancel ? Cancel() : Choose(tooLong);
        // 99 matches none of the expected results, so a call that returned without setting a value
        // would show.
        std::int32_t result = 99;
        const com::HRESULT hr = com::failure_of([&] { result = ByName(c.onError); });
        EXPECT_EQ(hr, c.raised);
        if (hr == com::S_OK) {
            EXPECT_EQ(result, c.result);
        }
        const std::string file = HostObjectsText(late.get("IDFileName"));
        // Filled does not mean an empty string here: the file name becomes a text of
        // ImportDialogBufferSize null characters, and its length is part of the comparison.
        EXPECT_EQ(file, c.filled ? std::string(m::ImportDialogBufferSize, '\0') : "earlier");
        EXPECT_EQ(HostObjectsText(late.get("IDSource")), c.filled ? "" : "Survey");
        // Nothing left pending proves the dialog was really opened and took the scripted answer,
        // also in the cases that raised.
        EXPECT_EQ(boxes().pending(), 0u);
    }
}

// 300 names outside any code page come back whole in the file buffer; the source index is
// the dialog's start and is not changed, the chosen source comes back as its name.
TEST_F(ImportDialogClass, ThreeHundredNonLatinNamesComeBackWhole) {
    // Builds a multiple selection as the folder, then the names, with a null character between the
    // parts and one at the end: "/данные/地図", null, "Карта_0_東京.ntf", null, "Карта_1_東京.ntf" and
    // so on.
    std::string selection = "/данные/地図";
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("Карта_" + std::to_string(i) + "_東京.ntf");
    // The null is added as a character. As a string literal "\0" it would be read as empty and the
    // names would run together.
    for (const std::string& n : names) selection += '\0' + n;
    selection += '\0';
    // Sources come as name and description in turn, each closed by a bar. With the index at 1 the
    // source reported at the end is Survey, the second pair, so the index counts pairs from 0.
    com::BSTR sources = com::bstr_from_utf8("Default|the default|Survey|the survey|");
    ASSERT_EQ(object->put_IDSources(sources), com::S_OK);
    // An in parameter stays the caller's, so the string is freed as soon as the property has been
    // set.
    com::SysFreeString(sources);
    ASSERT_EQ(object->put_IDSourceIndex(1), com::S_OK);
    Choose(selection);
    // With OnError true a failure would come back as a failing HRESULT and stop the test at the
    // assertion.
    com::VARIANT_BOOL onError = com::VARIANT_TRUE;
    std::int32_t result = 0;
    ASSERT_EQ(object->ImportDialog(onError, &result), com::S_OK);
    // -1 reports a chosen file, beside the 0 and 1 that the cancelled and the failed dialog
    // answer.
    EXPECT_EQ(result, -1);
    com::BSTR file = nullptr;
    ASSERT_EQ(object->get_IDFileName(&file), com::S_OK);
    const std::string back = com::bstr_to_utf8(file);
    com::SysFreeString(file);
    // The text comes back padded to the full buffer, and its length is measured in UTF-8 bytes, so
    // these names use more of it than their character count suggests. That is why the next check
    // compares the leading part alone.
    EXPECT_EQ(back.size(), m::ImportDialogBufferSize);
    EXPECT_EQ(back.substr(0, selection.size()), selection);
    std::int32_t index = 0;
    ASSERT_EQ(object->get_IDSourceIndex(&index), com::S_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(HostObjectsText(late.get("IDSource")), "Survey");
}

// The objects class over a document's compound objects, by name as an extension calls it.
class ObjectsClass : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        // The tables have to exist before the rows below can be inserted.
        OpenNewDocumentTables();
        // Area 1 holds one compound object, -1, whose children are the features 10 and 12. The
        // object's number is negative and NextObjectID is -2, the next one down.
        for (const char* sql : {"INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('A1', 1, -2, -1, 0)",
                                "INSERT INTO CompoundObjects (AreaID, ObjectID, LastChanged) VALUES (1, -1, '01/01/2000')",
                                "INSERT INTO ObjectTree (AreaID, FeatureID, ParentAreaID, ParentID) VALUES (1, 10, 1, -1)",
                                "INSERT INTO ObjectTree (AreaID, FeatureID, ParentAreaID, ParentID) VALUES (1, 12, 1, -1)"})
            DBMGR_MODULE::TrevastDB->execute(sql);
    }
    com::Ptr<ObjectsAPI> object = com::make_object<ObjectsAPI>();
    Late late{com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch)};
};

// The overload is chosen by the pointer's type, which keeps the variant's tag in step with the
// variable's width. A 16-bit variable tagged VT_I4 would let the callee write two bytes past it.
Variant HostObjectsRef(std::int16_t* value) {
    Variant v;
    v.vt = VT_BYREF | VT_I2;
    v.piVal = value;
    return v;
}
// Points at the string variable, not at its characters, because a callee may put another string
// there. Afterwards the caller owns whatever the variable then holds.
Variant HostObjectsRef(com::BSTR* value) {
    Variant v;
    v.vt = VT_BYREF | VT_BSTR;
    v.pbstrVal = value;
    return v;
}

TEST_F(ObjectsClass, TheCompoundMembersWalkTheChildrenAndStopLeavesTheContext) {
    // Here object is the compound's number as a variant; it hides the fixture's pointer of the
    // same name, which late already holds.
    const Variant area(std::int32_t{1}), object(std::int32_t{-1});
    EXPECT_EQ(Variant(late.call("CompoundChildrenCount", {area, object})).iVal, 2);
    EXPECT_EQ(Variant(late.call("FeatureIsCompound", {area, object})).boolVal, VARIANT_TRUE);
    // Iterate writes the number of the walk into context. Starting from -1, the assertion shows
    // that a walk was really opened before the loop relies on it.
    std::int16_t context = -1;
    late.call("CompoundChildrenIterate", {HostObjectsRef(&context), area, object});
    ASSERT_GE(context, 0);
    std::vector<std::int32_t> children;
    std::int32_t childArea = 0, child = 0;
    // Next answers True while it has filled childArea and child, and False at the end, so child is
    // read after a True alone. The walk gives 10, then 12, then False.
    while (Variant(late.call("CompoundChildrenNext", {HostObjectsRef(&context), HostObjectsRef(&childArea), HostObjectsRef(&child)})).boolVal)
        children.push_back(child);
    EXPECT_EQ(children, (std::vector<std::int32_t>{10, 12}));
    const std::int16_t held = context;
    // Stop is called here after the walk has run out, and context keeps its number. A caller
    // therefore can't tell from that variable whether the walk is still open.
    late.call("CompoundChildrenStop", {HostObjectsRef(&context)});
    EXPECT_EQ(context, held);
    // The member's parent comes back through its references, 16-bit True.
    std::int32_t parentArea = 0, parent = 0;
    // The two -1 values mean different things: the returned one is True in 16 bits, and the one
    // written to parent is the number of the compound object that holds feature 10.
    EXPECT_EQ(Variant(late.call("FeatureParent", {area, Variant(std::int32_t{10}), HostObjectsRef(&parentArea), HostObjectsRef(&parent)})).iVal,
              -1);
    EXPECT_EQ(parent, -1);
    EXPECT_EQ(Variant(late.call("GetAddrSkipValue")).iVal, 0);
}

// Through the default dual interface's slots, the same members answer as by name.
TEST_F(ObjectsClass, TheSlotsRunWhatTheNamesRun) {
    const auto members = ObjectsAPI::member_table().members();
    ASSERT_EQ(members.size(), std::size(kObjectsAPINames));
    // The table's order is held against kObjectsAPINames slot by slot. STREQ compares the
    // characters; EXPECT_EQ on two char pointers would compare addresses.
    for (std::size_t i = 0; i < members.size(); ++i) EXPECT_STREQ(members[i].name, kObjectsAPINames[i]);

    com::Ptr<_ObjectsAPI> dual = com::Ptr<_ObjectsAPI>::query(object.get(), IID__ObjectsAPI);
    ASSERT_TRUE(dual);
    // The slots take plain C types, so no variants are needed, and the function's result comes
    // through the last pointer while the return value carries success or failure.
    std::int16_t count = 0, context = -1;
    ASSERT_EQ(dual->CompoundChildrenCount(1, -1, &count), com::S_OK);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(dual->CompoundChildrenIterate(&context, 1, -1), com::S_OK);
    std::vector<std::int32_t> children;
    std::int32_t childArea = 0, child = 0;
    VARIANT_BOOL more = VARIANT_FALSE;
    // A failing call ends the loop as a False does, so it cannot run on after an error; the
    // comparison below then shows the missing children.
    while (dual->CompoundChildrenNext(&context, &childArea, &child, &more) == com::S_OK && more)
        children.push_back(child);
    EXPECT_EQ(children, (std::vector<std::int32_t>{10, 12}));
    EXPECT_EQ(dual->CompoundChildrenStop(&context), com::S_OK);

    // FG_Token cuts the first piece off the list and writes the rest back: "Apply;Cancel" gives
    // the token "Apply" and leaves "Cancel" in list.
    com::BSTR list = com::bstr_from_utf8("Apply;Cancel"), sep = com::bstr_from_utf8(";"), token = nullptr;
    ASSERT_EQ(dual->FG_Token(&list, &sep, &token), com::S_OK);
    EXPECT_EQ(com::bstr_to_utf8(token), "Apply");
    EXPECT_EQ(com::bstr_to_utf8(list), "Cancel");
    // Frees what the variables hold now, since list no longer holds the text it was created with.
    for (com::BSTR b : {list, sep, token}) com::SysFreeString(b);
    // Starts at 5 so that the 0 below must have been written by the call.
    std::int16_t skip = 5;
    ASSERT_EQ(dual->GetAddrSkipValue(&skip), com::S_OK);
    EXPECT_EQ(skip, 0);
    // A failure reaches the slot's caller as it reaches a caller by name.
    EXPECT_EQ(dual->OpenAttribTables(), com::make_hresult(0x800A0000u + 3024));
}

TEST_F(ObjectsClass, TheFieldValueMembersForwardAndWriteTheirReferencesBack) {
    com::BSTR list = com::bstr_from_utf8("Apply;Cancel");
    const com::BSTR separator = com::bstr_from_utf8(";");
    com::BSTR sep = separator;
    EXPECT_EQ(HostObjectsText(late.call("FG_Token", {HostObjectsRef(&list), HostObjectsRef(&sep)})), "Apply");
    EXPECT_EQ(com::bstr_to_utf8(list), "Cancel");
    com::SysFreeString(list);
    com::SysFreeString(separator);
    // The second argument selects how the value is treated. With 0 the number 42 becomes the text
    // "42"; with 4 an empty text becomes Null instead of an empty string.
    std::int16_t text = 0, day = 4;
    EXPECT_EQ(HostObjectsText(late.call("FG_Format", {Variant(std::int32_t{42}), HostObjectsRef(&text)})), "42");
    EXPECT_EQ(Variant(late.call("FG_Variant", {Variant::from_utf8(""), HostObjectsRef(&day)})).vt, VT_NULL);
    com::BSTR digit = com::bstr_from_utf8("7");
    EXPECT_EQ(Variant(late.call("FG_IsDigit", {HostObjectsRef(&digit)})).boolVal, VARIANT_TRUE);
    com::SysFreeString(digit);
    // The attribute tables of a document without its attribute database: the open fails to the
    // caller rather than answer anything.
    EXPECT_EQ(com::failure_of([&] { late.call("OpenAttribTables"); }), com::make_hresult(0x800A0000u + 3024));
}

}  // namespace

namespace {

namespace forms = platform::forms;

// Holds the address of the variable that contains the control, so callers first store the face in
// a local. The variable may itself be null, which is how the tests below pass Nothing.
Variant HostObjectsRef(com::IDispatch** value) {
    Variant v;
    v.vt = VT_BYREF | VT_DISPATCH;
    v.ppdispVal = value;
    return v;
}

// An empty form; the fixture adds the controls at run time under the names that Face looks up.
struct frmObjectsFields : forms::Form {
    explicit frmObjectsFields(forms::Module& m) : Form("frmObjectsFields", m) {}
};

// The objects class on the controls of a real form, reached as an extension reaches them: the
// form's face, its controls by name; a real attribute database with its pick lists.
class ObjectsOnControls : public HostObjectsTest {
protected:
    void SetUp() override {
        HostObjectsTest::SetUp();
        db = forms_testing::MakeAttribsDatabase();
        forms_testing::AddListData(*db);
        form.Move(0, 0, 4000, 3000);
        // The form owns the controls that add creates. These pointers are borrowed and stay good
        // while the form lives.
        list = &form.add<forms::ListBox>("lstPick");
        label = &form.add<forms::Label>("lblField");
        text = &form.add<forms::TextBox>("txtField");
        bar = &form.add<forms::VScrollBar>("SBar");
        // The tag is the field name that FG_BadValue's message shows.
        text->setTag("Height");
        m::MapDocument = com::Ptr<com::IDispatch>::query(areas.get(), com::IID_IDispatch);
    }
    // The attribute tables are let go before the database they were opened on, then both holders
    // of a database are reset, and the base fixture comes last.
    void TearDown() override {
        ATTRMGR_MODULE::ForgetAttribTables();
        ATTRMGR_MODULE::AttribsDB.reset();
        db.reset();
        HostObjectsTest::TearDown();
    }
    // The face of the control of that name, as the form's face hands it out.
    com::IDispatch* Face(const char* name) {
        // The variant is kept in faces so that the reference stays alive; the returned pointer is
        // borrowed and must not be released by the test. Growth of the vector moves the variants
        // but not the object behind them.
        faces.emplace_back(formFace.get(name));
        return faces.back().pdispVal;
    }
    std::shared_ptr<platform::dao::Database> db;
    // Declared before formFace and faces, so it is destroyed after them and they never refer to a
    // form that is gone.
    frmObjectsFields form{forms::ThisModule()};
    forms::ListBox* list = nullptr;
    forms::Label* label = nullptr;
    forms::TextBox* text = nullptr;
    forms::VScrollBar* bar = nullptr;
    com::Ptr<forms_testing::AreaDatabases> areas = com::make_object<forms_testing::AreaDatabases>();
    // The shared pointer is built with an empty owner: it points at the form but does not count or
    // delete it. The form is a plain member of the fixture, and deleting it through this pointer
    // would be wrong.
    Late formFace{panelkit::formsObjectFace(std::shared_ptr<forms::Object>(std::shared_ptr<void>(), &form))};
    std::vector<Variant> faces;
    com::Ptr<ObjectsAPI> object = com::make_object<ObjectsAPI>();
    Late late{com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch)};
};

TEST_F(ObjectsOnControls, TheFieldMembersActOnTheControlsTheyAreHanded) {
    com::IDispatch* pick = Face("lstPick");
    // Pick list 7 has three entries in the test data, and the calls below use the same list.
    late.call("FG_LoadPicklist", {HostObjectsRef(&pick), Variant(std::int32_t{7})});
    ASSERT_EQ(list->ListCount(), 3);
    com::VARIANT_BOOL fixed = com::VARIANT_FALSE;
    // The stored value 30 stands for the entry "Oak" in list 7, so refreshing selects the entry by
    // its value and the control shows its text.
    late.call("FG_RefreshList", {HostObjectsRef(&pick), Variant(std::int32_t{30}), HostObjectsBoolRef(&fixed),
                                 Variant(std::int16_t{0}), Variant(std::int32_t{7})});
    EXPECT_EQ(list->Text(), "Oak");
    com::IDispatch* field = Face("lblField");
    // The font comes as one comma-separated text. Three parts are checked here: the name Arial,
    // the 1 that turns bold on and the final 255 as the text colour.
    late.call("FG_SetFont", {HostObjectsRef(&field), Variant::from_utf8("Arial,1,0,0,0,255")});
    EXPECT_EQ(label->FontName(), "Arial");
    EXPECT_TRUE(label->FontBold());
    EXPECT_EQ(label->ForeColor(), 255);
    com::IDispatch* scroll = Face("SBar");
    // For the range 0 to 200 the large step comes out as 50, a quarter of it.
    late.call("FG_ShowScroll", {HostObjectsRef(&scroll), Variant(std::int32_t{0}), Variant(std::int32_t{200})});
    EXPECT_TRUE(bar->Visible());
    EXPECT_EQ(bar->LargeChange(), 50);
    late.call("FG_HideScroll", {HostObjectsRef(&scroll)});
    EXPECT_FALSE(bar->Visible());
    // A bad value is told under its field and answered 16-bit True.
    com::IDispatch* box = Face("txtField");
    // 11 lies just above the upper limit of 10, so the value is refused.
    text->setText("11");
    std::int16_t whole = 1;
    Variant low(std::int32_t{0});
    // The lower limit goes in as a reference to a variant and the upper one by value, so both ways
    // of passing a limit are run in one call. low must stay alive while lowRef points at it.
    Variant lowRef;
    lowRef.vt = VT_BYREF | VT_VARIANT;
    lowRef.pvarVal = &low;
    // Queued before the call, because the message appears while FG_BadValue is running.
    boxes().expect(1, "Field: 'Height'\rValue should be between 0 and 10");
    EXPECT_EQ(Variant(late.call("FG_BadValue", {HostObjectsRef(&box), HostObjectsRef(&whole), lowRef,
                                                Variant(std::int32_t{10})})).iVal,
              -1);
    EXPECT_EQ(boxes().pending(), 0u);
    std::int16_t index = 0, mine = 0;
    com::VARIANT_BOOL dateOnly = com::VARIANT_TRUE;
    late.call("FG_DateStamp", {HostObjectsRef(&index), HostObjectsRef(&mine), HostObjectsRef(&field),
                               HostObjectsBoolRef(&dateOnly)});
    // The expected caption is made with the program's own formatter and code 4, so the test does
    // not fix a particular date layout.
    EXPECT_EQ(label->Caption(), FGSUPP_MODULE::FG_Format(Variant::from_date(platform::vb::Date()), 4));
}

// The floating input an extension opens over a field shows the field's text and writes back
// only what OK took.
TEST_F(ObjectsOnControls, TheFloatingInputOpensOverTheFieldAndWritesBackOnOK) {
    std::string error;
    auto* library = com::ModuleLoader::load(FORMWIDGETS_MODULE_FILE, &error);
    ASSERT_NE(library, nullptr) << error;
    ASSERT_EQ(library->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    com::IDispatch* box = Face("txtField");
    // The same text is typed in both rounds, so the button pressed is the one thing that can make
    // the outcome differ.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        // Set again each round, since the OK round leaves "Ash" in the field.
        text->setText("Oak");
        std::string shown;
        // FG_FloatIP does not return until the panel is closed, so the answer is set up first and
        // runs inside that call. Capturing by reference is fine because shown and ok are still in
        // scope then.
        answerModal<frmPopupIP>([&](frmPopupIP& panel) {
            shown = panel.EditText();
            panel.setEditText("Ash");
            (ok ? panel.cmdOK() : panel.cmdCancel()).setValue(true);
        });
        std::int16_t index = 0, mine = 0, textType = 0;
        late.call("FG_FloatIP", {HostObjectsRef(&index), HostObjectsRef(&mine), HostObjectsRef(&box),
                                 HostObjectsRef(&textType), Variant(std::int32_t{0}), Variant(std::int32_t{20})});
        EXPECT_EQ(shown, "Oak");
        EXPECT_EQ(text->Text(), ok ? "Ash" : "Oak");
    }
}

// What is no control of the program answers an automation error and leaves every control as
// it was: Nothing 91, an object the program did not make 424, a control of another kind 13.
TEST_F(ObjectsOnControls, WhatIsNoControlOfTheRightKindAnswersAnError) {
    com::IDispatch* nothing = nullptr;
    // The objects class itself serves as the foreign object: it has an IDispatch, but it is not
    // one of the form's controls.
    com::IDispatch* foreign = late.object();
    com::IDispatch* field = Face("lblField");
    // The error is 0x800A0000 plus the runtime error number, so 91, 424 and 13 give 800A005B,
    // 800A01A8 and 800A000D.
    const struct {
        const char* what;
        com::IDispatch** control;
        com::HRESULT error;
    } cases[] = {
        {"Nothing", &nothing, com::make_hresult(0x800A0000u + 91)},
        {"foreign", &foreign, com::make_hresult(0x800A0000u + 424)},
        {"a label", &field, com::make_hresult(0x800A0000u + 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two routines are tried because they want different controls, a list and a scroll bar.
        // The label is the wrong kind for both.
        EXPECT_EQ(com::failure_of([&] { late.call("FG_LoadPicklist", {HostObjectsRef(c.control), Variant(std::int32_t{7})}); }),
                  c.error);
        EXPECT_EQ(com::failure_of([&] { late.call("FG_HideScroll", {HostObjectsRef(c.control)}); }), c.error);
    }
    // A label takes a font, but Nothing does not.
    EXPECT_EQ(com::failure_of([&] { late.call("FG_SetFont", {HostObjectsRef(&nothing), Variant::from_utf8("Arial")}); }),
              com::make_hresult(0x800A0000u + 91));
    // What is no object at all is refused before any routine runs.
    EXPECT_EQ(com::failure_of([&] { late.call("FG_HideScroll", {Variant(std::int32_t{3})}); }), com::DISP_E_TYPEMISMATCH);
    // An empty list shows that the refused calls did not load any entries before they failed.
    EXPECT_EQ(list->ListCount(), 0);
}

// Both record members hand out a face on the program's own current attribute recordset, Nothing
// while there is none; what an extension moves or edits through it is the program's record.
TEST_F(ObjectsOnControls, TheAttributeRecordIsTheProgramsOwnRecordset) {
    for (const char* name : {"AttributesRecord", "amAttrTbl"}) {
        SCOPED_TRACE(name);
        // Nothing is an object variant with a null pointer, not an empty variant, so both the type
        // and the pointer are checked.
        const Variant none = late.get(name);
        EXPECT_EQ(none.vt, VT_DISPATCH);
        EXPECT_EQ(none.pdispVal, nullptr);
    }
    // The row has to be there before the seek, which looks for feature 5 of area 1 in Trees.
    db->execute("INSERT INTO Trees (AreaID, FeatureID, Species) VALUES (1, 5, 'Oak')");
    late.call("OpenAttribTables");
    // The seek needs the tables opened just above, and it is what gives the two properties a
    // record to hand out.
    com::VARIANT_BOOL found = Variant(late.call("AM_SeekFeatureAttrib",
                                                {Variant::from_utf8("Trees"), Variant(std::int32_t{1}),
                                                 Variant(std::int32_t{5}), Variant(false), Variant(false)}))
                                  .boolVal;
    ASSERT_EQ(found, com::VARIANT_TRUE);
    const Variant record = late.get("AttributesRecord"), same = late.get("amAttrTbl");
    ASSERT_EQ(record.vt, VT_DISPATCH);
    // Compares the recordset behind each face rather than the faces, which need not be the same
    // object.
    EXPECT_EQ(platform::dao::recordsetBehind(record.pdispVal), ATTRMGR_MODULE::amAttrTbl.get());
    EXPECT_EQ(platform::dao::recordsetBehind(same.pdispVal), ATTRMGR_MODULE::amAttrTbl.get());
    const Late rows(record.pdispVal);
    // DAO wants Edit before a field is assigned and Update after it; without the Update the new
    // value would not be stored.
    rows.call("Edit");
    // By name the whole path has to be spelled out, Fields, then Item, then Value, because nothing
    // here fills in default members.
    Late(Late(rows.get("Fields")).call("Item", {Variant::from_utf8("Species")})).put("Value", Variant::from_utf8("Ash"));
    rows.call("Update");
    // The first check reads the program's own recordset and the second reads the database file
    // with a separate tool, so the edit is shown both to be shared and to be written out.
    EXPECT_EQ(platform::vb::CStr((*ATTRMGR_MODULE::amAttrTbl)["Species"].value()), "Ash");
    EXPECT_EQ(docdb_testing::sqlite3_cli(ATTRMGR_MODULE::AttribsDBPath, "SELECT Species FROM Trees"), "Ash");
    // After closing, the property answers Nothing again, as it did before the tables were opened.
    late.call("CloseAttribTables");
    EXPECT_EQ(Variant(late.get("amAttrTbl")).pdispVal, nullptr);
}

// An outside component handed the objects class and a form calls the field routines by name on
// the form's controls: the controls show what the calls did, and the wrong arguments failed.
TEST_F(ObjectsOnControls, AnOutsideComponentDrivesTheFieldRoutinesOnAFormsControls) {
    std::string error;
    auto* module = com::ModuleLoader::load(HOST_TEST_OBJECTS_CLIENT_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_EQ(module->function<com::DllRegisterServerFunction>("DllRegisterServer")(), com::S_OK);
    com::CLSID clsid{};
    ASSERT_EQ(com::CLSIDFromProgID(u"HostTest.ObjectsClient", &clsid), com::S_OK);
    com::Ptr<com::IDispatch> client;
    ASSERT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                                    reinterpret_cast<void**>(client.put())),
              com::S_OK);
    // The starting value for FG_Spin: one step up from 9 gives the 10 checked at the end.
    text->setText("9");
    // Both variants take over a reference. query already returns a counted one, but
    // formFace.object() is borrowed, so retain_raw adds a count first; without it the variant
    // would release a reference that the fixture still owns.
    const Variant answer = Late(client).call(
        "Drive", {Variant::adopt(com::Ptr<com::IDispatch>::query(object.get(), com::IID_IDispatch).detach()),
                  Variant::adopt(com::Ptr<com::IDispatch>::retain_raw(formFace.object()).detach())});
    // The codes are HRESULTs in hexadecimal: zeros for success, then 5B, 1A8 and 0D for the errors
    // 91, 424 and 13, the same ones the direct calls give.
    EXPECT_EQ(HostObjectsText(answer),
              "FG_LoadPicklist: 00000000\n"
              "entries: 3\n"
              "FG_SetFont: 00000000\n"
              "FG_Spin: 00000000\n"
              "Nothing: 800A005B\n"
              "foreign: 800A01A8\n"
              "a label: 800A000D\n");
    // List counts from 0, so this is the second of the three entries. These checks read the
    // controls themselves and do not rely on the component's own report.
    EXPECT_EQ(list->List(1), "Oak");
    EXPECT_EQ(label->FontName(), "Arial");
    EXPECT_EQ(text->Text(), "10");
}

}  // namespace
