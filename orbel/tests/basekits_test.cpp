/*
 * These tests cover the base services: error and assertion boxes, signal texts, character buffer
 * pools, string and file helpers, and reference counting. Boxes go to a scripted prompter, where a
 * test queues its answers with expect and afterwards reads the recorded boxes. The prompter, the
 * trace switch, the environment and the buffer pools outlive a single call, so the tests put back
 * what they change. The pool tests depend on this most, because they count slots and compare the
 * addresses handed out.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "orbel/BASEKITS.h"
#include "platform/sys/sys.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;
namespace ui = platform::ui;

TEST(CoreError, LevelZeroShowsNothingAndHigherLevelsShowTheSameBox) {
    auto& p = scriptedPrompter();
    CoreError("C:\\src\\core\\FOO.CPP", 12, 0, "note %d", 1);
    // No answer has been queued at this point, because level 0 must not open a box.
    EXPECT_TRUE(p.boxes().empty());
    for (int level = 1; level <= 4; ++level) p.expect(ui::IDOK);
    for (int level = 1; level <= 4; ++level) CoreError("C:\\src\\core\\FOO.CPP", 12, level, "bad %s", "thing");
    // ASSERT rather than EXPECT: with an empty list the loop below would check nothing and still
    // pass.
    ASSERT_EQ(p.boxes().size(), 4u);
    for (const auto& box : p.boxes()) {
        EXPECT_EQ(box.text, "bad thing\nIn file: FOO.CPP At line: 12");
        EXPECT_EQ(box.caption, "Orbel GIS Core Error");
        EXPECT_EQ(box.buttons, ui::Buttons::OK);
        EXPECT_EQ(box.icon, ui::Icon::None);
        EXPECT_EQ(box.modality, ui::Modality::System);
    }
    EXPECT_EQ(CoreErrorShowing, 0);
}

TEST(CoreError, FileNameIsTheLastComponentWhateverTheSeparator) {
    struct Case { const char* path; const char* shown; };
    // The last separator of either kind counts, so in the mixed path the slash after the backslash
    // decides. A path without a separator is shown whole.
    const Case cases[] = {
        {"C:\\src\\core\\FOO.CPP", "FOO.CPP"},
        {"src/core/BAR.cpp", "BAR.cpp"},
        {"mixed\\dir/BAZ.cpp", "BAZ.cpp"},
        {"PLAIN.CPP", "PLAIN.CPP"},
    };
    auto& p = scriptedPrompter();
    for (const auto& c : cases) {
        p.expect(ui::IDOK);
        CoreError(c.path, 7, CORE_ERROR, "x");
        EXPECT_EQ(p.boxes().back().text, std::string("x\nIn file: ") + c.shown + " At line: 7") << c.path;
    }
}

TEST(CoreError, IsShowingOnlyWhileTheBoxIsUp) {
    // CoreErrorShowing can only be seen as 1 from inside messageBox, since it is 0 again when
    // CoreError returns. The -1 in seen tells a box that never opened from one that opened with
    // the flag at 0.
    struct Watching : ui::Prompter {
        int seen = -1;
        int messageBox(const ui::MessageBoxRequest&) override { seen = CoreErrorShowing; return ui::IDOK; }
        void beep() override {}
    };
    auto w = std::make_unique<Watching>();
    // The prompter's ownership moves away in the next step, so a plain pointer is kept for reading
    // the result. It must not be used after the previous prompter is put back.
    auto* watch = w.get();
    auto previous = ui::installPrompter(std::move(w));
    CoreError("F.CPP", 1, CORE_WARNING, "w");
    EXPECT_EQ(watch->seen, 1);
    EXPECT_EQ(CoreErrorShowing, 0);
    ui::installPrompter(std::move(previous));
}

TEST(CoreError, LongMessageIsCutNeverOverrun) {
    std::string huge(5000, 'm');
    auto& p = scriptedPrompter();
    p.expect(ui::IDOK);
    // The long text goes in as an argument, so it is the formatted result that has to be cut, not
    // the format.
    CoreError("F.CPP", 99, CORE_ERROR, "%s", huge.c_str());
    const auto& text = p.boxes().back().text;
    // The cut is checked from both sides: the whole text has at most 1023 characters, and at least
    // the first 1000 of the message survive.
    EXPECT_LE(text.size(), 1023u);
    EXPECT_EQ(text.substr(0, 1000), huge.substr(0, 1000));
}

TEST(AssertionBox, AnswersGoOnOrBreak) {
    auto& p = scriptedPrompter();
    // Yes gives false, which means go on, and Cancel gives true, which means break. No does not
    // return at all and has its own test below.
    p.expect(ui::IDYES).expect(ui::IDCANCEL);
    EXPECT_FALSE(AssertionBox("n > 0", 42, "LIST.CPP"));
    EXPECT_TRUE(AssertionBox("n > 0", 42, "LIST.CPP"));
    const auto& box = p.boxes().front();
    EXPECT_EQ(box.text, "Assertion n > 0 failed\n at line 42 of file LIST.CPP. Continue?");
    EXPECT_EQ(box.caption, "Assertion Failed");
    EXPECT_EQ(box.buttons, ui::Buttons::YesNoCancel);
    EXPECT_EQ(box.icon, ui::Icon::Stop);
    // One beep for each of the two boxes.
    EXPECT_EQ(p.beeps(), 2);
}

TEST(AssertionBoxDeathTest, NoEndsTheProcessWithAFailureCode) {
    // The statement runs in a child process. The answer is queued inside it, so that none is left
    // over in the parent's prompter.
    EXPECT_EXIT(
        {
            scriptedPrompter().expect(ui::IDNO);
            AssertionBox("x", 1, "F.CPP");
        },
        ::testing::ExitedWithCode(ASSERTION_EXIT_CODE), "");
    // Zero would tell the calling process that the run had succeeded.
    EXPECT_NE(ASSERTION_EXIT_CODE, 0);
}

TEST(Diagnostics, TraceFollowsTheSwitchAndTheStubAnswersNeitherYesNorNo) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so the previous sink must be back before lines goes out
    // of scope.
    auto previous = platform::sys::setDebugSink([&](std::string_view s) { lines.emplace_back(s); });
    DebugTrace("value %d\n", 5);
    TraceEnabled = 0;
    DebugTrace("hidden\n");
    // The switch is global; left at 0 it would silence tracing in later tests.
    TraceEnabled = 1;
    platform::sys::setDebugSink(std::move(previous));
    EXPECT_EQ(lines, std::vector<std::string>{"value 5\n"});
    // -1 is neither IDYES nor IDNO, so a caller that tests for either one takes neither branch.
    EXPECT_EQ(NotImplementedStub("Convert the file?"), -1);
}

TEST(FloatingPointSignal, TextsFollowTheSubCode) {
    struct Case { int signal; int code; const char* text; };
    // The signal is tested before the code: SIGSEGV with the zero divide code is still an unknown
    // signal. The last rows pass system si_code values through the conversion first. Integer and
    // floating division by zero end in the same text, while FPE_FLTSUB has no counterpart and
    // falls to the unknown text, as 0x89 does.
    const Case cases[] = {
        {SIGSEGV, FPE_CODE_ZERODIVIDE, "Unknown signal"},
        {SIGFPE, FPE_CODE_INVALID, "FPE_INVALID"},
        {SIGFPE, FPE_CODE_DENORMAL, "FPE_DENORMAL"},
        {SIGFPE, FPE_CODE_ZERODIVIDE, "Divide by zero"},
        {SIGFPE, FPE_CODE_OVERFLOW, "Floating point overflow"},
        {SIGFPE, FPE_CODE_UNDERFLOW, "Floating Point Underflow"},
        {SIGFPE, FPE_CODE_INEXACT, "FPE_INEXACT"},
        {SIGFPE, FPE_CODE_UNEMULATED, "Not Emulated"},
        {SIGFPE, FPE_CODE_SQRTNEG, "Negative Sqaure Root"},
        {SIGFPE, 0x89, "Unknown Floating Point Error Signal"},
        {SIGFPE, FPE_CODE_STACKOVERFLOW, "Floating Point Stack Overflow"},
        {SIGFPE, FPE_CODE_STACKUNDERFLOW, "Floating Point Stack Underflow"},
        {SIGFPE, FPE_CODE_EXPLICITGEN, "Floating Point Error Explicitly Generated"},
        {SIGFPE, FloatingPointCodeFromSiCode(FPE_FLTDIV), "Divide by zero"},
        {SIGFPE, FloatingPointCodeFromSiCode(FPE_INTDIV), "Divide by zero"},
        {SIGFPE, FloatingPointCodeFromSiCode(FPE_FLTOVF), "Floating point overflow"},
        {SIGFPE, FloatingPointCodeFromSiCode(FPE_FLTUND), "Floating Point Underflow"},
        {SIGFPE, FloatingPointCodeFromSiCode(FPE_FLTRES), "FPE_INEXACT"},
        {SIGFPE, FloatingPointCodeFromSiCode(FPE_FLTINV), "FPE_INVALID"},
        {SIGFPE, FloatingPointCodeFromSiCode(FPE_FLTSUB), "Unknown Floating Point Error Signal"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FloatingPointSignalText(c.signal, c.code), c.text) << c.signal << " " << c.code;

    auto& p = scriptedPrompter();
    p.expect(ui::IDOK);
    // The handler returns the answer the box was given. Its caption differs from the one CoreError
    // uses.
    EXPECT_EQ(FloatingPointSignalHandler(SIGFPE, FPE_CODE_OVERFLOW), ui::IDOK);
    EXPECT_EQ(p.boxes().back().caption, "Orbel Core Error");
    EXPECT_EQ(p.boxes().back().text, "Floating point overflow");
    EXPECT_EQ(p.boxes().back().modality, ui::Modality::System);
}

// ---- Character buffer pools ----

TEST(CharBufferPool, SizesChooseTheirPool) {
    struct Case { std::uint32_t n; int pool; };
    // Upper limits are inclusive: 512 bytes still fit pool 1 and 513 go to pool 2. Above 4096 the
    // buffer comes from the heap, shown as pool 0. A request for 0 bytes still takes a slot.
    const Case cases[] = {{0, 1}, {512, 1}, {513, 2}, {1024, 2}, {1025, 3}, {2048, 3}, {2049, 4}, {4096, 4}, {4097, 0}};
    for (const auto& c : cases) {
        char* b = AllocCharBuffer(c.n);
        EXPECT_EQ(CharBufferPoolOf(b), c.pool) << c.n;
        std::memset(b, 'x', c.n);  // the whole request is writable
        FreeCharBuffer(b);
    }
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(CharBufferPool, FullPoolFallsBackToTheHeapAndSlotsAreReused) {
    std::vector<char*> held;
    // All 20 slots of pool 1 must be free at this point, so a buffer leaked by an earlier test
    // would make this one fail.
    for (int i = 0; i < 20; ++i) held.push_back(AllocCharBuffer(100));
    for (char* b : held) EXPECT_EQ(CharBufferPoolOf(b), 1);
    char* extra = AllocCharBuffer(100);  // the 21st
    // A full pool does not pass the request on to the next larger one, although pools 2 to 4 have
    // room.
    EXPECT_EQ(CharBufferPoolOf(extra), 0);
    // Heap buffers go back through the same call as pooled ones.
    FreeCharBuffer(extra);
    char* fifth = held[4];
    FreeCharBuffer(fifth);
    char* again = AllocCharBuffer(10);  // first fit takes the freed slot
    EXPECT_EQ(again, fifth);
    // The slot has to be in the list exactly once, or the loop below would free it twice and raise
    // a box.
    held[4] = again;
    for (char* b : held) FreeCharBuffer(b);
    EXPECT_TRUE(scriptedPrompter().boxes().empty());
}

TEST(CharBufferPool, DoubleFreeIsReportedAndHarmless) {
    auto& p = scriptedPrompter();
    char* b = AllocCharBuffer(600);
    FreeCharBuffer(b);
    // The second argument names the text that the box is expected to show.
    p.expect(ui::IDOK, "Attempted to free character buffer not in use!");
    FreeCharBuffer(b);
    ASSERT_EQ(p.boxes().size(), 1u);
    // The whole text is pinned, so a change to the reported file name or line number has to be
    // made here as well.
    EXPECT_EQ(p.boxes()[0].text, "Attempted to free character buffer not in use!\nIn file: BASEKITS At line: 413");
    char* c = AllocCharBuffer(600);  // the slot is still good
    // Getting the same address again shows that the refused second free did not put the slot out
    // of use.
    EXPECT_EQ(c, b);
    FreeCharBuffer(c);
    FreeCharBuffer(nullptr);
}

TEST(CharBufferPool, ClassGivesItsBufferBackWhenAnExceptionPasses) {
    char* seen = nullptr;
    try {
        clsCharBuffer buf(2000);
        seen = buf.GetBuffer();
        std::strcpy(seen, "path");
        // Unwinding destroys buf before the handler runs, and the destructor has to return the
        // slot.
        throw std::runtime_error("passing");
    } catch (const std::runtime_error&) {
    }
    char* again = AllocCharBuffer(2000);
    // Allocation is first fit, so the same address comes back only if the slot was freed. After
    // the throw, seen serves only for this comparison.
    EXPECT_EQ(again, seen);
    FreeCharBuffer(again);
}

// ---- Strings ----

TEST(Strings, StrToLongBase) {
    struct Case { const char* text; int base; std::int32_t value; };
    // "zz" in base 36 is 35 * 36 + 35 = 1295. Base 10 takes a sign, stops at the first other
    // character and is held at 2147483647. In the other bases a leading minus gives 0, and too
    // large a value keeps its low 32 bits: seven z's give 1054752767. Bases 1 and 37 are out of
    // range and give 0.
    const Case cases[] = {
        {"zz", 36, 1295},   {"ZZ", 36, 1295},    {"12", 2, 0},          {" ff", 16, 255},
        {"-5", 10, -5},     {"  42xyz", 10, 42}, {"abc", 37, 0},        {"1", 1, 0},
        {"10", 2, 2},       {"ff-1", 16, 255},   {"-ff", 16, 0},        {"", 16, 0},
        {"99999999999", 10, 2147483647},          {"zzzzzzz", 36, static_cast<std::int32_t>(78364164095ull & 0xffffffffull)},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToLongBase(c.text, c.base), c.value) << c.text << " base " << c.base;
}

TEST(Strings, StrStrNoCase) {
    struct Case { const char* text; const char* pattern; int at; };
    // In "aaab" the match at 0 fails on its third letter, and the search must start again at 1,
    // not after the letters already matched. An empty pattern finds nothing, unlike with strstr.
    const Case cases[] = {
        {"The Rasters Folder", "RASTERS", 4}, {"aaab", "AAB", 1}, {"abc", "", -1},
        {"abc", "abcd", -1},                  {"xYz", "y", 1},    {"", "a", -1},
    };
    for (const auto& c : cases) {
        const char* hit = StrStrNoCase(c.text, c.pattern);
        EXPECT_EQ(hit ? static_cast<int>(hit - c.text) : -1, c.at) << c.text << " / " << c.pattern;
    }
}

TEST(Strings, FormatString) {
    char out[64];
    struct Case { std::string got; const char* want; };
    // Each row formats into the same buffer. The comma expression yields out, which is copied into
    // got before the next row overwrites it. Field widths are not supported: in "%5d" only the
    // percent sign is dropped and "5d" is copied as text.
    const Case cases[] = {
        {(FormatString(out, sizeof out, "%s\\%d\\%d", "Rasters", 3, 17), out), "Rasters\\3\\17"},
        {(FormatString(out, sizeof out, "[%s]", static_cast<const char*>(nullptr)), out), "[(null)]"},
        {(FormatString(out, sizeof out, "%ld/%d", 7, -7), out), "7/-7"},
        {(FormatString(out, sizeof out, "%X %x", 255, 255), out), "FF ff"},
        {(FormatString(out, sizeof out, "100%%"), out), "100%"},
        {(FormatString(out, sizeof out, "%5d", 3), out), "5d"},
        {(FormatString(out, sizeof out, "end%"), out), "end"},
        {(FormatString(out, sizeof out, "plain tail"), out), "plain tail"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // The result is the length without the terminator; "ab-c" has 4 characters.
    EXPECT_EQ(FormatString(out, sizeof out, "%s-%s", "ab", "c"), 4u);
}

TEST(Strings, FormatStringNeverWritesPastItsBuffer) {
    char out[16];
    std::memset(out, '#', sizeof out);
    std::size_t n = FormatString(out, 8, "%s and more", "a long folder name");
    // A size of 8 leaves room for 7 characters and the terminator, and the rest of the format is
    // dropped.
    EXPECT_EQ(n, 7u);
    EXPECT_STREQ(out, "a long ");
    for (std::size_t i = 8; i < sizeof out; ++i) EXPECT_EQ(out[i], '#');
    // With size 0 not even a terminator is written, so the earlier text is still there.
    EXPECT_EQ(FormatString(out, 0, "%s", "x"), 0u);
    EXPECT_EQ(out[0], 'a');
}

TEST(Strings, TrimWhitespace) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {{"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"x", "x"}, {"\t\nx\r\n", "x"}};
    for (const auto& c : cases) {
        // The function takes a writable pointer, so the literal is copied first. What counts is
        // the pointer it returns, not the start of buf.
        std::string buf = c.in;
        EXPECT_STREQ(TrimWhitespace(buf.data()), c.out) << '"' << c.in << '"';
    }
}

TEST(Files, GetTempDirectory) {
    const std::string sys = platform::sys::tempFolder().string() + "/";
    struct Case { const char* temp; const char* tmp; std::int16_t size; std::string want; };
    // TEMP comes before TMP, and the system folder is used when neither is set. A drive letter is
    // dropped, backslashes become slashes, and a separator is added only where none ends the path.
    // With size 2 just the first character and the terminator fit.
    const std::vector<Case> cases = {
        {"/var/scratch", nullptr, 64, "/var/scratch/"},
        {"/var/scratch/", nullptr, 64, "/var/scratch/"},
        {"C:\\TEMP\\", nullptr, 64, "/TEMP/"},
        {nullptr, "/opt/tmpdir", 64, "/opt/tmpdir/"},
        {"/first", "/second", 64, "/first/"},
        {nullptr, nullptr, 200, sys},
        {nullptr, nullptr, 2, "/"},
        {"/var/scratch", nullptr, 5, "/var"},  // cut to size - 1, no room for the separator
    };
    // The environment belongs to the whole process, so both values are saved first. Either may be
    // absent, and it is then unset at the end rather than set to an empty text.
    auto saveTemp = platform::sys::getEnv("TEMP");
    auto saveTmp = platform::sys::getEnv("TMP");
    for (const auto& c : cases) {
        c.temp ? platform::sys::setEnv("TEMP", c.temp) : platform::sys::unsetEnv("TEMP");
        c.tmp ? platform::sys::setEnv("TMP", c.tmp) : platform::sys::unsetEnv("TMP");
        char buf[256];
        EXPECT_EQ(std::string(GetTempDirectory(buf, c.size)), c.want)
            << (c.temp ? c.temp : "-") << " " << (c.tmp ? c.tmp : "-") << " " << c.size;
    }
    saveTemp ? platform::sys::setEnv("TEMP", *saveTemp) : platform::sys::unsetEnv("TEMP");
    saveTmp ? platform::sys::setEnv("TMP", *saveTmp) : platform::sys::unsetEnv("TMP");
}

TEST(Files, StatusExistenceAndSafeClose) {
    auto dir = platform::testing::testHome();
    auto file = dir / "Sample.TXT";
    {
        // The inner scope ends before the status is read, so f is gone by the time the size of 3
        // is checked.
        File f;
        ASSERT_TRUE(f.Open(file.string(), File::modeCreate | File::modeWrite));
        f.Write("abc", 3);
    }
    FileStatusRecord st;
    EXPECT_EQ(GetFileStatus(file.string().c_str(), &st), 0);
    EXPECT_EQ(st.size, 3u);
    EXPECT_EQ(GetFileStatus((dir / "SAMPLE.txt").string().c_str(), &st), 0);  // found whatever its case
    EXPECT_EQ(GetFileStatus((dir / "missing").string().c_str(), &st), -1);
    EXPECT_TRUE(PathExists(file.string().c_str()));
    EXPECT_FALSE(PathExists((dir / "missing" / "deeper").string().c_str()));

    // The file object is on the heap because CloseAndDeleteFile deletes it.
    auto* f = new File;
    ASSERT_TRUE(f->Open(file.string(), File::modeRead));
    SafeCloseFile(f);
    // SafeCloseFile closes the handle but leaves the object alive, so f can still be read and
    // passed on.
    EXPECT_EQ(f->m_hFile, File::hFileNull);
    SafeCloseFile(f);  // already closed: nothing
    CloseAndDeleteFile(f);
    SafeCloseFile(nullptr);
    CloseAndDeleteFile(nullptr);
}

// ---- clsUnknown ----

TEST(clsUnknown, CountsAndInterfaces) {
    // The counter lives outside the object, because it is read after the object has been
    // destroyed.
    int destroyed = 0;
    struct Probe : clsUnknown {
        explicit Probe(int* counter) : counter_(counter) {}
        ~Probe() override { ++*counter_; }
        int* counter_;
    };
    auto* obj = new Probe(&destroyed);
    // The pointer starts non-null, so the check below proves that a refused query clears it.
    void* out = reinterpret_cast<void*>(0x1);
    const IID other = *GUID::parse("{4C7303BC-0000-0000-0000-000000000001}");
    EXPECT_EQ(obj->QueryInterface(other, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(obj->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    ASSERT_EQ(obj->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(obj));
    // The count starts at 0: the successful query makes it 1 and AddRef 2. The two refused queries
    // added nothing.
    EXPECT_EQ(obj->AddRef(), 2u);
    EXPECT_EQ(obj->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(obj->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(clsUnknown, DestroyCanBeOverridden) {
    struct Parked : clsUnknown {
        bool parked = false;
        void Destroy() override { parked = true; }
    };
    // The object is on the stack, which works only because its Destroy sets a flag in place of
    // freeing memory.
    Parked obj;
    obj.AddRef();
    EXPECT_EQ(obj.Release(), 0u);
    EXPECT_TRUE(obj.parked);
}

TEST(Constants, SharedValues) {
    // The values follow from 25400 microns per inch: divided by 1440 twips, divided by 72 points,
    // and multiplied by 12 for a foot.
    EXPECT_DOUBLE_EQ(MICRONS_PER_TWIP, 17.63888888888889);
    EXPECT_DOUBLE_EQ(MICRONS_PER_POINT, 352.77777777777777);
    EXPECT_DOUBLE_EQ(MICRONS_PER_INCH, 25400.0);
    EXPECT_DOUBLE_EQ(MICRONS_PER_FOOT, 304800.0);
    EXPECT_EQ(UNASSIGNED_LONG, 0x7FFFFFFF);
    EXPECT_EQ(UNASSIGNED_DOUBLE, 1e308);
    EXPECT_DOUBLE_EQ(TWO_PI * RADIANS_TO_DEGREES, 360.0);
}
