// What a caller reads of the exceptions that leave the module's operations.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include <Poco/Data/SQLite/SQLiteException.h>
#include <Poco/Exception.h>

#include "tessarin/model/fea/plugin/error_text.h"

namespace {

// One exception to raise: what labels the case in the trace, raise throws, and text is what
// error_text must return for it.
struct Case {
    const char* what;
    std::function<void()> raise;
    std::string text;
};

// SQLite exceptions come back as their Poco class description followed by the library's reason.
// Other Poco exceptions give their message alone, or the class description when the message is
// empty. Standard exceptions give what().
TEST(ErrorText, TheSqlLibrarysReasonAndTheConversionMessagesReachTheCaller) {
    const Case cases[] = {
        {"constraint", [] { throw Poco::Data::SQLite::ConstraintViolationException("UNIQUE constraint failed: node.number"); },
         "Constraint violation: UNIQUE constraint failed: node.number"},
        {"syntax", [] { throw Poco::Data::SQLite::InvalidSQLStatementException("near \"SELEC\": syntax error"); },
         "Invalid SQL statement: near \"SELEC\": syntax error"},
        {"NULL read", [] { throw Poco::InvalidAccessException("Can not convert empty value."); },
         "Can not convert empty value."},
        {"too large", [] { throw Poco::RangeException("Value too large."); }, "Value too large."},
        {"conversion without a message", [] { throw Poco::InvalidAccessException(); }, "Invalid access"},
        {"standard", [] { throw std::runtime_error("No query or empty query"); }, "No query or empty query"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.raise();
            // Reached only if raise returned, which would leave the case untested.
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            // Caught through std::exception, which Poco::Exception derives from, so error_text is
            // tested through the same base reference a caller holds.
            EXPECT_EQ(tessarin::model::fea::error_text(e), c.text);
        }
    }
}

}  // namespace
