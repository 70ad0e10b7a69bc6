/*
 * Collects table definitions through chained calls and turns them into SQL on a Poco session:
 * table() opens a definition, column() and constraint() add to the most recent one, and create()
 * drops then creates every collected table.
 */
#include "tessarin/model/fea/storage/schema_builder.h"

#include <stdexcept>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;

SchemaBuilder& SchemaBuilder::table(std::string name) {
    tables_.push_back(Table{std::move(name), {}, {}});
    return *this;
}

SchemaBuilder& SchemaBuilder::column(std::string name, std::string type) {
    last_table().columns.push_back(Column{std::move(name), std::move(type), std::nullopt});
    return *this;
}

SchemaBuilder& SchemaBuilder::column(std::string name, std::string type, ColumnReference reference) {
    last_table().columns.push_back(Column{std::move(name), std::move(type), std::move(reference)});
    return *this;
}

SchemaBuilder& SchemaBuilder::constraint(std::string text) {
    // Assignment, so a second constraint() on the same table replaces the first rather than adding
    // to it.
    last_table().constraint = std::move(text);
    return *this;
}

SchemaBuilder& SchemaBuilder::create(Poco::Data::Session& session) {
    // Reverse iterators rather than a reversed view: clang 14, which builds
    // the sanitizer and fuzzing runs, cannot compile libstdc++ 12's views.
    for (auto table = tables_.rbegin(); table != tables_.rend(); ++table) {
        // Every collected table is dropped, last declared first, before any is created, so each
        // create starts from a table that no longer exists.
        session << "DROP TABLE IF EXISTS " + table->name, now;
    }
    for (const Table& table : tables_) {
        session << create_statement(table), now;
    }
    return *this;
}

SchemaBuilder::Table& SchemaBuilder::last_table() {
    if (tables_.empty()) throw std::logic_error("schema builder: column or constraint before any table");
    return tables_.back();
}

std::string SchemaBuilder::create_statement(const Table& table) {
    std::string sql = "CREATE TABLE " + table.name + " (";
    std::string references;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        if (i > 0) sql += ",";
        sql += column.name + " " + column.type;
        if (column.reference) {
            if (!references.empty()) references += ",";
            references += "FOREIGN KEY (" + column.name + ") REFERENCES " + column.reference->table + "(" +
                          column.reference->column + ")";
        }
    }
    // Constraint text goes before the generated foreign keys; for access_title this gives "CREATE
    // TABLE access_title (id INTEGER PRIMARY KEY AUTOINCREMENT,info_id INTEGER NOT NULL,head TEXT,
    // FOREIGN KEY (info_id) REFERENCES access_info(id))".
    if (!table.constraint.empty()) sql += ", " + table.constraint + " ";
    if (!references.empty()) sql += ", " + references;
    sql += ")";
    return sql;
}

}  // namespace tessarin::model::fea
