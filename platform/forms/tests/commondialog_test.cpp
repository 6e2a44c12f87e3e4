// The common dialog's file-open, answered by the scripted prompter as the user would.
#include <gtest/gtest.h>

#include <string>

#include "forms_testing.h"
#include "platform/forms/commondialog.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace {

using namespace formstest;
namespace ui = platform::ui;
using namespace std::string_literals;

struct frmOpen : Form {
    explicit frmOpen(Module& m) : Form("frmOpen", m) {}
    CommonDialog* dlg = nullptr;

protected:
    void createControls() override { dlg = &add<CommonDialog>("dlgOpen"); }
};

class CommonDialogTest : public FormsTest {
protected:
    ui::ScriptedPrompter& prompter() { return platform::testing::scriptedPrompter(); }
    CommonDialog& dialog() {
        form.Load();
        return *form.dlg;
    }
    void TearDown() override {
        form.Unload();
        FormsTest::TearDown();
    }
    // The answer the user gives: the selection text as the dialog hands it back.
    void answer(const std::string& selection) {
        prompter().expectFileDialog(
            [selection](const ui::FileDialogRequest& r) { return ui::FileDialogAnswer::choose(r, selection); });
    }
    frmOpen form{module};
};

TEST_F(CommonDialogTest, TheRequestCarriesTitleFilterFlagsAndFolder) {
    CommonDialog& d = dialog();
    d.setDialogTitle("Select File For Gazetteer Build");
    d.setFilter("NTF Files|*.ntf");
    d.setFlags(0x80200);
    d.setInitDir("/data/ntf");
    d.setFileName("");
    answer("/data/ntf/a.ntf");
    d.ShowOpen();
    ASSERT_EQ(prompter().fileDialogs().size(), 1u);
    const ui::FileDialogRequest& r = prompter().fileDialogs()[0];
    EXPECT_EQ(r.title, "Select File For Gazetteer Build");
    EXPECT_EQ(r.filterPairs(), (std::vector<std::pair<std::string, std::string>>{{"NTF Files", "*.ntf"}}));
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.flags, 0x80200u);
    EXPECT_EQ(r.initialFolder, "/data/ntf");
    EXPECT_EQ(d.FileName(), "/data/ntf/a.ntf");
    EXPECT_EQ(d.FileTitle(), "a.ntf");
}

