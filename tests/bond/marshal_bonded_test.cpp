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
    // Into the other version the derived level travels along.
    uint16_t other = version == bond::v1 ? bond::v2 : bond::v1;
    EXPECT_EQ(decode<Envelope>(encode(e, other), other).payload.Deserialize<MoreDerived>(), more);
  }
}

// A payload as a newer writer of Derived sends it: its base level holds id
// equal to its default, its own level the name, then fields that Derived does
// not know: a struct (id 3), a list of int32 (id 4) and a uint8 (id 5).
const Bytes payload_v1 = bytes({0x10, 0x00, 0x01,                    // id = 0, end of base
                                0x09, 0x01, 'n',                      // name = "n"
                                0x6A, 0x03, 0x07, 0x00,               // 3: {0: uint8 7}
                                0x8B, 0x10, 0x02, 0x02, 0x04,         // 4: [1, 2]
                                0xA3, 0x2A, 0x00});                   // 5: 42, end
// The same in v2: the struct value and the nested one carry their lengths,
// the short list its count in the type byte.
const Bytes payload_v2 = bytes({0x12, 0x10, 0x00, 0x01,              //
                                0x09, 0x01, 'n',                      //
                                0x6A, 0x03, 0x03, 0x07, 0x00,         //
                                0x8B, 0x70, 0x02, 0x04,               //
                                0xA3, 0x2A, 0x00});
const Bytes envelope_v1 = concat({bytes({0x2A}), payload_v1, bytes({0x00})});
const Bytes envelope_v2 = concat({bytes({0x15, 0x2A}), payload_v2, bytes({0x00})});

TEST(Bonded, ChangesVersionFieldByFieldKeepingDefaultsAndUnknownFields) {
  Envelope from_v1 = decode<Envelope>(envelope_v1, bond::v1);
  EXPECT_EQ(encode(from_v1, bond::v2), envelope_v2);
  EXPECT_EQ(encode(from_v1, bond::v1), envelope_v1);
  Envelope from_v2 = decode<Envelope>(envelope_v2, bond::v2);
  EXPECT_EQ(encode(from_v2, bond::v1), envelope_v1);
  EXPECT_EQ(encode(decode<Envelope>(encode(from_v2, bond::v1)), bond::v2), envelope_v2);
}

TEST(Bonded, WrittenAsJsonFromTheWire) {
  Envelope e = decode<Envelope>(envelope_v1);
  EXPECT_EQ(bond::to_json(e), R"({"kind":0,"payload":{"id":0,"name":"n","3":{"0":7},"4":[1,2],"5":42}})");
  Derived read = bond::from_json<Envelope>(bond::to_json(e)).payload.Deserialize();
  EXPECT_EQ(read, e.payload.Deserialize());
}

// Known fields are written as Containers' reader reads them: an empty
// nullable as null, elements of a type it cannot take dropped (the strings in
// `ints`), and only what is on the wire.
TEST(Bonded, KnownFieldsInJsonReadBackAsFromTheBytes) {
  Containers c;
  c.opt_int = 3;
  c.map = {{"k", 0.5}};
  c.inners = {Inner{1, "x"}};
  c.nested = {{}, {-1}};
  c.data = bond::blob("\xFF", 1);
  Bytes mismatched_ints = bytes({0x0B, 0x09, 0x01, 0x01, 'z'});  // 0: list<string> ["z"]
  Bytes empty_nullable = bytes({0xA0 | 0x0B, 0x0A, 0x00});        // 5: nullable<Inner>, null
  Bytes contents = encode(c);
  contents.pop_back();  // reopen the struct to append fields
  Bytes parcel = concat({bytes({0x0A}), mismatched_ints, contents, empty_nullable, bytes({0x00, 0x00})});

  Parcel p = decode<Parcel>(parcel);
  std::string json = bond::to_json(p);
  EXPECT_EQ(json, R"({"contents":{"ints":[],"map":["k",0.5],"opt_int":[3],"data":[-1],)"
                  R"("nested":[[],[-1]],"inners":[{"a":1,"s":"x"}],"opt_inner":null}})");
  EXPECT_EQ(bond::from_json<Parcel>(json).contents.Deserialize(), p.contents.Deserialize());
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
