// The combat journeys of tests/flows/combat, played by the runner on the small scenes beside them:
// each runs with every expect holding and no [error] line, and those scenes check clean.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "tests/app/RunHarness.h"

namespace {

const std::filesystem::path kFlows = std::filesystem::path(STEELDUNE_SOURCE_DIR) / "tests/flows/combat";

// Collects the script names from the folder, so a new flow is tested as soon as its file is there.
// Sorting matters because directory iteration has no fixed order, and the test order should not
// depend on the machine.
std::vector<std::string> Flows() {
    std::vector<std::string> flows;
    for (const auto& e : std::filesystem::directory_iterator(kFlows))
        if (e.path().extension() == ".script") flows.push_back(e.path().filename().string());
    std::sort(flows.begin(), flows.end());
    return flows;
}

TEST(CombatFlowsTest, TheirScenesCheckClean) {
    std::ostringstream out, err;
    EXPECT_EQ(app::CheckCommand(kFlows / "scenes", out, err), 0) << out.str() << err.str();
}

class CombatFlowTest : public ::testing::TestWithParam<std::string> {};

TEST_P(CombatFlowTest, RunsWithEveryExpectHoldingAndNoError) {
    std::ifstream in(kFlows / GetParam());
    std::stringstream script;
    script << in.rdbuf();
    // Each flow gets its own temporary data folder, so progress saved by one cannot affect the
    // next.
    TempDir data;
    RunResult r = RunScript(kFlows / "scenes", script.str(), data.path);
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start of the line, so a result
        // of 0 means the line has that prefix. Checking line by line shows the failing step
        // itself.
        EXPECT_NE(line.rfind("[fail]", 0), 0u) << line;
        EXPECT_NE(line.rfind("[error]", 0), 0u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Flows, CombatFlowTest, ::testing::ValuesIn(Flows()), [](const auto& info) {
    // Test names allow only letters, digits and underscores, so a file such as a-b.script becomes
    // a_b. Two files that differ only in punctuation would therefore clash.
    std::string name = info.param.substr(0, info.param.size() - std::string(".script").size());
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
