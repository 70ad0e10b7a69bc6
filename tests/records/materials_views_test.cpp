/*
 * Tests the keyed record operations for materials and views against a temp project. create assigns
 * a row id, and a uid when none is given; list decodes each row's stored record into a Batch;
 * update rewrites the row found by id; delete removes a row by id or uid. The fixture wraps each
 * operation so a test gets back the reference or the listed items, and column reads one value
 * straight from SQL to check how record fields land in table columns. The get operations are
 * expected to throw as not implemented.
 */
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <Poco/Data/LOB.h>
#include <Poco/Nullable.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "qor/log/capture.h"
#include "temp_project.h"
#include "tessarin/model/fea/records/materials.h"
#include "tessarin/model/fea/records/views.h"
#include "stored_record.h"

namespace tessarin::model::fea {
namespace {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

// With the default empty uid, create has to generate one, while a test that passes a uid controls
// it exactly.
Material steel(const std::string& uid = "") {
    Material m;
    m.name = "S355";
    m.fam = kSteel;
    m.matcl = 3;
    m.matno = 7;
    m.emod = 210000.0;
    m.gmod = 81000.0;
    m.gamma = 78.5;
    m.extprops.values["fy"] = 355.0;
    m.uid = uid;
    return m;
}

View front(const std::string& uid = "") {
    View v;
    v.uid = uid;
    v.name = "front";
    v.camera.kind = kIsometric;
    v.camera.position.x = 4.0;
    return v;
}

class KeyedRecords : public ::testing::Test {
protected:
    MaterialRef create(Material m) {
        MaterialRef ref;
        create_material(project.context(), std::move(m), ref);
        return ref;
    }

    ViewRef create(View v) {
        ViewRef ref;
        create_view(project.context(), std::move(v), ref);
        return ref;
    }

    std::vector<Material> materials() {
        Batch<Material> batch;
        list_materials(project.context(), ListMaterials{}, batch);
        return batch.items;
    }

    std::vector<View> views() {
        Batch<View> batch;
        list_views(project.context(), ListViews{}, batch);
        return batch.items;
    }

    // The value starts default-initialised and is filled from the first row of the result.
    template <typename T>
    T column(const std::string& sql) {
        T value{};
        project.session << sql, into(value), now;
        return value;
    }

    test::TempProject project;
};

MATCHER(IsVersion4Uid, "a random uid in lower-case 8-4-4-4-12 form") {
    // The third group starts with 4 and the fourth with 8, 9, a or b; only lower-case hex digits
    // are accepted.
    static const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(arg, form);
}

TEST_F(KeyedRecords, MaterialWithoutUidGetsANewOneAndIsListedWithItsRow) {
    const MaterialRef first = create(steel());
    const MaterialRef second = create(steel());

    // Ids follow the order of creation, and each create without a uid draws a different uid.
    EXPECT_EQ(first.id.value(), 1);
    EXPECT_EQ(second.id.value(), 2);
    EXPECT_THAT(first.uid.value(), IsVersion4Uid());
    EXPECT_NE(first.uid.value(), second.uid.value());

    qor::log::capture log;
    const auto listed = materials();
    ASSERT_EQ(listed.size(), 2u);
    Material expected = steel(first.uid.value());
    expected.id = 1;
    // The listed record equals the one sent, with the generated uid and the row id filled in.
    EXPECT_EQ(listed[0], expected);
    EXPECT_EQ(listed[1].uid, second.uid.value());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"list_t_impl: tbl_id=material"});
}

TEST_F(KeyedRecords, MaterialColumnsMirrorTheRecord) {
    Material with_mue = steel("given");
    with_mue.mue = 0.3;
    create(with_mue);
    create(steel("without"));

    // matno lands in number, fam in family and matcl in class. An unset mue is stored as NULL.
    EXPECT_EQ(column<std::string>("SELECT uid FROM material WHERE id = 1"), "given");
    EXPECT_EQ(column<int>("SELECT number FROM material WHERE id = 1"), 7);
    EXPECT_EQ(column<int>("SELECT family FROM material WHERE id = 1"), 2);
    EXPECT_EQ(column<int>("SELECT class FROM material WHERE id = 1"), 3);
    EXPECT_EQ(column<Poco::Nullable<double>>("SELECT mue FROM material WHERE id = 1"), 0.3);
    EXPECT_TRUE(column<Poco::Nullable<double>>("SELECT mue FROM material WHERE id = 2").isNull());
}

TEST_F(KeyedRecords, DuplicateUidIsRefusedAndLeavesOneRow) {
    create(steel("same"));
    // A second create with the same uid throws and leaves only the first row.
    EXPECT_ANY_THROW(create(steel("same")));
    EXPECT_EQ(column<int>("SELECT COUNT(*) FROM material"), 1);
    // The failed create left no transaction behind.
    EXPECT_NO_THROW(create(steel("other")));
}

TEST_F(KeyedRecords, UpdateReplacesTheRecordButKeepsNumberAndUidColumns) {
    const MaterialRef ref = create(steel("kept"));
    Material changed = steel("sent");
    changed.id = ref.id.value();
    changed.matno = 99;
    changed.name = "S235";
    changed.mue = 0.25;
    GenericReply reply;
    update_material(project.context(), changed, reply);

    // The number and uid columns keep the values from create (7 and "kept"), while name and mue
    // take the new values.
    EXPECT_EQ(column<int>("SELECT number FROM material"), 7);
    EXPECT_EQ(column<std::string>("SELECT name FROM material"), "S235");
    EXPECT_EQ(column<double>("SELECT mue FROM material"), 0.25);
    const auto listed = materials();
    ASSERT_EQ(listed.size(), 1u);
    // The listing decodes the stored record, so matno reads 99 even though the number column still
    // holds 7.
    EXPECT_EQ(listed[0].matno, 99);    // the record as sent...
    EXPECT_EQ(listed[0].uid, "kept");  // ...with the row's uid

    Material unknown = steel();
    // An id with no row is not an error and changes nothing.
    unknown.id = 42;
    EXPECT_NO_THROW(update_material(project.context(), unknown, reply));
    EXPECT_EQ(column<std::string>("SELECT name FROM material"), "S235");
}

