// Reads arbitrary bytes as a transformation configuration file, opening three block names
// (nested chains and cycles included). Beyond memory errors it checks that every load ends
// and that what it builds is named after its block.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "modules/DATUMSHIFT/CONFIG.h"
#include "modules/DATUMSHIFT/FACTORY.h"
#include "modules/DATUMSHIFT/tests/reader_testing.h"
#include "platform/sys/sys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (platform::sys::tempFolder() / ("transfrm_cfg_fuzz_" + std::to_string(getpid()) + ".cfg")).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    for (const char* name : {"A", "GPSTOGRID", "SHIFT"}) {
        auto reader = datumshift_testing::NewReader();
        datumshift::TransformPtr built(datumshift::LoadTransform(*reader, path, name));
        if (built && built->GetName() != name) std::abort();
        if (built) {
            // Whatever was built converts a point without failing.
            built->Forward({0.9, -0.03});
            built->Inverse({0.9, -0.03});
        }
    }
    return 0;
}
