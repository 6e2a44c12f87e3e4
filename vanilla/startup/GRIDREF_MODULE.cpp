#include "vanilla/startup/GRIDREF_MODULE.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/vb/convert.h"
#include "vanilla/services/INIFILE_MODULE.h"

namespace GRIDREF_MODULE {

double GridOriginNorth = 0;
double GridOriginEast = 0;
std::int16_t UseGridReferences = 1;

namespace {

constexpr const char* kSection = "Gazetteer";
constexpr double kBlock = 2500000000.0;   // 2,500 km: the lettered grid
constexpr double kMajor = 500000000.0;    // 500 km: the first letter's square
constexpr double kMinor = 100000000.0;    // 100 km: the second letter's square

// Digits beyond this many per coordinate say nothing a double holds: they are written as 0
// and not read (10^17 still fits an unsigned 64-bit count).
constexpr int kMaxDigits = 17;
constexpr std::uint64_t kPow10[kMaxDigits + 1] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
};

// A whole text in the English number format (blanks around it allowed), finite.
std::optional<double> EnglishNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

int LetterIndex(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const auto at = GridLetters.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The digits' count as a number; false when any character is not a decimal digit. Only the
// first kMaxDigits are counted.
bool DigitsValue(std::string_view digits, std::uint64_t& value) {
    value = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c < '0' || c > '9') return false;
        if (i < kMaxDigits) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// Writes the count of units of `unit` in `offset` (0 up to the 100 km square) as `digits`
// characters at `out`, truncated, zero-padded on the left.
void WriteDigits(char* out, int digits, double offset) {
    const int counted = std::min(digits, kMaxDigits);
    const double unit = kMinor / static_cast<double>(kPow10[counted]);
    const double units = std::floor(offset / unit);
    const std::uint64_t top = kPow10[counted] - 1;
    // A quotient rounded up to the next square stays in this one.
    std::uint64_t value = units <= 0 ? 0 : (units >= static_cast<double>(top) ? top : static_cast<std::uint64_t>(units));
    for (int i = counted - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    std::fill(out + counted, out + digits, '0');
}

}  // namespace

void LoadGridOrigin() {
    const std::string north = INIFILE_MODULE::GetINIFileString(kSection, "GridOriginNorth", "0");
    const std::string east = INIFILE_MODULE::GetINIFileString(kSection, "GridOriginEast", "0");
    const std::string use = INIFILE_MODULE::GetINIFileString(kSection, "UseGridReferences", "1");
    const auto n = EnglishNumber(north);
    const auto e = EnglishNumber(east);
    if (n && e) {
        GridOriginNorth = *n;
        GridOriginEast = *e;
    } else {
        GridOriginNorth = 0;
        GridOriginEast = 0;
    }
    // Any text is a number here (its leading number, else 0); beyond 16 bits it is held at
    // the limit, since only "2 or more" is asked of it.
    const double value = std::nearbyint(platform::vb::Val(use));
    UseGridReferences = static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}

std::string FormatGridReference(double x, double y, std::int16_t length) {
    if (length < 0) return {};
    const double dx = x - GridOriginEast;
    const double dy = y - GridOriginNorth;
    // Written so that a position that is not a number falls outside as well.
    if (!(dx >= 0 && dx < kBlock && dy >= 0 && dy < kBlock) || length < 2 || length % 2 != 0)
        return std::string(static_cast<std::size_t>(length), '*');
    const int e = static_cast<int>(dx / kMinor);
    const int n = static_cast<int>(dy / kMinor);
    std::string reference(static_cast<std::size_t>(length), '0');
    reference[0] = GridLetters[static_cast<std::size_t>(5 * (n / 5) + e / 5)];
    reference[1] = GridLetters[static_cast<std::size_t>(5 * (n % 5) + e % 5)];
    if (length == 2) return reference;
    const int digits = (length - 2) / 2;
    WriteDigits(reference.data() + 2, digits, dx - e * kMinor);
    WriteDigits(reference.data() + 2 + digits, digits, dy - n * kMinor);
    return reference;
}

bool ParseGridReference(std::string_view reference, double& x, double& y) {
    x = GridOriginEast;
    y = GridOriginNorth;
    if (reference.size() < 2 || reference.size() % 2 != 0) return false;
    const int i = LetterIndex(reference[0]);
    if (i < 0) return false;
    x += (i % 5) * kMajor;
    y += (i / 5) * kMajor;
    const int j = LetterIndex(reference[1]);
    if (j < 0) return false;
    x += (j % 5) * kMinor;
    y += (j / 5) * kMinor;
    if (reference.size() == 2) return true;
    const std::size_t digits = (reference.size() - 2) / 2;
    std::uint64_t east = 0, north = 0;
    if (!DigitsValue(reference.substr(2, digits), east) || !DigitsValue(reference.substr(2 + digits), north))
        return false;
    const double unit = kMinor / static_cast<double>(kPow10[std::min<std::size_t>(digits, kMaxDigits)]);
    x += static_cast<double>(east) * unit;
    y += static_cast<double>(north) * unit;
    return true;
}

}  // namespace GRIDREF_MODULE
