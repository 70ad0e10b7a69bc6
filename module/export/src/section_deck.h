#pragma once

#include <string>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// The cross-section program's deck: a fixed header, then one section per row
// of cross_section in the order the database returns them, each drawn as the
// same 0.5 by 0.5 square under the row's number and name.
std::string section_deck(Poco::Data::Session& session, const std::string& project_name);

}  // namespace tessarin::model::fea
