/*
 * Times and prints the codec comparison. best_of_runs alternates a Bond closure and a protobuf
 * closure seven times and keeps each side's fastest time. best_memcpy_seconds times copying the
 * encoded blobs back to back into one buffer as the floor no codec beats. print_comparisons turns
 * each row's bytes and seconds into throughput, rate and ratio columns. Every timing goes through
 * seconds_of on the steady clock.
 */
#include "codec_comparison.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

namespace fea_bench {
namespace {

constexpr int runs = 7;

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Megabytes here are 10^6 bytes. For example, 50,000,000 bytes in 0.25 s gives 200.
double megabytes_per_second(uint64_t bytes, double seconds) { return double(bytes) / seconds / 1e6; }

}  // namespace

Timing best_of_runs(const std::function<void()>& bond, const std::function<void()>& protobuf) {
  // Both fields start at the largest double, so the first run always replaces them.
  Timing best{std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  for (int run = 0; run < runs; ++run) {
    best.bond_seconds = std::min(best.bond_seconds, seconds_of(bond));
    best.protobuf_seconds = std::min(best.protobuf_seconds, seconds_of(protobuf));
  }
  return best;
}

double best_memcpy_seconds(const std::vector<bond::blob>& records) {
  std::size_t total = 0;
  for (const bond::blob& record : records) total += record.size();
  // The target is allocated once outside the timed work, so only the copying is measured.
  std::vector<uint8_t> target(total);
  double best = std::numeric_limits<double>::max();
  for (int run = 0; run < runs; ++run) {
    best = std::min(best, seconds_of([&] {
      uint8_t* at = target.data();
      for (const bond::blob& record : records) {
        std::memcpy(at, record.data(), record.size());
        at += record.size();
      }
      // Without keep, the optimiser could drop copies whose target is never read.
      keep(target);
    }));
  }
  return best;
}

void print_comparisons(const std::vector<Comparison>& comparisons) {
  std::printf("%-36s %8s %10s %10s %11s %11s %14s\n", "operation", "records", "Bond MB/s", "pb MB/s",
              "Bond rec/s", "pb rec/s", "Bond/pb rec/s");
  for (const Comparison& comparison : comparisons) {
    for (const Row& row : comparison.rows) {
      std::printf("%-36s %8zu %10.0f %10.0f %11.3g %11.3g %13.2fx\n", row.operation.c_str(),
                  row.records, megabytes_per_second(row.bond_bytes, row.bond_seconds),
                  megabytes_per_second(row.protobuf_bytes, row.protobuf_seconds),
                  double(row.records) / row.bond_seconds, double(row.records) / row.protobuf_seconds,
                  row.protobuf_seconds / row.bond_seconds);
    }
  }
  std::printf("\nAnchor, memcpy of the same Bond bytes blob by blob:");
  for (const Comparison& comparison : comparisons)
    std::printf("  %s %.0f MB/s", comparison.name.c_str(),
                megabytes_per_second(comparison.bond_bytes, comparison.memcpy_seconds));
  std::printf("\n");
}

}  // namespace fea_bench
