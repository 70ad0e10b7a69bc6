/*
 * Drives the calculation-log, access-info and client-log service calls against a temporary project
 * and checks what reaches the database and the captured log. The DB log tests add a run with a
 * fixed or a current time and read it back through get_db_log. The access info tests check the
 * rows, the joined view that the call creates, and which inserts a failure rolls back. A failure
 * among the records undoes them all and nothing is logged. A failure among the titles undoes only
 * the titles and keeps the record log line.
 */
#include <ctime>
#include <string>
#include <vector>

#include <Poco/Exception.h>

#include "db_log_at.h"
#include "model_test.h"
#include "tessarin/model/fea/model/access_infos.h"
#include "tessarin/model/fea/model/client_log.h"
#include "tessarin/model/fea/model/db_log.h"
#include "utc_time.h"

using namespace tessarin::model::fea;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

// Every field is fixed except the remark, which tells the entries apart; the backslashes in source
// must come back unchanged.
AddDBLog run(const std::string& remark) {
    AddDBLog request;
    request.impact = "full";
    request.lc_0 = 1;
    request.node_0 = 100;
    request.beam_0 = 200;
    request.quad_0 = 300;
    request.source = "C:\\runs\\bridge.dat";
    request.model_version = "7.1";
    request.remark = remark;
    return request;
}

class CalculationLogs : public ModelTest {
protected:
    std::vector<DBLog> entries() {
        DBLogReply reply;
        get_db_log(context, GetDBLog{}, reply);
        return reply.log_entries;
    }
};

TEST_F(CalculationLogs, RunIsStampedWithTheUtcDateAndReadBack) {
    add_db_log_at(context, run("first run"), utc_time(2024, 1, 2, 13, 5, 9));
    std::string source;
    // The source column is read with plain SQL rather than through the DBLog reply.
    project.session << "SELECT source FROM db_log", into(source), now;
    EXPECT_EQ(source, "C:\\runs\\bridge.dat");

    auto stored = entries();
    ASSERT_EQ(stored.size(), 1u);
    DBLog expected;
    expected.yyyy = 2024;
    expected.mm = 1;
    expected.dd = 2;
    // 13:05:09 UTC gives 13*3600 + 5*60 + 9 = 47109 seconds after midnight.
    expected.sec = 47109;
    expected.impact = "full";
    expected.lc_0 = 1;
    expected.node_0 = 100;
    expected.beam_0 = 200;
    expected.quad_0 = 300;
    expected.remark = "first run";
    EXPECT_EQ(stored[0], expected);
    // Only the read produced a log line, so adding the entry wrote none here.
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": get_db_log")});
}

// The exact stamp is unknown, so only bounds are checked: a year no earlier than the year at
// start, and seconds within one day.
TEST_F(CalculationLogs, RunWithTheCurrentTime) {
    const std::time_t before = std::time(nullptr);
    tessarin::GenericReply reply;
    add_db_log(context, run("now"), reply);
    EXPECT_EQ(reply, tessarin::GenericReply{});
    auto stored = entries();
    ASSERT_EQ(stored.size(), 1u);
    std::tm utc{};
    gmtime_r(&before, &utc);
    EXPECT_GE(stored[0].yyyy, utc.tm_year + 1900);
    EXPECT_GE(stored[0].sec, 0);
    EXPECT_LT(stored[0].sec, 86400);
}

TEST_F(CalculationLogs, EmptyTableGivesAnEmptyList) {
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": get_db_log")});
}

TEST_F(CalculationLogs, NullColumnFailsTheRead) {
    // Only remark is set, so the date columns stay NULL.
    project.exec("INSERT INTO db_log (remark) VALUES ('no date')");
    try {
        entries();
        // The read throws instead of yielding zeros for the NULL date.
        FAIL() << "a NULL date was read into a value";
    } catch (const Poco::InvalidAccessException& e) {
        EXPECT_EQ(e.message(), "Can not convert empty value.");
    }
}

AccessInfo access(int32_t id, const std::string& program, int32_t errors) {
    AccessInfo info;
    info.id = id;
    info.vers = 3;
    info.nerr = errors;
    info.nwarn = 1;
    info.prg = program;
    info.relvers = 2;
    return info;
}

AccessTitle title(int32_t info_id, const std::string& head) {
    AccessTitle t;
    t.info_id = info_id;
    t.head = head;
    return t;
}

