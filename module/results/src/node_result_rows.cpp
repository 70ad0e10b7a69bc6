#include "node_result_rows.h"

#include <string>

#include "nullable_value.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::useRef;

namespace {

bool has_reactions(const NodeResult& r) {
    return !r.px.is_nothing() || !r.py.is_nothing() || !r.pz.is_nothing() || !r.mx.is_nothing() || !r.my.is_nothing() ||
           !r.mz.is_nothing() || !r.mb.is_nothing();
}

}  // namespace

NodeResultRows::NodeResultRows(Poco::Data::Session& session) : session_(session), statement_(session) {}

// A node with any support reaction takes the long form, its absent reactions
// NULL; only a node without any takes the short one. (Choosing by `mb` alone
// would drop the forces of every support that has no warping restraint.)
void NodeResultRows::write(const NodeResult& r) {
    static const std::string short_form =
        "INSERT INTO node_result (element, lc, ux, uy, uz, urx, ury, urz, urb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    static const std::string long_form =
        "INSERT INTO node_result (element, lc, ux, uy, uz, urx, ury, urz, urb, px, py, pz, mx, my, mz, mb) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

    if (used_) statement_.reset(session_);
    used_ = true;
    const bool reactions = has_reactions(r);
    statement_ << (reactions ? long_form : short_form), useRef(r.element), useRef(r.lc), useRef(r.ux), useRef(r.uy),
        useRef(r.uz), useRef(r.urx), useRef(r.ury), useRef(r.urz), useRef(r.urb);
    if (reactions) {
        statement_, bind(nullable_value(r.px)), bind(nullable_value(r.py)), bind(nullable_value(r.pz)),
            bind(nullable_value(r.mx)), bind(nullable_value(r.my)), bind(nullable_value(r.mz)),
            bind(nullable_value(r.mb));
    }
    statement_.execute();
}

}  // namespace tessarin::model::fea
