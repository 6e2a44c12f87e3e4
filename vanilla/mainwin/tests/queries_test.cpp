// The engine's reports, questions and table requests as the main window answers them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/dao/faces.h"
#include "platform/forms/app.h"
#include "platform/forms/form.h"
#include "platform/forms/hosted.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/services/frmStdErr.h"
#include "vanilla/startup/SCHEDULER_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

struct ProgramEnded {};

class Queries : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        OpenWindowDocument();
    }
    void TearDown() override {
        TREVAST_MODULE::SetEndProgramHook({});
        MainWindowTest::TearDown();
    }
    // The answer the window gives to `info`, starting from `start`.
    std::int32_t Ask(const std::string& info, std::int32_t start = -1) {
        std::vector<Variant> args{Variant::from_utf8(info), Variant(start)};
        window_->tvxView().ObjectEvent.raise(-1, "Query", args);
        return vb::CLng(args[1]);
    }
    bool PagingJobScheduled() const {
        for (const auto& job : SCHEDULER_MODULE::Jobs)
            if (job.Kind == SCHEDULER_MODULE::SJCLEARBKGNDPANEL) return true;
        return false;
    }
};

TEST_F(Queries, ReportsOfLevelZeroAndOneAndQuestions) {
    const struct {
        const char* info;
        std::int32_t result;
        const char* msgPanel;  // what "Msg" shows after, from empty
        bool paging;
    } cases[] = {
        {"QueryType=CoreError;;;Level=0;Message=Paging in 20 blocks", 5, "Working...", true},
        {"QueryType=CoreError;;;Level=0;Message=freeing 3", 5, "Working...", true},
        {"QueryType=CoreError;;;Level=0;Message=Loaded: area 2", 5, "Loaded: area 2", false},
        {"QueryType=CoreError;;;Level=0;Message=quiet note", 5, "", false},
        // A comma ends the value: the rest is the token's type.
        {"QueryType=CoreError;;;Level=0;Message=Loaded: a, b", 5, "Loaded: a", false},
        {"QueryType=Unknown;Message=x", -1, "", false},
        {"QueryType=CoreError;;;Level=abc;Message=odd: level", 5, "odd: level", false},
        {"QueryType=CoreError;File=X.CPP;Line=12;Level=1;Message=Careful", 5, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        window_->MsgPanel().setCaption("");
        SCHEDULER_MODULE::SJRemove(SCHEDULER_MODULE::SJCLEARBKGNDPANEL);
        if (std::string(c.info).find("Level=1") != std::string::npos) answerNextMessage(1, "Careful");
        EXPECT_EQ(Ask(c.info), c.result);
        EXPECT_EQ(window_->MsgPanel().Caption(), c.msgPanel);
        EXPECT_EQ(PagingJobScheduled(), c.paging);
    }
    for (const int answer : {6, 7}) {
        answerNextMessage(answer, "Go on?");
        EXPECT_EQ(Ask("QueryType=CoreQuery;Query=Go on?"), answer);
    }
    EXPECT_EQ(boxes().pending(), 0u);
}

// The error dialog: three buttons as wide as the first, 8 pixels apart and centred, and the
// letter pressed giving the answer; a query while it is up goes unanswered.
TEST_F(Queries, ErrorDialogRowAndItsAnswers) {
    const struct {
        std::int16_t press;
        std::int32_t result;
        bool ends;
    } cases[] = {{0, 5, false}, {1, 2, false}, {2, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        std::string tags, captions, module, routine, description;
        std::vector<double> lefts, widths;
        double inner = 0, heightSeen = 0, heightWanted = 0;
        std::int32_t nested = 0;
        bool ended = false;
        TREVAST_MODULE::SetEndProgramHook([&] {
            ended = true;
            throw ProgramEnded{};
        });
        answerModal<frmStdErr>([&](frmStdErr& d) {
            auto& cmd = d.cmd();
            for (std::int16_t i = cmd.LBound(); i <= cmd.UBound(); ++i) {
                tags += cmd(i).Tag();
                captions += cmd(i).Caption() + "|";
                lefts.push_back(cmd(i).Left());
                widths.push_back(cmd(i).Width());
            }
            inner = d.ScaleWidth();
            heightSeen = d.Height();
            heightWanted = d.Height() - d.ScaleHeight() + d.lblDescription().Top() + d.lblDescription().Height() +
                           d.pnlBottomStuff().Height();
            module = d.lblModule().Caption();
            routine = d.lblRoutine().Caption();
            description = d.lblDescription().Caption();
            nested = Ask("QueryType=CoreQuery;Query=again", 99);
            if (c.ends) {
                // Exit asks first: the confirmation is answered Yes.
                answerNextMessage(6);
            }
            cmd(c.press).setValue(true);
        });
        std::int32_t result = -1;
        const std::string info = "QueryType=CoreError;File=VIEW.CPP;Line=77;Level=2;Message=Broken";
        std::string text = info;
        if (c.ends) {
            EXPECT_THROW(window_->tvxView_Query(text, result), ProgramEnded);
        } else {
            window_->tvxView_Query(text, result);
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(ended, c.ends);
        EXPECT_EQ(tags, "IDX");
        EXPECT_EQ(captions.substr(0, 8), "&Ignore|");
        EXPECT_EQ(captions.substr(captions.size() - 6), "E&xit|");
        ASSERT_EQ(lefts.size(), 3u);
        const double gap = 8 * forms::kTwipsPerPixel;
        EXPECT_DOUBLE_EQ(lefts[0], std::trunc((inner - 3 * widths[0] - 2 * gap) / 2));
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(widths[i], widths[0]);
            EXPECT_DOUBLE_EQ(lefts[i], lefts[i - 1] + widths[0] + gap);
        }
        EXPECT_NEAR(heightSeen, heightWanted, 15.0);
        EXPECT_EQ(module, "VIEW.CPP");
        EXPECT_EQ(routine, "Line 77");
        EXPECT_EQ(description.find("Broken"), 0u);
        EXPECT_EQ(nested, 99) << "a query during a query is left unanswered";
        // Only an orderly end (hooked here) leaves the dialog behind.
        frmStdErr& dialog = forms::ThisModule().instance<frmStdErr>();
        EXPECT_EQ(dialog.loaded(), c.ends);
        if (dialog.loaded()) dialog.Unload();
        EXPECT_FALSE(window_->QueryAnswering);
    }
}

TEST_F(Queries, GetRecordsetOpensTheTableReadOnly) {
    DBMGR_MODULE::TrevastDB->tables().append(
        dao::TableDef("Area0x000000FF").add_field("FeatureID", dao::FieldType::Long).add_field("Note", dao::FieldType::Text));
    DBMGR_MODULE::TrevastDB->execute("INSERT INTO [Area0x000000FF] VALUES (7, 'seven')");
    const struct {
        Variant ref;
        bool opens;
    } cases[] = {{Variant(std::int32_t{255}), true},
                 {Variant::from_utf8("Area0x000000FF"), true},
                 {Variant::from_utf8("STD::Area:255"), true},
                 {Variant::from_utf8("STD::Area:"), false},
                 {Variant::from_utf8("STD::Area:25x"), false},
                 {Variant::from_utf8("STD::Area:99999999999"), false},
                 {Variant::from_utf8("STD::Area0x000000FF"), false},
                 {Variant(2.5), false}};
    for (const auto& c : cases) {
        std::vector<Variant> args{c.ref, Variant()};
        window_->tvxView().ObjectEvent.raise(-1, "GetRecordset", args);
        if (!c.opens) {
            EXPECT_EQ(args[1].vt, com::VT_EMPTY);
            continue;
        }
        ASSERT_EQ(args[1].vt, com::VT_DISPATCH);
        dao::Recordset* rs = dao::recordsetBehind(args[1].pdispVal);
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(rs->kind(), dao::Database::Kind::Table);
        EXPECT_EQ(vb::CLng((*rs)["FeatureID"].value()), 7);
        EXPECT_EQ(vb::CStr(com::Late(args[1]).get("Name")), "Area0x000000FF");
        EXPECT_ANY_THROW(rs->add_new());
    }
    // The document's layer table by its standard name.
    std::vector<Variant> layers{Variant::from_utf8("STD::Layers"), Variant()};
    window_->tvxView().ObjectEvent.raise(-1, "GetRecordset", layers);
    ASSERT_EQ(layers[1].vt, com::VT_DISPATCH);
    EXPECT_EQ(vb::CStr(com::Late(layers[1]).get("Name")), "Layers");
    EXPECT_ANY_THROW(dao::recordsetBehind(layers[1].pdispVal)->add_new());
    // A table that is not there raises to the engine's event, which stays unanswered.
    std::vector<Variant> missing{Variant::from_utf8("NoSuchTable"), Variant()};
    window_->tvxView().ObjectEvent.raise(-1, "GetRecordset", missing);
    EXPECT_EQ(missing[1].vt, com::VT_EMPTY);
}

}  // namespace
