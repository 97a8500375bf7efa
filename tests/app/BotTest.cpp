#include "app/Bot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Widgets.h"
#include "platform/kits/MiniMapKit.h"
#include "platform/kits/TankKit.h"
#include "platform/kits/WeaponKit.h"
#include "platform/store/PrefStore.h"
#include "tests/app/RunHarness.h"

// The fixture field (tests/app/fixtures/bot/Field.json): the player's tank with an unlimited gun and
// a missile launcher, three units (one patrolling, one behind a wall), a pick-up of four missiles, a
// refill point, and a dashboard with fire, pause, launcher, pick and refill buttons and a fuel bar.
// The scene opens paused under a hint. These stand-ins play the game's part, as simply as they can.
namespace {

engine::Image* ImageAt(const engine::Ref<engine::Node>& node) {
    return node ? node->GetComponent<engine::Image>() : nullptr;
}

// Counts the units down and shows the end panel, paused, when the last one goes.
class BotFixtureReferee : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BotFixtureReferee>& c) {
        c.Configured("units", &BotFixtureReferee::units)
            .Configured("endPanel", &BotFixtureReferee::endPanel)
            .Configured("offerPanel", &BotFixtureReferee::offerPanel)
            .Configured("startPaused", &BotFixtureReferee::startPaused)
            .Configured("tank", &BotFixtureReferee::tank)
            .Field("minVelocity", &BotFixtureReferee::minVelocity)
            .Field("down", &BotFixtureReferee::down)
            .Field("frames", &BotFixtureReferee::frames)
            .Field("vertical", &BotFixtureReferee::vertical)
            .Field("horizontal", &BotFixtureReferee::horizontal)
            .Field("mouseX", &BotFixtureReferee::mouseX)
            .Op("Say", &BotFixtureReferee::Say)
            .Op("SetTimeScale", &BotFixtureReferee::SetTimeScale)
            .Op("Offer", &BotFixtureReferee::Offer);
    }
    int units = 0;
    engine::Ref<engine::Node> endPanel, offerPanel, tank;
    bool startPaused = false;
    // The lowest drive speed of the tank so far: below 0 it has reversed.
    float minVelocity = 0;
    int down = 0;
    int frames = 0;
    float vertical = 0, horizontal = 0, mouseX = 0;

    void Say(std::string text) { Log(text); }
    void SetTimeScale(float scale) { Clock().SetTimeScale(scale); }
    void Offer() {
        Clock().SetTimeScale(0);
        offerPanel->SetActive(true);
    }
    void UnitDown() {
        if (++down < units) return;
        Log("cleared at frame " + std::to_string(Clock().FrameCount()));
        endPanel->SetActive(true);
        Clock().SetTimeScale(0);
    }

   protected:
    void Start() override {
        if (startPaused) Clock().SetTimeScale(0);
    }
    // Every frame, paused or not: what the sticks read.
    void Update() override {
        ++frames;
        vertical = GetInput().GetAxis("Vertical");
        horizontal = GetInput().GetAxis("Horizontal");
        mouseX = GetInput().GetAxis("Mouse X");
        if (tank) minVelocity = std::min(minVelocity, tank->GetComponent<TankKit::TankController>()->velocity);
    }
};

// A unit's health bar, lowered by each projectile's damage; at 0 the unit goes off the map and the field.
class BotFixtureUnit : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BotFixtureUnit>& c) {
        c.Configured("referee", &BotFixtureUnit::referee)
            .Configured("healthBar", &BotFixtureUnit::healthBar)
            .Configured("maxHealth", &BotFixtureUnit::maxHealth)
            .Field("hits", &BotFixtureUnit::hits);
    }
    engine::Ref<engine::Node> referee, healthBar;
    float maxHealth = 100;
    int hits = 0;

   protected:
    void OnTriggerEnter(engine::Collider& other) override {
        auto* damage = other.GetNode().GetComponent<WeaponKit::Damage>();
        engine::Image* bar = ImageAt(healthBar);
        if (!damage || !bar || bar->fillAmount <= 0) return;
        ++hits;
        Log("hit " + GetNode().Name() + " by " + other.GetNode().Name() + " " + std::to_string(damage->damage));
        bar->fillAmount -= float(damage->damage) / maxHealth;
        if (bar->fillAmount > 0) return;
        GetNode().GetComponent<MiniMapKit::MapMarker>()->DestroyMarker();
        Log("destroyed " + GetNode().Name() + " after " + std::to_string(hits) + " hits");
        referee->GetComponent<BotFixtureReferee>()->UnitDown();
        GetNode().SetActive(false);
    }
};

