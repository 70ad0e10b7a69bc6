#include "tessarin/model/fea/query/query_table.h"

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <Poco/Data/MetaColumn.h>
#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "qor/log/escaped.h"
#include "qor/log/global_log.h"
#include "tessarin/model/fea/query/caller_sql.h"
#include "tessarin/model/fea/results/force_rows.h"
#include "tessarin/model/fea/storage/not_implemented.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::MetaColumn;

namespace {

const std::string* statement_text(const table::GET_TABLE& request) {
    auto found = request.parameters.find("query");
    if (found == request.parameters.end() || !found->second.value_string.hasvalue()) return nullptr;
    const std::string& text = found->second.value_string.value();
    return text.empty() ? nullptr : &text;
}

// SQLite has one integer storage class, which the SQL library reports as a
// 64-bit column; every integer width is offered as kInt32, and a value that
// does not fit fails when its cell is converted.
std::optional<tessarin::VariantType> cell_type_of(MetaColumn::ColumnDataType type) {
    switch (type) {
        case MetaColumn::FDT_INT8:
        case MetaColumn::FDT_UINT8:
        case MetaColumn::FDT_INT16:
        case MetaColumn::FDT_UINT16:
        case MetaColumn::FDT_INT32:
        case MetaColumn::FDT_UINT32:
        case MetaColumn::FDT_INT64:
        case MetaColumn::FDT_UINT64:
            return tessarin::kInt32;
        case MetaColumn::FDT_DOUBLE:
            return tessarin::kDouble;
        case MetaColumn::FDT_STRING:
            return tessarin::kString;
        case MetaColumn::FDT_BLOB:
        case MetaColumn::FDT_CLOB:
            return tessarin::kBlob;
        default:
            return std::nullopt;
    }
}

// An expression (sum(pz), x * 2) has no declared type, which the SQL library
// reports as a text column; its values say what it is. A column of NULLs
// only stays a text column.
tessarin::VariantType cell_type_of_values(int storage_class) {
    switch (storage_class) {
        case SQLITE_INTEGER:
            return tessarin::kInt32;
        case SQLITE_FLOAT:
            return tessarin::kDouble;
        case SQLITE_BLOB:
            return tessarin::kBlob;
        default:
            return tessarin::kString;
    }
}

// A cell is classified by its value, not by its column: SQLite lets any
// column hold any storage class.
tessarin::Variant cell_of(const PreparedStatement& rows, int column) {
    tessarin::Variant cell;
    switch (sqlite3_column_type(rows.handle(), column)) {
        case SQLITE_INTEGER:
            cell.value_int32 = int32_at(rows, column);
            break;
        case SQLITE_FLOAT:
            cell.value_double = rows.column_double(column);
            break;
        case SQLITE_TEXT:
            cell.value_string = std::string(rows.column_text(column));
            break;
        case SQLITE_BLOB: {
            // Every byte, NULs included; the JSON writer turns what is not
            // UTF-8 into replacement characters, so the reply stays valid JSON.
            const std::span<const uint8_t> bytes = rows.column_bytes(column);
            cell.value_string = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            break;
        }
        default:
            break;  // NULL: the cell stays empty
    }
    return cell;
}

// The whole result, read before anything is answered: the log line counts
// the rows and an expression column takes its type from its values. A cell
// that does not convert ends the reading; the rows before it are answered
// and then the failure is.
struct ReadTable {
    std::vector<std::vector<tessarin::Variant>> rows;
    std::vector<int> value_classes;  // per column, of its first value that is not NULL
    std::size_t null_cells = 0;
    std::exception_ptr failure;
};

ReadTable read_table(PreparedStatement& rows) {
    const int columns = sqlite3_column_count(rows.handle());
    ReadTable table;
    table.value_classes.assign(columns, SQLITE_NULL);
    try {
        while (rows.next_row()) {
            std::vector<tessarin::Variant> cells(columns);
            for (int column = 0; column < columns; ++column) {
                int& value_class = table.value_classes[column];
                const int storage_class = sqlite3_column_type(rows.handle(), column);
                if (value_class == SQLITE_NULL) value_class = storage_class;
                if (storage_class == SQLITE_NULL) ++table.null_cells;
                cells[column] = cell_of(rows, column);
            }
            table.rows.push_back(std::move(cells));
        }
    } catch (const Poco::RangeException&) {
        table.failure = std::current_exception();
    }
    return table;
}

void answer(PreparedStatement& rows, table::TABLE& reply) {
    ReadTable table = read_table(rows);
    QOR_LOG(qor::log::info) << "query_table_impl returned " << table.rows.size() << " records";

    for (std::size_t column = 0; column < table.value_classes.size(); ++column) {
        const int index = static_cast<int>(column);
        std::optional<tessarin::VariantType> type =
            sqlite3_column_decltype(rows.handle(), index) == nullptr
                ? cell_type_of_values(table.value_classes[column])
                : cell_type_of(Poco::Data::SQLite::Utility::getColumnType(rows.handle(), column));
        if (!type) {
            QOR_LOG(qor::log::error) << "unsupported return type";
            throw std::runtime_error("unsupported return type");
        }
        reply.columns.push_back(table::Column{sqlite3_column_name(rows.handle(), index), *type});
    }
    // A NULL is an empty value, whose type is named as void's; it is reported
    // where the rows are answered, after the columns.
    for (std::size_t i = 0; i < table.null_cells; ++i)
        QOR_LOG(qor::log::error) << "unhandled cell type: " << typeid(void).name();
    for (std::vector<tessarin::Variant>& cells : table.rows) reply.rows.push_back(std::move(cells));
    if (table.failure) std::rethrow_exception(table.failure);
}

}  // namespace

void query_table_impl(Poco::Data::Session& session, const table::GET_TABLE& request, table::TABLE& reply) {
    if (request.kind != "sql:raw") {
        QOR_LOG(qor::log::error) << "unhandled query kind: " << qor::log::escape_control_characters(request.kind);
        return;
    }
    const std::string* sql = statement_text(request);
    if (sql == nullptr) {
        QOR_LOG(qor::log::error) << "No query or empty query";
        throw std::runtime_error("No query or empty query");
    }
    QOR_LOG(qor::log::info) << "query_table_impl: statement=" << qor::log::escape_control_characters(*sql);

    CallerSql checked(session, *sql, CallerSqlAccess::read_write);
    const auto run = [&] { checked.run([&] { answer(checked.statement(), reply); }); };
    if (!checked.writes()) {
        run();
        return;
    }
    // One statement could still leave part of its work behind on its own
    // (INSERT OR FAIL keeps the rows before the failing one): in a
    // transaction of its own it commits whole or leaves nothing.
    TransactionGuard transaction(session);
    run();
    transaction.commit();
}

void query_table(const ProjectContext& project, table::GET_TABLE request, table::TABLE& reply) {
    query_table_impl(project.session, request, reply);
}

void query_value(const ProjectContext&, table::GET_TABLE, tessarin::Variant&) {
    throw_not_implemented();
}

}  // namespace tessarin::model::fea
