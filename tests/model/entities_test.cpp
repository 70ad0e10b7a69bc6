/*
 * Tests entity storage: add_object writes a batch of entities in one transaction and logs the
 * count. get_objects and get_objects_id read them back whole or as id records under an optional
 * type filter, and select_entities returns them as pointers in row order. The point and area
 * builders fill different optional parts, so round trips cover nested records and the property
 * map. Further cases check guid normalisation, rollback on a failing row, the log lines each
 * reader writes, and how undecodable records and NULL columns fail a read.
 */
#include <optional>
#include <string>
#include <vector>

#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>
#include <bond/core/exception.h>
#include <bond/ext/bytes.h>

#include "model_test.h"
#include "tessarin/model/fea/model/entities.h"
#include "tessarin/model/fea/model/objects.h"

using namespace tessarin::model::fea;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

Entity point(int32_t no, const std::string& guid, int32_t type = 0) {
    Entity entity;
    entity.no = no;
    entity.guid = guid;
    entity.type = type;
    StructuralPoint& spt = entity.spt.set();
    spt.position.x = no;
    spt.position.y = 2.5;
    // One default support makes the optional supports list present, so its round trip is compared
    // too.
    spt.supports.set().emplace_back();
    tessarin::Variant label;
    label.value_string.set("support " + std::to_string(no));
    entity.properties["label"] = label;
    return entity;
}

Entity area(int32_t no, const std::string& guid, int32_t type = 2) {
    Entity entity;
    entity.no = no;
    entity.guid = guid;
    entity.type = type;
    entity.sar.set().thickness = 0.35;
    return entity;
}

class Entities : public ModelTest {
protected:
    // Every successful call must leave the reply at its default value.
    void add(std::vector<Entity> entities) {
        CREATE request;
        request.entities = std::move(entities);
        tessarin::GenericReply reply;
        add_object(context, request, reply);
        EXPECT_EQ(reply, tessarin::GenericReply{});
    }

    // An empty optional leaves request.type unset, which reads every type.
    std::vector<Entity> objects(std::optional<int32_t> type) {
        GET_ALL_ENTITIES request;
        if (type) request.type = *type;
        ALL_ENTITIES reply;
        get_objects(context, request, reply);
        return reply.entities;
    }

    std::vector<Entity_ID> ids(std::optional<int32_t> type) {
        GET_ALL_ENTITIES_ID request;
        if (type) request.type = *type;
        ALL_ENTITIES_ID reply;
        get_objects_id(context, request, reply);
        return reply.entities;
    }

    // Reads the guid column directly, so the stored text can be checked apart from the decoded
    // record.
    std::vector<std::string> guid_column() {
        std::vector<std::string> guids;
        project.session << "SELECT guid FROM entity ORDER BY id", into(guids), now;
        return guids;
    }
};

TEST_F(Entities, StoreAndReadBackWhole) {
    add({point(1, "p1", 0), area(12, "a12"), point(2, "p2", 0)});
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": imported 3 objects")});

    auto all = objects(std::nullopt);
    ASSERT_EQ(all.size(), 3u);
    // Comparing whole entities covers position, supports and the label property as well as the key
    // fields.
    EXPECT_EQ(all[0], point(1, "p1", 0));
    EXPECT_EQ(all[1], area(12, "a12"));
    EXPECT_EQ(all[2], point(2, "p2", 0));

    const std::vector<Entity> areas = objects(2);
    EXPECT_EQ(areas, std::vector<Entity>{area(12, "a12")});
}

TEST_F(Entities, GuidsAreStoredNormalInColumnAndRecord) {
    // Cases: the prefix with trailing spaces, the prefix alone, and text without the prefix.
    add({point(1, "guid:128:9e1b7a60-2c1f-4d3a-8f55-3b7a8a1d2c4e  "), point(2, "guid:128:"), point(3, "plain")});
    // The prefix and trailing spaces are removed, the bare prefix leaves an empty guid, and other
    // text is kept.
    EXPECT_EQ(guid_column(), (std::vector<std::string>{"9e1b7a60-2c1f-4d3a-8f55-3b7a8a1d2c4e", "", "plain"}));
    auto all = objects(std::nullopt);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].guid, "9e1b7a60-2c1f-4d3a-8f55-3b7a8a1d2c4e");
    EXPECT_EQ(all[1].guid, "");
    EXPECT_EQ(ids(std::nullopt)[0].guid, "9e1b7a60-2c1f-4d3a-8f55-3b7a8a1d2c4e");
}

TEST_F(Entities, EmptyBatchCommitsAndLogsZero) {
    add({});
    EXPECT_EQ(count_rows("entity"), 0);
    EXPECT_EQ(log.texts(), std::vector<std::string>{id(": imported 0 objects")});
}

