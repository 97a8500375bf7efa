#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/engine/JsonDepth.h"
#include "platform/engine/SceneParser.h"

namespace {

using engine::json;
using Lines = std::vector<std::string>;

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
    std::string s = "{";
    for (int i = 0; i < 40; ++i) s += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return s + R"("k3": "again", "last": [1, {"k3": 0}]})";
}

std::string ReadScene(const std::string& name) {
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
        {"the campaign scene", ReadScene("Mission.json")},
    };
    for (const Case& c : cases) {
        Lines errors;
        json ours = Parse(c.text, &errors);
        EXPECT_EQ(errors, Lines{}) << c.what;
        json theirs = json::parse(c.text);
        EXPECT_EQ(ours, theirs) << c.what;
        // Equal objects may still differ in order; the dump shows it.
        EXPECT_EQ(ours.dump(), theirs.dump()) << c.what;
    }
}

TEST(SceneJsonTest, NestingPastTheLimitIsReportedAtItsBracketWhereverTheTextBreaks) {
    const size_t limit = engine::kMaxJsonDepth;
    const std::string deep = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    const std::string error = "expected JSON nested at most " + std::to_string(limit) + " deep, found deeper";
    struct Case {
        const char* what;
        std::string text;
        std::string where;
    };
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
    Lines errors;
    Parse("{\"a\": [1, 2,\n  ]}", &errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Main.json: line 2, column 3: expected valid JSON, found syntax error", 0), 0u)
        << errors[0];
}

}  // namespace
