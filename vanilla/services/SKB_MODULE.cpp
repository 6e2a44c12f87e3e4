/*
 * Drives a separate on-screen keyboard program by starting it once for each request and reading
 * its answer from an INI section. SKBRequest clears that section, starts the program and waits in
 * SKBWaitForReply until SUCCESS appears; the calling function then reads the key it needs. The
 * next request erases the section, so an answer must be read before another request is made.
 * ShowSoftKeyboard is the entry for the user interface and turns errors into a message. The
 * keyboard's position is kept apart, in the "Dialogs" section.
 */
#include "vanilla/services/SKB_MODULE.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/app.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/sys/process.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace SKB_MODULE {

namespace com = platform::com;
namespace forms = platform::forms;
namespace sys = platform::sys;
namespace vb = platform::vb;

namespace {

constexpr const char* kSKBSection = "SKB";
// Stands for a missing SUCCESS key. Whatever else the key holds counts as a reply.
constexpr const char* kSKBReplyDefault = "wibble";

std::vector<std::string> skbTokens(const std::string& text) {
    // One empty token is there from the start, so back() is valid and n commas always give n + 1
    // tokens: "10,,5" gives three, the middle one empty, and empty text gives one.
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// The request's one argument: its text, the fixed 0, the main INI path and its own values.
void SKBRequest(const std::string& request, const std::vector<std::string>& values = {}) {
    // Everything travels as one argument joined by commas. SHOW_AT with FULL, 10 and 20 becomes
    // SHOW_AT,0,<INI path>,FULL,10,20.
    std::string argument = request + ",0," + TREVAST_MODULE::MainIniPath;
    for (const std::string& v : values) argument += "," + v;
    // This must come before the program starts: a SUCCESS left from the previous request would end
    // the wait at once, and old values would be read as the answer.
    INIFILE_MODULE::DeleteINISection(kSKBSection, TREVAST_MODULE::MainIniPath);
    const std::string program = SKBProgramPath();
    if (program.empty()) vb::raise(vb::err::FileNotFound);
    // An argument list, never a shell and never the search path: only the program folder's
    // keyboard program runs, and no text of the path can change what it is given.
    std::int64_t pid = 0;
    const int rc = sys::startProgramDetached({program, argument}, sys::kWindowMinimizedFocus, pid);
    if (rc == ENOENT) vb::raise(vb::err::FileNotFound);
    if (rc != 0) vb::raise(vb::err::InvalidCall);
    // A timeout shows its message and returns normally, so the caller goes on and reads its
    // default values.
    SKBWaitForReply();
}

std::string SKBReply(const char* key, const char* defaultValue) {
    return INIFILE_MODULE::GetINIFileString(kSKBSection, key, defaultValue);
}

// The top left corner of the main window's map control, in screen pixels.
SKBPosition SKBMapCorner() {
    // Without a current main form the module's own frmTrevast instance is used.
    forms::Form& main = TREVAST_MODULE::CurrentMainForm ? *TREVAST_MODULE::CurrentMainForm
                                                        : forms::ThisModule().instance<frmTrevast>();
    forms::Control& view = main.Controls("tvxView");
    int ox = 0, oy = 0;
    forms::ParentClientToScreen(view, ox, oy);
    // The control's place is in its form's twips, 15 a pixel whatever the screen.
    constexpr double t = forms::kTwipsPerPixel;
    // The parent's client origin and the control's offset are added as pixels: a Left of 150 twips
    // adds 10.
    return {ox + vb::CLng(com::Variant(view.Left() / t)), oy + vb::CLng(com::Variant(view.Top() / t))};
}

}  // namespace

std::string SKBProgramPath() {
    const std::filesystem::path folder = sys::findPath(sys::fromText(TREVAST_MODULE::ExeDir));
    // The name without an extension is tried first, and the first regular file wins.
    for (const char* name : {"skbwrap", "skbwrap.exe"}) {
        const std::filesystem::path candidate = sys::findPath(folder / name);
        std::error_code ec;
        // With the error code given, a path that cannot be examined counts as not found instead of
        // throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return {};
}

void SKBWaitForReply() {
    // A DATE counts in days, so kSKBReplyLimit is compared as a fraction of a day.
    const DATE start = vb::Now();
    for (;;) {
        // A clock set back while waiting ends the wait too, rather than never.
        const DATE waited = vb::Now() - start;
        if (waited > kSKBReplyLimit || waited < 0) {
            TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kSKBTimedOutMessage), 48);
            return;
        }
        // Keeps the program's windows alive while it waits. Event handlers can therefore run in
        // the middle of a request.
        forms::doEvents();
        if (SKBReply("SUCCESS", kSKBReplyDefault) != kSKBReplyDefault) return;
    }
}

