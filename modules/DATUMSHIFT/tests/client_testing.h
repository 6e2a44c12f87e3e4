// CTransform as a client reaches it: a copy of the module in a folder of its own with its
// configuration file beside it, registered with the structured file reader, created by
// ProgID and called late-bound.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/testing/testing.h"

namespace datumshift_testing {

// An ELLIPSOIDTOCARTESIAN block with one projection section of the type and keys.
inline std::string ProjectionBlock(const std::string& name, const std::string& ellipsoid, const std::string& type,
                                   const std::string& keys) {
    return "BEGIN " + name + " TRANSFORM ELLIPSOIDTOCARTESIAN\n    ELLIPSOID = \"" + ellipsoid +
           "\"\n    BEGIN PROJECTION \"" + type + "\"\n" + keys + "    END\nEND\n";
}

class ClientModule : public ::testing::Test {
protected:
    // Installs the module with the configuration text; called from SetUp.
    void Install(const std::string& config) {
        folder_ = platform::testing::testHome() / "install";
        std::filesystem::create_directories(folder_);
        module_ = folder_ / "datumshift.so";
        std::filesystem::copy_file(DATUMSHIFT_MODULE, module_);
        config_ = folder_ / "transfrm.cfg";
        WriteConfig(config);
        ASSERT_EQ(Register(STRUCTREAD_MODULE), S_OK);
        ASSERT_EQ(Register(module_.string()), S_OK);
    }
    // The module reads the file afresh at every Open.
    void WriteConfig(const std::string& config) const { std::ofstream(config_, std::ios::binary) << config; }

    static HRESULT Entry(const std::string& file, const char* name) {
        std::string error;
        auto* library = platform::com::ModuleLoader::load(file, &error);
        if (!library) return E_FAIL;
        auto function = library->function<HRESULT (*)()>(name);
        return function ? function() : E_FAIL;
    }
    static HRESULT Register(const std::string& file) { return Entry(file, "DllRegisterServer"); }
    static platform::com::Late Create(const char* progid = "CTransform") {
        platform::com::Ptr<platform::com::IDispatch> object;
        EXPECT_EQ(platform::com::Runtime::create_by_progid(progid, nullptr, platform::com::IID_IDispatch,
                                                           object.put_void()),
                  S_OK)
            << progid;
        return platform::com::Late(object);
    }
    // Open's answer as a client sees it: true for the dual's −1.
    static bool Open(const platform::com::Late& t, const std::u16string& name) {
        return t.call("Open", {platform::com::Variant(std::u16string_view(name))}).boolVal != 0;
    }
    static std::pair<double, double> Do(const platform::com::Late& t, double a, double b) {
        platform::com::Late position(t.call("Do", {platform::com::Variant(a), platform::com::Variant(b)}));
        return {position.get("X").dblVal, position.get("Y").dblVal};
    }

    // Writes the file, opens the block in a new CTransform and checks that exactly these boxes
    // were shown (each answered OK); whether it opened goes to opened.
    platform::com::Late OpenWith(const std::string& config, const std::string& block,
                                 const std::vector<std::string>& boxes, bool* opened = nullptr) {
        WriteConfig(config);
        auto& prompter = platform::testing::scriptedPrompter();
        const std::size_t before = prompter.boxes().size();
        for (std::size_t i = 0; i < boxes.size(); ++i) prompter.expect(platform::ui::IDOK);
        platform::com::Late t = Create();
        std::u16string name(block.begin(), block.end());
        bool ok = Open(t, name);
        if (opened) *opened = ok;
        std::vector<std::string> shown;
        for (std::size_t i = before; i < prompter.boxes().size(); ++i) {
            shown.push_back(prompter.boxes()[i].text);
            EXPECT_EQ(prompter.boxes()[i].caption, "DATUMSHIFT");
        }
        EXPECT_EQ(shown, boxes);
        return t;
    }

    std::filesystem::path folder_, module_, config_;
};

}  // namespace datumshift_testing