// Offers itself on the pick panel while the tank touches it; the pick button takes it.
class BotFixturePickup : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BotFixturePickup>& c) {
        c.Configured("kind", &BotFixturePickup::kind)
            .Configured("quantity", &BotFixturePickup::quantity)
            .Configured("panel", &BotFixturePickup::panel)
            .Op("Take", &BotFixturePickup::Take);
    }
    std::string kind;
    int quantity = 0;
    engine::Ref<engine::Node> panel;

    void Take() {
        if (!touching) return;
        Prefs().SetInt(kind, Prefs().GetInt(kind) + quantity);
        Log("picked " + kind + " " + std::to_string(quantity));
        panel->SetActive(false);
        GetNode().SetActive(false);
    }

   protected:
    void OnTriggerEnter(engine::Collider& other) override {
        if (other.GetNode().Tag() != "Player") return;
        touching = true;
        panel->SetActive(true);
    }
    void OnTriggerExit(engine::Collider&) override {
        touching = false;
        panel->SetActive(false);
    }

   private:
    bool touching = false;
};

class BotFixtureFuel : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BotFixtureFuel>& c) {
        c.Configured("tank", &BotFixtureFuel::tank)
            .Configured("bar", &BotFixtureFuel::bar)
            .Configured("fuel", &BotFixtureFuel::fuel)
            .Configured("drain", &BotFixtureFuel::drain)
            .Op("SetFuel", &BotFixtureFuel::SetFuel)
            .Op("Refill", &BotFixtureFuel::Refill);
    }
    engine::Ref<engine::Node> tank, bar;
    float fuel = 100;
    // Fuel units per unit of speed per second, at speed 4 or more.
    float drain = 0;

    void SetFuel(float value) {
        fuel = value;
        ImageAt(bar)->fillAmount = fuel / 100;
    }
    void Refill() {
        SetFuel(100);
        Log("refuelled");
    }

   protected:
    void Start() override { SetFuel(fuel); }
    void Update() override {
        auto* controller = tank->GetComponent<TankKit::TankController>();
        if (float speed = controller->CurrentSpeed(); speed >= 4) SetFuel(fuel - speed * drain * Clock().DeltaTime());
        controller->canControl = fuel > 0;
    }
};

// Shows its prompt while the tank stands in it; after a tap of the prompt, two seconds below speed 4 fill the tank.
class BotFixtureRefill : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BotFixtureRefill>& c) {
        c.Configured("prompt", &BotFixtureRefill::prompt)
            .Configured("fuel", &BotFixtureRefill::fuel)
            .Op("Begin", &BotFixtureRefill::Begin);
    }
    engine::Ref<engine::Node> prompt, fuel;

    void Begin() {
        if (!tank) return;
        left = 2;
        prompt->SetActive(false);
        Log("refill begins");
    }

   protected:
    void OnTriggerEnter(engine::Collider& other) override {
        if (other.GetNode().Tag() != "Player") return;
        tank = &other.GetNode();
        prompt->SetActive(true);
    }
    void OnTriggerExit(engine::Collider&) override {
        tank = nullptr;
        left = -1;
        prompt->SetActive(false);
    }
    void Update() override {
        if (!tank || left < 0) return;
        float speed = tank->GetComponent<TankKit::TankController>()->CurrentSpeed();
        if (speed > 4) {
            left = -1;
            prompt->SetActive(true);
            Log("refill abandoned");
        } else if (speed < 4 && (left -= Clock().DeltaTime()) <= 0) {
            left = -1;
            fuel->GetComponent<BotFixtureFuel>()->Refill();
        }
    }

   private:
    engine::Ref<engine::Node> tank;
    float left = -1;
};

