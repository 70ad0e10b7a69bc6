/*
 * Tests compress_reply, which picks a coding from an Accept-Encoding value and compresses a body
 * only when it is at least smallest_compressed_reply bytes long. It also tests the HTTP server's
 * use of compression on echoed replies. A local inflater decodes every compressed result, so each
 * case checks the round trip as well as the chosen coding. The fixture starts a server with a
 * raised body limit, and the raw replies are split so their header lines can be searched.
 */
#include "reply_compression.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "http_server_fixture.h"

namespace {

using qor::rpc4::compress_reply;
using qor::rpc4::smallest_compressed_reply;

// Inflates gzip or zlib data, telling the two apart by their header.
std::string inflated(const std::string& data) {
    z_stream stream{};
    // 15 is zlib's largest window, and adding 32 turns on its automatic gzip or zlib header
    // detection.
    EXPECT_EQ(inflateInit2(&stream, 15 + 32), Z_OK);
    std::string out;
    char chunk[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int result = Z_OK;
    // inflate returns Z_OK while it makes progress, so the loop drains 64 KiB chunks until it
    // stops. Only a final Z_STREAM_END means the whole stream was decoded.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - stream.avail_out);
    }
    inflateEnd(&stream);
    EXPECT_EQ(result, Z_STREAM_END);
    return out;
}

// Vertex coordinates as a mesh reply holds them: repetitive, not constant.
std::string large_body() {
    std::string body;
    // Grows until it is three times the threshold. i % 977 * 0.25 cycles through 977 values
    // printed with six decimals, such as 0.250000, so the text repeats enough to shrink well but
    // is not one long run.
    for (int i = 0; body.size() < 3 * smallest_compressed_reply; ++i) body += std::to_string(i % 977 * 0.25) + ",";
    return body;
}

struct CodingCase {
    const char* accept_encoding;
    const char* chosen;  // nullptr: sent as it is
};

TEST(ReplyCompression, TheCodingTheClientPrefers) {
    // Names match case-insensitively, and x-gzip counts as gzip. The highest q wins, with gzip
    // taken on a tie, and q=0 rules a coding out. * stands for any coding not named. An unparsable
    // q, only unsupported codings or an empty value leave the body uncompressed.
    const std::vector<CodingCase> cases = {
        {"gzip, deflate, br", "gzip"},
        {"deflate", "deflate"},
        {"GZip", "gzip"},
        {"x-gzip", "gzip"},
        {"gzip;q=0.5, deflate;q=0.8", "deflate"},
        {"gzip;q=0, deflate", "deflate"},
        {"*", "gzip"},
        {"*;q=0.1, gzip;q=0", "deflate"},
        {"gzip;q=0, deflate;q=0", nullptr},
        {"gzip;q=nonsense", nullptr},
        {"br, identity", nullptr},
        {"", nullptr},
    };
    const std::string body = large_body();
    for (const CodingCase& c : cases) {
        SCOPED_TRACE(c.accept_encoding);
        const auto reply = compress_reply(body, c.accept_encoding);
        if (c.chosen == nullptr) {
            EXPECT_FALSE(reply);
            continue;
        }
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->content_encoding, c.chosen);
        // gzip starts with its magic bytes, zlib's "deflate" with 0x78.
        EXPECT_EQ(static_cast<unsigned char>(reply->body[0]), std::string(c.chosen) == "gzip" ? 0x1f : 0x78);
        // Besides having the expected coding, each reply must be under half the input and inflate
        // back to the exact body.
        EXPECT_LT(reply->body.size(), body.size() / 2);
        EXPECT_EQ(inflated(reply->body), body);
    }
}

TEST(ReplyCompression, SmallRepliesGoAsTheyAre) {
    const std::string body = large_body();
    // The threshold is inclusive: one byte short of smallest_compressed_reply gives no reply,
    // while exactly that many bytes is compressed.
    EXPECT_FALSE(compress_reply(body.substr(0, smallest_compressed_reply - 1), "gzip"));
    const auto smallest = compress_reply(body.substr(0, smallest_compressed_reply), "gzip");
    ASSERT_TRUE(smallest);
    EXPECT_EQ(inflated(smallest->body), body.substr(0, smallest_compressed_reply));
}

// A reply as it came over the wire: its header lines in lower case, and
// its body.
struct RawReply {
    std::string head;
    std::string body;
};

RawReply read_reply(rpc_test::RawConnection& connection) {
    const std::string whole = connection.read_all(std::chrono::seconds(5));
    // The head ends at the first blank line. head keeps its last CRLF so that every field, the
    // last included, can be matched with a trailing \r\n. Only the head is lowercased, so the body
    // still compares byte for byte. If there is no blank line, the whole text is returned as head.
    const std::size_t end = whole.find("\r\n\r\n");
    if (end == std::string::npos) return {whole, ""};
    RawReply reply{whole.substr(0, end + 2), whole.substr(end + 4)};
    std::transform(reply.head.begin(), reply.head.end(), reply.head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return reply;
}

class CompressedHttpReplies : public rpc_test::HttpServerTest {
protected:
    // An echo of `body` with the given Accept-Encoding header line, if any.
    RawReply echo(const std::string& body, const std::string& accept_encoding) {
        rpc_test::RawConnection connection(server->port());
        // Connection: close asks the server to end the connection after replying, so reading until
        // it closes yields just this reply.
        const std::string fields = "Connection: close\r\n" + accept_encoding;
        connection.write(head_of_post("/rpc/svc:0/echo", body.size(), fields) + body);
        return read_reply(connection);
    }

    void SetUp() override {
        HttpServerTest::SetUp();
        qor::rpc4::ServerOptions options = small_server();
        // 1 << 20 is 1 MiB, room for the large echo body.
        options.body_limit = 1 << 20;
        start(options);
    }
};

TEST_F(CompressedHttpReplies, LargeReplyCompressedOnlyWhenAskedSmallOnesNever) {
    // The quotes make the request body a JSON string.
    const std::string large = "\"" + large_body() + "\"";
    const RawReply asked = echo(large, "Accept-Encoding: gzip, deflate\r\n");
    EXPECT_NE(asked.head.find("content-encoding: gzip\r\n"), std::string::npos) << asked.head;
    EXPECT_NE(asked.head.find("content-type: application/json\r\n"), std::string::npos) << asked.head;
    // Content-Length must match the compressed bytes actually sent, not the original size.
    EXPECT_NE(asked.head.find("content-length: " + std::to_string(asked.body.size()) + "\r\n"), std::string::npos)
        << asked.head;
    EXPECT_EQ(inflated(asked.body), large);

    const RawReply not_asked = echo(large, "");
    EXPECT_EQ(not_asked.head.find("content-encoding"), std::string::npos) << not_asked.head;
    EXPECT_EQ(not_asked.body, large);

    // Even with gzip asked for, this body of 1002 bytes comes back uncompressed and
    // byte-identical.
    const std::string small = "\"" + std::string(1000, 'x') + "\"";
    const RawReply small_reply = echo(small, "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(small_reply.head.find("content-encoding"), std::string::npos) << small_reply.head;
    EXPECT_EQ(small_reply.body, small);
}

}  // namespace
