// The DATUMSHIFT module through its registration, as a client reaches it: CTransform by its
// ProgIDs, late-bound, over a configuration file beside a copy of the module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "modules/DATUMSHIFT/CTRANSFORM.h"
#include "modules/DATUMSHIFT/DATUM.h"
#include "modules/DATUMSHIFT/tests/client_testing.h"
#include "modules/structread/tests/structread_testing.h"
#include "platform/com/late.h"
#include "platform/com/loader.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "platform/sys/faults.h"
#include "platform/testing/testing.h"

using namespace platform::com;
using datumshift::IID_ICTransform;
using datumshift::IID_IDCTransform;
using platform::registry::HKEY_CLASSES_ROOT;
using platform::registry::HKEY_LOCAL_MACHINE;
using platform::registry::Key;
namespace fs = std::filesystem;

namespace {

// Compared as text with what registration writes, so the braces and the upper case are part of the
// value.
constexpr const char* kClass = "{B4B92257-45D3-6DBA-1CE7-A957D142D494}";
constexpr const char* kLibrary = "{D0922560-B0E4-6C11-CF3F-E3061897DC4C}";

// Written to disk and compared byte for byte after each kind of save, so the line ends and spaces
// matter. Angles are radians: a central latitude of 0.8552113334772214 is 49 degrees. GPSTOGRID
// runs SHIFT before GRID, since SHIFT ends on the AIRY ellipsoid that GRID starts from. SHIFT
// leaves out rotations and scale, which a save writes out as 0.000.
constexpr const char* kConfig =
    "BEGIN GRID TRANSFORM ELLIPSOIDTOCARTESIAN\r\n"
    "    ELLIPSOID = \"AIRY\"\r\n"
    "    BEGIN PROJECTION \"TRANSVERSEMERCATOR\"\r\n"
    "        CENTRALLATITUDE = 0.8552113334772214\r\n"
    "        CENTRALMERIDIAN = -0.03490658503988659\r\n"
    "        SCALEFACTOR = 0.9996012717\r\n"
    "        FALSENORTHING = -100000\r\n"
    "        FALSEEASTING = 400000\r\n"
    "    END\r\n"
    "END\r\n"
    "BEGIN SHIFT TRANSFORM ELLIPSOIDTOELLIPSOID\r\n"
    "    IMPROVED = 0\r\n"
    "    OLDELLIPSOID = \"GRS80\"\r\n"
    "    DeltaX = -446.448\r\n"
    "    DeltaY = 125.157\r\n"
    "    DeltaZ = -542.060\r\n"
    "    NEWELLIPSOID = \"AIRY\"\r\n"
    "END\r\n"
    "BEGIN GPSTOGRID TRANSFORM CHAIN\r\n"
    "    TRANSFORM = \"SHIFT\"\r\n"
    "    TRANSFORM = \"GRID\"\r\n"
    "END\r\n";

Variant Text(std::u16string_view text) { return Variant(text); }

// Binary mode keeps each \r\n as it stands in the file. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys and values below a key, one line each, the module's path shown as <module>.
void ListKey(const Key& key, const std::string& path, const std::string& module, std::set<std::string>& out) {
    // Holds the bare path until a default value turns up, so a key without one still leaves a
    // line, as Programmable does.
    std::string line = path;
    for (const std::string& name : key.valueNames()) {
        std::string text = key.getString(name).value_or("?");
        // Only an exact match is replaced, so the caller must pass the module's path in the
        // spelling that registration stored.
        if (text == module) text = "<module>";
        // The empty name is the key's default value. It shares the line of the key itself, while a
        // named value gets a line of its own.
        if (name.empty())
            line = path + " = '" + text + "'";
        else
            out.insert(path + " : " + name + " = '" + text + "'");
    }
    out.insert(line);
    for (const std::string& sub : key.subkeys()) ListKey(*key.openSub(sub), path + "\\" + sub, module, out);
}

// SetUp runs before each test, so a test may save to, delete or unregister what it was given
// without touching the next one.
class CTransformModule : public datumshift_testing::ClientModule {
protected:
    void SetUp() override { Install(kConfig); }
    // A root that does not exist gives an empty set rather than a failure. The checks after
    // unregistration rely on that.
    std::set<std::string> Keys(const char* root) const {
        std::set<std::string> out;
        if (auto key = Key::open(HKEY_LOCAL_MACHINE, root)) ListKey(*key, root, fs::weakly_canonical(module_), out);
        return out;
    }
};

}  // namespace

