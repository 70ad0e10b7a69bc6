#include "beam_rows.h"

#include <tuple>

#include <bond/ext/bytes.h>

#include "tessarin/model/fea/model/entities.h"

namespace tessarin::model::fea {
namespace {

// Views of the stored Entity record with only the fields the sweep reads.
// They keep the ids and wire types of Entity, StructuralLine, Member, BeamEnd
// and AnyCurve, so a record decodes into them by the same rules as into the
// full types, the other fields being skipped (and checked as they are
// skipped). Every nullable is held inline: a row costs one allocation, its
// curve list, where decoding a whole Entity costs one per nested value.

struct EndView {
    std::int32_t profile = 0;
    struct Schema;
};
struct EndView::Schema {
    using base = bond::no_base;
    static constexpr bond::StructMetadata metadata{"EndView", "tessarin.model.fea.BeamEnd", {}};
    static constexpr auto fields =
        std::make_tuple(bond::Field<0, &EndView::profile, bond::Modifier::Optional>{"profile", {}});
};

struct MemberView {
    EndView start;
    struct Schema;
};
struct MemberView::Schema {
    using base = bond::no_base;
    static constexpr bond::StructMetadata metadata{"MemberView", "tessarin.model.fea.Member", {}};
    static constexpr auto fields =
        std::make_tuple(bond::Field<0, &MemberView::start, bond::Modifier::Optional>{"start", {}});
};

struct CurveView {
    bond::nullable<geometry::Line, true> line;
    struct Schema;
};
struct CurveView::Schema {
    using base = bond::no_base;
    static constexpr bond::StructMetadata metadata{"CurveView", "tessarin.model.geometry.AnyCurve", {}};
    static constexpr auto fields =
        std::make_tuple(bond::Field<0, &CurveView::line, bond::Modifier::Optional>{"line", {}});
};

struct LineView {
    bond::nullable<MemberView, true> member;
    std::vector<CurveView> geometry;
    struct Schema;
};
struct LineView::Schema {
    using base = bond::no_base;
    static constexpr bond::StructMetadata metadata{"LineView", "tessarin.model.fea.StructuralLine", {}};
    static constexpr auto fields =
        std::make_tuple(bond::Field<0, &LineView::member, bond::Modifier::Optional>{"member", {}},
                        bond::Field<2, &LineView::geometry, bond::Modifier::Optional>{"geometry", {}});
};

struct EntityView {
    bond::nullable<LineView, true> sln;
    struct Schema;
};
struct EntityView::Schema {
    using base = bond::no_base;
    static constexpr bond::StructMetadata metadata{"EntityView", "tessarin.model.fea.Entity", {}};
    static constexpr auto fields =
        std::make_tuple(bond::Field<1, &EntityView::sln, bond::Modifier::Optional>{"sln", {}});
};

constexpr std::int32_t structural_line_type = 1;

}  // namespace

BeamRows load_beam_rows(const ProjectContext& project) {
    BeamRows beams;
    for_each_entity_record(project, structural_line_type, [&](std::span<const std::uint8_t> raw) {
        EntityView entity;
        bond::read_compact_binary(raw, entity);
        BeamRow& row = beams.rows.emplace_back();
        if (!entity.sln) return;
        const LineView& line = entity.sln.value();
        row.sln = true;
        if (line.member) {
            row.member = true;
            row.profile = line.member.value().start.profile;
        }
        row.first_curve = static_cast<std::uint32_t>(beams.curves.size());
        row.curve_count = static_cast<std::uint32_t>(line.geometry.size());
        for (const CurveView& curve : line.geometry) {
            AxisCurve& axis = beams.curves.emplace_back();
            if (!curve.line) continue;
            axis.line = true;
            axis.from = curve.line.value().from;
            axis.to = curve.line.value().to;
        }
    });
    return beams;
}

}  // namespace tessarin::model::fea
