// The results of a solution as the service stores them: one node result
// per node of the structure (with its support reactions where it is held)
// and a beam result at both ends of every beam, per load case.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis_model.h"
#include "project_service_services.h"
#include "solution.h"

namespace feasolve {

// `load_case_ids[k]` is the stored id of the model's k-th load case.
tessarin::model::fea::AddResultRequest result_request(const AnalysisModel& model, const Solution& solution,
                                                      const std::vector<std::int32_t>& load_case_ids);

}  // namespace feasolve
