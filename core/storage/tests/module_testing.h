// The test modules that the storage tests load: the image module listed under "Image", and
// the import filter module, with its record of calls and its filters registered by name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/exchange/MODMAN.h"
#include "core/exchange/tests/imptest_module.h"
#include "core/view/COREAPP.h"
#include "core/view/tests/image_module.h"
#include "platform/com/loader.h"
#include "platform/registry/registry.h"
#include "platform/sys/library.h"

namespace stgtest {

// The test image module loaded, registered and listed under "Image" (by the class given)
// for as long as the object lives.
class ImageModule {
public:
    explicit ImageModule(const CLSID& clsid = image_test::CLSID_TestImage) {
        EXPECT_TRUE(m_Module.Open(IMAGE_TEST_MODULE)) << m_Module.error();
        GetModuleManager()->AddModule("Image", 1, "TESTIMAGE", 0, "TESTIMAGE", clsid);
    }
    ~ImageModule() { GetModuleManager()->RemoveAll(); }
    ImageModule(const ImageModule&) = delete;
    ImageModule& operator=(const ImageModule&) = delete;
    image_test::Log& Log() { return m_Module.log(); }

private:
    image_test::LoadedModule m_Module;
};

// The import filter module's record of calls; loads the module.
inline imptest::Log& ModuleLog() {
    platform::sys::NativeLibrary* module = platform::com::ModuleLoader::load(IMPTEST_MODULE);
    EXPECT_NE(module, nullptr);
    return *module->function<imptest::LogFunction>("imptest_log")();
}

// An import module record named `name`, served by the filter class of the module, for the
// file formats given.
inline void RegisterFilter(const std::string& name, int classIndex, const char* formats) {
    using platform::registry::HKEY_CLASSES_ROOT;
    using platform::registry::HKEY_LOCAL_MACHINE;
    using platform::registry::Key;
    const std::string clsid = imptest::ClassID(classIndex).to_string();
    auto server = Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32");
    ASSERT_TRUE(server);
    ASSERT_TRUE(server->setString("", IMPTEST_MODULE));
    auto key = Key::create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules\\" + name + "\\" + name + "\\FileFormats");
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->setString("", formats));
    GetModuleManager()->AddModule("Import", GetModuleManager()->GetCount() + 1, name, 0, name,
                                  imptest::ClassID(classIndex));
}

}  // namespace stgtest
