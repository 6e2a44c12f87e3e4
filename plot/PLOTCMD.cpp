/*
 * Reads command lines in two steps: SplitCommand cuts the text into words by its quoting rules,
 * and one parser per program turns the words into options. Both parsers test the known switches
 * first, then refuse whatever else looks like a switch, and take the rest as plain arguments. The
 * first bad word stops them through Fail, which leaves the options partly filled, so they count
 * only after a true result.
 */
#include "plot/PLOTCMD.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace plot {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The name must be given in upper case, since only the word's letters are raised. Lengths must
// agree too: "/fit" matches "/FIT", while "/fi" and "/fits" do not.
bool SameSwitch(const std::string& word, const char* name) {
    std::size_t i = 0;
    for (; name[i]; ++i) {
        if (i >= word.size()) return false;
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i]) return false;
    }
    return i == word.size();
}

// A finite number written whole ("2500", "-3.5", "1e3"); nothing else.
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12abc" is caught by the end test.
    // It also accepts "inf" and "nan", which isfinite turns away.
    if (text.empty() || ec != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A short word after a slash is a switch; a path (with another slash or a dot) is a file.
bool LooksLikeSwitch(const std::string& word) {
    // Nine characters is just the length of "/NOSPLASH". So "/LGO" is reported as an unknown
    // switch, while "/home/a" and "/a.b" pass as files.
    return word.size() >= 2 && word.size() <= 9 && word[0] == '/' && word.find('/', 1) == std::string::npos &&
           word.find('.') == std::string::npos;
}

bool Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

}  // namespace

std::vector<std::string> SplitCommand(const std::string& command) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const std::size_t n = command.size();
    while (i < n) {
        while (i < n && IsBlank(command[i])) ++i;
        if (i >= n) break;
        std::string word;
        // Quoted and bare pieces join into one word until a blank outside quotes: a"b c"d becomes
        // ab cd.
        while (i < n && !IsBlank(command[i])) {
            if (command[i] != '"') {
                word += command[i++];
                continue;
            }
            for (++i; i < n; ++i) {
                if (command[i] != '"') {
                    // Inside quotes a blank is ordinary text. Four quotes in a row give one: the
                    // first opens, the middle pair stands for a quote and the last closes.
                    word += command[i];
                } else if (i + 1 < n && command[i + 1] == '"') {
                    word += '"';
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
        }
        // Pushed even when empty, so that a bare pair of quotes keeps its place among the
        // arguments.
        words.push_back(std::move(word));
    }
    return words;
}

bool ParsePageshowArguments(const std::vector<std::string>& words, PageshowOptions& options, std::string* error) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool hasValue = i + 1 < words.size();
        if (SameSwitch(word, "/D")) {
            options.askTemplate = true;
        } else if (SameSwitch(word, "/C")) {
            if (!hasValue) return Fail(error, "/C needs the number of copies");
            // The next word is the value whatever it looks like, so "/C /D" fails as a bad number
            // and /D is not acted on.
            const auto copies = Number(words[++i]);
            if (!copies || *copies < 0 || *copies > 32767 || *copies != std::floor(*copies))
                return Fail(error, "bad number of copies '" + words[i] + "'");
            // Fits because the range test above stops at 32767; fractions such as 2.5 were refused
            // there too.
            options.copies = static_cast<std::int16_t>(*copies);
        } else if (SameSwitch(word, "/M")) {
            if (!hasValue) return Fail(error, "/M needs a tag value");
            const std::string& value = words[++i];
            if (value.size() >= 5 && SameSwitch(value.substr(0, 5), "USER="))
                options.userName = value.substr(5);
            // Values of other tags are nobody's: the built-in server knows User alone.
        } else if (SameSwitch(word, "/N") || SameSwitch(word, "/NOSPLASH")) {
            // There is no splash window to leave out.
        } else if (SameSwitch(word, "/S")) {
            if (!hasValue) return Fail(error, "/S needs a scale");
            const auto scale = Number(words[++i]);
            // Zero passes and means the same as no scale at all.
            if (!scale || *scale < 0) return Fail(error, "bad scale '" + words[i] + "'");
            options.scale = *scale;
        } else if (word == "--screenshot") {
            if (!hasValue) return Fail(error, "--screenshot needs a file");
            options.screenshot = words[++i];
        } else if (LooksLikeSwitch(word)) {
            return Fail(error, "unknown switch '" + word + "'");
        } else if (options.templatePath.empty() && !word.empty()) {
            // Only the first plain word becomes the template; a second one, or an empty one, is an
            // error.
            options.templatePath = word;
        } else {
            return Fail(error, "unexpected argument '" + word + "'");
        }
    }
    return true;
}

bool ParsePagespoolArguments(const std::vector<std::string>& words, PagespoolOptions& options, std::string* error) {
    std::vector<std::string> positional;
    for (const std::string& word : words) {
        if (SameSwitch(word, "/FIT")) {
            options.fit = true;
        } else if (SameSwitch(word, "/LOG")) {
            options.log = true;
        } else if (LooksLikeSwitch(word)) {
            return Fail(error, "unknown switch '" + word + "'");
        } else {
            // Switches may stand anywhere, as only the order of the plain words matters.
            positional.push_back(word);
        }
    }
    if (positional.empty() || positional[0].empty()) return Fail(error, "no template given");
    if (positional.size() == 3 || positional.size() > 4) return Fail(error, "a centre needs both X and Y");
    options.templatePath = positional[0];
    if (positional.size() >= 2) {
        const auto scale = Number(positional[1]);
        // The upper limit lets the scale be rounded into a 32-bit integer later.
        if (!scale || *scale < 1 || *scale > 2147483647.0) return Fail(error, "bad scale '" + positional[1] + "'");
        options.scale = *scale;
    }
    if (positional.size() == 4) {
        const auto x = Number(positional[2]), y = Number(positional[3]);
        if (!x || !y) return Fail(error, "bad centre '" + positional[2] + " " + positional[3] + "'");
        // Set as a pair, so a caller may test one and use both.
        options.centreX = x;
        options.centreY = y;
    }
    return true;
}

}  // namespace plot