TEST_F(CTransformModule, RegistrationKeys) {
    const std::string c = std::string("SOFTWARE\\Classes\\CLSID\\") + kClass;
    // CTransform.2 is a sibling of CTransform, not a subkey, so three separate listings are merged
    // before the comparison.
    std::set<std::string> found = Keys(c.c_str());
    for (const char* name : {"SOFTWARE\\Classes\\CTransform", "SOFTWARE\\Classes\\CTransform.2"}) {
        auto more = Keys(name);
        found.insert(more.begin(), more.end());
    }
    const std::string p = "SOFTWARE\\Classes\\CTransform";
    // The sets must be equal, so a key or value too many fails just as a missing one does.
    EXPECT_THAT(found, ::testing::ContainerEq(std::set<std::string>{
                           p + ".2 = 'DATUMSHIFT Class'",
                           p + ".2\\CLSID = '" + kClass + "'",
                           p + " = 'DATUMSHIFT Class'",
                           p + "\\CLSID = '" + kClass + "'",
                           p + "\\CurVer = 'CTransform.2'",
                           c + " = 'DATUMSHIFT Class'",
                           c + "\\ProgID = 'CTransform.2'",
                           c + "\\VersionIndependentProgID = 'CTransform'",
                           c + "\\Programmable",
                           c + "\\InprocServer32 = '<module>'",
                           c + "\\InprocServer32 : ThreadingModel = 'Apartment'",
                           c + "\\TypeLib = '" + kLibrary + "'",
                       }));
    // A set is walked in sorted order, and the bare path sorts before the longer line that begins
    // with it. That bare line also shows the key has no default value.
    EXPECT_THAT(Keys("SOFTWARE\\Orbel\\Modules\\DATUMSHIFT"),
                ::testing::ElementsAre("SOFTWARE\\Orbel\\Modules\\DATUMSHIFT",
                                       std::string("SOFTWARE\\Orbel\\Modules\\DATUMSHIFT : CTransform = '") + kClass +
                                           "'"));
    // Looks for the one line instead of the whole listing, so other entries in this category do
    // not matter.
    EXPECT_TRUE(Keys("SOFTWARE\\Orbel\\Categories\\Library")
                    .count(std::string("SOFTWARE\\Orbel\\Categories\\Library : CTransform = '") + kClass + "'"));
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, std::string("TypeLib\\") + kLibrary + "\\2.0"));
    EXPECT_EQ(Key::open(HKEY_CLASSES_ROOT, std::string("TypeLib\\") + kLibrary + "\\2.0")->getString(""),
              "Orbel GPS Library");
    EXPECT_TRUE(Key::exists(HKEY_CLASSES_ROOT, "Interface\\{6E1F3A92-7C4D-4B8E-9A15-3D27C8F04B61}"));

    // Unregistration takes the class away and leaves the product's keys.
    ASSERT_EQ(Entry(module_.string(), "DllUnregisterServer"), S_OK);
    EXPECT_TRUE(Keys(c.c_str()).empty());
    EXPECT_TRUE(Key::exists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orbel\\Modules"));
    // The count is 0 whether the value alone went or the whole key, because Keys gives an empty
    // set for a key that is gone.
    EXPECT_FALSE(Keys("SOFTWARE\\Orbel\\Modules\\DATUMSHIFT").count(
        std::string("SOFTWARE\\Orbel\\Modules\\DATUMSHIFT : CTransform = '") + kClass + "'"));
}

