// A project to export: rows are written straight into their tables so that
// each test states exactly what the decks are made from.
#pragma once

#include <cstdint>
#include <string>

#include <Poco/Data/LOB.h>
#include <Poco/Data/Statement.h>
#include <bond/ext/bytes.h>
#include <qor/log/capture.h>

#include "model_fea_types.h"
#include "project_service_types.h"
#include "temp_project.h"
#include "tessarin/model/fea/export/export_jobdeck.h"

namespace deck_test {

using namespace tessarin::model;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

inline const std::string mesh_header =
    "#define project=project\n"
    "+prog gridwerk\n"
    "head\n"
    "syst spac\n"
    "ctrl mesh 2\n"
    "ctrl hmin 0.5\n"
    "ctrl efac 0\n"
    "ctrl fine 0\n";

class DeckProject {
public:
    void add_entity(const fea::Entity& entity) { add_entity_raw(entity.no, bond::to_compact_binary(entity)); }

    void add_entity_raw(std::int32_t no, const bond::blob& raw) {
        Poco::Data::BLOB bytes(raw.data(), raw.size());
        project.session << "insert into entity (number, guid, type, raw) values (?, '', 0, ?)", use(no), use(bytes),
            now;
    }

    fea::JobdeckFiles export_decks(bool with_mesh, fea::JobdeckFiles reply = {}) {
        fea::ExportJobdeckRequest request;
        request.with_mesh = with_mesh;
        log.clear();
        fea::export_jobdeck(context, request, reply);
        return reply;
    }

    // The meshing deck of the project as it stands.
    std::string mesh_deck() {
        const fea::JobdeckFiles files = export_decks(true);
        return files.files.at(1).content;
    }

    tessarin::test::TempProject project;
    fea::ProjectContext context = project.context();
    qor::log::capture log;
};

}  // namespace deck_test
