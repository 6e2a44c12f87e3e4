// The run-time forms database behind the form schema: a real RTFORMS.LFS in the document
// database folder, its forms looked up by name, generated forms made for them, command
// bindings read and written, and the file packed into a real document storage and unpacked
// from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/testing/golden.h"
#include "platform/vb/collection.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/attribforms/frmAttribView.h"
#include "vanilla/attribforms/frmRTFGEN.h"
#include "vanilla/docdb/tests/docdb_testing.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace f = FORMMGR_MODULE;
using com::Variant;

// Rows 7 and 8 share the name "Twice", so a look-up by that name has two right answers. The types
// split the rows into three of type 1, four of type 2 and one of type 3, and the GetFormNames test
// counts on that split.
struct FormRow {
    std::int32_t id;
    std::string name;
    std::string title;
    std::int32_t type;
};

// Names that would change a query spliced from them.
const std::vector<FormRow> kForms = {
    {5, "Trees", "Tree survey", 1}, {7, "Twice", "First", 1},  {8, "Twice", "Second", 1},
    {9, "O'Brien", "Quote", 2},     {10, "50%", "Percent", 2}, {11, "a*", "Star", 2},
    {12, "x;--", "Comment", 2},     {13, "\"q\"", "Double", 3},
};

// Reads in binary so that no line-end translation hides a difference. A file that cannot be opened
// gives an empty string, which is why the packing test asserts that the original is not empty
// before comparing with it.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A window with one list of each kind GetFormNames is handed.
class Lists : public forms::Form {
public:
    // The three pointers stay null until createControls has run, so a test loads the window before
    // it uses them.
    Lists() : Form("frmLists", forms::ThisModule()) {}
    forms::ComboBox* combo = nullptr;
    forms::ListBox* list = nullptr;
    forms::TextBox* text = nullptr;

protected:
    void createControls() override {
        combo = &add<forms::ComboBox>("cboForms");
        list = &add<forms::ListBox>("lstForms");
        text = &add<forms::TextBox>("txtForms");
    }
};

// The schema, the last generated form and its id and name are globals of FORMMGR_MODULE, not
// members here. They outlive a test, so SetUp gives them known values and TearDown empties them.
class RTFormsTest : public docdb_testing::DocDbTest {
protected:
    void SetUp() override {
        DocDbTest::SetUp();
        WithMapDocument();
        docdb_testing::CreateMapDocument(map->Document());
        // The engine unpacks into its state folder: the document database folder here.
        DBMGR_MODULE::DocDBPath = TREVAST_MODULE::HomeDir + "corestate/";
        path = DBMGR_MODULE::DocDBPath + "RTFORMS.LFS";
        // Each test starts without the file; removing one that does not exist is no error.
        std::filesystem::remove(path);
        // Values no form in kForms has, so a test can tell that a request left them untouched.
        f::RTFormID = -1;
        f::RTFormName = "none";
    }
    void TearDown() override {
        // The generated form goes first, while the schema is still there, then the schema is
        // closed and released, and the base fixture is torn down last.
        f::RTForm.reset();
        f::CloseFormSchema();
        f::FormSchema.reset();
        DocDbTest::TearDown();
    }
    // RTFORMS.LFS with the forms of kForms and the bindings given as (Signal, CmdID, Data).
    void MakeRTForms() {
        const std::shared_ptr<dao::Database> db = dao::Engine::instance().create(path);
        dao::TableDef forms("Forms");
        forms.add_field("FormID", dao::FieldType::Long).add_field("Name", dao::FieldType::Text, 64);
        forms.add_field("Title", dao::FieldType::Text, 64).add_field("Type", dao::FieldType::Long);
        // The fields are added before the table is appended, so the definition is complete when
        // the database takes it.
        db->tables().append(forms);
        dao::TableDef bindings("CmdBindings");
        bindings.add_field("Signal", dao::FieldType::Text, 64).add_field("CmdID", dao::FieldType::Long);
        bindings.add_field("Data", dao::FieldType::Text, 64);
        db->tables().append(bindings);
        // The names travel as parameters, so the quote in O'Brien or the "--" in "x;--" is stored
        // as text and cannot end the statement.
        auto insert = db->query(
            "PARAMETERS [pID] Long, [pName] Text, [pTitle] Text, [pType] Long; "
            "INSERT INTO Forms (FormID, Name, Title, Type) VALUES ([pID], [pName], [pTitle], [pType])");
        // One prepared insert serves all rows; each pass sets all four parameters, so nothing
        // carries over from the row before.
        for (const FormRow& row : kForms) {
            insert->set_param("pID", Variant(row.id));
            insert->set_param("pName", Variant::from_utf8(row.name));
            insert->set_param("pTitle", Variant::from_utf8(row.title));
            insert->set_param("pType", Variant(row.type));
            insert->execute();
        }
        // Three rows, which is the base count for Bindings(). The second has a Null Data and the
        // third a Null Signal, so that both reading directions meet a Null. The doubled quote in
        // the second stores a single one.
        db->execute("INSERT INTO CmdBindings (Signal, CmdID, Data) VALUES ('REFRESH', 3, 'page')");
        db->execute("INSERT INTO CmdBindings (Signal, CmdID, Data) VALUES ('O''Brien', 4, Null)");
        db->execute("INSERT INTO CmdBindings (Signal, CmdID, Data) VALUES (Null, 6, 'blank')");
        // Closed here so that each test opens the finished file through its own handle, or reads
        // its bytes.
        db->close();
    }
    // The schema over a writable handle, as the form tools that write bindings have it.
    void OpenForWriting() {
        // The schema is opened first because that creates the FormSchema object whose DB is then
        // replaced.
        f::OpenFormSchema();
        f::FormSchema->DB = dao::Engine::instance().open(path);
    }
    // Counts through the sqlite3 command line and not through the schema's handle, so the number
    // is what the file itself holds. Output that is no number makes stol throw, which fails the
    // test.
    long Bindings() {
        return std::stol(docdb_testing::sqlite3_cli(path, "SELECT count(*) FROM CmdBindings;"));
    }
    std::string path;
};

