// The text box: the Format filter and its alphabet, the edit window's styles, the text and
// the selection members, recreation, integral height, events, the pen notifications (with a
// fake pen table) and the property-set load.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obctrls/OBEDIT.h"
#include "obctrls/tests/obctrls_testing.h"
#include "orbel/COMUTIL.h"
#include "platform/com/automation.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/window/control.h"
#include "platform/window/window.h"

namespace obedit_test {

using namespace obtest;
namespace win = platform::win;
using com::HRESULT;
using com::Ptr;

// Copies the characters, so the result outlives the Variant, which is often a temporary returned
// by GetProperty. It reads bstrVal without looking at vt, so the value must hold a BSTR.
std::u16string text(const com::Variant& v) {
    return std::u16string(com::bstr_view(v.bstrVal));
}

// Dispatch identifiers as PutProperty and GetProperty take them. Zero is DISPID_VALUE, the default
// member, and the negative one lies in OLE's range of stock properties.
constexpr com::DISPID kText = 0, kSelStart = 7, kSelLength = 8, kSelText = 9, kFormat = 39, kReadOnly = 10,
                      kMultiLine = 4, kEditStyle = 37, kIntegral = 38, kAppearance = -520, kBorder = 12;

// A control in place in a container, with a sink on its events.
struct Placed {
    // Members are destroyed in reverse order, so the container goes while this reference still
    // keeps the control alive.
    Ptr<ObEdit> edit = NewControl<ObEdit>();
    win::ControlContainer container{160, 60, win::ContainerUnits::pixels};
    Ptr<EventSink> sink = com::make_object<EventSink>();
    Ptr<ValueSink> values = com::make_object<ValueSink>();
    Ptr<com::IConnectionPoint> point;
    com::DWORD cookie = 0;
    // Embedding comes first, so no event fired while the window is being made reaches the sinks.
    // The check is an EXPECT because gtest's ASSERT macros return, which a constructor does not
    // allow.
    Placed() {
        EXPECT_EQ(container.embed(edit->identity()), com::S_OK);
        auto points = Ptr<com::IConnectionPointContainer>::query(edit->identity(), com::IID_IConnectionPointContainer);
        points->FindConnectionPoint(DIID__ObEditEvents, point.put());
        point->Advise(sink->identity(), &cookie);
        // Both sinks hang on the same connection point, so event i of one is event i of the other
        // until a test clears one of them.
        point->Advise(values->identity(), &valueCookie);
    }
    // The body runs before any member is destroyed, so both connections are cut while the point,
    // the sinks and the control still exist.
    ~Placed() {
        point->Unadvise(cookie);
        point->Unadvise(valueCookie);
    }
    com::DWORD valueCookie = 0;
    std::vector<com::DISPID> ids() const {
        std::vector<com::DISPID> out;
        for (const auto& e : sink->events) out.push_back(e.id);
        return out;
    }
};

using EditControl = Controls;

// A plain TEST: the two functions work from the format string alone and need neither a control nor
// the QApplication.
TEST(EditFormat, TypedCharactersAndAlphabets) {
    // The alphabet is a set of bits: "L" is 0x01, "U" is 0x02 and "AU" gives 0x03. Filter and
    // alphabet are separate answers: "%uf" refuses the minus that "%i" lets through, yet both give
    // 0x14. An unknown percent code admits everything, while "xI" admits nothing of what is typed
    // and has alphabet 0.
    struct Case {
        const char* format;
        const char* typed;
        const char* passes;
        ALC alphabet;
    } cases[] = {
        {"%ui", "12-a", "12", 0x04},
        {"%i", "-1+x", "-1+", 0x14},
        {"%s", "a1-%", "a1-%", ALC_DEFAULT_EDIT},
        {"", "a1-%", "a1-%", ALC_DEFAULT_EDIT},
        {"%uf", "1.5-", "1.5", 0x14},
        {"%UF", "1.5-", "1.5", 0x14},
        {"AU", "aZ1", "aZ", 0x03},
        {"U", "aZ", "Z", 0x02},
        {"L", "aZ", "a", 0x01},
        {"P", "a1-%", "-%", 0x08},
        {"Dxyz", "1x", "1", 0x04},
        {"xI", "1x-", "", 0},
        {"%q", "a1", "a1", ALC_DEFAULT_EDIT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::string passed;
        // Each character is judged alone, without regard to those before it. The cast keeps a byte
        // above 0x7F from turning negative where char is signed.
        for (const char* p = c.typed; *p; ++p)
            if (EditFormatAdmits(c.format, static_cast<unsigned char>(*p))) passed += *p;
        EXPECT_EQ(passed, c.passes);
        EXPECT_TRUE(EditFormatAdmits(c.format, 8)) << "backspace always passes";
        EXPECT_EQ(EditFormatAlphabet(c.format), c.alphabet);
    }
    // 0xE9 and 0xC9 are the small and the capital e acute, so these three lines carry the letter
    // and case tests past ASCII.
    EXPECT_TRUE(EditFormatAdmits("A", 0xE9)) << "a Latin-1 letter";
    EXPECT_TRUE(EditFormatAdmits("U", 0xC9));
    EXPECT_FALSE(EditFormatAdmits("U", 0xE9));
}

TEST_F(EditControl, WindowStyleFollowsTheProperties) {
    struct Case {
        // The lambdas capture nothing and so convert to plain function pointers. The style column
        // leaves out WS_CHILD and WS_VISIBLE, which the loop adds to each case.
        const char* name;
        void (*set)(ObEdit&);
        std::uint32_t style, ex;
    } cases[] = {
        {"defaults: 3-D, single border", [](ObEdit&) {}, 0, win::WS_EX_CLIENTEDGE},
        {"flat single", [](ObEdit& e) { e.m_nAppearance = 0; }, win::WS_BORDER, 0},
        {"flat underline", [](ObEdit& e) { e.m_nAppearance = 0; e.m_nBorderStyle = 2; }, 0, 0},
        {"3-D underline", [](ObEdit& e) { e.m_nBorderStyle = 2; }, 0, win::WS_EX_CLIENTEDGE},
        {"text styles",
         [](ObEdit& e) {
             // The bit is the inverse of the property: an edit window hides its selection by
             // itself, so turning the property off is what adds ES_NOHIDESEL.
             e.m_bHideSelection = false;
             e.m_bReadOnly = true;
             e.m_bHandleEnter = true;
             e.m_bMultiLine = true;
             e.m_strPasswordChar = u"*";
         },
         win::ES_NOHIDESEL | win::ES_READONLY | win::ES_WANTRETURN | win::ES_MULTILINE | win::ES_PASSWORD,
         win::WS_EX_CLIENTEDGE},
        {"centred, both bars", [](ObEdit& e) { e.m_nAlignment = 1; e.m_nScrollBars = 3; },
         win::ES_CENTER | win::WS_HSCROLL | win::WS_VSCROLL, win::WS_EX_CLIENTEDGE},
        {"right, vertical bar", [](ObEdit& e) { e.m_nAlignment = 2; e.m_nScrollBars = 2; },
         win::ES_RIGHT | win::WS_VSCROLL, win::WS_EX_CLIENTEDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control for each case, so that a case changes the defaults and not what the case
        // before it left. The fields are written directly and no window exists, so only the
        // derivation of the style is tested.
        auto e = NewControl<ObEdit>();
        c.set(*e);
        std::uint32_t style = 0, ex = 0;
        e->EditWindowStyle(&style, &ex);
        // Compared for equality, not masked, so a bit too many fails as surely as a missing one.
        EXPECT_EQ(style, win::WS_CHILD | win::WS_VISIBLE | c.style);
        EXPECT_EQ(ex, c.ex);
    }
}

TEST_F(EditControl, TextWaitsForTheWindowAndSurvivesRecreation) {
    auto e = NewControl<ObEdit>();
    // With no window yet, the control keeps the text in m_strPendingText. Creating the window
    // moves it there and empties the field, so that afterwards the window alone holds the text.
    ASSERT_EQ(PutProperty(*e, kText, com::Variant(std::u16string_view(u"before"))), com::S_OK);
    EXPECT_TRUE(e->dirty());
    EXPECT_EQ(text(GetProperty(*e, kText)), u"before") << "the pending text";
    win::ControlContainer container(160, 60);
    ASSERT_EQ(container.embed(e->identity()), com::S_OK);
    ASSERT_TRUE(win::IsWindow(e->m_hEdit));
    EXPECT_STREQ(e->m_pszClass, "EDIT");
    EXPECT_EQ(win::GetParent(e->m_hEdit), e->window());
    EXPECT_EQ(text(GetProperty(*e, kText)), u"before") << "now the window's";
    EXPECT_TRUE(e->m_strPendingText.empty());

    // Pen styles without pen services: still the plain window; the text stays, the
    // selection goes.
    win::SendMessage(e->m_hEdit, win::EM_SETSEL, 1, 3);
    // The old handle is kept to prove the recreation twice: the control has another handle, and
    // this one no longer names a window.
    const win::HWND first = e->m_hEdit;
    ASSERT_EQ(PutProperty(*e, kEditStyle, com::Variant(std::int32_t{2})), com::S_OK);
    // The handles are compared only after both puts, so the test shows that the window was
    // recreated, not which put did it.
    ASSERT_EQ(PutProperty(*e, kReadOnly, com::Variant(true)), com::S_OK);
    EXPECT_NE(e->m_hEdit, first);
    EXPECT_FALSE(win::IsWindow(first));
    EXPECT_STREQ(e->m_pszClass, "EDIT");
    EXPECT_EQ(text(GetProperty(*e, kText)), u"before");
    EXPECT_EQ(GetProperty(*e, kSelLength).lVal, 0);
    EXPECT_TRUE(win::GetWindowLong(e->m_hEdit, win::GWL_STYLE) & win::ES_READONLY);
    // Appearance recreates only when it changes.
    const win::HWND second = e->m_hEdit;
    // The puts above left the control dirty. Clearing the flag here lets the last check show that
    // putting the value already held marks nothing.
    e->set_dirty(false);
    ASSERT_EQ(PutProperty(*e, kAppearance, com::Variant(std::int32_t{1})), com::S_OK);
    EXPECT_EQ(e->m_hEdit, second);
    EXPECT_FALSE(e->dirty());
}

TEST_F(EditControl, SelectionMembersWorkAsEveryTextBoxDoes) {
    Placed p;
    ObEdit& e = *p.edit;
    PutProperty(e, kText, com::Variant(std::u16string_view(u"abcdef")));
    // The steps build on each other: each starts from the selection the previous one left. A put
    // of SelStart drops the selection, and out-of-range values are cut to the six characters: from
    // 2 a length of 9 becomes 6 - 2 = 4, and a start of 99 becomes 6.
    struct Step {
        com::DISPID id;
        std::int32_t value;
        std::int32_t start, length;
        const char16_t* selected;
    } steps[] = {
        {kSelStart, 3, 3, 0, u""},      // the caret, nothing selected
        {kSelLength, 2, 3, 2, u"de"},   // from SelStart on
        {kSelStart, 2, 2, 0, u""},
        {kSelLength, 4, 2, 4, u"cdef"},
        {kSelLength, 9, 2, 4, u"cdef"},  // cut at the end of the text
        {kSelStart, 99, 6, 0, u""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " = " + std::to_string(s.value));
        ASSERT_EQ(PutProperty(e, s.id, com::Variant(s.value)), com::S_OK);
        EXPECT_EQ(GetProperty(e, kSelStart).lVal, s.start);
        EXPECT_EQ(GetProperty(e, kSelLength).lVal, s.length);
        EXPECT_EQ(text(GetProperty(e, kSelText)), s.selected);
    }
    // SelText put replaces the selection.
    PutProperty(e, kSelStart, com::Variant(std::int32_t{1}));
    PutProperty(e, kSelLength, com::Variant(std::int32_t{2}));
    // Start 1 and length 2 select "bc", so the text becomes "a" + "XY-" + "def". The new text need
    // not have the length of the old.
    PutProperty(e, kSelText, com::Variant(std::u16string_view(u"XY-")));
    EXPECT_EQ(text(GetProperty(e, kText)), u"aXY-def");

    // In design mode the three reads fail.
    auto design = NewControl<ObEdit>();
    auto site = com::make_object<FakeSite>();
    // Without this flag FakeSite answers that it has no UserMode at all, and the value set on the
    // next line would never be seen.
    site->hasUserMode = true;
    site->userMode = false;
    design->SetClientSite(site.get());
    // GetProperty itself checks the HRESULT against the one passed here, so the value it returns
    // can be dropped.
    for (com::DISPID id : {kSelStart, kSelLength, kSelText}) GetProperty(*design, id, com::CTL_E_GETNOTSUPPORTED);
    EXPECT_EQ(GetProperty(*design, kText).vt, com::VT_BSTR);
    // Takes the site off the control before the local references to either of them go.
    design->SetClientSite(nullptr);
}

TEST_F(EditControl, TypingFiresKeyPressOnlyForAdmittedCharactersAndChange) {
    Placed p;
    ObEdit& e = *p.edit;
    PutProperty(e, kFormat, com::Variant(std::u16string_view(u"%ui")));
    EXPECT_EQ(e.m_nAlphabet, 0x04);
    // Starts from an empty record, so the list of events below holds only what the typing fired.
    p.sink->events.clear();
    // WM_CHAR goes straight to the edit window, so neither focus nor key translation plays a part.
    // The text runs "1", "12", still "12" after the refused minus, "1" after the backspace, then
    // "13".
    for (char c : std::string("12-\b3")) win::SendMessage(e.m_hEdit, win::WM_CHAR, static_cast<unsigned char>(c), 0);
    EXPECT_EQ(text(GetProperty(e, kText)), u"13");
    // 1, 2 and the backspace and 3 pass: each a KeyPress then a Change; the minus nothing.
    EXPECT_EQ(p.ids(), (std::vector<com::DISPID>{8, 3, 8, 3, 8, 3, 8, 3}));
    // The character code comes by reference, so a handler can write to it.
    EXPECT_EQ(p.sink->events[0].args[0].vt, com::VT_BYREF | com::VT_I2);

    // Keys go on to the window after their events.
    p.sink->events.clear();
    win::SendMessage(e.m_hEdit, win::WM_KEYDOWN, win::VK_HOME, 0);
    win::SendMessage(e.m_hEdit, win::WM_KEYUP, win::VK_HOME, 0);
    EXPECT_EQ(p.ids(), (std::vector<com::DISPID>{7, 9}));
    // The caret stood at 2, after "13". Reading 0 proves that Home reached the edit window and was
    // not swallowed by the event.
    EXPECT_EQ(GetProperty(e, kSelStart).lVal, 0);
}

TEST_F(EditControl, MouseEventsInContainerUnitsAndClickAfterEveryUp) {
    Placed p;
    ObEdit& e = *p.edit;
    p.sink->events.clear();
    win::SendMessage(e.m_hEdit, win::WM_LBUTTONDOWN, win::MK_LBUTTON, win::MAKELPARAM(4, 5));
    // The capture taken on the button's press keeps the mouse messages coming to this window until
    // the release, which must give it up again.
    EXPECT_EQ(win::GetCapture(), e.m_hEdit);
    win::SendMessage(e.m_hEdit, win::WM_MOUSEMOVE, win::MK_LBUTTON, win::MAKELPARAM(6, 5));
    win::SendMessage(e.m_hEdit, win::WM_LBUTTONUP, 0, win::MAKELPARAM(6, 5));
    EXPECT_EQ(win::GetCapture(), 0u);
    win::SendMessage(e.m_hEdit, win::WM_RBUTTONDBLCLK, 0, win::MAKELPARAM(6, 5));
    // The left click gives 4, 5, 6 and then 1, the Click that follows the release. The right
    // double click adds only 2, with no button-down event of its own.
    EXPECT_EQ(p.ids(), (std::vector<com::DISPID>{4, 5, 6, 1, 2}));
    // Button, Shift, X, Y in the container's units (pixels here).
    // (through HIMETRIC, so within a tenth of a pixel).
    // The move reads the buttons down now: none, for a message sent by hand.
    const std::vector<double> expected[] = {{1, 0, 4, 5}, {0, 0, 6, 5}, {1, 0, 6, 5}};
    // The value sink was not cleared above, so index 0 is the button's press only as long as no
    // event fires between the Advise and the first message. At 96 dots an inch a pixel is about
    // 26.5 HIMETRIC units, so rounding to a whole unit costs about 0.02 pixel.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(p.values->events[i].size(), 4u);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(p.values->events[i][k], expected[i][k], 0.1) << i << " " << k;
    }
    EXPECT_TRUE(p.values->events[3].empty()) << "Click";
}

TEST_F(EditControl, FieldShowsBackColorAndForeColor) {
    Placed p;
    ObEdit& e = *p.edit;
    // An OLE_COLOR keeps red in its lowest byte, the reverse of the order qRgb takes its arguments
    // in.
    PutProperty(e, -501, com::Variant(std::int32_t{0x0000FF}));    // red
    PutProperty(e, -513, com::Variant(std::int32_t{0x00FF00}));    // green text
    PutProperty(e, kText, com::Variant(std::u16string_view(u"WWWW")));
    // Paints at once, without the message loop, so the image read next already shows the new
    // colours and text.
    win::UpdateWindow(e.m_hEdit);
    const QImage& img = win::Window::fromHandle(e.m_hEdit)->clientImage();
    int red = 0, green = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // Only exact matches count, so smoothed letter edges belong to neither colour. The
            // checks ask for a majority of red and at least one green pixel, which leaves them
            // independent of the font's exact shapes.
            red += img.pixel(x, y) == qRgb(255, 0, 0);
            green += img.pixel(x, y) == qRgb(0, 255, 0);
        }
    EXPECT_GT(red, img.width() * img.height() / 2) << "the background";
    EXPECT_GT(green, 0) << "the text";
    // A system colour (COLOR_WINDOW) as OLE_COLOR.
    PutProperty(e, -501, com::Variant(static_cast<std::int32_t>(0x80000005u)));
    win::UpdateWindow(e.m_hEdit);
    // The sample lies three pixels in from the bottom right corner, away from the left-aligned
    // text and from the very edge.
    EXPECT_EQ(win::Window::fromHandle(e.m_hEdit)->clientImage().pixel(img.width() - 3, img.height() - 3),
              qRgb(255, 255, 255));
}

// The line height of a font of the given size (points) in the edit window.
int lineOf(win::HWND window, com::IFont* font) {
    // The handle belongs to the IFont object, so it is selected and deselected here but not
    // deleted.
    com::HFONT h = 0;
    font->get_hFont(&h);
    const win::HDC dc = win::GetDC(window);
    auto* d = platform::gdi::DeviceContext::fromHandle(dc);
    const auto old = d->SelectObject(h);
    platform::gdi::TextMetric tm;
    d->GetTextMetrics(tm);
    // The old font goes back in before the device context is released, so the borrowed font is not
    // left selected in it.
    d->SelectObject(old);
    win::ReleaseDC(window, dc);
    return tm.tmHeight + tm.tmExternalLeading;
}

TEST_F(EditControl, IntegralHeightInWholeLinesAndTheSiteHears) {
    Placed p;
    ObEdit& e = *p.edit;
    PutProperty(e, kMultiLine, com::Variant(true));
    // A font whose line is 16 pixels.
    Ptr<com::IFont> font;
    // Metrics differ with the installed fonts, so the size is searched for instead of fixed: 6.0
    // to 16.0 points in steps of a tenth, stopping at the first match. A CY counts
    // ten-thousandths, so 60 tenths become 60000.
    for (std::int64_t tenths = 60; tenths <= 160 && !font; ++tenths) {
        com::FONTDESC desc;
        desc.lpstrName = u"Arial";
        desc.cySize.int64 = tenths * 1000;
        Ptr<com::IFont> f;
        ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IFont, f.put_void()), com::S_OK);
        if (lineOf(e.m_hEdit, f.get()) == 16) font = f;
    }
    ASSERT_TRUE(font) << "no size gives a 16-pixel line";
    e.SetFont(font);
    // The expected height is the whole lines that fit plus the border: 6 pixels in 3-D, 4 for a
    // flat single border, none otherwise. In 3-D 60 gives (60 - 6) / 16 = 3 lines and 3 * 16 + 6 =
    // 54, while 70 fits four lines exactly. Height 5 still gets one line, 22, and so does a
    // single-line box of any height tried.
    struct Case {
        bool multi;
        std::int32_t appearance, border;
        int height, integral;
    } cases[] = {
        {true, 1, 1, 70, 70}, {true, 1, 1, 60, 54}, {true, 1, 1, 5, 22}, {false, 1, 1, 60, 22},
        {true, 0, 1, 60, 52}, {true, 0, 0, 60, 48}, {true, 0, 2, 60, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + (c.multi ? " multi" : " single"));
        e.m_bMultiLine = c.multi;
        e.m_nAppearance = c.appearance;
        e.m_nBorderStyle = c.border;
        EXPECT_EQ(e.IntegralSize(100, c.height).y, c.integral);
        EXPECT_EQ(e.IntegralSize(100, c.height).x, 100);
    }
    // The extent a container asks for becomes whole lines.
    e.m_bMultiLine = true;
    // m_nBorderStyle is still 2 from the last case. In 3-D that makes no difference, so 60 pixels
    // still become 54.
    e.m_nAppearance = 1;
    // SetExtent takes HIMETRIC, so the pixel sizes are converted on the way in and the expected
    // height is converted the same way.
    const com::SIZEL asked{com::pixels_to_himetric(100), com::pixels_to_himetric(60)};
    ASSERT_EQ(e.SetExtent(com::DVASPECT_CONTENT, &asked), com::S_OK);
    EXPECT_EQ(e.ControlExtent().cy, PixelsToHimetricY(54));
    // Applying the font tells the site: the control moves to the integral height.
    win::SetWindowPos(e.window(), 0, 0, 0, 160, 60, win::SWP_NOZORDER);
    // The window is 60 pixels high at this point, which is no whole number of lines. The result is
    // read from the container's site, not from the control, which shows that the site was told.
    ASSERT_EQ(e.ApplyFont(), com::S_OK);
    EXPECT_EQ(p.container.site().position().bottom - p.container.site().position().top, 54);
    // Without IntegralHeight the size stays.
    e.m_bIntegralHeight = false;
    EXPECT_EQ(e.IntegralSize(100, 60).y, 60);
}

