#include "tessarin/model/fea/query/query_table.h"

#include <optional>
#include <stdexcept>
#include <string>

#include <Poco/Data/LOB.h>
#include <Poco/Data/MetaColumn.h>
#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>
#include <Poco/Dynamic/Var.h>

#include "qor/log/global_log.h"
#include "tessarin/model/fea/storage/not_implemented.h"

namespace tessarin::model::fea {

using Poco::Data::MetaColumn;
using Poco::Data::Keywords::now;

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

// A cell is classified by its value, not by its column: SQLite lets any
// column hold any storage class.
tessarin::Variant cell_of(const Poco::Dynamic::Var& value) {
    tessarin::Variant cell;
    if (value.isInteger()) {
        cell.value_int32 =
            value.type() == typeid(Poco::Int32) ? value.extract<Poco::Int32>() : value.convert<Poco::Int32>();
    } else if (value.isNumeric()) {
        cell.value_double = value.type() == typeid(double) ? value.extract<double>() : value.convert<double>();
    } else if (value.isString()) {
        cell.value_string =
            value.type() == typeid(std::string) ? value.extract<std::string>() : value.convert<std::string>();
    } else if (value.type() == typeid(Poco::Data::BLOB)) {
        // Every byte, NULs included; the JSON writer turns what is not UTF-8
        // into replacement characters, so the reply stays valid JSON.
        const auto& blob = value.extract<Poco::Data::BLOB>();
        cell.value_string = std::string(reinterpret_cast<const char*>(blob.rawContent()), blob.size());
    } else {
        QOR_LOG(qor::log::error) << "unhandled cell type: " << value.type().name();
    }
    return cell;
}

}  // namespace

void query_table_impl(Poco::Data::Session& session, const table::GET_TABLE& request, table::TABLE& reply) {
    if (request.kind != "sql:raw") {
        QOR_LOG(qor::log::error) << "unhandled query kind: " << request.kind;
        return;
    }
    const std::string* sql = statement_text(request);
    if (sql == nullptr) {
        QOR_LOG(qor::log::error) << "No query or empty query";
        throw std::runtime_error("No query or empty query");
    }
    QOR_LOG(qor::log::info) << "query_table_impl: statement=" << *sql;

    Poco::Data::Statement statement = (session << *sql, now);
    // A statement without result columns (a writing one) has run and done
    // its work; the record set would fail on it, so it answers an empty
    // table instead of an error for a change that did happen.
    if (statement.extractionCount() == 0) {
        QOR_LOG(qor::log::info) << "query_table_impl returned 0 records";
        return;
    }
    Poco::Data::RecordSet records(statement);
    QOR_LOG(qor::log::info) << "query_table_impl returned " << records.rowCount() << " records";

    for (std::size_t column = 0; column < records.columnCount(); ++column) {
        std::optional<tessarin::VariantType> type = cell_type_of(records.columnType(column));
        if (!type) {
            QOR_LOG(qor::log::error) << "unsupported return type";
            throw std::runtime_error("unsupported return type");
        }
        reply.columns.push_back(table::Column{records.columnName(column), *type});
    }
    for (std::size_t row = 0; row < records.rowCount(); ++row) {
        std::vector<tessarin::Variant> cells(records.columnCount());
        for (std::size_t column = 0; column < cells.size(); ++column) {
            cells[column] = cell_of(records.value(column, row));
        }
        reply.rows.push_back(std::move(cells));
    }
}

void query_table(const ProjectContext& project, table::GET_TABLE request, table::TABLE& reply) {
    query_table_impl(project.session, request, reply);
}

void query_value(const ProjectContext&, table::GET_TABLE, tessarin::Variant&) {
    throw_not_implemented();
}

}  // namespace tessarin::model::fea
