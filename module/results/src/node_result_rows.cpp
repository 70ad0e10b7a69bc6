#include "node_result_rows.h"

#include <string>

#include "nullable_value.h"

namespace tessarin::model::fea {

namespace {

bool has_reactions(const NodeResult& r) {
    return !r.px.is_nothing() || !r.py.is_nothing() || !r.pz.is_nothing() || !r.mx.is_nothing() || !r.my.is_nothing() ||
           !r.mz.is_nothing() || !r.mb.is_nothing();
}

}  // namespace

NodeResultRows::NodeResultRows(Poco::Data::Session& session) : session_(session) {}

// A node with any support reaction takes the long form, its absent reactions
// NULL; only a node without any takes the short one. (Choosing by `mb` alone
// would drop the forces of every support that has no warping restraint.)
void NodeResultRows::write(const NodeResult& r) {
    static const std::string short_form =
        "INSERT INTO node_result (element, lc, ux, uy, uz, urx, ury, urz, urb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static const std::string long_form =
        "INSERT INTO node_result (element, lc, ux, uy, uz, urx, ury, urz, urb, px, py, pz, mx, my, mz, mb) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

    if (has_reactions(r)) {
        if (!long_form_) long_form_.emplace(session_, long_form);
        long_form_->execute(r.element, r.lc, r.ux, r.uy, r.uz, r.urx, r.ury, r.urz, r.urb, nullable_value(r.px),
                            nullable_value(r.py), nullable_value(r.pz), nullable_value(r.mx), nullable_value(r.my),
                            nullable_value(r.mz), nullable_value(r.mb));
    } else {
        if (!short_form_) short_form_.emplace(session_, short_form);
        short_form_->execute(r.element, r.lc, r.ux, r.uy, r.uz, r.urx, r.ury, r.urz, r.urb);
    }
}

}  // namespace tessarin::model::fea
