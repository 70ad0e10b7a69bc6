// What one operation of a project needs: the identity that begins its log
// lines and the one database session every operation of the project runs on.
//
// The per-project service owns these; it hands each operation a view of them,
// so the operations of every area are plain functions that can be tested on a
// session of their own, without the RPC library.
#pragma once

#include <string>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

class StatementCache;

struct ProjectContext {
  const std::string& instance_id;
  const std::string& filename;
  const std::string& project_name;
  Poco::Data::Session& session;
  // Where statements that every call runs are kept compiled between calls;
  // a context made for one piece of work may have none, and its statements
  // are then compiled for each use.
  StatementCache* statements = nullptr;
};

}  // namespace tessarin::model::fea
