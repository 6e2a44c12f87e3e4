#include "barkit_testing.h"

#include <fstream>

#include <QImage>

#include "panelkit/FACES.h"
#include "platform/gdi/image_qt.h"
#include "platform/com/bstr.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/ole/picture.h"
#include "platform/testing/testing.h"
#include "platform/vb/convert.h"

namespace barkit::testing {

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace vb = platform::vb;

namespace {

ScriptedApp& appOf(forms::Object& o) { return static_cast<ScriptedApp&>(o); }

std::string argText(const VARIANT& v) {
    if (v.vt == com::VT_DISPATCH) return v.pdispVal ? "pic" : "nothing";
    return vb::CStr(v);
}

std::string callText(std::string_view name, forms::Args args) {
    std::string s = std::string(name) + "(";
    for (std::size_t i = 0; i < args.size(); ++i) s += (i ? "," : "") + argText(args[i]);
    return s + ")";
}

template <const char* Name>
Variant logged(forms::Object& o, forms::Args args) {
    appOf(o).log.push_back(callText(Name, args));
    return {};
}

template <const char* Name>
Variant value(forms::Object& o, forms::Args) {
    return appOf(o).values[Name];
}
template <const char* Name>
void setValue(forms::Object& o, forms::Args, const Variant& v) {
    appOf(o).values[Name] = v;
}

constexpr char kShapeInfo[] = "SetShapePictureInfo", kBroadcast[] = "Broadcast", kValue[] = "aValue",
               kString[] = "aString", kFlag[] = "aCmdFlag";

}  // namespace

Variant testPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFF00FF);
    gdi::Dib dib;
    gdi::imageToDib(image, 24, dib);
    com::PICTDESC desc;
    desc.picType = com::PICTYPE_BITMAP;
    desc.bmp.hbitmap = gdi::CreateDIBitmap(dib, false);
    com::IDispatch* picture = nullptr;
    com::OleCreatePictureIndirect(&desc, com::IID_IPictureDisp, 1, reinterpret_cast<void**>(&picture));
    return Variant::adopt(picture);
}

const forms::MemberMap& ScriptedApp::members() const {
    static const forms::MemberMap map(&forms::Object::classMembers(), {
        {"MsgBoxSub", nullptr, nullptr, [](forms::Object& o, forms::Args a) {
             auto& app = appOf(o);
             app.log.push_back(callText("MsgBoxSub", a));
             app.messages.push_back(vb::CStr(forms::argument(a, 0)));
             app.styles.push_back(vb::CInt(forms::argument(a, 1)));
             return Variant();
         }},
        {kShapeInfo, nullptr, nullptr, [](forms::Object& o, forms::Args a) {
             // The next picture takes the size asked for.
             appOf(o).pictureWidth = vb::CInt(forms::argument(a, 0));
             appOf(o).pictureHeight = vb::CInt(forms::argument(a, 1));
             return logged<kShapeInfo>(o, a);
         }},
        {kBroadcast, nullptr, nullptr, logged<kBroadcast>},
        {"MainView", nullptr, nullptr, nullptr, [](forms::Object& o, forms::Args) { return &o; }},
        {"tvxView", nullptr, nullptr, nullptr, [](forms::Object& o, forms::Args) { return &o; }},
        {"ShapePicture", [](forms::Object& o, forms::Args) {
             appOf(o).log.push_back("ShapePicture");
             return testPicture(appOf(o).pictureWidth, appOf(o).pictureHeight);
         }},
        {"GetBitmap", [](forms::Object& o, forms::Args) {
             appOf(o).log.push_back("GetBitmap");
             return testPicture(16, 15);
         }},
        {kValue, value<kValue>, setValue<kValue>},
        {kString, value<kString>, setValue<kString>},
        {kFlag, value<kFlag>, setValue<kFlag>},
    });
    return map;
}

std::vector<std::string> RecordingFace::callsTo(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.starts_with(prefix)) out.push_back(c);
    return out;
}

HRESULT RecordingFace::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
    const HRESULT hr = target_->GetIDsOfNames(iid, names, count, lcid, ids);
    if (SUCCEEDED(hr) && count > 0) names_[ids[0]] = com::utf8_from_utf16(names[0]);
    return hr;
}

HRESULT RecordingFace::Invoke(DISPID id, REFIID iid, LCID lcid, platform::com::WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* exception, UINT* argError) {
    if (flags & com::DISPATCH_METHOD) {
        std::vector<Variant> args;
        for (UINT i = params ? params->cArgs : 0; i > 0; --i) args.emplace_back(params->rgvarg[i - 1]);
        calls.push_back(callText(names_[id], args));
    }
    return target_->Invoke(id, iid, lcid, flags, params, result, exception, argError);
}

void BarkitTest::SetUp() {
    ToolbarTest::SetUp();
    appFace = panelkit::formsObjectFace(app);
    std::filesystem::create_directories(home() / "bitmaps");
    context.configFile = (home() / "BARS.INI").string();
    context.bitmapsDir = (home() / "bitmaps").string() + "/";
    context.application = appFace.get();
    form = std::make_unique<formstest::frmBare>(module);
    bar = &make(*form, "bar");
    recorder = std::make_unique<RecordingFace>(bar->dispatch());
}

void BarkitTest::TearDown() {
    recorder.reset();
    bar = nullptr;
    form.reset();
    appFace = {};
    ToolbarTest::TearDown();
}

std::filesystem::path BarkitTest::home() const { return platform::testing::testHome(); }

void BarkitTest::writeConfig(const std::string& text) {
    std::ofstream(home() / "BARS.INI", std::ios::binary) << text;
}

void BarkitTest::writeBitmap(const std::string& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0x808080);
    gdi::Dib dib;
    gdi::imageToDib(image, 24, dib);
    gdi::writeBmpFile(home() / "bitmaps" / name, dib);
}

}  // namespace barkit::testing
