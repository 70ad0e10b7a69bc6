/*
 * Picks the text a caller sees for an exception, letting the two conversion error kinds answer
 * with their bare message.
 */
#include "tessarin/model/fea/plugin/error_text.h"

#include <Poco/Exception.h>

namespace tessarin::model::fea {

namespace {

// A conversion error thrown without a message still names its kind.
std::string message_or_kind(const Poco::Exception& error) {
    // An empty message would otherwise give an empty text.
    return error.message().empty() ? error.displayText() : error.message();
}

}  // namespace

std::string error_text(const std::exception& error) {
    if (const auto* conversion = dynamic_cast<const Poco::InvalidAccessException*>(&error))
        return message_or_kind(*conversion);
    // Both conversion kinds derive from Poco::Exception, so they must be tested before the general
    // case below.
    if (const auto* conversion = dynamic_cast<const Poco::RangeException*>(&error)) return message_or_kind(*conversion);
    if (const auto* library = dynamic_cast<const Poco::Exception*>(&error)) return library->displayText();
    return error.what();
}

}  // namespace tessarin::model::fea
