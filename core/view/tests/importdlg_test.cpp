// The import dialog's entry points, answered by the scripted prompter: what the dialog is
// asked to show, and what comes back in the caller's flags and buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREAPP.h"
#include "core/view/IMPORTDLG.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace ui = platform::ui;

namespace {

// Runs the import dialog's functions against a scripted prompter and checks both directions: the
// request the prompter receives and the values the caller gets back. An answer is queued with
// expectFileDialog before the call, because the call consumes it before returning. The recorded
// request is then read from fileDialogs(), usually its last entry, since requests pile up within a
// test. ImportCall carries the arguments and buffers of one call, Choose builds the usual answer,
// and CurrentDocument gives the application a document whose data sources affect what is offered.
constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x1000;

// One call's arguments and buffers; the buffers start filled with 'x' so that emptying and
// termination show.
struct ImportCall {
    std::string filter = "Maps|*.map|All|*.*|";
    // Show2 passes its address, so the user's choice comes back here. Show passes the value, and
    // the field keeps what the test gave it.
    std::int16_t filterIndex = 1;
    std::string sources = "Roads|Main roads|Rivers";
    std::int16_t sourceIndex = 0;
    std::uint32_t flags = OFN_FILEMUSTEXIST;
    std::vector<char> file = std::vector<char>(260, 'x');
    std::vector<char> fileTitle = std::vector<char>(64, 'x');
    std::vector<char> source = std::vector<char>(32, 'x');

    std::int32_t Show2() {
        return ShowImportDialog2(nullptr, "Import", filter.c_str(), &filterIndex, sources.c_str(), sourceIndex,
                                 "/data", &flags, file.data(), Size(file), fileTitle.data(), Size(fileTitle),
                                 source.data(), Size(source));
    }
    std::int32_t Show() {
        return ShowImportDialog(nullptr, "Import", filter.c_str(), filterIndex, sources.c_str(), sourceIndex,
                                "/data", &flags, file.data(), Size(file), fileTitle.data(), Size(fileTitle),
                                source.data(), Size(source));
    }
    // Sizes are taken at the moment of the call, so a test may shrink a buffer with assign first.
    // The parameter is 16 bits wide, which limits a buffer to 65535 bytes.
    static std::uint16_t Size(const std::vector<char>& b) { return static_cast<std::uint16_t>(b.size()); }
    // The text is read up to its first zero byte, so this and the two readers below need a call
    // that has terminated the buffers. The 'x' filling has no terminator of its own.
    std::string File() const { return file.data(); }
    std::string FileTitle() const { return fileTitle.data(); }
    std::string Source() const { return source.data(); }
};

ui::ScriptedPrompter& Prompter() { return platform::testing::scriptedPrompter(); }

// Chooses a file, the combo item and the two checks (read-only first).
ui::ScriptedPrompter::FileDialogScript Choose(std::string file, int item, bool readOnly, bool gazetteer,
                                              int filterIndex = 1) {
    // Captures by copy, because the script runs later, inside the dialog call, when the arguments
    // of Choose are gone.
    return [=](const ui::FileDialogRequest& r) {
        ui::FileDialogAnswer a = ui::FileDialogAnswer::choose(r, file);
        // Counts the items the dialog offers, not the pieces of the caller's text: with "A|B|C"
        // item 1 is C.
        a.comboChoice = item;
        a.checks = {readOnly, gazetteer};
        a.filterIndex = filterIndex;
        return a;
    };
}

// A current document for the length of a test, with data sources of the given attributes.
class CurrentDocument {
public:
    // SetDoc hands back the document that was current, and the destructor needs it. It is not
    // owned here.
    CurrentDocument() : m_pDoc(std::make_unique<clsCoreDoc>()) { m_pPrevious = GetCoreApp()->SetDoc(m_pDoc.get()); }
    ~CurrentDocument() {
        // The application must stop pointing at this document before it is destroyed below.
        GetCoreApp()->SetDoc(m_pPrevious);
        // The records were never connected, which the document reports as it goes.
        ui::ScopedScriptedPrompter prompter;
        // Queued before the reset, since the message appears while the document is being
        // destroyed. The scoped prompter keeps it apart from the answers and requests of the test
        // itself.
        prompter->expect(ui::IDOK, "Registered connections");
        // Destroyed by hand while the scoped prompter is still in place. Left to the member's own
        // destruction, the message would come after that prompter had gone.
        m_pDoc.reset();
    }
    void AddSource(const char* name, std::uint16_t attributes) {
        m_pDoc->CreateDatasource(name)->SetAttributes(attributes);
    }

private:
    std::unique_ptr<clsCoreDoc> m_pDoc;
    clsCoreDoc* m_pPrevious = nullptr;
};

}  // namespace

