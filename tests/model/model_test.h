// A fresh project per test, the context the operations take, and the lines
// the operations log.
#pragma once

#include <cstdint>
#include <string>

#include <Poco/Data/Session.h>
#include <gtest/gtest.h>
#include <qor/log/capture.h>

#include "temp_project.h"

class ModelTest : public ::testing::Test {
protected:
    std::int64_t count_rows(const std::string& table) {
        Poco::Int64 n = -1;
        project.session << "SELECT COUNT(*) FROM " + table, Poco::Data::Keywords::into(n), Poco::Data::Keywords::now;
        return n;
    }

    // The id every operation's log lines begin with.
    std::string id(const std::string& text) const { return project.id + text; }

    tessarin::test::TempProject project;
    tessarin::model::fea::ProjectContext context = project.context();
    qor::log::capture log;
};
