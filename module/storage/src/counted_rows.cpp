/*
 * Logs at info level how many records the call named by its subject returned.
 */
#include "tessarin/model/fea/storage/counted_rows.h"

#include <qor/log/global_log.h>

namespace tessarin::model::fea {

void CountedRows::log() const { QOR_LOG(qor::log::info) << subject_ << " returned " << count_ << " records"; }

}  // namespace tessarin::model::fea
