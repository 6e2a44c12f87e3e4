/*
 * Checks how clsModuleManager orders and finds records, and how a clsModule gets, keeps and lets
 * go of its class factory. The ordering tests add records by hand and walk them by passing each
 * one found back to FindModule. The factory tests open the image test module and read its request
 * count and lock count, so that a factory kept or released shows up as a number.
 */
#include "core/exchange/MODMAN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/view/COREAPP.h"
#include "core/view/IMAGEIO.h"
#include "core/view/tests/image_module.h"

using image_test::CLSID_TestBlank;
using image_test::CLSID_TestImage;

namespace {

std::vector<std::string> Walk(const clsModuleManager& manager, const char* category) {
    std::vector<std::string> names;
    clsModule* module = nullptr;
    while (manager.FindModule(category, &module)) names.push_back(module->GetModuleName());
    // A search that runs out must set the pointer back to null, which is also the value that
    // starts a new walk.
    EXPECT_EQ(module, nullptr);
    return names;
}

}  // namespace

TEST(ModuleManager, RecordsAreOrderedByCategoryIgnoringCaseThenSequence) {
    clsModuleManager manager;
    manager.AddModule("Import", 2, "IMP2", 0, "IMP2", CLSID_TestBlank);
    manager.AddModule("image", 1, "IMG1", 0, "IMG1", CLSID_TestBlank);
    manager.AddModule("IMPORT", 1, "IMP1", 0, "IMP1", CLSID_TestBlank);
    manager.AddModule("Export", 7, "EXP7", 0, "EXP7", CLSID_TestBlank);
    manager.AddModule("import", 2, "IMP2B", 0, "IMP2B", CLSID_TestBlank);  // after the earlier 2

    // Categories come out as export, image, import, with the three spellings of import forming one
    // run. Within it the sequence decides, and the two records numbered 2 keep the order in which
    // they were added.
    EXPECT_EQ(manager.GetModuleListText(), "EXP7;IMG1;IMP1;IMP2;IMP2B;");
    struct Case {
        const char* category;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"import", {"IMP1", "IMP2", "IMP2B"}},
        {"IMAGE", {"IMG1"}},
        {"Renderer", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Walk(manager, c.category), c.names) << c.category;

    // Given a record, the search goes on after it, even when it is of another category.
    clsModule* module = manager.GetModule(0);  // EXP7
    ASSERT_TRUE(manager.FindModule("Import", &module));
    EXPECT_EQ(module->GetModuleName(), "IMP1");
    // Positions count in sorted order: this record was added first but stands fourth.
    module = manager.GetModule(3);  // IMP2
    ASSERT_TRUE(manager.FindModule("Import", &module));
    EXPECT_EQ(module->GetModuleName(), "IMP2B");

    EXPECT_EQ(clsModuleManager().GetModuleListText(), "");
}

TEST(ModuleManager, TheApplicationOwnsOne) {
    ASSERT_NE(GetModuleManager(), nullptr);
    EXPECT_EQ(GetModuleManager(), GetCoreApp()->GetModuleManager());
}

TEST(Module, ReleasingFlagGetsAFreshFactoryForEachObject) {
    image_test::LoadedModule loaded;
    ASSERT_TRUE(loaded.Open(IMAGE_TEST_MODULE)) << loaded.error();
    image_test::Log& log = loaded.log();

    struct Case {
        std::int32_t flags;
        std::int32_t requests;  // class objects asked for by three objects
        bool held;
        long locks;
    };
    // Without flags three objects share one factory, so there is 1 request and 1 lock left. With
    // the releasing flag each object costs a request and no lock remains; MODULE_FLAG_F behaves
    // like no flag here.
    const Case cases[] = {{0, 1, true, 1}, {MODULE_RELEASE_FACTORY, 3, false, 0}, {MODULE_FLAG_F, 1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        {
            clsModule module("Image", 1, "TESTIMAGE", c.flags, "TESTIMAGE", CLSID_TestImage);
            // The log runs on across the cases, so requests are counted as a difference.
            const std::int32_t before = log.classObjectRequests;
            for (int i = 0; i < 3; ++i) {
                IImageModule* object = nullptr;
                ASSERT_EQ(module.CreateInstance(IID_IImageModule, reinterpret_cast<void**>(&object)), S_OK);
                ASSERT_NE(object, nullptr);
                object->Release();
            }
            EXPECT_EQ(log.classObjectRequests - before, c.requests);
            EXPECT_EQ(module.GetHeldFactory() != nullptr, c.held);
            // The three objects are already released, so a lock that remains belongs to the held
            // factory.
            EXPECT_EQ(loaded.locks(), c.locks);
            // A held factory is not asked for again.
            EXPECT_EQ(module.GetClassFactory(), false == c.held);
            // A factory fetched directly stays held even with the releasing flag, until the record
            // is destroyed.
            if (!c.held) {
                EXPECT_EQ(loaded.locks(), 1);
            }
        }
        // The record lets its factory go.
        EXPECT_EQ(loaded.locks(), 0);
    }
}

TEST(Module, CreationFailuresAreAnswered) {
    image_test::LoadedModule loaded;
    ASSERT_TRUE(loaded.Open(IMAGE_TEST_MODULE)) << loaded.error();
    // Starts as non-null, so the null found after the first failure shows that CreateInstance
    // cleared it.
    void* object = reinterpret_cast<void*>(1);

    // A class the store does not know has no factory.
    clsModule unknown("Image", 1, "NONE", 0, "NONE", CLSID{0x12345678, 0, 0, {}});
    EXPECT_EQ(unknown.CreateInstance(IID_IUnknown, &object), E_FAIL);
    EXPECT_EQ(object, nullptr);
    EXPECT_FALSE(unknown.GetClassFactory());

    // The factory's own answer passes through.
    clsModule blank("Image", 1, "BLANK", MODULE_RELEASE_FACTORY, "BLANK", CLSID_TestBlank);
    EXPECT_EQ(blank.CreateInstance(IID_IImageModule, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The releasing flag lets the factory go after a failed creation too.
    EXPECT_EQ(loaded.locks(), 0);
}
