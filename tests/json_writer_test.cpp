// The JSON writer on its own: the separators it places, the field
// overloads, strings escaped to valid JSON and UTF-8, and (where assertions
// are on) a nesting it was not given refused.
#include <gtest/gtest.h>

#include <string>

#include "json_writer.h"
#include "written_report.h"

namespace {

void nested(std::FILE *out, const report::Report & /*report*/) {
    json::Json json{.out = out};
    json::beginObject(json);
    json::field(json, "text", "a\"b\\c\n\t\x01\x7F");
    json::field(json, "int", -3);
    json::field(json, "long", 2147483647L);
    json::field(json, "unsigned", 4294967295UL);
    json::field(json, "yes", true);
    json::key(json, "empty");
    json::beginArray(json);
    json::endArray(json);
    json::key(json, "list");
    json::beginArray(json);
    json::number(json, 1);
    json::beginObject(json);
    json::field(json, "no", false);
    json::endObject(json);
    json::literal(json, "null");
    json::endArray(json);
    json::endObject(json);
}

TEST(JsonWriter, PlacesItsSeparatorsAndEscapesItsStrings) {
    EXPECT_EQ(written(nested, report::Report{}),
              "{\"text\": \"a\\\"b\\\\c\\n\\t\\u0001\\u007f\", \"int\": -3, \"long\": 2147483647, "
              "\"unsigned\": 4294967295, \"yes\": true, \"empty\": [], "
              "\"list\": [1, {\"no\": false}, null]}");
}

void strayBytes(std::FILE *out, const report::Report & /*report*/) {
    json::Json json{.out = out};
    json::beginArray(json);
    json::string(json, "\xC3\xA9\xFF\xC3", 4);  // é, a byte no UTF-8 starts, a cut sequence
    json::endArray(json);
}

TEST(JsonWriter, ReplacesBytesThatAreNoUtf8) {
    EXPECT_EQ(written(strayBytes, report::Report{}), "[\"\xC3\xA9\\ufffd\\ufffd\"]");
}

#ifndef NDEBUG
void tooDeep(std::FILE *out, const report::Report & /*report*/) {
    json::Json json{.out = out};
    for (int depth = 0; depth <= json::kMaxDepth; ++depth) {
        json::beginArray(json);
    }
}

void wrongEnd(std::FILE *out, const report::Report & /*report*/) {
    json::Json json{.out = out};
    json::beginArray(json);
    json::endObject(json);
}

void keyInAnArray(std::FILE *out, const report::Report & /*report*/) {
    json::Json json{.out = out};
    json::beginArray(json);
    json::key(json, "no");
}

TEST(JsonWriterDeathTest, AssertsItsNesting) {
    EXPECT_DEATH(static_cast<void>(written(tooDeep, report::Report{})), "deeper");
    EXPECT_DEATH(static_cast<void>(written(wrongEnd, report::Report{})), "not opened");
    EXPECT_DEATH(static_cast<void>(written(keyInAnArray, report::Report{})), "outside");
}
#endif

}  // namespace
