/*
 * Exercises a wrapper that loads a shared library, hands out its functions by name and reports
 * failures as text. A small test module with a call counter of its own shows whether the library
 * is really loaded, still loaded after a move, or loaded afresh. Lookups return null on failure
 * and leave a message in error(), which the next success clears. Function pointers taken from the
 * module are usable only while some object keeps it loaded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/sys/library.h"
#include "platform/testing/testing.h"

using platform::sys::NativeLibrary;

namespace {
using Answer = int (*)(int);
using Calls = int (*)();
}  // namespace

TEST(NativeLibrary, OpensByPathLooksUpAndCloses) {
    // The count belongs to the process and other tests open libraries too, so it is compared with
    // its value before.
    const auto before = NativeLibrary::openCount();
    NativeLibrary lib(PLATFORM_TEST_MODULE);
    ASSERT_TRUE(lib.isOpen()) << lib.error();
    EXPECT_EQ(NativeLibrary::openCount(), before + 1);
    EXPECT_EQ(lib.name(), PLATFORM_TEST_MODULE);
    auto answer = lib.function<Answer>("platform_test_module_answer");
    ASSERT_NE(answer, nullptr) << lib.error();
    EXPECT_EQ(answer(20), 41);
    EXPECT_TRUE(lib.error().empty());

    // Only what the module marks as an entry is offered.
    EXPECT_EQ(lib.symbol("platform_test_module_hidden"), nullptr);
    EXPECT_NE(lib.error().find("platform_test_module_hidden"), std::string::npos) << lib.error();
    EXPECT_EQ(lib.symbol("no_such_symbol"), nullptr);
    EXPECT_NE(lib.error().find("no_such_symbol"), std::string::npos) << lib.error();
    // An empty name is refused with a message too, not looked up.
    EXPECT_EQ(lib.symbol(""), nullptr);
    EXPECT_FALSE(lib.error().empty());
    // A success clears the last error.
    EXPECT_NE(lib.symbol("platform_test_module_calls"), nullptr);
    EXPECT_TRUE(lib.error().empty());

    lib.close();
    EXPECT_FALSE(lib.isOpen());
    EXPECT_EQ(lib.symbol("platform_test_module_answer"), nullptr);
    EXPECT_EQ(lib.error(), "no library is open");
    lib.close();  // closing twice is harmless
}

TEST(NativeLibrary, NamesAreSearchedAsTheSystemSearches) {
    NativeLibrary libm("libm.so.6");
    ASSERT_TRUE(libm.isOpen()) << libm.error();
    // The type given here is the caller's promise: a symbol carries no signature that could be
    // checked against it.
    auto cosine = libm.function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr) << libm.error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(NativeLibrary, FailuresAreTextNeverExceptions) {
    const auto home = platform::testing::testHome();
    struct Case { std::string name; std::string mentions; };
    const Case cases[] = {
        {"libno-such-library-here.so", "libno-such-library-here.so"},
        {(home / "missing.so").string(), "missing.so"},
        {home.string(), home.string()},  // a folder
        {"", "no library name given"},
    };
    // A missing name, a missing path, a folder and an empty name go through the same checks:
    // false, nothing open, and a message naming the cause.
    for (const auto& c : cases) {
        const auto before = NativeLibrary::openCount();
        NativeLibrary lib;
        EXPECT_FALSE(lib.open(c.name)) << c.name;
        EXPECT_FALSE(lib.isOpen());
        EXPECT_NE(lib.error().find(c.mentions), std::string::npos) << c.name << ": " << lib.error();
        // The count is of attempts: it rises by one even though nothing was opened, and even for
        // the empty name.
        EXPECT_EQ(NativeLibrary::openCount(), before + 1);
        EXPECT_EQ(lib.symbol("anything"), nullptr);
    }
    // A file that is no library at all.
    const auto bogus = home / "bogus.so";
    // This file exists and can be read, so the failure has to come from its content.
    std::FILE* f = std::fopen(bogus.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("not an object file", f);
    std::fclose(f);
    NativeLibrary lib(bogus.string());
    EXPECT_FALSE(lib.isOpen());
    EXPECT_FALSE(lib.error().empty());
}

TEST(NativeLibrary, OwnershipMovesAndReopeningClosesFirst) {
    NativeLibrary a(PLATFORM_TEST_MODULE);
    ASSERT_TRUE(a.isOpen()) << a.error();
    // The counter lives in the module's own data, so it survives as long as the module stays
    // loaded. This pointer must not be called once the module has been closed below.
    auto calls = a.function<Calls>("platform_test_module_calls");
    // One call of the answer function brings the counter to 1.
    a.function<Answer>("platform_test_module_answer")(1);
    EXPECT_EQ(calls(), 1);

    NativeLibrary b(std::move(a));
    EXPECT_FALSE(a.isOpen());
    ASSERT_TRUE(b.isOpen());
    EXPECT_EQ(calls(), 1);  // still loaded: the state survived the move

    NativeLibrary c;
    // Assigning over an empty object takes the library from b in the same way as the move
    // constructor took it from a.
    c = std::move(b);
    EXPECT_FALSE(b.isOpen());
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(c.function<Calls>("platform_test_module_calls")(), 1);

    // A failed open leaves nothing open, and what was held is closed.
    EXPECT_FALSE(c.open("libno-such-library-here.so"));
    EXPECT_FALSE(c.isOpen());
    // Loaded anew, the module starts from its first state.
    ASSERT_TRUE(c.open(PLATFORM_TEST_MODULE));
    // 0 and not 1 shows that the failed open really unloaded the module: a handle left over would
    // have kept the old counter.
    EXPECT_EQ(c.function<Calls>("platform_test_module_calls")(), 0);
}
