#pragma once

#include <cstddef>

#include <Poco/Exception.h>

#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

// Steps a query's rows one at a time, straight into the reply, counting them
// on the way; no copy of the result set is ever held. The count is logged as
// "<subject> returned N records" once the rows are read; readers log nothing
// in between, so the line stands where it stood when a record set fetched the
// whole result and reported its size before the values were read. A row that
// does not convert stops the reading, but the rows are still counted and the
// line logged before the failure goes on, as they were when the whole set was
// fetched first. A failure of SQLite itself while stepping goes on at once,
// uncounted and unlogged: the record set failed in its fetch, before it could
// report a count.
class CountedRows {
public:
    // `subject` is a fixed text, such as "loadcase info".
    CountedRows(PreparedStatement& rows, const char* subject) : rows_(rows), subject_(subject) {}

    bool next() {
        try {
            if (!rows_.next_row()) return false;
        } catch (...) {
            stepping_failed_ = true;
            throw;
        }
        ++count_;
        return true;
    }

    template <typename Read>
    void read_all(Read read) {
        try {
            read();
        } catch (const Poco::Exception&) {
            // A failed step has reset the statement: stepping on would run
            // the query again from its first row.
            if (!stepping_failed_) {
                while (next()) {
                }
                log();
            }
            throw;
        }
        log();
    }

private:
    void log() const;

    PreparedStatement& rows_;
    const char* subject_;
    std::size_t count_ = 0;
    bool stepping_failed_ = false;
};

}  // namespace tessarin::model::fea
