// Whole journeys through the game, written in the runner's script language: every script in
// tests/flows/ and the demo must run with every expect holding.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/store/PrefStore.h"
#include "tests/app/RunHarness.h"

namespace {

const std::filesystem::path kSource = STEELDUNE_SOURCE_DIR;

std::vector<std::string> Scripts() {
    std::vector<std::string> scripts{"examples/demo.script"};
    std::vector<std::string> flows;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(kSource / "tests/flows", ec))
        if (e.path().extension() == ".script") flows.push_back("tests/flows/" + e.path().filename().string());
    std::sort(flows.begin(), flows.end());
    scripts.insert(scripts.end(), flows.begin(), flows.end());
    return scripts;
}

class FlowTest : public ::testing::TestWithParam<std::string> {};

TEST_P(FlowTest, RunsWithEveryExpectHolding) {
    std::ifstream in(kSource / GetParam());
    std::stringstream script;
    script << in.rdbuf();
    TempDir data;
    RunResult r = RunScript(kSource / "scenes", script.str(), data.path);
    EXPECT_EQ(r.code, 0) << r.err << "\n" << r.out;
    EXPECT_EQ(r.out.find("[fail]"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Scripts, FlowTest, ::testing::ValuesIn(Scripts()), [](const auto& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(Steeldune, UsageErrorsExitTwo) {
    std::string bin = STEELDUNE_BINARY;
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " run --fps 0 >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " fly >/dev/null 2>&1").c_str())), 2);
    EXPECT_EQ(WEXITSTATUS(std::system((bin + " run --scenes /nonexistent --data /tmp >/dev/null 2>&1").c_str())), 2);
}

TEST(Steeldune, StoreHeldByAnotherGameIsRefused) {
    TempDir data;
    auto held = store::PrefStore::Open(data.path);
    held->SetInt("TotalCoin", 5);
    std::string bin = STEELDUNE_BINARY;
    std::string cmd = bin + " run --scenes " + (kSource / "scenes").string() + " --data " + data.path.string() +
                      " --script /dev/null >/dev/null 2>" + (data.path / "err.txt").string();
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
    std::ifstream err(data.path / "err.txt");
    std::string text((std::istreambuf_iterator<char>(err)), {});
    EXPECT_NE(text.find("in use by another running Steel Dune"), std::string::npos) << text;
    EXPECT_EQ(held->GetInt("TotalCoin"), 5);
}

}  // namespace
