// Every stored record goes through RecordBuffer, and records stored before it
// existed were written by bond::to_compact_binary: the bytes must not differ,
// including when the buffer is reused for a shorter record after a longer one.
#include <cstdint>
#include <string>
#include <vector>

#include <bond/ext/bytes.h>
#include <gtest/gtest.h>

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/raw_record.h"
#include "tessarin/model/fea/storage/record_buffer.h"

namespace tessarin::model::fea {
namespace {

using Bytes = std::vector<uint8_t>;

template <typename T>
Bytes reference_bytes(const T& record) {
    const bond::blob bytes = bond::to_compact_binary(record);
    return Bytes(bytes.data(), bytes.data() + bytes.size());
}

Material material(const std::string& name, double mue) {
    Material m;
    m.name = name;
    m.emod = 3.0e10;
    m.mue = mue;
    return m;
}

TEST(RecordBuffer, EncodesAsTheEncoderOfStoredRecords) {
    const Material materials[] = {
        material(std::string(300, 'c'), 0.2),
        material("C30/37", 0.2),
        Material{},
    };
    RecordBuffer buffer;
    for (const Material& m : materials) {
        SCOPED_TRACE(m.name.size());
        const auto encoded = buffer.encode(m);
        EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), reference_bytes(m));
        EXPECT_EQ(from_raw<Material>(encoded), m);
    }
}

}  // namespace
}  // namespace tessarin::model::fea
