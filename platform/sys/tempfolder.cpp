/*
 * Builds a mkdtemp pattern from parent and prefix and creates the folder inside hookedCall,
 * setting out only on success.
 */
#include "platform/sys/tempfolder.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/sys/faultpoints.h"

namespace platform::sys {

int makePrivateFolder(const std::filesystem::path& parent, const std::string& prefix, std::filesystem::path& out) {
    if (prefix.find('/') != std::string::npos || prefix.find('\0') != std::string::npos) return EINVAL;
    std::string text = (parent.empty() ? std::filesystem::path(".") : parent).string();
    if (text.back() != '/') text += '/';
    text += prefix;
    text += "XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable copy that ends in a null
    // character.
    std::vector<char> name(text.begin(), text.end());
    name.push_back('\0');
    return hookedCall(FileCall::create, text, {}, [&] {
        if (!::mkdtemp(name.data())) return errno;  // mkdtemp makes it 0700
        out = std::filesystem::path(name.data());
        return 0;
    });
}

}  // namespace platform::sys
