// JSON text to engine Values (nlohmann/json stays inside this module).

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/core/registry.h"
#include "engine/scene_io/scene_loader.h"
#include "json_value.h"

namespace engine {

// Recurses once per nesting level, so a tree must already be within a depth limit when it gets
// here; parseJson sees to that. ValueTree below builds the same result straight from text, so a
// change to either must be matched in the other.
Value valueFromJson(const nlohmann::json& j) {
    Value v;
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            break;
        case nlohmann::json::value_t::boolean:
            v = Value::boolean(j.get<bool>());
            break;
        // All three number kinds become a double, so integers beyond 2^53 are rounded:
        // 9007199254740993 turns into 9007199254740992.
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            v = Value::number(j.get<double>());
            break;
        case nlohmann::json::value_t::string:
            v = Value::string(j.get<std::string>());
            break;
        case nlohmann::json::value_t::array:
            v.kind = Value::Kind::Array;
            for (auto& x : j) v.items.push_back(valueFromJson(x));
            break;
        case nlohmann::json::value_t::object:
            v.kind = Value::Kind::Object;
            for (auto& [k, x] : j.items()) v.members.emplace_back(k, valueFromJson(x));
            break;
        default:
            break;
    }
    return v;
}

namespace {

// How the quick reader builds nlohmann's tree.
struct JsonTree {
    using Node = nlohmann::json;
    static void null(Node& n) { n = nullptr; }
    static void boolean(Node& n, bool b) { n = b; }
    // The argument's type picks nlohmann's number kind: int64_t is stored as number_integer and
    // uint64_t as number_unsigned, so -5 and 5 differ in kind as they do from its own parser.
    static void integer(Node& n, std::int64_t v) { n = v; }
    static void natural(Node& n, std::uint64_t v) { n = v; }
    static void real(Node& n, double v) { n = v; }
    static void string(Node& n, std::string&& s) { n = std::move(s); }
    static void beginArray(Node& n) { n = Node::array(); }
    // The returned slot must be filled before the next call, since growing the array can move its
    // elements.
    static Node& item(Node& n) { return n.get_ref<Node::array_t&>().emplace_back(); }
    static void beginObject(Node& n) { n = Node::object(); }
    // A repeated key lands on the earlier one's slot and its value replaces the earlier value.
    static Node& member(Node& n, std::string&& key) { return n.get_ref<Node::object_t&>()[std::move(key)]; }
    // Nothing to tidy up: the map behind the object sorts keys and keeps them unique on insertion.
    static void endObject(Node&) {}
};

// How it builds Values: numbers as doubles, members in key order with a repeated key's last value, as
// valueFromJson gives them from nlohmann's ordered tree. Every node it fills is a new Null Value.
struct ValueTree {
    using Node = Value;
    static void null(Node&) {}
    static void boolean(Node& n, bool b) { n.kind = Value::Kind::Bool, n.b = b; }
    static void integer(Node& n, std::int64_t v) { real(n, static_cast<double>(v)); }
    static void natural(Node& n, std::uint64_t v) { real(n, static_cast<double>(v)); }
    static void real(Node& n, double v) { n.kind = Value::Kind::Number, n.n = v; }
    static void string(Node& n, std::string&& s) { n.kind = Value::Kind::String, n.s = std::move(s); }
    static void beginArray(Node& n) { n.kind = Value::Kind::Array; }
    static Node& item(Node& n) { return n.items.emplace_back(); }
    static void beginObject(Node& n) { n.kind = Value::Kind::Object; }
    // Appends without looking for an earlier use of the key; repeats wait for endObject. The
    // reference holds only until the next member is added.
    static Node& member(Node& n, std::string&& key) {
        return n.members.emplace_back(std::move(key), Value()).second;
    }
    // Sorts the members and drops all but the last of each repeated key. For {"b":1,"a":2,"b":3}
    // the sort gives a:2, b:1, b:3; b:1 is skipped, b:3 moves into its place, and the leftover
    // third slot is erased.
    static void endObject(Node& n) {
        auto& m = n.members;
        bool ordered = true;
        // The strict comparison makes equal neighbours count as unordered too, so repeated keys do
        // not slip through the early return.
        for (std::size_t i = 1; i < m.size() && ordered; ++i) ordered = m[i - 1].first < m[i].first;
        if (ordered) return;
        // The sort must be stable: equal keys then stay in text order, and the last of a run is
        // the latest value.
        std::stable_sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (i + 1 < m.size() && m[i].first == m[i + 1].first) continue;
            // The test avoids moving a member onto itself, which could empty its string.
            if (kept != i) m[kept] = std::move(m[i]);
            ++kept;
        }
        m.erase(m.begin() + static_cast<std::ptrdiff_t>(kept), m.end());
    }
};

// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr auto kPlain = [] {
    // With 256 entries, any unsigned char is a valid index. Bytes from 0x80 up stay false, which
    // sends them to the UTF-8 check.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// A strict JSON reader (RFC 8259, as nlohmann's parser takes it) that declines on anything it does not
// accept, and on nesting past kMaxJsonDepth: what it accepts is within the nesting limit.
template <class Tree>
class QuickReader {
public:
    using Node = typename Tree::Node;
    // Keeps pointers into the text, not a copy, so the text must outlive the reader.
    explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Good for one call per reader: a failure leaves p_, depth_ and the root wherever they had got
    // to, and the caller throws them away.
    bool read(Node& root) {
        // No JSON value starts with 0xEF, so one byte is enough to decline; nlohmann's parser,
        // which skips a full mark, takes over.
        if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) return false;  // a byte-order mark
        skipSpace();
        if (!value(root)) return false;
        skipSpace();
        // Anything left after the one value, as in "1 2", makes the whole text fail.
        return p_ == end_;
    }

private:
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    bool at(char c) const { return p_ != end_ && *p_ == c; }

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // Expects the caller to have skipped leading space, and on success leaves p_ just past the
    // value. One byte decides the kind; a false return goes straight up through every open
    // container to read.
    bool value(Node& n) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return object(n);
            case '[':
                return array(n);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                Tree::string(n, std::move(s));
                return true;
            }
            case 't':
                if (!word("true")) return false;
                Tree::boolean(n, true);
                return true;
            case 'f':
                if (!word("false")) return false;
                Tree::boolean(n, false);
                return true;
            case 'n':
                if (!word("null")) return false;
                Tree::null(n);
                return true;
            default:
                return number(n);
        }
    }

    // Does not look at what follows the word: "trueX" passes here and fails in the caller, which
    // then finds neither a comma, a closing bracket nor the end.
    bool word(std::string_view w) {
        if (std::size_t(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) return false;
        p_ += w.size();
        return true;
    }

    bool object(Node& n) {
        // Counted before any recursion, which bounds the stack: 512 open containers pass and the
        // 513th declines. Failing returns leave depth_ raised, which is harmless as the read is
        // over.
        if (++depth_ > kMaxJsonDepth) return false;
        ++p_;
        Tree::beginObject(n);
        skipSpace();
        // The empty object is dealt with here so that the loop can insist on a key each time
        // round. That also refuses a trailing comma, as in {"a":1,}.
        if (at('}')) return ++p_, Tree::endObject(n), --depth_, true;
        for (;;) {
            if (!at('"')) return false;
            std::string key;
            if (!string(key)) return false;
            skipSpace();
            if (!at(':')) return false;
            ++p_;
            skipSpace();
            // The slot stays valid through the recursion, which adds only below it; the next
            // member comes after it is filled.
            if (!value(Tree::member(n, std::move(key)))) return false;
            skipSpace();
            if (at(',')) {
                ++p_;
                skipSpace();
                continue;
            }
            if (!at('}')) return false;
            ++p_;
            // Must wait until the last member is filled, since ValueTree may reorder and erase
            // members here.
            Tree::endObject(n);
            --depth_;
            return true;
        }
    }

    bool array(Node& n) {
        if (++depth_ > kMaxJsonDepth) return false;
        ++p_;
        Tree::beginArray(n);
        skipSpace();
        if (at(']')) return ++p_, --depth_, true;
        for (;;) {
            // After a comma a value has to follow: in [1,] the bracket reaches number, which
            // refuses it.
            if (!value(Tree::item(n))) return false;
            skipSpace();
            if (at(',')) {
                ++p_;
                skipSpace();
                continue;
            }
            if (!at(']')) return false;
            ++p_;
            --depth_;
            return true;
        }
    }

    // After the opening quote: plain runs are copied whole; escapes decoded; UTF-8 checked.
    bool string(std::string& out) {
        ++p_;
        for (;;) {
            const char* run = p_;
            while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
            out.append(run, p_);
            // The text ended before the closing quote.
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') return ++p_, true;
            if (c < 0x20) return false;
            // Either helper appends its bytes and moves p_ past what it consumed, so the next
            // plain run starts there.
            if (!(c == '\\' ? escape(out) : utf8(out))) return false;
        }
    }

    bool escape(std::string& out) {
        if (++p_ == end_) return false;
        // Steps past the escape letter as it is read, so unicode finds p_ on the first hex digit.
        switch (*p_++) {
            case '"':
                return out += '"', true;
            case '\\':
                return out += '\\', true;
            case '/':
                return out += '/', true;
            case 'b':
                return out += '\b', true;
            case 'f':
                return out += '\f', true;
            case 'n':
                return out += '\n', true;
            case 'r':
                return out += '\r', true;
            case 't':
                return out += '\t', true;
            case 'u':
                return unicode(out);
            default:
                return false;
        }
    }

    // Reads exactly four hex digits, each shifting the earlier ones up: 00e9 goes 0, 0, 14, 233.
    // The value 16 marks a character that is no hex digit.
    bool hex4(unsigned& cp) {
        if (end_ - p_ < 4) return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            const unsigned d = digit(c)                 ? unsigned(c - '0')
                               : (c >= 'a' && c <= 'f') ? unsigned(c - 'a' + 10)
                               : (c >= 'A' && c <= 'F') ? unsigned(c - 'A' + 10)
                                                        : 16u;
            if (d > 15) return false;
            cp = cp * 16 + d;
        }
        return true;
    }

    // \uXXXX, a surrogate pair as one code point; a lone surrogate is an error.
    bool unicode(std::string& out) {
        unsigned cp = 0;
        if (!hex4(cp)) return false;
        // A low half may only follow a high one, so meeting it first is an error.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        // Written as UTF-8 in the fewest bytes: 0xE9 needs two, 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
        // 0xA9.
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes (no overlong form, no surrogate, <= U+10FFFF).
    bool utf8(std::string& out) {
        const auto c0 = static_cast<unsigned char>(*p_);
        int more = 0;
        // Bounds for the second byte only; later ones range over 0x80 to 0xBF. The first byte
        // narrows them: after 0xE0 a second byte below 0xA0 would be an overlong form, after 0xED
        // one above 0x9F a surrogate, and after 0xF4 one above 0x8F is past U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (c0 >= 0xC2 && c0 <= 0xDF)
            more = 1;
        else if (c0 == 0xE0)
            more = 2, lo = 0xA0;
        else if ((c0 >= 0xE1 && c0 <= 0xEC) || c0 == 0xEE || c0 == 0xEF)
            more = 2;
        else if (c0 == 0xED)
            more = 2, hi = 0x9F;
        else if (c0 == 0xF0)
            more = 3, lo = 0x90;
        else if (c0 >= 0xF1 && c0 <= 0xF3)
            more = 3;
        else if (c0 == 0xF4)
            more = 3, hi = 0x8F;
        else
            return false;
        // The first byte and `more` others must all be there: with two bytes left and more = 2,
        // the sequence is cut short.
        if (end_ - p_ <= more) return false;
        for (int i = 1; i <= more; ++i) {
            const auto c = static_cast<unsigned char>(p_[i]);
            if (c < (i == 1 ? lo : 0x80) || c > (i == 1 ? hi : 0xBF)) return false;
        }
        out.append(p_, std::size_t(more) + 1);
        p_ += more + 1;
        return true;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? as nlohmann reads it: an integer that fits is kept as
    // one (unsigned when not negative), anything else is strtod's double and must be finite.
    bool number(Node& n) {
        // The scan below only checks the grammar; the conversions then run over the whole token
        // from here to p_.
        const char* start = p_;
        const bool negative = at('-');
        if (negative) ++p_;
        // A leading zero stands alone: in "012" the token ends after the 0, and the caller fails
        // on the "12".
        if (at('0')) {
            ++p_;
        } else if (p_ != end_ && digit(*p_)) {
            while (p_ != end_ && digit(*p_)) ++p_;
        } else {
            return false;
        }
        // Set by a point or an exponent, so 1.0 and 1e2 become doubles though their values are
        // whole.
        bool real = false;
        if (at('.')) {
            real = true;
            if (++p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (at('e') || at('E')) {
            real = true;
            ++p_;
            if (at('+') || at('-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        if (!real) {
            if (negative) {
                // Reaches down to -9223372036854775808; one lower fails the conversion and falls
                // through to the double below. "-0" comes out as integer 0.
                std::int64_t v = 0;
                if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_)
                    return Tree::integer(n, v), true;
            } else {
                // Holds up to 18446744073709551615; the next integer up is stored as a double.
                std::uint64_t v = 0;
                if (auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_)
                    return Tree::natural(n, v), true;
            }
        }
        // from_chars rounds as strtod does; past double range (either way) it leaves the value to strtod.
        double d = 0;
        if (auto r = std::from_chars(start, p_, d); r.ec != std::errc() || r.ptr != p_) {
            // strtod needs a terminated string, which a slice of the text is not.
            const std::string token(start, p_);
            d = std::strtod(token.c_str(), nullptr);
        }
        // 1e400 gives infinity and is declined here, so nlohmann's parser can word the error;
        // 1e-400 merely underflows and is accepted.
        if (!std::isfinite(d)) return false;
        Tree::real(n, d);
        return true;
    }

    // The next unread byte; it never passes end_ and is not read when equal to it.
    const char* p_;
    const char* end_;
    // Containers open at this point, counted up by object and array and down as each closes.
    int depth_ = 0;
};

// Each call has its own root and reader, so a half-built tree from a declined text is dropped and
// never seen by the caller.
template <class Tree>
std::optional<typename Tree::Node> quickRead(std::string_view text) {
    typename Tree::Node root;
    if (!QuickReader<Tree>(text).read(root)) return std::nullopt;
    return root;
}

// Past the size limit, with the error set.
bool tooLarge(const std::string& text, std::string* error) {
    if (text.size() <= kMaxJsonFileBytes) return false;
    // The shift turns bytes into whole MiB: 16777216 >> 20 = 16.
    if (error) *error = "larger than " + std::to_string(kMaxJsonFileBytes >> 20) + " MiB";
    return true;
}

// Within the size and nesting limits; false with the error set when the text is past one. The quick
// reader declines past the nesting limit, so a text it reads needs only the size check before it.
bool withinLimits(const std::string& text, std::string* error) {
    if (tooLarge(text, error)) return false;
    // Checked before anything recursive (the parse tree, its conversion, the loader) sees it.
    if (auto at = nestingBeyond(text, kMaxJsonDepth)) {
        if (error)
            *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels (at byte " +
                     std::to_string(*at) + ")";
        return false;
    }
    return true;
}

// nlohmann's own parse: its tree, or its error message.
std::optional<nlohmann::json> fullParse(const std::string& text, std::string* error) {
    // The exception ends here, so callers see failure only as an empty result, with `error` filled
    // if they passed one.
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {  // parse_error, or out_of_range for 1e400
        if (error) *error = std::string("not valid JSON: ") + e.what();
        return std::nullopt;
    }
}

}  // namespace

// Makes no size check itself; parseJsonText does that before calling.
std::optional<nlohmann::json> quickJson(std::string_view text) {
    return quickRead<JsonTree>(text);
}

std::optional<Value> quickValue(std::string_view text) {
    return quickRead<ValueTree>(text);
}

std::optional<std::string> readTextFile(const std::string& path) {
    return assets::read(path);
}

// A flat scan without recursion, so it can run on text of any depth. Both bracket kinds count
// alike and matching them is left to the parser. With limit 2, "[[[" returns 2, the offset of the
// third bracket.
std::optional<std::size_t> nestingBeyond(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped byte, so that \" does not end the string and the brackets after it
            // are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

std::optional<nlohmann::json> parseJsonText(const std::string& text, std::string* error) {
    if (tooLarge(text, error)) return std::nullopt;
    if (auto quick = quickJson(text)) return quick;
    // Reached when the quick reader declined, for whatever reason. The depth has to be checked
    // before fullParse, and doing it only now spares ordinary files a second pass.
    if (!withinLimits(text, error)) return std::nullopt;
    return fullParse(text, error);
}

// Same steps as parseJsonText, but the quick path builds Values directly; only the fallback goes
// through nlohmann's tree and valueFromJson.
std::optional<Value> parseJson(const std::string& text, std::string* error) {
    if (tooLarge(text, error)) return std::nullopt;
    if (auto quick = quickValue(text)) return quick;
    if (!withinLimits(text, error)) return std::nullopt;
    auto j = fullParse(text, error);
    if (!j) return std::nullopt;
    return valueFromJson(*j);
}

std::optional<Value> readJsonFile(const std::string& path, std::string* error) {
    auto text = readTextFile(path);
    if (!text) {
        if (error) *error = "cannot open '" + path + "'";
        return std::nullopt;
    }
    auto v = parseJson(*text, error);
    // Each failing path of parseJson sets the message when given a pointer, so this only puts the
    // path before it, as in "a.json: larger than 16 MiB".
    if (!v && error) *error = path + ": " + *error;
    return v;
}

}  // namespace engine
