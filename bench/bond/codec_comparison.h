// Times Bond's Compact Binary v1 and protobuf on the same records, one table
// row per operation. Every figure is the best of several alternating runs, so
// that a burst of load from the shared machine hits neither codec alone.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <bond/core/bond.h>
#include <google/protobuf/util/message_differencer.h>

namespace fea_bench {

struct Row {
  std::string operation;
  std::size_t records;
  uint64_t bond_bytes;
  uint64_t protobuf_bytes;
  double bond_seconds;
  double protobuf_seconds;
};

// One record kind: its rows, and the anchor of copying its Bond bytes blob by
// blob with memcpy, which no codec can beat.
struct Comparison {
  std::string name;
  uint64_t bond_bytes;
  double memcpy_seconds;
  std::vector<Row> rows;
};

struct Timing {
  double bond_seconds;
  double protobuf_seconds;
};

Timing best_of_runs(const std::function<void()>& bond, const std::function<void()>& protobuf);
double best_memcpy_seconds(const std::vector<bond::blob>& records);
void print_comparisons(const std::vector<Comparison>& comparisons);

// Keeps the optimiser from dropping work whose result nobody reads.
template <typename T>
void keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

[[noreturn]] inline void mismatch(const std::string& what) {
  std::cerr << "bond_codec_bench: " << what << " does not round-trip; figures would be meaningless\n";
  std::exit(1);
}

// Bond records and their protobuf twins (same index, same values).
template <typename Record, typename Twin>
Comparison compare_codecs(const std::string& name, const std::vector<Record>& records,
                                const std::vector<Twin>& twins) {
  const std::size_t count = records.size();
  std::vector<bond::blob> bond_blobs(count);
  std::vector<std::string> protobuf_blobs(count);
  uint64_t bond_bytes = 0, protobuf_bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bond_blobs[i] = bond::to_compact_binary(records[i]);
    protobuf_blobs[i] = twins[i].SerializeAsString();
    bond_bytes += bond_blobs[i].size();
    protobuf_bytes += protobuf_blobs[i].size();
    if (bond::from_compact_binary<Record>(bond_blobs[i].span()) != records[i]) mismatch("Bond " + name);
    Twin parsed;
    if (!parsed.ParseFromString(protobuf_blobs[i]) ||
        !google::protobuf::util::MessageDifferencer::Equals(parsed, twins[i]))
      mismatch("protobuf " + name);
  }

  Comparison comparison{name, bond_bytes, best_memcpy_seconds(bond_blobs), {}};
  auto add = [&](const std::string& operation, Timing timing) {
    comparison.rows.push_back({name + " " + operation, count, bond_bytes, protobuf_bytes, timing.bond_seconds,
                    timing.protobuf_seconds});
  };

  add("encode, blob per record", best_of_runs(
      [&] { for (std::size_t i = 0; i < count; ++i) bond_blobs[i] = bond::to_compact_binary(records[i]); },
      [&] { for (std::size_t i = 0; i < count; ++i) protobuf_blobs[i] = twins[i].SerializeAsString(); }));

  add("encode, one buffer", best_of_runs(
      [&] {
        bond::OutputBuffer output;
        bond::CompactBinaryWriter<bond::OutputBuffer> writer(output);
        for (const Record& record : records) bond::Serialize(record, writer);
        keep(output);
      },
      [&] {
        std::string output;
        for (const Twin& twin : twins) twin.AppendToString(&output);
        keep(output);
      }));

  add("decode, blob per record", best_of_runs(
      [&] {
        for (const bond::blob& bytes : bond_blobs) {
          Record record = bond::from_compact_binary<Record>(bytes.span());
          keep(record);
        }
      },
      [&] {
        for (const std::string& bytes : protobuf_blobs) {
          Twin twin;
          if (!twin.ParseFromArray(bytes.data(), int(bytes.size()))) std::abort();
          keep(twin);
        }
      }));
  return comparison;
}

}  // namespace fea_bench
