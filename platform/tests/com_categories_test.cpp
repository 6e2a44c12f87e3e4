// Component categories and user type names over the registry store.
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/categories.h"
#include "platform/registry/registry.h"

using namespace platform::com;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;

namespace {

GUID G(const char* text) { return *GUID::parse(text); }

const GUID kCatA = G("{40FC6ED4-2438-11CF-A3DB-080036F12502}");
const GUID kCatB = G("{40FC6ED5-2438-11CF-A3DB-080036F12502}");
const GUID kCatC = G("{40FC6ED6-2438-11CF-A3DB-080036F12502}");
const CLSID kFirst = G("{11111111-0000-0000-0000-000000000001}");
const CLSID kSecond = G("{22222222-0000-0000-0000-000000000002}");
const CLSID kThird = G("{33333333-0000-0000-0000-000000000003}");

TEST(ComCategories, DescriptionsByLocaleAndCategoryList) {
    ASSERT_EQ(S_OK, Categories::register_category(kCatA, 0x409, "Import filters"));
    ASSERT_EQ(S_OK, Categories::register_category(kCatA, 0x407, "Importfilter"));
    ASSERT_EQ(S_OK, Categories::register_category(kCatB, 0x407, "Nur deutsch"));
    EXPECT_EQ("Import filters", Categories::description(kCatA));
    EXPECT_EQ("Importfilter", Categories::description(kCatA, 0x407));
    EXPECT_EQ("Nur deutsch", Categories::description(kCatB));  // any locale it has
    EXPECT_FALSE(Categories::description(kCatC));
    // Where the category manager keeps them.
    EXPECT_EQ("Import filters",
              Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\Component Categories\\" + kCatA.to_string())
                  ->getString("409"));
    EXPECT_EQ((std::vector<GUID>{kCatA, kCatB}), Categories::categories());
    EXPECT_EQ(S_OK, Categories::unregister_category(kCatA));
    EXPECT_EQ(S_OK, Categories::unregister_category(kCatA));  // gone already: nothing to do
    EXPECT_EQ((std::vector<GUID>{kCatB}), Categories::categories());
}

TEST(ComCategories, ClassesImplementingHonourWhatTheyRequire) {
    // Registered out of order: the answer follows the store's order of class names.
    ASSERT_EQ(S_OK, Categories::register_implemented(kThird, std::vector{kCatA}));
    ASSERT_EQ(S_OK, Categories::register_implemented(kFirst, std::vector{kCatA, kCatB}));
    ASSERT_EQ(S_OK, Categories::register_implemented(kSecond, std::vector{kCatB}));
    ASSERT_EQ(S_OK, Categories::register_required(kThird, std::vector{kCatC}));
    // A key that is no GUID under a class's list is not a category.
    ASSERT_TRUE(Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + kFirst.to_string() + "\\Implemented Categories\\junk"));

    EXPECT_EQ((std::vector<GUID>{kCatA, kCatB}), Categories::implemented(kFirst));
    EXPECT_EQ((std::vector<GUID>{kCatC}), Categories::required(kThird));
    EXPECT_EQ((std::vector<CLSID>{kFirst}), Categories::classes_implementing(kCatA));
    EXPECT_EQ((std::vector<CLSID>{kFirst, kThird}), Categories::classes_implementing(kCatA, std::vector{kCatC}));
    EXPECT_EQ((std::vector<CLSID>{kFirst, kSecond}), Categories::classes_implementing(kCatB));
    EXPECT_TRUE(Categories::classes_implementing(kCatC).empty());

    ASSERT_EQ(S_OK, Categories::unregister_implemented(kFirst, std::vector{kCatA}));
    EXPECT_EQ((std::vector<GUID>{kCatB}), Categories::implemented(kFirst));
    ASSERT_EQ(S_OK, Categories::unregister_required(kThird, std::vector{kCatC}));
    EXPECT_FALSE(Key::exists(HKEY_CLASSES_ROOT, "CLSID\\" + kThird.to_string() + "\\Required Categories"));
    EXPECT_EQ((std::vector<CLSID>{kThird}), Categories::classes_implementing(kCatA));
}

TEST(ComCategories, UserTypesOfThreeForms) {
    for (DWORD form = 1; form <= 3; ++form) EXPECT_FALSE(Categories::user_type(kFirst, form));
    ASSERT_EQ(S_OK, Categories::set_user_type(kFirst, USERCLASSTYPE_FULL, "Orbel Test Component"));
    ASSERT_EQ(S_OK, Categories::set_user_type(kFirst, USERCLASSTYPE_SHORT, "Test"));
    ASSERT_EQ(S_OK, Categories::set_user_type(kFirst, USERCLASSTYPE_APPNAME, "Orbel"));
    EXPECT_EQ(E_INVALIDARG, Categories::set_user_type(kFirst, 4, "x"));
    EXPECT_EQ(E_INVALIDARG, Categories::set_user_type(kFirst, 0, "x"));
    EXPECT_EQ("Orbel Test Component", Categories::user_type(kFirst, 1));
    EXPECT_EQ("Test", Categories::user_type(kFirst, 2));
    EXPECT_EQ("Orbel", Categories::user_type(kFirst, 3));
    EXPECT_FALSE(Categories::user_type(kFirst, 4));
    EXPECT_EQ("Test", Key::open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\" + kFirst.to_string() +
                                                         "\\AuxUserType\\2")->getString());
    // An empty name is no name.
    ASSERT_EQ(S_OK, Categories::set_user_type(kSecond, 1, ""));
    EXPECT_FALSE(Categories::user_type(kSecond, 1));
}

}  // namespace
