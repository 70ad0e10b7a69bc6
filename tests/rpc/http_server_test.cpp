/*
 * Starts an HttpServer over the fixture's fake services and drives it through send_request or raw
 * connections, checking the status, content type and JSON error body of each outcome. Later tests
 * cover body limits, stalled clients, the node-name header, project listing and stop. The
 * HttpServerStartup tests build a server with no fixture and check the options its constructor
 * refuses. Each fixture test calls start first; the fake service's gate holds a call inside an
 * operation until the test opens it.
 */
#include "qor/rpc4/http_server.h"

#include <Poco/Net/NetException.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "http_server_fixture.h"
#include "qor/rpc4/path_policy.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using qor::rpc4::HttpServer;
using qor::rpc4::Registry;
using qor::rpc4::ServerOptions;
using namespace rpc_test;

// Each case runs on a connection of its own. The unregistered svc:9 and the registered but
// inactive svc:2 get the same 404. A Basic credential counts as a wrong token rather than a
// missing one. The case whose last flag is true sends its 1025 bytes chunked and must still get
// the 413.
TEST_F(HttpServerTest, AnswersEachOutcomeWithItsStatusAndErrorBody) {
    start();
    const struct {
        HttpRequestSpec request;
        int status;
        std::string type;     // error kind; empty for success
        std::string message;  // exact error text, or the exact reply body on success
    } cases[] = {
        {{"POST", "/rpc/svc:0/echo", json, R"({"x":1})", good_auth}, 200, "", R"({"x":1})"},
        {{"POST", "/rpc/svc:0/echo", "application/json; charset=utf-8", "{}", good_auth}, 200, "", "{}"},
        {{"POST", "/rpc/svc:0/peer", json, "{}", good_auth}, 200, "", "127.0.0.1:"},
        {{"POST", "/rpc/svc:0/echo", json, "{}", ""}, 401, "unauthorized", "Missing bearer token"},
        {{"POST", "/rpc/svc:0/echo", json, "{}", "Bearer wrong"}, 401, "unauthorized", "Wrong bearer token"},
        {{"POST", "/rpc/svc:0/echo", json, "{}", "Bearer "s + token + "x"}, 401, "unauthorized",
         "Wrong bearer token"},
        {{"POST", "/rpc/svc:0/echo", json, "{}", "Basic "s + token}, 401, "unauthorized", "Wrong bearer token"},
        {{"GET", "/rpc", "", "", ""}, 401, "unauthorized", "Missing bearer token"},
        {{"POST", "/rpc/svc:0/reject", json, "{}", good_auth}, 400, "bad_request", "Read out of bounds"},
        {{"POST", "/rpc/svc:0/forbid", json, "{}", good_auth}, 403, "forbidden",
         "Path outside the projects folder: ../x"},
        {{"POST", "/rpc/svc:9/echo", json, "{}", good_auth}, 404, "not_found", "Unknown service: svc:9"},
        {{"POST", "/rpc/svc:2/echo", json, "{}", good_auth}, 404, "not_found", "Unknown service: svc:2"},
        {{"POST", "/rpc/svc:0/nope", json, "{}", good_auth}, 404, "not_found", "Unknown operation: nope"},
        {{"POST", "/rpc/svc:0", json, "{}", good_auth}, 404, "not_found", "Unknown URL: /rpc/svc:0"},
        {{"GET", "/elsewhere", "", "", ""}, 404, "not_found", "Unknown URL: /elsewhere"},
        {{"GET", "/rpc/svc:0/echo", "", "", good_auth}, 405, "method_not_allowed", "Method not allowed: GET"},
        {{"POST", "/rpc", json, "{}", good_auth}, 405, "method_not_allowed", "Method not allowed: POST"},
        {{"POST", "/healthz", json, "{}", ""}, 405, "method_not_allowed", "Method not allowed: POST"},
        {{"POST", "/rpc/svc:0/echo", json, std::string(1025, 'x'), good_auth}, 413, "too_large",
         "Request body exceeds the limit of 1024 bytes"},
        {{"POST", "/rpc/svc:0/echo", json, std::string(1025, 'x'), good_auth, true}, 413, "too_large",
         "Request body exceeds the limit of 1024 bytes"},
        {{"POST", "/rpc/svc:0/echo", "text/plain", "{}", good_auth}, 415, "unsupported_media_type",
         "Unsupported content type: \"text/plain\"; use application/json or application/x-bond-compact-binary"},
        {{"POST", "/rpc/svc:0/echo", "", "{}", good_auth}, 415, "unsupported_media_type",
         "Unsupported content type: \"\"; use application/json or application/x-bond-compact-binary"},
        {{"POST", "/rpc/svc:0/fail", json, "Missing property: filename", good_auth}, 500, "operation_failed",
         "Missing property: filename"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.method + " " + c.request.path + " [" + c.request.content_type + "] auth=" +
                     c.request.authorization);
        const HttpReply reply = send_request(server->port(), c.request);
        EXPECT_EQ(reply.status, c.status);
        if (c.type.empty()) {
            EXPECT_EQ(reply.body.substr(0, c.message.size()), c.message);
            continue;
        }
        // Error replies must be JSON even when the request declared another content type, or none
        // at all.
        EXPECT_EQ(reply.content_type, json);
        const auto error = parse_object(reply.body);
        EXPECT_EQ(error->getValue<std::string>("type"), c.type);
        EXPECT_EQ(error->getValue<std::string>("error"), c.message);
    }
}

