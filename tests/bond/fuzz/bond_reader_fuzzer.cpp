// Feeds arbitrary bytes to the three readers. The first byte picks the
// reader; whatever the rest holds, decoding must end in a value or a
// bond::Exception (or the UUID rule's std::runtime_error), and a decoded
// value must survive a second encode/decode unchanged. A value read from
// Compact Binary must also cross into the other version and back without
// losing a byte of its bonded payload, and be written as JSON.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <stdexcept>
#include <string_view>

#include "test_types.h"

namespace {

struct Everything {
  bond_test::Scalars scalars;
  bond_test::Containers containers;
  bond_test::MoreDerived derived;
  bond_test::Optionals optionals;
  bond_test::WithUuid uuid;
  bond_test::Envelope envelope;
  std::map<int64_t, std::vector<bond::nullable<bond_test::Inner>>> nested;
  std::set<std::wstring> wide;
  bool operator==(const Everything&) const = default;
  struct Schema;
};
struct Everything::Schema {
  using base = bond::no_base;
  static constexpr bond::StructMetadata metadata{"Everything", "fuzz.Everything", {}};
  static constexpr auto fields = std::make_tuple(
      bond::Field<0, &Everything::scalars>{"scalars"},
      bond::Field<1, &Everything::containers>{"containers"},
      bond::Field<2, &Everything::derived>{"derived"},
      bond::Field<3, &Everything::optionals>{"optionals"},
      bond::Field<7, &Everything::uuid>{"uuid"},
      bond::Field<300, &Everything::envelope>{"envelope"},
      bond::Field<301, &Everything::nested>{"nested"},
      bond::Field<302, &Everything::wide>{"wide"});
};

void check_round_trip(const Everything& value, uint16_t version) {
  auto again = bond::from_compact_binary<Everything>(bond::to_compact_binary(value, version).span(), version);
  // NaN never equals itself, so compare the encodings instead of the values.
  if (bond::to_compact_binary(again, version) != bond::to_compact_binary(value, version)) std::abort();
}

Everything through(const Everything& value, uint16_t version) {
  return bond::from_compact_binary<Everything>(bond::to_compact_binary(value, version).span(), version);
}

// The bonded payload keeps its input's bytes, which may spell a number with
// more varint bytes than needed; a version change spells it anew. So the
// check starts from the encoding in the other version.
void check_version_change(const Everything& value, uint16_t version) {
  uint16_t other = version == bond::v1 ? bond::v2 : bond::v1;
  bond::blob crossed = bond::to_compact_binary(value, other);
  if (bond::to_compact_binary(through(through(value, other), version), other) != crossed) std::abort();
}

void check_decoded(const Everything& value, uint16_t version) {
  check_round_trip(value, version);
  check_version_change(value, version);
  check_round_trip(bond::from_json<Everything>(bond::to_json(value)), version);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> input(data + 1, size - 1);
  try {
    switch (data[0] % 3) {
      case 0: check_decoded(bond::from_compact_binary<Everything>(input, bond::v1), bond::v1); break;
      case 1: check_decoded(bond::from_compact_binary<Everything>(input, bond::v2), bond::v2); break;
      default: {
        std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
        auto value = bond::from_json<Everything>(text);
        bond::from_json<Everything>(bond::to_json(value));
        check_round_trip(value, bond::v1);
      }
    }
  } catch (const bond::Exception&) {
  } catch (const std::runtime_error&) {
  }
  return 0;
}
