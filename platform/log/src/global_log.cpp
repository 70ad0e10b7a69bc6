#include "qor/log/global_log.h"

#include "utf8_codecvt.h"

namespace qor::log {

logger_type& get_global_log() {
  // Never destroyed: services log while they are torn down at exit, which may
  // be after this library's static objects are gone.
  static logger_type* const log = new logger_type;
  return *log;
}

boost::log::wrecord_ostream& operator<<(boost::log::wrecord_ostream& stream,
                                        utf8_narrow_text) {
  // Boost resets the stream for every record it attaches, locale included, so
  // this is done per record; it runs only for records the core accepted.
  stream.imbue(utf8_locale());
  return stream;
}

}  // namespace qor::log
