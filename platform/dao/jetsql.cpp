// The engine's SQL as SQLite reads it: tokens first, then a rewriter that follows the clauses
// far enough to know which names are tables (qualified to their file), which are columns
// and which are parameters. Values never enter the text: literals are re-quoted, parameters
// stay numbered marks.
#include "platform/dao/jetsql.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <utility>

#include "platform/dao/internal.h"
#include "platform/dao/jetfunctions.h"
#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace platform::dao::detail {

namespace {

// ---------------------------------------------------------------------------------------
// Tokens

struct JetToken {
    enum Type { Word, Name, Text, Number, Date, Mark, Punct, End } type = End;
    std::string text;  // a word or punctuation as written; a name, text or date without delimiters
    bool keyword = false;  // a word of the language's own (jet_keyword)
    std::size_t from = 0, to = 0;  // where it stands in the statement's text
};

bool jet_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool jet_digit(char c) { return c >= '0' && c <= '9'; }
bool word_start(char c) { return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || (c & 0x80); }
bool word_char(char c) { return word_start(c) || jet_digit(c); }
// ASCII only, as the words of the language compare in every locale.
constexpr char jet_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
constexpr char jet_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }
// Case-blind comparison, inline: the rewriter compares words at every token.
bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (jet_lower(a[i]) != jet_lower(b[i])) return false;
    return true;
}
// Per length, the first letters of a table's words (bit 0 for 'A').
constexpr std::size_t kLongestWord = 12;
using FirstLetters = std::array<std::uint32_t, kLongestWord + 1>;
template <std::size_t N>
constexpr FirstLetters first_letters(const std::string_view (&table)[N]) {
    FirstLetters out{};
    for (auto k : table) out[k.size()] |= 1u << (k[0] - 'A');
    return out;
}

// Whether a sorted table of upper-case words holds the word (case-blind). Most names are
// turned away by their length and first letter; the others are put in upper case once and
// found by a binary search of plain comparisons.
template <std::size_t N>
bool in_sorted(const std::string_view (&table)[N], const FirstLetters& first, std::string_view w) {
    if (w.empty() || w.size() > kLongestWord) return false;
    const char lead = static_cast<char>(w[0] & ~0x20);
    if (lead < 'A' || lead > 'Z' || !(first[w.size()] & (1u << (lead - 'A')))) return false;
    char upper[kLongestWord];
    for (std::size_t i = 0; i < w.size(); ++i) upper[i] = jet_upper(w[i]);
    const std::string_view u(upper, w.size());
    std::size_t lo = 0, hi = N;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const int c = table[mid].compare(u);
        if (c == 0) return true;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

bool jet_keyword(std::string_view w);

// The text between delimiters from `i` (on the opening one); a closing one doubled stands
// for itself. 3075 when it never closes.
std::string jet_delimited(std::string_view sql, std::size_t& i, char close, std::string_view whole) {
    std::string out;
    ++i;
    for (;;) {
        const std::size_t at = sql.find(close, i);
        if (at == std::string_view::npos) raise(err::SyntaxError, kDatabase, whole);
        out.append(sql.substr(i, at - i));
        if (at + 1 < sql.size() && sql[at + 1] == close) {
            out += close;
            i = at + 2;
        } else {
            i = at + 1;
            return out;
        }
    }
}

// The tokens of one statement. A ";" ends it (3142 when more than blanks follow). Characters
// SQLite would read as its own parameters or comments never reach it.
std::vector<JetToken> jet_tokens(std::string_view sql) {
    std::vector<JetToken> out;
    out.reserve(sql.size() / 3 + 2);
    std::size_t i = 0;
    const auto after_name = [&] {
        return !out.empty() && (out.back().type == JetToken::Word || out.back().type == JetToken::Name ||
                                (out.back().type == JetToken::Punct && out.back().text == ")"));
    };
    while (i < sql.size()) {
        const char c = sql[i];
        const std::size_t token_at = i, tokens_before = out.size();
        if (jet_space(c)) {
            ++i;
        } else if (c == '\'' || c == '"') {
            out.push_back({JetToken::Text, jet_delimited(sql, i, c, sql)});
        } else if (c == '[') {
            out.push_back({JetToken::Name, jet_delimited(sql, i, ']', sql)});
        } else if (c == '#') {
            const auto close = sql.find('#', i + 1);
            if (close == std::string_view::npos) raise(err::SyntaxError, kDatabase, sql);
            out.push_back({JetToken::Date, std::string(sql.substr(i + 1, close - i - 1))});
            i = close + 1;
        } else if (jet_digit(c) ||
                   (c == '.' && i + 1 < sql.size() && jet_digit(sql[i + 1]) &&
                    !after_name())) {
            const std::size_t start = i;
            while (i < sql.size() && (jet_digit(sql[i]) || sql[i] == '.')) ++i;
            if (i < sql.size() && (sql[i] == 'e' || sql[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < sql.size() && (sql[j] == '+' || sql[j] == '-')) ++j;
                if (j < sql.size() && jet_digit(sql[j])) {
                    i = j;
                    while (i < sql.size() && jet_digit(sql[i])) ++i;
                }
            }
            if (i < sql.size() && word_char(sql[i])) raise(err::SyntaxError, kDatabase, sql);
            out.push_back({JetToken::Number, std::string(sql.substr(start, i - start))});
        } else if (word_start(c)) {
            const std::size_t start = i;
            while (i < sql.size() && word_char(sql[i])) ++i;
            const std::string_view w = sql.substr(start, i - start);
            out.push_back({JetToken::Word, std::string(w), jet_keyword(w)});
        } else if (c == '?') {
            out.push_back({JetToken::Mark, "?"});
            ++i;
        } else if ((c == '<' || c == '>') && i + 1 < sql.size() && (sql[i + 1] == '=' || (c == '<' && sql[i + 1] == '>'))) {
            out.push_back({JetToken::Punct, std::string(sql.substr(i, 2))});
            i += 2;
        } else if (std::string_view("(),.*+-/=<>&;\\^").find(c) != std::string_view::npos) {
            out.push_back({JetToken::Punct, std::string(1, c)});
            ++i;
        } else {
            // ":", "@", "$" (SQLite's named parameters), "!", "`" and the like.
            raise(err::SyntaxError, kDatabase, sql);
        }
        if (out.size() != tokens_before) {
            out.back().from = token_at;
            out.back().to = i;
        }
    }
    out.push_back({JetToken::End, {}});
    return out;
}

// Words that are the language's own, never names (sorted; every operator word is one).
constexpr std::string_view kKeywords[] = {
    "ALL",    "AND",    "AS",         "ASC",     "BETWEEN", "BY",     "CASE",  "CROSS",  "DELETE", "DESC",
    "DISTINCT", "DISTINCTROW", "DROP", "ELSE",   "END",     "EQV",    "EXISTS", "FROM",  "FULL",   "GROUP",
    "HAVING", "IMP",    "IN",         "INNER",   "INSERT",  "INTO",   "IS",    "JOIN",   "LEFT",   "LIKE",
    "MOD",    "NOT",    "NULL",       "ON",      "OR",      "ORDER",  "OUTER", "PARAMETERS", "PERCENT", "RIGHT",
    "SELECT", "SET",    "TABLE",      "THEN",    "TOP",     "UNION",  "UPDATE", "VALUES", "WHEN",  "WHERE",
    "XOR"};
constexpr FirstLetters kKeywordFirst = first_letters(kKeywords);
bool jet_keyword(std::string_view w) { return in_sorted(kKeywords, kKeywordFirst, w); }

// Words between operands, which bind less tightly than & (sorted).
constexpr std::string_view kOperators[] = {"AND",  "BETWEEN", "CASE", "ELSE", "END", "EXISTS", "IN",
                                           "IS",   "LIKE",    "NOT",  "OR",   "THEN", "WHEN",   "XOR"};
constexpr FirstLetters kOperatorFirst = first_letters(kOperators);
bool jet_operator(std::string_view w) { return in_sorted(kOperators, kOperatorFirst, w); }

// The words of CASE ... END, whose comparisons are its own.
bool jet_case_word(std::string_view w) {
    for (std::string_view c : {"CASE", "WHEN", "THEN", "ELSE", "END"})
        if (same_word(w, c)) return true;
    return false;
}

// Upper-case letters only (so plain order is the case-blind one), short enough, in order.
template <std::size_t N>
constexpr bool sorted_words(const std::string_view (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].size() > kLongestWord) return false;
        for (char c : table[i])
            if (c < 'A' || c > 'Z') return false;
        if (i > 0 && table[i - 1].compare(table[i]) >= 0) return false;
    }
    return true;
}
constexpr bool operators_are_keywords() {
    for (auto w : kOperators) {
        bool found = false;
        for (auto k : kKeywords) found = found || k == w;
        if (!found) return false;
    }
    return true;
}
static_assert(sorted_words(kKeywords) && sorted_words(kOperators) && operators_are_keywords());

// The functions a text may call, under the names the translator writes them as: ours
// (registered on every connection), or "" where SQLite's own means what the engine's does and
// keeps the name as written; with the count of arguments each takes. Sorted by name.
struct JetFunction {
    std::string_view name;  // upper case
    std::string_view sql;
    std::size_t least, most;
};
constexpr JetFunction kJetFunctions[] = {
    {"ABS", "jet_abs", 1, 1},           {"AVG", "", 1, 1},
    {"CDBL", "jet_cdbl", 1, 1},         {"CINT", "jet_cint", 1, 1},
    {"CLNG", "jet_clng", 1, 1},         {"COUNT", "", 1, 1},
    {"CSTR", "jet_cstr", 1, 1},         {"DATE", "jet_date", 0, 0},
    {"DATEPART", "jet_datepart", 2, 4}, {"DATEVALUE", "jet_datevalue", 1, 1},
    {"DAY", "jet_day", 1, 1},           {"FIX", "jet_fix", 1, 1},
    {"FORMAT", "jet_format", 1, 2},     {"GROUP_CONCAT", "", 1, 2},
    {"HOUR", "jet_hour", 1, 1},         {"IIF", "jet_iif", 3, 3},
    {"INSTR", "jet_instr", 2, 4},       {"INT", "jet_int", 1, 1},
    {"ISNULL", "IS NULL", 1, 1},        {"JSON_GROUP_ARRAY", "", 1, 1},
    {"JSON_GROUP_OBJECT", "", 2, 2},    {"LCASE", "jet_lcase", 1, 1},
    {"LEFT", "jet_left", 2, 2},         {"LEN", "jet_len", 1, 1},
    {"LTRIM", "jet_ltrim", 1, 1},       {"MAX", "", 1, 1},
    {"MID", "jet_mid", 2, 3},           {"MIN", "", 1, 1},
    {"MINUTE", "jet_minute", 1, 1},     {"MONTH", "jet_month", 1, 1},
    {"NOW", "jet_now", 0, 0},           {"NZ", "jet_nz", 1, 2},
    {"RIGHT", "jet_right", 2, 2},       {"RTRIM", "jet_rtrim", 1, 1},
    {"SECOND", "jet_second", 1, 1},     {"SGN", "jet_sgn", 1, 1},
    {"SQR", "jet_sqr", 1, 1},           {"SUM", "", 1, 1},
    {"TOTAL", "", 1, 1},                {"TRIM", "jet_trim", 1, 1},
    {"UCASE", "jet_ucase", 1, 1},       {"VAL", "jet_val", 1, 1},
    {"WEEKDAY", "jet_weekday", 1, 2},   {"YEAR", "jet_year", 1, 1},
};
constexpr std::size_t kLongestFunction = 17;
constexpr bool functions_sorted() {
    for (std::size_t i = 0; i < std::size(kJetFunctions); ++i) {
        if (kJetFunctions[i].name.size() > kLongestFunction) return false;
        for (char c : kJetFunctions[i].name)
            if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
        if (i > 0 && kJetFunctions[i - 1].name.compare(kJetFunctions[i].name) >= 0) return false;
    }
    return true;
}
static_assert(functions_sorted());

