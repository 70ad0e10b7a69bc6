// Copies of the Bond records as their protobuf twins, so both codecs work on
// the same values.
#pragma once

#include "fea_records.pb.h"
#include "model_fea_types.h"

namespace fea_bench {

FENode to_protobuf(const tessarin::model::fea::FENode& node);
Entity to_protobuf(const tessarin::model::fea::Entity& entity);

}  // namespace fea_bench
