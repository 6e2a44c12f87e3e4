/*
 * Checks how run-time errors are built, recorded in Err and absorbed by resumeNext. A failure
 * starts as a thrown VbError, a late-bound ComError or a database error; resumeNext catches it,
 * stores its number, source and text in Err, and returns false. Err keeps the last failure until
 * the next one or Clear, so the tests clear it before they rely on its being empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/vb/collection.h"
#include "platform/vb/error.h"
#include "vb_testing.h"

namespace platform::vb {
namespace {

using namespace testing;

// A number with no text of its own, such as 20000, gets the general application-defined text. The
// description and what() have to agree.
TEST(VbError, NumberAloneTakesItsStandardText) {
    struct Case {
        std::int32_t number;
        const char* text;
    } cases[] = {
        {5, "Invalid procedure call or argument"}, {6, "Overflow"}, {9, "Subscript out of range"},
        {13, "Type mismatch"}, {94, "Invalid use of Null"}, {438, "Object doesn't support this property or method"},
        {457, "This key is already associated with an element of this collection"},
        {32755, "Cancel was selected."}, {20000, "Application-defined or object-defined error"},
    };
    for (const auto& c : cases) {
        VbError e(c.number);
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description(), c.text) << c.number;
        EXPECT_STREQ(e.what(), c.text);
    }
    VbError own(err::App, "Trevast", "Invalid application object");
    EXPECT_EQ(own.source(), "Trevast");
    EXPECT_EQ(own.description(), "Invalid application object");
}

TEST(VbError, ErrRaiseRecordsAndThrowsAndClearForgets) {
    Err().Clear();
    try {
        Err().Raise(err::App, "Trevast", "Invalid application object");
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), 20000);
    }
    EXPECT_EQ(Err().Number(), 20000);
    EXPECT_EQ(Err().Source, "Trevast");
    EXPECT_EQ(Err().Description, "Invalid application object");
    // Raising with a number alone must also replace the texts left by the previous error, so the
    // old description may not show through.
    EXPECT_THROW(Err().Raise(err::Overflow), VbError);
    EXPECT_EQ(Err().Description, "Overflow");
    Err().Erl = 12;
    Err().Clear();
    EXPECT_EQ(Err().Number(), 0);
    EXPECT_EQ(Err().Description, "");
    EXPECT_EQ(Err().Erl, 0);
}

// The new thread records 9 in its own Err. It is joined before the check, so the 0 read here is
// seen after the other thread has failed.
TEST(VbError, ErrBelongsToItsThread) {
    Err().Clear();
    std::thread([] { resumeNext([] { raise(err::Subscript); }); EXPECT_EQ(Err().Number(), 9); }).join();
    EXPECT_EQ(Err().Number(), 0);
}

TEST(VbError, ResumeNextRecordsEachFailureAndGoesOn) {
    Err().Clear();
    int ran = 0;
    EXPECT_TRUE(resumeNext([&] { ++ran; }));
    EXPECT_EQ(Err().Number(), 0);
    // The raise leaves the statement before its increment, which is why ran ends at 2 after three
    // statements.
    EXPECT_FALSE(resumeNext([&] { raise(err::TypeMismatch); ++ran; }));
    EXPECT_EQ(Err().Number(), 13);
    // A statement that runs through leaves the last error, as the language does.
    EXPECT_TRUE(resumeNext([&] { ++ran; }));
    EXPECT_EQ(Err().Number(), 13);
    EXPECT_EQ(ran, 2);
    // Late-bound calls' failures come with the run time's numbers.
    EXPECT_FALSE(resumeNext([] { throw com::ComError(com::DISP_E_UNKNOWNNAME, "x", "Unknown name."); }));
    EXPECT_EQ(Err().Number(), err::MemberNotFound);
    // The run-time number sits in the low 16 bits: 0x800A0009 gives 9. The source of the ComError
    // is carried over too.
    EXPECT_FALSE(resumeNext([] { throw com::ComError(com::make_hresult(0x800A0009u), "y", "Subscript out of range"); }));
    EXPECT_EQ(Err().Number(), 9);
    EXPECT_EQ(Err().Source, "y");
    // Anything else is no run-time error and passes through.
    EXPECT_THROW(resumeNext([] { throw std::logic_error("bug"); }), std::logic_error);
}

TEST(VbError, DatabaseErrorsAreRunTimeErrorsWithTheirNumbers) {
    Err().Clear();
    // ORBEL_HOME has to be set before this runs, since getenv gives a null pointer for a missing
    // variable and a path cannot be built from that.
    EXPECT_FALSE(resumeNext([] {
        dao::Engine::instance().open((std::filesystem::path(std::getenv("ORBEL_HOME")) / "none.mdb").string());
    }));
    EXPECT_EQ(Err().Number(), dao::err::FileNotFound);
    EXPECT_NE(Err().Description.find("none.mdb"), std::string::npos);
    dao::Error e = dao::make_error(dao::err::NoCurrentRecord);
    // A database error can be used as a VbError with its number, text and source intact, so code
    // that handles run-time errors needs no separate case for it.
    const VbError& asRunTime = e;
    EXPECT_EQ(asRunTime.number(), 3021);
    EXPECT_EQ(asRunTime.description(), "No current record.");
    EXPECT_EQ(asRunTime.source(), "DAO.Database");
}

}  // namespace
}  // namespace platform::vb
