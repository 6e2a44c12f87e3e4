// Shared fixtures of the toolbar library's tests: a configuration file and bitmaps in the
// test's home, an application object answering by member name, and a bar face that
// records the calls made on it before the bar handles them.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panelkit/barkit/BARCONFIG.h"
#include "panelkit/tests/panelkit_testing.h"
#include "platform/com/dispatch.h"
#include "platform/forms/object.h"
#include "platform/testing/com_testing.h"

namespace barkit::testing {

using platform::com::Variant;
namespace forms = platform::forms;

// A bitmap picture of width x height pixels, owning its bitmap.
Variant testPicture(int width, int height);

// The host's application object (also its main view and map control): message boxes,
// pictures and broadcasts are logged; aValue, aString and aCmdFlag keep what is written.
class ScriptedApp final : public forms::Object {
public:
    std::string typeName() const override { return "ScriptedApp"; }
    std::vector<std::string> log;            // "Member(arg,arg)", in order
    std::vector<std::string> messages;       // MsgBoxSub prompts
    std::vector<std::int16_t> styles;        // and their styles
    std::map<std::string, Variant> values;   // aValue, aString, aCmdFlag
    int pictureWidth = 16, pictureHeight = 16;  // of ShapePicture, from SetShapePictureInfo

protected:
    const forms::MemberMap& members() const override;
};

// A face that logs the methods called through it ("Name(arg,arg)", pictures as "pic") and
// hands every call on to the face behind it.
class RecordingFace final : public platform::com::fakes::StackDispatch {
public:
    explicit RecordingFace(platform::com::Ptr<platform::com::IDispatch> target) : target_(std::move(target)) {}
    std::vector<std::string> calls;
    // The calls whose names start with prefix.
    std::vector<std::string> callsTo(std::string_view prefix) const;

    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, platform::com::WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

private:
    platform::com::Ptr<platform::com::IDispatch> target_;
    std::map<DISPID, std::string> names_;
};

// A bar on a test form, BARS.INI and the bitmap folder in the test's home, the scripted
// application, and the context that names them.
class BarkitTest : public panelkit::testing::ToolbarTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes BARS.INI whole.
    void writeConfig(const std::string& text);
    // A BMP of width x height pixels in the bitmap folder.
    void writeBitmap(const std::string& name, int width, int height);
    std::filesystem::path home() const;

    std::shared_ptr<ScriptedApp> app = std::make_shared<ScriptedApp>();
    platform::com::Ptr<platform::com::IDispatch> appFace;
    BuildContext context;
    std::unique_ptr<formstest::frmBare> form;
    panelkit::ObToolbar* bar = nullptr;
    std::unique_ptr<RecordingFace> recorder;  // over bar's face
};

}  // namespace barkit::testing