// ---- pen ----

// The pen link with fake functions, and pen services on, for one test.
struct FakePen {
    // The fakes capture nothing, so they can stand in for plain functions. What they record
    // therefore lives in statics, shared by every FakePen and emptied by its constructor.
    inline static std::vector<std::string> calls;
    inline static std::int32_t alphabet = 0;
    // Initialised before the constructor's body runs, so this copy is taken before the table is
    // overwritten.
    PenLinkSlots saved = PenLinkTable;
    std::uint8_t savedAvailable = PenAvailable;
    FakePen() {
        calls.clear();
        PenAvailable = 1;
        PenLinkTable.SetAlphabetHRC = [](HRC hrc, ALC alc, std::uint8_t*) {
            calls.push_back("alphabet " + std::to_string(hrc));
            alphabet = alc;
            return 1;
        };
        // Fills the guide with known values. Its origin 1 and its box count 7 add up to the "kept
        // 8" that the test looks for later.
        PenLinkTable.GetGuideHRC = [](HRC hrc, void* guide, std::uint32_t* first) {
            calls.push_back("get guide " + std::to_string(hrc));
            *static_cast<PenGuide*>(guide) = PenGuide{1, 2, 0, 0, 5, 0, 7, 8, 9};
            *first = 3;
            return 1;
        };
        PenLinkTable.SetGuideHRC = [](HRC hrc, void* guide, std::uint32_t first) {
            const auto* g = static_cast<PenGuide*>(guide);
            // Written as one string, so that a single comparison can cover the handle, the first
            // box and the fields that have to come back unchanged.
            calls.push_back("set guide " + std::to_string(hrc) + " box " + std::to_string(g->cxBox) + "x" +
                            std::to_string(g->cyBox) + " base " + std::to_string(g->cyBase) + " first " +
                            std::to_string(first) + " kept " + std::to_string(g->xOrigin + g->cHorzBox));
            return 1;
        };
        PenLinkTable.DestroyHRC = [](HRC hrc) {
            calls.push_back("destroy " + std::to_string(hrc));
            return 1;
        };
    }
    // Runs on an early return from a failed ASSERT too, so the fakes do not leak into the next
    // test.
    ~FakePen() {
        PenLinkTable = saved;
        PenAvailable = savedAvailable;
    }
};

