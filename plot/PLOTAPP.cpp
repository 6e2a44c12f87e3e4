/*
 * Runs the plot programs from command line to exit code. RunViewer and RunPagespool follow the
 * same path: arguments are parsed first, then the GUI application, the prompter, COM and the plot
 * modules are started, and only then is a frmMainView made and loaded, since it holds the plot
 * control. The viewer then stays in the event loop until its window unloads, or ends after a
 * screenshot. The print run never shows its window; it sets up the view frames, prints and reports
 * what each frame held.
 */
#include "plot/PLOTAPP.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "orbel/BASEKITS.h"
#include "pagecomposer/GRAPHIC.h"
#include "platform/com/bstr.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/sys/sys.h"
#include "platform/ui/prompter.h"
#include "platform/ui/qt_prompter.h"
#include "platform/vb/interaction.h"
#include "platform/win/timers.h"
#include "platform/window/application.h"
#include "plot/PLOTCMD.h"
#include "plot/frmChooseServer.h"
#include "plot/frmNavigate.h"
#include "plot/frmColourPalette.h"
#include "plot/frmFillPalette.h"
#include "plot/frmGridSetup.h"
#include "plot/frmLinePalette.h"
#include "plot/frmMainView.h"
#include "plot/frmPageSetup.h"
#include "plot/frmMetaProps.h"
#include "plot/frmViewProps.h"
#include "plot/frmTransform.h"
#include "plot/frmGeneralProps.h"
#include "plot/frmWarning.h"
#include "plot/frmNorthArrowProps.h"
#include "plot/frmPictureProps.h"
#include "plot/frmScalebarProps.h"
#include "plot/frmTextProps.h"

