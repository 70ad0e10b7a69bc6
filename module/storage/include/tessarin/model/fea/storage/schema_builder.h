#pragma once

#include <optional>
#include <string>
#include <vector>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

struct ColumnReference {
    std::string table;
    std::string column;
};

// Describes tables and then replaces them in the database. The CREATE texts it
// writes end up verbatim in sqlite_master of every project file, so their
// spelling (commas without blanks, the blank before a constraint's closing
// parenthesis) is part of the file format and must not be tidied.
class SchemaBuilder {
public:
    // Starts a new table; the calls below apply to the last one started.
    SchemaBuilder& table(std::string name);
    SchemaBuilder& column(std::string name, std::string type);
    SchemaBuilder& column(std::string name, std::string type, ColumnReference reference);
    SchemaBuilder& constraint(std::string text);

    // Drops every described table, last one first so that dependants go
    // before what they reference, then creates them in order. The caller owns
    // the transaction.
    SchemaBuilder& create(Poco::Data::Session& session);

private:
    struct Column {
        std::string name;
        std::string type;
        std::optional<ColumnReference> reference;
    };
    struct Table {
        std::string name;
        std::vector<Column> columns;
        std::string constraint;
    };

    Table& last_table();
    static std::string create_statement(const Table& table);

    std::vector<Table> tables_;
};

}  // namespace tessarin::model::fea
