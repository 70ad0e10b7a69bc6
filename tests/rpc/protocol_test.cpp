/*
 * Checks marshalled_version. It reads the two bytes after a two-byte prefix as a little-endian
 * number, so 01 01 gives 0x0101. Trailing bytes are ignored, and a header cut short throws
 * BadRequest.
 */
#include "qor/rpc4/protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "qor/rpc4/errors.h"

namespace {

TEST(MarshalledVersion, ReadsTheLittleEndianVersionOfTheHeader) {
    using namespace std::string_literals;
    EXPECT_EQ(qor::rpc4::marshalled_version("\x43\x42\x01\x00"s), 1);
    EXPECT_EQ(qor::rpc4::marshalled_version("\x43\x42\x02\x00\x29\x00"s), 2);
    EXPECT_EQ(qor::rpc4::marshalled_version("\x43\x42\x01\x01"s), 0x0101);
    EXPECT_THROW(qor::rpc4::marshalled_version("\x43\x42\x01"s), qor::rpc4::BadRequest);
}

}  // namespace