// The function a name calls (case-blind), or nullptr.
const JetFunction* jet_function(std::string_view w) {
    if (w.empty() || w.size() > kLongestFunction) return nullptr;
    char upper[kLongestFunction];
    for (std::size_t i = 0; i < w.size(); ++i) upper[i] = jet_upper(w[i]);
    const std::string_view u(upper, w.size());
    const auto at = std::lower_bound(std::begin(kJetFunctions), std::end(kJetFunctions), u,
                                     [](const JetFunction& f, std::string_view n) { return f.name < n; });
    return at != std::end(kJetFunctions) && at->name == u ? at : nullptr;
}

// Functions that fold a select's rows into groups: the engine's, and SQLite's that a text
// may name as they are.
bool aggregate_function(std::string_view w) {
    for (std::string_view f : {"Avg", "Count", "Max", "Min", "Sum", "StDev", "StDevP", "Var", "VarP", "First", "Last",
                               "group_concat", "total", "json_group_array", "json_group_object"})
        if (sys::equalsNoCase(w, f)) return true;
    return false;
}

// Appends a piece of SQLite text, one blank between pieces except around "." and inside
// parentheses (never two "-" or "/" and "*" side by side: SQLite would read a comment).
void put(std::string& out, std::string_view piece) {
    if (piece.empty()) return;
    const char first = piece.front();
    if (!out.empty() && out.back() != '(' && out.back() != '.' && first != ',' && first != ')' && first != '.')
        out += ' ';
    out += piece;
}

std::string jet_upper(std::string_view w) {
    std::string out(w);
    for (char& c : out) c = jet_upper(c);
    return out;
}

std::string jet_number(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    std::string out(buffer);
    if (out.find_first_of(".en") == std::string::npos) out += ".0";
    return out;
}

// A #date# literal as its day number. The engine reads it in US English whatever the user's
// locale: month first where the first number can be a month, day first where it cannot;
// a first number of three or four digits is the year; month names in full or in three
// letters; a time alone is day 0 and the time. 3075 naming the literal otherwise.
double jet_date(std::string_view text) {
    static const vb::Locale us = vb::Locale::usEnglish();
    if (const auto date = vb::readDate(text, us)) return *date;
    throw Error(err::SyntaxError, std::string(kDatabase),
                "Syntax error in date in query expression '#" + std::string(text) + "#'.");
}

// The tokens of a run (what lies between the operators that bind less tightly than &) as
// pieces of SQLite text. SQLite binds + - * / and unary minus as the engine does, so a run
// of those alone stands as written; \, Mod and ^ (functions of ours) are placed by the
// engine's precedence: ^, then unary minus, * and /, \, Mod, + and -.
class JetRun {
public:
    bool empty() const { return text_.empty(); }
    // The pieces as written, in order.
    const std::string& text() const { return text_; }
    void clear() {
        text_.clear();
        spans_.clear();
        ordered_ = false;
    }
    void add(std::string_view piece) {
        if (piece.empty()) return;
        put(text_, piece);
        spans_.emplace_back(text_.size() - piece.size(), piece.size());
        ordered_ = ordered_ || piece == "\\" || piece == "^" || piece == "MOD";
    }
    // The run as SQLite text; nothing when an operator lacks an operand.
    std::optional<std::string> sql() const {
        if (!ordered_) return text_;
        std::size_t i = 0;
        bool bad = false;
        const auto piece = [&](std::size_t k) {
            return std::string_view(text_).substr(spans_[k].first, spans_[k].second);
        };
        // The operator a piece is ('/' for the exact division), 0 for an operand or the end.
        const auto op = [&](std::size_t k) -> char {
            if (k >= spans_.size()) return 0;
            const auto p = piece(k);
            if (p == "+" || p == "-" || p == "*" || p == "\\" || p == "^") return p[0];
            if (p == "* 1.0 /") return '/';
            if (p == "MOD") return 'M';
            return 0;
        };
        const auto operand = [&] {
            std::string out;
            while (i < spans_.size() && !op(i)) put(out, piece(i++));
            if (out.empty()) bad = true;
            return out;
        };
        // Unary signs are gathered, never recursed into: a text of many is no deep call.
        const auto signed_by = [&](const auto& next) {
            std::string out;
            while (op(i) == '+' || op(i) == '-') put(out, piece(i++));
            put(out, next());
            return out;
        };
        // 2 ^ -1 takes its sign with the exponent; -2 ^ 2 is -(2 ^ 2).
        const auto power = [&] {
            std::string x = operand();
            while (op(i) == '^') {
                ++i;
                x = "jet_pow(" + x + ", " + signed_by(operand) + ")";
            }
            return x;
        };
        const auto product = [&] {
            std::string x = signed_by(power);
            while (op(i) == '*' || op(i) == '/') {
                put(x, piece(i++));
                put(x, signed_by(power));
            }
            return x;
        };
        const auto quotient = [&] {
            std::string x = product();
            while (op(i) == '\\') {
                ++i;
                x = "jet_intdiv(" + x + ", " + product() + ")";
            }
            return x;
        };
        const auto remainder = [&] {
            std::string x = quotient();
            while (op(i) == 'M') {
                ++i;
                x = "jet_mod(" + x + ", " + quotient() + ")";
            }
            return x;
        };
        std::string x = remainder();
        while (op(i) == '+' || op(i) == '-') {
            put(x, piece(i++));
            put(x, remainder());
        }
        if (bad || i != spans_.size()) return std::nullopt;
        return x;
    }

private:
    std::string text_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;  // each piece in `text_`
    bool ordered_ = false;                                    // a \, Mod or ^ is in it
};
void put(JetRun& run, std::string_view piece) { run.add(piece); }

// ---------------------------------------------------------------------------------------
// The rewriter

