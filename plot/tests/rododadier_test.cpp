// The programs' own meta-text server: its tags, the prompt an Input tag asks through, its COM
// face as the plot control calls it, and the main window answering the control's event.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "plot/DefaultRodoDadier.h"
#include "plot/frmMainView.h"
#include "plot/frmPrompt.h"
#include "plot/tests/plot_testing.h"

namespace rododadier_test {

namespace com = platform::com;
namespace forms = platform::forms;

// Replacing the server's Prompt with a lambda answers Input tags without a window, which is why
// this test does not start the GUI.
TEST(DefaultRodoDadier, AnswersUserFromTheCommandLineInputFromThePromptAndNothingElse) {
    auto server = com::make_object<plot::DefaultRodoDadier>();
    server->UserName = "jo smith";
    std::vector<std::string> asked;
    server->Prompt = [&](const std::string& caption) {
        asked.push_back(caption);
        return std::string("typed");
    };
    struct Case {
        const char* tag;
        const char* translation;
    };
    // User must match as a whole word in any case, so "Username" and "User: x" get no answer.
    // Input may be followed by a colon and a caption, with a space before the colon allowed, but
    // "Inputs" is another word.
    const Case cases[] = {
        {"User", "jo smith"}, {"USER", "jo smith"}, {"user", "jo smith"},
        {"Input: Surveyor", "typed"}, {"INPUT", "typed"}, {"input : Sheet: 2", "typed"},
        {"Date", ""}, {"", ""}, {"Username", ""}, {"Inputs", ""}, {"User: x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(server->TranslateTag(c.tag), c.translation) << c.tag;
    // The caption is "Input " and what follows the tag's first ": ".
    EXPECT_EQ(asked, (std::vector<std::string>{"Input Surveyor", "Input ", "Input Sheet: 2"}));
}

TEST(DefaultRodoDadier, IsAMetaTextServerWithoutTheAreasFace) {
    auto server = com::make_object<plot::DefaultRodoDadier>();
    server->UserName = "Jörg";
    auto face = com::Ptr<IMetaTextServer>::query(server.get(), IID_IMetaTextServer);
    ASSERT_TRUE(face);
    // The query must come back empty, so that a caller can tell that this server offers no areas.
    EXPECT_FALSE((com::Ptr<IMetaTextAreas>::query(server.get(), IID_IMetaTextAreas)));
    com::BStr tags;
    ASSERT_EQ(face->SupportedTags(tags.receive()), com::S_OK);
    EXPECT_EQ(tags.utf8(), "Input,User");
    EXPECT_EQ(face->Begin(), com::S_OK);
    com::BStr text;
    ASSERT_EQ(face->Translate(com::BStr::from_utf8("user").get(), text.receive()), com::S_OK);
    EXPECT_EQ(text.utf8(), "Jörg");
    // An unknown tag is not an error: the call succeeds and the text is empty.
    ASSERT_EQ(face->Translate(com::BStr::from_utf8("Anything").get(), text.receive()), com::S_OK);
    EXPECT_EQ(text.utf8(), "");
    // A missing out pointer is refused with E_POINTER, even though the tag is null as well.
    EXPECT_EQ(face->Translate(nullptr, nullptr), com::E_POINTER);
    EXPECT_EQ(face->SupportedTags(nullptr), com::E_POINTER);
    EXPECT_EQ(face->End(), com::S_OK);
}

TEST(DefaultRodoDadier, AnInputTagIsAskedThroughTheModalPromptOverTheMainWindow) {
    plot_testing::StartGui();
    forms::Form over("frmOver", forms::ThisModule());
    over.Load();
    over.Move(1500, 1200, 9000, 6000);
    // OK answers the box's text; the close box the empty text, whatever the box holds.
    struct Case {
        bool ok;
        const char* expected;
    };
    for (const Case& c : {Case{true, "R. Jones"}, Case{false, ""}}) {
        std::string caption, unset;
        double left = 0, top = 0;
        // The hook plays the user while the prompt is up. It captures locals by reference, so the
        // previous hook is put back before they go out of scope.
        const auto previous = forms::setModalShowHook([&](forms::Form& shown) {
            // A cast to a reference throws std::bad_cast if any other form is shown, so the wrong
            // window cannot pass unnoticed.
            auto& prompt = dynamic_cast<plot::frmPrompt&>(shown);
            caption = prompt.Caption();
            left = prompt.Left() + prompt.Width() / 2;
            top = prompt.Top() + prompt.Height() / 2;
            EXPECT_EQ(prompt.txtText().Text(), "") << "each prompt starts empty";
            prompt.txtText().setText("R. Jones");
            // The box holds the same text in both cases, so the answers can differ only through
            // the way the prompt is closed.
            if (c.ok)
                prompt.cmdOK().setValue(true);
            else
                prompt.widget()->close();
        });
        auto server = com::make_object<plot::DefaultRodoDadier>();
        // Prompt is left unset here, so the server's own prompt is used. It refers to the form by
        // pointer, and the form outlives each server of the loop.
        server->MainForm = &over;
        EXPECT_EQ(server->TranslateTag("Input: Surveyor"), c.expected);
        forms::setModalShowHook(previous);
        EXPECT_EQ(caption, "Input Surveyor");
        // The hook stored the prompt's centre, not its corner. The form's centre is 1500 + 4500 =
        // 6000 across and 1200 + 3000 = 4200 down, with 15 left for rounding.
        EXPECT_NEAR(left, 1500 + 9000 / 2, 15) << "centred over the main window";
        EXPECT_NEAR(top, 1200 + 6000 / 2, 15);
    }
    // Enter in the box of several lines presses OK; the answer keeps its line breaks.
    const auto previous = forms::setModalShowHook([&](forms::Form& shown) {
        auto& prompt = dynamic_cast<plot::frmPrompt&>(shown);
        // The window is made active before the box takes the focus, because Qt gives keyboard
        // focus only within the active window.
        QApplication::setActiveWindow(prompt.widget());
        prompt.txtText().SetFocus();
        prompt.txtText().setText("Survey Office\r\nHarbour Road");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack. postEvent would need one from the heap.
        QApplication::sendEvent(prompt.txtText().widget(), &enter);
    });
    auto server = com::make_object<plot::DefaultRodoDadier>();
    EXPECT_EQ(server->TranslateTag("Input: Address"), "Survey Office\r\nHarbour Road");
    forms::setModalShowHook(previous);
    // Until its opener gives it one, the prompt's caption is dashes.
    plot::frmPrompt prompt(forms::ThisModule());
    EXPECT_EQ(prompt.Caption(), "--------");
    // OK being the default button is what lets Enter press it in the case above.
    EXPECT_TRUE(prompt.cmdOK().Default());
    prompt.Unload();
    over.Unload();
}

TEST(DefaultRodoDadier, TheMainWindowAnswersTheControlsEventWithIt) {
    plot_testing::StartGui();
    plot::frmMainView window(forms::ThisModule());
    window.RodoDadier->UserName = "jo";
    struct Case {
        const char* tag;
        const char* translation;
    };
    for (const Case& c : {Case{"User", "jo"}, Case{"Elsewhere", ""}}) {
        // The handler reads the tag from the first argument and writes its answer over the second.
        // Starting from "old" shows that even an unknown tag replaces the text.
        std::vector<com::Variant> args{com::Variant::from_utf8(c.tag), com::Variant::from_utf8("old")};
        window.pcView_ObjectEvent("TranslateMetaText", args);
        // ASSERT stops the test here, as bstrVal may be read only when the variant holds a string.
        ASSERT_EQ(args[1].vt, com::VT_BSTR);
        EXPECT_EQ(com::bstr_to_utf8(args[1].bstrVal), c.translation) << c.tag;
    }
    // Other events leave their arguments alone.
    std::vector<com::Variant> args{com::Variant::from_utf8("User"), com::Variant::from_utf8("old")};
    // The tag is one the server could answer, so an unchanged "old" proves that the event's name
    // decides.
    window.pcView_ObjectEvent("GraphicCreated", args);
    EXPECT_EQ(com::bstr_to_utf8(args[1].bstrVal), "old");
}

}  // namespace rododadier_test
