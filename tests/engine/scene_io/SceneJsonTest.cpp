/*
 * Feeds raw text to SceneJson::Parse and checks what comes back: a value that keeps the order and
 * numbers of the text, or a refusal with a message. A message holds the file label, then either a
 * line and column or a path to the offending value. Nearly all messages are compared whole, so a
 * change of wording fails here.
 */
#include "engine/scene_io/SceneJson.h"

#include <gtest/gtest.h>

namespace {
// Drops the parsed value. The byte limit is passed apart from the limits it comes from, so both
// must be taken from the same struct.
bool Parse(const std::string& text, std::string& error, SceneLimits limits = {}) {
    JsonValue out;
    return SceneJson::Parse(text, "F.json", limits.maxFileBytes, limits, out, error);
}
}  // namespace

TEST(SceneJson, RepeatedMembersAreFoundInSmallAndLargeObjects) {
    // Holds k0 to k39 and ends in a comma, so each use must add a last member and the closing
    // brace.
    std::string big = "{";
    for (int i = 0; i < 40; ++i) big += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    std::string error;
    EXPECT_FALSE(Parse(big + "\"k3\": 0}", error));
    EXPECT_EQ(error, "F.json: /k3: the member 'k3' appears twice");
    // The path writes the slash inside a name as ~1, as JSON Pointer does; the quoted name stays
    // plain.
    EXPECT_FALSE(Parse(R"({"a": {"b/c": 1, "b/c": 2}})", error));
    EXPECT_EQ(error, "F.json: /a/b~1c: the member 'b/c' appears twice");
    EXPECT_TRUE(Parse(big + "\"last\": 0}", error)) << error;
}

TEST(SceneJson, KeepsMemberOrderAndValues) {
    JsonValue out;
    std::string error;
    ASSERT_TRUE(
        SceneJson::Parse(R"({"z": 1, "a": [true, null, -5, 18446744073709551615, 0.5, "s"], "m": {}})",
                         "F.json", 1000, SceneLimits{}, out, error))
        << error;
    // 18446744073709551615 is the largest unsigned 64-bit integer: a double or a signed integer
    // would not give it back.
    EXPECT_EQ(out.dump(), R"({"z":1,"a":[true,null,-5,18446744073709551615,0.5,"s"],"m":{}})");
}

TEST(SceneJson, RefusesWhatIsNotJsonWithoutCrashing) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"",
         "F.json: parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
         "input; "
         "expected '[', '{', or a literal"},
        {"{\"a\": \"\xff\"}",
         "F.json: parse error at line 1, column 8: syntax error while parsing value - invalid "
         "string: ill-formed UTF-8 byte; last read: '\"\xff'"},
        {"[1e400]", "F.json: /0: the number 1e400 is too large"},
        {"[1, 2,]",
         "F.json: parse error at line 1, column 7: syntax error while parsing value - unexpected ']'; "
         "expected '[', '{', or a literal"},
        {"// note\n{}",
         "F.json: parse error at line 1, column 1: syntax error while parsing value - invalid literal; "
         "last read: '/'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Parse(c.text, error)) << c.text;
        EXPECT_EQ(error, c.message);
    }
    SceneLimits deep;
    deep.maxJsonDepth = 1000;
    std::string error;
    EXPECT_FALSE(Parse(std::string(100000, '['), error));
    std::string path;
    // The outermost array has the empty path, so the 129th bracket, the first one too deep, sits
    // at 128 times "/0".
    for (int i = 0; i < 128; ++i) path += "/0";
    EXPECT_EQ(error, "F.json: " + path + ": values are nested more than 128 deep");
    EXPECT_FALSE(Parse(std::string(100000, '['), error, deep));
    EXPECT_NE(error.find("more than 1000 deep"), std::string::npos);
}