namespace plot {

namespace com = platform::com;
namespace forms = platform::forms;
using namespace pagecomposer;

namespace {

// How often the viewer's loop looks whether its window is still loaded.
constexpr unsigned kEndCheckMs = 250;

// Loads the module and calls its DllRegisterServer. A module that fails to load, lacks that entry
// or returns a failure ends in the same message, with the loader's reason added only when it gave
// one.
bool RegisterModule(const char* path, const char* what, std::string* error) {
    std::string reason;
    auto* library = com::ModuleLoader::load(path, &reason);
    const auto entry = library ? library->function<com::HRESULT (*)()>("DllRegisterServer") : nullptr;
    if (entry && SUCCEEDED(entry())) return true;
    if (error) *error = std::string("cannot register ") + what + (reason.empty() ? "" : ": " + reason);
    return false;
}

std::vector<std::string> CommandWords(int argc, char** argv) {
    // Command() is read right after the arguments are recorded here, and SplitCommand turns its
    // text back into words.
    platform::vb::setProgramArguments(argc, argv);
    return SplitCommand(platform::vb::Command());
}

std::string Fixed(double value, int decimals) {
    // Holds 63 characters and the terminator; snprintf cuts a longer number. With two decimals
    // 1234.5 becomes "1234.50".
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

bool RegisterPlotModules(std::string* error) {
    // The && stops at the first module that fails, so the error text names that one and later
    // modules are not tried.
    return RegisterModule(PLOT_PAGECOMPOSER_MODULE, "the plot control", error) &&
           RegisterModule(PLOT_STRUCTREAD_MODULE, "the template reader", error) &&
           RegisterModule(PLOT_FORMWIDGETS_MODULE, "the form controls", error);
}

std::string PrintResultName(PrintResult result) {
    switch (result) {
    case prUserDefinedPaperNotSupported: return "prUserDefinedPaperNotSupported";
    case prExtentOutsideLimits: return "prExtentOutsideLimits";
    case prFailedPrinterOpen: return "prFailedPrinterOpen";
    case prError: return "prError";
    case prConfigFailure: return "prConfigFailure";
    case prNothingToDo: return "prNothingToDo";
    case prPartialConfig: return "prPartialConfig";
    case prOK: return "prOK";
    }
    return "PrintResult " + std::to_string(static_cast<std::int32_t>(result));
}

int RunViewer(int& argc, char** argv, ViewMode mode, const char* title) {
    const std::vector<std::string> words = CommandWords(argc, argv);
    PageshowOptions options;
    std::string error;
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    // Parsed before the GUI application starts, so a bad argument ends with 3 and the usage line
    // without needing a display.
    if (!ParsePageshowArguments(words, options, &error)) {
        std::fprintf(stderr, "%s: %s\nusage: %s [TEMPLATE | /D] [/C COPIES] [/M USER=NAME] [/N | /NOSPLASH] "
                             "[/S SCALE] [--screenshot FILE]\n",
                     program.c_str(), error.c_str(), program.c_str());
        return 3;
    }
    platform::win::startGuiApplication(argc, argv);
    platform::ui::installPrompter(std::make_unique<platform::ui::QtPrompter>());
    com::CoInitialize(nullptr);
    // The modules must be registered before the window loads, because the plot control is created
    // from them.
    if (!RegisterPlotModules(&error)) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
        return 1;
    }
    // The designer's dialogs and palettes, each opened by its form name.
    if (mode == vmDesign) {
        frmViewProps::Register();
        frmLinePalette::Register(), frmColourPalette::Register(), frmFillPalette::Register();
        frmChooseServer::Register();
        frmNavigate::Register();
        frmPageSetup::Register(), frmGridSetup::Register();
        frmMetaProps::Register();
        frmTransform::Register(), frmGeneralProps::Register(), frmWarning::Register();
        frmTextProps::Register(), frmPictureProps::Register(), frmScalebarProps::Register();
        frmNorthArrowProps::Register();
    }
    auto window = std::make_unique<frmMainView>(forms::ThisModule());
    // Mode, title, copies and user name are set before Load, so they are in place for whatever
    // runs during loading.
    window->Mode = mode;
    window->Title = title;
    window->Copies = options.copies;
    window->TranslateInPreview = true;
    window->RodoDadier->UserName = options.userName;
    window->Load();
    // Load itself reports nothing here; a missing control object is the sign that the plot control
    // could not be created.
    if (!window->pcView().object()) {
        std::fprintf(stderr, "%s: cannot create the plot control\n", program.c_str());
        return 1;
    }
    window->Show();
    // A template on the command line wins over /D: with both given, the file is opened and nobody
    // is asked.
    if (!options.templatePath.empty()) {
        if (!window->OpenTemplate(options.templatePath))
            platform::vb::MsgBox("Cannot read the plot template '" + options.templatePath + "'", 48);
    } else if (options.askTemplate) {
        window->AskTemplate();
    }
    // The scale goes to the graphics of the template open now.
    if (options.scale > 0)
        if (com::Ptr<IPageshow> view = window->View()) view->put_PseudoRenderScale(options.scale);
    if (!options.screenshot.empty()) {
        // Made absolute so that the path printed below can be used from any folder.
        const std::filesystem::path shot = platform::sys::absolutePath(options.screenshot);
        // The picture is taken only after the window has painted; an earlier one could miss parts
        // of the page.
        window->WaitForPaint();
        if (!window->SavePicture(shot, &error)) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
            return 1;
        }
        std::printf("%s\n", shot.string().c_str());
        std::fflush(stdout);
        window->Unload();
        return 0;
    }
    // The timer gets a plain pointer while the unique_ptr keeps ownership. That holds because the
    // window lives until runGuiApplication has returned.
    frmMainView* shown = window.get();
    // Closing the window does not end the loop by itself. The check runs every 250 ms, so the
    // program ends up to about a quarter of a second after the window unloaded.
    platform::win::startThreadTimer(kEndCheckMs, [shown](std::uintptr_t) {
        if (!shown->loaded()) platform::win::quitGuiApplication(0);
    });
    return platform::win::runGuiApplication();
}

int RunPagespool(int& argc, char** argv, std::FILE* log, std::FILE* errors) {
    const std::vector<std::string> words = CommandWords(argc, argv);
    PagespoolOptions options;
    std::string error;
    if (!ParsePagespoolArguments(words, options, &error)) {
        std::fprintf(errors, "pagespool: %s\n%s\n", error.c_str(), kPagespoolUsage);
        return kSpoolBadArgument;
    }
    // Does nothing without /LOG. Each line is flushed at once, so the log shows how far a run got
    // even when a later step ends it.
    const auto say = [&](const std::string& line) {
        if (!options.log) return;
        std::fprintf(log, "%s\n", line.c_str());
        std::fflush(log);
    };
    // No window is ever shown: the program runs without a display.
    if (!platform::sys::getEnv("QT_QPA_PLATFORM")) platform::sys::setEnv("QT_QPA_PLATFORM", "offscreen");
    platform::win::startGuiApplication(argc, argv);
    // A box has nobody to answer it: it goes to standard error with its default answer.
    platform::ui::installPrompter(std::make_unique<platform::ui::BatchPrompter>());
    com::CoInitialize(nullptr);
    if (!RegisterPlotModules(&error)) {
        std::fprintf(errors, "pagespool: %s\n", error.c_str());
        return kSpoolStartFailed;
    }
    auto window = std::make_unique<frmMainView>(forms::ThisModule());
    window->Title = "Pagespool";
    window->Load();
    if (!window->pcView().object()) {
        std::fprintf(errors, "pagespool: cannot create the plot control\n");
        return kSpoolStartFailed;
    }
    const std::string name = std::filesystem::path(options.templatePath).filename().string();
    // An unreadable template has its own exit code, and the window is unloaded before returning.
    if (!window->OpenTemplate(options.templatePath)) {
        std::fprintf(errors, "pagespool: cannot read template '%s'\n", name.c_str());
        window->Unload();
        return kSpoolUnreadable;
    }
    say("template '" + name + "' opened");
    // A missing server and a failing IsAvailable both count as no engine. The run goes on either
    // way, since this only chooses the log line.
    com::VARIANT_BOOL running = com::VARIANT_FALSE;
    if (!window->PlotServer || FAILED(window->PlotServer->IsAvailable(&running))) running = com::VARIANT_FALSE;
    say(running ? "map engine running" : "no map engine: view frames print \"[No Server]\"");

    std::vector<com::Ptr<IPlotGraphic>> frames;
    com::Ptr<IPlotGraphics> graphics;
    if (com::Ptr<IPlotTemplate> tpl = window->Template()) tpl->get_Graphics(graphics.put());
    if (graphics) {
        graphics->First();
        // The reference is reset after each pass, so Next receives an empty pointer. The walk ends
        // at the first result other than S_OK.
        for (com::Ptr<IPlotGraphic> graphic; graphics->Next(graphic.put()) == com::S_OK && graphic; graphic.reset()) {
            std::int32_t cid = 0;
            // Scale, centre and fit go to view frames only; a graphic whose class cannot be read
            // is passed over.
            if (FAILED(graphic->get_ClassID(&cid)) || cid != cidViewFrame) continue;
            // Rounded to a whole denominator: 2500.4 gives 2500. The parser admits 1 to
            // 2147483647, so the result fits 32 bits.
            if (options.scale) graphic->put_ViewScale(static_cast<std::int32_t>(std::lround(*options.scale)));
            // Testing X is enough, because the parser sets both coordinates or neither.
            if (options.centreX) graphic->SetViewCentre(*options.centreX, *options.centreY);
            // Comes after the scale and the centre, so the fit has the last word over them.
            if (options.fit) graphic->ShowSelectedAreas(com::VARIANT_FALSE);
            // The frames are kept so that they can be asked for their scale and centre again after
            // printing.
            frames.push_back(graphic);
        }
    }
    const PrintResult result = window->PrintTemplate(1);
    // Each frame as it printed: a frame bound to an engine's view took its centre then.
    for (const com::Ptr<IPlotGraphic>& frame : frames) {
        com::BStr name;
        frame->get_Name(name.receive());
        std::int32_t scale = 0;
        // Starting from the unassigned value makes a getter that fails read as "none" in the log,
        // just as a frame without a centre does.
        double x = UNASSIGNED_DOUBLE, y = UNASSIGNED_DOUBLE;
        frame->get_ViewScale(&scale);
        frame->get_ViewCentreX(&x);
        frame->get_ViewCentreY(&y);
        const std::string centre =
            x == UNASSIGNED_DOUBLE || y == UNASSIGNED_DOUBLE ? "none" : Fixed(x, 2) + " " + Fixed(y, 2);
        say("view frame '" + name.utf8() + "' scale 1:" + std::to_string(scale) + " centre " + centre);
    }
    say("print result " + PrintResultName(result) + " (" + std::to_string(static_cast<std::int32_t>(result)) + ")");
    window->Unload();
    // A partial configuration still counts as printed; any other result is named on the error
    // stream and ends with kSpoolPrintFailed.
    if (result == prOK || result == prPartialConfig) return kSpoolPrinted;
    std::fprintf(errors, "pagespool: %s\n", PrintResultName(result).c_str());
    return kSpoolPrintFailed;
}

}  // namespace plot
