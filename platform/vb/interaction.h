// The message box, the input box and the App object. Each component (each module: the
// program or a loaded library) has its own App: `Path` is the folder of the module's file,
// `EXEName` the file's name without its extension, `Title` starts as EXEName and may be set.
// App(), MsgBox() and InputBox() are inline so that they find the module that calls them.
#pragma once

#include <string>
#include <string_view>

#include "platform/vb/export.h"

namespace platform::vb {

class PLATFORM_VB_API AppObject {
public:
    explicit AppObject(std::string modulePath);
    std::string Title() const;
    void setTitle(std::string title);
    const std::string& Path() const noexcept { return path_; }
    const std::string& EXEName() const noexcept { return exeName_; }

private:
    std::string path_, exeName_;
    std::string title_;
};

// The App of the module that holds `address` (the program's when no module is known).
PLATFORM_VB_API AppObject& appOf(const void* address);

// Through the installed prompter (platform/ui): `buttons` is the style (buttons 0-5, icon
// 16/32/48/64, default button 256/512, 4096 system modal); the answer is 1 OK ... 7 No. An
// empty title is the calling component's App().Title.
PLATFORM_VB_API int messageBoxFor(AppObject& app, std::string_view prompt, unsigned buttons, std::string_view title);
// Through the installed prompter: the text given, "" on Cancel (as for an empty answer).
// An empty title is the calling component's App().Title.
PLATFORM_VB_API std::string inputBoxFor(AppObject& app, std::string_view prompt, std::string_view title,
                                        std::string_view defaultText);

// The program's arguments as its main received them (the program's name first), recorded
// once by main; Command() reads them back.
PLATFORM_VB_API void setProgramArguments(int argc, const char* const* argv);
// The arguments after the program's name joined by one space; an argument that is empty or
// holds a blank or a double quote is written in double quotes, each quote inside doubled,
// so that a reader that takes a quoted run as one argument gets each one back whole.
PLATFORM_VB_API std::string Command();

namespace {
// One per module (internal linkage, so never merged across libraries).
[[maybe_unused]] const char moduleAnchor = 0;
inline AppObject& App() { return appOf(&moduleAnchor); }
inline int MsgBox(std::string_view prompt, unsigned buttons = 0, std::string_view title = {}) {
    return messageBoxFor(App(), prompt, buttons, title);
}
inline std::string InputBox(std::string_view prompt, std::string_view title = {}, std::string_view defaultText = {}) {
    return inputBoxFor(App(), prompt, title, defaultText);
}
}  // namespace

}  // namespace platform::vb