TEST_F(Entities, DuplicatesAreBothKept) {
    // No uniqueness is enforced on number or guid: both rows get distinct row ids.
    add({point(5, "same"), point(5, "same")});
    auto stored = ids(std::nullopt);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0].id, stored[1].id);
    EXPECT_EQ(objects(std::nullopt).size(), 2u);
}

TEST_F(Entities, FailingRowRollsBackTheWholeBatch) {
    add({point(1, "kept")});
    // Stands for any failure of the database while the batch is written.
    project.exec("CREATE TRIGGER refuse_99 BEFORE INSERT ON entity WHEN NEW.number = 99 "
                 "BEGIN SELECT RAISE(ABORT, 'number 99 refused'); END");
    log.clear();
    CREATE request;
    request.entities = {point(2, "a"), point(99, "b"), point(3, "c")};
    tessarin::GenericReply reply;
    EXPECT_THROW(add_object(context, request, reply), Poco::Exception);
    // Only the earlier row remains, so the row with number 2 written before the refused one was
    // undone.
    EXPECT_EQ(guid_column(), std::vector<std::string>{"kept"});
    // No import line is logged when the batch fails.
    EXPECT_TRUE(log.texts().empty());
    // The session is usable again: no transaction was left open.
    add({point(4, "after")});
    EXPECT_EQ(count_rows("entity"), 2);
}

TEST_F(Entities, SelectEntitiesLogsItsFilterAndKeepsRowOrder) {
    add({area(3, "a3"), point(1, "p1", 1), area(7, "a7")});
    log.clear();

    // Results are pointers to entities, in row id order: 3 was stored before 7.
    auto areas = select_entities(context, 2);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0]->no, 3);
    EXPECT_EQ(areas[1]->no, 7);
    EXPECT_EQ(select_entities(context, std::nullopt).size(), 3u);
    // A type no row has gives an empty result, not an error.
    EXPECT_TRUE(select_entities(context, 9).empty());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{id("select entities which type=2"), id("select all entities"),
                                                     id("select entities which type=9")}));
}

TEST_F(Entities, GetObjectsLogsEachEntityWithItsSize) {
    add({point(1, "p1"), area(2, "a2")});
    log.clear();
    objects(std::nullopt);
    // One count line, then one line per entity with its index and a size equal to the length of
    // its Bond compact-binary encoding.
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  id("select all entities"), id(": get_objects: # 2"),
                  id(": # 0 -> " + std::to_string(bond::to_compact_binary(point(1, "p1")).size()) + " bytes"),
                  id(": # 1 -> " + std::to_string(bond::to_compact_binary(area(2, "a2")).size()) + " bytes")}));
}

TEST_F(Entities, GetObjectsOfAnAbsentTypeIsEmpty) {
    add({point(1, "p1")});
    log.clear();
    EXPECT_TRUE(objects(5).empty());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{id("select entities which type=5"), id(": get_objects: # 0")}));
}

TEST_F(Entities, UndecodableRecordFailsTheRead) {
    add({point(1, "p1")});
    // A string field header whose length runs past the end of the record.
    project.exec("INSERT INTO entity (number, guid, type, raw) VALUES (2, 'bad', 0, x'6964')");
    // Both readers fail the whole read rather than skip the bad row.
    EXPECT_THROW(select_entities(context, std::nullopt), bond::Exception);
    EXPECT_THROW(objects(std::nullopt), bond::Exception);
    // The other type is still readable.
    project.exec("UPDATE entity SET type = 4 WHERE number = 2");
    // Type 0 is filtered before decoding, so the bad row under type 4 is never decoded.
    EXPECT_EQ(objects(0).size(), 1u);
}

TEST_F(Entities, IdsCarryRowIdNumberGuidAndType) {
    add({point(10, "p10", 0), area(20, "a20", 2)});
    // Deleting row 1 makes the later entity row 3, so ids are row ids, not positions in the
    // result.
    project.exec("DELETE FROM entity WHERE number = 10");
    add({point(30, "guid:128:p30", 0)});
    log.clear();

    auto all = ids(std::nullopt);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, 2);
    EXPECT_EQ(all[0].no, 20);
    EXPECT_EQ(all[0].guid, "a20");
    EXPECT_EQ(all[0].type, 2);
    EXPECT_EQ(all[1].id, 3);
    EXPECT_EQ(all[1].no, 30);
    // The guid prefix is removed here too.
    EXPECT_EQ(all[1].guid, "p30");

    auto points = ids(0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].no, 30);
    // These log lines carry no id prefix.
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"entities id returned 2 records", "entities id returned 1 records"}));
}

// Only guid and type are set, so number is NULL.
TEST_F(Entities, IdsFailOnANullColumn) {
    project.exec("INSERT INTO entity (guid, type) VALUES ('no number', 0)");
    try {
        ids(std::nullopt);
        FAIL() << "a NULL number was read into a value";
    } catch (const Poco::InvalidAccessException& e) {
        EXPECT_EQ(e.message(), "Can not convert empty value.");
    }
}

}  // namespace
