// "Export SDR Log File": writes the total station's observations to a survey log file in the
// SDR2 record layout of electronic field books, then may delete them. The file is asked for
// as the dialog first comes up; OK writes it and closes. Numbers are written with "." whatever
// the user's locale; the header's date and time follow the locale.
#pragma once

#include <string>

#include "platform/com/variant.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace platform::dao {
class Recordset;
}
namespace platform::forms {
class CommandButton;
class CommonDialog;
class Frame;
class HostedControl;
class Label;
class Module;
class OptionButton;
}  // namespace platform::forms

class frmSDRLogExport : public platform::forms::Form {
public:
    explicit frmSDRLogExport(platform::forms::Module& module);

    platform::forms::Label& Label1();
    // The form controls' edit box with the job name.
    platform::forms::HostedControl& JobName();
    // The chosen file; empty until the save dialog has answered.
    platform::forms::Label& FileName();
    platform::forms::Frame& Frame3D1();
    // 0 "Degrees", 1 "Gons".
    platform::forms::ControlArray<platform::forms::OptionButton>& optAngleUnits();
    platform::forms::Frame& Frame3D2();
    // 0 "Metres", 1 "Feet".
    platform::forms::ControlArray<platform::forms::OptionButton>& optDistUnits();
    platform::forms::CommandButton& cmdOK();
    platform::forms::CommandButton& cmdCancel();
    platform::forms::CommonDialog& cdlFile();

    // The file's fields. Number4: a whole number with at least four digits. Angle10: radians
    // in degrees or gons (π taken as 3.1415926), "##000.0000", in 10 characters. Dist10: a
    // stored millimetre length in metres or feet, "#####0.000", in 10 characters; 1E+308 (no
    // value) is ten blanks; lengths wrap at 500 km (500,000 ft). Text16: the text in 16
    // characters, Null 16 blanks. Shorter texts are padded with blanks on the right, longer
    // ones cut.
    static std::string Number4(const platform::com::VARIANT& value);
    static std::string Angle10(double radians, bool gons);
    static std::string Dist10(double millimetres, bool feet);
    static std::string Text16(const platform::com::VARIANT& value);

    // Writes every observation to the chosen file in Sequence order, then asks whether to
    // delete them all. No observations: "Nothing to Export" and no file. File and database
    // errors reach the caller with the file and the progress window closed.
    void ExportLog();

protected:
    void createControls() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(std::int16_t& cancel) override;

private:
    void cmdOK_Click();
    // The save dialog: true with a file chosen.
    bool AskForFile();
    // The header and a line per observation, in Sequence order, with the progress shown.
    void WriteLog(const std::string& path, platform::dao::Recordset& observations, platform::dao::Recordset& stations);

    struct Controls {
        platform::forms::Label* Label1 = nullptr;
        platform::forms::HostedControl* JobName = nullptr;
        platform::forms::Label* FileName = nullptr;
        platform::forms::Frame* Frame3D1 = nullptr;
        platform::forms::ControlArray<platform::forms::OptionButton>* optAngleUnits = nullptr;
        platform::forms::Frame* Frame3D2 = nullptr;
        platform::forms::ControlArray<platform::forms::OptionButton>* optDistUnits = nullptr;
        platform::forms::CommandButton* cmdOK = nullptr;
        platform::forms::CommandButton* cmdCancel = nullptr;
        platform::forms::CommonDialog* cdlFile = nullptr;
    } c_;
    bool gons_ = false;
    bool feet_ = false;
};
