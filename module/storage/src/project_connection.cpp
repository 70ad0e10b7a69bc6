/*
 * Holds one project's session, which the shared limit may close while idle and use() reopens. The
 * Use it returns keeps the mutex held, so calls run one at a time and close_if_idle cannot close a
 * session in use. Every opening is reported to the limit.
 */
#include "tessarin/model/fea/storage/project_connection.h"

#include <chrono>

#include "qor/log/escaped.h"
#include "qor/log/global_log.h"
#include "tessarin/model/fea/storage/open_connection_limit.h"
#include "tessarin/model/fea/storage/open_project_connection.h"

namespace tessarin::model::fea {

ProjectConnection::ProjectConnection(std::string name, std::string filename,
                                     std::unique_ptr<Poco::Data::Session> session,
                                     std::shared_ptr<OpenConnectionLimit> limit)
    : name_(std::move(name)), filename_(std::move(filename)), limit_(std::move(limit)),
      session_(std::move(session)), open_(true) {
    touch();
    if (!limit_) return;
    limit_->add(*this);
    limit_->opened(*this);
}

// Out of the limit first, which waits for a closing that may be under way.
ProjectConnection::~ProjectConnection() {
    if (limit_) limit_->remove(*this);
}

ProjectConnection::Use ProjectConnection::use() {
    std::unique_lock lock(mutex_);
    touch();
    if (!session_) {
        // If reopening throws, session_ stays empty and the next use() tries again.
        session_ = open_project_connection(filename_);
        open_ = true;
        QOR_LOG(qor::log::info) << name_ << ": reopened " << qor::log::escape_control_characters(filename_);
        if (limit_) limit_->opened(*this);
    }
    return Use(*this, std::move(lock));
}

bool ProjectConnection::close_if_idle() {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || !session_) return false;
    close_held();
    return true;
}

void ProjectConnection::close() {
    std::lock_guard lock(mutex_);
    close_held();
}

void ProjectConnection::close_held() {
    // Cached statements go first, because a connection with live statements cannot close.
    statements_.clear();
    session_.reset();
    open_ = false;
}

void ProjectConnection::touch() {
    // A steady clock tick count, only compared with other such counts to order uses.
    last_use_ = std::chrono::steady_clock::now().time_since_epoch().count();
}

}  // namespace tessarin::model::fea
