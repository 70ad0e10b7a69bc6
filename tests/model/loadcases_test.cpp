/*
 * Tests loadcase storage: add_loadcases writes a batch tied to one calculation run and one design
 * case, and get_loadcases lists them. get_loadcases_ext lists them with a title that names the
 * source file when the loadcase number differs from its id. The fixture adds two calculation runs
 * and two more design cases, so references can be valid or missing. Cases check the stored design
 * case, empty and refused batches, the extended titles and filters, and NULL columns.
 */
#include <string>
#include <vector>

#include <Poco/Exception.h>

#include "model_test.h"
#include "tessarin/model/fea/model/loadcases.h"

using namespace tessarin::model::fea;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

LoadcaseInfo loadcase(int32_t id, const std::string& title, int32_t number) {
    LoadcaseInfo l;
    l.id = id;
    l.title = title;
    l.number = number;
    return l;
}

class Loadcases : public ModelTest {
protected:
    Loadcases() {
        // Two calculation runs and a third design case to refer to.
        project.exec("INSERT INTO db_log (yyyy, mm, dd, sec, impact, lc_min, node_min, beam_min, quad_min, source, "
                     "remark) VALUES (2024, 1, 2, 0, 'full', 1, 1, 1, 1, 'C:\\runs\\bridge.dat', '')");
        project.exec("INSERT INTO db_log (yyyy, mm, dd, sec, impact, lc_min, node_min, beam_min, quad_min, source, "
                     "remark) VALUES (2024, 1, 3, 0, 'full', 1, 1, 1, 1, '//server/share/tower.v2.dat', '')");
        project.exec("INSERT INTO designcase_info (name, creator, date) VALUES ('two', 'c', 'd'), ('three', 'c', 'd')");
    }

    // src refers to a db_log row and dc to a design case.
    void add(std::vector<LoadcaseInfo> loadcases, int32_t src, int32_t dc) {
        AddLoadcasesRequest request;
        request.loadcases = std::move(loadcases);
        request.src = src;
        request.dc = dc;
        tessarin::GenericReply reply;
        add_loadcases(context, request, reply);
        EXPECT_EQ(reply, tessarin::GenericReply{});
    }

    std::vector<LoadcaseExtInfo> ext(int32_t id) {
        GetLoadcaseExtInfoRequest request;
        request.id = id;
        LoadcaseExtInfoReply reply;
        get_loadcases_ext(context, request, reply);
        return reply.loadcases;
    }

    std::vector<int32_t> design_cases_stored() {
        std::vector<int32_t> dcs;
        project.session << "SELECT dc FROM loadcase_info ORDER BY id", into(dcs), now;
        return dcs;
    }
};

LoadcaseExtInfo ext_info(int32_t number, int32_t id, const std::string& title) {
    LoadcaseExtInfo e;
    e.number = number;
    e.id = id;
    e.title = title;
    return e;
}

TEST_F(Loadcases, StoreAndListWithTheirDesignCase) {
    add({loadcase(1, "dead", 1), loadcase(2, "live", 5)}, 1, 0);
    add({loadcase(3, "wind", 3)}, 2, 3);
    // Design case 0 was stored as 1, the default design case; 3 was kept.
    EXPECT_EQ(design_cases_stored(), (std::vector<int32_t>{1, 1, 3}));

    LoadcaseInfoReply reply;
    get_loadcases(context, GetLoadcaseInfoRequest{}, reply);
    EXPECT_EQ(reply.loadcases,
              (std::vector<LoadcaseInfo>{loadcase(1, "dead", 1), loadcase(2, "live", 5), loadcase(3, "wind", 3)}));
    EXPECT_EQ(log.texts(), std::vector<std::string>{"loadcase info returned 3 records"});
}

TEST_F(Loadcases, EmptyListChangesNothing) {
    record_statements();
    add({}, 99, 99);
    // An empty batch opens a transaction and rolls it back without one insert, so even src and dc
    // 99 pass.
    EXPECT_EQ(statements, (std::vector<std::string>{"BEGIN DEFERRED", "ROLLBACK"}));
    EXPECT_EQ(count_rows("loadcase_info"), 0);
}

TEST_F(Loadcases, RefusedBatchStoresNothing) {
    add({loadcase(1, "dead", 1)}, 1, 0);
    // Each case refuses the batch: a src or dc no row has, an id already stored, or an id given
    // twice; the first loadcase is valid each time.
    struct Case {
        const char* what;
        std::vector<LoadcaseInfo> loadcases;
        int32_t src;
        int32_t dc;
    } cases[] = {
        {"missing calculation run", {loadcase(2, "a", 2), loadcase(3, "b", 3)}, 7, 0},
        {"missing design case", {loadcase(2, "a", 2), loadcase(3, "b", 3)}, 1, 9},
        {"id already stored", {loadcase(2, "a", 2), loadcase(1, "b", 3)}, 1, 0},
        {"id twice in the batch", {loadcase(2, "a", 2), loadcase(2, "b", 3)}, 1, 0},
    };
    for (const Case& c : cases) {
        AddLoadcasesRequest request;
        request.loadcases = c.loadcases;
        request.src = c.src;
        request.dc = c.dc;
        tessarin::GenericReply reply;
        EXPECT_THROW(add_loadcases(context, request, reply), Poco::Exception) << c.what;
        // The count staying at 1 shows the valid first loadcase of each batch was not kept either.
        EXPECT_EQ(count_rows("loadcase_info"), 1) << c.what;
    }
}

TEST_F(Loadcases, ExtendedTitleNamesTheSourceFileWhenNumberAndIdDiffer) {
    add({loadcase(1, "dead", 1), loadcase(7, "live", 2)}, 1, 0);
    add({loadcase(8, "wind", 3)}, 2, 0);
    log.clear();
    // Number 1 and id 1 match, so no suffix; id 7 with number 2 gets the stem of run 1's path,
    // bridge; id 8 with number 3 gets tower.v2, losing only the last extension and the directories
    // of a forward-slash path.
    EXPECT_EQ(ext(0), (std::vector<LoadcaseExtInfo>{ext_info(1, 1, "dead"), ext_info(2, 7, "live (bridge)"),
                                                    ext_info(3, 8, "wind (tower.v2)")}));
    // A negative id lists every loadcase like 0; a positive id selects that loadcase id, and 5
    // matches none.
    EXPECT_EQ(ext(-4).size(), 3u);
    EXPECT_EQ(ext(7), std::vector<LoadcaseExtInfo>{ext_info(2, 7, "live (bridge)")});
    EXPECT_TRUE(ext(5).empty());
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"loadcase extended info returned 3 records",
                                        "loadcase extended info returned 3 records",
                                        "loadcase extended info returned 1 records",
                                        "loadcase extended info returned 0 records"}));
}

TEST_F(Loadcases, NullColumnFailsTheReads) {
    // title is not set, so the row holds NULL there.
    project.exec("INSERT INTO loadcase_info (id, lcnum, dc, src) VALUES (1, 1, 1, 1)");
    LoadcaseInfoReply reply;
    try {
        get_loadcases(context, GetLoadcaseInfoRequest{}, reply);
        FAIL() << "a NULL title was read into a value";
    } catch (const Poco::InvalidAccessException& e) {
        EXPECT_EQ(e.message(), "Can not convert empty value.");
    }
    // The extended read fails on the same NULL.
    EXPECT_THROW(ext(0), Poco::InvalidAccessException);
}

}  // namespace
