// SQLite's printf() (and its other name, format()) with one run time bound
// added. Its "%c" repeats the character as many times as the precision says,
// one append at a time, and keeps looping after the value has outgrown the
// length limit: "%.*c" with a precision of two thousand million turns over
// for a quarter of a minute inside a single call, which neither a progress
// handler nor an interruption can end. This version refuses a repetition
// longer than the connection's length limit ("string or blob too big") and
// hands every other call to the built-in function, so results stay SQLite's.
#pragma once

#include <sqlite3.h>

namespace tessarin::model::fea {

// Replaces printf() and format() on `db` for its lifetime.
void install_bounded_printf(sqlite3* db);

}  // namespace tessarin::model::fea
