/*
 * Tests that HttpServer serves a page folder. / and /static/<name> return files from that folder
 * itself, with a content type chosen by extension and no token needed. Anything in the parent, in
 * a subfolder, hidden, of an unserved type, a folder or missing is a 404 that shows none of its
 * content. The fixture writes the tree under the temp folder, and each test starts a server with
 * that folder or with none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "http_client.h"
#include "qor/rpc4/http_server.h"

namespace {

namespace fs = std::filesystem;
using qor::rpc4::HttpServer;
using qor::rpc4::Registry;
using qor::rpc4::ServerOptions;
using rpc_test::HttpReply;
using rpc_test::send_request;

void write_file(const fs::path& path, const std::string& content) {
    // Missing parent folders are created first, so sub/inner.js can be written in one call. Binary
    // mode keeps the content byte for byte.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// A page folder beside files that must stay out of reach: one in the parent
// folder, one in a subfolder, a hidden one and one of an unserved type.
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("static_files_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        page = root / "web";
        write_file(page / "index.html", "<!doctype html>page");
        write_file(page / "viewer.js", "export const x = 1;");
        write_file(page / "three.core.js", "export {};");
        write_file(page / "viewer.css", "body{}");
        write_file(page / ".hidden.js", "HIDDEN CONTENT");
        write_file(page / "notes.txt", "NOTES CONTENT");
        write_file(page / "sub" / "inner.js", "INNER CONTENT");
        // A folder named like a script, so serving has to check what the name is, not only its
        // extension.
        fs::create_directories(page / "folder.js");
        write_file(root / "secret.js", "SECRET CONTENT");
    }
    void TearDown() override {
        // The server is stopped before the tree it serves is deleted.
        server.reset();
        fs::remove_all(root);
    }

    void start(const fs::path& folder) {
        ServerOptions options;
        options.token = "t0ken";
        options.static_folder = folder;
        server = std::make_unique<HttpServer>(options, registry);
    }

    HttpReply get(const std::string& path, const std::string& method = "GET") {
        // Sends the method and path with the other request fields left empty.
        return send_request(server->port(), {method, path, "", "", ""});
    }

    fs::path root, page;
    Registry registry;
    std::unique_ptr<HttpServer> server;
};

TEST_F(StaticFilesTest, ServesThePageFilesWithoutTokenAndWithTheirContentTypes) {
    start(page);
    const struct {
        std::string path, content_type, body;
    } cases[] = {
        {"/", "text/html; charset=utf-8", "<!doctype html>page"},
        {"/static/index.html", "text/html; charset=utf-8", "<!doctype html>page"},
        {"/static/viewer.js", "text/javascript; charset=utf-8", "export const x = 1;"},
        {"/static/three.core.js", "text/javascript; charset=utf-8", "export {};"},
        {"/static/viewer.css", "text/css; charset=utf-8", "body{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpReply reply = get(c.path);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.content_type, c.content_type);
        EXPECT_EQ(reply.body, c.body);
    }
    EXPECT_EQ(get("/", "HEAD").status, 200);
}

TEST_F(StaticFilesTest, NothingOutsideThePageFilesIsReachable) {
    start(page);
    // Encoded dots and slashes are refused just like plain ones, and /index.html outside /static/
    // is not the page. Each path must give a 404 whose body holds none of the CONTENT marker text.
    for (const std::string path :
         {"/static/../secret.js", "/static/%2e%2e/secret.js", "/static/..%2fsecret.js", "/static/sub/inner.js",
          "/static/sub%2finner.js", "/static/.hidden.js", "/static/notes.txt", "/static/folder.js",
          "/static/missing.js", "/static/", "/static/.js", "/index.html", "/secret.js"}) {
        SCOPED_TRACE(path);
        const HttpReply reply = get(path);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.body.find("CONTENT"), std::string::npos);
    }
}

TEST_F(StaticFilesTest, PageIsReadOnlyAndRpcStillNeedsTheToken) {
    start(page);
    // POST to / gets 405, not 404: the route exists but only reads are allowed. /rpc without a
    // token gets 401, so serving the page did not open the RPC routes.
    EXPECT_EQ(send_request(server->port(), {"POST", "/", "application/json", "{}", ""}).status, 405);
    EXPECT_EQ(get("/rpc").status, 401);
}

TEST_F(StaticFilesTest, WithoutAFolderThereIsNoPage) {
    // An empty path means no static folder, so even / has no page.
    start({});
    EXPECT_EQ(get("/").status, 404);
    EXPECT_EQ(get("/static/viewer.js").status, 404);
}

}  // namespace
