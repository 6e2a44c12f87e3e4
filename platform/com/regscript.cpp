#include "platform/com/regscript.h"

#include <charconv>
#include <cstddef>

#include "platform/registry/registry.h"
#include "platform/sys/sys.h"

namespace platform::com {

std::string class_registry_script(const ClassScript& c) {
    const std::string versioned = c.progId + ".1";
    auto names = [&](const std::string& progId) {
        return "    '" + progId + "' = s '" + c.title + "'\n    {\n        CLSID = s '" + c.clsid + "'\n    }\n";
    };
    std::string out = "HKCR\n{\n" + names(versioned);
    out += "    '" + c.progId + "' = s '" + c.title + "'\n    {\n";
    if (c.independentNamesClass) out += "        CLSID = s '" + c.clsid + "'\n";
    out += "        CurVer = s '" + versioned + "'\n    }\n";
    for (const std::string& alias : c.aliases) out += names(alias);
    out += "    NoRemove CLSID\n    {\n"
           "        ForceRemove " + c.clsid + " = s '" + c.title + "'\n        {\n"
           "            ProgID = s '" + versioned + "'\n"
           "            VersionIndependentProgID = s '" + c.progId + "'\n";
    if (c.control) out += "            Programmable\n";
    out += "            InprocServer32 = s '%MODULE%'\n            {\n"
           "                val ThreadingModel = s 'Apartment'\n            }\n";
    if (c.control)
        out += "            Control\n"
               "            Insertable\n"
               "            ToolboxBitmap32 = s '%MODULE%, " + std::to_string(c.toolboxBitmap) + "'\n"
               "            MiscStatus = s '0'\n            {\n                '1' = s '131473'\n            }\n";
    if (!c.typeLib.empty()) out += "            TypeLib = s '" + c.typeLib + "'\n";
    if (c.control) out += "            Version = s '1.0'\n";
    out += "        }\n    }\n}\n";
    return out;
}

namespace {

using registry::HKEY;
using registry::LONG;

// Deeper than any registration needs; keeps a runaway script from exhausting the stack.
constexpr int kMaxDepth = 64;
// The store's limit for one key's name, in bytes.
constexpr std::size_t kMaxKeyName = 255;

struct Token {
    enum Kind { Word, Quoted, Open, Close, Equals } kind;
    std::string text;
    int line;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string at(int line) { return "line " + std::to_string(line) + ": "; }

bool tokenize(std::string_view text, std::vector<Token>& out, std::string& error) {
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') ++line;
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '=') {
            out.push_back({Token::Equals, "=", line});
            ++i;
            continue;
        }
        if (c == '\'') {
            // '' inside a quoted text is one quote.
            int startLine = line;
            std::string value;
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    error = at(startLine) + "a quoted text without its closing quote";
                    return false;
                }
                if (text[i] == '\'') {
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        value += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == '\n') ++line;
                value += text[i++];
            }
            out.push_back({Token::Quoted, std::move(value), startLine});
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && !isSpace(text[i]) && text[i] != '=') ++i;
        std::string word(text.substr(start, i - start));
        Token::Kind kind = word == "{" ? Token::Open : word == "}" ? Token::Close : Token::Word;
        out.push_back({kind, std::move(word), line});
    }
    return true;
}

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const RegScript::Replacements& replacements)
        : tokens_(tokens), replacements_(replacements) {}

    bool script(std::vector<RegScript::Block>& blocks) {
        while (pos_ < tokens_.size()) {
            const Token& rootToken = tokens_[pos_++];
            RegScript::Block block;
            if (rootToken.kind != Token::Word || !rootOf(rootToken.text, block.root))
                return fail(rootToken, "'" + rootToken.text + "' is no registry root (HKCR, HKLM, HKCU)");
            if (!expect(Token::Open, "'{' after the root")) return false;
            if (!body(block.keys, nullptr, 1)) return false;
            blocks.push_back(std::move(block));
        }
        return true;
    }

    const std::string& error() const { return error_; }

