/*
 * Both setters go through Write, which hands the value to Persist first and then updates the map
 * the getters search. A key holds one value of one type: setting the other type replaces it, and
 * the old type's getter then gives its default.
 */
#include "platform/store/PrefStore.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

// What both stores share, the file's and the browser's: the values in memory, which every Get reads.

namespace store {

// std::make_unique cannot reach the private constructor, hence the plain new.
std::unique_ptr<PrefStore> PrefStore::OpenInMemory() { return std::unique_ptr<PrefStore>(new PrefStore()); }

void PrefStore::Write(std::string_view key, const Value& value) {
    Persist(key, value);
    // Memory changes only once the value is saved, so a failed Set leaves the old value readable.
    if (auto it = values.find(key); it != values.end()) {
        it->second = value;
    } else {
        values.emplace(std::string(key), value);
    }
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // Types are not converted: after SetFloat("x", 2.0f), GetInt("x", 7) gives 7.
    const int* v = std::get_if<int>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

void PrefStore::SetInt(std::string_view key, int value) { Write(key, Value(value)); }

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v != nullptr ? *v : defaultValue;
}

void PrefStore::SetFloat(std::string_view key, float value) {
    // Checked before Write, so a refused value changes neither the saved nor the in-memory one.
    if (std::isnan(value)) throw StoreError("Cannot save \"" + std::string(key) + "\": the value is not a number.");
    Write(key, Value(value));
}

bool PrefStore::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

std::vector<PrefStore::Entry> PrefStore::Entries() const {
    std::vector<Entry> out;
    out.reserve(values.size());
    for (const auto& [key, value] : values) {
        Entry e{key};
        if (const float* f = std::get_if<float>(&value)) {
            e.isFloat = true;
            e.floatValue = *f;
        } else {
            e.intValue = std::get<int>(value);
        }
        out.push_back(std::move(e));
    }
    // The map has no fixed order, so sorting makes the result repeatable. Comparison is by bytes:
    // "Mode" comes before "bullets".
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

}  // namespace store
