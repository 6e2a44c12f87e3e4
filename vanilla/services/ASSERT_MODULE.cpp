#include "vanilla/services/ASSERT_MODULE.h"

#include <string>

#include "vanilla/startup/TREVAST_MODULE.h"

namespace ASSERT_MODULE {

void Assert(bool condition, std::string_view message) {
    if (condition) return;
    // The routine name before the first colon, the description (as it stands) after it.
    const std::size_t colon = message.find(':');
    const std::string_view routine = message.substr(0, colon);
    const std::string_view description = colon == std::string_view::npos ? std::string_view() : message.substr(colon + 1);
    const std::string choice = TREVAST_MODULE::ShowStdErr("ASSERTION", routine, description, "XDI");
    // A debug stop has no debugger to stop in: it ends the program as Exit does.
    if (choice == "X" || choice == "D") TREVAST_MODULE::EndProgram();
}

}  // namespace ASSERT_MODULE
