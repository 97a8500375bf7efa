/*
 * Reads and writes saved values through keys that carry their own defaults, and checks saved
 * indexes before they are used. The checked readers fetch a value with Read, return it when it is
 * in range, and otherwise pass it with a replacement to Misread, which returns the replacement.
 * Misread remembers earlier warnings in one list shared by the whole process. The saved value
 * stays as it was, so the next read checks it again.
 */
#include "state/GlobalClass.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Escape.h"
#include "platform/engine/Random.h"
#include "platform/engine/Reflection.h"
#include "platform/store/PrefStore.h"

namespace Keys {

int Read(const store::PrefStore& prefs, IntKey key) { return prefs.GetInt(key.name, key.missing); }

float Read(const store::PrefStore& prefs, FloatKey key) { return prefs.GetFloat(key.name, key.missing); }

void Write(store::PrefStore& prefs, IntKey key, int value) { prefs.SetInt(key.name, value); }

// Nothing is clamped: a saved 3 with delta -5 is stored and returned as -2, so a caller that needs
// a floor checks first.
int Add(store::PrefStore& prefs, IntKey key, int delta) {
    int value = engine::WrappingAdd(Read(prefs, key), delta);
    prefs.SetInt(key.name, value);
    return value;
}

int ReadOwned(const store::PrefStore& prefs, std::string_view name) { return prefs.GetInt(name, 0); }

int ReadSkin(const store::PrefStore& prefs, std::string_view skinPrefs) { return Read(prefs, SkinKey(skinPrefs)); }

namespace {

// The last warning of each key. The same value read again is quiet while the component that warned
// lives, so a scene whose components all read one key warns once, and the next scene again.
struct Warning {
    std::string key;
    int value = 0;
    engine::Ref<const engine::Component> by;
};

std::vector<Warning>& Warnings() {
    static std::vector<Warning> warnings;
    return warnings;
}

int Misread(const engine::Component& reader, IntKey key, int value, int readAs, const std::string& why) {
    std::vector<Warning>& warnings = Warnings();
    auto it = std::find_if(warnings.begin(), warnings.end(), [&](const Warning& w) { return w.key == key.name; });
    if (it == warnings.end()) {
        it = warnings.insert(warnings.end(), Warning{std::string(key.name), 0, {}});
    } else if (it->value == value && it->by && &it->by->GetEngine() == &reader.GetEngine()) {
        return readAs;
    }
    it->value = value;
    it->by.Reset(&reader);
    reader.Print("[warning] saved \"" + engine::EscapeText(key.name) + "\" is " + std::to_string(value) + ", " + why +
                 ": read as " + std::to_string(readAs));
    return readAs;
}

}  // namespace

int ReadIndex(const engine::Component& reader, IntKey key, size_t entries, std::string_view list) {
    const int value = Read(reader.Prefs(), key);
    // The default passes even when it is no valid index, such as -1, or 0 with an empty list, so
    // callers must allow for it.
    if ((value >= 0 && size_t(value) < entries) || value == key.missing) return value;
    return Misread(reader, key, value, key.missing,
                   "outside " + std::string(list) + " (" + std::to_string(entries) + " entries)");
}

int ReadLevel(const engine::Component& reader, size_t levels) {
    const int value = Read(reader.Prefs(), LevelNo);
    // Levels count from 1, so the upper end is included: with 10 levels, 10 passes and 11 reads as
    // 0.
    if (value >= 0 && size_t(value) <= levels) return value;
    return Misread(reader, LevelNo, value, LevelNo.missing, "not one of the " + std::to_string(levels) + " levels");
}

int ReadOpenedMission(const engine::Component& reader) {
    const int value = Read(reader.Prefs(), OpenedMission);
    if (value >= 0 && value < BaseMissions) return value;
    if (value < 0) return Misread(reader, OpenedMission, value, OpenedMission.missing, "below the first base mission");
    // Clamped rather than reset: with 5 missions a saved 7 reads as 4, while -2 reads as 0.
    return Misread(reader, OpenedMission, value, BaseMissions - 1, "past the last base mission");
}

int ReadSelectedBaseMission(const engine::Component& reader, size_t entries, std::string_view list) {
    const int selected = ReadIndex(reader, SelectedBaseMission, entries, list);
    const int opened = ReadOpenedMission(reader);
    // opened is at least 0, so a selection ReadIndex already replaced by 0 passes here without a
    // second warning. With opened 2, a saved 3 reads as 0.
    if (selected <= opened) return selected;
    return Misread(reader, SelectedBaseMission, selected, SelectedBaseMission.missing,
                   "past \"" + std::string(OpenedMission.name) + "\" " + std::to_string(opened));
}

}  // namespace Keys

// The enum's member names must stay equal to the names in Keys, or supplies would be saved under
// other keys.
std::string_view GlobalClass::KeyOf(Names supply) { return engine::EnumName(supply); }

void GlobalClass::Describe(engine::ClassBuilder<GlobalClass>& c) {
    // Registered under field names, which can differ from the saved key held inside: "TotalCash"
    // holds "TotalCoin".
    c.Static("Bullets", &Bullets)
        .Static("GuidedMissile", &GuidedMissile)
        .Static("Missile", &Missile)
        .Static("MiniRocket", &MiniRocket)
        .Static("Laser", &Laser)
        .Static("Fuel", &Fuel)
        .Static("TotalCash", &TotalCash)
        .Static("PickedItem", &PickedItem)
        .Static("LevelNo", &LevelNo)
        .Static("LevelOpen", &LevelOpen)
        .Static("SelectedTank", &SelectedTank)
        .Static("Mode", &Mode)
        .Static("Tutorial", &Tutorial)
        .Static("GP_Tutorial", &GP_Tutorial)
        .Static("Selected_Flag", &Selected_Flag)
        .Static("BaseMission", &BaseMission)
        .Static("OpenedMission", &OpenedMission)
        .Static("EnemiesKilled", &EnemiesKilled)
        .Static("Selected_BaseMission", &Selected_BaseMission)
        .Static("Obj", &Obj)
        .Static("CurrentItemName", &CurrentItemName)
        .Static("Cur_Item_Quantity", &Cur_Item_Quantity)
        .Static("Cur_Enemy", &Cur_Enemy)
        .Static("TotalEnemies", &TotalEnemies);
}
