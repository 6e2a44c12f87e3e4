// Feeds arbitrary bytes as a structured text file to the structured file reader (entering
// every section) and to the token reader. Beyond memory errors it checks that every element
// counts its items truly and that reading ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "modules/structread/SFREAD.h"
#include "modules/structread/TOKREAD.h"
#include "platform/sys/sys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (platform::sys::tempFolder() / ("structread_fuzz_" + std::to_string(getpid()) + ".txt")).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    structread::clsStructuredFileReader reader;
    if (FAILED(reader.Open(path.c_str()))) std::abort();
    // Each line gives at most one element, and each End one more answer before it is left;
    // included files (any the input names) bring lines of their own.
    const std::size_t limit = 2 * size + 100000;
    std::int32_t type = structread::etNone;
    for (std::size_t steps = 0; type != structread::etEOF; ++steps) {
        if (steps > limit) std::abort();
        if (FAILED(reader.MoveNext(&type))) continue;
        std::int32_t count = -1;
        reader.Count(&count);
        for (std::int32_t i = 0; i < count; ++i) {
            clsNamedValue item;
            if (FAILED(reader.GetElement(i, &item))) std::abort();
        }
        if (type == structread::etSubSection) reader.EnterSection();
        if (type == structread::etEndSection) reader.LeaveSection();
    }

    structread::clsTokenReader tokens;
    if (FAILED(tokens.Open(path.c_str()))) std::abort();
    structread::TRToken token;
    for (std::size_t lines = 0;;) {
        HRESULT hr = tokens.NextLine(nullptr, nullptr);
        if (hr == structread::TR_S_NOMORELINES || !tokens.IsOpen()) break;
        if (++lines > limit) std::abort();
        if (FAILED(hr)) continue;
        for (std::size_t n = 0; SUCCEEDED(tokens.NextToken(&token, structread::trAnonKeywordsOk, "|Begin|End")) &&
                                token.type != structread::ttEOLN;)
            if (++n > limit) std::abort();
    }
    return 0;
}
