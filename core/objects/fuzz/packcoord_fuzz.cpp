// Feeds arbitrary bytes to the packed-coordinate decoders as a stored stream. Input: the
// point count (the low 12 bits of 2 little-endian bytes), then the stream. Beyond memory
// errors it checks that random access agrees with sequential decoding and that whatever
// decodes survives another trip through the encoder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/objects/COMPLIST.h"
#include "core/view/COREAPP.h"
#include "core/objects/PACKCOORD.h"
#include "orbel/DXFORM.h"

namespace {

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

double Quantised(double v) { return IsNullOrdinate(v) ? v : QuantiseOrdinate(v, 3) * 1000.0; }

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    if (length < 2) return 0;
    // Up to 4095 points: a UARun header of 2 bytes stands for 255 of them.
    const std::int32_t n = (input[0] | input[1] << 8) & 0x0FFF;
    const std::size_t size = length - 2;
    // A block of exactly the stream's size, so that any read past it is caught.
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), input + 2, size);
    const std::uint8_t* data = bytes.get();

    const bool sound = CheckPackedStream(data, size, n);
    static std::vector<clsDPoint> points(0x1000 + 1), back(0x1000 + 1);
    const bool decoded = DecodeCoordinateStream(data, size, n, 3, points.data());
    Check(decoded == sound);

    std::size_t used = 0;
    bool has3D = false;
    std::int32_t found = 0;
    PackedStreamSize(data, size, n, &used);
    StreamHas3D(data, size, n, &has3D);
    FindPackedPoint(data, size, n, points[0], true, 0, &found);
    CountPackedPoint(data, size, n, points[0], &found);

    // Random access: every point of a sound stream, a few of any other.
    for (std::int32_t i = 0; i < n; ++i) {
        if (!sound && i > 8 && i != n - 1) continue;
        clsDPoint one;
        const bool ok = DecodeCoordinatePoint(data, size, n, i, 3, &one);
        if (sound) {
            Check(ok);
            Check(Same(one.x, points[i].x) && Same(one.y, points[i].y) && Same(one.z, points[i].z));
        }
    }

    // Drawing, both ways, into an array of n points as ToDevicePoints gives it; the
    // integer path (products at the first two scales, reciprocals at the third) answers
    // as the general one does.
    const clsTransform transforms[] = {clsTransform(0.001, 0, 0, -0.001, 100, 200),
                                       clsTransform(0.37, -0.2, 0.2, 0.37, -1e6, 3e5),
                                       clsTransform(1000, 0, 0, 1000, -5e8, 5e8)};
    for (const clsTransform& t : transforms) {
        bool drawn[2];
        for (std::uint8_t fast : {0, 1}) {
            FastDrawingSwitch = fast;
            drawn[fast] = DecodeToDevicePoints(data, size, n, points.data(), t, 32767);
            FastDrawingSwitch = 0;
        }
        Check(drawn[0] == drawn[1]);
        if (sound) Check(drawn[0]);
        if (sound) DecodeCoordinateStream(data, size, n, 3, points.data());
    }

    if (!sound) return 0;
    // Whatever came out packs again and decodes to its quantised values.
    std::uint8_t* again = EncodeCoordinateStream(points.data(), n, 3);
    Check(again != nullptr);
    Check(DecodeCoordinateStream(again, PackedStreamBlockSize(again), n, 3, back.data()));
    Check(PackedStreamSize(again, PackedStreamBlockSize(again), n, &used) && used == PackedStreamBlockSize(again));
    for (std::int32_t i = 0; i < n; ++i) {
        Check(Same(back[i].x, Quantised(points[i].x)));
        Check(Same(back[i].y, Quantised(points[i].y)));
        Check(Same(back[i].z, Quantised(points[i].z)));
    }
    FreePackedStream(again);
    return 0;
}