TEST_F(CTransformModule, FacesAndDispatchIds) {
    // The versioned and the version-independent ProgID must lead to objects with the same
    // interfaces and the same ids.
    for (const char* progid : {"CTransform.2", "CTransform"}) {
        Ptr<IUnknown> object;
        ASSERT_EQ(Runtime::create_by_progid(progid, nullptr, IID_IUnknown, object.put_void()), S_OK) << progid;
        // Compares raw addresses: asking for ICTransform must give the very pointer that IUnknown
        // has, not merely some interface of the same object.
        EXPECT_EQ(static_cast<void*>(Ptr<IUnknown>::query(object.get(), IID_ICTransform).get()),
                  static_cast<void*>(object.get()));
        EXPECT_TRUE(Ptr<IUnknown>::query(object.get(), IID_IDCTransform));
        Late t(Ptr<IDispatch>::query(object.get(), IID_IDispatch));
        // The ids follow the order of the list, from Do = 1 to ConfigFilename = 5. Clients may
        // hold such ids as numbers, so a new member must not shift them.
        int id = 1;
        for (const char* name : {"Do", "Open", "SaveAs", "Calibrate", "ConfigFilename"})
            EXPECT_EQ(t.id_of(name), id++) << name;
    }
    // The position object answers its own interface and nothing creatable.
    Late position(Create().call("Do", {Variant(1.5), Variant(-2.5)}));
    EXPECT_TRUE(Ptr<IUnknown>::query(position.object(), datumshift::IID_IDMPTPosition));
    EXPECT_EQ(position.id_of("X"), 1);
    EXPECT_EQ(position.id_of("Y"), 2);
    // No transform is open, so Do handed back its input and Y is still -2.5 after X is
    // overwritten.
    position.put("X", Variant(7.0));
    EXPECT_EQ(position.get("X").dblVal, 7.0);
    EXPECT_EQ(position.get("Y").dblVal, -2.5);
}

TEST_F(CTransformModule, TheDualInterfaceIdIsOursAlone) {
    // Every source of the tree that spells our identifier's first word, in either form.
    int holders = 0;
    for (auto it = fs::recursive_directory_iterator(ORBEL_SOURCE_DIR); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        // rfind with position 0 is a prefix test, so build and build-debug are both passed over.
        // Without disable_recursion_pending, continue would skip the directory's own entry but
        // still walk its contents.
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name == ".git" || name == "testdata")) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".txt" && ext != ".md")) continue;
        std::string body = ReadAll(it->path());
        // Upper-casing lets one search find the hex digits in either case. The cast to unsigned
        // char is needed because toupper is undefined for negative values other than EOF.
        for (char& ch : body) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Eight digits are enough to catch both the braced text and an initialiser that begins
        // with 0x6E1F3A92.
        if (body.find("6E1F3A92") != std::string::npos) {
            ++holders;
            EXPECT_TRUE(name == "CTRANSFORM.h" || name == "ctransform_test.cpp") << it->path();
        }
    }
    // The two holders are the header and this test itself, which spells the identifier too. A
    // second file under one of the accepted names passes the name check but is caught here.
    EXPECT_EQ(holders, 2);
    EXPECT_NE(IID_IDCTransform, IID_ICTransform);
}

TEST_F(CTransformModule, OpenDoAndTheConfigurationFile) {
    auto& prompter = platform::testing::scriptedPrompter();
    Late t = Create("CTransform.2");
    // A null BSTR stands for an empty string, so it is accepted as one and not passed to
    // bstr_view.
    EXPECT_EQ(t.get("ConfigFilename").bstrVal ? bstr_view(t.get("ConfigFilename").bstrVal) : u"", u"");
    // Without a transform the input comes back.
    EXPECT_EQ(Do(t, 0.9, -0.03), std::make_pair(0.9, -0.03));

    // The block is called GPSTOGRID, so this also shows that names are looked up without regard to
    // case.
    Variant opened = t.call("Open", {Text(u"gpstogrid")});
    EXPECT_EQ(opened.vt, VT_BOOL);
    // True in a VT_BOOL variant is -1, all bits set, not 1.
    EXPECT_EQ(opened.boolVal, -1);
    EXPECT_EQ(bstr_to_utf8(t.get("ConfigFilename").bstrVal), fs::weakly_canonical(config_).string());
    auto grid = Do(t, 0.9, -0.03);
    // The limits are wide on purpose. The longitude lies about 0.0049 radians east of the central
    // meridian, some 19 km at this latitude, so the easting falls near 419000. Input handed back
    // unchanged would be 0.9.
    EXPECT_GT(grid.first, 300000);
    EXPECT_LT(grid.first, 500000);

    // A name not in the file: the message, false, and no transform left.
    prompter.expect(platform::ui::IDOK);
    Variant missing = t.call("Open", {Text(u"NOWHERE")});
    EXPECT_EQ(missing.boolVal, 0);
    EXPECT_EQ(prompter.boxes().back().text, "The transform NOWHERE could not be created.");
    EXPECT_EQ(prompter.boxes().back().caption, "DATUMSHIFT");
    // GPSTOGRID was open until the failed call. Getting the input back shows that the failure
    // dropped it instead of keeping the earlier transform.
    EXPECT_EQ(Do(t, 0.9, -0.03), std::make_pair(0.9, -0.03));
    for (const char* member : {"SaveAs", "Calibrate"}) {
        // The answer has to be queued before the call that shows the box, once for each member.
        prompter.expect(platform::ui::IDOK);
        if (std::string(member) == "SaveAs")
            t.call("SaveAs", {Text(u"X")});
        else
            t.call("Calibrate", {Variant(1.0), Variant(2.0), Variant(3.0), Variant(4.0), Variant(5.0), Variant(6.0)});
        EXPECT_EQ(prompter.boxes().back().text, "No valid transform is currently selected") << member;
    }
    // Neither the failed Open nor the SaveAs without a transform may have written anything.
    EXPECT_EQ(ReadAll(config_), kConfig);
}

