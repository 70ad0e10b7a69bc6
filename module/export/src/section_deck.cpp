#include "section_deck.h"

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>

#include "deck_numbers.h"

namespace tessarin::model::fea {

std::string section_deck(Poco::Data::Session& session, const std::string& project_name) {
    using Poco::Data::Keywords::now;

    std::string deck = "#define project=" + project_name + "\n";
    deck += "+prog quersek\n";
    deck += "head sections\n";
    deck += "norm DIN '1045-1'\n";
    deck += "echo sect\n";
    deck += "conc 1   C  25\n";
    deck += "stee 2 BST 500\n";
    deck += "\n";

    Poco::Data::Statement select(session);
    select << "select number, name from cross_section", now;
    Poco::Data::RecordSet rows(select);
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        // A section that so far only has its geometry has no name yet; it is
        // still a section of the model. A missing number, which no operation
        // writes, fails the export through the conversion below.
        const std::int64_t number = rows.value(0, row).convert<Poco::Int64>();
        const std::string name = rows.isNull(1, row) ? std::string() : rows.value(1, row).convert<std::string>();
        deck += "sect ";
        append_integer(deck, number);
        deck += " titl '";
        deck += name;
        deck += "'\n";
        deck += "poly O\n";
        deck += "vert 10   Y -0.25   Z -0.25\n";
        deck += "      11  Y  0.25   Z -0.25\n";
        deck += "      12  Y  0.25   Z  0.25\n";
        deck += "      13  Y -0.25   Z  0.25\n";
        deck += "cut  1 zb  S\n";
        deck += "\n";
    }
    deck += "end\n";
    return deck;
}

}  // namespace tessarin::model::fea
