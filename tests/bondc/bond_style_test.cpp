// A program written as Bond's documentation writes them, against the headers
// a Bond program includes: it must compile unchanged and do what the
// documentation says it does.
#include "bond_style_reflection.h"

#include <bond/core/bond.h>
#include <bond/protocol/compact_binary.h>
#include <bond/protocol/simple_json_reader.h>
#include <bond/protocol/simple_json_writer.h>
#include <bond/stream/output_buffer.h>

#include <gtest/gtest.h>

#include <string>

using namespace examples::style;

namespace {

// Builds an Example with every member set, including a nullable, a maybe and a bonded Base, for
// the tests below.
Example example() {
  Example obj;
  obj.name = "example";
  obj.id = 7;
  obj.items.push_back(3.14);
  obj.note.set("note");
  obj.offset = 0.5;
  Base inner;
  inner.name = "inner";
  obj.payload = bond::bonded<Base>(inner);
  return obj;
}

TEST(BondStyle, SerializeThenDeserializeFromTheBuffer) {
  Example obj = example();

  bond::OutputBuffer output;
  // No version is given here or to the reader below, so both use the same default.
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output);
  bond::Serialize(obj, writer);
  bond::blob data = output.GetBuffer();

  Example obj2;
  bond::CompactBinaryReader<bond::InputBuffer> reader(data);
  bond::Deserialize(reader, obj2);

  EXPECT_EQ(obj2, obj);
  // The bonded payload survives the round trip and still deserializes to its Base.
  EXPECT_EQ(obj2.payload.Deserialize().name, "inner");
}

TEST(BondStyle, MarshalInVersionTwoAndUnmarshal) {
  Example obj = example();

  bond::OutputBuffer output;
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, bond::v2);
  // Marshal writes a header naming protocol and version, so Unmarshal below needs no version
  // argument.
  bond::Marshal(obj, writer);

  bond::InputBuffer input(output.GetBuffer());
  Example obj2;
  bond::Unmarshal(input, obj2);
  EXPECT_EQ(obj2, obj);

  bond::bonded<Example> bonded;
  // Unmarshaling into a bonded keeps the bytes, which Deserialize then reads into an existing
  // object.
  bond::Unmarshal(output.GetBuffer(), bonded);
  Example obj3;
  bonded.Deserialize(obj3);
  EXPECT_EQ(obj3, obj);
}

TEST(BondStyle, BondedOfTheBaseDeserializesTheDerived) {
  Example obj = example();
  bond::OutputBuffer output;
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, bond::v2);
  bond::Serialize(obj, writer);

  // Serialize writes no header, so the reader must be told v2 to match the writer.
  bond::CompactBinaryReader<bond::InputBuffer> reader(output.GetBuffer(), bond::v2);
  bond::bonded<Base> base(reader);
  // Deserialize() with no type gives only the Base part, here the name.
  EXPECT_EQ(base.Deserialize().name, "example");
  Example derived;
  // The same bytes fill the whole Example when a derived target is given.
  base.Deserialize(derived);
  EXPECT_EQ(derived, obj);
  EXPECT_EQ(base.Deserialize<Example>(), obj);
}

TEST(BondStyle, NullableAndMaybeMembers) {
  Example obj;
  EXPECT_TRUE(obj.note.empty());
  EXPECT_FALSE(obj.note.hasvalue());
  obj.note.set("set");
  EXPECT_EQ(obj.note.value(), "set");
  obj.note.reset();
  EXPECT_TRUE(obj.note.empty());

  EXPECT_TRUE(obj.offset.is_nothing());
  EXPECT_THROW(obj.offset.value(), bond::CoreException);
  // set_value returns a reference to the held value, which is then assigned.
  obj.offset.set_value() = 1.5;
  EXPECT_EQ(obj.offset.value(), 1.5);
  obj.offset.set_nothing();
  EXPECT_TRUE(obj.offset.is_nothing());
}

TEST(BondStyle, SimpleJsonBothWays) {
  Example obj = example();

  bond::OutputBuffer output;
  bond::SimpleJsonWriter<bond::OutputBuffer> writer(output);
  bond::Serialize(obj, writer);

  // The reader parses the text the writer left in the buffer.
  bond::SimpleJsonReader<bond::InputBuffer> reader(output.GetBuffer());
  Example obj2;
  bond::Deserialize(reader, obj2);
  EXPECT_EQ(obj2, obj);
}

TEST(BondStyle, SchemaMetadataNames) {
  EXPECT_EQ(Example::Schema::metadata.name, "Example");
  EXPECT_EQ(Example::Schema::metadata.qualified_name, "examples.style.Example");
  // The metadata names behave as strings: they compare, convert, concatenate and report size and
  // c_str.
  std::string name = Example::Schema::metadata.qualified_name;
  EXPECT_EQ(name + "!", "examples.style.Example!");
  EXPECT_EQ(std::string("type ") + Base::Schema::metadata.name, "type Base");
  EXPECT_EQ(Example::Schema::metadata.name.size(), 7u);
  EXPECT_STREQ(Example::Schema::metadata.name.c_str(), "Example");
}

}  // namespace
