// The splash and About window: the banner, the working mode, the map engine control's version
// and a configurable name plate. Loading it first refuses a second copy of the program
// (clsInstanceGuard): the copy shows one message and ends. The About command shows it again
// with its OK button. Its public functions find a registered class's in-process server and
// read a file's version; they do not load the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace platform::forms {
class Module;
}

class frmSplash : public platform::forms::Form {
public:
    explicit frmSplash(platform::forms::Module& module);

    platform::forms::PictureBox& picBanner();
    platform::forms::Frame& Frame2();
    platform::forms::Label& Label5();
    platform::forms::Label& lblMode();
    platform::forms::Frame& Frame1();
    platform::forms::Label& Label8();
    platform::forms::Label& lblCore();
    platform::forms::Label& lblVersion();
    platform::forms::Label& NamePlate();
    platform::forms::CommandButton& cmdOK();
    platform::forms::LineShape& linRight();
    platform::forms::LineShape& linBottom();

    // The second copy's message, as the system box shows it before the main window exists.
    static constexpr const char* kAlreadyOpen = "Orbel GIS already open - unable to start another session";
    // [Splash] String1 when it is not set.
    static constexpr const char* kDefaultNamePlate = "Map data: see the data sources of this document";
    // The map engine control's class.
    static constexpr const char* kCoreClassID = "{3BF47D24-76BF-15A7-260C-2F9C687BA222}";
    // The banner: a bitmap among the program's own module resources.
    static constexpr const char* kProgramModule = "orbelgis";
    static constexpr unsigned kBannerBitmap = 101;

    // The map engine control's file: the in-process server of its class.
    static std::string GetCorePath();
    // The file the class registry names as the class's in-process server ("{...}"), or "".
    static std::string GetModuleLocationByGUID(std::string_view classID);
    // "a.b.c.d (D)" for a debug build, "a.b.c.d (R)" otherwise; "" for a file without a
    // version record.
    static std::string GetVersionString(std::string_view path);
    // "a.b.c.d" alone; "" for a file without a version record.
    static std::string GetFileVersion(std::string_view path);

protected:
    void createControls() override;
    void Form_Load() override;

private:
    void cmdOK_Click();
    void drawBanner();
    void applyNamePlate();
    void applyLargeFontLayout();

    struct Made {
        platform::forms::PictureBox* picBanner = nullptr;
        platform::forms::Frame* Frame2 = nullptr;
        platform::forms::Label* Label5 = nullptr;
        platform::forms::Label* lblMode = nullptr;
        platform::forms::Frame* Frame1 = nullptr;
        platform::forms::Label* Label8 = nullptr;
        platform::forms::Label* lblCore = nullptr;
        platform::forms::Label* lblVersion = nullptr;
        platform::forms::Label* NamePlate = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
        platform::forms::LineShape* linRight = nullptr;
        platform::forms::LineShape* linBottom = nullptr;
    } c_;
};
