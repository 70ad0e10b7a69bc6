#include "tessarin/model/fea/export/export_jobdeck.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mesh_deck.h"
#include "section_deck.h"
#include "tessarin/model/fea/model/entities.h"

namespace tessarin::model::fea {
namespace {

JobdeckFile file(std::string name, std::string content) {
    JobdeckFile file;
    file.name = std::move(name);
    file.content = std::move(content);
    return file;
}

// Names the meshing deck even when it was not asked for: the one from an
// earlier export may be in place beside it.
std::string master_file(const std::string& project_name) {
    return "#define projekt=" + project_name + "\n" +
           "#include \"$(projekt)_qrs.dat\"\n"
           "#include \"$(projekt)_msh.dat\"\n";
}

}  // namespace

void export_jobdeck(const ProjectContext& project, ExportJobdeckRequest request, JobdeckFiles& reply) {
    const std::string& name = project.project_name;
    std::vector<JobdeckFile> files;
    files.push_back(file(name + "_qrs.dat", section_deck(project)));
    if (request.with_mesh) files.push_back(file(name + "_msh.dat", mesh_deck(name, select_entities(project, std::nullopt))));
    files.push_back(file(name + ".dat", master_file(name)));

    for (JobdeckFile& deck : files) reply.files.push_back(std::move(deck));
}

}  // namespace tessarin::model::fea
