// The beam mesh reads stored entities through a partial view of the record.
// These tests hold it to the full decode: the same values for every record
// that decodes, and the same error for every one that does not.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "beam_project.h"
#include "beam_rows.h"
#include "tessarin/model/fea/model/entities.h"

using namespace beam_test;
using tessarin::model::fea::BeamRows;
using tessarin::model::fea::load_beam_rows;
using tessarin::model::fea::select_entities;

namespace {

// A structural line with every kind of field around the ones the view reads:
// guid, properties, both member ends with excentricities, and an arc between
// two straight curves.
fea::Entity busy_member() {
    fea::Entity entity = member(12, {straight(point(0, 0, 0), point(4, 0, 0)), arc(),
                                     straight(point(4, 0, 0), point(4, 3, 1))});
    entity.guid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    entity.no = 300;
    fea::Member& m = entity.sln.value().member.value();
    m.start.excentricity.y = 0.25;
    m.end.profile = 13;
    m.end.excentricity.z = -0.5;
    entity.properties["name"].value_string.set("girder");
    entity.properties["weight"].value_double.set(78.5);
    return entity;
}

// What a call of load_beam_rows or select_entities came to: the rows it read
// in the view's terms, or the error it raised.
struct Outcome {
    std::vector<std::string> rows;
    std::optional<std::string> error;
};

std::string text(const geometry::Point3d& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
}

std::string curve_text(bool line, const geometry::Point3d& from, const geometry::Point3d& to) {
    return line ? " line " + text(from) + " " + text(to) : " other";
}

Outcome through_view(BeamProject& beams) {
    Outcome outcome;
    try {
        const BeamRows read = load_beam_rows(beams.context);
        for (const auto& row : read.rows) {
            std::string line = row.sln ? "sln" : "none";
            if (row.member) line += " profile " + std::to_string(row.profile);
            for (std::uint32_t i = 0; i < row.curve_count; ++i) {
                const auto& curve = read.curves[row.first_curve + i];
                line += curve_text(curve.line, curve.from, curve.to);
            }
            outcome.rows.push_back(line);
        }
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}

Outcome through_entities(BeamProject& beams) {
    Outcome outcome;
    try {
        for (const auto& entity : select_entities(beams.context, 1)) {
            std::string line = entity->sln ? "sln" : "none";
            if (!entity->sln) {
                outcome.rows.push_back(line);
                continue;
            }
            const fea::StructuralLine& sln = entity->sln.value();
            if (sln.member) line += " profile " + std::to_string(sln.member.value().start.profile);
            for (const geometry::AnyCurve& curve : sln.geometry) {
                const bool is_line = bool(curve.line);
                line += is_line ? curve_text(true, curve.line.value().from, curve.line.value().to)
                                : curve_text(false, {}, {});
            }
            outcome.rows.push_back(line);
        }
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}

// Stores `record` as the project's only entity and reads it both ways.
void expect_same(BeamProject& beams, const std::vector<std::uint8_t>& record, const std::string& what) {
    SCOPED_TRACE(what);
    beams.project.session << "delete from entity", Poco::Data::Keywords::now;
    beams.add_raw_entity(1, bond::blob(record.data(), record.size()));
    const Outcome view = through_view(beams);
    const Outcome full = through_entities(beams);
    EXPECT_EQ(view.error, full.error);
    if (!view.error && !full.error) {
        EXPECT_EQ(view.rows, full.rows);
    }
}

std::vector<std::uint8_t> bytes_of(const fea::Entity& entity) {
    const bond::blob raw = bond::to_compact_binary(entity);
    return {raw.data(), raw.data() + raw.size()};
}

TEST(BeamRows, ReadWhatTheFullDecodeReads) {
    fea::Entity point_entity;
    point_entity.type = 1;
    point_entity.spt.set().position = point(1, 2, 3);
    fea::Entity no_member = member(std::nullopt, {straight(point(0, 0, 0), point(0, 0, 3))});
    const std::vector<std::pair<std::string, fea::Entity>> cases = {
        {"busy member", busy_member()},
        {"point stored with type 1", point_entity},
        {"line without member", no_member},
        {"member without curves", member(4, {})},
    };
    BeamProject beams;
    for (const auto& [name, entity] : cases) beams.add_entity(entity);
    const Outcome view = through_view(beams);
    ASSERT_FALSE(view.error);
    EXPECT_EQ(view.rows, through_entities(beams).rows);
    EXPECT_EQ(view.rows.at(0), "sln profile 12 line 0.000000,0.000000,0.000000 4.000000,0.000000,0.000000 other"
                               " line 4.000000,0.000000,0.000000 4.000000,3.000000,1.000000");
    EXPECT_EQ(view.rows.at(1), "none");
}

TEST(BeamRows, FailWhereTheFullDecodeFails) {
    BeamProject beams;
    // Hundreds of rows are written one after another; none must outlive a crash.
    beams.project.session << "PRAGMA synchronous = OFF", Poco::Data::Keywords::now;
    const std::vector<std::uint8_t> whole = bytes_of(busy_member());
    for (std::size_t size = 0; size < whole.size(); ++size)
        expect_same(beams, {whole.begin(), whole.begin() + std::ptrdiff_t(size)}, "cut to " + std::to_string(size));
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x0b}, std::uint8_t{0xff}}) {
            std::vector<std::uint8_t> changed = whole;
            changed[at] = value;
            expect_same(beams, changed, "byte " + std::to_string(at) + " set to " + std::to_string(value));
        }
    }
}

}  // namespace
