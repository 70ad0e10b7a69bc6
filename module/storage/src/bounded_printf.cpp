#include "bounded_printf.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace tessarin::model::fea {

namespace {

// Arguments are read as SQLite reads them: the next one, as a 64-bit integer
// cut to an int, 0 once they run out.
class Arguments {
public:
    Arguments(int count, sqlite3_value** values) : count_(count), values_(values) {}

    int next_int() {
        if (used_ >= count_) return 0;
        return static_cast<int32_t>(static_cast<uint32_t>(sqlite3_value_int64(values_[used_++])));
    }
    void skip() { ++used_; }

private:
    int count_;
    sqlite3_value** values_;
    int used_ = 1;  // the format itself
};

// The largest precision of a "%c" in `format`, parsed as SQLite's own
// formatter parses it (flags, width and precision in one loop; '*' takes the
// next argument; digits wrap into 31 bits).
int64_t largest_character_repetition(const unsigned char* format, Arguments arguments) {
    int64_t largest = 0;
    for (const unsigned char* at = format; *at != '\0'; ++at) {
        if (*at != '%') continue;
        unsigned char c = *++at;
        if (c == '\0') break;
        int precision = -1;
        bool done = false;
        do {
            switch (c) {
                case '-': case '+': case ' ': case '#': case '!': case '0': case ',':
                    break;
                case 'l':
                    c = *++at;
                    if (c == 'l') c = *++at;
                    done = true;
                    break;
                case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
                    while ((c = *++at) >= '0' && c <= '9') {
                    }
                    if (c != '.' && c != 'l') done = true; else --at;
                    break;
                case '*':
                    arguments.next_int();
                    if ((c = at[1]) != '.' && c != 'l') {
                        c = *++at;
                        done = true;
                    }
                    break;
                case '.': {
                    c = *++at;
                    if (c == '*') {
                        precision = arguments.next_int();
                        if (precision < 0) precision = precision >= -2147483647 ? -precision : -1;
                        c = *++at;
                    } else {
                        uint32_t digits = 0;
                        for (; c >= '0' && c <= '9'; c = *++at) digits = digits * 10 + (c - '0');
                        precision = static_cast<int>(digits & 0x7fffffff);
                    }
                    if (c == 'l') --at; else done = true;
                    break;
                }
                default:
                    done = true;
                    break;
            }
        } while (!done && (c = *++at) != '\0');
        if (c == '\0') break;
        if (c == 'c' && precision > largest) largest = precision;
        // Every conversion but "%%" and "%n" takes an argument; an unknown
        // one ends the formatting.
        if (c != '%' && c != 'n') arguments.skip();
    }
    return largest;
}

// The built-in function, on a connection of its own that holds no data: a
// statement "SELECT printf(?1, ..., ?n)" for each count of arguments met.
class BuiltInPrintf {
public:
    BuiltInPrintf() {
        if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db_);
            throw std::runtime_error("SQLite could not open the connection that formats printf()");
        }
    }
    ~BuiltInPrintf() {
        for (auto& [count, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    BuiltInPrintf(const BuiltInPrintf&) = delete;
    BuiltInPrintf& operator=(const BuiltInPrintf&) = delete;

    void call(sqlite3_context* context, int count, sqlite3_value** values) {
        sqlite3_stmt* statement = statement_for(count);
        if (statement == nullptr) return sqlite3_result_error_nomem(context);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1));
        for (int i = 0; i < count; ++i) sqlite3_bind_value(statement, i + 1, values[i]);
        if (sqlite3_step(statement) == SQLITE_ROW)
            sqlite3_result_value(context, sqlite3_column_value(statement, 0));
        else
            sqlite3_result_error(context, sqlite3_errmsg(db_), -1);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }

private:
    sqlite3_stmt* statement_for(int count) {
        sqlite3_stmt*& statement = statements_[count];
        if (statement != nullptr) return statement;
        std::string sql = "SELECT printf(";
        for (int i = 1; i <= count; ++i) sql += (i > 1 ? ", ?" : "?") + std::to_string(i);
        sql += ")";
        sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    }

    sqlite3* db_ = nullptr;
    std::map<int, sqlite3_stmt*> statements_;
};

void bounded_printf(sqlite3_context* context, int count, sqlite3_value** values) {
    if (count >= 1) {
        const unsigned char* format = sqlite3_value_text(values[0]);
        const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
        if (format != nullptr && largest_character_repetition(format, Arguments(count, values)) > limit)
            return sqlite3_result_error_toobig(context);
    }
    static_cast<BuiltInPrintf*>(sqlite3_user_data(context))->call(context, count, values);
}

void forget(void* builtin) { delete static_cast<BuiltInPrintf*>(builtin); }

}  // namespace

void install_bounded_printf(sqlite3* db) {
    // Deterministic and harmless like the built-in, so that views and schema
    // expressions that use it keep working without a trusted schema.
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (const char* name : {"printf", "format"}) {
        if (sqlite3_create_function_v2(db, name, -1, kFlags, new BuiltInPrintf, bounded_printf, nullptr, nullptr,
                                       forget) != SQLITE_OK)
            throw std::runtime_error(std::string("SQLite refused the bounded ") + name + "()");
    }
}

}  // namespace tessarin::model::fea
