// Beam section forces stored for the queries that read them back.
#pragma once

#include <string>

#include "model_fea_types.h"
#include "results_project.h"

namespace tessarin::test {

// The forces of a row as BeamForcesProject derives them from its s and n.
inline model::fea::ForcesResult forces(double s, double base, double warping = 0.0) {
    model::fea::ForcesResult f;
    f.s = s;
    f.normal_force = base, f.shear_force_y = base + 1, f.shear_force_z = base + 2, f.torsional_moment = base + 3;
    f.bending_moment_y = base + 4, f.bending_moment_z = base + 5, f.warping_moment = warping;
    return f;
}

// Beam results of line-1 (entity 1) and line-2 (entity 2) in load cases 1
// and 2; the forces of each row derive from its s and n, so that every row
// can be told apart. Rows are inserted out of order on purpose.
class BeamForcesProject : public ResultsProject {
public:
    BeamForcesProject() {
        add_row(2, 2, 0.0, 60.0);
        add_row(1, 2, 0.0, 30.0);
        add_row(1, 1, 0.0, 10.0, "4.5");
        add_row(2, 1, 0.0, 50.0);
        add_row(1, 1, 1.0, 20.0);
    }

private:
    void add_row(int entity, int lc, double s, double n, const std::string& mb = "NULL") {
        exec("INSERT INTO beam_result (element, lc, entity_id, x, s, n, vy, vz, mt, my, mz, mb) VALUES (1, " +
             std::to_string(lc) + ", " + std::to_string(entity) + ", 0, " + std::to_string(s) + ", " +
             std::to_string(n) + ", " + std::to_string(n + 1) + ", " + std::to_string(n + 2) + ", " +
             std::to_string(n + 3) + ", " + std::to_string(n + 4) + ", " + std::to_string(n + 5) + ", " + mb + ")");
    }
};

}  // namespace tessarin::test