// The read-only box shows unless HideReadOnly is set; ReadOnly starts it ticked and comes
// back as the user left it, a cancel leaving the flags alone.
TEST_F(CommonDialogTest, TheReadOnlyBoxFollowsAndSetsTheFlag) {
    CommonDialog& d = dialog();
    const struct {
        std::int32_t flags;
        bool shown, startsTicked, ticked, cancel;
        std::int32_t after;
    } cases[] = {
        {2, true, false, true, false, 3},
        {3, true, true, false, false, 2},
        {3, true, true, false, true, 3},
        {4 | 2, false, false, false, false, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        d.setFlags(c.flags);
        prompter().expectFileDialog([&c](const ui::FileDialogRequest& r) {
            if (c.cancel) return ui::FileDialogAnswer::cancel();
            ui::FileDialogAnswer a = ui::FileDialogAnswer::choose(r, "/maps/a.qdf");
            if (!a.checks.empty()) a.checks[0] = c.ticked;
            return a;
        });
        d.ShowOpen();
        const ui::FileDialogRequest& r = prompter().fileDialogs().back();
        ASSERT_EQ(r.checks.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_EQ(r.checks[0].checked, c.startsTicked);
        }
        EXPECT_EQ(d.Flags(), c.after);
    }
}

// One file comes back as its path, several as the folder and the names between NULs; a
// selection that does not fit the buffer with its closing NUL raises 20476.
TEST_F(CommonDialogTest, OneThreeAndTooManyFiles) {
    const std::string three = "/data/ntf\0a.ntf\0b.ntf\0c.ntf"s;
    const std::string many = "/data/ntf"s + std::string(1, '\0') + std::string(40, 'x');
    struct Case {
        const char* what;
        std::string selection;
        std::int16_t maxFileSize;
        int error;
        std::string fileName;
    } cases[] = {
        {"one", "/data/ntf/a.ntf", 32767, 0, "/data/ntf/a.ntf"},
        {"three", three, 32767, 0, three},
        {"exactly fits", three, static_cast<std::int16_t>(three.size() + 1), 0, three},
        {"too many", many, static_cast<std::int16_t>(many.size()), 20476, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommonDialog& d = dialog();
        d.setFlags(0x80200);
        d.setFileName("old");
        d.setMaxFileSize(c.maxFileSize);
        answer(c.selection);
        EXPECT_EQ(errorOf([&] { d.ShowOpen(); }), c.error);
        EXPECT_EQ(d.FileName(), c.fileName);
    }
}

TEST_F(CommonDialogTest, CancelRaisesOnlyWhenAskedAndChangesNothing) {
    CommonDialog& d = dialog();
    d.setFileName("/kept.mdb");
    prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    EXPECT_EQ(errorOf([&] { d.ShowOpen(); }), 0);
    EXPECT_EQ(d.FileName(), "/kept.mdb");
    d.setCancelError(true);
    prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    EXPECT_EQ(errorOf([&] { d.ShowOpen(); }), 32755);
    EXPECT_EQ(d.FileName(), "/kept.mdb");
}

// A single name typed without an extension takes the default one; a name with its own, or a
// multiple selection, is kept as given.
TEST_F(CommonDialogTest, DefaultExtensionGoesOnlyToANameWithoutOne) {
    struct Case {
        std::string typed, expected;
    } cases[] = {
        {"/db/new", "/db/new.mdb"},
        {"/db.d/new", "/db.d/new.mdb"},
        {"/db/old.MDB", "/db/old.MDB"},
        {"/db\0a\0b"s, "/db\0a\0b"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CommonDialog& d = dialog();
        d.setDefaultExt("mdb");
        answer(c.typed);
        d.ShowOpen();
        EXPECT_EQ(d.FileName(), c.expected);
    }
}

TEST_F(CommonDialogTest, LateBoundMembersAndAction) {
    CommonDialog& d = dialog();
    Object& o = d;
    o.put("DialogTitle", toVariant(std::string("Select Database")));
    o.put("CancelError", toVariant(true));
    EXPECT_EQ(TypeName(o), "CommonDialog");
    EXPECT_EQ(errorOf([&] { o.put("MaxFileSize", toVariant(std::int16_t{0})); }), 380);
    EXPECT_EQ(errorOf([&] { o.put("Action", toVariant(std::int16_t{2})); }), 380);
    answer("/db/x.mdb");
    o.put("Action", toVariant(std::int16_t{1}));
    EXPECT_EQ(fromVariant<std::string>(o.get("FileName")), "/db/x.mdb");
    EXPECT_EQ(prompter().fileDialogs().back().title, "Select Database");
}

// Save-as: a request marked save, with no read-only box whatever the flags, the default
// extension added to a bare name, and Cancel raised as for the open dialog.
TEST_F(CommonDialogTest, SaveAsAsksForOneFileWithoutTheReadOnlyBox) {
    CommonDialog& d = dialog();
    d.setFlags(0);
    d.setDefaultExt("NTF");
    answer("/out/roads");
    d.ShowSave();
    ASSERT_EQ(prompter().fileDialogs().size(), 1u);
    EXPECT_TRUE(prompter().fileDialogs()[0].save);
    EXPECT_TRUE(prompter().fileDialogs()[0].checks.empty());
    EXPECT_EQ(d.FileName(), "/out/roads.NTF");
    d.setCancelError(true);
    prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    EXPECT_EQ(errorOf([&] { d.ShowSave(); }), 32755);
}

}  // namespace