// The pen edit window's side: the ink handle and the recognised symbols, ahead of the
// control's own routing.
void AnswerPenMessages(ObEdit& e, std::vector<SYV>& symbols, std::vector<SYV>& written) {
    // Messages not answered here are handed to the control's own edit_map at the end, so its
    // events keep working. The vectors are captured by reference and must be alive whenever a
    // symbol message arrives.
    win::SetMessageFilter(e.m_hEdit, [&e, &symbols, &written](win::HWND, const win::Message& m, bool& handled) {
        if (m.id == WM_PENCTL) {
            handled = true;
            switch (m.wParam) {
            // The made-up handle turns up again in the recorded calls, which shows that the
            // control passes on the one it was given.
            case HE_GETINKHANDLE: return std::intptr_t{77};
            // Recorded in the same list as the pen functions, so the order between messages and
            // function calls can be checked as well.
            case HE_SETINKMODE: FakePen::calls.push_back("ink mode " + std::to_string(m.lParam)); return std::intptr_t{1};
            // Answers one less than the number of symbols, 3 for four of them, while the next
            // message still copies all four. The copy checks no length, so the caller's buffer has
            // to hold every symbol.
            case HE_GETSYMBOLCOUNT: return static_cast<std::intptr_t>(symbols.size()) - 1;
            case HE_GETSYMBOLS:
                std::copy(symbols.begin(), symbols.end(), reinterpret_cast<SYV*>(m.lParam));
                return std::intptr_t{1};
            case HE_SETSYMBOLS:
                // Takes as many symbols as were handed out, so the comparison covers the tail
                // after the refused one too.
                written.assign(reinterpret_cast<SYV*>(m.lParam), reinterpret_cast<SYV*>(m.lParam) + symbols.size());
                return std::intptr_t{1};
            default: break;
            }
        }
        std::intptr_t result = 0;
        handled = RouteMessage<ObEdit>(e, ObEdit::edit_map(), m, result);
        return result;
    });
}

