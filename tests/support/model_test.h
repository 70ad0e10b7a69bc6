// A fresh project per test, the context the operations take, and the lines
// the operations log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Session.h>
#include <gtest/gtest.h>
#include <qor/log/capture.h>

#include <sqlite3.h>

#include "temp_project.h"

class ModelTest : public ::testing::Test {
protected:
    ~ModelTest() override { sqlite3_trace_v2(Poco::Data::SQLite::Utility::dbHandle(project.session), 0, nullptr, nullptr); }

    // From now on keeps the text of every statement the session runs, so
    // that tests can see the exact SQL and its order.
    void record_statements() {
        sqlite3_trace_v2(Poco::Data::SQLite::Utility::dbHandle(project.session), SQLITE_TRACE_STMT, record, &statements);
    }

    std::int64_t count_rows(const std::string& table) {
        Poco::Int64 n = -1;
        project.session << "SELECT COUNT(*) FROM " + table, Poco::Data::Keywords::into(n), Poco::Data::Keywords::now;
        return n;
    }

    // The id every operation's log lines begin with.
    std::string id(const std::string& text) const { return project.instance_id + text; }

    tessarin::test::TempProject project;
    tessarin::model::fea::ProjectContext context = project.context();
    qor::log::capture log;
    std::vector<std::string> statements;

private:
    static int record(unsigned, void* statements, void*, void* text) {
        static_cast<std::vector<std::string>*>(statements)->emplace_back(static_cast<const char*>(text));
        return 0;
    }
};
