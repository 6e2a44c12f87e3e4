// The process's GUI application for programs of the tree that own their main (the map
// host and the like): the Qt application with the platform's loop host, its loop, the wait
// for a window's first complete paint, and a top-level window's picture written to a PNG file.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win/window.h"
#include "platform/window/export.h"

namespace platform::win {

// Makes the application once, on the calling thread, and installs the loop host; argc and
// argv must outlive it (Qt keeps them). Later calls do nothing.
PLATFORM_WINDOW_API void startGuiApplication(int& argc, char** argv);
// Runs the loop until quitGuiApplication; answers the code given there.
PLATFORM_WINDOW_API int runGuiApplication();
PLATFORM_WINDOW_API void quitGuiApplication(int code);

// Runs the loop until no part of the window or of its children waits for its paint, then a
// few turns more with nothing to do (posted work may invalidate again). A window of 0 only
// waits for the loop to go quiet.
PLATFORM_WINDOW_API void waitForPaint(HWND window);

// The top-level window's pixels as it renders them, its child windows included, written as
// a PNG file; false, with the reason, when the window is not ours or the file cannot be
// written.
PLATFORM_WINDOW_API bool saveWindowPicture(HWND topLevel, const std::filesystem::path& file,
                                           std::string* error = nullptr);

}  // namespace platform::win
