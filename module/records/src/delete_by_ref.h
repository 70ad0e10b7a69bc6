#pragma once

#include <cstdint>
#include <string>

#include <Poco/Data/Session.h>
#include <bond/core/maybe.h>

namespace tessarin::model::fea {

// Deletes the row of `table` that a reference names: by id when it has one
// (a uid beside it is ignored), else by uid; neither is "id or uid
// required". A row that does not exist is no error. `table` is one of ours,
// never caller text.
void delete_by_ref(Poco::Data::Session& session, const std::string& table, const bond::maybe<int32_t>& id,
                   const bond::maybe<std::string>& uid);

}  // namespace tessarin::model::fea