TEST_F(KeyedRecords, ViewWithoutUidIsListedWithTheGeneratedOne) {
    const ViewRef ref = create(front());
    EXPECT_EQ(ref.id.value(), 1);
    EXPECT_THAT(ref.uid.value(), IsVersion4Uid());

    // The stored record was taken before the uid was made.
    auto raw = column<Poco::Data::BLOB>("SELECT raw FROM view");
    // from_raw decodes the stored BLOB, whose uid is still empty; the listing below supplies the
    // uid from the row's column.
    EXPECT_EQ(from_raw<View>(raw).uid, "");

    View expected = front(ref.uid.value());
    expected.id = 1;
    EXPECT_EQ(views(), std::vector<View>{expected});
}

TEST_F(KeyedRecords, UpdateViewKeepsTheUidColumn) {
    const ViewRef ref = create(front("v"));
    View changed = front("other");
    changed.id = ref.id.value();
    changed.name = "back";
    GenericReply reply;
    update_view(project.context(), changed, reply);

    const auto listed = views();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "back");
    EXPECT_EQ(listed[0].uid, "v");
}

TEST_F(KeyedRecords, DeleteByReference) {
    struct Case {
        const char* what;
        bond::maybe<int32_t> id;
        bond::maybe<std::string> uid;
        std::vector<std::string> left;  // uids
    };
    // Each case uses a fresh project, so ids 1, 2 and 3 belong to a, b and c. When both id and uid
    // are given, id 1 removes a and the uid c is ignored. An unknown id deletes nothing and does
    // not throw.
    const Case cases[] = {
        {"by id", 2, {}, {"a", "c"}},
        {"by uid", {}, std::string("c"), {"a", "b"}},
        {"id wins over uid", 1, std::string("c"), {"b", "c"}},
        {"unknown id", 9, {}, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempProject fresh;
        for (const char* uid : {"a", "b", "c"}) {
            ViewRef ignored;
            create_view(fresh.context(), front(uid), ignored);
            MaterialRef also_ignored;
            create_material(fresh.context(), steel(uid), also_ignored);
        }
        GenericReply reply;
        delete_view(fresh.context(), ViewRef{c.id, c.uid}, reply);
        delete_material(fresh.context(), MaterialRef{c.id, c.uid}, reply);

        for (const char* table : {"view", "material"}) {
            std::vector<std::string> left;
            fresh.session << std::string("SELECT uid FROM ") + table + " ORDER BY id", into(left), now;
            EXPECT_EQ(left, c.left) << table;
        }
    }
}

TEST_F(KeyedRecords, DeleteWithoutIdOrUidFailsAndDeletesNothing) {
    create(front("v"));
    create(steel("m"));
    GenericReply reply;
    try {
        // A reference with neither id nor uid throws before anything is deleted.
        delete_view(project.context(), ViewRef{}, reply);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "id or uid required");
    }
    EXPECT_THROW(delete_material(project.context(), MaterialRef{}, reply), std::runtime_error);
    EXPECT_EQ(views().size(), 1u);
    EXPECT_EQ(materials().size(), 1u);
    // Creating still works afterwards, so the failed deletes left no transaction open.
    EXPECT_NO_THROW(create(steel("after")));
}

TEST_F(KeyedRecords, ListingAppendsAndLogsEvenWhenEmpty) {
    qor::log::capture log;
    Batch<View> batch;
    batch.items.push_back(front("already there"));
    // The listing appends to what the batch already holds; with an empty table it adds nothing but
    // still logs the table.
    list_views(project.context(), ListViews{}, batch);
    EXPECT_EQ(batch.items.size(), 1u);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"list_t_impl: tbl_id=view"});
}

TEST_F(KeyedRecords, AnUndecodableRecordEndsTheListingAfterTheGoodOnes) {
    create(steel("good"));
    // This row's raw bytes do not decode as a Material. Rows are read in id order, so the good row
    // is already in the batch and the row created after the bad one is never reached.
    project.exec("INSERT INTO material (uid, raw) VALUES ('bad', X'0B')");
    create(steel("later"));

    Batch<Material> batch;
    EXPECT_ANY_THROW(list_materials(project.context(), ListMaterials{}, batch));
    ASSERT_EQ(batch.items.size(), 1u);
    EXPECT_EQ(batch.items[0].uid, "good");
}

TEST_F(KeyedRecords, GetOperationsAreNotImplemented) {
    // Each lambda calls one get operation with a reference to id 1; all four must throw the same
    // message.
    const std::function<void()> calls[] = {
        [&] {
            Material m;
            get_material(project.context(), MaterialRef{1, {}}, m);
        },
        [&] {
            OptionalValue<Material> m;
            try_get_material(project.context(), MaterialRef{1, {}}, m);
        },
        [&] {
            View v;
            get_view(project.context(), ViewRef{1, {}}, v);
        },
        [&] {
            OptionalValue<View> v;
            try_get_view(project.context(), ViewRef{1, {}}, v);
        },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "not implemented");
        }
    }
}

}  // namespace
}  // namespace tessarin::model::fea