// Opening without a file still creates the schema object but leaves SchemaOpen false, so callers
// can go on calling the look-ups and simply get false.
TEST_F(RTFormsTest, WithoutTheFileThereAreNoRunTimeForms) {
    f::OpenFormSchema();
    EXPECT_TRUE(f::FormSchema);
    EXPECT_FALSE(f::SchemaOpen);
    // The output arguments start with recognisable values, because a failed look-up must leave
    // them as they were.
    std::int32_t id = 42;
    std::string title = "kept";
    EXPECT_FALSE(f::GetRTFormID("Trees", id));
    EXPECT_FALSE(f::GetRTFormTitle("Trees", title));
    EXPECT_EQ(id, 42);
    EXPECT_EQ(title, "kept");
    f::ShowRTForm("Trees", 0);
    EXPECT_FALSE(f::RTForm);
    EXPECT_EQ(f::RTFormID, -1);
    EXPECT_EQ(f::RTFormName, "none");
}

TEST_F(RTFormsTest, FormsAreFoundByTheirExactNameWhateverItHolds) {
    MakeRTForms();
    f::OpenFormSchema();
    ASSERT_TRUE(f::SchemaOpen);
    struct Case {
        std::string name;
        bool found;
        // Every acceptable answer is listed, since the test does not fix which row of a duplicate
        // name is found: "Twice" may give 7 or 8.
        std::vector<std::int32_t> ids;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {"Trees", true, {5}, {"Tree survey"}},
        {"TREES", true, {5}, {"Tree survey"}},  // names compare case-blind
        {"Twice", true, {7, 8}, {"First", "Second"}},
        {"O'Brien", true, {9}, {"Quote"}},
        {"50%", true, {10}, {"Percent"}},
        {"a*", true, {11}, {"Star"}},
        {"x;--", true, {12}, {"Comment"}},
        {"\"q\"", true, {13}, {"Double"}},
        {"Tre*", false, {}, {}},
        {"5%", false, {}, {}},
        {"' OR ''='", false, {}, {}},
        {"", false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t id = -5;
        std::string title = "unchanged";
        EXPECT_EQ(f::GetRTFormID(c.name, id), c.found);
        EXPECT_EQ(f::GetRTFormTitle(c.name, title), c.found);
        if (c.found) {
            // Id and title are checked separately, so for "Twice" the two look-ups are not
            // required to agree on one row.
            EXPECT_NE(std::find(c.ids.begin(), c.ids.end(), id), c.ids.end()) << id;
            EXPECT_NE(std::find(c.titles.begin(), c.titles.end(), title), c.titles.end()) << title;
        } else {
            EXPECT_EQ(id, -5);
            EXPECT_EQ(title, "unchanged");
        }
    }
    // The look-ups changed nothing.
    EXPECT_EQ(docdb_testing::sqlite3_cli(path, "SELECT count(*) FROM Forms;"), std::to_string(kForms.size()));
    // Closed, the schema finds nothing.
    f::CloseFormSchema();
    // The file still holds "Trees" at this point, so the failure comes from the closed schema
    // alone.
    std::int32_t id = -5;
    EXPECT_FALSE(f::GetRTFormID("Trees", id));
    EXPECT_EQ(id, -5);
}

TEST_F(RTFormsTest, ShowRTFormLoadsANewGeneratedFormInTheModeWithoutShowingIt) {
    MakeRTForms();
    f::OpenFormSchema();
    // The second pass runs while RTForm still holds the form of the first, so it also covers a
    // request that replaces an unclaimed form.
    for (const std::int16_t mode : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(mode);
        f::ShowRTForm("O'Brien", mode);
        ASSERT_TRUE(f::RTForm);
        frmRTFGEN& form = *f::RTForm;
        EXPECT_EQ(form.Name(), "frmRTFGEN");
        EXPECT_TRUE(form.loaded());
        EXPECT_FALSE(form.Visible());
        EXPECT_EQ(form.FormMode(), mode);
        EXPECT_EQ(f::RTFormID, 9);
        EXPECT_EQ(f::RTFormName, "O'Brien");
        // What the form took at its load.
        EXPECT_EQ(form.FormID(), 9);
        EXPECT_EQ(form.TableName(), "O'Brien");
        form.Signal().setText("REFRESH");
        EXPECT_EQ(form.Signal().Text(), "REFRESH");
    }
    // The requester takes the form; each request makes a new one.
    const std::unique_ptr<frmRTFGEN> taken = std::move(f::RTForm);
    f::ShowRTForm("Trees", 0);
    ASSERT_TRUE(f::RTForm);
    EXPECT_NE(f::RTForm.get(), taken.get());
    EXPECT_EQ(f::RTForm->FormID(), 5);
    // An unknown name empties the slot and leaves the last request's name.
    f::ShowRTForm("Nothing", 0);
    // RTFormName is still "Trees" from the request before, so the name alone does not tell whether
    // a form was made; RTForm does.
    EXPECT_FALSE(f::RTForm);
    EXPECT_EQ(f::RTFormName, "Trees");
    // Closed, the schema makes no form.
    f::CloseFormSchema();
    f::ShowRTForm("Trees", 0);
    EXPECT_FALSE(f::RTForm);
    // The form belongs to the test since the move, so the test unloads it.
    taken->Unload();
}

TEST_F(RTFormsTest, SignalBindingAddsOneRowForANewPairThenEditsIt) {
    MakeRTForms();
    OpenForWriting();
    clsFGSchema& schema = *f::FormSchema;
    std::string signal = "GO";
    // A first argument of 1 writes and 0 reads. The row is identified by CmdID and Data together:
    // 20 with "it's" is new, so the count goes from 3 to 4.
    schema.SignalBinding(1, signal, 20, "it's");
    EXPECT_EQ(Bindings(), 4);
    signal = "GO NOW";
    // The same pair with another signal, so the existing row is edited and the count stays at 4.
    schema.SignalBinding(1, signal, 20, "it's");
    EXPECT_EQ(Bindings(), 4);
    EXPECT_EQ(docdb_testing::sqlite3_cli(path, "SELECT Signal || '|' || CmdID || '|' || Data FROM CmdBindings "
                                               "WHERE CmdID = 20;"),
              "GO NOW|20|it's");
    struct Case {
        std::int32_t cmdID;
        std::string data;
        std::string read;
    };
    const std::vector<Case> reads = {
        {20, "it's", "GO NOW"},
        {3, "page", "REFRESH"},
        {6, "blank", ""},          // a Null Signal reads as ""
        {3, "PAGE'--", "before"},  // no such pair: the signal stays
        {99, "page", "before"},
    };
    for (const Case& c : reads) {
        SCOPED_TRACE(c.cmdID);
        // Tells a signal that was read as empty, as for command 6, from one that was not touched,
        // as for command 99.
        std::string read = "before";
        schema.SignalBinding(0, read, c.cmdID, c.data);
        EXPECT_EQ(read, c.read);
    }
    // Reading adds no row, not even for the two pairs that do not exist.
    EXPECT_EQ(Bindings(), 4);
}

// The signal passed in is the pattern and the stored one the text it is held against: "REF*" finds
// REFRESH and "O?Brien" finds O'Brien. The percent sign matches only itself.
TEST_F(RTFormsTest, GetCommandMatchesTheSignalAsALikePattern) {
    MakeRTForms();
    f::OpenFormSchema();
    clsFGSchema& schema = *f::FormSchema;
    struct Case {
        std::string signal;
        bool found;
        std::int32_t cmdID;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"REFRESH", true, 3, "page"},
        {"refresh", true, 3, "page"},
        {"REF*", true, 3, "page"},
        {"O'Brien", true, 4, ""},  // a quote is no error; Null data reads ""
        {"O?Brien", true, 4, ""},
        {"REF%", false, -1, ""},  // % is no wildcard
        {"'; DELETE FROM CmdBindings;--", false, -1, ""},
        {"NOTHING", false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        std::int32_t cmdID = -1;
        // On a miss the data is expected to be emptied, not kept as "old", while the command id is
        // -1 before and after. The returned flag is what separates a miss from a binding with Null
        // data.
        std::string data = "old";
        EXPECT_EQ(schema.GetCommand(c.signal, cmdID, data), c.found);
        EXPECT_EQ(cmdID, c.cmdID);
        EXPECT_EQ(data, c.data);
    }
    EXPECT_EQ(Bindings(), 3);
}

TEST_F(RTFormsTest, GetFormNamesFillsCollectionsAndListControlsOnly) {
    MakeRTForms();
    f::OpenFormSchema();
    clsFGSchema& schema = *f::FormSchema;
    vb::Collection names;
    schema.GetFormNames(2, names);
    std::vector<std::string> got;
    for (const Variant& name : names) got.push_back(vb::CStr(name));
    // Sorted because the test does not depend on the order in which names arrive. The expected
    // list is in byte order: digits, then capitals, then small letters.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"50%", "O'Brien", "a*", "x;--"}));

    Lists window;
    window.Load();
    schema.GetFormNames(1, *window.combo);
    schema.GetFormNames(3, *window.list);
    // A text box is accepted as a target but is not a list, so it must come back unchanged and
    // without an error.
    schema.GetFormNames(1, *window.text);
    // Trees and both forms named "Twice": equal names are not merged.
    EXPECT_EQ(window.combo->ListCount(), 3);
    ASSERT_EQ(window.list->ListCount(), 1);
    EXPECT_EQ(window.list->List(0), "\"q\"");
    EXPECT_EQ(window.text->Text(), "");
    // A type without forms adds nothing.
    schema.GetFormNames(77, *window.combo);
    // The count staying at 3 also shows that a call does not clear what the list held before.
    EXPECT_EQ(window.combo->ListCount(), 3);
    window.Unload();
}

TEST_F(RTFormsTest, InitRTFormsPacksTheFileAndUnpackRTFormsWritesItBackByteForByte) {
    // Without the file nothing is packed and the schema stays closed.
    f::InitRTForms();
    EXPECT_FALSE(f::SchemaOpen);
    EXPECT_EQ(vb::CStr(map->Document().get("PackedFiles")), "");

    MakeRTForms();
    // Taken before InitRTForms opens the file, so the comparison is with the bytes as MakeRTForms
    // left them.
    const std::string original = Bytes(path);
    ASSERT_FALSE(original.empty());
    f::InitRTForms();
    EXPECT_TRUE(f::SchemaOpen);
    EXPECT_EQ(vb::CStr(map->Document().get("PackedFiles")), "RTFORMS.LFS");

    // The schema lets go of the file before it is deleted, so the unpacking starts without file or
    // open schema.
    f::CloseFormSchema();
    std::filesystem::remove(path);
    f::UnpackRTForms();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(Bytes(path), original);
    EXPECT_TRUE(f::SchemaOpen) << "the schema opens on the copy written back";
    // And over a changed copy too, the schema reading the copy afterwards.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a database";
    f::UnpackRTForms();
    EXPECT_EQ(Bytes(path), original);
    std::int32_t id = 0;
    // Finding the form again shows that the schema reads the restored file.
    EXPECT_TRUE(f::GetRTFormID("Trees", id));
    EXPECT_EQ(id, 5);
}

TEST_F(RTFormsTest, TheAttributeRecordViewIsAWindowOfItsName) {
    frmAttribView view(forms::ThisModule());
    view.Load();
    EXPECT_EQ(view.Name(), "frmAttribView");
    EXPECT_EQ(view.Caption(), "Attributes");
    view.Show(forms::ShowMode::Modeless);
    EXPECT_TRUE(view.Visible());
    // The picture is taken after Show, so the golden image is of the visible window.
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(view.widget()), "attrib_view_shown"));
    view.Unload();
}

}  // namespace
