// One entry per measured operation: the operation and its anchor, each ready
// to be measured in a child process.
#pragma once

#include <string>
#include <vector>

#include "child_measurement.h"

namespace storage_bench {

struct Case {
    std::string name;
    double goal;  // the least ratio wanted
    Prepare anchor;
    Prepare operation;
};

// Sizes are the full ones times `scale`.
std::vector<Case> model_cases(double scale);
std::vector<Case> result_cases(double scale);
// The anchor here is the same call made in process, not raw sqlite3.
std::vector<Case> http_cases(double scale);

inline std::vector<Case> storage_cases(double scale) {
    std::vector<Case> cases = model_cases(scale);
    for (Case& c : result_cases(scale)) cases.push_back(std::move(c));
    for (Case& c : http_cases(scale)) cases.push_back(std::move(c));
    return cases;
}

}  // namespace storage_bench