TEST_F(CTransformModule, ACalibratedChainIsSavedAndOpensAgainCalibrated) {
    const double lat = 0.9, lon = -0.03;
    // The uncalibrated easting is near 419000, more than 12 km from this target, so the later
    // checks cannot pass unless calibration really moved the result.
    const double east = 432100.5, north = 321234.25;
    Late t = Create();
    ASSERT_EQ(t.call("Open", {Text(u"GPSTOGRID")}).boolVal, -1);
    // input3 and output3 play no part.
    Late other = Create();
    other.call("Open", {Text(u"GPSTOGRID")});
    // The arguments are three inputs, then three outputs. The second object differs only in the
    // third of each, 1e6 and -7, and must still give exactly equal results.
    t.call("Calibrate", {Variant(lat), Variant(lon), Variant(0.0), Variant(east), Variant(north), Variant(0.0)});
    other.call("Calibrate", {Variant(lat), Variant(lon), Variant(1e6), Variant(east), Variant(north), Variant(-7.0)});
    auto fitted = Do(t, lat, lon);
    EXPECT_EQ(fitted, Do(other, lat, lon));
    EXPECT_NEAR(fitted.first, east, 0.01);
    EXPECT_NEAR(fitted.second, north, 0.01);

    t.call("SaveAs", {Text(u"FITTED")});
    const std::string saved = ReadAll(config_);
    // A save appends, so the old text must stay in front untouched. The tail is cut off by length
    // and would mean nothing if this did not hold.
    ASSERT_EQ(saved.substr(0, std::string(kConfig).size()), kConfig);
    const std::string tail = saved.substr(std::string(kConfig).size());
    // Group 1 is the shift's new name, groups 2 to 4 are its deltas and group 5 is the chain's
    // first member. The shift's block comes before the chain that names it. regex_match has to
    // cover the whole tail, so nothing else may have been appended.
    const std::regex shape(
        "BEGIN (GRS80AIRY_[0-9M_]+) TRANSFORM ELLIPSOIDTOELLIPSOID\r\n"
        "    IMPROVED = 1\r\n"
        "    OLDELLIPSOID = \"GRS80\"\r\n"
        "    DeltaX = (-?[0-9]+\\.[0-9]{3})\r\n"
        "    DeltaY = (-?[0-9]+\\.[0-9]{3})\r\n"
        "    DeltaZ = (-?[0-9]+\\.[0-9]{3})\r\n"
        "    RotateX = 0\\.000\r\n"
        "    RotateY = 0\\.000\r\n"
        "    RotateZ = 0\\.000\r\n"
        "    Scale = 0\\.000\r\n"
        "    NEWELLIPSOID = \"AIRY\"\r\n"
        "END\r\n"
        "\r\n"
        "BEGIN FITTED TRANSFORM CHAIN\r\n"
        "    TRANSFORM = \"([^\"]+)\"\r\n"
        "    TRANSFORM = \"GRID\"\r\n"
        "END\r\n"
        "\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(tail, m, shape)) << tail;
    // The chain must name the new block. Had it kept SHIFT, opening it again would load the
    // uncalibrated deltas.
    EXPECT_EQ(m[5].str(), m[1].str());
    // The name is rebuilt from the rounded deltas in the block, so the two must agree to three
    // decimals. A delta of -111.250, for example, appears in the name as M111_250.
    EXPECT_EQ(m[1].str(), "GRS80AIRY_" + datumshift::NameNumber(std::stod(m[2].str())) +
                              datumshift::NameNumber(std::stod(m[3].str())) +
                              datumshift::NameNumber(std::stod(m[4].str())));

    // Opened again, the saved chain gives the calibrated values (to the three decimals kept).
    Late again = Create();
    ASSERT_EQ(again.call("Open", {Text(u"FITTED")}).boolVal, -1);
    auto reopened = Do(again, lat, lon);
    // Rounding moves each delta by at most 0.0005 m, together under 0.9 mm, so 2 mm leaves room
    // for the projection.
    EXPECT_NEAR(reopened.first, fitted.first, 2e-3);
    EXPECT_NEAR(reopened.second, fitted.second, 2e-3);
    // A new object has nothing open and returns its input, so the calibrated result comes from the
    // file and not from state shared between objects.
    EXPECT_NE(Do(Create(), lat, lon), reopened);
}

TEST_F(CTransformModule, ASaveToAFileThatTakesNoWritesFails) {
    auto& prompter = platform::testing::scriptedPrompter();
    Late t = Create();
    ASSERT_EQ(t.call("Open", {Text(u"SHIFT")}).boolVal, -1);
    {
        // The faults last only for this block. They must be gone before the saves further down,
        // which need a writable file.
        platform::sys::FaultPlan plan;
        // Given in canonical form, the same spelling that ConfigFilename reports for the open
        // file.
        plan.readOnly = {fs::weakly_canonical(config_).string()};
        platform::sys::ScopedFaults faults(plan);
        prompter.expect(platform::ui::IDOK);
        EXPECT_EQ(failure_of([&] { t.call("SaveAs", {Text(u"KEPT")}); }), E_FAIL);
        EXPECT_EQ(prompter.boxes().back().text, "File could not be opened ");
        EXPECT_EQ(prompter.boxes().back().style(), 48u);
    }
    EXPECT_EQ(ReadAll(config_), kConfig);
    // Gone, the file is not made again.
    fs::remove(config_);
    // A save needs an existing file: it reports the failure and leaves the directory without one.
    prompter.expect(platform::ui::IDOK);
    EXPECT_EQ(failure_of([&] { t.call("SaveAs", {Text(u"KEPT")}); }), E_FAIL);
    EXPECT_FALSE(fs::exists(config_));
    // A plain shift writes its own block under the name.
    std::ofstream(config_, std::ios::binary) << kConfig;
    // The object still holds SHIFT after two failed saves, so this one succeeds without another
    // Open.
    t.call("SaveAs", {Text(u"KEPT")});
    // The source block had no rotation or scale lines, yet the saved one has all four as 0.000.
    // Apart from the name and those lines it repeats SHIFT, and IMPROVED stays 0 because nothing
    // was calibrated.
    EXPECT_EQ(ReadAll(config_), std::string(kConfig) +
                                    "BEGIN KEPT TRANSFORM ELLIPSOIDTOELLIPSOID\r\n"
                                    "    IMPROVED = 0\r\n"
                                    "    OLDELLIPSOID = \"GRS80\"\r\n"
                                    "    DeltaX = -446.448\r\n"
                                    "    DeltaY = 125.157\r\n"
                                    "    DeltaZ = -542.060\r\n"
                                    "    RotateX = 0.000\r\n"
                                    "    RotateY = 0.000\r\n"
                                    "    RotateZ = 0.000\r\n"
                                    "    Scale = 0.000\r\n"
                                    "    NEWELLIPSOID = \"AIRY\"\r\n"
                                    "END\r\n"
                                    "\r\n");
}
