#include "tessarin/model/fea/storage/open_project_connection.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Connector.h>

#include "tessarin/model/fea/storage/sql_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;

namespace {

// The SQL library's own default, passed explicitly so that a changed default
// cannot change how long a busy project file is waited for.
constexpr std::size_t kLoginTimeoutSeconds = 60;

void register_sqlite_connector() {
    static const bool registered = (Poco::Data::SQLite::Connector::registerConnector(), true);
    (void)registered;
}

// The SQL library keeps trying to open a file that is not there until the
// login timeout, and every caller would wait a minute for the failure. It is
// raised at once, as the library raises it in the end.
void fail_at_once_when_missing(const std::string& filename) {
    std::error_code unreadable;
    if (!std::filesystem::exists(filename, unreadable))
        throw Poco::Data::ConnectionFailedException("Can't open DB file: unable to open database file");
}

// A URI that opens the file read-write without creating it. The path is made
// absolute (a relative one could read as the URI's authority) and every byte
// that could end it or start an escape is escaped.
std::string uri_without_create(const std::string& filename) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(filename).lexically_normal().string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0xf];
        }
    }
    return uri + "?mode=rw";
}

}  // namespace

std::unique_ptr<Poco::Data::Session> open_project_connection(const std::string& filename) {
    fail_at_once_when_missing(filename);
    register_sqlite_connector();
    auto session = std::make_unique<Poco::Data::Session>(Poco::Data::SQLite::Connector::KEY,
                                                         uri_without_create(filename), kLoginTimeoutSeconds);
    if (!session->isConnected()) throw std::runtime_error("Could not open database: " + filename);
    install_sql_guard(*session);
    *session << "PRAGMA foreign_keys = true", now;
    return session;
}

}  // namespace tessarin::model::fea
