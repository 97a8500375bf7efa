// The monkey soak: three minutes of game time of random input in every scene of the game, under
// the sanitizers. A run fails on a crash or sanitizer report, on any [error] line, and on the
// monkey's "stuck" line (the time scale held at 0 with nothing on screen to press).

#include "app/Monkey.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/GameClock.h"
#include "platform/engine/Reflection.h"
#include "platform/engine/TypeRegistry.h"
#include "tests/app/RunHarness.h"

namespace {

const std::filesystem::path kScenes = std::filesystem::path(STEELDUNE_SOURCE_DIR) / "scenes";

struct SoakCase {
    const char* scene;
    uint64_t seed;
    bool hasButtons = true;
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.scene << " seed " << c.seed; }

class MonkeySoakTest : public ::testing::TestWithParam<SoakCase> {};

TEST_P(MonkeySoakTest, RandomPlayRaisesNoErrorAndNeverStrandsThePlayer) {
    TempDir data;
    app::RunOptions opts;
    opts.scenes = kScenes;
    opts.data = data.path;
    opts.scene = GetParam().scene;
    opts.seed = GetParam().seed;
    RunResult r = RunWithOptions(opts, "monkey 180\n");
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int presses = 0;
    while (std::getline(lines, line)) {
        EXPECT_NE(line.rfind("[error]", 0), 0u) << line;
        EXPECT_NE(line.rfind("[monkey]", 0), 0u) << line;
        presses += line.rfind("[audio] Click", 0) == 0;
    }
    if (GetParam().hasButtons) EXPECT_GT(presses, 0) << "the monkey pressed nothing:\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(Scenes, MonkeySoakTest,
                         ::testing::Values(SoakCase{"Consent", 1}, SoakCase{"Main_Menu", 2},
                                           SoakCase{"TankSelection", 3}, SoakCase{"Mission", 4},
                                           SoakCase{"DeserScene 1", 5}, SoakCase{"Tutorial", 6},
                                           SoakCase{"ThirdPersonScene", 7}, SoakCase{"DeserScene", 8},
                                           SoakCase{"AdTest", 9}),
                         [](const auto& info) {
                             std::string name = info.param.scene;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Pauses the game as its scene opens, as an end panel does.
class Pauser : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<Pauser>&) {}

   protected:
    void Start() override { Clock().SetTimeScale(0); }
};

// A stranded player is seen: a pause with no way out on screen makes the monkey say so, once, after
// sixty seconds; a pause that shows a button does not.
TEST(MonkeyTest, APauseWithNothingToPressIsReportedOnceAfterSixtySeconds) {
    engine::TypeRegistry::Global().Register<Pauser>("MonkeyTestPauser");
    const std::string stuckLine = "[monkey] stuck: time scale 0 for 60 s with nothing on screen to press";
    struct Case {
        const char* canvasChildren;
        int stuckLines;
    };
    for (Case c :
         {Case{"", 1}, Case{R"({"name": "Resume", "components": [{"type": "RectLayout", "anchors": [0, 0, 0, 0],
                                       "offsets": [500, 300, 700, 400]}, {"type": "Button"}]})",
                            0}}) {
        TempDir scenes, data;
        scenes.Write("build.json", R"({"scenes": ["Stuck"]})");
        scenes.Write("Stuck.json",
                     std::string(R"({"nodes": [{"name": "Game", "components": [{"type": "MonkeyTestPauser"}]},
            {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)") +
                         c.canvasChildren + "]}]}");
        app::RunOptions opts;
        opts.scenes = scenes.path;
        opts.data = data.path;
        RunResult r = RunWithOptions(opts, "monkey 59\nprint timescale\nmonkey 70\n");
        EXPECT_EQ(r.code, 0) << r.err;
        size_t firstPrint = r.out.find("[timescale] 0");
        ASSERT_NE(firstPrint, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(stuckLine), c.stuckLines ? r.out.find(stuckLine, firstPrint) : std::string::npos)
            << "not before sixty seconds:\n"
            << r.out;
        int count = 0;
        for (size_t at = r.out.find(stuckLine); at != std::string::npos; at = r.out.find(stuckLine, at + 1)) ++count;
        EXPECT_EQ(count, c.stuckLines) << r.out;
    }
}

}  // namespace
