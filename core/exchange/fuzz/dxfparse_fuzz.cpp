// Feeds arbitrary bytes as a DXF drawing to the parser, with and without true arcs. Beyond
// memory errors it checks that a failed read always has its message and a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/exchange/DXFPARSE.h"

namespace {

struct Output final : IDXFParserOutput {
    void Layer(const clsDXFLayer&) override {}
    void CharacteristicSize(std::int16_t) override {}
    bool Entity(const clsDXFEntity& e, bool, const std::vector<std::string>&, std::string*) override {
        if (e.kind == clsDXFEntity::Kind::Polyline && e.points.empty()) std::abort();
        return true;
    }
    bool HasShape(const std::string& name) override { return name == "SHAPE"; }
    void Progress(std::uint64_t position, std::uint64_t length) override {
        if (position > length) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const bool arcs : {false, true}) {
        clsDXFParserOptions options;
        options.trueArcs = arcs;
        clsDXFParser reader(options);
        reader.OpenBytes(std::string(reinterpret_cast<const char*>(data), size));
        Output output;
        if (!reader.Read(output) && (reader.Message().empty() || reader.Line() <= 0)) std::abort();
    }
    return 0;
}
