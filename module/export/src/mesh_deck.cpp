/*
 * Turns model entities into the text deck of the meshing program. mesh_deck writes a fixed control
 * header, then hands each numbered entity to the writer for its kind, and closes with "end". Each
 * writer appends one record built from keywords and fixed-point numbers. Points, lines and areas
 * share the triple and segment writers, so every coordinate appears with four decimals and single
 * spaces between.
 */
#include "mesh_deck.h"

#include <algorithm>
#include <cmath>

#include "deck_numbers.h"

namespace tessarin::model::fea {
namespace {

// Shorter excentricities are noise from the modeller, not offsets.
constexpr double smallest_excentricity = 1e-5;
// The meshing program refuses areas without thickness.
constexpr double smallest_thickness = 0.001;

// Writes the three numbers with one space between and none around them, so (1, 0, 2.5) becomes
// "1.0000 0.0000 2.5000". Callers write the keyword and the space before it.
void append_triple(std::string& deck, double x, double y, double z) {
    append_fixed(deck, x);
    deck += ' ';
    append_fixed(deck, y);
    deck += ' ';
    append_fixed(deck, z);
}

void append_vector(std::string& deck, const geometry::Vector3& vector) { append_triple(deck, vector.x, vector.y, vector.z); }

// Codes of the fixed directions, local and global, by SupportDirection.
const char* support_code(const Support& support) {
    static constexpr const char* local[] = {"lpx", "lpy", "lpz", "lmx", "lmy", "lmz", "lmb"};
    static constexpr const char* global[] = {"px", "py", "pz", "mx", "my", "mz", "mb"};
    // support.id is used directly as the array index. A support that is not fixed, or whose id
    // lies outside kSupport_X..kSupport_W, yields null and is skipped by the caller. A support
    // counts as global unless its ref_cs is kSupport_Local.
    const int direction = support.id;
    if (support.kind != kSupport_Fixed || direction < kSupport_X || direction > kSupport_W) return nullptr;
    return support.ref_cs != kSupport_Local ? global[direction] : local[direction];
}

// The record gives the position, then the x axis and the z axis of the point's coordinate system;
// the y axis is not written.
void append_point(std::string& deck, std::int32_t no, const StructuralPoint& point) {
    deck += "spt ";
    append_integer(deck, no);
    deck += " x ";
    append_triple(deck, point.position.x, point.position.y, point.position.z);
    deck += " sx ";
    append_vector(deck, point.coordinate_system.x);
    deck += " nx ";
    append_vector(deck, point.coordinate_system.z);
    if (point.supports) {
        // Codes are joined with no separator, so fixed px and py give " fix pxpy". When no support
        // yields a code, the fix clause is left out entirely.
        std::string codes;
        for (const Support& support : point.supports.value())
            if (const char* code = support_code(support)) codes += code;
        if (!codes.empty()) deck += " fix " + codes;
    }
    deck += "\n";
}

// Only straight lines carry coordinates. Any other curve leaves a "$" line in the deck in its
// place.
void append_segment(std::string& deck, const geometry::AnyCurve& segment) {
    if (!segment.line) {
        deck += "$ unknown geometry segment type\n";
        return;
    }
    const geometry::Line& line = segment.line.value();
    deck += " slnb x1 ";
    append_triple(deck, line.from.x, line.from.y, line.from.z);
    deck += " x2 ";
    append_triple(deck, line.to.x, line.to.y, line.to.z);
    deck += "\n";
}

void append_excentricity(std::string& deck, const char* keyword, const geometry::Vector3& excentricity) {
    // The test uses the vector's length: (0, 0, 1e-6) is dropped and (0, 0, 1e-4) is written.
    // Nothing ends the line here, so whatever is appended next continues the same text line.
    if (std::hypot(excentricity.x, excentricity.y, excentricity.z) < smallest_excentricity) return;
    deck += keyword;
    append_vector(deck, excentricity);
}

void append_line(std::string& deck, std::int32_t no, const StructuralLine& line) {
    deck += "sln ";
    append_integer(deck, no);
    // A line without a member, or whose start profile is below 1, writes only "sln" and its
    // number. Only the start section's profile is written as sno.
    if (line.member && line.member.value().start.profile >= 1) {
        const Member& member = line.member.value();
        deck += " sno ";
        append_integer(deck, member.start.profile);
        deck += " \n";
        append_excentricity(deck, " exa ", member.start.excentricity);
        append_excentricity(deck, " exe ", member.end.excentricity);
    }
    // Segment lines continue the record and each ends the line it is on;
    // without any the record must end its own line, or the next record would
    // be glued onto it.
    if (line.geometry.empty() && deck.back() != '\n') deck += "\n";
    for (const geometry::AnyCurve& segment : line.geometry) append_segment(deck, segment);
}

void append_area(std::string& deck, std::int32_t no, const StructuralArea& area) {
    deck += "sar ";
    append_integer(deck, no);
    deck += " t ";
    // A thickness below 0.001, including 0 and negative values, is written as "0.0010".
    append_fixed(deck, std::max(area.thickness, smallest_thickness));
    deck += " mctl 1\n";
    for (const geometry::Loop& loop : area.loops) {
        // Only a loop whose kind is kOuterLoop is "out"; every other kind is written as "in".
        const char* side = loop.kind != geometry::kOuterLoop ? "in" : "out";
        for (const geometry::AnyCurve& segment : loop.curves) {
            // The sarb prefix is written only for straight segments, so the marker line of an
            // unknown curve stands on its own line.
            if (segment.line) {
                deck += " sarb ";
                deck += side;
                deck += " ; ";
            }
            append_segment(deck, segment);
        }
    }
}

}  // namespace

std::string mesh_deck(const std::string& project_name, const std::vector<std::shared_ptr<Entity>>& entities) {
    std::string deck = "#define project=" + project_name + "\n";
    deck += "+prog gridwerk\n";
    deck += "head\n";
    deck += "syst spac\n";
    deck += "ctrl mesh 2\n";
    deck += "ctrl hmin 0.5\n";
    deck += "ctrl efac 0\n";
    deck += "ctrl fine 0\n";
    for (const std::shared_ptr<Entity>& entity : entities) {
        if (entity->no <= 0) continue;
        // When an entity holds more than one of spt, sln and sar, only the first present in that
        // order is written.
        if (entity->spt)
            append_point(deck, entity->no, entity->spt.value());
        else if (entity->sln)
            append_line(deck, entity->no, entity->sln.value());
        else if (entity->sar)
            append_area(deck, entity->no, entity->sar.value());
    }
    // Every record has ended its own line by now, so "end" always starts a fresh line.
    deck += "end\n";
    return deck;
}

}  // namespace tessarin::model::fea
