/*
 * Drives fea::export_jobdeck through DeckProject on projects built row by row, and compares the
 * decks it appends to the reply. With the mesh flag it appends the section deck, the mesh deck and
 * the master file in that order. Without the flag it leaves out the mesh deck and does not read
 * the entities. A failure partway leaves the reply as it was, and numbers come out independent of
 * the global locale.
 */
#include <locale>
#include <string>
#include <vector>

#include <Poco/Exception.h>
#include <bond/core/exception.h>
#include <gtest/gtest.h>

#include "deck_project.h"

using namespace deck_test;

namespace {

// The section deck for a project without cross sections: header and material lines, a blank line,
// then end.
const std::string empty_section_deck =
    "#define project=project\n"
    "+prog quersek\n"
    "head sections\n"
    "norm DIN '1045-1'\n"
    "echo sect\n"
    "conc 1   C  25\n"
    "stee 2 BST 500\n"
    "\n"
    "end\n";

// The master file includes both decks under the define projekt, even when no mesh deck was
// exported.
const std::string master_file =
    "#define projekt=project\n"
    "#include \"$(projekt)_qrs.dat\"\n"
    "#include \"$(projekt)_msh.dat\"\n";

fea::JobdeckFile file(std::string name, std::string content) {
    fea::JobdeckFile f;
    f.name = std::move(name);
    f.content = std::move(content);
    return f;
}

TEST(ExportJobdeck, EmptyProjectGivesTheBareDecks) {
    DeckProject deck;
    const fea::JobdeckFiles files = deck.export_decks(true);
    EXPECT_EQ(files.files, (std::vector<fea::JobdeckFile>{
                               file("project_qrs.dat", empty_section_deck),
                               file("project_msh.dat", mesh_header + "end\n"),
                               file("project.dat", master_file),
                           }));
    // The log holds a single entry, the project's instance id followed by the entity query.
    EXPECT_EQ(deck.log.texts(), std::vector<std::string>{deck.project.instance_id + "select all entities"});
}

TEST(ExportJobdeck, WithoutMeshDeckTheMasterStillIncludesIt) {
    DeckProject deck;
    // Two 0xff bytes cannot be decoded as an entity; decoding them throws, as the
    // undecodable-entity test shows. The export succeeds here only because it never reads them.
    const std::uint8_t garbage[] = {0xff, 0xff};
    deck.add_entity_raw(1, bond::blob(garbage, sizeof garbage));

    // The entities are not even read.
    const fea::JobdeckFiles files = deck.export_decks(false);
    EXPECT_EQ(files.files, (std::vector<fea::JobdeckFile>{
                               file("project_qrs.dat", empty_section_deck),
                               file("project.dat", master_file),
                           }));
    EXPECT_TRUE(deck.log.texts().empty());
}

TEST(ExportJobdeck, OneSquareSectionPerRowInTableOrder) {
    DeckProject deck;
    // The rows come out in the order they were inserted. A missing name gives titl ''. The number
    // stored as the text '40' comes out as 40. The SQL doubled quote is stored as one quote and
    // written into the deck unescaped.
    deck.project.exec(
        "insert into cross_section (number, guid, name, type, area, zs, ys, iy, iz, iyz, it, raw) "
        "values (12, 'a', 'HEB 200', 'I', 0, 0, 0, 0, 0, 0, 0, x'00')");
    // Written by the geometry upsert alone: no name yet.
    deck.project.exec("insert into cross_section (number, raw) values (3, x'00')");
    // Stored as text by some other writer; the deck wants the number.
    deck.project.exec("insert into cross_section (number, name) values ('40', 'it''s round')");

    // Every one of the three rows gets the same square, with corners at plus and minus 0.25 in Y
    // and Z.
    const std::string section =
        "poly O\n"
        "vert 10   Y -0.25   Z -0.25\n"
        "      11  Y  0.25   Z -0.25\n"
        "      12  Y  0.25   Z  0.25\n"
        "      13  Y -0.25   Z  0.25\n"
        "cut  1 zb  S\n"
        "\n";
    const std::string expected =
        "#define project=project\n"
        "+prog quersek\n"
        "head sections\n"
        "norm DIN '1045-1'\n"
        "echo sect\n"
        "conc 1   C  25\n"
        "stee 2 BST 500\n"
        "\n"
        "sect 12 titl 'HEB 200'\n" + section +
        "sect 3 titl ''\n" + section +
        "sect 40 titl 'it's round'\n" + section +
        "end\n";
    EXPECT_EQ(deck.export_decks(false).files.at(0).content, expected);
}

TEST(ExportJobdeck, SectionWithoutNumberFailsAndAppendsNothing) {
    DeckProject deck;
    // A row with a null number makes the conversion throw Poco's InvalidAccessException.
    deck.project.exec("insert into cross_section (name) values ('lost')");
    fea::JobdeckFiles before;
    before.files.push_back(file("kept.dat", "x"));

    fea::JobdeckFiles reply = before;
    fea::ExportJobdeckRequest request;
    request.with_mesh = true;
    try {
        fea::export_jobdeck(deck.context, request, reply);
        FAIL() << "exported a section without number";
    } catch (const Poco::InvalidAccessException& error) {
        EXPECT_EQ(error.message(), "Can not convert empty value.");
    }
    // The reply still holds only kept.dat, so nothing was appended before the failure.
    EXPECT_EQ(reply, before);
}

TEST(ExportJobdeck, UndecodableEntityFailsAndAppendsNothing) {
    DeckProject deck;
    const std::uint8_t garbage[] = {0xff, 0xff};
    deck.add_entity_raw(1, bond::blob(garbage, sizeof garbage));

    fea::JobdeckFiles reply;
    fea::ExportJobdeckRequest request;
    request.with_mesh = true;
    EXPECT_THROW(fea::export_jobdeck(deck.context, request, reply), bond::Exception);
    EXPECT_TRUE(reply.files.empty());
}

TEST(ExportJobdeck, AppendsAfterWhatTheReplyHolds) {
    DeckProject deck;
    fea::JobdeckFiles reply;
    reply.files.push_back(file("earlier.dat", "x"));
    // export_decks takes the reply by value, hands it to export_jobdeck and returns it, so the
    // earlier file stays first, followed by the section deck and the master.
    reply = deck.export_decks(false, reply);
    ASSERT_EQ(reply.files.size(), 3u);
    EXPECT_EQ(reply.files[0].name, "earlier.dat");
    EXPECT_EQ(reply.files[1].name, "project_qrs.dat");
    EXPECT_EQ(reply.files[2].name, "project.dat");
}

// A locale that writes numbers the way much of Europe does.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(ExportJobdeck, NumbersIgnoreTheProcessLocale) {
    DeckProject deck;
    fea::Entity entity;
    entity.no = 1234567;
    fea::StructuralPoint& point = entity.spt.set();
    point.position.x = 1234567.5;
    deck.add_entity(entity);

    // locale::global returns the locale it replaces. That locale is restored both on a throw and
    // afterwards, so later tests run with it back.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    std::string content;
    try {
        content = deck.mesh_deck();
    } catch (...) {
        std::locale::global(previous);
        throw;
    }
    std::locale::global(previous);

    // The expected line has a decimal point, four decimals, no grouping, and 0.0000 for every
    // value left unset.
    EXPECT_EQ(content, mesh_header +
                           "spt 1234567 x 1234567.5000 0.0000 0.0000 sx 0.0000 0.0000 0.0000 nx 0.0000 0.0000 0.0000\n"
                           "end\n");
}

}  // namespace
