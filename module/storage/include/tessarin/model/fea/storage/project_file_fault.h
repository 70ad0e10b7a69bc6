#pragma once

#include <optional>
#include <string>

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// What keeps the file that `session` opened from being a project: "the file
// is empty", "not a SQLite database", "damaged SQLite database (<SQLite's
// words>)", or "missing tables " (one: "missing table ") and their names;
// nothing when it has every project table. It only reads: the file is never
// changed. Views, the version row and the default design case are not asked
// for, since a project is used as it is and `clear` makes the views again.
// Other failures (a file locked beyond the busy timeout, a read error) are
// thrown as the SQL library's errors.
std::optional<std::string> project_file_fault(Poco::Data::Session& session);

// What SQLite's quick check of every page finds wrong with the file,
// "damaged SQLite database (<its first finding>)", or the faults above that
// keep it from reading the file at all; nothing when it is intact. For a file
// that comes from elsewhere, before it becomes a project: the check that
// project_file_fault makes reads only what it needs.
std::optional<std::string> quick_check_fault(Poco::Data::Session& session);

}  // namespace tessarin::model::fea
