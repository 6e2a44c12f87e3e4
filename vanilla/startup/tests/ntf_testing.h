// NTF files as the engine's reader and GDAL take them, written by the import tests.
#pragma once

#include <cstddef>
#include <string>

namespace ntf_testing {

inline std::string Num(long long v, int width) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    return std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') + digits;
}
inline std::string Co(long long v, int width) { return (v < 0 ? "-" : "0") + Num(v, width - 1); }
inline std::string Pad(const std::string& s, std::size_t width) {
    return (s + std::string(width, ' ')).substr(0, width);
}
inline std::string Rec(const std::string& data, char mark = '0') { return data + mark + "%\r\n"; }

// A level-2 transfer with one section at (ox, oy) metres and one line feature per entry of
// `lines` (its two points in metres from the origin).
inline std::string NtfText(const std::string& section, long long ox, long long oy, int lines, int firstID = 1) {
    std::string text = Rec("01" + Pad("TEST", 20) + std::string(20, ' ') + "20260101" + "1200" + "01" + "2" + "0200" +
                           "V \\");
    text += Rec("02" + Pad("FIELD COLLECTION", 20) + Pad("DEFAULT_02.00", 20) + "19920515" + std::string(20, ' ') +
                    "00000000",
                '1');
    text += Rec("00" + Pad("USER DEFINED", 20) + "00000000" + std::string(20, ' ') + "0000000003");
    text += Rec("07" + Pad(section, 10) + "21" + Num(8, 5) + "2" + Num(1, 10) + Num(8, 5) + "2" + Num(1, 10) +
                    Co(ox, 10) + Co(oy, 10) + Num(0, 10),
                '1');
    const long long bounds[4] = {0, 0, 1000, 1000};
    std::string second = "00";
    for (long long b : bounds) second += Num(b, 10);
    second += Num(0, 5) + Num(0, 5) + "00000000" + "20260101" + "20260101";
    text += Rec(second, '1');
    text += Rec("00" + std::string(20, ' ') + "00000000" + Num(1250, 9));
    for (int n = 0; n < lines; ++n) {
        const int i = firstID + n;
        text += Rec("23" + Num(i, 6) + std::string(8, ' ') + Num(1, 4) + "  260101 000000");
        text += Rec("21" + Num(i, 6) + "2" + Num(2, 4) + Co(10 * n, 8) + Co(10, 8) + " " + Co(10 * n + 5, 8) +
                    Co(200, 8) + " ");
    }
    return text + Rec("99  END OF TRANSFER          9 LINES USED ");
}

}  // namespace ntf_testing
