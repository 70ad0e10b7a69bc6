#include "section_deck.h"

#include "deck_numbers.h"
#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

std::string section_deck(const ProjectContext& project) {
    std::string deck = "#define project=" + project.project_name + "\n";
    deck += "+prog quersek\n";
    deck += "head sections\n";
    deck += "norm DIN '1045-1'\n";
    deck += "echo sect\n";
    deck += "conc 1   C  25\n";
    deck += "stee 2 BST 500\n";
    deck += "\n";

    PreparedStatement select(project, "select number, name from cross_section");
    while (select.next_row()) {
        // A section that so far only has its geometry has no name yet; it is
        // still a section of the model. A missing number, which no operation
        // writes, fails the export as an empty value.
        require_value(select, 0);
        const std::int64_t number = select.column_int64(0);
        const std::string_view name = select.column_text(1);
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