TEST_F(HttpServerTest, CompactBinaryBodyTravelsUnchangedWithItsContentType) {
    start();
    // The s suffix makes a std::string that keeps the embedded zero bytes, which a plain character
    // array would end at; the echo must return every byte under the same compact content type.
    const std::string marshalled = "\x43\x42\x02\x00\x00\xff\x01\x00"s;
    const HttpReply reply = post("/rpc/svc:0/echo", marshalled, compact);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, compact);
    EXPECT_EQ(reply.body, marshalled);
}

TEST_F(HttpServerTest, ErrorBodyIsValidJsonWhateverBytesTheMessageHolds) {
    start();
    const HttpReply odd = post("/rpc/svc:0/fail", "bad \xff name \"q\"\n");
    EXPECT_EQ(odd.status, 500);
    // The lone 0xff byte, the quotes and the newline each come back escaped, so the error body
    // stays valid JSON.
    EXPECT_EQ(odd.body, R"({"error":"bad \u00ff name \"q\"\u000a","type":"operation_failed"})");

    // The literal is split before "e.db" because e is a hex digit and would otherwise be read as
    // part of the \x9f escape; well-formed UTF-8 must survive the round trip unchanged.
    const std::string utf8 = "Could not open database: Gr\xc3\xbc\xc3\x9f" "e.db";
    EXPECT_EQ(parse_object(post("/rpc/svc:0/fail", utf8).body)->getValue<std::string>("error"), utf8);
}

TEST_F(HttpServerTest, ListsActiveServicesWithTheirOperations) {
    start();
    const HttpReply reply = send_request(server->port(), {"GET", "/rpc", "", "", good_auth});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.content_type, json);
    const auto services = parse_object(reply.body)->getArray("services");
    // Only two entries, because svc:2 was added without being activated; they come in the order
    // svc:0 then svc:1.
    ASSERT_EQ(services->size(), 2u);
    const auto svc0 = services->getObject(0);
    EXPECT_EQ(svc0->getValue<std::string>("id"), "svc:0");
    EXPECT_EQ(svc0->getValue<std::string>("service"), "test.FakeService");
    const auto echo = svc0->getArray("operations")->getObject(0);
    EXPECT_EQ(echo->getValue<std::string>("name"), "echo");
    EXPECT_EQ(echo->getValue<std::string>("request"), "test.echoRequest");
    EXPECT_EQ(echo->getValue<std::string>("reply"), "test.echoReply");
    EXPECT_EQ(services->getObject(1)->getValue<std::string>("id"), "svc:1");
}

TEST_F(HttpServerTest, HealthNeedsNoToken) {
    start();
    // Neither request sends an Authorization header, yet small_server configures a token, so
    // /healthz must be exempt for both GET and HEAD.
    for (const std::string method : {"GET", "HEAD"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(send_request(server->port(), {method, "/healthz", "", "", ""}).status, 200);
    }
}

TEST_F(HttpServerTest, EveryReplyNamesTheNodeWhenTheServerHasAName) {
    const std::vector<std::string> requests = {
        "GET /healthz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        "GET /nowhere HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
        head_of_post("/rpc/svc:0/echo", 2) + "{}",
        head_of_post("/rpc/svc:9/echo", 2) + "{}",
    };
    for (const std::string name : {"node-2", ""}) {
        SCOPED_TRACE("node name \"" + name + "\"");
        ServerOptions options = small_server();
        options.node_name = name;
        start(options);
        for (const std::string& head : requests) {
            SCOPED_TRACE(head.substr(0, head.find('\r')));
            RawConnection client(server->port());
            client.write(head);
            const RawReply reply = parse_raw_reply(client.read_all(5s));
            ASSERT_NE(reply.status, 0);
            // With a name, the search includes the surrounding CRLFs so that only a whole header
            // line with exactly that value matches; with an empty name, the field name must appear
            // nowhere in the head.
            const std::string expected = name.empty() ? "X-Fea-Node" : "\r\nX-Fea-Node: " + name + "\r\n";
            EXPECT_EQ(reply.head.find(expected) != std::string::npos, !name.empty()) << reply.head;
        }
        // Releases this server before the next round's start, so the next one never runs alongside
        // it.
        server.reset();
    }
}

TEST_F(HttpServerTest, ListsTheProjectFilesOfItsFolderToTokenHolders) {
    // The process id keeps parallel runs from sharing a folder; the nested file with a space and
    // quotes checks the relative path and the JSON escaping of the listing.
    const auto folder = std::filesystem::temp_directory_path() / ("rpc_listing_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "site");
    for (const char* name : {"b.db", "site/a \"q\".db"}) std::ofstream(folder / name) << "x";
    // The path policy is process-wide, so it is saved here and restored once the requests are
    // done.
    const qor::rpc4::PathPolicy before = qor::rpc4::path_policy();
    qor::rpc4::set_path_policy({folder, false});
    start();

    const auto listed = send_request(server->port(), {"GET", "/projects", "", "", good_auth});
    EXPECT_EQ(listed.status, 200);
    EXPECT_EQ(listed.body, R"({"projects":["b.db","site/a \"q\".db"]})");
    EXPECT_EQ(send_request(server->port(), {"GET", "/projects", "", "", ""}).status, 401);
    EXPECT_EQ(send_request(server->port(), {"POST", "/projects", json, "{}", good_auth}).status, 405);

    qor::rpc4::set_path_policy(before);
    std::filesystem::remove_all(folder);
}

