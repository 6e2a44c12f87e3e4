// Design files through the element reader, every field reader, the linkage walk and the
// record builder (rows dropped: no sink).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "modules/common/DGNFILE.h"
#include "modules/designfile_in/DGNREC.h"
#include "modules/designfile_in/DGNSET.h"
#include "platform/sys/sys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The reader takes a path: each run writes its input to a file of its own, removed at
    // the end.
    struct Scratch {
        // The random number keeps processes that run side by side from writing to one another's
        // file. It is drawn once, so all runs in a process share the path.
        std::string path = (platform::sys::tempFolder() /
                            ("dgn_reader_fuzz." + std::to_string(std::random_device{}()) + ".dgn")).string();
        // The error_code overload reports failure without throwing, which matters in a destructor
        // that runs at process exit.
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    };
    static const Scratch scratch;
    const std::string& path = scratch.path;
    // Truncation keeps the tail of a longer earlier input out of this one. The stream is a
    // temporary, so it is flushed and closed at the end of this statement, before Open reads the
    // file.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    clsDGNFile file;
    if (!file.Open(path)) return 0;
    // No settings file is loaded, so the defaults apply. The settings and the symbology are
    // declared before the record builder and so outlive it.
    designfile::clsDGNSettings settings;
    designfile::clsLevelSymbology symbology;
    designfile::clsDGNRecordBuilder records(settings, symbology);
    records.ResetLevels();
    std::uint8_t header[dgn::HEADER_SIZE];
    std::vector<std::uint8_t> body(dgn::INITIAL_BODY_SIZE);
    std::uint32_t length = 0;
    std::int32_t feature = 1;
    // The first pass takes level names and tag set definitions, the second tag values and
    // linkages, so a definition may stand later in the file than the elements that use it.
    for (int pass = 0; pass < 2; ++pass) {
        while (file.HasMoreData() && file.ReadElement(header, body, length)) {
            const dgn::clsElementView e(header, body.data(), length);
            const std::int32_t type = e.Type();
            // This leaves only the inner loop; the rewind and the sending of tag sets still
            // follow.
            if (type == dgn::END_OF_DESIGN) break;
            dgn::FileHeader fh;
            if (dgn::ReadFileHeader(e, fh)) (void)dgn::ComputeScale(fh, settings.UORsPerMillimetre);
            // Each field reader gets every element whatever its type, so each must cope with types
            // and lengths that are not its own.
            dgn::LineElement line;
            dgn::ReadLine(e, line);
            std::vector<dgn::Vertex> vertices;
            dgn::ReadVertices(e, vertices);
            dgn::EllipseElement ellipse;
            dgn::ReadEllipse(e, ellipse);
            dgn::ArcElement arc;
            if (dgn::ReadArc(e, arc)) {
                (void)dgn::DirectionToBinary(arc.start);
                (void)dgn::SweepToBinary(arc.sweep);
            }
            dgn::TextElement text;
            dgn::ReadText(e, text);
            dgn::CellElement cell;
            if (dgn::ReadCell(e, cell)) (void)dgn::DecodeName6(cell.name, true);
            dgn::SharedCellElement shared;
            dgn::ReadSharedCell(e, shared);
            std::array<std::uint32_t, 256> colours{};
            dgn::ReadColourTable(e, colours);
            std::array<std::uint16_t, 64> words{};
            if (dgn::ReadLevelSymbology(e, words)) symbology.Replace(words);
            if (pass == 0) {
                if (type == dgn::APPLICATION && e.Level() == 6) records.TakeLevelNames(e);
                if (type == dgn::APPLICATION && e.Level() == 24) records.ReadTagSetDefinition(e);
            } else {
                if (type == dgn::TAG_VALUE) records.RecordTagValue(e);
                records.ParseLinkages(e);
                // Every element of the second pass counts as a feature, numbered from 1.
                records.FeatureAdded(feature++, e.Level());
            }
        }
        file.Rewind();
        records.SendTagSets();
    }
    records.FlushTagRecords();
    return 0;
}
