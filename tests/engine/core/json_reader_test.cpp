// The quick JSON reader against nlohmann's parser: the same tree (types, key order, repeated keys), the
// same Values, and on every text it declines the callers still give nlohmann's result or error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/registry.h"
#include "engine/scene_io/scene_loader.h"
#include "json_value.h"

namespace {
using nlohmann::json;

// Equal with the same types throughout (1 and 1.0, 5u and 5, 0.0 and -0.0 differ).
bool sameJson(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameJson(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !sameJson(*ia, *ib)) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

bool sameValue(const engine::Value& a, const engine::Value& b) {
    if (a.kind != b.kind || a.b != b.b || std::memcmp(&a.n, &b.n, sizeof a.n) != 0 || a.s != b.s ||
        a.items.size() != b.items.size() || a.members.size() != b.members.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!sameValue(a.items[i], b.items[i])) return false;
    for (std::size_t i = 0; i < a.members.size(); ++i)
        if (a.members[i].first != b.members[i].first || !sameValue(a.members[i].second, b.members[i].second))
            return false;
    return true;
}

// nlohmann's own answer: its tree, or the error text the callers report.
struct Reference {
    std::optional<json> tree;
    std::string error;
};
Reference reference(const std::string& text) {
    try {
        return {json::parse(text), ""};
    } catch (const json::exception& e) {
        return {std::nullopt, std::string("not valid JSON: ") + e.what()};
    }
}

// The quick reader and the callers against nlohmann for one text; `quick` is whether the quick reader
// is to read it (nlohmann then takes it too) or decline it.
void expectAsNlohmann(const std::string& name, const std::string& text, bool quick) {
    SCOPED_TRACE(name);
    const Reference ref = reference(text);
    const auto qj = engine::quickJson(text);
    const auto qv = engine::quickValue(text);
    EXPECT_EQ(qj.has_value(), quick);
    EXPECT_EQ(qv.has_value(), quick);
    if (quick) {
        ASSERT_TRUE(ref.tree) << "nlohmann refuses what the quick reader read: " << ref.error;
        if (qj) {
            EXPECT_TRUE(sameJson(*qj, *ref.tree)) << qj->dump() << " vs " << ref.tree->dump();
        }
        if (qv) {
            EXPECT_TRUE(sameValue(*qv, engine::valueFromJson(*ref.tree))) << qv->describe();
        }
    }
    std::string err, verr;
    const auto pj = engine::parseJsonText(text, &err);
    const auto pv = engine::parseJson(text, &verr);
    ASSERT_EQ(pj.has_value(), ref.tree.has_value()) << err;
    ASSERT_EQ(pv.has_value(), ref.tree.has_value()) << verr;
    if (ref.tree) {
        EXPECT_TRUE(sameJson(*pj, *ref.tree));
        EXPECT_TRUE(sameValue(*pv, engine::valueFromJson(*ref.tree)));
    } else {
        EXPECT_EQ(err, ref.error);
        EXPECT_EQ(verr, ref.error);
    }
}

TEST(JsonReader, ReadsWhatNlohmannReadsToTheSameTreeAndDeclinesTheRest) {
    struct Case {
        const char* name;
        std::string text;
        bool quick;
    };
    const Case cases[] = {
        // Structure, key order, repeated keys (the last value, at the first key's place in key order).
        {"empty object", "{}", true},
        {"empty array", " [ ] ", true},
        {"keys out of order", R"({"b": 1, "a": 2, "c": {"z": [], "y": {}}})", true},
        {"repeated key", R"({"a": 1, "b": 2, "a": [3]})", true},
        {"repeated key with objects", R"({"a": {"x": 1}, "a": {"y": 2}, "a": {"z": 3}})", true},
        {"key order is by byte", R"({"b": 1, "B": 2, "\u00e9": 3, "a": 4, "": 5})", true},
        {"whitespace", "\t\r\n { \"a\" :\n[ 1 ,2\t] } \n", true},
        {"literals", "[true, false, null]", true},
        // Numbers: positive integers unsigned, negative signed, "-0" an integer, the rest strtod's.
        {"integers", "[0, 7, -7, -0, 18446744073709551615, -9223372036854775808]", true},
        {"integers past 64 bits", "[18446744073709551616, -9223372036854775809, 123456789012345678901234567]",
         true},
        {"reals", "[-0.0, 0.5, 1.5e3, 1E-2, 2e+2, 0.1, 3.4028235e38, 1e39, 4.9e-324, 1e-400]", true},
        // Strings: escapes, \u with surrogate pairs and NUL, UTF-8 as it is, DEL.
        {"escapes", R"(["\"\\\/\b\f\n\r\t"])", true},
        {"unicode escapes", R"(["\u00e9\u20AC\ud83d\ude00\u0000x", "\u0041"])", true},
        {"UTF-8", "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF\x7F\"]",
         true},
        // Declined: what nlohmann refuses (its message is the callers'), and the byte-order mark and the text
        // after a NUL byte that it takes.
        {"nothing", "", false},
        {"only space", " \n", false},
        {"unclosed", "{\"a\": [1, 2}", false},
        {"trailing comma in a list", "[1,]", false},
        {"trailing comma in an object", R"({"a": 1,})", false},
        {"key without quotes", "{a: 1}", false},
        {"missing colon", R"({"a" 1})", false},
        {"missing comma", "[1 2]", false},
        {"two values", "1 2", false},
        {"leading zero", "01", false},
        {"bare dot", "1.", false},
        {"no integer part", ".5", false},
        {"plus sign", "+1", false},
        {"empty exponent", "1e", false},
        {"lone minus", "-", false},
        {"beyond double range", "[1e400]", false},
        {"negative beyond double range", "[-1e400]", false},
        {"short literal", "[tru]", false},
        {"literal prefix", "nul", false},
        {"unknown escape", R"(["\x"])", false},
        {"short unicode escape", R"(["\u12"])", false},
        {"lone high surrogate", R"(["\ud800"])", false},
        {"lone low surrogate", R"(["\udc00"])", false},
        {"high surrogate then not low", R"(["\ud800\u0041"])", false},
        {"unterminated string", "[\"abc", false},
        {"raw newline in a string", "[\"a\nb\"]", false},
        {"overlong 2-byte", "[\"\xC0\x80\"]", false},
        {"overlong 3-byte", "[\"\xE0\x80\x80\"]", false},
        {"encoded surrogate", "[\"\xED\xA0\x80\"]", false},
        {"past U+10FFFF", "[\"\xF4\x90\x80\x80\"]", false},
        {"F5 lead byte", "[\"\xF5\x80\x80\x80\"]", false},
        {"lone continuation byte", "[\"\x80\"]", false},
        {"truncated sequence", "[\"\xE2\x82\"]", false},
        {"NUL after the value (nlohmann's end of text)", std::string("{}\0x", 4), false},
        {"byte-order mark", "\xEF\xBB\xBF{\"a\": 1}", false},
    };
    for (const Case& c : cases) expectAsNlohmann(c.name, c.text, c.quick);
    const std::string deepest =
        std::string(engine::kMaxJsonDepth, '[') + std::string(engine::kMaxJsonDepth, ']');
    expectAsNlohmann("nested to the limit", deepest, true);
    // Past the limit it declines, and the callers' nesting check reports where (nlohmann would read it).
    EXPECT_FALSE(engine::quickJson("[" + deepest + "]"));
    EXPECT_FALSE(engine::quickValue("[" + deepest + "]"));
    std::string err;
    EXPECT_FALSE(engine::parseJsonText("[" + deepest + "]", &err));
    EXPECT_NE(err.find("nested deeper than 512 levels (at byte 512)"), std::string::npos) << err;
}

TEST(JsonReader, EveryShippedFileReadsQuicklyToNlohmannsTree) {
    namespace fs = std::filesystem;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(WF_SOURCE_DIR) / "scenes")) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        expectAsNlohmann(e.path().string(), ss.str(), true);
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
