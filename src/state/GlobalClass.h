#pragma once

// Every saved key of the game and the run-time values the components of one scene share.
// No other file spells a key.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/Enums.h"
#include "platform/engine/Node.h"

namespace store {
class PrefStore;
}

// The saved keys with their values when missing. GlobalClass's key strings are taken from here.
namespace Keys {

struct IntKey {
    std::string_view name;
    int missing = 0;
};
struct FloatKey {
    std::string_view name;
    float missing = 0;
};

inline constexpr IntKey Bullets{"bullets"};
inline constexpr IntKey GuidedMissile{"guidedmissile"};
inline constexpr IntKey Missile{"missile"};
inline constexpr IntKey MiniRocket{"minirocket"};
inline constexpr IntKey Laser{"laser"};
inline constexpr IntKey Fuel{"fuel"};
inline constexpr IntKey TotalCoin{"TotalCoin"};
inline constexpr IntKey LevelNo{"LevelNo"};
inline constexpr IntKey LevelOpen{"LevelOpen"};
inline constexpr IntKey SelectedTank{"SelectedTank"};
inline constexpr IntKey Mode{"Mode"};
inline constexpr IntKey Tutorial{"tutorial"};
inline constexpr IntKey GP_Tutorial{"GP_Tutorial"};
// The flag last chosen or bought; written by the flag shop, never read back.
inline constexpr IntKey SlctdFlag{"SlctdFlag"};
// The flag last chosen (so owned and put on the flag material), which the flag shop puts back at
// its start; a flag only bought is not worn until it is chosen. Missing (-1) until a flag is chosen.
inline constexpr IntKey WornFlag{"WornFlag", -1};
inline constexpr IntKey BaseMission{"BaseMission"};
inline constexpr IntKey OpenedMission{"OpenedMission"};
inline constexpr IntKey SelectedBaseMission{"SelectedBaseMission"};
// 1 when "Mission" opens the on-foot shooting level instead of the tank campaign; written 1 by the
// mode panel's On Foot button and 0 by its other mode buttons, read by OnFootSwitch in "Mission".
inline constexpr IntKey OnFoot{"OnFoot"};
// 1 on, 2 off, 0 never set.
inline constexpr IntKey GameMusic{"GameMusic"};
inline constexpr FloatKey Volume{"Volume", 1.0f};
inline constexpr IntKey TermsShown{"TermsShown"};
inline constexpr IntKey userConsent{"userConsent"};
// Ownership of the free flag.
inline constexpr IntKey Pirate{"Pirate"};

// A tank's chosen skin lives under the tank entry's configured SkinPrefs name; -1 is the default skin.
inline constexpr int NoSkin = -1;
constexpr IntKey SkinKey(std::string_view skinPrefs) { return {skinPrefs, NoSkin}; }
// Base missions are numbered from 0: "OpenedMission" and "SelectedBaseMission" name one of these.
inline constexpr int BaseMissions = 5;

int Read(const store::PrefStore& prefs, IntKey key);
float Read(const store::PrefStore& prefs, FloatKey key);
void Write(store::PrefStore& prefs, IntKey key, int value);
// Read, add, write; wraps at 32 bits like every counter of the game.
int Add(store::PrefStore& prefs, IntKey key, int delta);
// A configured key (tank, skin or flag name): 0 when missing.
int ReadOwned(const store::PrefStore& prefs, std::string_view name);
int ReadSkin(const store::PrefStore& prefs, std::string_view skinPrefs);

// Saved indexes, read against the lists they index and against each other. A value no writer leaves
// (a store edited by hand, or kept from a build with longer lists) reads as the key's default and
// prints one "[warning]" line per key for each scene that reads it, so nothing fails frame after
// frame. Reading never writes.

// An index into a list of `entries` entries, spelled `list` in the warning.
int ReadIndex(const engine::Component& reader, IntKey key, size_t entries, std::string_view list);
// "LevelNo": one of `levels` levels, numbered from 1, or 0 for none chosen yet.
int ReadLevel(const engine::Component& reader, size_t levels);
// "OpenedMission": past the last base mission every mission is open, as a "LevelOpen" past the last
// level opens them all.
int ReadOpenedMission(const engine::Component& reader);
// "SelectedBaseMission", also an index into `list`: a mission past the highest opened one was never
// offered by the panel, so it reads as the default too.
int ReadSelectedBaseMission(const engine::Component& reader, size_t entries, std::string_view list);

}  // namespace Keys

// Never used as an object: all its fields are static and live for the whole run.
class GlobalClass : public engine::Component {
   public:
    static void Describe(engine::ClassBuilder<GlobalClass>& c);

    // Values are saved and compared as integers; member names are the supply keys.
    enum class Names { bullets = 0, guidedmissile = 1, missile = 2, minirocket = 3, laser = 4, fuel = 5 };
    enum class ScreenPanel { MainMenu = 0, ModeSelection = 1 };
    enum class CharacterType { Player = 0, Enemy = 1 };

    // The saved key of a supply kind: its member name.
    static std::string_view KeyOf(Names supply);

    static inline std::string Bullets{Keys::Bullets.name};
    static inline std::string GuidedMissile{Keys::GuidedMissile.name};
    static inline std::string Missile{Keys::Missile.name};
    static inline std::string MiniRocket{Keys::MiniRocket.name};
    static inline std::string Laser{Keys::Laser.name};
    static inline std::string Fuel{Keys::Fuel.name};
    static inline std::string TotalCash{Keys::TotalCoin.name};
    static inline std::string PickedItem;
    static inline std::string LevelNo{Keys::LevelNo.name};
    static inline std::string LevelOpen{Keys::LevelOpen.name};
    static inline std::string SelectedTank{Keys::SelectedTank.name};
    static inline std::string Mode{Keys::Mode.name};
    static inline std::string Tutorial{Keys::Tutorial.name};
    static inline std::string GP_Tutorial{Keys::GP_Tutorial.name};
    static inline std::string Selected_Flag{Keys::SlctdFlag.name};
    static inline std::string BaseMission{Keys::BaseMission.name};
    static inline std::string OpenedMission{Keys::OpenedMission.name};
    static inline int EnemiesKilled = 0;
    static inline std::string Selected_BaseMission{Keys::SelectedBaseMission.name};
    static inline engine::Ref<engine::Node> Obj;
    static inline std::string CurrentItemName;
    static inline int Cur_Item_Quantity = 0;
    static inline int Cur_Enemy = 0;
    static inline int TotalEnemies = 0;
};

template <>
struct engine::EnumTraits<GlobalClass::Names> {
    using E = GlobalClass::Names;
    static constexpr std::array<std::pair<std::string_view, E>, 6> members{{{"bullets", E::bullets},
                                                                            {"guidedmissile", E::guidedmissile},
                                                                            {"missile", E::missile},
                                                                            {"minirocket", E::minirocket},
                                                                            {"laser", E::laser},
                                                                            {"fuel", E::fuel}}};
};

template <>
struct engine::EnumTraits<GlobalClass::ScreenPanel> {
    using E = GlobalClass::ScreenPanel;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{
        {{"MainMenu", E::MainMenu}, {"ModeSelection", E::ModeSelection}}};
};

template <>
struct engine::EnumTraits<GlobalClass::CharacterType> {
    using E = GlobalClass::CharacterType;
    static constexpr std::array<std::pair<std::string_view, E>, 2> members{
        {{"Player", E::Player}, {"Enemy", E::Enemy}}};
};
