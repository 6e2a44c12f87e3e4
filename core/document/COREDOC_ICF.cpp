// Image lists: a list of the older layout (version 1) is converted into a copy of the layout
// that the catalogue reader takes (version 2) before it is imported.
#include "core/document/COREDOC.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/storage/BLKFILE.h"
#include "orbel/BASEKITS.h"
#include "orbel/STRUTIL.h"
#include "platform/sys/file.h"
#include "platform/sys/folder.h"
#include "platform/sys/sys.h"
#include "platform/sys/tempfolder.h"

namespace {

constexpr std::uint32_t IMAGE_LIST_BUFFER_SIZE = 16384;
constexpr std::int32_t IMAGE_LIST_LINE_MAX = 1024;
constexpr const char* IMAGE_LIST_V1_HEADER = "TREVASTGIS ICF V1";
constexpr const char* IMAGE_LIST_V2_HEADER = "#OrbelGIS ICF File V2.0";

// The next line whole, however long, spaces kept.
std::string ReadWholeLine(clsLineFile& file) {
    std::string line;
    char piece[IMAGE_LIST_LINE_MAX];
    std::int32_t answer = clsLineFile::LINE_CUT;
    while (answer == clsLineFile::LINE_CUT) {
        answer = file.ReadBlock(piece, IMAGE_LIST_LINE_MAX);
        line.append(piece, std::strlen(piece));
    }
    return line;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        std::size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// A bound of the version 1 line as the version 2 line writes it, its fraction dropped; false
// for a word that is no number, or one that is not finite or leaves the signed 32-bit range.
bool ReadBound(std::string_view word, long* bound) {
    double value = 0;
    if (!ParseWholeDouble(word, &value) || !std::isfinite(value)) return false;
    value = std::trunc(value);
    if (value < -2147483648.0 || value > 2147483647.0) return false;
    *bound = static_cast<long>(value);
    return true;
}

// The three lines of the version 2 copy from the second line of a version 1 list: none
// when four bounds and a file name cannot be read from it.
std::vector<std::string> ConvertedLines(const std::string& line) {
    const std::vector<std::string_view> words = Words(line);
    long bounds[4];
    if (words.size() < 5) return {};
    for (int i = 0; i < 4; ++i)
        if (!ReadBound(words[i], &bounds[i])) return {};
    std::string boundsLine = "BOUNDS";
    for (long bound : bounds) boundsLine += " " + std::to_string(bound);
    return {IMAGE_LIST_V2_HEADER, boundsLine, "RASTER " + std::string(words[4])};
}

// Writes the lines into a new file of that name in a new private folder of the temporary
// folder; the folder, or empty when nothing was written (nothing is left behind then).
std::string WriteCopy(const std::string& name, const std::vector<std::string>& lines) {
    char temp[4096];
    std::filesystem::path folder;
    if (platform::sys::makePrivateFolder(GetTempDirectory(temp, sizeof temp), "orbelicf", folder) != 0) return {};
    const std::filesystem::path path = folder / name;
    bool written = false;
    {
        clsLineFile copy(IMAGE_LIST_BUFFER_SIZE);
        // A new file in a new folder of our own, never reached through a link.
        if (copy.Open(path.string(), File::modeCreate | File::modeWrite | File::modeNoFollow | File::typeBinary)) {
            try {
                written = true;
                for (const std::string& line : lines)
                    if (copy.WriteLine(line.c_str()) != clsLineFile::WRITE_DONE) written = false;
                copy.Close();
            } catch (const platform::sys::FileException&) {
                written = false;
            }
        }
    }
    if (written) return folder.string();
    platform::sys::removeFile(path);
    platform::sys::removeFolder(folder);
    return {};
}

}  // namespace

clsCoreDoc::clsImageListPath::~clsImageListPath() { Reset(); }

void clsCoreDoc::clsImageListPath::Reset() {
    if (!m_strFolder.empty()) {
        platform::sys::removeFile(m_strPath);
        platform::sys::removeFolder(m_strFolder);
    }
    m_strFolder.clear();
    m_strPath.clear();
}

std::int32_t clsCoreDoc::ConvertImageList(const char* input, clsImageListPath* output) {
    const std::string path = input ? input : "";
    if (output) {
        output->Reset();
        output->m_strPath = path;
    }
    clsLineFile list(IMAGE_LIST_BUFFER_SIZE);
    if (path.empty() || !list.Open(platform::sys::normalizeSeparators(path), File::modeRead | File::typeBinary)) {
        CORE_REPORT(CORE_WARNING, "Can't open file %s", path.c_str());
        return -1;
    }
    std::vector<std::string> lines;
    try {
        char header[IMAGE_LIST_LINE_MAX];
        // A first line longer than the limit is no header.
        if (list.ReadLine(header, IMAGE_LIST_LINE_MAX) != clsLineFile::LINE_CUT &&
            platform::sys::equalsNoCase(header, IMAGE_LIST_V1_HEADER))
            lines = ConvertedLines(ReadWholeLine(list));
        list.Close();
    } catch (const platform::sys::FileException&) {
        // A list that cannot be read is imported as it stands.
        lines.clear();
    }
    if (lines.empty() || !output) return 0;
    const std::string name = GetFileTitle(path) + ".ICF";
    const std::string folder = WriteCopy(name, lines);
    if (folder.empty()) return 0;
    output->m_strFolder = folder;
    output->m_strPath = (std::filesystem::path(folder) / name).string();
    return 0;
}