struct TableItem {
    std::string name;    // as written
    std::string schema;  // the context's or an IN file's
    std::string alias;   // as written, or ""
    std::string file;    // the IN path, or ""
    std::string view;    // the reference of the view a linked table is read through, or ""
    std::string text() const {
        if (!view.empty()) return view + " AS " + quote(alias.empty() ? name : alias);
        std::string out = quote(schema) + "." + quote(name);
        if (!alias.empty()) out += " AS " + quote(alias);
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Types: what + does, and what a computed column is

JetType of_kind(JetType::Kind kind) {
    JetType t;
    t.kind = kind;
    return t;
}

JetType exactly(FieldType field, JetType::Kind kind, int size = 0) {
    JetType t = of_kind(kind);
    t.exact = true;
    t.field = field;
    t.size = size;
    return t;
}

// A column's type; one made elsewhere holds whatever it was given.
JetType type_of_column(const JetColumn& c) {
    if (!c.typed) return {};
    switch (c.type) {
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid: return exactly(c.type, JetType::Text, c.size);
    case FieldType::Date: return exactly(c.type, JetType::Date);
    case FieldType::Binary:
    case FieldType::LongBinary: return {};
    default: return exactly(c.type, JetType::Number, c.size);
    }
}

// The type of a declared parameter (PARAMETERS name type).
JetType type_of_declared(std::string_view type) {
    for (std::string_view t : {"Text", "Memo", "Char", "String", "VarChar"})
        if (sys::equalsNoCase(type, t)) return of_kind(JetType::Text);
    for (std::string_view t : {"DateTime", "Date", "Time"})
        if (sys::equalsNoCase(type, t)) return of_kind(JetType::Date);
    for (std::string_view t : {"Bit", "YesNo", "Logical", "Boolean", "Byte", "Short", "Integer", "Long", "Currency",
                               "Money", "Single", "Double", "IEEESingle", "IEEEDouble", "Float", "Real", "Numeric"})
        if (sys::equalsNoCase(type, t)) return of_kind(JetType::Number);
    return {};
}

// One of two values (IIf, Nz): their type when they agree, the other's beside a Null.
JetType either_type(const JetType& a, const JetType& b) {
    if (a.kind == JetType::Null) return b;
    if (b.kind == JetType::Null) return a;
    if (a.kind != b.kind) return {};
    if (a.exact && b.exact && a.field == b.field) {
        JetType t = a;
        t.size = std::max(a.size, b.size);
        return t;
    }
    return of_kind(a.kind);
}

// What a function of the translator's (kJetFunctions) gives, from its arguments' types.
JetType type_of_call(std::string_view f, const std::vector<JetType>& args) {
    const auto named = [&](std::initializer_list<std::string_view> names) {
        for (auto n : names)
            if (sys::equalsNoCase(f, n)) return true;
        return false;
    };
    const JetType first = args.empty() ? JetType{} : args.front();
    if (named({"Max", "Min"})) return first.kind == JetType::Null ? JetType{} : first;
    if (named({"Count"})) return exactly(FieldType::Long, JetType::Number);
    // Sums and means are numbers; a sum of money stays money (its count of ten-thousandths).
    if (named({"Sum"})) {
        if (first.exact && first.field == FieldType::Currency) return first;
        return first.kind == JetType::Number || first.kind == JetType::Date ? of_kind(JetType::Number) : JetType{};
    }
    if (named({"Avg"})) {
        if (first.exact && first.field == FieldType::Currency) return {};
        return first.kind == JetType::Number || first.kind == JetType::Date ? exactly(FieldType::Double, JetType::Number)
                                                                             : JetType{};
    }
    if (named({"IIf"})) return args.size() == 3 ? either_type(args[1], args[2]) : JetType{};
    if (named({"Nz"})) return args.size() == 2 ? either_type(args[0], args[1]) : first;
    // The conversions give their own types.
    if (named({"CInt"})) return exactly(FieldType::Integer, JetType::Number);
    if (named({"CLng"})) return exactly(FieldType::Long, JetType::Number);
    if (named({"CDbl"})) return exactly(FieldType::Double, JetType::Number);
    if (named({"DateValue", "Now", "Date"})) return of_kind(JetType::Date);
    if (named({"UCase", "LCase", "Left", "Right", "Mid", "Trim", "LTrim", "RTrim", "Format", "CStr", "group_concat",
               "json_group_array", "json_group_object"}))
        return of_kind(JetType::Text);
    if (named({"Len", "InStr", "Val", "IsNull", "Abs", "Int", "Fix", "Sgn", "Sqr", "Year", "Month", "Day", "Hour",
               "Minute", "Second", "Weekday", "DatePart", "total"}))
        return of_kind(JetType::Number);
    return {};
}

// The additive level of an expression: terms joined by + and -, each typed by its operands
// (two or more make a number), so that + adds numbers and dates, joins texts, and leaves the
// other cases to jet_add, which decides per row. `run` is the text of the term being read (a
// JetRun's, its \, Mod and ^ placed: they bind above + and -).
struct JetSum {
    std::string text;  // the terms folded so far
    JetType type;
    char op = 0;       // the + or - between `text` and the term being read
    JetType term;      // the term being read
    int operands = 0;
    bool negated = false;

    void operand(const JetType& t) { term = operands++ == 0 ? t : of_kind(JetType::Number); }
    // The term ends at a binary + or - (`next`), or with the piece (0).
    void fold(std::string& run, char next) {
        JetType t = term;
        if (negated && t.kind != JetType::Date && t.kind != JetType::Null) t = of_kind(JetType::Number);
        if (!op) {
            text = std::move(run);
            type = t;
        } else if (op == '+') {
            add(run, t);
        } else {
            subtract(run, t);
        }
        op = next;
        run.clear();
        term = {};
        operands = 0;
        negated = false;
    }
    // The piece read, folded into `run`; its type.
    JetType finish(std::string& run) {
        fold(run, 0);
        run = std::move(text);
        text.clear();
        const JetType out = type;
        type = {};
        return out;
    }

private:
    static bool dated(const JetType& t) { return t.kind == JetType::Number || t.kind == JetType::Date; }
    void add(const std::string& right, const JetType& t) {
        const bool date = type.kind == JetType::Date || t.kind == JetType::Date;
        if (dated(type) && dated(t)) {
            text += " + " + right;
            type = of_kind(date ? JetType::Date : JetType::Number);
        } else if (type.kind == JetType::Text && t.kind == JetType::Text) {
            text += " || " + right;
            type = of_kind(JetType::Text);
        } else if (type.kind == JetType::Null || t.kind == JetType::Null) {
            text += " + " + right;
            type = of_kind(JetType::Null);
        } else {
            text = "jet_add(" + text + ", " + right + ")";
            const bool mixed = (type.kind == JetType::Number && t.kind == JetType::Text) ||
                               (type.kind == JetType::Text && t.kind == JetType::Number);
            type = date ? of_kind(JetType::Date) : mixed ? of_kind(JetType::Number) : JetType{};
        }
    }
    void subtract(const std::string& right, const JetType& t) {
        text += " - " + right;
        if (type.kind == JetType::Null || t.kind == JetType::Null)
            type = of_kind(JetType::Null);
        else if (type.kind == JetType::Date && t.kind == JetType::Date)
            type = exactly(FieldType::Double, JetType::Number);  // days between, with their fraction
        else if ((type.kind == JetType::Date && (t.kind == JetType::Number || t.kind == JetType::Text)) ||
                 (t.kind == JetType::Date && (type.kind == JetType::Number || type.kind == JetType::Text)))
            type = of_kind(JetType::Date);
        else if (type.kind != JetType::Unknown && t.kind != JetType::Unknown)
            type = of_kind(JetType::Number);
        else
            type = {};
    }
};

// Whether a token ends an operand, so that a + or - after it joins two (not a sign).
bool ends_operand(const JetToken& t) {
    switch (t.type) {
    case JetToken::Number:
    case JetToken::Text:
    case JetToken::Date:
    case JetToken::Name:
    case JetToken::Mark: return true;
    case JetToken::Punct: return t.text == ")";
    case JetToken::Word: return !t.keyword || same_word(t.text, "NULL");  // Mod is an operator
    default: return false;
    }
}

// Where the items of a VALUES list or of an appended select are stored: the Yes/No fields
// among them, by position, or by the items' names for a select appended by name (its first
// member names them; later members of a union follow by position).
struct JetStore {
    std::vector<bool> boolean;
    std::vector<std::string> names;
    bool by_name = false;
    std::string kept_name;  // the alias the last item wrapped was given for its column's name
    // Fills the above when first asked (a list of literals asks nothing).
    std::function<void(JetStore&)> load;
    bool boolean_at(std::size_t index, std::string_view name) {
        if (load) std::exchange(load, nullptr)(*this);
        if (by_name) {
            bool yes = false;
            for (const auto& n : names) yes = yes || (!name.empty() && sys::equalsNoCase(n, name));
            if (boolean.size() <= index) boolean.resize(index + 1, false);
            boolean[index] = yes;
            return yes;
        }
        return index < boolean.size() && boolean[index];
    }
};

// A table a statement reads, for the types of its columns (learned when first asked).
struct ScopeTable {
    std::string name;
    std::string alias;
    std::string schema;  // "" when its columns are not learned (another file, a view, a sub-query)
    bool named(std::string_view q) const { return sys::equalsNoCase(alias.empty() ? name : alias, q); }
};

// Where a select stands: the statement's own, a table of a FROM, or an operand of an
// expression (IN, EXISTS, a value), which may name the tables of the selects around it.
enum class Place { Statement, Derived, Operand };

// What a select's rows come from: a FROM's table (its schema and name), or a sub-query or a
// view (no stored table, no rowid); `ref` is what its columns are qualified with.
struct RowSource {
    std::string ref;
    std::string schema;
    std::string table;
};

// SQLite's limit on the length of a statement (SQLITE_MAX_SQL_LENGTH's default).
constexpr std::size_t kLongestStatement = 1000000;

// What the rewriter knows of a select while it reads it.
struct SelectScope {
    std::string top;          // the n of TOP n, "" without
    bool percent = false;     // TOP n PERCENT
    bool aggregates = false;  // an aggregate function of its own (not of a sub-query)
    std::vector<RowSource> sources;
};

// An item of a select's list: its text without the alias, the alias, its tokens.
struct ListItem {
    std::string text;
    std::string alias;
    std::size_t from = 0, to = 0;
    bool star() const { return text == "*" || (text.size() > 2 && text.ends_with(".*")); }
};

// An item of ORDER BY: its text and its direction as written ("", "ASC", "DESC").
struct OrderKey {
    std::string text;
    std::string direction;
};

// Names no table of the engine's may have: the storage's own catalogue (sqlite_master,
// sqlite_sequence and the rest) and the layer's hidden table.
bool reserved_table(std::string_view name) {
    return (name.size() >= 7 && same_word(name.substr(0, 7), "sqlite_")) || same_word(name, kCatalog);
}

class JetRewriter {
public:
    JetRewriter(std::string_view jet, const TranslateContext& context)
        : jet_(jet), context_(context), tokens_(jet_tokens(jet)) {}

    JetStatement run() {
        if (word("PARAMETERS")) declarations();
        if (word("SELECT")) {
            std::string select = this->select(Place::Statement);
            if (!target_.name.empty()) {
                st_.kind = JetStatement::MakeTable;
                set_target(target_);
                st_.source = select;
                st_.sql = "CREATE TABLE " + quote(target_.schema) + "." + quote(target_.name) + " AS " + select;
            } else {
                st_.kind = JetStatement::Select;
                st_.sql = std::move(select);
            }
        } else if (word("INSERT")) {
            insert();
        } else if (word("UPDATE")) {
            update();
        } else if (word("DELETE")) {
            remove();
        } else if (word("DROP") && word("TABLE", 1)) {
            p_ += 2;
            st_.kind = JetStatement::DropTable;
            TableItem t = table_item(false);
            set_target(t);
            st_.sql = "DROP TABLE " + quote(t.schema) + "." + quote(t.name);
        } else if (at().type == JetToken::End) {
            fail();
        } else {
            st_.kind = JetStatement::Other;
            st_.sql = expression({}, false);
        }
        if (punct(";")) {
            if (at(1).type != JetToken::End) raise(err::TextAfterStatement, kDatabase);
            ++p_;
        }
        if (at().type != JetToken::End) fail();
        return std::move(st_);
    }

    std::string criteria() {
        names_are_columns_ = true;
        std::string out = expression({}, false);
        if (at().type != JetToken::End || out.empty()) fail();
        return out;
    }

private:
    std::string_view jet_;
    const TranslateContext& context_;
    std::vector<JetToken> tokens_;
    std::size_t p_ = 0;
    JetStatement st_;
    std::map<std::string, int> numbers_;  // parameter name (lower case) → ?NNN
    TableItem target_;                    // SELECT ... INTO
    std::vector<SelectScope> scopes_;     // the selects being read, the innermost last
    bool names_are_columns_ = false;
    int depth_ = 0;
    std::map<std::string, JetType> parameter_types_;      // declared parameters (lower case)
    std::vector<std::vector<ScopeTable>> column_scopes_;  // the tables of the statements being read
    std::map<std::string, JetColumns> known_columns_;     // by schema, table and column
    JetStore* store_ = nullptr;                           // where the statement's select is stored
    std::vector<JetType> select_types_;                   // the columns of the last select read

    // Parentheses and sub-queries nest to a depth that no stack runs out on.
    struct Nesting {
        static constexpr int kLimit = 200;
        JetRewriter& r;
        explicit Nesting(JetRewriter& of) : r(of) {
            if (++r.depth_ > kLimit) {
                --r.depth_;
                r.fail();
            }
        }
        ~Nesting() { --r.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
    };

    [[noreturn]] void fail() const { raise(err::SyntaxError, kDatabase, jet_); }
    const JetToken& at(std::size_t k = 0) const { return tokens_[std::min(p_ + k, tokens_.size() - 1)]; }
    bool word(std::string_view w, std::size_t k = 0) const {
        return at(k).type == JetToken::Word && same_word(at(k).text, w);
    }
    bool punct(std::string_view s, std::size_t k = 0) const { return at(k).type == JetToken::Punct && at(k).text == s; }
    void expect_word(std::string_view w) {
        if (!word(w)) fail();
        ++p_;
    }
    void expect_punct(std::string_view s) {
        if (!punct(s)) fail();
        ++p_;
    }
    bool is_name(std::size_t k = 0) const {
        return at(k).type == JetToken::Name || (at(k).type == JetToken::Word && !at(k).keyword);
    }
    std::string take_name() {
        if (!is_name()) fail();
        return tokens_[p_++].text;
    }

    int parameter(const std::string& name) {
        if (!name.empty())
            if (auto found = numbers_.find(sys::lowerAscii(name)); found != numbers_.end()) return found->second;
        st_.parameters.push_back(name);
        const int n = static_cast<int>(st_.parameters.size());
        if (!name.empty()) numbers_.emplace(sys::lowerAscii(name), n);
        return n;
    }
    bool is_parameter(const std::string& name) const {
        if (names_are_columns_) return false;
        if (numbers_.count(sys::lowerAscii(name))) return true;
        for (const auto& p : context_.parameters)
            if (sys::equalsNoCase(p, name)) return true;
        return false;
    }

    void set_target(const TableItem& t) {
        st_.target = t.name;
        st_.target_schema = t.schema;
        st_.target_file = t.file;
    }

    // PARAMETERS name type [, ...]; the names take the first numbers in their order.
    void declarations() {
        ++p_;
        for (;;) {
            const std::string name = take_name();
            if (numbers_.count(sys::lowerAscii(name))) fail();
            parameter(name);
            if (!is_name() && at().type != JetToken::Word) fail();
            parameter_types_[sys::lowerAscii(name)] = type_of_declared(tokens_[p_++].text);
            if (punct("(")) {
                p_ += 1;
                if (at().type != JetToken::Number) fail();
                ++p_;
                expect_punct(")");
            }
            if (!punct(",")) break;
            ++p_;
        }
        expect_punct(";");
        if (!word("SELECT") && !word("INSERT") && !word("UPDATE") && !word("DELETE")) fail();
    }

    // A file's schema for IN 'path'.
    std::string other_schema(const std::string& path) {
        if (!context_.other_schema) raise(err::NotSupported, kDatabase, jet_);
        st_.other_files.push_back(path);
        std::string alias = context_.other_schema(path);
        if (alias.empty()) raise(err::NotSupported, kDatabase, jet_);
        return alias;
    }

    // A table named where one is read or written: [IN 'path'] and, when `alias`, [AS] alias.
    TableItem table_item(bool alias) {
        TableItem t;
        t.name = take_name();
        // A schema's name before the table's (main.T, temp.T) is SQLite's, not the engine's:
        // no such table, as the storage's own catalogue is none.
        if (punct(".") && (at(1).type == JetToken::Name || at(1).type == JetToken::Word)) {
            std::string dotted = t.name;
            while (punct(".") && (at(1).type == JetToken::Name || at(1).type == JetToken::Word)) {
                dotted += "." + at(1).text;
                p_ += 2;
            }
            raise(err::NoInputTable, kDatabase, dotted);
        }
        if (reserved_table(t.name)) raise(err::NoInputTable, kDatabase, t.name);
        t.schema = context_.schema;
        if (word("IN") && at(1).type == JetToken::Text) {
            t.file = at(1).text;
            p_ += 2;
            t.schema = other_schema(t.file);
        } else {
            for (const auto& [name, view] : context_.views)
                if (sys::equalsNoCase(name, t.name)) t.view = view;
        }
        if (alias) {
            if (word("AS")) {
                ++p_;
                t.alias = take_name();
            } else if (is_name()) {
                t.alias = take_name();
            }
        }
        return t;
    }

    // ---- SELECT

    SelectScope& scope() { return scopes_.back(); }

    // From SELECT to the end of this select (the text's end, or the ")" of a sub-query);
    // `member`: one after a UNION.
    std::string select(Place place, bool member = false) {
        expect_word("SELECT");
        scopes_.emplace_back();
        std::string quantifiers;  // DISTINCT, ALL
        bool distinct = false, distinct_row = false;
        for (;;) {
            if (word("DISTINCT") || word("ALL")) {
                distinct = distinct || word("DISTINCT");
                put(quantifiers, tokens_[p_++].text);
            } else if (word("DISTINCTROW")) {
                ++p_;
                distinct_row = true;
            } else if (word("TOP")) {
                ++p_;
                if (at().type != JetToken::Number || at().text.find_first_not_of("0123456789") != std::string::npos)
                    fail();
                scope().top = tokens_[p_++].text;
                if (word("PERCENT")) {
                    ++p_;
                    scope().percent = true;
                }
                // A LIMIT after a UNION's last select would limit the whole union.
                if (member) raise(err::NotSupported, kDatabase, jet_);
            } else {
                break;
            }
        }
        // The tables its columns come from (the clause comes after them), for their types.
        column_scopes_.push_back(tables_ahead());
        JetStore* store = place == Place::Statement ? store_ : nullptr;
        std::vector<JetType> types;
        std::vector<ListItem> items;
        std::string list;
        for (;;) {
            ListItem item;
            item.from = p_;
            item.text = expression({"FROM", "INTO"}, false, true, &types, store);
            item.to = p_;
            put(list, item.text);
            if (item.to - item.from >= 2 && tokens_[item.to - 2].type == JetToken::Word &&
                same_word(tokens_[item.to - 2].text, "AS"))
                item.alias = tokens_[item.to - 1].text;
            else if (store)
                item.alias = std::exchange(store->kept_name, {});
            if (!item.alias.empty()) {
                const std::string suffix = " AS " + quote(item.alias);
                if (item.text.ends_with(suffix)) item.text.resize(item.text.size() - suffix.size());
            }
            items.push_back(std::move(item));
            if (!punct(",")) break;
            ++p_;
            put(list, ",");
        }
        if (store) store->by_name = false;
        if (word("INTO")) {
            if (place != Place::Statement || !target_.name.empty()) fail();
            ++p_;
            target_ = table_item(false);
        }
        std::string body;  // FROM to HAVING
        if (word("FROM")) {
            ++p_;
            put(body, "FROM");
            put(body, from_list());
        }
        bool grouped = false;  // GROUP BY or HAVING of its own
        std::string order_words;
        std::vector<OrderKey> keys;
        while (!at_select_end()) {
            if (word("UNION")) {
                // SQLite takes no LIMIT before a UNION.
                if (!scope().top.empty()) raise(err::NotSupported, kDatabase, jet_);
                std::string out = plain_select(quantifiers, list, body, distinct_row && !distinct, grouped, items,
                                               order_words, keys);
                put(out, jet_upper(tokens_[p_++].text));
                if (word("ALL")) put(out, tokens_[p_++].text);
                scopes_.pop_back();
                column_scopes_.pop_back();
                put(out, select(place, true));
                // A union's column has a type where its members agree.
                for (std::size_t i = 0; i < types.size(); ++i) {
                    const bool star = types[i].star;
                    types[i] = types.size() != select_types_.size() || star || select_types_[i].star
                                   ? JetType{}
                                   : either_type(types[i], select_types_[i]);
                    types[i].star = star;
                }
                finish_select(place, member, std::move(types));
                return out;
            }
            // ORDER BY comes last.
            if (!keys.empty()) fail();
            if (word("HAVING") || (word("GROUP") && word("BY", 1))) {
                grouped = true;
                if (outermost()) st_.grouped = true;
            }
            if (word("WHERE") || word("HAVING")) {
                put(body, tokens_[p_++].text);
            } else if (word("GROUP") && word("BY", 1)) {
                put(body, tokens_[p_++].text);
                put(body, tokens_[p_++].text);
            } else if (word("ORDER") && word("BY", 1)) {
                order_words = tokens_[p_].text + " " + tokens_[p_ + 1].text;
                p_ += 2;
                keys = order_keys();
                continue;
            } else {
                fail();
            }
            put(body, expression({"WHERE", "GROUP", "HAVING", "ORDER", "UNION"}, true));
        }
        // A place in the list means that item's expression: the rows of a select over one
        // table get their key as an added first column. (ORDER BY after a UNION orders the
        // union's columns, which have no expressions.)
        if (!member)
            for (auto& key : keys)
                if (const ListItem* item = item_at(key, items)) key.text = item->text;
        std::string out = scope().top.empty() || (keys.empty() && !scope().percent)
                              ? plain_select(quantifiers, list, body, distinct_row && !distinct, grouped, items,
                                             order_words, keys)
                              : top_select(place, quantifiers, list, body, distinct_row && !distinct, grouped,
                                           items, order_words, keys);
        scopes_.pop_back();
        column_scopes_.pop_back();
        finish_select(place, member, std::move(types));
        return out;
    }
    void finish_select(Place place, bool member, std::vector<JetType> types) {
        if (place == Place::Statement && !member) st_.types = types;
        select_types_ = std::move(types);
    }
    // Whether the select being read is the statement's own (not a sub-query).
    bool outermost() const { return scopes_.size() == 1; }
    bool at_select_end() const { return at().type == JetToken::End || punct(")") || punct(";"); }

    // ORDER BY's items, each with its direction.
    std::vector<OrderKey> order_keys() {
        std::vector<OrderKey> out;
        for (;;) {
            OrderKey key;
            key.text = expression({"ASC", "DESC", "WHERE", "GROUP", "HAVING", "ORDER", "UNION"}, false);
            if (key.text.empty()) fail();
            if (word("ASC") || word("DESC")) key.direction = jet_upper(tokens_[p_++].text);
            out.push_back(std::move(key));
            if (!punct(",")) return out;
            ++p_;
        }
    }

    static std::string order_text(const std::string& words, const std::vector<OrderKey>& keys) {
        if (keys.empty()) return {};
        std::string out = words;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            out += (i ? ", " : " ") + keys[i].text;
            if (!keys[i].direction.empty()) out += " " + keys[i].direction;
        }
        return out;
    }

    // The select as written, its DISTINCTROW made a grouping and its TOP n (without ORDER BY:
    // the first n rows) a LIMIT.
    std::string plain_select(const std::string& quantifiers, const std::string& list, std::string body,
                             bool distinct_row, bool grouped, const std::vector<ListItem>& items,
                             const std::string& order_words, const std::vector<OrderKey>& keys) {
        std::string out = "SELECT";
        put(out, quantifiers);
        put(out, list);
        if (distinct_row && !grouped) put(body, distinct_rows(items));
        put(out, body);
        put(out, order_text(order_words, keys));
        if (!scope().top.empty()) put(out, "LIMIT " + scope().top);
        return out;
    }

    // TOP n under an ORDER BY keeps the rows tied with the n-th; TOP n PERCENT keeps that
    // share of the rows, rounded up. The rows are ranked in a copy of the select that carries
    // its keys ("dao$k1", ...): the statement's own select (and a FROM's) keeps its columns
    // and takes as many rows as rank within the cut (SQLite's LIMIT may be a sub-query, but
    // one that names no outer table); an operand, which may name the tables around it, reads
    // its rows from the ranked copy itself.
    std::string top_select(Place place, const std::string& quantifiers, const std::string& list, std::string body,
                           bool distinct_row, bool grouped, const std::vector<ListItem>& items,
                           const std::string& order_words, const std::vector<OrderKey>& keys) {
        if (distinct_row && !grouped) put(body, distinct_rows(items));
        const bool operand = place == Place::Operand;
        const bool star = std::any_of(items.begin(), items.end(), [](const ListItem& i) { return i.star(); });
        std::string inner = "SELECT";
        put(inner, quantifiers);
        if (operand && !star) {
            for (std::size_t i = 0; i < items.size(); ++i)
                put(inner, (i ? ", " : "") + items[i].text + " AS " + quote("dao$" + std::to_string(i + 1)));
        } else {
            put(inner, list);
        }
        std::string window;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string column = quote("dao$k" + std::to_string(i + 1));
            put(inner, ", (" + key_expression(keys[i], items) + ") AS " + column);
            window += (i ? ", " : "") + column + (keys[i].direction.empty() ? "" : " " + keys[i].direction);
        }
        put(inner, body);
        const std::string& n = scope().top;
        std::string ranked = "SELECT *, " +
                             (keys.empty() ? std::string("row_number() OVER ()")
                                           : "rank() OVER (ORDER BY " + window + ")") +
                             " AS \"dao$rank\"";
        std::string cut = "\"dao$rank\" <= " + n;
        if (scope().percent) {
            ranked += ", count(*) OVER () AS \"dao$count\"";
            cut = "\"dao$rank\" <= (\"dao$count\" * " + n + " + 99) / 100";
        }
        ranked += " FROM (" + inner + ")";
        if (operand) {
            std::string columns = star ? "*" : "";
            for (std::size_t i = 0; !star && i < items.size(); ++i)
                columns += (i ? ", " : "") + quote("dao$" + std::to_string(i + 1));
            return "SELECT " + columns + " FROM (" + ranked + ") WHERE " + cut + " ORDER BY \"dao$rank\"";
        }
        std::string out = "SELECT";
        put(out, quantifiers);
        put(out, list);
        put(out, body);
        put(out, order_text(order_words, keys));
        put(out, "LIMIT (SELECT count(*) FROM (" + ranked + ") WHERE " + cut + ")");
        // The select is written twice, so TOPs nested in FROM double the text at each level:
        // past SQLite's own limit on a statement's length, it is refused here.
        if (out.size() > kLongestStatement) fail();
        return out;
    }

    // The item of the list an ORDER BY key names by its place, or nullptr (no place, one
    // beyond the list, or one that a "*" before it hides).
    static const ListItem* item_at(const OrderKey& key, const std::vector<ListItem>& items) {
        if (key.text.empty() || key.text.size() > 4 || key.text.find_first_not_of("0123456789") != std::string::npos)
            return nullptr;
        const std::size_t n = std::stoul(key.text);
        if (n < 1 || n > items.size()) return nullptr;
        for (std::size_t i = 0; i < n; ++i)
            if (items[i].star()) return nullptr;
        return &items[n - 1];
    }

    // An ORDER BY key as an expression of the select's tables: an alias of the list stands
    // for that item (SQLite knows aliases in ORDER BY only). A place left (hidden by a "*")
    // cannot be ranked.
    std::string key_expression(const OrderKey& key, const std::vector<ListItem>& items) {
        if (key.text.find_first_not_of("0123456789") == std::string::npos) raise(err::NotSupported, kDatabase, jet_);
        // Names in the key's text are quoted identifiers; one that is no column of a table
        // (no "." on either side) and names an alias is that item.
        std::string out;
        std::size_t i = 0;
        const std::string& t = key.text;
        while (i < t.size()) {
            if (t[i] == '\'') {
                // A literal, '' inside it standing for a quote.
                const std::size_t start = i++;
                while (i < t.size()) {
                    if (t[i] != '\'') {
                        ++i;
                    } else if (i + 1 < t.size() && t[i + 1] == '\'') {
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                }
                out.append(t, start, i - start);
            } else if (t[i] == '"') {
                const std::size_t start = i;
                std::string name;
                for (++i; i < t.size(); ++i) {
                    if (t[i] == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                        name += '"';
                        ++i;
                    } else if (t[i] == '"') {
                        break;
                    } else {
                        name += t[i];
                    }
                }
                ++i;
                const bool qualified = (start > 0 && t[start - 1] == '.') || (i < t.size() && t[i] == '.');
                const ListItem* aliased = nullptr;
                for (const auto& item : items)
                    if (!qualified && !item.alias.empty() && sys::equalsNoCase(item.alias, name)) aliased = &item;
                if (aliased)
                    out += "(" + aliased->text + ")";
                else
                    out.append(t, start, i - start);
            } else {
                out += t[i++];
            }
        }
        return out;
    }

    // DISTINCTROW: each row of the tables whose fields the list shows once, however often a
    // join repeats it (grouped by their rowids). Nothing when the list shows every table's
    // fields, or a sub-query's or a view's, which have no rowid.
    std::string distinct_rows(const std::vector<ListItem>& items) {
        const auto& sources = scope().sources;
        if (sources.size() < 2 || scope().aggregates) return {};
        std::vector<char> shown(sources.size(), 0);
        bool every = false;
        const auto show = [&](std::string_view ref) {
            for (std::size_t i = 0; i < sources.size(); ++i)
                if (sys::equalsNoCase(sources[i].ref, ref)) shown[i] = 1;
        };
        const auto columns = [&](const RowSource& s) {
            std::vector<std::string> out;
            for (const auto& c : columns_of(s.schema, s.table, {}).columns) out.push_back(c.name);
            return out;
        };
        const auto is_word = [&](std::size_t k, std::string_view w) {
            return tokens_[k].type == JetToken::Word && same_word(tokens_[k].text, w);
        };
        const auto is_punct = [&](std::size_t k, std::string_view w) {
            return tokens_[k].type == JetToken::Punct && tokens_[k].text == w;
        };
        for (const auto& item : items) {
            if (item.to - item.from == 1 && is_punct(item.from, "*")) every = true;
            for (std::size_t k = item.from; k < item.to && !every; ++k) {
                if (is_punct(k, "(") && is_word(k + 1, "SELECT")) {
                    // A sub-query's names are its own tables'.
                    for (int depth = 0; k < item.to; ++k) {
                        if (is_punct(k, "(")) ++depth;
                        if (is_punct(k, ")") && --depth == 0) break;
                    }
                    continue;
                }
                const JetToken& t = tokens_[k];
                if (t.type != JetToken::Name && (t.type != JetToken::Word || t.keyword)) continue;
                if (k > item.from && (is_punct(k - 1, ".") || is_word(k - 1, "AS"))) continue;
                if (is_punct(k + 1, ".")) {
                    show(t.text);
                } else if (!is_punct(k + 1, "(")) {
                    // A bare name is a field of the tables that have one of that name.
                    bool owned = false;
                    for (std::size_t i = 0; i < sources.size(); ++i) {
                        if (sources[i].table.empty()) continue;
                        for (const auto& c : columns(sources[i])) {
                            if (!sys::equalsNoCase(c, t.text)) continue;
                            shown[i] = 1;
                            owned = true;
                        }
                    }
                    const bool unknown = !context_.columns_of ||
                                         std::any_of(sources.begin(), sources.end(),
                                                     [](const RowSource& s) { return s.table.empty(); });
                    if (!owned && unknown) every = true;
                }
            }
        }
        if (every || std::all_of(shown.begin(), shown.end(), [](char c) { return c != 0; }) ||
            std::none_of(shown.begin(), shown.end(), [](char c) { return c != 0; }))
            return {};
        std::string out;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            if (!shown[i]) continue;
            if (sources[i].table.empty()) return {};
            // A name of the rowid that no column shadows.
            const auto taken = columns(sources[i]);
            std::string_view rowid;
            for (std::string_view alias : {"rowid", "_rowid_", "oid"}) {
                if (std::none_of(taken.begin(), taken.end(), [&](const std::string& c) { return sys::equalsNoCase(c, alias); })) {
                    rowid = alias;
                    break;
                }
            }
            if (rowid.empty()) return {};
            out += (out.empty() ? "GROUP BY " : ", ") + quote(sources[i].ref) + "." + std::string(rowid);
        }
        if (outermost()) st_.grouped = true;
        return out;
    }

    // FROM's tables: lists, joins with ON, parenthesised joins, sub-queries with aliases.
    std::string from_list() {
        std::string out;
        for (;;) {
            put(out, join_chain());
            if (!punct(",")) break;
            ++p_;
            put(out, ",");
        }
        return out;
    }

    std::string join_chain() {
        std::string out;
        put(out, from_primary());
        for (;;) {
            std::size_t k = 0;
            std::string kind;
            if (word("INNER") || word("CROSS")) {
                kind = at().text;
                k = 1;
            } else if (word("LEFT") || word("RIGHT") || word("FULL")) {
                kind = at().text;
                k = 1;
                if (word("OUTER", 1)) {
                    kind += " OUTER";
                    k = 2;
                }
            }
            if (!word("JOIN", k)) break;
            p_ += k + 1;
            put(out, kind);
            put(out, "JOIN");
            put(out, from_primary());
            if (word("ON")) {
                ++p_;
                put(out, "ON");
                put(out, expression({"INNER", "LEFT", "RIGHT", "FULL", "CROSS", "JOIN", "WHERE", "GROUP", "HAVING",
                                     "ORDER", "UNION", "INTO"},
                                    true));
            }
        }
        return out;
    }

    std::string from_primary() {
        const Nesting nesting(*this);
        std::string out;
        if (punct("(")) {
            ++p_;
            put(out, "(");
            if (word("SELECT")) {
                put(out, select(Place::Derived));
                expect_punct(")");
                put(out, ")");
                if (word("AS")) ++p_;
                RowSource source;
                if (is_name()) {
                    source.ref = take_name();
                    put(out, "AS");
                    put(out, quote(source.ref));
                }
                scope().sources.push_back(std::move(source));
            } else {
                put(out, from_list());
                expect_punct(")");
                put(out, ")");
            }
            return out;
        }
        const TableItem t = table_item(true);
        RowSource source{t.alias.empty() ? t.name : t.alias, {}, {}};
        if (t.view.empty()) {
            source.schema = t.schema;
            source.table = t.name;
        }
        scope().sources.push_back(std::move(source));
        return t.text();
    }

    // ---- expressions

    // Tokens up to one of `stops` (or ")" or the end) at this level of parentheses; "," ends
    // it too unless `lists`. `&` joins the runs of tokens between the operators that bind
    // less tightly than it does. Where the result is a value (`values`: a select's columns,
    // what SET and VALUES store, and what is nested in them), an item with a comparison or a
    // logical operator at its own level gives True as -1, as the engine does (SQLite: 1);
    // conditions (WHERE, ON, HAVING) stay as written, so SQLite keeps its indexes. + and -
    // join the terms of each run by their types (JetSum). `types` gets each item's type; an
    // item `store` puts into a Yes/No field stores False for Null.
    std::string expression(std::initializer_list<std::string_view> stops, bool lists, bool values = false,
                           std::vector<JetType>* types = nullptr, JetStore* store = nullptr) {
        const Nesting nesting(*this);
        std::string done;
        JetRun run;
        std::vector<std::string> chain;
        std::size_t item = 0;          // where the item being read starts in `done`
        bool logical = false, cases = false;
        JetSum sum;                    // the piece being read, by its + and -
        JetType run_type;              // the type of the last run put into `done`
        // A select's list comes an item at a time: the item's place, and whether a `*` before
        // it shifted the places, follow from the items typed before it.
        std::size_t index = types ? types->size() : 0;  // the item's place in the list
        std::size_t first = p_;        // the item's first token
        bool recorded = false, star = false;
        bool shifted = types && std::any_of(types->begin(), types->end(), [](const JetType& t) { return t.star; });
        std::string bare, bare_name;   // the item's text and name when it is one column alone
        const auto run_text = [&] {
            auto text = run.sql();
            if (!text) fail();
            run.clear();
            return std::move(*text);
        };
        // The piece read so far (the terms joined by + and -) as SQLite text; its type in `type`.
        const auto take_piece = [&](JetType& type) {
            std::string text = run_text();
            if (sum.op && text.empty()) fail();
            type = sum.finish(text);
            return text;
        };
        const auto close_run = [&] {
            JetType type;
            std::string text = take_piece(type);
            if (!chain.empty()) {
                if (text.empty()) fail();
                std::string joined = chain.front();
                for (std::size_t i = 1; i < chain.size(); ++i) joined = "jet_concat(" + joined + ", " + chain[i] + ")";
                text = "jet_concat(" + joined + ", " + text + ")";
                chain.clear();
                type = of_kind(JetType::Text);
            }
            if (!text.empty()) run_type = type;
            put(done, text);
        };
        // Ends the item read so far (at ",", AS or the end); `alias` is the name AS gives it.
        const auto close_item = [&](const std::string* alias) {
            const bool alone = !bare.empty() && run.text() == bare && chain.empty() && !sum.op && !logical && !cases &&
                               trim_blanks(std::string_view(done).substr(item)).empty();
            close_run();
            if (values && logical && !cases) {
                std::size_t from = item;
                while (from < done.size() && done[from] == ' ') ++from;
                done.replace(from, std::string::npos, "-(" + done.substr(from) + ")");
            }
            if (!recorded && done.size() > item) {
                recorded = true;
                JetType type = cases ? JetType{} : logical ? of_kind(JetType::Number) : run_type;
                type.star = star;
                if (types) types->push_back(type);
                // A Yes/No field stores False for Null (a literal alone is no Null).
                const std::string name = alias ? *alias : alone ? bare_name : std::string();
                const JetToken& lead = tokens_[first];
                const bool literal = (alias ? p_ - 1 : p_) == first + 1 &&
                                     (lead.type == JetToken::Number || lead.type == JetToken::Text ||
                                      lead.type == JetToken::Date ||
                                      (lead.type == JetToken::Word &&
                                       (same_word(lead.text, "True") || same_word(lead.text, "False"))));
                if (store && !shifted && !literal && store->boolean_at(index, name)) {
                    std::size_t from = item;
                    while (from < done.size() && done[from] == ' ') ++from;
                    done.replace(from, std::string::npos, "coalesce(" + done.substr(from) + ", 0)");
                    // A select's column keeps its name, which an append by name goes by.
                    if (!alias && alone && types) {
                        put(done, "AS " + quote(bare_name));
                        store->kept_name = bare_name;
                    }
                }
                shifted = shifted || star;
            }
            logical = cases = false;
        };
        const auto boundary = [&](std::string_view piece, const std::string* alias = nullptr) {
            if (piece == "," || piece == "AS") close_item(alias);
            close_run();
            if (piece != "," && piece != "AS") {
                if (jet_case_word(piece))
                    cases = true;
                else
                    logical = true;
            }
            put(done, piece);
            if (piece == ",") {
                item = done.size();
                first = p_ + 1;
                ++index;
                recorded = star = false;
                bare.clear();
            }
        };
        for (;;) {
            const JetToken& t = at();
            if (t.type == JetToken::End || (t.type == JetToken::Punct && (t.text == ")" || t.text == ";"))) break;
            if (t.type == JetToken::Punct && t.text == "," && !lists) break;
            if (t.keyword) {
                // Every stop is a keyword.
                bool stop = false;
                for (auto s : stops) stop = stop || same_word(t.text, s);
                // Left( and Right( are functions, not joins.
                if (stop && !(punct("(", 1) && jet_function(t.text))) break;
            }
            switch (t.type) {
            case JetToken::Text:
                // Texts compare case-blind whatever they are compared with (a column's
                // collation would do only against a column). Marks stay bare: a collation
                // on a number's comparison would keep SQLite from its index.
                put(run, doubled_text(t.text, '\'', '\'') + " COLLATE NOCASE");
                sum.operand(of_kind(JetType::Text));
                ++p_;
                break;
            case JetToken::Number:
                put(run, t.text);
                sum.operand(of_kind(JetType::Number));
                ++p_;
                break;
            case JetToken::Date:
                put(run, jet_number(jet_date(t.text)));
                sum.operand(of_kind(JetType::Date));
                ++p_;
                break;
            case JetToken::Mark:
                if (names_are_columns_) fail();
                put(run, "?" + std::to_string(parameter({})));
                sum.operand({});
                ++p_;
                break;
            case JetToken::Punct:
                if (t.text == "&") {
                    if (run.empty()) fail();
                    JetType ignored;
                    chain.push_back(take_piece(ignored));
                    ++p_;
                } else if (t.text == "(") {
                    ++p_;
                    std::vector<JetType> inner_types;
                    const bool query = word("SELECT");
                    std::string inner = query ? select(Place::Operand) : expression({}, true, values, &inner_types);
                    if (query) inner_types = select_types_;
                    expect_punct(")");
                    put(run, "(" + inner + ")");
                    sum.operand(inner_types.size() == 1 && !inner_types.front().star ? inner_types.front() : JetType{});
                } else if (t.text == "," || t.text == "=" || t.text == "<" || t.text == ">" || t.text == "<=" ||
                           t.text == ">=" || t.text == "<>") {
                    boundary(t.text);
                    ++p_;
                } else if (t.text == "/") {
                    // Division is never an integer's: 5 / 2 is 2.5.
                    put(run, "* 1.0 /");
                    ++p_;
                } else if ((t.text == "+" || t.text == "-") && !run.empty() && ends_operand(tokens_[p_ - 1])) {
                    // Between two operands: the term before it ends.
                    std::string term = run_text();
                    sum.fold(term, t.text[0]);
                    ++p_;
                } else {
                    if (t.text == "-") sum.negated = !sum.negated;
                    // "*" alone is every column.
                    if (t.text == "*" && run.empty() && sum.text.empty()) star = true;
                    put(run, t.text);
                    ++p_;
                }
                break;
            case JetToken::Word:
                if (sys::equalsNoCase(t.text, "AS")) {
                    ++p_;
                    const std::string alias = is_name() ? at().text : std::string();
                    boundary("AS", &alias);
                    put(done, quote(take_name()));
                    break;
                }
                if (sys::equalsNoCase(t.text, "True") || sys::equalsNoCase(t.text, "False")) {
                    put(run, sys::equalsNoCase(t.text, "True") ? "-1" : "0");
                    sum.operand(of_kind(JetType::Number));
                    ++p_;
                    break;
                }
                if (same_word(t.text, "MOD")) {
                    put(run, "MOD");
                    ++p_;
                    break;
                }
                if (same_word(t.text, "XOR") || same_word(t.text, "EQV") || same_word(t.text, "IMP"))
                    raise(err::SyntaxError, kDatabase, t.text);
                if (t.keyword && jet_operator(t.text)) {
                    boundary(jet_upper(t.text));
                    ++p_;
                    break;
                }
                if (punct("(", 1) && (!t.keyword || jet_function(t.text))) {
                    JetType type;
                    put(run, call(values, &type));
                    sum.operand(type);
                    break;
                }
                if (t.keyword) {
                    if (same_word(t.text, "NULL")) sum.operand(of_kind(JetType::Null));
                    put(run, jet_upper(t.text));
                    ++p_;
                    break;
                }
                [[fallthrough]];
            case JetToken::Name: {
                const bool opens = run.empty() && chain.empty() && sum.text.empty() && !sum.op &&
                                   trim_blanks(std::string_view(done).substr(item)).empty();
                JetType type;
                std::string name;
                std::string ref = reference(&type, &name);
                if (type.star && run.empty()) star = true;
                type.star = false;
                bare = opens ? ref : std::string();
                bare_name = name;
                put(run, ref);
                sum.operand(type);
                break;
            }
            case JetToken::End: break;
            }
        }
        close_item(nullptr);
        return done;
    }

    // A function's call, from its name to its ")": the engine's functions as ours (or SQLite's
    // where it means the same), IsNull as IS NULL giving -1. A name the translator does not
    // know is 3085, never handed to SQLite to read as one of its own. `type` gets what the
    // call gives, as far as its arguments' types tell.
    std::string call(bool values, JetType* type = nullptr) {
        const std::size_t first = p_;
        const std::string& name = tokens_[p_].text;
        const JetFunction* f = jet_function(name);
        if (!f) raise(err::UndefinedFunction, kDatabase, name);
        if (aggregate_function(name) && !scopes_.empty()) {
            scope().aggregates = true;
            if (outermost()) st_.grouped = true;
        }
        p_ += 2;
        std::vector<std::string> args;
        std::vector<JetType> arg_types;
        if (!punct(")")) {
            for (;;) {
                args.push_back(expression({}, false, values, &arg_types));
                if (args.back().empty()) fail();
                if (!punct(",")) break;
                ++p_;
            }
        }
        expect_punct(")");
        if (args.size() < f->least || args.size() > f->most) {
            const std::size_t from = tokens_[first].from, to = tokens_[p_ - 1].to;
            throw Error(err::SyntaxError, std::string(kDatabase),
                        "Wrong number of arguments used with function in query expression '" +
                            std::string(jet_.substr(from, to - from)) + "'.");
        }
        if (type) *type = type_of_call(name, arg_types);
        if (f->sql == "IS NULL") return "(-((" + args.front() + ") IS NULL))";
        std::string out = f->sql.empty() ? name : std::string(f->sql);
        out += '(';
        for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
        return out + ')';
    }

    // A column, `table.column`, `table.*` or a parameter; its type as far as it is known, and
    // the column's name.
    std::string reference(JetType* type = nullptr, std::string* column = nullptr) {
        std::string dotted = tokens_[p_].text;
        std::size_t k = 1;
        while (punct(".", k) && (at(k + 1).type == JetToken::Name || at(k + 1).type == JetToken::Word)) {
            dotted += "." + at(k + 1).text;
            k += 2;
        }
        if (is_parameter(dotted)) {
            p_ += k;
            if (type) {
                const auto declared = parameter_types_.find(sys::lowerAscii(dotted));
                *type = declared == parameter_types_.end() ? JetType{} : declared->second;
            }
            return "?" + std::to_string(parameter(dotted));
        }
        std::vector<std::string> parts{tokens_[p_].text};
        std::string out = quote(tokens_[p_].text);
        ++p_;
        bool all = false;
        while (punct(".")) {
            ++p_;
            out += ".";
            if (punct("*")) {
                out += "*";
                ++p_;
                all = true;
                break;
            }
            if (at().type != JetToken::Name && at().type != JetToken::Word) fail();
            parts.push_back(tokens_[p_].text);
            out += quote(tokens_[p_++].text);
        }
        if (all) {
            if (type) type->star = true;
        } else {
            if (type && parts.size() <= 2) *type = column_type(parts.size() == 2 ? parts[0] : std::string(), parts.back());
            if (column) *column = parts.back();
        }
        return out;
    }

    // ---- what the tables hold

    // What a table has of a column (all its columns for ""), asked once per translation.
    const JetColumns& columns_of(const std::string& schema, const std::string& table, const std::string& column) {
        static const JetColumns none;
        if (schema.empty() || !context_.columns_of) return none;
        std::string key = schema;
        for (const auto* part : {&table, &column}) {
            key += '\0';
            key += sys::lowerAscii(*part);
        }
        auto found = known_columns_.find(key);
        if (found == known_columns_.end())
            found = known_columns_.emplace(std::move(key), context_.columns_of(schema, table, column)).first;
        return found->second;
    }

    // A table read or written, for the types of its columns.
    ScopeTable scope_table(const TableItem& t) {
        ScopeTable out;
        out.name = t.name;
        out.alias = t.alias;
        out.schema = t.view.empty() ? t.schema : std::string();
        return out;
    }

    // A column's type: from the innermost statement whose tables have it (an unqualified
    // name that a table of unknown columns might hold is not known).
    JetType column_type(const std::string& qualifier, const std::string& column) {
        for (auto scope = column_scopes_.rbegin(); scope != column_scopes_.rend(); ++scope) {
            bool unknown = false;
            for (const auto& t : *scope) {
                if (!qualifier.empty() && !t.named(qualifier)) continue;
                const JetColumns& found = columns_of(t.schema, t.name, column);
                if (!found.columns.empty()) return type_of_column(found.columns.front());
                if (!qualifier.empty()) return {};
                unknown = unknown || !found.table;
            }
            if (unknown) return {};
        }
        return {};
    }

    // Whether a table's column is a Yes/No field of this layer's.
    bool boolean_column(const TableItem& t, const std::string& column) {
        if (!t.view.empty()) return false;
        const auto& found = columns_of(t.schema, t.name, column).columns;
        return !found.empty() && found.front().typed && found.front().type == FieldType::Boolean;
    }

    // The tables of the FROM clause of the select being read, looked for ahead of its
    // columns: names where a table stands (after FROM, ",", JOIN or "("), with their aliases;
    // a sub-query or another file's table is one whose columns are not learned.
    std::vector<ScopeTable> tables_ahead() const {
        std::vector<ScopeTable> out;
        const auto tok = [&](std::size_t k) -> const JetToken& { return tokens_[std::min(k, tokens_.size() - 1)]; };
        const auto is_word = [&](std::size_t k, std::string_view w) {
            return tok(k).type == JetToken::Word && same_word(tok(k).text, w);
        };
        const auto named = [&](std::size_t k) {
            return tok(k).type == JetToken::Name || (tok(k).type == JetToken::Word && !tok(k).keyword);
        };
        const auto closing = [&](std::size_t k) {  // the ")" that closes the "(" at k
            int depth = 0;
            for (; tok(k).type != JetToken::End; ++k) {
                if (tok(k).type != JetToken::Punct) continue;
                if (tok(k).text == "(") ++depth;
                if (tok(k).text == ")" && --depth == 0) return k;
            }
            return k;
        };
        std::size_t k = p_;
        for (int depth = 0;; ++k) {
            const JetToken& t = tok(k);
            if (t.type == JetToken::End) return out;
            if (t.type == JetToken::Punct) {
                if (t.text == "(") ++depth;
                if (t.text == ")" && depth-- == 0) return out;
                if (t.text == ";" && depth == 0) return out;
            } else if (depth == 0 && t.keyword) {
                if (same_word(t.text, "FROM")) break;
                for (std::string_view w : {"WHERE", "GROUP", "HAVING", "ORDER", "UNION"})
                    if (same_word(t.text, w)) return out;
            }
        }
        bool expect = true, on = false;
        int level = 0, on_level = 0;
        for (++k; tok(k).type != JetToken::End; ++k) {
            const JetToken& t = tok(k);
            if (t.type == JetToken::Punct) {
                if (t.text == "(" && is_word(k + 1, "SELECT")) {
                    k = closing(k);
                    if (on) continue;
                    if (is_word(k + 1, "AS")) ++k;
                    ScopeTable sub;
                    if (named(k + 1)) sub.alias = tok(++k).text;
                    out.push_back(std::move(sub));
                    expect = false;
                } else if (t.text == "(") {
                    ++level;
                    expect = expect || !on;
                } else if (t.text == ")") {
                    if (level == 0) break;
                    if (--level < on_level) on = false;
                } else if (t.text == ",") {
                    if (on && level == on_level) on = false;
                    expect = expect || !on;
                } else if (t.text == ";") {
                    break;
                }
                continue;
            }
            if (t.keyword) {
                if (level == 0)
                    for (std::string_view w : {"WHERE", "GROUP", "HAVING", "ORDER", "UNION"})
                        if (same_word(t.text, w)) return out;
                if (same_word(t.text, "JOIN")) {
                    expect = true;
                    on = false;
                } else if (same_word(t.text, "ON")) {
                    on = true;
                    on_level = level;
                    expect = false;
                }
                continue;
            }
            if (!expect || !named(k)) continue;
            ScopeTable table;
            table.name = t.text;
            table.schema = context_.schema;
            if (is_word(k + 1, "IN") && tok(k + 2).type == JetToken::Text) {
                table.schema.clear();
                k += 2;
            }
            for (const auto& [name, view] : context_.views)
                if (sys::equalsNoCase(name, table.name)) table.schema.clear();
            if (is_word(k + 1, "AS") && named(k + 2)) {
                table.alias = tok(k + 2).text;
                k += 2;
            } else if (named(k + 1)) {
                table.alias = tok(++k).text;
            }
            out.push_back(std::move(table));
            expect = false;
        }
        return out;
    }

    // ---- statements that write

    void insert() {
        ++p_;
        expect_word("INTO");
        st_.kind = JetStatement::Insert;
        TableItem t = table_item(false);
        set_target(t);
        std::string out = "INSERT INTO " + quote(t.schema) + "." + quote(t.name);
        if (punct("(")) {
            ++p_;
            std::string list;
            for (;;) {
                // A column may be written `table.column`: the table is the target.
                std::string column = take_name();
                if (punct(".")) {
                    ++p_;
                    column = take_name();
                }
                st_.columns.push_back(column);
                list += (list.empty() ? "" : ", ") + quote(column);
                if (!punct(",")) break;
                ++p_;
            }
            expect_punct(")");
            out += " (" + list + ")";
        }
        // The Yes/No fields stored into: by the list's order, the table's, or (a select
        // appended without a list) by name.
        JetStore store;
        store.by_name = st_.columns.empty() && word("SELECT");
        store.load = [this, &t, by_name = store.by_name](JetStore& s) {
            const auto boolean = [](const JetColumn& c) { return c.typed && c.type == FieldType::Boolean; };
            if (!st_.columns.empty()) {
                for (const auto& named : st_.columns) s.boolean.push_back(boolean_column(t, named));
                return;
            }
            for (const auto& c : columns_of(t.schema, t.name, {}).columns) {
                if (!by_name) s.boolean.push_back(boolean(c));
                else if (boolean(c)) s.names.push_back(c.name);
            }
        };
        store_ = t.view.empty() ? &store : nullptr;
        if (word("SELECT")) {
            st_.source = select(Place::Statement);
            if (!target_.name.empty()) fail();
            put(out, st_.source);
        } else if (word("VALUES")) {
            ++p_;
            expect_punct("(");
            std::string values = expression({}, true, true, nullptr, store_);
            expect_punct(")");
            put(out, "VALUES (" + values + ")");
        } else {
            fail();
        }
        store_ = nullptr;
        st_.sql = std::move(out);
    }

    // The column a SET assignment names, with the table it names (or "").
    std::pair<std::string, std::string> set_column() {
        std::string first = take_name();
        if (!punct(".")) return {{}, first};
        ++p_;
        return {first, take_name()};
    }

    void update() {
        ++p_;
        st_.kind = JetStatement::Update;
        // The tables: one, a list, or INNER JOINs with ON (parentheses as written).
        std::vector<TableItem> tables;
        std::vector<std::string> conditions;
        int open = 0;
        column_scopes_.emplace_back();
        const auto item = [&] {
            for (; punct("("); ++p_) ++open;
            tables.push_back(table_item(true));
            column_scopes_.back().push_back(scope_table(tables.back()));
        };
        const auto closing = [&] {
            for (; open > 0 && punct(")"); ++p_) --open;
        };
        item();
        for (;;) {
            closing();
            if (punct(",")) {
                ++p_;
                item();
                continue;
            }
            if (word("INNER") && word("JOIN", 1)) {
                p_ += 2;
            } else if (word("JOIN")) {
                ++p_;
            } else if (word("LEFT") || word("RIGHT") || word("FULL") || word("CROSS")) {
                raise(err::NotSupported, kDatabase, jet_);
            } else {
                break;
            }
            item();
            expect_word("ON");
            conditions.push_back(expression({"INNER", "JOIN", "SET", "LEFT", "RIGHT", "FULL", "CROSS"}, false));
        }
        if (open != 0) fail();
        expect_word("SET");
        std::vector<std::pair<std::string, std::string>> assignments;  // (table, "column" = value)
        for (;;) {
            auto [table, column] = set_column();
            expect_punct("=");
            std::string value = expression({"WHERE"}, false, true);
            // A Yes/No field stores False for Null (the table is the one written, see below).
            const std::string& which = !table.empty() || assignments.empty() ? table : assignments.front().first;
            for (const auto& t : tables) {
                if (!which.empty() && !sys::equalsNoCase(t.alias.empty() ? t.name : t.alias, which)) continue;
                if (boolean_column(t, column)) value = "coalesce(" + value + ", 0)";
                break;
            }
            assignments.emplace_back(table, quote(column) + " = " + value);
            if (!punct(",")) break;
            ++p_;
        }
        std::string where;
        if (word("WHERE")) {
            ++p_;
            where = expression({}, false);
            if (where.empty()) fail();
        }
        // The table written is the one the assignments name (the first when they name none);
        // SQLite writes one table only.
        const auto names = [](const TableItem& t, const std::string& named) {
            return sys::equalsNoCase(t.alias.empty() ? t.name : t.alias, named);
        };
        std::size_t written = 0;
        if (!assignments.front().first.empty()) {
            const std::string& named = assignments.front().first;
            while (written < tables.size() && !names(tables[written], named)) ++written;
            if (written == tables.size()) fail();
        }
        for (const auto& a : assignments) {
            if (!a.first.empty() && !names(tables[written], a.first)) raise(err::NotSupported, kDatabase, jet_);
        }
        set_target(tables[written]);
        std::string out = "UPDATE " + tables[written].text() + " SET ";
        for (std::size_t i = 0; i < assignments.size(); ++i) out += (i ? ", " : "") + assignments[i].second;
        std::string from;
        for (std::size_t i = 0; i < tables.size(); ++i)
            if (i != written) from += (from.empty() ? "" : ", ") + tables[i].text();
        if (!from.empty()) out += " FROM " + from;
        std::string filter;
        for (const auto& c : conditions) filter += (filter.empty() ? "(" : " AND (") + c + ")";
        if (!where.empty()) filter += (filter.empty() ? "(" : " AND (") + where + ")";
        if (!filter.empty()) out += " WHERE " + filter;
        column_scopes_.pop_back();
        st_.sql = std::move(out);
    }

    // DELETE [*|t.*] FROM t [WHERE ...]
    void remove() {
        ++p_;
        st_.kind = JetStatement::Delete;
        if (punct("*")) {
            ++p_;
        } else if (is_name() && punct(".", 1) && punct("*", 2)) {
            p_ += 3;
        }
        expect_word("FROM");
        TableItem t = table_item(false);
        if (punct(",") || word("INNER") || word("LEFT") || word("RIGHT") || word("JOIN"))
            raise(err::NotSupported, kDatabase, jet_);
        set_target(t);
        std::string out = "DELETE FROM " + quote(t.schema) + "." + quote(t.name);
        if (word("WHERE")) {
            ++p_;
            column_scopes_.push_back({scope_table(t)});
            std::string where = expression({}, false);
            if (where.empty()) fail();
            out += " WHERE " + where;
            column_scopes_.pop_back();
        }
        st_.sql = std::move(out);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------
// SQL functions

Variant jet_argument(sqlite3_value* v) {
    static const ColumnInfo untyped = [] {
        ColumnInfo c;
        c.typed = false;
        return c;
    }();
    return read_value(untyped, v);
}

std::string jet_text(sqlite3_value* v) {
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

void jet_result_text(sqlite3_context* c, const std::string& text) {
    sqlite3_result_text(c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool any_null(int n, sqlite3_value** v) {
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(v[i]) == SQLITE_NULL) return true;
    return false;
}

std::string jet_as_text(sqlite3_value* x) {
    switch (sqlite3_value_type(x)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return vb::CStr(jet_argument(x));
    default: return jet_text(x);
    }
}

std::string jet_failure(int number) { return "dao:" + std::to_string(number); }

namespace {

// The LIKE operator: like(pattern, text).
void jet_like_fn(sqlite3_context* c, int n, sqlite3_value** v) {
    if (any_null(n, v)) return sqlite3_result_null(c);
    jet_guarded(c, [&] {
        sqlite3_result_int(c, vb::Like(jet_as_text(v[1]), jet_as_text(v[0]), vb::CompareMethod::Text));
    });
}

void jet_ucase_fn(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    jet_guarded(c, [&] { jet_result_text(c, vb::UCase(jet_as_text(v[0]))); });
}

void jet_format_fn(sqlite3_context* c, int n, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    jet_guarded(c, [&] { jet_result_text(c, vb::Format(jet_argument(v[0]), n > 1 ? jet_text(v[1]) : std::string())); });
}

void jet_datevalue_fn(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    jet_guarded(c, [&] { sqlite3_result_double(c, vb::Fix(vb::CDate(jet_argument(v[0])))); });
}

void jet_iif_fn(sqlite3_context* c, int, sqlite3_value** v) {
    const bool yes = sqlite3_value_type(v[0]) != SQLITE_NULL && sqlite3_value_double(v[0]) != 0.0;
    sqlite3_result_value(c, v[yes ? 1 : 2]);
}

// a & b: Null reads as "" unless both are Null; numbers as the run time writes them.
void jet_concat_fn(sqlite3_context* c, int, sqlite3_value** v) {
    const bool a_null = sqlite3_value_type(v[0]) == SQLITE_NULL, b_null = sqlite3_value_type(v[1]) == SQLITE_NULL;
    if (a_null && b_null) return sqlite3_result_null(c);
    jet_guarded(c, [&] { jet_result_text(c, jet_as_text(v[0]) + jet_as_text(v[1])); });
}

// a + b where the operands' types were not known before: two texts join; numbers add, and a
// number and a text that reads as one (in the user's locale); a number and another text are
// the engine's type mismatch. Null gives Null.
void jet_add_fn(sqlite3_context* c, int, sqlite3_value** v) {
    if (any_null(2, v)) return sqlite3_result_null(c);
    const int a = sqlite3_value_type(v[0]), b = sqlite3_value_type(v[1]);
    if (a == SQLITE_TEXT && b == SQLITE_TEXT) return jet_result_text(c, jet_text(v[0]) + jet_text(v[1]));
    const auto mismatch = [c] { sqlite3_result_error(c, "dao:3464", -1); };
    if (a == SQLITE_BLOB || b == SQLITE_BLOB) return mismatch();
    if (a == SQLITE_INTEGER && b == SQLITE_INTEGER) {
        std::int64_t sum = 0;
        if (!__builtin_add_overflow(sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]), &sum))
            return sqlite3_result_int64(c, sum);
    }
    jet_guarded(c, [&] {
        double sum = 0;
        for (sqlite3_value* x : {v[0], v[1]}) {
            if (sqlite3_value_type(x) != SQLITE_TEXT) {
                sum += sqlite3_value_double(x);
                continue;
            }
            const Variant text = jet_argument(x);
            if (!vb::IsNumeric(text)) return mismatch();
            sum += vb::CDbl(text);
        }
        // A whole sum is stored as the run time writes it ("13", not "13.0", in a text).
        if (std::floor(sum) == sum && std::fabs(sum) < 9.0e15) return sqlite3_result_int64(c, static_cast<std::int64_t>(sum));
        sqlite3_result_double(c, sum);
    });
}

}  // namespace

JetStatement translate(std::string_view jet, const TranslateContext& context) {
    return JetRewriter(jet, context).run();
}

std::string translate_expression(std::string_view criteria, const TranslateContext& context) {
    return JetRewriter(criteria, context).criteria();
}

bool result_type(const JetStatement& statement, std::size_t column, std::size_t count, FieldType& type, int& size) {
    // Items before a `*` are the first columns, those after the last one the last columns.
    const auto& items = statement.types;
    std::size_t first = items.size(), last = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].star) continue;
        if (first == items.size()) first = i;
        last = i;
    }
    const JetType* t = nullptr;
    if (first == items.size()) {
        if (items.size() == count && column < count) t = &items[column];
    } else if (column < first) {
        t = &items[column];
    } else if (const std::size_t after = items.size() - last - 1; count - column <= after && column < count) {
        t = &items[items.size() - (count - column)];
    }
    if (!t || t->star) return false;
    if (t->exact) {
        type = t->field;
        size = t->size;
        return true;
    }
    size = 0;
    if (t->kind == JetType::Date) type = FieldType::Date;
    else if (t->kind == JetType::Text) type = FieldType::Memo;
    else return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// The cache

std::size_t JetCache::hash_of(std::string_view jet, std::string_view schema) {
    const std::size_t a = std::hash<std::string_view>{}(jet);
    const std::size_t b = std::hash<std::string_view>{}(schema);
    return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
}

const JetStatement* JetCache::find(std::string_view jet, std::string_view schema, Mark* mark) {
    const auto found = index_.find(Key{schema, jet, hash_of(jet, schema)});
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.end(), entries_, found->second);
    if (mark) *mark = {generation_, found->second};
    return &found->second->statement;
}

