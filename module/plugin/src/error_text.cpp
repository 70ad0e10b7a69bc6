#include "tessarin/model/fea/plugin/error_text.h"

#include <Poco/Exception.h>

namespace tessarin::model::fea {

std::string error_text(const std::exception& error) {
    if (const auto* conversion = dynamic_cast<const Poco::InvalidAccessException*>(&error)) return conversion->message();
    if (const auto* conversion = dynamic_cast<const Poco::RangeException*>(&error)) return conversion->message();
    if (const auto* library = dynamic_cast<const Poco::Exception*>(&error)) return library->displayText();
    return error.what();
}

}  // namespace tessarin::model::fea