TEST(ImportDialog, ShowsTheRequestAndHandsBackTheChoice) {
    ImportCall call;
    call.sources = "A|B|C";  // name A with description B, then C alone
    // The answer picks filter 2 where the caller gave 1, and read-only where no flag was set, so a
    // value that was merely left alone cannot pass for one written back.
    Prompter().expectFileDialog(Choose("/data/roads/main.map", 0, true, false, 2));
    ASSERT_EQ(call.Show2(), IMPORT_FILE_CHOSEN);

    ASSERT_EQ(Prompter().fileDialogs().size(), 1u);
    const ui::FileDialogRequest& r = Prompter().fileDialogs()[0];
    EXPECT_EQ(r.title, "Import");
    EXPECT_EQ(r.filter, "Maps|*.map|All|*.*|");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.initialFolder, "/data");
    EXPECT_EQ(r.initialFile, "");
    // The dialog adds its own flags to the caller's. They are also still there in the caller's
    // flags after a choice, as the last check shows.
    EXPECT_EQ(r.flags, OFN_FILEMUSTEXIST | IMPORT_DIALOG_FLAGS);
    EXPECT_EQ(r.comboLabel, "&Import to Datasource:");
    // The text alternates names and descriptions. B is therefore shown in brackets behind A, and
    // C, which has no description, stands alone.
    EXPECT_EQ(r.comboItems, (std::vector<std::string>{"A (B)", "C"}));
    EXPECT_EQ(r.comboChoice, 0);
    ASSERT_EQ(r.checks.size(), 2u);
    EXPECT_EQ(r.checks[0].label, "&Read Only");
    EXPECT_EQ(r.checks[1].label, "&Add to Gazetteer");

    EXPECT_EQ(call.File(), "/data/roads/main.map");
    EXPECT_EQ(call.FileTitle(), "main.map");
    EXPECT_EQ(call.Source(), "A");  // the name part only
    EXPECT_EQ(call.filterIndex, 2);
    EXPECT_EQ(call.flags, OFN_FILEMUSTEXIST | IMPORT_DIALOG_FLAGS | IMPORT_FLAG_READ_ONLY);
}