const JetStatement* JetCache::recall(const Mark& mark) {
    if (mark.generation != generation_) return nullptr;
    entries_.splice(entries_.end(), entries_, mark.at);
    return &mark.at->statement;
}

void JetCache::keep(std::string_view jet, std::string_view schema, JetStatement statement) {
    if (!statement.other_files.empty()) return;
    const std::size_t hash = hash_of(jet, schema);
    if (auto found = index_.find(Key{schema, jet, hash}); found != index_.end()) {
        ++generation_;
        found->second->statement = std::move(statement);
        entries_.splice(entries_.end(), entries_, found->second);
        return;
    }
    if (entries_.size() >= kLimit) {
        // The oldest entry's nodes take the new text.
        ++generation_;
        const auto oldest = entries_.begin();
        auto node = index_.extract(Key{oldest->schema, oldest->jet, oldest->hash});
        try {
            oldest->schema.assign(schema);
            oldest->jet.assign(jet);
        } catch (...) {
            entries_.erase(oldest);
            throw;
        }
        oldest->hash = hash;
        oldest->statement = std::move(statement);
        node.key() = Key{oldest->schema, oldest->jet, hash};
        index_.insert(std::move(node));
        entries_.splice(entries_.end(), entries_, oldest);
        return;
    }
    entries_.push_back({std::string(schema), std::string(jet), hash, std::move(statement)});
    try {
        index_.emplace(Key{entries_.back().schema, entries_.back().jet, hash}, std::prev(entries_.end()));
    } catch (...) {
        entries_.pop_back();
        throw;
    }
}

