/*
 * Pins down how JSON text is accepted, refused and repaired. The strict reading either throws a
 * JsonError or, in its other form, returns a discarded value, and the tests hold both forms to the
 * same verdict on each text. The tolerant reading works on text alone: it returns a mended string,
 * which is then put through the strict reading to see whether the damage was local enough to
 * repair.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonRead.h"

using engine::JsonError;
using engine::MAX_JSON_DEPTH;

namespace {

// Builds depth openers followed by as many closers, so nested(2) is "[[]]".
std::string nested(int depth, char open = '[', char close = ']') {
    return std::string(static_cast<std::size_t>(depth), open) +
           std::string(static_cast<std::size_t>(depth), close);
}

TEST(JsonRead, NestingDeeperThanTheBoundIsRefusedBeforeParsing) {
    // A text the parser itself accepts (it does not recurse) but that printing or freeing the value
    // would overflow the stack with.
    struct Case {
        std::string text;
        bool accepted;
    };
    // The bound itself passes and one level more fails. Depth counts objects and arrays together,
    // and brackets inside a string do not count, even after an escaped quote.
    const Case cases[] = {
        {nested(MAX_JSON_DEPTH), true},
        {nested(MAX_JSON_DEPTH + 1), false},
        {nested(100000), false},
        {"{\"a\":" + nested(60000) + "}", false},
        {std::string(100000, '{'), false},  // unbalanced: refused on depth before the syntax error
        {"[\"" + std::string(500, '[') + "\"]", true},  // brackets in a string are text
        {"[\"\\\"" + std::string(500, '[') + "\"]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        if (c.accepted) {
            EXPECT_NO_THROW(engine::parseJson(c.text));
            EXPECT_FALSE(engine::parseJsonOrDiscard(c.text).is_discarded());
        } else {
            // Caught by hand rather than with EXPECT_THROW because the message matters: it shows
            // the text was refused for its depth and not for a syntax error.
            try {
                engine::parseJson(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const JsonError& e) {
                EXPECT_NE(std::string(e.what()).find("nested deeper than 128 levels"), std::string::npos)
                    << e.what();
            }
            EXPECT_TRUE(engine::parseJsonOrDiscard(c.text).is_discarded());
        }
    }
    // The object, the array in it, the object in that and the empty array make 4 levels; a bare
    // number opens none.
    EXPECT_EQ(engine::jsonDepth("{\"a\": [1, {\"b\": []}]}", 100), 4);
    EXPECT_EQ(engine::jsonDepth("7", 100), 0);
}

TEST(JsonRead, ParseErrorsAreJsonErrorsWithTheParsersReason) {
    for (const char* text : {"{\"levels\": [", "", "[1,]", "\"\xFF\""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(engine::parseJson(text), JsonError);
        EXPECT_TRUE(engine::parseJsonOrDiscard(text).is_discarded());
    }
    // The parser alone would stop at a NUL byte and accept what comes before it.
    using namespace std::string_literals;
    // The s suffix keeps the NUL bytes, as the length comes from the literal. Built from a plain
    // char pointer, each string would end at its first NUL.
    for (const std::string& text : {"{}\0{\"xp\": 3}"s, "[1]\0"s, "\0"s, "{\"a\": \"x\0\"}"s}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(engine::parseJson(text), JsonError);
        EXPECT_TRUE(engine::parseJsonOrDiscard(text).is_discarded());
    }
}

TEST(JsonRead, TheTolerantReadingRepairsLocalDamageOnly) {
    struct Case {
        const char* what;
        std::string damaged;
        std::string repaired;  // empty: still not JSON
    };
    // Each byte of a broken UTF-8 sequence becomes its own replacement character, so the two bytes
    // of a cut three-byte letter give two. Numbers beyond the range of a double become null. NUL
    // bytes at the end are dropped, but with data behind them the text stays refused. The explicit
    // lengths keep the NULs in the strings.
    const Case cases[] = {
        {"invalid UTF-8 byte", "{\"t\":[\"Drag\xFFTuto\"],\"xp\":2}",
         "{\"t\":[\"Drag\xEF\xBF\xBDTuto\"],\"xp\":2}"},
        {"cut UTF-8 sequence", "{\"t\":\"\xE4\xB8\"}", "{\"t\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
        {"overlong form", "{\"t\":\"\xC0\xAF\"}", "{\"t\":\"\xEF\xBF\xBD\xEF\xBF\xBD\"}"},
        {"number too large", "{\"xp\":1e400,\"currentLevel\":3}", "{\"xp\":null,\"currentLevel\":3}"},
        {"negative number too large", "[-1.5E+999, 2]", "[null, 2]"},
        {"integer too large for a double", "[" + std::string(400, '9') + "]", "[null]"},
        {"control character in a string", "{\"t\":\"a\tb\"}", "{\"t\":\"a\\u0009b\"}"},
        // Below the root object, arrays may open 127 levels deep: the one past them becomes null.
        {"a value nested too deep", "{\"xp\":" + nested(60000) + ",\"n\":[\"]\"]}",
         "{\"xp\":" + std::string(127, '[') + "null" + std::string(127, ']') + ",\"n\":[\"]\"]}"},
        {"a deep value that never closes", "{\"n\":1,\"xp\":" + std::string(300, '{'), ""},
        {"truncated", "{\"xp\": 1, \"lev", ""},
        {"padded with NUL bytes", std::string("{\"xp\": 1}\0\0\0", 12), "{\"xp\": 1}"},
        {"a NUL byte in a string", std::string("{\"t\":\"a\0b\"}", 11), "{\"t\":\"a\\u0000b\"}"},
        {"data behind a NUL byte", std::string("{}\0{\"xp\":3}", 11), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fixture the strict reading accepted would prove nothing about the repair.
        ASSERT_TRUE(engine::parseJsonOrDiscard(c.damaged).is_discarded()) << "the fixture is not damaged";
        const std::string text = engine::tolerantJsonText(c.damaged);
        if (c.repaired.empty()) {
            EXPECT_TRUE(engine::parseJsonOrDiscard(text).is_discarded());
        } else {
            EXPECT_EQ(text, c.repaired);
            EXPECT_FALSE(engine::parseJsonOrDiscard(text).is_discarded());
        }
    }
    // Valid texts pass unchanged, numbers, escapes and multi-byte letters included.
    for (const char* fine :
         {"{\"a\":[1,-2.5e10,0,1e-400],\"b\":\"\\\"x\\u00e9\xE4\xB8\xAD\xF0\x9F\x8C\x8D\"}",
          "\"1e400 in a string\"", "[true,false,null]"}) {
        // 1e-400 is too small for a double but does not overflow, so unlike 1e400 it is left as
        // written.
        SCOPED_TRACE(fine);
        EXPECT_EQ(engine::tolerantJsonText(fine), fine);
    }
}

}  // namespace