TEST(ImportDialog, FlagBitsStartTheChecksAndComeBackFromThem) {
    // The starting checks come from the given bits and the final bits from the answer. The cases
    // cover a bit being set, cleared, kept and left off.
    struct Case {
        std::uint32_t given;
        bool startReadOnly, startGazetteer;
        bool readOnly, gazetteer;
    };
    const Case cases[] = {
        {0, false, false, false, false},
        {IMPORT_FLAG_READ_ONLY, true, false, false, true},
        {IMPORT_FLAG_ADD_TO_GAZETTEER, false, true, false, false},  // unchecked: the bit is cleared
        {IMPORT_FLAG_READ_ONLY | IMPORT_FLAG_ADD_TO_GAZETTEER, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ImportCall call;
        call.flags = c.given | OFN_FILEMUSTEXIST;
        Prompter().expectFileDialog(Choose("/f.map", 0, c.readOnly, c.gazetteer));
        ASSERT_EQ(call.Show2(), IMPORT_FILE_CHOSEN);
        const ui::FileDialogRequest& r = Prompter().fileDialogs().back();
        EXPECT_EQ(r.checks[0].checked, c.startReadOnly);
        EXPECT_EQ(r.checks[1].checked, c.startGazetteer);
        // Built from the answer alone: the second case is given the read-only bit and must end
        // with just the gazetteer bit. The file-must-exist bit has to survive either way.
        std::uint32_t expected = OFN_FILEMUSTEXIST | IMPORT_DIALOG_FLAGS;
        if (c.readOnly) expected |= IMPORT_FLAG_READ_ONLY;
        if (c.gazetteer) expected |= IMPORT_FLAG_ADD_TO_GAZETTEER;
        EXPECT_EQ(call.flags, expected);
    }
}

TEST(ImportDialog, TheDataSourceChosenOrDefault) {
    struct Case {
        const char* sources;
        std::int16_t index;
        int choice;  // the answer's combo choice; -2: keep the request's
        int shownChoice;
        const char* result;
    };
    // The index counts name and description pairs. "A|B|C" holds two items, so index 1 shows C,
    // while 2 is past the end, shows no selection (-1) and gives "Default" as the source.
    const Case cases[] = {
        {"A|B|C", 1, -2, 1, "C"},
        {"A|B|C", 2, -2, -1, "Default"},  // past the items: nothing selected
        {"A|B|C", -1, -2, -1, "Default"},
        {"A|B|C", 0, -1, 0, "Default"},   // the user cleared the choice
        {"", 0, -2, -1, "Default"},
        {"A||C|", 1, -2, 1, "C"},         // an empty description and a final bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sources) + " at " + std::to_string(c.index));
        ImportCall call;
        call.sources = c.sources;
        call.sourceIndex = c.index;
        // Capturing the case by reference is fine here, because the script runs within Show2 in
        // the same turn of the loop.
        Prompter().expectFileDialog([&](const ui::FileDialogRequest& r) {
            EXPECT_EQ(r.comboChoice, c.shownChoice);
            ui::FileDialogAnswer a = ui::FileDialogAnswer::choose(r, "/f.map");
            if (c.choice != -2) a.comboChoice = c.choice;
            return a;
        });
        ASSERT_EQ(call.Show2(), IMPORT_FILE_CHOSEN);
        EXPECT_EQ(call.Source(), c.result);
    }
    // The last request came from "A||C|". The empty description adds no brackets to A, and the
    // final bar adds no third item.
    EXPECT_EQ(Prompter().fileDialogs().back().comboItems, (std::vector<std::string>{"A", "C"}));
}

TEST(ImportDialog, AFilterWithOrWithoutItsLastBar) {
    for (const char* filter : {"Maps|*.map", "Maps|*.map|"}) {
        ImportCall call;
        call.filter = filter;
        // The request is recorded whatever the answer is, so cancelling is enough to look at the
        // filter.
        Prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
        call.Show2();
        EXPECT_EQ(Prompter().fileDialogs().back().filter, "Maps|*.map|") << filter;
    }
}

TEST(ImportDialog, CancelledLeavesTheFlagsAndEmptyBuffers) {
    ImportCall call;
    call.flags = IMPORT_FLAG_ADD_TO_GAZETTEER | OFN_FILEMUSTEXIST;
    call.filterIndex = 2;
    Prompter().expectFileDialog(ui::FileDialogAnswer::cancel());
    EXPECT_EQ(call.Show2(), IMPORT_CANCELLED);
    // Unlike after a choice, the dialog's own flags are not added to the caller's.
    EXPECT_EQ(call.flags, IMPORT_FLAG_ADD_TO_GAZETTEER | OFN_FILEMUSTEXIST);
    EXPECT_EQ(call.filterIndex, 2);
    // The buffers began as 'x', so a zero here shows that the call emptied them although nothing
    // was chosen.
    EXPECT_EQ(call.file[0], '\0');
    EXPECT_EQ(call.fileTitle[0], '\0');
    EXPECT_EQ(call.source[0], '\0');

    // Nothing installed but the batch prompter: every dialog is cancelled.
    auto previous = ui::installPrompter(std::make_unique<ui::BatchPrompter>());
    ::testing::internal::CaptureStderr();
    ImportCall batch;
    EXPECT_EQ(batch.Show2(), IMPORT_CANCELLED);
    ::testing::internal::GetCapturedStderr();
    // Puts the earlier prompter back, so that later tests find their scripted one again.
    ui::installPrompter(std::move(previous));
    EXPECT_EQ(batch.file[0], '\0');
}

TEST(ImportDialog, NamesAreCutToTheBufferAndTerminated) {
    // A data-source buffer of exactly the name's length.
    ImportCall call;
    call.sources = "Motorways";
    // The name has nine letters and the buffer nine bytes. The terminator takes one, leaving
    // "Motorway".
    call.source.assign(9, 'x');
    call.fileTitle.assign(4, 'x');
    Prompter().expectFileDialog(Choose("/data/long.map", 0, false, false));
    ASSERT_EQ(call.Show2(), IMPORT_FILE_CHOSEN);
    // Compared with an explicit length, so that the terminating zero is part of the comparison.
    EXPECT_EQ(std::string(call.source.data(), 9), std::string("Motorway\0", 9));
    EXPECT_EQ(std::string(call.fileTitle.data(), 4), std::string("lon\0", 4));

    // A multi-byte character is never cut in half.
    ImportCall wide;
    // The literal is split because the "e" after \x9F would otherwise be read as another
    // hexadecimal digit.
    wide.sources = "Stra\xC3\x9F" "en";  // "Straßen"
    // Six bytes leave five for text. The fifth would be \xC3, the first half of the two-byte
    // letter, so it is dropped too and "Stra" remains.
    wide.source.assign(6, 'x');
    Prompter().expectFileDialog(Choose("/f.map", 0, false, false));
    ASSERT_EQ(wide.Show2(), IMPORT_FILE_CHOSEN);
    EXPECT_EQ(wide.Source(), "Stra");

    // A path that does not fit the file buffer is a failed dialog, buffers left empty.
    ImportCall small;
    // The path has 14 characters for a buffer of 8. It is refused where the names above are
    // shortened, since a shortened path would name a different file.
    small.file.assign(8, 'x');
    Prompter().expectFileDialog(Choose("/data/long.map", 0, false, false));
    EXPECT_EQ(small.Show2(), IMPORT_FAILED);
    EXPECT_EQ(small.file[0], '\0');
    EXPECT_EQ(small.source[0], '\0');
    EXPECT_EQ(small.flags, OFN_FILEMUSTEXIST);
}

TEST(ImportDialog, OffersTheCurrentDocumentsSourcesButThoseOfAttributes3) {
    CurrentDocument doc;
    doc.AddSource("Roads", 1);
    // Attributes 1 and 2 are each offered and 3 is not, so neither bit alone hides a source.
    doc.AddSource("Rivers", 3);
    doc.AddSource("Rail", 2);
    ImportCall call;
    call.sources = "Roads|Main roads|Rivers|Water|Unlisted||Rail";  // "Unlisted" is none of the document's
    // The index applies to the items left after Rivers is dropped: Roads is 0, Unlisted 1 and Rail
    // 2. The request therefore starts on Rail, although Unlisted is third in the caller's text.
    call.sourceIndex = 2;
    Prompter().expectFileDialog(Choose("/f.map", 1, false, false));
    ASSERT_EQ(call.Show2(), IMPORT_FILE_CHOSEN);
    const ui::FileDialogRequest& r = Prompter().fileDialogs().back();
    EXPECT_EQ(r.comboItems, (std::vector<std::string>{"Roads (Main roads)", "Unlisted", "Rail"}));
    EXPECT_EQ(r.comboChoice, 2);
    // The answer's item 1 is likewise looked up among the items offered, which gives Unlisted and
    // not Rivers.
    EXPECT_EQ(call.Source(), "Unlisted");
}

TEST(ImportDialog, ByValueFilterIndexAndOwnLabels) {
    ImportCall call;
    call.filterIndex = 1;
    // The user picks filter 2, but Show has only a copy of the index to work with, so the caller's
    // stays 1.
    Prompter().expectFileDialog(Choose("/f.map", 0, false, false, 2));
    ASSERT_EQ(call.Show(), IMPORT_FILE_CHOSEN);
    EXPECT_EQ(call.filterIndex, 1);
    EXPECT_EQ(call.File(), "/f.map");

    char file[64] = "x", source[16] = "x";
    std::uint32_t flags = 0;
    std::int16_t index = 1;
    Prompter().expectFileDialog(Choose("/g.map", 0, false, false));
    // Title, filter, folder and title buffer may all be null, and a null filter reaches the
    // prompter as empty text. The last three arguments label the read-only check, the gazetteer
    // check and the combo, in that order.
    ASSERT_EQ(ShowImportDialog3(nullptr, nullptr, nullptr, &index, "S", 0, nullptr, &flags, file, sizeof file,
                                nullptr, 0, source, sizeof source, "Locked", "Names", "Into:"),
              IMPORT_FILE_CHOSEN);
    const ui::FileDialogRequest& r = Prompter().fileDialogs().back();
    EXPECT_EQ(r.checks[0].label, "Locked");
    EXPECT_EQ(r.checks[1].label, "Names");
    EXPECT_EQ(r.comboLabel, "Into:");
    EXPECT_EQ(r.filter, "");
    EXPECT_STREQ(file, "/g.map");
    EXPECT_STREQ(source, "S");

    // Without a file buffer there is no dialog.
    EXPECT_EQ(ShowImportDialog2(nullptr, "t", "", &index, "S", 0, "", &flags, nullptr, 0, nullptr, 0, source,
                                sizeof source),
              IMPORT_FAILED);
}

TEST(ImportDialog, ANestedDialogLeavesTheOuterOnesChoices) {
    ImportCall outer, inner;
    outer.sources = "Outer|first|Second";
    outer.flags = IMPORT_FLAG_READ_ONLY;
    inner.sources = "Inner";
    // Runs while the outer call is waiting for its answer. The inner answer is queued only here,
    // when the outer script has already been taken, so the inner Show2 receives the right one.
    Prompter().expectFileDialog([&](const ui::FileDialogRequest& r) {
        // The host opens another import while this one is up.
        Prompter().expectFileDialog(Choose("/inner.map", 0, false, true));
        EXPECT_EQ(inner.Show2(), IMPORT_FILE_CHOSEN);
        // The outer answer is made after the inner dialog has finished. Any choice kept in a place
        // shared by both calls would by then hold the inner values.
        return Choose("/outer.map", 1, true, false)(r);
    });
    ASSERT_EQ(outer.Show2(), IMPORT_FILE_CHOSEN);
    EXPECT_EQ(inner.Source(), "Inner");
    EXPECT_EQ(inner.flags, OFN_FILEMUSTEXIST | IMPORT_DIALOG_FLAGS | IMPORT_FLAG_ADD_TO_GAZETTEER);
    EXPECT_EQ(outer.Source(), "Second");
    EXPECT_EQ(outer.File(), "/outer.map");
    // The outer call was given no file-must-exist bit and the inner one was, so a mix-up of the
    // two sets of flags would show here.
    EXPECT_EQ(outer.flags, IMPORT_DIALOG_FLAGS | IMPORT_FLAG_READ_ONLY);
}

TEST(ImportDialog, TheHookIgnoresAHandleThatIsNoOpenDialog) {
    // The address of a plain local is a valid pointer but belongs to no open dialog. The hook must
    // answer 0 for it without treating it as one.
    int stray = 0;
    for (const std::uint32_t message : {IMPORT_WM_INITDIALOG, IMPORT_WM_DESTROY, 0x0111u})
        EXPECT_EQ(FileOpenHook(&stray, message, 0, 0), 0) << message;
}