void JetCache::clear() noexcept {
    ++generation_;
    index_.clear();
    entries_.clear();
}

// ---------------------------------------------------------------------------------------
// Preparing

namespace {

// What SQLite's message names after `prefix`, without a schema this statement uses.
std::string jet_named(const std::string& message, std::string_view prefix, const TranslateContext& context,
                      const std::vector<std::string>& others) {
    const auto at = message.find(prefix);
    if (at == std::string::npos) return {};
    std::string name = message.substr(at + prefix.size());
    const auto dot = name.find('.');
    if (dot != std::string::npos) {
        const std::string schema = name.substr(0, dot);
        bool ours = schema == context.schema;
        for (const auto& o : others) ours = ours || o == schema;
        if (ours) name.erase(0, dot + 1);
    }
    return name;
}

}  // namespace

JetColumns table_columns(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column) {
    JetColumns out;
    const char* declared = nullptr;
    int not_null = 0, key = 0, counter = 0;
    // From the schema SQLite holds: nothing is prepared for one column.
    out.table = sqlite3_table_column_metadata(db, schema.c_str(), table.c_str(), nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr) == SQLITE_OK;
    if (!out.table) return out;
    if (column.empty()) {
        try {
            for (auto& c : columns_in(db, schema, table)) out.columns.push_back({std::move(c.name), c.type, c.size, c.typed});
        } catch (const Error&) {
            out.columns.clear();
        }
    } else if (sqlite3_table_column_metadata(db, schema.c_str(), table.c_str(), column.c_str(), &declared, nullptr,
                                             &not_null, &key, &counter) == SQLITE_OK) {
        ColumnInfo c = column_from_declared(column, declared ? declared : "");
        if (counter) {
            c.typed = true;
            c.type = FieldType::Long;
        }
        out.columns.push_back({std::move(c.name), c.type, c.size, c.typed});
    }
    return out;
}

