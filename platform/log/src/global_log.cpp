#include "qor/log/global_log.h"

namespace qor::log {

logger_type& get_global_log() {
  // Never destroyed: services log while they are torn down at exit, which may
  // be after this library's static objects are gone.
  static logger_type* const log = new logger_type;
  return *log;
}

}  // namespace qor::log
