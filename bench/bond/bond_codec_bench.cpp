// Bond Compact Binary v1 against protobuf, encoding and decoding the records
// the project stores most: finite-element nodes and structural lines.
#include <cstdio>
#include <vector>

#include "codec_comparison.h"
#include "protobuf_mirror.h"
#include "sample_records.h"

namespace {

// Builds the protobuf twins in the same order, so index i of both vectors holds the same values.
// decltype does not evaluate records.front(), so the element type is deduced from the to_protobuf
// overload without reading an element.
template <typename Record>
auto mirrored(const std::vector<Record>& records) {
  std::vector<decltype(fea_bench::to_protobuf(records.front()))> twins;
  twins.reserve(records.size());
  for (const Record& record : records) twins.push_back(fea_bench::to_protobuf(record));
  return twins;
}

}  // namespace

int main() {
  // 100,000 nodes against 10,000 structural lines; each line carries several pieces and
  // properties.
  auto nodes = fea_bench::make_nodes(100'000);
  auto lines = fea_bench::make_structural_lines(10'000);

  std::vector<fea_bench::Comparison> comparisons;
  comparisons.push_back(fea_bench::compare_codecs("FENode", nodes, mirrored(nodes)));
  comparisons.push_back(fea_bench::compare_codecs("Entity", lines, mirrored(lines)));

  std::printf("Bond Compact Binary v1 vs protobuf %s, best of 7 alternating runs.\n"
              "MB/s counts each codec's own bytes; the last column is Bond's records/s over protobuf's\n"
              "(above 1 means Bond is faster).\n\n",
              google::protobuf::internal::VersionString(GOOGLE_PROTOBUF_VERSION).c_str());
  fea_bench::print_comparisons(comparisons);
  // Every row holds the same record count and protobuf byte total, so the first row stands for
  // all. For example, 2,400,000 Bond bytes over 100,000 records prints 24.0.
  for (const auto& comparison : comparisons)
    std::printf("%s bytes per record: Bond %.1f, protobuf %.1f\n", comparison.name.c_str(),
                double(comparison.bond_bytes) / double(comparison.rows.front().records),
                double(comparison.rows.front().protobuf_bytes) / double(comparison.rows.front().records));
  std::printf(
      "\nThe stored-record path encodes each record into its own blob, one per row, and decodes\n"
      "each row's blob into a fresh object: the \"blob per record\" rows are the representative\n"
      "ones. \"one buffer\" appends every record to one growing buffer and shows the codec alone,\n"
      "without a buffer allocation per record.\n");
}
