// Round trips of a message type through every protocol the service speaks:
// Compact Binary v1 (stored records and RPC), v2 (RPC) and Simple JSON (RPC).
// Instantiated once per schema family over the list of all its types.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "codec.h"
#include "sample_value.h"

namespace messages_test {

template <typename T>
class RoundTrip : public ::testing::Test {
 protected:
  // A default value exercises omission of every field, the sample value the
  // writing and reading of every field.
  static void ExpectRoundTrips(T (*round_trip)(const T&)) {
    const T sample = SampleValue<T>();
    EXPECT_EQ(round_trip(T{}), T{});
    EXPECT_EQ(round_trip(sample), sample);
  }
};

TYPED_TEST_SUITE_P(RoundTrip);

TYPED_TEST_P(RoundTrip, CompactBinaryV1) {
  this->ExpectRoundTrips([](const TypeParam& value) {
    return DecodeCompact<TypeParam>(EncodeCompact(value, bond::v1), bond::v1);
  });
}

TYPED_TEST_P(RoundTrip, CompactBinaryV2) {
  this->ExpectRoundTrips([](const TypeParam& value) {
    return DecodeCompact<TypeParam>(EncodeCompact(value, bond::v2), bond::v2);
  });
}

TYPED_TEST_P(RoundTrip, SimpleJson) {
  this->ExpectRoundTrips(
      [](const TypeParam& value) { return DecodeJson<TypeParam>(EncodeJson(value)); });
}

REGISTER_TYPED_TEST_SUITE_P(RoundTrip, CompactBinaryV1, CompactBinaryV2, SimpleJson);

// Names instantiations after the schema's qualified name, so that a failure
// says which message broke. Instances of one generic share that name, so the
// position in the type list keeps them apart.
struct QualifiedName {
  template <typename T>
  static std::string GetName(int index) {
    std::string name = T::Schema::metadata.qualified_name;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(index);
  }
};

}  // namespace messages_test
