/*
 * Rebuilds a project database's whole schema inside one transaction: every known table is dropped,
 * then four groups of tables are created through SchemaBuilder and one version row is inserted.
 * The groups run in an order that creates each table named by a foreign key before any table that
 * names it. If any statement throws, the guard's destructor rolls everything back, so a failure
 * leaves the previous schema and data as they were.
 */
#include "tessarin/model/fea/storage/schema_recreation.h"

#include <string>

#include "tessarin/model/fea/storage/schema_builder.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;

// Every table the schema creates; the order puts each table named by a foreign key before any that
// names it, such as db_log and designcase_info before loadcase_info and access_info before
// access_title. The 17 in the type must equal the number of names: with fewer, the trailing
// entries are null pointers, which the drop loop cannot turn into a string.
const std::array<const char*, 17> project_tables = {
    "db_info",       "db_log",      "designcase_info", "material",    "cross_section", "entity",
    "node",          "beam",        "quad",            "loadcase_info", "node_result", "beam_result",
    "view",          "flow",        "access_info",     "access_title",  "beam_reinf_result",
};

namespace {

// Dependants first, so that no drop trips over a foreign key that still
// points at the table.
void drop_all_tables(Poco::Data::Session& session) {
    // Reverse of the list, so beam_reinf_result goes first and db_info last.
    for (auto table = project_tables.rbegin(); table != project_tables.rend(); ++table) {
        session << "DROP TABLE IF EXISTS " + std::string(*table) + ";", now;
    }
}

void create_version_table(Poco::Data::Session& session) {
    // Its own builder, so its create() drops and creates db_info alone, and the insert below runs
    // against the fresh empty table.
    SchemaBuilder()
        .table("db_info")
        .column("vendor", "TEXT")
        .column("product", "TEXT")
        .column("major_version", "INT")
        .column("minor_version", "INT")
        .column("revision", "INT")
        .create(session);
    // Exactly one row, written in the same transaction as the tables, so the row and the schema
    // are committed or rolled back together.
    session << "INSERT INTO db_info (vendor, product, major_version, minor_version, revision) "
               "VALUES ('Tessarin AG', 'FEA Model Database', 0, 0, 11)",
        now;
}

void create_case_tables(Poco::Data::Session& session) {
    // db_log and designcase_info come before the model tables because loadcase_info, created
    // later, refers to both through its src and dc columns.
    SchemaBuilder()
        .table("db_log")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("yyyy", "INTEGER")
        .column("mm", "INTEGER")
        .column("dd", "INTEGER")
        .column("sec", "INTEGER")
        .column("impact", "TEXT")
        .column("lc_min", "INTEGER")
        .column("node_min", "INTEGER")
        .column("beam_min", "INTEGER")
        .column("quad_min", "INTEGER")
        .column("source", "TEXT")
        .column("remark", "TEXT")
        .table("designcase_info")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("name", "TEXT")
        .column("creator", "TEXT")
        .column("date", "TEXT")
        .create(session);
}

void add_model_tables(SchemaBuilder& builder) {
    // Only appends to the caller's builder; nothing reaches the database until create_model_tables
    // calls create(). entity is defined here, ahead of the result tables, because beam_result
    // refers to entity(id).
    builder.table("material")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("uid", "TEXT UNIQUE")
        .column("number", "INTEGER")
        .column("name", "TEXT")
        .column("family", "INTEGER")
        .column("class", "INTEGER")
        .column("emod", "DOUBLE")
        .column("gmod", "DOUBLE")
        .column("kmod", "DOUBLE")
        .column("mue", "DOUBLE NULL")
        .column("gamma", "DOUBLE")
        .column("rho", "DOUBLE")
        .column("alpha", "DOUBLE")
        .column("raw", "BLOB")
        .table("cross_section")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("number", "INTEGER")
        .column("guid", "TEXT UNIQUE")
        .column("name", "TEXT")
        .column("type", "TEXT")
        .column("area", "DOUBLE")
        .column("zs", "DOUBLE")
        .column("ys", "DOUBLE")
        .column("iy", "DOUBLE")
        .column("iz", "DOUBLE")
        .column("iyz", "DOUBLE")
        .column("it", "DOUBLE")
        .column("raw", "BLOB")
        .table("entity")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("number", "INTEGER")
        .column("guid", "TEXT")
        .column("type", "INTEGER NOT NULL")
        .column("raw", "BLOB")
        .table("node")
        .column("number", "INTEGER PRIMARY KEY")
        .column("x", "DOUBLE")
        .column("y", "DOUBLE")
        .column("z", "DOUBLE")
        .column("raw", "BLOB")
        .table("beam")
        .column("number", "INTEGER PRIMARY KEY")
        .column("node0", "INTEGER")
        .column("node1", "INTEGER")
        .column("line", "INTEGER")
        .column("raw", "BLOB")
        .column("local_z_x", "DOUBLE")
        .column("local_z_y", "DOUBLE")
        .column("local_z_z", "DOUBLE")
        .table("quad")
        .column("number", "INTEGER PRIMARY KEY")
        .column("node0", "INTEGER")
        .column("node1", "INTEGER")
        .column("node2", "INTEGER")
        .column("node3", "INTEGER")
        .column("area", "INTEGER")
        .column("raw", "BLOB");
}

void add_result_tables(SchemaBuilder& builder) {
    // Foreign keys are given as constraint text, which create_statement appends after the columns;
    // loadcase_info comes first because node_result and beam_result refer to loadcase_info(id),
    // and their clauses declare cascades from a load case to its results.
    builder.table("loadcase_info")
        .column("id", "INTEGER PRIMARY KEY")
        .column("title", "TEXT")
        .column("lcnum", "INTEGER")
        .column("dc", "INTEGER")
        .column("src", "INTEGER NOT NULL")
        .constraint("FOREIGN KEY (src) REFERENCES db_log(id) ON UPDATE CASCADE ON DELETE CASCADE,"
                    "                   "
                    "FOREIGN KEY (dc) REFERENCES designcase_info(id) ON UPDATE CASCADE ON DELETE CASCADE")
        .table("node_result")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("element", "INTEGER NOT NULL")
        .column("lc", "INTEGER NOT NULL")
        .column("ux", "DOUBLE")
        .column("uy", "DOUBLE")
        .column("uz", "DOUBLE")
        .column("urx", "DOUBLE")
        .column("ury", "DOUBLE")
        .column("urz", "DOUBLE")
        .column("urb", "DOUBLE")
        .column("px", "DOUBLE NULL")
        .column("py", "DOUBLE NULL")
        .column("pz", "DOUBLE NULL")
        .column("mx", "DOUBLE NULL")
        .column("my", "DOUBLE NULL")
        .column("mz", "DOUBLE NULL")
        .column("mb", "DOUBLE NULL")
        .constraint("FOREIGN KEY (lc) REFERENCES loadcase_info(id) ON UPDATE CASCADE ON DELETE CASCADE")
        .table("beam_result")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("element", "INTEGER")
        .column("lc", "INTEGER NOT NULL")
        .column("entity_id", "INTEGER NULL")
        .column("x", "DOUBLE")
        .column("s", "DOUBLE NULL")
        .column("n", "DOUBLE")
        .column("vy", "DOUBLE")
        .column("vz", "DOUBLE")
        .column("mt", "DOUBLE")
        .column("my", "DOUBLE")
        .column("mz", "DOUBLE")
        .column("mb", "DOUBLE")
        .column("mt2", "DOUBLE NULL")
        .column("ux", "DOUBLE NULL")
        .column("uy", "DOUBLE NULL")
        .column("uz", "DOUBLE NULL")
        .column("phix", "DOUBLE NULL")
        .column("phiy", "DOUBLE NULL")
        .column("phiz", "DOUBLE NULL")
        .column("phiw", "DOUBLE NULL")
        .column("mt3", "DOUBLE NULL")
        .column("pa", "DOUBLE NULL")
        .column("pt", "DOUBLE NULL")
        .column("pty", "DOUBLE NULL")
        .column("ptz", "DOUBLE NULL")
        .column("raw", "BLOB")
        .constraint("FOREIGN KEY (lc) REFERENCES loadcase_info(id) ON UPDATE CASCADE ON DELETE CASCADE, "
                    "FOREIGN KEY (entity_id) REFERENCES entity(id)");
}

void add_keyed_record_tables(SchemaBuilder& builder) {
    // access_title gets its foreign key through a ColumnReference instead of constraint text, and
    // it follows access_info, the table it names.
    builder.table("view")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("uid", "TEXT UNIQUE")
        .column("raw", "BLOB")
        .column("name", "TEXT")
        .table("flow")
        .column("id", "TEXT PRIMARY KEY")
        .column("display_name", "TEXT")
        .column("raw", "BLOB")
        .table("access_info")
        .column("id", "INTEGER PRIMARY KEY")
        .column("vers", "INTEGER")
        .column("nerr", "INTEGER")
        .column("nwarn", "INTEGER")
        .column("prg", "TEXT")
        .column("relvers", "INTEGER")
        .table("access_title")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("info_id", "INTEGER NOT NULL", ColumnReference{"access_info", "id"})
        .column("head", "TEXT");
}

void create_model_tables(Poco::Data::Session& session) {
    // One builder for the three groups, so its create() drops them all, last declared first, and
    // then creates them in the order the helpers added them.
    SchemaBuilder builder;
    add_model_tables(builder);
    add_result_tables(builder);
    add_keyed_record_tables(builder);
    builder.create(session);
}

void create_reinforcement_table(Poco::Data::Session& session) {
    // Created last, after entity exists, since its entity_id refers to entity(id); unlike
    // beam_result it is keyed by design case (dc) rather than load case, and dc carries no foreign
    // key.
    SchemaBuilder()
        .table("beam_reinf_result")
        .column("id", "INTEGER PRIMARY KEY AUTOINCREMENT")
        .column("element", "INTEGER")
        .column("dc", "INTEGER NOT NULL")
        .column("entity_id", "INTEGER NULL")
        .column("x", "DOUBLE")
        .column("s", "DOUBLE NULL")
        .column("total_longitudinal", "DOUBLE")
        .column("total_torsional", "DOUBLE")
        .column("max_content_shear", "DOUBLE")
        .column("shift_rule_offset", "DOUBLE NULL")
        .column("raw", "BLOB")
        .constraint("FOREIGN KEY (entity_id) REFERENCES entity(id)")
        .create(session);
}

}  // namespace

void recreate_schema(Poco::Data::Session& session) {
    // Opens a transaction, or a savepoint when the session is already inside one, so recreation
    // can also run within a caller's larger transaction.
    TransactionGuard guard(session);
    // Drops come first so every create below starts from a database without any of these tables.
    drop_all_tables(session);
    create_version_table(session);
    create_case_tables(session);
    create_model_tables(session);
    create_reinforcement_table(session);
    // Reached only when every step succeeded; an exception before it leaves the commit undone and
    // the guard's destructor rolls back.
    guard.commit();
}

}  // namespace tessarin::model::fea
