#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/Commands.h"

namespace {

// A markdown table cell holds a | only escaped, in code spans too.
std::string EscapeCell(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

// The lines of README.md's command table after its header and separator, up to the first line that is not a row.
std::string ReadmeCommandRows() {
    std::ifstream in(std::filesystem::path(STEELDUNE_SOURCE_DIR) / "README.md");
    std::string line, rows;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (!inTable) {
            inTable = line == "| command | what it does |";
            if (inTable) std::getline(in, line);  // |---|---|
            continue;
        }
        if (line.empty() || line[0] != '|') break;
        rows += line + "\n";
    }
    return rows;
}

TEST(CommandTableTest, TheReadmeTableShowsEveryRowsUsageAndHelpInTableOrder) {
    std::string expected;
    for (const app::CommandRow& row : app::CommandTable())
        expected += "| `" + EscapeCell(app::Usage(row)) + "` | " + EscapeCell(row.help) + " |\n";
    EXPECT_EQ(ReadmeCommandRows(), expected) << "README.md's command table should read:\n" << expected;
}

// The parser takes the first row of a name (and verb): a row that repeats one is never reached, and
// the usage of a command joins only the rows that stand together.
TEST(CommandTableTest, EveryRowIsReachedByItsNameAndVerb) {
    auto table = app::CommandTable();
    for (size_t i = 0; i < table.size(); ++i) {
        std::string_view name = table[i].name, verb = table[i].verb;
        bool named = false;
        for (size_t j = 0; j < i; ++j) {
            if (name != table[j].name) continue;
            named = true;
            EXPECT_NE(verb, table[j].verb) << "row " << i << " repeats row " << j << ": " << app::Usage(table[i]);
            EXPECT_EQ(verb.empty(), std::string_view(table[j].verb).empty())
                << "\"" << name << "\" has rows with and without a verb";
        }
        if (named) {
            EXPECT_EQ(std::string_view(table[i - 1].name), name) << "the rows of \"" << name << "\" are apart";
        }
    }
}

}  // namespace
