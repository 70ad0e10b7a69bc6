/*
 * Defines the log line of CountedRows, reporting how many records were read.
 */
#include "tessarin/model/fea/results/force_rows.h"

#include "qor/log/global_log.h"

namespace tessarin::model::fea {

void CountedRows::log() const { QOR_LOG(qor::log::info) << "entity result returned " << count_ << " records"; }

}  // namespace tessarin::model::fea