TEST_F(EditControl, RecognisedSymbolsAreFilteredFromTheFirstRefusedOne) {
    Placed p;
    ObEdit& e = *p.edit;
    // Made after the control, so the edit window was created before the pen was switched on.
    // Destroyed before the control, so the real table is back when the window goes.
    FakePen pen;
    PutProperty(e, kFormat, com::Variant(std::u16string_view(u"I")));
    // The low word is the character code: 0x31 is "1" and 0x61 is "a". The gesture shares its low
    // word with the letter and differs only in the high word, so the filter cannot go by the code
    // alone.
    constexpr SYV one = 0x00010031, two = 0x00010032, letter = 0x00010061, three = 0x00050033, gesture = 0x00030061;
    // An empty written list means that no symbols were sent back. In the first case the digit
    // after the refused letter is lost as well, because everything from the first refusal on
    // becomes SYV_UNKNOWN.
    struct Case {
        const char* name;
        std::vector<SYV> symbols;
        std::vector<SYV> written;
    } cases[] = {
        {"digits, a letter, a digit", {one, two, letter, three}, {one, two, SYV_UNKNOWN, SYV_UNKNOWN}},
        {"every character passes", {one, two, three}, {}},
        {"a gesture is no character", {gesture, one}, {}},
        {"the last one refused", {one, letter}, {one, SYV_UNKNOWN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SYV> symbols = c.symbols, written;
        AnswerPenMessages(e, symbols, written);
        // Sent to the control's window, as a child window notifies its parent: the code in the
        // high word, the child's handle in lParam.
        win::SendMessage(e.window(), win::WM_COMMAND, win::MAKEWPARAM(0, HN_RESULT), static_cast<std::intptr_t>(e.m_hEdit));
        EXPECT_EQ(written, c.written);
    }

    // End of input: the alphabet of the Format goes to the recognition context.
    FakePen::calls.clear();
    win::SendMessage(e.window(), WM_PENEVENT, PE_ENDINPUT, 0);
    EXPECT_EQ(FakePen::alphabet, 0x04);
    // The order matters: the alphabet is set on the context before the context is handed to the
    // edit window, and the handle is destroyed last.
    EXPECT_EQ(FakePen::calls, (std::vector<std::string>{"alphabet 77", "ink mode 77", "destroy 77"}));

    // The boxed edit sizes its boxes from the font.
    com::FONTDESC desc;
    desc.lpstrName = u"Arial";
    desc.cySize.int64 = 100000;
    Ptr<com::IFont> font;
    ASSERT_EQ(com::OleCreateFontIndirect(&desc, com::IID_IFont, font.put_void()), com::S_OK);
    e.SetFont(font);
    // Written to the field and not put as a property, so ApplyFont sees the boxed style while the
    // window and the filter set on it stay as they are.
    e.m_nEditStyle = 2;
    // Cleared after SetFont, so the four calls counted below are ApplyFont's own.
    FakePen::calls.clear();
    ASSERT_EQ(e.ApplyFont(), com::S_OK);
    ASSERT_EQ(FakePen::calls.size(), 4u);
    EXPECT_EQ(FakePen::calls[0], "get guide 77");
    // A rfind from position 0 that returns 0 is a test for a prefix. The box sizes depend on the
    // font's metrics and are left out of the comparison.
    EXPECT_EQ(FakePen::calls[1].rfind("set guide 77 box ", 0), 0u) << FakePen::calls[1];
    EXPECT_NE(FakePen::calls[1].find(" first 3 kept 8"), std::string::npos) << "the other fields unchanged";
    EXPECT_EQ(FakePen::calls[2], "ink mode 77");
    EXPECT_EQ(FakePen::calls[3], "destroy 77");
    e.m_nEditStyle = 0;
}

TEST_F(EditControl, InkingInformationTakesTheInkPropertiesAndTheInflatedClip) {
    Placed p;
    ObEdit& e = *p.edit;
    // The flag, width and colour set here must survive: 0x100 becomes 0x111, and width and colour
    // stay as given because the control's own ink properties are untouched. The clip grows by the
    // default 10 on each side, so 100 becomes 90 and 200 becomes 210.
    InkingInfo info{};
    info.wFlags = 0x100;
    info.tip.bwidth = 3;
    info.tip.rgb = 0x123456;
    info.rectClip = {100, 100, 200, 200};
    EXPECT_EQ(win::SendMessage(e.window(), WM_PENEVENT, PE_GETINKINGINFO, reinterpret_cast<std::intptr_t>(&info)), 1);
    EXPECT_EQ(info.cbSize, 68u);
    EXPECT_EQ(info.wFlags, 0x111u);
    EXPECT_EQ(info.tip.cbSize, 20u);
    EXPECT_EQ(info.tip.bwidth, 3) << "the pen's default width";
    EXPECT_EQ(info.tip.rgb, 0x123456u);
    EXPECT_EQ(info.rectClip.left, 90);
    EXPECT_EQ(info.rectClip.bottom, 210);

    e.m_nInkWidth = 5;
    e.m_clrInk = 0xFF;
    // Each side is inflated separately: the left stays at 100, the bottom becomes 200 + 4 = 204,
    // and the untouched top still moves to 90.
    e.m_nInflateLeft = 0;
    e.m_nInflateBottom = 4;
    InkingInfo second{};
    second.rectClip = {100, 100, 200, 200};
    win::SendMessage(e.window(), WM_PENEVENT, PE_GETINKINGINFO, reinterpret_cast<std::intptr_t>(&second));
    EXPECT_EQ(second.tip.bwidth, 5);
    EXPECT_EQ(second.tip.rgb, 0xFFu);
    EXPECT_EQ(second.rectClip.left, 100);
    EXPECT_EQ(second.rectClip.top, 90);
    EXPECT_EQ(second.rectClip.bottom, 204);
}

TEST_F(EditControl, PropertySetLoadsNamesTheFontAndClearsIntegralHeight) {
    Bytes i4;
    i4.u32(com::VT_I4).u32(5);
    Bytes i2;
    // The second word pads the 16-bit value to four bytes. 0xFFFF read as a signed 16-bit number
    // is -1, the value expected below.
    i2.u32(com::VT_I2).u16(0xFFFF).u16(0);
    Bytes face;
    // The length counts the terminating zero, so "Arial" has 6. Nothing pads the value to a
    // multiple of four, so the next one has to be found through the section's offset list.
    face.u32(com::VT_LPSTR).u32(6).text("Arial");
    Bytes size;
    // A CY is written as its low and then its high half; 100000 stands for 10 points.
    size.u32(com::VT_CY).u32(100000).u32(0);
    Bytes bold;
    bold.u32(com::VT_I4).u32(1);
    Bytes multi;
    multi.u32(com::VT_I4).u32(0);
    Bytes wrongType;
    wrongType.u32(com::VT_LPSTR).u32(2).text("9");
    Bytes words;
    words.u32(com::VT_LPSTR).u32(6).text("hello");
    // Identifier 0 holds the dictionary that gives the other identifiers their names. The name
    // decides where a value goes: "EditType" ends up in m_nEditStyle.
    const Bytes set = PropertySetBytes({{0, Dictionary({{2, "EditType"}, {3, "InkWidth"}, {4, "FontName"},
                                                        {5, "FontSize"}, {6, "FontBold"}, {7, "MultiLine"},
                                                        {8, "MaxLength"}, {9, "Text"}})},
                                        {2, i4}, {3, i2}, {4, face}, {5, size}, {6, bold}, {7, multi},
                                        {8, wrongType}, {9, words}});
    auto e = NewControl<ObEdit>();
    // Set beforehand so that the zero in the set makes a visible change.
    e->m_bMultiLine = true;
    auto stream = StreamOf(set);
    // The release argument of SetData is 0, so the medium stays the caller's and the stream is
    // still released by its own Ptr.
    com::STGMEDIUM medium{com::TYMED_ISTREAM, stream.get(), nullptr};
    ASSERT_EQ(e->SetData(nullptr, &medium, 0), com::S_OK);
    EXPECT_EQ(e->m_nEditStyle, 5);
    EXPECT_EQ(e->m_nInkWidth, -1) << "a 16-bit value converted to 32 bits, its low 16 bits kept";
    EXPECT_FALSE(e->m_bMultiLine);
    EXPECT_EQ(e->m_nMaxLength, 30000) << "a value of another type is skipped";
    EXPECT_EQ(e->m_strPendingText, "hello");
    // The set holds no entry for this property: loading in this form turns it off by itself.
    EXPECT_FALSE(e->m_bIntegralHeight);
    EXPECT_FALSE(e->dirty());
    ASSERT_NE(e->CurrentFont(), nullptr);
    com::BSTR name = nullptr;
    e->CurrentFont()->get_Name(&name);
    EXPECT_EQ(com::bstr_view(name), u"Arial");
    // get_Name hands out a string that the caller owns.
    com::SysFreeString(name);
    std::int16_t weight = 0, charset = 0;
    e->CurrentFont()->get_Weight(&weight);
    e->CurrentFont()->get_Charset(&charset);
    // FontBold of 1 becomes the weight 700. The character set is named nowhere in the set; 1 is
    // DEFAULT_CHARSET.
    EXPECT_EQ(weight, 700);
    EXPECT_EQ(charset, 1);
    com::CY cy{};
    e->CurrentFont()->get_Size(&cy);
    EXPECT_EQ(cy.int64, 100000);
}

TEST_F(EditControl, InterfaceAgreesWithTheLibraryAndPersistsItsMap) {
    EXPECT_TRUE(com::member_table_differences(ObEdit::member_table(), *FormWidgetsLibrary.interfaces[7]).empty());
    auto e = NewControl<ObEdit>();
    com::DWORD status = 0;
    ASSERT_EQ(e->GetMiscStatus(com::DVASPECT_CONTENT, &status), com::S_OK);
    EXPECT_EQ(status & com::OLEMISC_RECOMPOSEONRESIZE, 0u);
    EXPECT_NE(status & com::OLEMISC_ACTIVATEWHENVISIBLE, 0u);
    // The values put here differ from those of a new control, so the matches at the end cannot
    // come from defaults.
    PutProperty(*e, kText, com::Variant(std::u16string_view(u"kept")));
    PutProperty(*e, kBorder, com::Variant(std::int32_t{2}));
    PutProperty(*e, kFormat, com::Variant(std::u16string_view(u"%i")));
    PutProperty(*e, kIntegral, com::Variant(false));
    auto stream = com::MemStream::make();
    auto persist = Ptr<com::IPersistStreamInit>::query(e->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(persist->Save(stream.get(), 1), com::S_OK);
    auto other = NewControl<ObEdit>();
    // Saving leaves the stream's position at its end, so it has to be rewound before the load.
    stream->Seek(0, com::STREAM_SEEK_SET, nullptr);
    auto otherPersist = Ptr<com::IPersistStreamInit>::query(other->identity(), com::IID_IPersistStreamInit);
    ASSERT_EQ(otherPersist->Load(stream.get()), com::S_OK);
    // The second control has no window, so the loaded text waits in the pending field.
    EXPECT_EQ(other->m_strPendingText, "kept");
    EXPECT_EQ(other->m_nBorderStyle, 2);
    EXPECT_EQ(other->m_strFormat, "%i");
    // 0x14 is the alphabet of "%i", so it is in step with the loaded Format although nobody put
    // that property on this control.
    EXPECT_EQ(other->m_nAlphabet, 0x14);
    EXPECT_FALSE(other->m_bIntegralHeight);
    // The pen members without ink.
    GetProperty(*other, 26, com::E_FAIL);
    GetProperty(*other, 27, com::E_FAIL);
}

}  // namespace obedit_test
