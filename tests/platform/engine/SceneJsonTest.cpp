/*
 * Compares the engine's JSON reader with the JSON library's own parser, then pins down the
 * position and wording of its errors. Each test feeds a table of texts through Parse, which
 * collects the errors as strings starting with the file name. Accepted texts must match the
 * library in value, number kind and key order; refused ones must give exactly one error at a known
 * line and column.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/engine/JsonDepth.h"
#include "platform/engine/SceneParser.h"

namespace {

using engine::json;
using Lines = std::vector<std::string>;

// Errors are added to the caller's list, not put in place of what it holds, so each case passes a
// fresh one.
json Parse(const std::string& text, Lines* errors = nullptr) {
    json out;
    std::vector<engine::LoadError> found;
    engine::scenefile::ParseJsonText(text, "Main.json", out, found);
    if (errors)
        for (const auto& e : found) errors->push_back(e.ToString());
    return out;
}

// Many keys, so the object is looked up through an index; "k3" comes again near the end.
std::string ManyKeys() {
    // Keys k0 to k39 come first, so the second k3 must replace the value 3 in fourth place. The k3
    // inside "last" belongs to another object and must not count as a repeat.
    std::string s = "{";
    for (int i = 0; i < 40; ++i) s += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return s + R"("k3": "again", "last": [1, {"k3": 0}]})";
}

// Equal documents may still differ in the kind of a number (5 unsigned equals 5 signed) or in order.
std::string Kinds(const json& j) {
    // Unsigned has to be tested first, because the library also counts unsigned numbers as
    // integers. A floating-point number gets no sign, so [5, -3, 2.5] gives "array number+;
    // number-; number;;".
    std::string s = std::string(j.type_name()) + (j.is_number_unsigned() ? "+" : j.is_number_integer() ? "-" : "");
    if (j.is_object())
        for (const auto& [key, value] : j.items()) s += " " + key + ":" + Kinds(value);
    else if (j.is_array())
        for (const auto& value : j) s += " " + Kinds(value);
    return s + ";";
}

std::string ReadScene(const std::string& name) {
    // Binary mode keeps the file's line endings as they are. A file that cannot be opened gives an
    // empty text, which the reader then reports as a syntax error.
    std::ifstream in(std::string(STEELDUNE_SOURCE_DIR) + "/scenes/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SceneJsonTest, TheDocumentIsWhatTheLibraryItselfReads) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"scalars of every kind", R"([null, true, false, -3, 18446744073709551615, 2.5, "s\u00e9", ""])"},
        {"empty containers, nested", R"({"a": [], "b": {}, "c": [[], [{}], {"d": [[[]]]}]})"},
        {"a duplicate key keeps its place and takes the later value", R"({"a": 1, "b": 2, "a": {"x": [3]}})"},
        {"a duplicate key in an object of many keys", ManyKeys()},
        {"keys in file order, not sorted", R"({"z": 1, "m": {"y": 2, "b": 3}, "a": 4})"},
        {"integers as the library types them",
         "[0, -0, 7, -7, 18446744073709551615, -9223372036854775808, 18446744073709551616, -9223372036854775809]"},
        {"doubles", "[1.5, -2.5e-3, 1E2, 1e+2, 0.0, -0.0, 123456789012345678901234567890, 1e-400, 4.9e-324]"},
        {"escapes", R"(["a\"b\\c\/d\be\ff\ng\rh\ti", "\u00e9\ud83d\ude00", "cafÃ©"])"},
        {"white space of every kind", " \t\r\n{ \"a\" :\t[ 1 ,\n2 ] }\n"},
        {"a text that is one scalar", "  \"x\"  "},
        {"the campaign scene", ReadScene("Mission.json")},
        {"the boot scene", ReadScene("Boot.json")},
        {"the build list", ReadScene("build.json")},
    };
    for (const Case& c : cases) {
        Lines errors;
        json ours = Parse(c.text, &errors);
        EXPECT_EQ(errors, Lines{}) << c.what;
        json theirs = json::parse(c.text);
        // Equality alone would let a changed number kind pass, so the kinds are compared as well.
        EXPECT_EQ(ours, theirs) << c.what;
        EXPECT_EQ(Kinds(ours), Kinds(theirs)) << c.what;
    }
}

TEST(SceneJsonTest, NestingPastTheLimitIsReportedAtItsBracketWhereverTheTextBreaks) {
    const size_t limit = engine::kMaxJsonDepth;
    // One bracket more than the limit, so the last opening bracket is the one to report.
    const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    const std::string error = "expected JSON nested at most " + std::to_string(limit) + " deep, found deeper";
    struct Case {
        const char* what;
        std::string text;
        std::string where;
    };
    // The columns follow from the limit of 256. In the second text 20 characters come before the
    // deep list and the object is level one, so the 256th bracket is too deep: 20 + 256 = 276. In
    // the third the list starts the text, so it is bracket 257.
    const Case cases[] = {
        // The object around the list is a level of its own.
        {"well-formed text", "{\"a\":\n " + deep + "}", "line 2, column " + std::to_string(limit + 1)},
        // The bracket past the limit is what the file needs fixed first, wherever the parser stops.
        {"a syntax error before the deep part", R"({"a": [1,, 2], "b": )" + deep + "}", "line 1, column 276"},
        {"a syntax error inside the deep part", std::string(limit + 1, '[') + "1,,", "line 1, column 257"},
    };
    for (const Case& c : cases) {
        Lines errors;
        Parse(c.text, &errors);
        EXPECT_EQ(errors, (Lines{"Main.json: " + c.where + ": " + error})) << c.what;
    }
    Lines errors;
    Parse(std::string(limit, '[') + std::string(limit, ']'), &errors);
    EXPECT_EQ(errors, Lines{}) << "at the limit itself the text is read";
}

TEST(SceneJsonTest, BrokenTextNamesWhereTheParserStopped) {
    struct Case {
        std::string text;
        std::string error;  // how it starts, after "Main.json: "
    };
    // A syntax error points at the character that cannot follow: in [01] that is the 1 in column
    // 3. A number out of range is reported where it starts, so 1e400 gives column 7.
    const Case cases[] = {
        {"{\"a\": [1, 2,\n  ]}", "line 2, column 3: expected valid JSON, found syntax error"},
        {"[01]", "line 1, column 3: expected valid JSON, found syntax error"},
        {"[1.]", "line 1, column 4: expected valid JSON, found syntax error"},
        {"{\"a\": tru}", "line 1, column 10: expected valid JSON, found syntax error"},
        {"[\"a\tb\"]", "line 1, column 4: expected valid JSON, found syntax error"},
        {"[1] [2]", "line 1, column 5: expected valid JSON, found syntax error"},
        {"", "line 1, column 1: expected valid JSON, found syntax error"},
        {"{\"a\": 1e400}", "line 1, column 7: expected a number in double range, found 1e400"},
    };
    for (const Case& c : cases) {
        Lines errors;
        Parse(c.text, &errors);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        // rfind with position 0 matches at the start only, so the rest of the message is free to
        // differ.
        EXPECT_EQ(errors[0].rfind("Main.json: " + c.error, 0), 0u) << errors[0];
    }
}

}  // namespace