TEST_F(HttpServerTest, OversizedBodyIsRefusedBeforeItIsSent) {
    start();
    RawConnection client(server->port());
    // Only the head is sent, announcing 100 million bytes; a 413 that arrives anyway shows the
    // refusal rests on Content-Length alone.
    client.write(head_of_post("/rpc/svc:0/echo", 100'000'000));
    const std::string answer = client.read_all(5s);
    // rfind with position 0 is a starts-with test: it returns 0 only when the answer begins with
    // that status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
}

TEST_F(HttpServerTest, ClientStalledMidBodyDoesNotHoldTheService) {
    start();
    RawConnection slow(server->port());
    // Three of the ten announced bytes leave this request open on the server.
    slow.write(head_of_post("/rpc/svc:0/echo", 10) + "012");

    // Gives up well before the server's read timeout: were the stalled body
    // read under the service's lock, this call could not get through in time.
    const HttpReply other = send_request(server->port(), {"POST", "/rpc/svc:0/echo", json, "fast", good_auth}, 2s);
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(other.body, "fast");

    // The remaining seven bytes complete the body, and the echo must hold all ten straight after
    // the blank line.
    slow.write("3456789");
    const std::string answer = slow.read_all(5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("\r\n\r\n0123456789"), std::string::npos) << answer;
}

TEST_F(HttpServerTest, StalledClientIsCutOffAfterTheReadTimeout) {
    ServerOptions options = small_server();
    // With 300 ms to finish the request, the three-of-ten body gets its 400 long before read_all's
    // five seconds run out.
    options.request_timeout = 300ms;
    start(options);
    RawConnection slow(server->port());
    slow.write(head_of_post("/rpc/svc:0/echo", 10) + "012");
    const std::string answer = slow.read_all(5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 400", 0), 0u) << answer;
    EXPECT_NE(answer.find("Incomplete request body"), std::string::npos) << answer;
}

TEST_F(HttpServerTest, StopFinishesTheCallInFlightThenRefusesConnections) {
    start();
    const std::uint16_t port = server->port();
    auto in_flight = std::async(std::launch::async, [&] {
        return send_request(port, {"POST", "/rpc/svc:0/wait", json, "{}", good_auth}, 10s);
    });
    // The wait operation blocks on the gate; wait_until_entered ensures the call is inside the
    // service before stop begins.
    ASSERT_TRUE(first.gate.wait_until_entered(5s));

    auto stopping = std::async(std::launch::async, [&] { server->stop(); });
    // Stop still running after 200 ms shows it is held by the call in flight.
    EXPECT_EQ(stopping.wait_for(200ms), std::future_status::timeout);
    first.gate.open();
    ASSERT_EQ(stopping.wait_for(10s), std::future_status::ready);

    const HttpReply reply = in_flight.get();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "released");
    // With the server stopped, nothing answers on the port, so send_request throws.
    EXPECT_THROW(send_request(port, {"GET", "/healthz", "", "", ""}, 1s), Poco::Exception);
}

TEST(HttpServerStartup, RefusesToListenBeyondLoopbackWithoutAToken) {
    Registry registry;
    ServerOptions options;
    // A non-loopback address with no token must make the constructor throw.
    options.address = "0.0.0.0";
    EXPECT_THROW(HttpServer(options, registry), std::invalid_argument);
}

TEST(HttpServerStartup, RefusesANodeNameThatIsNoPlainToken) {
    Registry registry;
    // A space, a CRLF pair, a non-ASCII byte and a colon are each refused.
    for (const std::string name : {"node 1", "a\r\nSet-Cookie: x", "n\xc3\xa9", "node:1"}) {
        SCOPED_TRACE(name);
        ServerOptions options;
        options.node_name = name;
        EXPECT_THROW(HttpServer(options, registry), std::invalid_argument);
    }
}

TEST(HttpServerStartup, ListensOnAnEphemeralLoopbackPortByDefault) {
    Registry registry;
    HttpServer server(ServerOptions{}, registry);
    // Default options bind an ephemeral port, so port() must be non-zero, and /healthz answers
    // with no token.
    EXPECT_NE(server.port(), 0);
    EXPECT_EQ(send_request(server.port(), {"GET", "/healthz", "", "", ""}).status, 200);
}

}  // namespace
