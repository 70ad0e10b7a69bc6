// A project file on disk in a fresh temporary folder, initialised as the
// service initialises a new file. The anchors run on its connection too, so
// that they see the same PRAGMAs and the same schema as the operations.
#pragma once

#include <filesystem>
#include <string>

#include <Poco/Data/Session.h>

#include "tessarin/model/fea/storage/project_context.h"

struct sqlite3;

namespace storage_bench {

class ScratchProject {
public:
    ScratchProject();
    ~ScratchProject();

    ScratchProject(const ScratchProject&) = delete;
    ScratchProject& operator=(const ScratchProject&) = delete;

    tessarin::model::fea::ProjectContext context() { return {id, filename, name, session}; }
    sqlite3* handle();
    void exec(const std::string& sql);

    std::filesystem::path dir;
    std::string filename;
    std::string id = "tessarin.model.fea.Project_Service:0";
    std::string name = "project";
    Poco::Data::Session session;
};

}  // namespace storage_bench