// A launcher button's label: the stored count of its kind, in two digits at least.
class BotFixtureCount : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BotFixtureCount>& c) { c.Configured("key", &BotFixtureCount::key); }
    std::string key;

   protected:
    void Update() override {
        char text[16];
        std::snprintf(text, sizeof text, "%02d", Prefs().GetInt(key));
        GetNode().GetComponent<engine::Text>()->text = text;
    }
};

// Turns its camera to look back, once, a set time after it is armed.
class BotFixtureLookAway : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<BotFixtureLookAway>& c) { c.Op("Arm", &BotFixtureLookAway::Arm); }
    void Arm(float seconds) { at = Clock().Time() + seconds; }

   protected:
    void Update() override {
        if (at < 0 || Clock().Time() < at) return;
        at = -1;
        GetNode().SetLocalRotation(engine::Quat::FromEuler({0, 180, 0}));
        Log("looking back");
    }

   private:
    double at = -1;
};

std::vector<std::string> Lines(const std::string& out, const std::string& prefix = "") {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Where the line comes in the output; -1 when it does not.
long IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : long(it - lines.begin());
}

// The frame of the "cleared at frame N" line; -1 when the field was not cleared.
long ClearedFrame(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (line.rfind("[log] cleared at frame ", 0) == 0) return std::stol(line.substr(23));
    return -1;
}

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

class BotTest : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        auto& r = engine::TypeRegistry::Global();
        r.Register<BotFixtureReferee>("BotFixtureReferee");
        r.Register<BotFixtureUnit>("BotFixtureUnit");
        r.Register<BotFixturePickup>("BotFixturePickup");
        r.Register<BotFixtureFuel>("BotFixtureFuel");
        r.Register<BotFixtureRefill>("BotFixtureRefill");
        r.Register<BotFixtureCount>("BotFixtureCount");
        r.Register<BotFixtureLookAway>("BotFixtureLookAway");
    }
    // Plays the script on a fixture scene with a new player's saved progress.
    static RunResult Play(const std::string& script, const std::string& scene = "Field") {
        TempDir data;
        RunResult r = RunScript(STEELDUNE_SOURCE_DIR "/tests/app/fixtures/bot", script, data.path, scene);
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_EQ(r.err, "");
        for (const auto& line : Lines(r.out, "[error]")) ADD_FAILURE() << line;
        for (const auto& line : Lines(r.out, "[fail]")) ADD_FAILURE() << line;
        return r;
    }
};

bool Destroyed(const std::vector<std::string>& lines, const std::string& unit) {
    for (const auto& line : lines)
        if (line.rfind("[log] destroyed " + unit + " ", 0) == 0) return true;
    return false;
}