class AccessInfos : public ModelTest {
protected:
    void add(std::vector<AccessInfo> infos, std::vector<AccessTitle> titles) {
        AddAccessInfosRequest request;
        request.access_infos = std::move(infos);
        request.access_titles = std::move(titles);
        tessarin::GenericReply reply;
        add_access_infos(context, request, reply);
        EXPECT_EQ(reply, tessarin::GenericReply{});
    }

    // Joins each view row into one string; ifnull shows "-" for a record with no title, and the
    // ordering makes the list deterministic.
    std::vector<std::string> view_rows() {
        std::vector<std::string> rows;
        project.session << "SELECT prg || ',' || nerr || ',' || nwarn || ',' || ifnull(head, '-') FROM "
                           "access_infos_demo ORDER BY prg, head",
            into(rows), now;
        return rows;
    }
};

TEST_F(AccessInfos, StoresRecordsAndTitlesAndMakesTheView) {
    add({access(1, "mesher", 0), access(2, "solver", 2)}, {title(2, "Bridge"), title(2, "Bridge, variant")});
    EXPECT_EQ(log.texts(), (std::vector<std::string>{id(": imported 2 access_info"), id(": imported 2 access_title")}));
    // The mesher record has no title, so it shows "-". Record 2 has two titles, so the left join
    // gives it two rows.
    EXPECT_EQ(view_rows(), (std::vector<std::string>{"mesher,0,1,-", "solver,2,1,Bridge", "solver,2,1,Bridge, variant"}));
}

TEST_F(AccessInfos, EmptyListsStillMakeTheViewOnce) {
    add({}, {});
    EXPECT_EQ(log.texts(), (std::vector<std::string>{id(": imported 0 access_info"), id(": imported 0 access_title")}));
    EXPECT_EQ(count_rows("access_infos_demo"), 0);
    record_statements();
    add({}, {});
    // On a repeated call the view statement still runs just before COMMIT; IF NOT EXISTS keeps it
    // from failing.
    EXPECT_EQ(statements.back(), "COMMIT");
    EXPECT_EQ(statements.at(statements.size() - 2),
              "CREATE VIEW IF NOT EXISTS access_infos_demo AS SELECT prg,nerr,nwarn,access_title.head FROM "
              "access_info LEFT JOIN access_title ON access_info.id = access_title.info_id");
}

TEST_F(AccessInfos, TakenIdRollsBackTheRecordsAndStoresNoTitle) {
    add({access(1, "mesher", 0)}, {});
    log.clear();
    AddAccessInfosRequest request;
    request.access_infos = {access(2, "solver", 0), access(1, "again", 0)};
    request.access_titles = {title(2, "never")};
    tessarin::GenericReply reply;
    EXPECT_THROW(add_access_infos(context, request, reply), Poco::Exception);
    // The duplicate id 1 also undoes the new record 2, so one row remains and no title was stored.
    EXPECT_EQ(count_rows("access_info"), 1);
    EXPECT_EQ(count_rows("access_title"), 0);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(AccessInfos, TitleOfAMissingRecordRollsBackTheTitlesOnly) {
    AddAccessInfosRequest request;
    request.access_infos = {access(1, "mesher", 0)};
    request.access_titles = {title(1, "kept out too"), title(9, "no such record")};
    tessarin::GenericReply reply;
    EXPECT_THROW(add_access_infos(context, request, reply), Poco::Exception);
    // The record was committed and logged before the title for the missing record 9 failed, and
    // that failure also undid the title of record 1.
    EXPECT_EQ(count_rows("access_info"), 1);
    EXPECT_EQ(count_rows("access_title"), 0);
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": imported 1 access_info")});
}

TEST(ClientLog, WritesTheLevelAsANumberAtSeverityZero) {
    tessarin::test::TempProject project;
    qor::log::capture log;
    struct Case {
        int32_t level;
        std::string text;
        std::string line;
    } cases[] = {
        {L_INFO, "started", ": 0: started"},
        {L_WARNING, "slow", ": 1: slow"},
        {L_ERROR, "", ": 2: "},
        {-3, "odd: level", ": -3: odd: level"},
    };
    // The log is cleared per case, so each check sees that case's line alone. An out-of-range
    // level such as -3 is still printed as its number, and empty text leaves the trailing ": ".
    for (const Case& c : cases) {
        LogEntry entry;
        entry.level = static_cast<LogLevel>(c.level);
        entry.text = c.text;
        tessarin::GenericReply reply;
        log.clear();
        tessarin::model::fea::log(project.context(), entry, reply);
        EXPECT_EQ(log.lines(), (std::vector<qor::log::captured_line>{{qor::log::info, project.instance_id + c.line}}));
    }
}

}  // namespace
