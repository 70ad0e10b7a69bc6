/*
 * Creates four views that join node results with their load case's number and title, one per kind
 * of nodal result, as one unit. The supporting force and moment views keep only rows whose px or
 * mx is not NULL.
 */
#include "tessarin/model/fea/storage/node_views.h"

#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;

void create_node_views(Poco::Data::Session& session) {
    // IF NOT EXISTS keeps this step harmless on every clear of an intact schema.
    static const char* const views[] = {
        "CREATE VIEW IF NOT EXISTS node_displacement_demo AS SELECT lcnum AS lc, loadcase_info.title AS name, "
        "element, ux, uy, uz FROM node_result INNER JOIN loadcase_info ON node_result.lc = loadcase_info.id "
        "ORDER BY lc, element",
        "CREATE VIEW IF NOT EXISTS node_rotation_demo AS SELECT lcnum AS lc, loadcase_info.title AS name, "
        "element, urx, ury, urz FROM node_result INNER JOIN loadcase_info ON node_result.lc = loadcase_info.id "
        "ORDER BY lc, element",
        "CREATE VIEW IF NOT EXISTS node_supporting_force_demo AS SELECT lcnum AS lc, loadcase_info.title AS "
        "name, element, px, py, pz FROM node_result INNER JOIN loadcase_info ON node_result.lc = "
        "loadcase_info.id WHERE px NOTNULL ORDER BY lc, element",
        "CREATE VIEW IF NOT EXISTS node_supporting_moment_demo AS SELECT lcnum AS lc, loadcase_info.title AS "
        "name, element, mx, my, mz FROM node_result INNER JOIN loadcase_info ON node_result.lc = "
        "loadcase_info.id WHERE mx NOTNULL ORDER BY lc, element",
    };
    // If any view fails, none created by this call stays. Inside an open transaction the guard is
    // a savepoint, so only this step is undone.
    TransactionGuard guard(session);
    for (const char* view : views) {
        session << view, now;
    }
    // Without this commit the guard's destructor rolls back every view made here.
    guard.commit();
}

}  // namespace tessarin::model::fea
