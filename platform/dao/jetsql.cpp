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
            ++p_;  // the type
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
        std::vector<ListItem> items;
        std::string list;
        for (;;) {
            ListItem item;
            item.from = p_;
            item.text = expression({"FROM", "INTO"}, false, true);
            item.to = p_;
            put(list, item.text);
            if (item.to - item.from >= 2 && tokens_[item.to - 2].type == JetToken::Word &&
                same_word(tokens_[item.to - 2].text, "AS")) {
                item.alias = tokens_[item.to - 1].text;
                const std::string suffix = " AS " + quote(item.alias);
                if (item.text.ends_with(suffix)) item.text.resize(item.text.size() - suffix.size());
            }
            items.push_back(std::move(item));
            if (!punct(",")) break;
            ++p_;
            put(list, ",");
        }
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
                put(out, select(place, true));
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
        return out;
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
            return context_.columns_of ? context_.columns_of(s.schema, s.table) : std::vector<std::string>();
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
    // conditions (WHERE, ON, HAVING) stay as written, so SQLite keeps its indexes.
    std::string expression(std::initializer_list<std::string_view> stops, bool lists, bool values = false) {
        const Nesting nesting(*this);
        std::string done;
        JetRun run;
        std::vector<std::string> chain;
        std::size_t item = 0;          // where the item being read starts in `done`
        bool logical = false, cases = false;
        const auto run_text = [&] {
            auto text = run.sql();
            if (!text) fail();
            run.clear();
            return std::move(*text);
        };
        const auto close_run = [&] {
            if (!chain.empty()) {
                if (run.empty()) fail();
                std::string joined = chain.front();
                for (std::size_t i = 1; i < chain.size(); ++i) joined = "jet_concat(" + joined + ", " + chain[i] + ")";
                put(done, "jet_concat(" + joined + ", " + run_text() + ")");
                chain.clear();
            } else {
                put(done, run_text());
            }
        };
        // Ends the item read so far (at ",", AS or the end).
        const auto close_item = [&] {
            close_run();
            if (values && logical && !cases) {
                std::size_t from = item;
                while (from < done.size() && done[from] == ' ') ++from;
                done.replace(from, std::string::npos, "-(" + done.substr(from) + ")");
            }
            logical = cases = false;
        };
        const auto boundary = [&](std::string_view piece) {
            if (piece == "," || piece == "AS") close_item();
            close_run();
            if (piece != "," && piece != "AS") {
                if (jet_case_word(piece))
                    cases = true;
                else
                    logical = true;
            }
            put(done, piece);
            if (piece == ",") item = done.size();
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
                ++p_;
                break;
            case JetToken::Number: put(run, t.text); ++p_; break;
            case JetToken::Date: put(run, jet_number(jet_date(t.text))); ++p_; break;
            case JetToken::Mark:
                if (names_are_columns_) fail();
                put(run, "?" + std::to_string(parameter({})));
                ++p_;
                break;
            case JetToken::Punct:
                if (t.text == "&") {
                    if (run.empty()) fail();
                    chain.push_back(run_text());
                    ++p_;
                } else if (t.text == "(") {
                    ++p_;
                    std::string inner = word("SELECT") ? select(Place::Operand) : expression({}, true, values);
                    expect_punct(")");
                    put(run, "(" + inner + ")");
                } else if (t.text == "," || t.text == "=" || t.text == "<" || t.text == ">" || t.text == "<=" ||
                           t.text == ">=" || t.text == "<>") {
                    boundary(t.text);
                    ++p_;
                } else if (t.text == "/") {
                    // Division is never an integer's: 5 / 2 is 2.5.
                    put(run, "* 1.0 /");
                    ++p_;
                } else {
                    put(run, t.text);
                    ++p_;
                }
                break;
            case JetToken::Word:
                if (sys::equalsNoCase(t.text, "AS")) {
                    ++p_;
                    boundary("AS");
                    put(done, quote(take_name()));
                    break;
                }
                if (sys::equalsNoCase(t.text, "True") || sys::equalsNoCase(t.text, "False")) {
                    put(run, sys::equalsNoCase(t.text, "True") ? "-1" : "0");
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
                    put(run, call(values));
                    break;
                }
                if (t.keyword) {
                    put(run, jet_upper(t.text));
                    ++p_;
                    break;
                }
                [[fallthrough]];
            case JetToken::Name: put(run, reference()); break;
            case JetToken::End: break;
            }
        }
        close_item();
        return done;
    }

    // A function's call, from its name to its ")": the engine's functions as ours (or SQLite's
    // where it means the same), IsNull as IS NULL giving -1. A name the translator does not
    // know is 3085, never handed to SQLite to read as one of its own.
    std::string call(bool values) {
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
        if (!punct(")")) {
            for (;;) {
                args.push_back(expression({}, false, values));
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
        if (f->sql == "IS NULL") return "(-((" + args.front() + ") IS NULL))";
        std::string out = f->sql.empty() ? name : std::string(f->sql);
        out += '(';
        for (std::size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
        return out + ')';
    }

    // A column, `table.column`, `table.*` or a parameter.
    std::string reference() {
        std::string dotted = tokens_[p_].text;
        std::size_t k = 1;
        while (punct(".", k) && (at(k + 1).type == JetToken::Name || at(k + 1).type == JetToken::Word)) {
            dotted += "." + at(k + 1).text;
            k += 2;
        }
        if (is_parameter(dotted)) {
            p_ += k;
            return "?" + std::to_string(parameter(dotted));
        }
        std::string out = quote(tokens_[p_].text);
        ++p_;
        while (punct(".")) {
            ++p_;
            out += ".";
            if (punct("*")) {
                out += "*";
                ++p_;
                break;
            }
            if (at().type != JetToken::Name && at().type != JetToken::Word) fail();
            out += quote(tokens_[p_++].text);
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
        if (word("SELECT")) {
            st_.source = select(Place::Statement);
            if (!target_.name.empty()) fail();
            put(out, st_.source);
        } else if (word("VALUES")) {
            ++p_;
            expect_punct("(");
            std::string values = expression({}, true, true);
            expect_punct(")");
            put(out, "VALUES (" + values + ")");
        } else {
            fail();
        }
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
        const auto item = [&] {
            for (; punct("("); ++p_) ++open;
            tables.push_back(table_item(true));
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
            assignments.emplace_back(table, quote(column) + " = " + expression({"WHERE"}, false, true));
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
            std::string where = expression({}, false);
            if (where.empty()) fail();
            out += " WHERE " + where;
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

}  // namespace

JetStatement translate(std::string_view jet, const TranslateContext& context) {
    return JetRewriter(jet, context).run();
}

std::string translate_expression(std::string_view criteria, const TranslateContext& context) {
    return JetRewriter(criteria, context).criteria();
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

std::function<std::vector<std::string>(const std::string& schema, const std::string& table)>
table_columns(sqlite3* db) {
    return [db](const std::string& schema, const std::string& table) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1, ?2)", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(s, 2, schema.data(), static_cast<int>(schema.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(s) == SQLITE_ROW)
                if (const auto* name = sqlite3_column_text(s, 0)) out.emplace_back(reinterpret_cast<const char*>(name));
        }
        sqlite3_finalize(s);
        return out;
    };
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
    if (!ctx.columns_of) ctx.columns_of = table_columns(db);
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
        {"jet_concat", 2, jet_concat_fn, false},
    };
    for (const auto& f : kFunctions) {
        const int rc = sqlite3_create_function_v2(db, f.name, f.args, kFlags | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                                                  nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) raise_sqlite(rc, kDatabase);
    }
    register_jet_library(db);
}

}  // namespace platform::dao::detail