SKBPosition SKBGetExtent() {
    SKBRequest("GET_EXTENT");
    const std::vector<std::string> t = skbTokens(SKBReply("POSITION", "0,0,0,0"));
    // A reply with fewer parts yields empty text here instead of an access past the end of the
    // vector.
    const auto token = [&](std::size_t i) { return com::Variant::from_utf8(i < t.size() ? t[i] : std::string()); };
    // Only the first two parts are used, as x and y.
    return {vb::CLng(token(0)), vb::CLng(token(1))};
}

std::string SKBGetType() {
    SKBRequest("GET_TYPE");
    const std::string type = SKBReply("TYPE", "");
    if (type == "SKB_FULL") return kSKBFull;
    if (type == "SKB_NUMPAD") return kSKBNumPad;
    // The keyboard program's word for no keyboard shown.
    if (type == "SKB_NONE") return kSKBNone;
    // Any other word counts as the basic keyboard, and so does the empty default left by a
    // timeout.
    return kSKBBasic;
}

void SKBSetType(std::string_view type) { SKBRequest("SET_TYPE", {std::string(type)}); }

void SKBSetVisible(bool show) {
    // The position is asked for before the hide request goes out, and it is asked for when showing
    // too, although only hiding stores it.
    const SKBPosition at = SKBGetExtent();
    if (!show) {
        // Multiplied in 64 bits, because a 32-bit coordinate times the twips could overflow. The
        // top comes first in the stored text: x 100 and y 200 at 15 twips are saved as 3000,1500.
        const std::int64_t top = std::int64_t{at.y} * SCREEN_MODULE::ScreenTwipsPerPixelY;
        const std::int64_t left = std::int64_t{at.x} * SCREEN_MODULE::ScreenTwipsPerPixelX;
        INIFILE_MODULE::SetINIFileString("Dialogs", "SKB", std::to_string(top) + "," + std::to_string(left));
    }
    // -1 is True in Visual Basic's numbers.
    SKBRequest("SET_VISIBLE", {show ? "-1" : "0"});
}

void SKBShowAt(SKBPosition position, std::string_view type) {
    SKBRequest("SHOW_AT", {std::string(type), std::to_string(position.x), std::to_string(position.y)});
}

SKBPosition SKBSavedPosition() {
    const std::vector<std::string> t = skbTokens(INIFILE_MODULE::GetINIFileString("Dialogs", "SKB", ""));
    // Exactly two parts are accepted. {-1, -1} is the answer for no remembered position, and
    // ShowSoftKeyboard looks for it.
    if (t.size() != 2) return {-1, -1};
    const com::Variant top = com::Variant::from_utf8(t[0]), left = com::Variant::from_utf8(t[1]);
    if (!vb::IsNumeric(top) || !vb::IsNumeric(left)) return {-1, -1};
    try {
        // Undoes the scaling of SKBSetVisible, top first: 3000,1500 at 15 twips gives y 200 and x
        // 100. The twips come from InitMiscGlobals, which must have run.
        const std::int32_t y = vb::CLng(com::Variant(vb::CDbl(top) / SCREEN_MODULE::ScreenTwipsPerPixelY));
        const std::int32_t x = vb::CLng(com::Variant(vb::CDbl(left) / SCREEN_MODULE::ScreenTwipsPerPixelX));
        return {x, y};
    } catch (const vb::VbError& e) {
        // Numbers that no screen position can be are no remembered position either.
        if (e.number() != vb::err::Overflow) throw;
        // Only an overflow is taken this way; other errors go on to the caller.
        return {-1, -1};
    }
}

void ShowSoftKeyboard(forms::Form*) {
    try {
        const std::string t = SKBGetType();
        // The type is asked for first because a keyboard that is not shown needs a place as well
        // as a type, while one already shown is only sent its type.
        if (t == kSKBNone) {
            SKBPosition at = SKBSavedPosition();
            // Without a remembered position the keyboard opens at the top left corner of the map.
            if (at.x == -1) at = SKBMapCorner();
            SKBShowAt(at, "FULL");
        } else if (t == kSKBFull) {
            SKBSetType("FULL");
        } else if (t == kSKBBasic) {
            SKBSetType("BASIC");
        } else if (t == kSKBNumPad) {
            SKBSetType("NUMPAD");
        } else {
            SKBSetVisible(false);
        }
    } catch (const vb::VbError&) {
        // A missing program, a failed start and an unreadable number in a reply all end in this
        // one message.
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(kSKBNoPenServicesMessage), 64);
    }
}

}  // namespace SKB_MODULE
