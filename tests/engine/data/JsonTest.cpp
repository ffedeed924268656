/*
 * Checks reading, writing and typed access for JSON values. Parse either gives a whole value or
 * rejects the text with a log line, ParseObject further demands an object at the top, and Dump
 * writes compact text in member order. The typed getters then answer for a member only if it has
 * the wanted type and fits the range; otherwise they return an empty optional or a null pointer.
 * So a caller can go from untrusted text to plain values without catching exceptions.
 */
#include "engine/data/Json.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"

namespace {

using Value = Json::Value;

TEST(Json, ARecordRoundTripsAsCompactTextWithItsMemberOrder) {
    // The members are added in an order that is not alphabetical, so a container that sorts its
    // keys would be noticed in the text.
    Value record = Value::object();
    record["lastTime"] = "12/24/26, 10:00:00\u202fAM";
    record["currDay"] = 3;
    record["canClaimReward"] = true;
    const std::string text = Json::Dump(record);
    EXPECT_EQ(text, "{\"lastTime\":\"12/24/26, 10:00:00\u202fAM\",\"currDay\":3,\"canClaimReward\":true}");

    std::optional<Value> back = Json::ParseObject(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(Json::Dump(*back), text) << "order and form survive a round trip";
    EXPECT_EQ(Json::GetString(*back, "lastTime"), "12/24/26, 10:00:00\u202fAM");
    EXPECT_EQ(Json::GetInt32(*back, "currDay"), 3);
    // Compared with true instead of using EXPECT_TRUE, because an optional that holds false would
    // also count as true there.
    EXPECT_EQ(Json::GetBool(*back, "canClaimReward"), true);
}

TEST(Json, MembersKeepTheOrderOfTheTextNotTheAlphabet) {
    std::optional<Value> v =
        Json::Parse(R"( { "z" : 1 , "a" : [ 1 , 2 ] , "m" : { "y" : null , "b" : "x" } } )");
    ASSERT_TRUE(v);
    // White space is dropped, and the inner object keeps y before b as well.
    EXPECT_EQ(Json::Dump(*v), R"({"z":1,"a":[1,2],"m":{"y":null,"b":"x"}})");
}

TEST(Json, HostileTextGivesNoRecordAndOneLogLine) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Several texts depend on how C++ reads the literal. The literal with \x01 is split because b
    // is a hex digit and would join the escape. The NUL case gives its length, 7, since the text
    // would otherwise end at the NUL. The surrogate stands in a raw string, so the parser sees the
    // escape itself. With the default limits, 33 nested arrays are one level too many, and 2 MiB
    // of letters are too large.
    const Case cases[] = {
        {"empty", ""},
        {"white space only", "   "},
        {"truncated object", R"({"lastTime":"12/24/26","currDay":)"},
        {"truncated string", R"({"lastTime":"12/24)"},
        {"trailing garbage", R"({"currDay":1} x)"},
        {"two values", R"({} {})"},
        {"trailing comma", R"({"currDay":1,})"},
        {"single quotes", R"({'currDay':1})"},
        {"comment", R"(/* note */ {"currDay":1})"},
        {"bare word", "NaN"},
        {"infinity", R"({"v":Infinity})"},
        {"number overflow", R"({"v":1e999})"},
        {"negative overflow", R"({"v":-1e400})"},
        {"duplicate key", R"({"currDay":1,"currDay":7})"},
        {"nested duplicate key", R"({"a":{"b":1,"c":2,"b":3}})"},
        {"duplicate empty key", R"({"":1,"":2})"},
        {"deep arrays", std::string(100000, '[') + std::string(100000, ']')},
        {"deep objects",
         [] {
             std::string s;
             // Builds 5000 nested objects around the number 1, so the depth is tested through
             // object members as well as through arrays.
             for (int i = 0; i < 5000; ++i) s += R"({"a":)";
             s += "1";
             s += std::string(5000, '}');
             return s;
         }()},
        {"too deep by one", std::string(33, '[') + std::string(33, ']')},
        {"invalid utf-8", "\"\xff\xfe\""},
        {"lone surrogate", R"("\ud800")"},
        {"control character",
         "\"a\x01"
         "b\""},
        {"nul byte", std::string("{\"a\":\0}", 7)},
        {"too large", "\"" + std::string(2 << 20, 'a') + "\""},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(Json::Parse(c.text, JsonLimits(), "test record")) << c.name;
        // The name passed to Parse appears in the message. Exactly one line is allowed per
        // rejected text, so a bad input cannot flood the log.
        EXPECT_EQ(log.Count("test record rejected"), 1)
            << c.name << ": " << ::testing::PrintToString(log.Lines());
    }
}

TEST(Json, LimitsAreInclusive) {
    JsonLimits limits;
    limits.maxDepth = 4;
    limits.maxBytes = 12;
    // Four open brackets reach the depth limit of 4 and still pass; the number inside adds no
    // level.
    EXPECT_TRUE(Json::Parse("[[[[1]]]]", limits));
    EXPECT_FALSE(Json::Parse("[[[[[1]]]]]", limits));
    // The quotes count too: 10 digits and 2 quotes make 12 bytes.
    EXPECT_TRUE(Json::Parse("\"0123456789\"", limits));    // 12 bytes
    EXPECT_FALSE(Json::Parse("\"01234567890\"", limits));  // 13 bytes
    EXPECT_TRUE(Json::Parse(R"(["[[[[[[[[[["])", JsonLimits())) << "brackets inside strings do not nest";
    // The escaped quote must not end the string. If it did, the long run of brackets after it
    // would be counted as nesting and go over the limit.
    EXPECT_TRUE(Json::Parse(R"({"a":"\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["})", JsonLimits()));
}

TEST(Json, ParseObjectWantsAnObject) {
    LogCapture log;
    // All five are valid JSON, so Parse alone would accept them; it is the check for an object
    // that refuses them, with one log line each.
    for (const char* text : {"[]", "1", "\"text\"", "null", "true"}) {
        EXPECT_FALSE(Json::ParseObject(text)) << text;
    }
    EXPECT_EQ(log.Count("where an object was expected"), 5);
    EXPECT_TRUE(Json::ParseObject("{}"));
}

TEST(Json, TypedMembersAnswerOnlyForTheirType) {
    // The numbers sit at the edges: 2147483648 is one more than a signed 32-bit integer holds,
    // -2147483648 is the lowest it holds, and 18446744073709551615 is beyond a signed 64-bit one.
    std::optional<Value> v = Json::Parse(R"({
        "text": "12", "int": 12, "negative": -3, "big": 2147483648, "min": -2147483648,
        "fraction": 1.5, "whole": 2.0, "huge": 1e300, "tiny": 1e-300, "beyond": 123456789012345678901234567890,
        "u64": 18446744073709551615, "yes": true, "nothing": null, "list": [1], "object": {"a": 1}
    })");
    ASSERT_TRUE(v);
    const Value& o = *v;

    EXPECT_EQ(Json::GetString(o, "text"), "12");
    EXPECT_FALSE(Json::GetString(o, "int"));
    EXPECT_FALSE(Json::GetString(o, "nothing"));

    EXPECT_EQ(Json::GetInt32(o, "int"), 12);
    EXPECT_EQ(Json::GetInt32(o, "negative"), -3);
    EXPECT_EQ(Json::GetInt32(o, "min"), INT32_MIN);
    EXPECT_FALSE(Json::GetInt32(o, "big")) << "out of the 32-bit range";
    EXPECT_EQ(Json::GetInt64(o, "big"), 2147483648LL);
    EXPECT_FALSE(Json::GetInt32(o, "text")) << "no conversion from text";
    EXPECT_FALSE(Json::GetInt32(o, "fraction"));
    EXPECT_FALSE(Json::GetInt32(o, "whole")) << "a number written with a fraction is not an integer";
    EXPECT_FALSE(Json::GetInt32(o, "yes"));
    EXPECT_FALSE(Json::GetInt64(o, "beyond"));
    EXPECT_FALSE(Json::GetInt64(o, "u64"));

    EXPECT_EQ(Json::GetDouble(o, "fraction"), 1.5);
    // Integers widen to double, but not the other way round: 2.0 is refused as an integer even
    // though its value is whole.
    EXPECT_EQ(Json::GetDouble(o, "int"), 12.0);
    EXPECT_EQ(Json::GetDouble(o, "huge"), 1e300);
    EXPECT_FALSE(Json::GetFloat(o, "huge")) << "beyond the float range";
    // Too small is treated differently from too large: 1e-300 rounds to 0 and is accepted, while
    // 1e300 has no float near it and is refused.
    EXPECT_EQ(Json::GetFloat(o, "tiny"), 0.0f);
    EXPECT_FALSE(Json::GetDouble(o, "text"));

    EXPECT_EQ(Json::GetBool(o, "yes"), true);
    EXPECT_FALSE(Json::GetBool(o, "int")) << "1 is not true";

    EXPECT_NE(Json::GetArray(o, "list"), nullptr);
    EXPECT_EQ(Json::GetArray(o, "object"), nullptr);
    // An assertion that stops the test, because the next line dereferences the pointer.
    ASSERT_NE(Json::GetObject(o, "object"), nullptr);
    EXPECT_EQ(Json::GetInt32(*Json::GetObject(o, "object"), "a"), 1);

    EXPECT_FALSE(Json::GetInt32(o, "missing"));
    EXPECT_FALSE(Json::GetInt32(o, "Int")) << "member names are case-sensitive";
    EXPECT_FALSE(Json::GetInt32(o["list"], "int")) << "an array has no members";
    EXPECT_FALSE(Json::GetString(Value("text"), "text"));
}

TEST(Json, DumpNeverThrows) {
    Value v = Value::object();
    // Neither byte can occur in UTF-8, and each is replaced by one U+FFFD, written as EF BF BD.
    v["bad"] = std::string("\xff\xfe ok");
    // JSON has no infinity, so it is written as null. Such a value has to come from code, since
    // the parser rejects it in text.
    v["inf"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Json::Dump(v), "{\"bad\":\"\xEF\xBF\xBD\xEF\xBF\xBD ok\",\"inf\":null}");
}

}  // namespace