TEST_F(BotTest, ClearsTheFieldTakingThePickUpAndGoingRoundTheWall) {
    RunResult r = Play("autoplay 60\nprint timescale\nprint field Referee BotFixtureReferee.frames\n");
    std::vector<std::string> lines = Lines(r.out);
    std::vector<std::string> bot = Lines(r.out, "[bot]");
    for (const char* unit : {"A", "B", "C"}) EXPECT_TRUE(Destroyed(lines, unit)) << unit << "\n" << r.out;
    long cleared = ClearedFrame(lines);
    ASSERT_GT(cleared, 0) << r.out;
    EXPECT_LT(cleared, 30 * 60) << "frames to clear the field";
    for (const auto& line : bot) EXPECT_EQ(line.rfind("[bot] giveup", 0), std::string::npos) << line;

    // The hint first, then the pick-up in sight, then the targets; the missiles are spent and the gun
    // taken back.
    ASSERT_FALSE(bot.empty());
    EXPECT_EQ(bot.front(), "[bot] hint Canvas/Hint/OkBtn");
    long pickup = IndexOf(lines, "[bot] pickup Supply");
    long picked = IndexOf(lines, "[log] picked missile 4");
    long toMissiles = IndexOf(lines, "[bot] switch Canvas/Dashboard/Weapon2");
    long toGun = IndexOf(lines, "[bot] switch Canvas/Dashboard/Weapon1");
    EXPECT_GE(pickup, 0) << r.out;
    EXPECT_GT(picked, pickup);
    EXPECT_GT(toMissiles, picked);
    EXPECT_GT(toGun, toMissiles);
    EXPECT_TRUE(Has(lines, "[log] hit A by Missile 50") || Has(lines, "[log] hit B by Missile 50")) << r.out;
    for (const char* unit : {"Units/A", "Units/B", "Units/C"})
        EXPECT_TRUE(Has(bot, std::string("[bot] target ") + unit)) << unit << "\n" << r.out;

    // At the end panel it waits: the frames run on, and nothing is tapped.
    EXPECT_FALSE(Has(lines, "[log] paused")) << "it never taps pause";
    EXPECT_FALSE(Has(lines, "[log] next")) << "it leaves the end panel alone";
    EXPECT_EQ(lines.back(), "[field] Referee BotFixtureReferee.frames=3600");
    EXPECT_TRUE(Has(lines, "[timescale] 0"));
    long clearedAt = IndexOf(lines, "[log] cleared at frame " + std::to_string(cleared));
    for (size_t i = size_t(clearedAt); i < lines.size(); ++i)
        EXPECT_NE(lines[i].rfind("[bot]", 0), 0u) << "after the end: " << lines[i];
}

TEST_F(BotTest, GoldenRun) {
    // Under the default seed the run prints the same lines every time. A change here is a change of
    // the bot's play or of the game under it: look at the new run before pinning its figures.
    RunResult r = Play("autoplay 30\n");
    std::vector<std::string> lines = Lines(r.out);
    EXPECT_EQ(ClearedFrame(lines), 730) << r.out;
    EXPECT_EQ(Fnv1a(r.out), 4427881802124884888u) << r.out;
}

TEST_F(BotTest, RunsTheFramesAWaitRunsAndLetsGoOfTheSticks) {
    for (const char* seconds : {"0", "0.5", "0.51", "3"}) {
        SCOPED_TRACE(seconds);
        std::string s = seconds;
        RunResult r = Play("autoplay " + s + "\nprint field Referee BotFixtureReferee.frames\nwait " + s +
                           "\nprint field Referee BotFixtureReferee.frames\n");
        std::vector<std::string> frames = Lines(r.out, "[field]");
        ASSERT_EQ(frames.size(), 2u);
        long played = std::stol(frames[0].substr(frames[0].find('=') + 1));
        long after = std::stol(frames[1].substr(frames[1].find('=') + 1));
        EXPECT_EQ(after, 2 * played) << "a wait of the same seconds runs as many frames";
        EXPECT_EQ(played, long(std::ceil(std::stod(s) * 60 - 1e-9)));
    }

    // Driving when it stops; one frame later every stick reads 0.
    RunResult r = Play(
        "autoplay 3\n"
        "print field Referee BotFixtureReferee.vertical\n"
        "frames 1\n"
        "print field Referee BotFixtureReferee.vertical\n"
        "print field Referee BotFixtureReferee.horizontal\n"
        "print field Referee BotFixtureReferee.mouseX\n");
    std::vector<std::string> sticks = Lines(r.out, "[field]");
    ASSERT_EQ(sticks.size(), 4u);
    EXPECT_NE(sticks[0], "[field] Referee BotFixtureReferee.vertical=0") << "it was driving";
    EXPECT_EQ(sticks[1], "[field] Referee BotFixtureReferee.vertical=0");
    EXPECT_EQ(sticks[2], "[field] Referee BotFixtureReferee.horizontal=0");
    EXPECT_EQ(sticks[3], "[field] Referee BotFixtureReferee.mouseX=0");
}

