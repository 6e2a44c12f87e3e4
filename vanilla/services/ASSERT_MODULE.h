// Assert: the program's assertion check. A failed condition is reported in the standard
// error dialog with Exit, Debug and Ignore; Exit and Debug end the program, Ignore returns.
#pragma once

#include <string_view>

namespace ASSERT_MODULE {

// `message` is by convention a routine name, a colon and a description.
void Assert(bool condition, std::string_view message);

}  // namespace ASSERT_MODULE
