/*
 * Writes every node, beam and reinforcement result of one request under a single transaction. Each
 * kind goes through its own row writer, which reuses compiled inserts. The transaction is
 * committed only when at least one row was stored, and the count is logged.
 */
#include <cstddef>

#include "beam_reinf_result_rows.h"
#include "beam_result_rows.h"
#include "node_result_rows.h"
#include "qor/log/global_log.h"
#include "tessarin/model/fea/results/add_result.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

void add_result(const ProjectContext& project, AddResultRequest request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    std::size_t stored = 0;

    NodeResultRows node_rows(project.session);
    for (const NodeResult& result : request.node_results) {
        node_rows.write(result);
        ++stored;
    }
    BeamResultRows beam_rows(project.session);
    for (const BeamResult& result : request.beam_results) {
        beam_rows.write(result);
        ++stored;
    }
    // The reinforcement writer is built only when there are reinforcement rows; the node and beam
    // writers are built even for empty lists.
    if (!request.beam_reinf_results.empty()) {
        BeamReinfResultRows reinf_rows(project.session);
        for (const BeamReinforcementResult& result : request.beam_reinf_results) {
            reinf_rows.write(result);
            ++stored;
        }
    }

    if (stored > 0) guard.commit();
    QOR_LOG(qor::log::info) << project.instance_id << ": imported " << stored << " result records";
    // An empty request ends here with the guard rolling back its empty
    // transaction instead of committing it.
}

}  // namespace tessarin::model::fea
