// The database connection of one open project.
//
// To keep the number of open files bounded (OpenConnectionLimit), a project may
// lose its connection between calls; its next call opens it again, set up
// exactly as the first opening set it up (open_project_connection).
//
// Invariants: a call holds the connection (a Use) from its start to its end,
// and the connection is closed only while nothing holds it, so no call loses
// its connection, transaction or compiled statements halfway; the compiled
// statements are finalised before the connection closes, since SQLite cannot
// close a connection that still has them.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <Poco/Data/Session.h>

#include "tessarin/model/fea/storage/statement_cache.h"

namespace tessarin::model::fea {

class OpenConnectionLimit;

class ProjectConnection {
public:
    // Takes over `session`, open on `filename`. With a `limit`, the connection
    // counts against it; without one it stays open as long as it lives. `name`
    // (the project's service id) begins the log lines about closing and
    // reopening.
    ProjectConnection(std::string name, std::string filename, std::unique_ptr<Poco::Data::Session> session,
                      std::shared_ptr<OpenConnectionLimit> limit);
    ~ProjectConnection();

    ProjectConnection(const ProjectConnection&) = delete;
    ProjectConnection& operator=(const ProjectConnection&) = delete;

    // One call's hold on the open connection.
    class Use {
    public:
        Poco::Data::Session& session() const { return *connection_->session_; }
        StatementCache* statements() const { return &connection_->statements_; }

    private:
        friend class ProjectConnection;
        Use(ProjectConnection& connection, std::unique_lock<std::mutex> lock)
            : connection_(&connection), lock_(std::move(lock)) {}

        ProjectConnection* connection_;
        std::unique_lock<std::mutex> lock_;
    };

    // Opens the connection again when it was closed, and holds it. The calls
    // of one project come one at a time, so the only wait is for a closing
    // in progress. A failure to reopen (the file is gone) is thrown; the next
    // use tries again.
    Use use();

    // Closes the connection unless something holds it: true when it was open
    // and is closed now. For OpenConnectionLimit.
    bool close_if_idle();
    // Closes the connection once nothing holds it (waiting for the call that
    // does). The next use() opens it again.
    void close();
    bool is_open() const { return open_; }
    // When the connection was last opened or used; a smaller value is longer ago.
    std::int64_t last_use() const { return last_use_; }
    const std::string& name() const { return name_; }
    const std::string& filename() const { return filename_; }

private:
    void touch();
    void close_held();  // with mutex_ held

    const std::string name_;
    const std::string filename_;
    const std::shared_ptr<OpenConnectionLimit> limit_;
    std::mutex mutex_;  // held by a Use, and while closing
    std::unique_ptr<Poco::Data::Session> session_;  // null while closed
    StatementCache statements_;  // declared after the session: destroyed before it
    std::atomic<bool> open_ = false;  // session_ is set; read without the mutex
    std::atomic<std::int64_t> last_use_ = 0;
};

}  // namespace tessarin::model::fea