TEST_F(BotTest, WaitsAtThePausePanelAndAnOfferAndPlaysOnOnceTheScriptLetsItGo) {
    struct Case {
        const char* name;
        const char* open;   // what the script does to stop the play
        const char* close;  // and to let it go on
    };
    const Case cases[] = {
        {"pause", "tap Canvas/Dashboard/PauseBtn", "tap Canvas/Panels/Pause/ResumeBtn"},
        {"offer", "call Referee BotFixtureReferee.Offer", "tap Canvas/Panels/Offer/GrantBtn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult r = Play(std::string("autoplay 4\n") + c.open +
                           "\nprint pos Tank\nprint pos Tank/Turret\nautoplay 5\nprint timescale\n"
                           "print pos Tank\nprint pos Tank/Turret\n" +
                           c.close + "\nautoplay 60\n");
        std::vector<std::string> lines = Lines(r.out);
        std::vector<std::string> pos = Lines(r.out, "[pos]");
        ASSERT_EQ(pos.size(), 4u);
        EXPECT_EQ(pos[0], pos[2]) << "the tank stays where it was";
        EXPECT_EQ(pos[1], pos[3]) << "and so does its turret";
        long stop = IndexOf(lines, pos[0]), go = IndexOf(lines, "[timescale] 0");
        ASSERT_GT(go, stop) << r.out;
        for (long i = stop; i < go; ++i) EXPECT_NE(lines[size_t(i)].rfind("[bot]", 0), 0u) << lines[size_t(i)];
        for (long i = stop; i < go; ++i) EXPECT_NE(lines[size_t(i)].rfind("[click]", 0), 0u) << lines[size_t(i)];
        EXPECT_GT(ClearedFrame(lines), 0) << "it plays on once the panel is gone\n" << r.out;
    }
}

TEST_F(BotTest, GoesToTheRefillPointWhenTheFuelBarReadsLowAndTapsItsPrompt) {
    RunResult r = Play(
        "call Canvas/Dashboard BotFixtureFuel.SetFuel 26\n"
        "autoplay 60\n"
        "print fill Canvas/Dashboard/FuelBar\n");
    std::vector<std::string> lines = Lines(r.out);
    long refuel = IndexOf(lines, "[bot] refuel Depot");
    long begins = IndexOf(lines, "[log] refill begins");
    long full = IndexOf(lines, "[log] refuelled");
    EXPECT_GE(refuel, 0) << r.out;
    EXPECT_GT(begins, refuel) << "it tapped the prompt";
    EXPECT_GT(full, begins) << "and stood still until the tank was full";
    EXPECT_FALSE(Has(lines, "[log] refill abandoned")) << r.out;
    EXPECT_GT(ClearedFrame(lines), 0) << "then it went back to the targets\n" << r.out;
    // Below 4 on the way in, it drains nothing after the refill; the last leg drains a little.
    std::vector<std::string> fill = Lines(r.out, "[fill]");
    ASSERT_EQ(fill.size(), 1u);
    EXPECT_GT(std::stof(fill[0].substr(fill[0].find('=') + 1)), 0.9f) << r.out;
}

TEST_F(BotTest, BacksOutWhenASolidItCannotSeeHoldsItUp) {
    // A kerb lower than its casts stops the tank dead on the way to the unit.
    RunResult r = Play(
        "autoplay 30\n"
        "print field Referee BotFixtureReferee.minVelocity\n",
        "Kerb");
    std::vector<std::string> lines = Lines(r.out);
    EXPECT_TRUE(Destroyed(lines, "Far")) << r.out;
    std::vector<std::string> velocity = Lines(r.out, "[field]");
    ASSERT_EQ(velocity.size(), 1u);
    EXPECT_LT(std::stof(velocity[0].substr(velocity[0].find('=') + 1)), -1) << "it backed out";
}

