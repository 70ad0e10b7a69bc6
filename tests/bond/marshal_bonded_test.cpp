// Marshalled payloads and bonded values.
#include <gtest/gtest.h>

#include "test_types.h"
#include "test_util.h"

namespace bond_test {
namespace {

Bytes marshal(const Inner& value, uint16_t version) {
  bond::OutputBuffer output;
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, version);
  bond::Marshal(value, writer);
  return Bytes(output.data(), output.data() + output.size());
}

bond::blob as_blob(const Bytes& data) { return bond::blob(data.data(), uint32_t(data.size())); }

TEST(Marshal, HeaderThenPayload) {
  EXPECT_EQ(marshal(Inner{1, ""}, bond::v1), bytes({0x43, 0x42, 0x01, 0x00, 0x10, 0x02, 0x00}));
  EXPECT_EQ(marshal(Inner{1, ""}, bond::v2),
            bytes({0x43, 0x42, 0x02, 0x00, 0x03, 0x10, 0x02, 0x00}));
  for (uint16_t version : {bond::v1, bond::v2}) {
    Inner read;
    bond::Unmarshal(as_blob(marshal(Inner{7, "s"}, version)), read);
    EXPECT_EQ(read, (Inner{7, "s"}));
  }
}

TEST(Marshal, OnlyCompactBinaryUpToVersionTwo) {
  const Bytes headers[] = {
      bytes({0x53, 0x4A, 0x01, 0x00, 0x00}),  // another protocol's magic
      bytes({0x43, 0x42, 0x03, 0x00, 0x00}),  // version 3
      bytes({0x43, 0x42, 0x00, 0x00, 0x00}),  // version 0
  };
  for (const auto& header : headers) {
    Inner read;
    try {
      bond::Unmarshal(as_blob(header), read);
      ADD_FAILURE() << "accepted";
    } catch (const bond::CoreException& e) {
      EXPECT_STREQ(e.what(), "Unmarshaling failed: unsupported protocol");
    }
  }
  Inner read;
  EXPECT_THROW(bond::Unmarshal(as_blob(bytes({0x43, 0x42})), read), bond::StreamException);
}

TEST(Bonded, WrittenInlineAsTheStruct) {
  Derived d;
  d.id = 1;
  d.name = "n";
  Envelope e;
  e.payload = bond::bonded<Derived>(d);
  EXPECT_EQ(encode(e), bytes({0x2A, 0x10, 0x02, 0x01, 0x09, 0x01, 'n', 0x00, 0x00}));
  // A default bonded is an empty struct, and is still written.
  EXPECT_EQ(encode(Envelope{}), bytes({0x2A, 0x01, 0x00, 0x00}));
}

TEST(Bonded, KeepsBytesAndPassesThemThrough) {
  MoreDerived more;
  more.id = 2;
  more.name = "m";
  more.weight = 1.5;
  // The payload is a MoreDerived although the field says Derived.
  Bytes record = concat({bytes({0x2A}), encode(more), bytes({0x00})});
  for (uint16_t version : {bond::v1, bond::v2}) {
    Bytes v2_body = concat({bytes({0x2A}), encode(more, bond::v2), bytes({0x00})});
    Bytes wire = version == bond::v1 ? record : concat({bytes({int(v2_body.size())}), v2_body});
    Envelope e = decode<Envelope>(wire, version);
    EXPECT_EQ(encode(e, version), wire);
    EXPECT_EQ(e.payload.Deserialize<MoreDerived>(), more);
    Derived as_derived = e.payload.Deserialize();
    EXPECT_EQ(as_derived.name, "m");
    // Into the other version the value is decoded and encoded afresh.
    uint16_t other = version == bond::v1 ? bond::v2 : bond::v1;
    EXPECT_EQ(decode<Envelope>(encode(e, other), other).payload.Deserialize(), as_derived);
  }
}

TEST(Bonded, UnmarshalKeepsPayloadUntilDeserialised) {
  bond::OutputBuffer output;
  bond::CompactBinaryWriter<bond::OutputBuffer> writer(output, bond::v2);
  Derived d;
  d.name = "x";
  bond::Marshal(d, writer);
  bond::bonded<Derived> payload;
  bond::Unmarshal(output.GetBuffer(), payload);
  EXPECT_EQ(payload.Deserialize(), d);

  bond::bonded<Derived> bad;
  EXPECT_THROW(bond::Unmarshal(as_blob(bytes({0x43, 0x42, 0x05, 0x00})), bad), bond::CoreException);
}

}  // namespace
}  // namespace bond_test
