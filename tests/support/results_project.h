// A project with what results refer to: one calculation run, load cases 1 and
// 2, and two structural lines (entity rows 1 and 2, guids "line-1" and
// "line-2"). Helpers read rows back and record the SQL texts the connection
// runs.
#pragma once

#include <string>
#include <vector>

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Statement.h>
#include <Poco/Types.h>
#include <sqlite3.h>

#include "temp_project.h"

namespace tessarin::test {

class ResultsProject : public TempProject {
public:
    ResultsProject() {
        exec("INSERT INTO db_log (remark) VALUES ('run')");
        exec(
            "INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'dead', 10, 1, 1), "
            "(2, 'live', 20, 1, 1)");
        exec("INSERT INTO entity (number, guid, type) VALUES (101, 'line-1', 1), (102, 'line-2', 1)");
    }

    ~ResultsProject() { sqlite3_trace_v2(handle(), 0, nullptr, nullptr); }

    Poco::Int64 rows(const std::string& table) {
        Poco::Int64 n = -1;
        session << "SELECT COUNT(*) FROM " + table, Poco::Data::Keywords::into(n), Poco::Data::Keywords::now;
        return n;
    }

    // Every row a query returns; NULL cells are empty values.
    std::vector<std::vector<Poco::Dynamic::Var>> select(const std::string& sql) {
        Poco::Data::Statement statement = (session << sql, Poco::Data::Keywords::now);
        Poco::Data::RecordSet records(statement);
        std::vector<std::vector<Poco::Dynamic::Var>> rows(records.rowCount());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            for (std::size_t column = 0; column < records.columnCount(); ++column) {
                rows[row].push_back(records.value(column, row));
            }
        }
        return rows;
    }

    bool in_transaction() { return sqlite3_get_autocommit(handle()) == 0; }

    // From now on, every statement text the connection runs lands in
    // `statements`, unexpanded (placeholders, not values).
    void record_statements() { sqlite3_trace_v2(handle(), SQLITE_TRACE_STMT, record, &statements); }

    std::vector<std::string> statements;

private:
    sqlite3* handle() { return Poco::Data::SQLite::Utility::dbHandle(session); }

    static int record(unsigned, void* context, void*, void* text) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(static_cast<const char*>(text));
        return 0;
    }
};

}  // namespace tessarin::test