private:
    static bool rootOf(std::string_view word, RegScript::Root& root) {
        using sys::equalsNoCase;
        if (equalsNoCase(word, "HKCR") || equalsNoCase(word, "HKEY_CLASSES_ROOT"))
            root = RegScript::Root::ClassesRoot;
        else if (equalsNoCase(word, "HKLM") || equalsNoCase(word, "HKEY_LOCAL_MACHINE"))
            root = RegScript::Root::LocalMachine;
        else if (equalsNoCase(word, "HKCU") || equalsNoCase(word, "HKEY_CURRENT_USER"))
            root = RegScript::Root::CurrentUser;
        else
            return false;
        return true;
    }

    bool fail(const Token& token, const std::string& message) {
        error_ = at(token.line) + message;
        return false;
    }
    bool failAtEnd(const std::string& message) {
        error_ = (tokens_.empty() ? std::string() : at(tokens_.back().line)) + "the script ends before " + message;
        return false;
    }

    bool expect(Token::Kind kind, const std::string& what) {
        if (pos_ >= tokens_.size()) return failAtEnd(what);
        const Token& token = tokens_[pos_];
        if (token.kind != kind) return fail(token, "expected " + what + ", found '" + token.text + "'");
        ++pos_;
        return true;
    }

    bool isWord(const Token& token, std::string_view word) const {
        return token.kind == Token::Word && sys::equalsNoCase(token.text, word);
    }

    // %NAME% from the replacements, %% as '%'.
    bool expand(const Token& token, std::string& out) {
        out.clear();
        const std::string& text = token.text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') {
                out += text[i];
                continue;
            }
            std::size_t end = text.find('%', i + 1);
            if (end == std::string::npos) return fail(token, "a '%' without its closing '%' in '" + text + "'");
            std::string_view name(text.data() + i + 1, end - i - 1);
            if (name.empty()) {
                out += '%';
            } else {
                const std::string* replacement = nullptr;
                for (const auto& [key, value] : replacements_)
                    if (sys::equalsNoCase(key, name)) replacement = &value;
                if (!replacement) return fail(token, "nothing is given for %" + std::string(name) + "%");
                out += *replacement;
            }
            i = end;
        }
        return true;
    }

    bool name(std::string& out, const std::string& what) {
        if (pos_ >= tokens_.size()) return failAtEnd(what);
        const Token& token = tokens_[pos_];
        if (token.kind != Token::Word && token.kind != Token::Quoted)
            return fail(token, "expected " + what + ", found '" + token.text + "'");
        ++pos_;
        return expand(token, out);
    }

    bool value(RegScript::Value& out) {
        if (!expect(Token::Equals, "'='")) return false;
        if (pos_ >= tokens_.size()) return failAtEnd("the value's type");
        const Token& type = tokens_[pos_++];
        bool isString = isWord(type, "s");
        if (!isString && !isWord(type, "d"))
            return fail(type, "'" + type.text + "' is no value type (s for text, d for a number)");
        std::string text;
        if (!name(text, "the value")) return false;
        const Token& valueToken = tokens_[pos_ - 1];
        if (isString) {
            out.isDword = false;
            out.text = std::move(text);
            return true;
        }
        // Decimal, or hexadecimal after 0x.
        std::string_view digits = text;
        int base = 10;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            digits.remove_prefix(2);
            base = 16;
        }
        std::uint32_t number = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            return fail(valueToken, "'" + text + "' is no 32-bit unsigned number");
        out.isDword = true;
        out.dword = number;
        return true;
    }

    // Keys (and, below a key, named values) up to the closing brace.
    bool body(std::vector<RegScript::Node>& keys, std::vector<RegScript::Value>* values, int depth) {
        if (depth > kMaxDepth) return fail(tokens_[pos_ - 1], "keys nested too deep");
        for (;;) {
            if (pos_ >= tokens_.size()) return failAtEnd("its closing '}'");
            const Token& token = tokens_[pos_];
            if (token.kind == Token::Close) {
                ++pos_;
                return true;
            }
            if (isWord(token, "val")) {
                if (!values) return fail(token, "a named value belongs under a key");
                ++pos_;
                RegScript::Value named;
                if (!name(named.name, "the value's name")) return false;
                if (named.name.empty()) return fail(token, "a named value needs a name");
                if (!value(named)) return false;
                values->push_back(std::move(named));
                continue;
            }
            RegScript::Node key;
            if (isWord(token, "ForceRemove")) {
                key.mark = RegScript::Mark::ForceRemove;
                ++pos_;
            } else if (isWord(token, "NoRemove")) {
                key.mark = RegScript::Mark::NoRemove;
                ++pos_;
            }
            const Token& nameToken = pos_ < tokens_.size() ? tokens_[pos_] : token;
            if (!name(key.name, "a key name")) return false;
            if (key.name.empty()) return fail(nameToken, "a key needs a name");
            if (key.name.find_first_of("\\/") != std::string::npos)
                return fail(nameToken, "the key name '" + key.name + "' holds a path separator");
            if (key.name.size() > kMaxKeyName) return fail(nameToken, "the key name '" + key.name + "' is too long");
            for (unsigned char c : key.name)
                if (c < 0x20 || c == 0x7F) return fail(nameToken, "a key name holds a control character");
            if (pos_ < tokens_.size() && tokens_[pos_].kind == Token::Equals) {
                RegScript::Value defaultValue;
                if (!value(defaultValue)) return false;
                key.defaultValue = std::move(defaultValue);
            }
            if (pos_ < tokens_.size() && tokens_[pos_].kind == Token::Open) {
                ++pos_;
                if (!body(key.keys, &key.values, depth + 1)) return false;
            }
            keys.push_back(std::move(key));
        }
    }

    const std::vector<Token>& tokens_;
    const RegScript::Replacements& replacements_;
    std::size_t pos_ = 0;
    std::string error_;
};

