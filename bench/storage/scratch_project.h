// A project file on disk in a fresh temporary folder, initialised as the
// service initialises a new file. The anchors run on its connection too, so
// that they see the same PRAGMAs and the same schema as the operations, and
// the operations run as the server runs them: guarded against caller SQL that
// leaves the project, with their statements kept compiled between calls.
#pragma once

#include <filesystem>
#include <string>

#include <Poco/Data/Session.h>

#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin/model/fea/storage/statement_cache.h"

struct sqlite3;

namespace storage_bench {

class ScratchProject {
public:
    ScratchProject();
    ~ScratchProject();

    ScratchProject(const ScratchProject&) = delete;
    ScratchProject& operator=(const ScratchProject&) = delete;

    tessarin::model::fea::ProjectContext context() { return {id, filename, name, session, &statements}; }
    sqlite3* handle();
    void exec(const std::string& sql);

    std::filesystem::path dir;
    std::string filename;
    std::string id = "tessarin.model.fea.Project_Service:0";
    std::string name = "project";
    Poco::Data::Session session;
    tessarin::model::fea::StatementCache statements;
};

}  // namespace storage_bench
