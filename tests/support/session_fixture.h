#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <Poco/Data/Session.h>
#include <Poco/Types.h>
#include <gtest/gtest.h>

// A project session on a fresh file in a temporary folder, with the helpers
// the database tests share.
class SessionTest : public ::testing::Test {
protected:
    SessionTest();
    ~SessionTest() override;

    void exec(const std::string& sql);
    Poco::Int64 count_rows(const std::string& table);
    bool in_transaction();
    // Object names of the given sqlite_master type, sorted.
    std::vector<std::string> names_of(const std::string& type);
    std::string stored_sql(const std::string& name);

    // Records the text of every statement the connection runs from now on.
    void record_statements();
    std::vector<std::string> recorded;

    std::filesystem::path dir;
    std::string file;
    Poco::Data::Session session;
};
