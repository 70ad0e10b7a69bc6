// Simple JSON: layout, exact number round trips, string safety, and a strict
// but forgiving reader (unknown names ignored, bad JSON refused).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "test_types.h"
#include "test_util.h"

namespace bond_test {
namespace {

// Derived's base-level field comes before its own field in a single flat object.
TEST(SimpleJson, Layout) {
  Derived d;
  d.id = 1;
  d.name = "n";
  EXPECT_EQ(bond::to_json(d), R"({"id":1,"name":"n"})");
  // The JsonName attribute replaces the schema name "value" in the output.
  EXPECT_EQ(bond::to_json(Renamed{5}), R"({"Value":5})");

  Containers c;
  c.map = {{"a", 1}, {"b", 2}};
  c.opt_int = 3;
  c.data = bond::blob("\x01\xFF", 2);
  // A map is flattened into alternating key and value entries, a nullable that holds a value is a
  // one-element list and an empty one is null, and blob bytes print as signed numbers, so 0xFF
  // appears as -1.
  EXPECT_EQ(bond::to_json(c),
            R"({"ints":[],"strings":[],"set":[],"map":["a",1,"b",2],"opt_int":[3],"opt_inner":null,)"
            R"("data":[1,-1],"nested":[],"inners":[],"doubles":[],"flags":[]})");

  Optionals o;
  // An unset maybe field is left out entirely, while the Required and RequiredOptional fields and
  // the empty nullable are still written.
  EXPECT_EQ(bond::to_json(o), R"({"required":0,"required_optional":0,"flow_id":null})");
  o.offset = 0.0;
  // Once the maybe holds a value, even 0.0, it is written, in its schema position ahead of the
  // others.
  EXPECT_EQ(bond::to_json(o), R"({"offset":0,"required":0,"required_optional":0,"flow_id":null})");
}

TEST(SimpleJson, RoundTripsExactly) {
  Scalars s;
  // The integer extremes and the wide string with a character beyond the basic plane test that
  // numbers and text survive exactly.
  s.u64 = UINT64_MAX;
  s.i64 = INT64_MIN;
  s.i8 = -128;
  s.f = 0.1f;
  s.w = L"w\U0001F600";
  s.color = kBlue;
  // The doubles cover a subnormal, negative zero, a value with more digits than a double keeps,
  // and both infinities.
  for (double d : {0.1, 1e-310, -0.0, 123456789.123456789, 1e300,
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    s.d = d;
    Scalars read = bond::from_json<Scalars>(bond::to_json(s));
    EXPECT_EQ(read, s) << bond::to_json(s);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is compared on its own to prove
    // negative zero survives.
    EXPECT_EQ(std::signbit(read.d), std::signbit(d));
  }
  s.d = std::nan("");
  // NaN never compares equal, so only isnan is checked.
  EXPECT_TRUE(std::isnan(bond::from_json<Scalars>(bond::to_json(s)).d));

  Containers c;
  c.ints = {1, -2};
  c.set = {4, 3};
  c.map = {{"k", 0.5}};
  c.opt_inner.set().s = "x";
  c.data = bond::blob("\x80\x7F", 2);
  c.nested = {{}, {5}};
  c.inners = {Inner{1, "a"}};
  c.flags = {true, false};
  EXPECT_EQ(bond::from_json<Containers>(bond::to_json(c)), c);
  MoreDerived m;
  m.id = 4;
  m.weight = 0.25;
  EXPECT_EQ(bond::from_json<MoreDerived>(bond::to_json(m)), m);
  // The reader matches the JsonName as well.
  EXPECT_EQ(bond::from_json<Renamed>(R"({"Value":7})").value, 7);
}

TEST(SimpleJson, StringsAreAlwaysValidJson) {
  Inner inner{0, std::string("q\"b\\s\n\t\x01\x7F") + "\xC3\xA9" + "\xFF" + "\xE2\x82" + "z"};
  EXPECT_EQ(bond::to_json(inner),
            "{\"a\":0,\"s\":\"q\\\"b\\\\s\\n\\t\\u0001\x7F\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\"}");
  // Valid text survives unchanged; the invalid bytes came back as U+FFFD.
  Inner read = bond::from_json<Inner>(bond::to_json(inner));
  EXPECT_EQ(read.s, std::string("q\"b\\s\n\t\x01\x7F\xC3\xA9") + "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz");

  Scalars lone;
  // A lone low surrogate in the wide string cannot be encoded, so it reads back as U+FFFD.
  lone.w = L"a\xDC00";
  EXPECT_EQ(bond::from_json<Scalars>(bond::to_json(lone)).w, L"a\xFFFD");
  // Escaped characters, a surrogate pair and the escaped slash all decode to UTF-8.
  EXPECT_EQ(bond::from_json<Inner>(R"({"s":"\u00e9\ud83d\ude00\/"})").s, "\xC3\xA9\xF0\x9F\x98\x80/");
}

TEST(SimpleJson, ReaderIgnoresUnknownNamesAndKeepsDefaults) {
  // Unknown names are skipped with their whole nested value, whitespace between tokens is allowed,
  // and absent fields keep their defaults, such as u32 7 and d 1.5.
  Scalars read = bond::from_json<Scalars>(
      R"( {"unknown":{"deep":[1,{"x":null}],"t":true}, "i32" : 5, "other":"s"} )");
  Scalars expected;
  expected.i32 = 5;
  EXPECT_EQ(read, expected);
  Containers nulls = bond::from_json<Containers>(R"({"opt_int":null})");
  EXPECT_FALSE(nulls.opt_int.hasvalue());
}

TEST(SimpleJson, NullableIsNullWhenEmptyAndReadInEveryForm) {
  Containers full;
  full.opt_int = 0;
  full.opt_inner.set();
  const std::string written = bond::to_json(full);
  // A held value is written as a one-element list even when it is 0 or a default struct.
  EXPECT_NE(written.find(R"("opt_int":[0],"opt_inner":[{"a":0,"s":""}])"), std::string::npos) << written;

  struct Case {
    const char* text;
    bond::nullable<int32_t> expected;
  };
  // The reader takes null, an empty list with or without inner whitespace, or a one-element list.
  const Case cases[] = {{"null", {}}, {"[]", {}}, {"[ ]", {}}, {"[0]", 0}, {"[ -4 ]", -4}};
  for (const auto& c : cases) {
    Containers read;
    read.opt_int = 9;  // an empty form in the text must empty it, not leave it
    const std::string text = std::string(R"({"opt_int":)") + c.text + "}";
    // Deserializing into an existing object, rather than through from_json, shows whether the
    // preset 9 is cleared.
    bond::Deserialize(bond::SimpleJsonReader<bond::InputBuffer>(bond::InputBuffer(text.data(), uint32_t(text.size()))),
                      read);
    EXPECT_EQ(read.opt_int, c.expected) << c.text;
  }
}

TEST(SimpleJson, UuidRules) {
  std::string sixteen = "[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,255]";
  WithUuid u = bond::from_json<WithUuid>(R"({"id":)" + sixteen + "}");
  EXPECT_EQ(u.id.data[15], 255);
  // The 16 values come back in order, and "after" is written although it still holds its default
  // 0.
  EXPECT_EQ(bond::to_json(u), R"({"id":)" + sixteen + R"(,"after":0})");
  try {
    bond::from_json<WithUuid>(R"({"id":[1,2,3]})");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "A UUID has to be exactly 16 bytes.");
  }
  // Elements that are not byte values do not raise the 16-byte error: id keeps its zeroed value
  // and reading goes on to "after".
  WithUuid kept = bond::from_json<WithUuid>(R"({"id":["a",300],"after":1})");
  EXPECT_EQ(kept.id.data[0], 0);
  EXPECT_EQ(kept.after, 1);
}

TEST(SimpleJson, BadJsonIsRefusedWithAClearError) {
  // Each input breaks the JSON grammar or a field's type or range, and every one must fail with
  // the same message prefix.
  const char* inputs[] = {
      "",
      "{",
      "[1]",
      R"({"i32":})",
      R"({"i32":1,})",
      R"({"i32":1} x)",
      R"({"i32":01})",
      R"({"i32":1.5})",
      R"({"i32":"1"})",
      R"({"i8":128})",
      R"({"u8":-1})",
      R"({"b":1})",
      R"({"d":1e999})",
      R"({"d":.5})",
      R"({"s":"tab	inside"})",
      R"({"s":"\x"})",
      R"({"s":"\ud800"})",
      R"({"s":"\udc00x"})",
      "{\"s\":\"\xFF\"}",
      "{\"s\":\"\xC0\x80\"}",
      R"({"unknown":tru})",
      R"({"unknown":[1 2]})",
      R"({"s":"unterminated)",
  };
  for (const char* input : inputs) {
    try {
      bond::from_json<Scalars>(input);
      ADD_FAILURE() << "accepted: " << input;
    } catch (const bond::CoreException& e) {
      // rfind with position 0 only matches at the start, so this checks for a prefix.
      EXPECT_EQ(std::string(e.what()).rfind("Invalid JSON at offset ", 0), 0u) << e.what();
    }
  }
  // An odd count of map entries and a two-element nullable list are refused as well, with no check
  // on the message.
  EXPECT_THROW(bond::from_json<Containers>(R"({"map":["k"]})"), bond::CoreException);
  EXPECT_THROW(bond::from_json<Containers>(R"({"opt_int":[1,2]})"), bond::CoreException);
}

TEST(SimpleJson, NestingIsBounded) {
  // 100000 nested arrays inside an unknown field must raise an error, while 50 levels are
  // accepted.
  std::string deep = R"({"unknown":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_THROW(bond::from_json<Scalars>(deep), bond::CoreException);
  std::string fine = R"({"unknown":)" + std::string(50, '[') + std::string(50, ']') + "}";
  EXPECT_NO_THROW(bond::from_json<Scalars>(fine));
}

}  // namespace
}  // namespace bond_test
