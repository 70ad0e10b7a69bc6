// A project with two rows in every table a clear can touch and in the ones
// it must not, for the tests of operations that empty or count tables.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "temp_project.h"

namespace tessarin::test {

// Results name no entity here, so that entities can be deleted.
class PopulatedProject {
public:
    // db_log and loadcase_info get one row each. node gets three: 1, 2 and 3, the ends of beams 1
    // to 2 and 2 to 3. This constructor adds nothing to db_info or designcase_info, and every
    // other listed table gets two rows.
    PopulatedProject() {
        project.exec("INSERT INTO db_log (remark) VALUES ('run')");
        project.exec("INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 10, 1, 1)");
        // Entities 1 and 2, which no result row refers to.
        project.exec("INSERT INTO entity (number, guid, type) VALUES (1, 'a', 1), (2, 'b', 1)");
        project.exec("INSERT INTO node (number, x) VALUES (1, -1.0), (2, 2.0), (3, 3.0)");
        project.exec("INSERT INTO beam (number, node0, node1) VALUES (1, 1, 2), (2, 2, 3)");
        project.exec("INSERT INTO quad (number, node0) VALUES (1, 1), (2, 2)");
        project.exec("INSERT INTO node_result (element, lc, ux) VALUES (1, 1, 0.5), (2, 1, 0.6)");
        project.exec("INSERT INTO beam_result (lc, x) VALUES (1, 0.0), (1, 1.0)");
        project.exec("INSERT INTO beam_reinf_result (dc, x) VALUES (1, 0.0), (1, 1.0)");
        project.exec("INSERT INTO access_info (id, prg) VALUES (1, 'p'), (2, 'q')");
        project.exec("INSERT INTO access_title (info_id, head) VALUES (1, 'h'), (2, 'i')");
        project.exec("INSERT INTO material (uid) VALUES ('m1'), ('m2')");
        project.exec("INSERT INTO cross_section (number) VALUES (1), (2)");
        project.exec("INSERT INTO view (uid) VALUES ('v1'), ('v2')");
        project.exec("INSERT INTO flow (id) VALUES ('f1'), ('f2')");
    }

    // Starts at -1 so a count that was never read cannot pass as an empty table.
    int64_t rows(const std::string& table) {
        using Poco::Data::Keywords::into;
        using Poco::Data::Keywords::now;
        int64_t n = -1;
        project.session << "SELECT COUNT(*) FROM " + table, into(n), now;
        return n;
    }

    // Counts every table in tables into a map keyed by name, so that two snapshots compare table
    // by table.
    std::map<std::string, int64_t> all_rows() {
        std::map<std::string, int64_t> counts;
        for (const char* table : tables) counts[table] = rows(table);
        return counts;
    }

    // sqlite3_get_autocommit returns 0 while a transaction is open on the connection.
    bool in_transaction() {
        return sqlite3_get_autocommit(Poco::Data::SQLite::Utility::dbHandle(project.session)) == 0;
    }

    // The 17 tables of the schema, which all_rows walks by these names.
    static constexpr const char* tables[] = {
        "db_info",     "db_log",       "designcase_info",  "material",    "cross_section", "entity", "node",
        "beam",        "quad",         "loadcase_info",    "node_result", "beam_result",   "view",   "flow",
        "access_info", "access_title", "beam_reinf_result"};

    TempProject project;
};

}  // namespace tessarin::test