PreparedJet prepare_jet(sqlite3* db, std::string_view jet, const TranslateContext& context, std::string_view source,
                        JetCache* cache) {
    PreparedJet out;
    if (cache) {
        if (const JetStatement* kept = cache->find(jet, context.schema)) {
            if (sqlite3_prepare_v2(db, kept->sql.c_str(), static_cast<int>(kept->sql.size()), &out.stmt, nullptr) ==
                    SQLITE_OK &&
                out.stmt) {
                out.statement = *kept;
                return out;
            }
            sqlite3_finalize(out.stmt);
            out.stmt = nullptr;
        }
    }
    TranslateContext ctx = context;
    if (!ctx.columns_of)
        ctx.columns_of = [db](const std::string& schema, const std::string& table, const std::string& column) {
            return table_columns(db, schema, table, column);
        };
    std::vector<std::string> aliases;
    if (context.other_schema) {
        // The aliases given for other files, so that a missing table's name comes without one.
        ctx.other_schema = [&aliases, &context](const std::string& path) {
            std::string alias = context.other_schema(path);
            aliases.push_back(alias);
            return alias;
        };
    }
    for (;;) {
        aliases.clear();
        out.statement = translate(jet, ctx);
        const std::string& sql = out.statement.sql;
        const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &out.stmt, nullptr);
        if (rc == SQLITE_OK && out.stmt) break;
        sqlite3_finalize(out.stmt);
        out.stmt = nullptr;
        const int primary = rc & 0xff;
        if (primary != SQLITE_ERROR) raise_sqlite(sqlite3_extended_errcode(db), source);
        const std::string message = sqlite3_errmsg(db);
        if (auto t = jet_named(message, "no such table: ", ctx, aliases); !t.empty()) {
            // A linked table is read through its view.
            bool seen = false;
            for (const auto& v : ctx.views) seen = seen || sys::equalsNoCase(v.first, t);
            std::string view = seen || !ctx.view_of ? std::string() : ctx.view_of(t);
            if (view.empty()) raise(err::NoInputTable, source, t);
            ctx.views.emplace_back(std::move(t), std::move(view));
            continue;
        }
        // An INSERT's field list naming a field its table lacks.
        constexpr std::string_view kNoColumnNamed = " has no column named ";
        if (const auto at = message.find(kNoColumnNamed); at != std::string::npos)
            raise(err::UnknownField, source, message.substr(at + kNoColumnNamed.size()));
        auto column = jet_named(message, "no such column: ", ctx, aliases);
        bool known = column.empty();
        for (const auto& p : ctx.parameters) known = known || sys::equalsNoCase(p, column);
        if (known) raise(err::SyntaxError, source, jet);
        // The engine takes a name that is no column for a parameter.
        ctx.parameters.push_back(std::move(column));
    }
    if (cache) {
        try {
            cache->keep(jet, context.schema, out.statement);
        } catch (...) {
            sqlite3_finalize(out.stmt);
            throw;
        }
    }
    return out;
}

void check_bound(const JetStatement& statement, std::size_t bound, std::string_view source) {
    if (bound < statement.parameters.size())
        raise(err::TooFewParameters, source, std::to_string(statement.parameters.size() - bound));
}

void register_jet_functions(sqlite3* db) {
    // A name in double quotes stays a name: SQLite would otherwise take an unknown one for a
    // text, and a missing column would read as its own name.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static constexpr Fn kFunctions[] = {
        {"like", 2, jet_like_fn, true},           {"jet_ucase", 1, jet_ucase_fn, true},
        {"jet_format", 1, jet_format_fn, false},  {"jet_format", 2, jet_format_fn, false},
        {"jet_datevalue", 1, jet_datevalue_fn, false}, {"jet_iif", 3, jet_iif_fn, true},
        {"jet_concat", 2, jet_concat_fn, false},      {"jet_add", 2, jet_add_fn, false},
    };
    for (const auto& f : kFunctions) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, kFlags | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                                  nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) raise_sqlite(rc, kDatabase);
    }
    register_jet_library(db);
}

}  // namespace platform::dao::detail