HKEY rootKey(RegScript::Root root) {
    switch (root) {
        case RegScript::Root::LocalMachine: return registry::HKEY_LOCAL_MACHINE;
        case RegScript::Root::CurrentUser: return registry::HKEY_CURRENT_USER;
        case RegScript::Root::ClassesRoot: break;
    }
    return registry::HKEY_CLASSES_ROOT;
}

const char* rootName(RegScript::Root root) {
    switch (root) {
        case RegScript::Root::LocalMachine: return "HKEY_LOCAL_MACHINE";
        case RegScript::Root::CurrentUser: return "HKEY_CURRENT_USER";
        case RegScript::Root::ClassesRoot: break;
    }
    return "HKEY_CLASSES_ROOT";
}

// Walks one block, writing or removing, and says where the store refused.
class Writer {
public:
    Writer(RegScript::Root root, std::string* error) : root_(root), key_(rootKey(root)), error_(error) {}

    bool apply(const std::string& parent, const RegScript::Node& node) {
        std::string path = join(parent, node.name);
        if (node.mark == RegScript::Mark::ForceRemove && !deleteTree(path)) return false;
        auto key = registry::Key::create(key_, path);
        if (!key) return fail("cannot create the key", path);
        if (node.defaultValue && !set(*key, {}, *node.defaultValue)) return fail("cannot set the default value of", path);
        for (const auto& value : node.values)
            if (!set(*key, value.name, value)) return fail("cannot set the value '" + value.name + "' of", path);
        for (const auto& child : node.keys)
            if (!apply(path, child)) return false;
        return true;
    }

    bool remove(const std::string& parent, const RegScript::Node& node) {
        std::string path = join(parent, node.name);
        // Nothing to remove asks nothing of the hive file (no lock, no write).
        if (node.mark == RegScript::Mark::ForceRemove) return !registry::Key::exists(key_, path) || deleteTree(path);
        auto key = registry::Key::open(key_, path);
        if (!key) return true;
        for (const auto& child : node.keys)
            if (!remove(path, child)) return false;
        // A value already gone is what removal wants: the results are not needed.
        for (const auto& value : node.values) key->deleteValue(value.name);
        if (node.mark == RegScript::Mark::NoRemove) return true;
        if (node.defaultValue) key->deleteValue({});
        bool empty = key->subkeys().empty() && key->valueNames().empty();
        key.reset();
        return !empty || deleteTree(path);
    }

private:
    static std::string join(const std::string& parent, const std::string& name) {
        return parent.empty() ? name : parent + '\\' + name;
    }

    static bool set(registry::Key& key, std::string_view name, const RegScript::Value& value) {
        return value.isDword ? key.setDword(name, value.dword) : key.setString(name, value.text);
    }

    bool deleteTree(const std::string& path) {
        LONG result = registry::Key::deleteTree(key_, path);
        if (result == registry::ERROR_SUCCESS || result == registry::ERROR_FILE_NOT_FOUND) return true;
        return fail("cannot remove the key", path);
    }

    bool fail(const std::string& what, const std::string& path) {
        if (error_) *error_ = what + " " + rootName(root_) + "\\" + path;
        return false;
    }

    RegScript::Root root_;
    HKEY key_;
    std::string* error_;
};

// Every block through one writer step: apply or remove.
HRESULT walk(const std::vector<RegScript::Block>& blocks, bool (Writer::*step)(const std::string&, const RegScript::Node&),
             std::string* error) {
    for (const auto& block : blocks) {
        Writer writer(block.root, error);
        for (const auto& key : block.keys)
            if (!(writer.*step)({}, key)) return E_FAIL;
    }
    return S_OK;
}

}  // namespace

std::optional<RegScript> RegScript::parse(std::string_view text, const Replacements& replacements,
                                          std::string* error) {
    std::vector<Token> tokens;
    std::string reason;
    RegScript script;
    if (tokenize(text, tokens, reason)) {
        Parser parser(tokens, replacements);
        if (parser.script(script.blocks_)) return script;
        reason = parser.error();
    }
    if (error) *error = reason;
    return std::nullopt;
}

HRESULT RegScript::apply(std::string* error) const { return walk(blocks_, &Writer::apply, error); }

HRESULT RegScript::remove(std::string* error) const { return walk(blocks_, &Writer::remove, error); }

}  // namespace platform::com