TEST_F(BotTest, GivesUpATargetItCannotReachAndTakesTheNext) {
    // Boxed is the nearer, walled in on every side.
    RunResult r = Play("autoplay 60\n", "Boxed");
    std::vector<std::string> lines = Lines(r.out);
    long first = IndexOf(lines, "[bot] target Units/Boxed");
    long giveup = IndexOf(lines, "[bot] giveup Units/Boxed");
    long next = IndexOf(lines, "[bot] target Units/Open");
    EXPECT_EQ(first, 1) << r.out;
    EXPECT_GT(giveup, first);
    EXPECT_GT(next, giveup);
    EXPECT_TRUE(Destroyed(lines, "Open")) << r.out;
    EXPECT_FALSE(Destroyed(lines, "Boxed"));
    // With no other target left it tries the walled one again.
    EXPECT_GE(IndexOf(std::vector<std::string>(lines.begin() + next, lines.end()), "[bot] target Units/Boxed"), 0)
        << r.out;
}

TEST_F(BotTest, SeesOnlyWhatTheMainCameraShows) {
    // Once the chase camera has taken its place behind the tank, its eye is turned to look back: the
    // units and the pick-up ahead are on the mini-map or in the field, but never on screen.
    RunResult r = Play("frames 1\nface Camera/Eye 0 4 -1000\nautoplay 20\n");
    std::vector<std::string> lines = Lines(r.out);
    for (const auto& line : lines)
        EXPECT_NE(line.rfind("[log] hit ", 0), 0u) << "fired at what it cannot see: " << line;
    EXPECT_FALSE(Has(lines, "[bot] pickup Supply")) << "a tagged pick-up is seen only in view";
    EXPECT_GE(IndexOf(lines, "[bot] target Units/A"), 0) << "the mini-map still shows the targets\n" << r.out;

    RunResult seeing = Play("frames 1\nautoplay 20\n");
    EXPECT_TRUE(Has(Lines(seeing.out), "[bot] pickup Supply")) << seeing.out;
    EXPECT_TRUE(Destroyed(Lines(seeing.out), "A")) << seeing.out;
}

TEST_F(BotTest, KeepsAPickUpItSawWhenTheViewTurnsAway) {
    // The camera looks back a second and a half in, once the bot has the pick-up ahead in view.
    RunResult r = Play("call Camera/Eye BotFixtureLookAway.Arm 1.5\nautoplay 20\n");
    std::vector<std::string> bot = Lines(r.out, "[bot]");
    std::vector<std::string> lines = Lines(r.out);
    long pickup = IndexOf(lines, "[bot] pickup Supply");
    long back = IndexOf(lines, "[log] looking back");
    long picked = IndexOf(lines, "[log] picked missile 4");
    ASSERT_GE(pickup, 0) << r.out;
    ASSERT_GT(back, pickup) << r.out;
    ASSERT_GT(picked, back) << r.out;
    for (long i = pickup + 1; i < picked; ++i)
        EXPECT_NE(lines[size_t(i)].rfind("[bot] target", 0), 0u) << "left the pick-up for " << lines[size_t(i)];
}

TEST_F(BotTest, AutoplayTakesSecondsAsWaitDoes) {
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"autoplay", "-:1: usage: autoplay SECONDS"},
        {"autoplay 1 2", "-:1: usage: autoplay SECONDS"},
        {"autoplay -1", "-:1: autoplay takes seconds of 0 or more"},
        {"autoplay 1e9", "-:1: autoplay 1e9 runs more than 2147483647 frames at 60 fps"},
    };
    for (const Case& c : cases) {
        TempDir data;
        RunResult r = RunScript(STEELDUNE_SOURCE_DIR "/tests/app/fixtures/bot", c.line, data.path);
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_EQ(r.err, std::string(c.error) + "\n") << c.line;
        EXPECT_EQ(r.out, "") << c.line;
    }
}

}  // namespace
