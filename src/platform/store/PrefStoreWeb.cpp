#include <emscripten.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/store/PrefStore.h"

// PrefStore in the browser: each value is one localStorage item, PREFIX + key, written by the Set
// that changes it (one setItem, which the browser applies whole or not at all). Values are text:
// "i" and the integer, or "f" and the float in hexadecimal (exact). A browser that refuses storage
// (full, private mode, switched off) is reported once, and the game goes on in memory.

namespace fs = std::filesystem;

// clang-format off
EM_JS(int, sd_storage_open, (const char* prefix), {
    try {
        var storage = window.localStorage;
        var p = UTF8ToString(prefix);
        var keys = [];
        for (var i = 0; i < storage.length; ++i) {
            var k = storage.key(i);
            if (k !== null && k.startsWith(p)) keys.push(k);
        }
        Module.sdStorageKeys = keys;
        return keys.length;
    } catch (e) {
        Module.sdStorageError = String(e && e.name ? e.name + ": " + e.message : e);
        return -1;
    }
});

// The i-th key found by sd_storage_open, without its prefix, and its value: malloc'd UTF-8 strings.
EM_JS(char*, sd_storage_key, (int i, int prefixLength), {
    return allocateUTF8(Module.sdStorageKeys[i].substring(prefixLength));
});
EM_JS(char*, sd_storage_value, (int i), {
    var v = window.localStorage.getItem(Module.sdStorageKeys[i]);
    return allocateUTF8(v === null ? "" : v);
});

EM_JS(int, sd_storage_set, (const char* key, int keyLength, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key, keyLength), UTF8ToString(value));
        return 0;
    } catch (e) {
        Module.sdStorageError = String(e && e.name ? e.name + ": " + e.message : e);
        return 1;
    }
});

EM_JS(char*, sd_storage_error, (), {
    return allocateUTF8(Module.sdStorageError || "unknown error");
});
// clang-format on

namespace store {
namespace {

std::string TakeString(char* text) {
    std::string out = text != nullptr ? text : "";
    std::free(text);
    return out;
}

// An item another program wrote, or one this store cannot read back exactly, reads as missing.
bool ParseValue(const std::string& text, int& i, float& f, bool& isFloat) {
    if (text.size() < 2) return false;
    const char* body = text.c_str() + 1;
    char* end = nullptr;
    errno = 0;
    if (text[0] == 'i') {
        long v = std::strtol(body, &end, 10);
        if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
        i = int(v);
        isFloat = false;
        return true;
    }
    if (text[0] == 'f') {
        f = std::strtof(body, &end);
        if (*end != '\0' || std::isnan(f)) return false;
        isFloat = true;
        return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& dataDir, std::ostream& warnings, const char*) {
    std::unique_ptr<PrefStore> prefs(new PrefStore());
    std::string name = dataDir.filename().string();
    if (name.empty()) name = dataDir.parent_path().filename().string();
    prefs->keyPrefix = (name.empty() ? std::string("steeldune") : name) + ".";
    prefs->warnings = &warnings;
    int count = sd_storage_open(prefs->keyPrefix.c_str());
    if (count < 0) {
        warnings << "Warning: the browser gives no storage for saved progress (" << TakeString(sd_storage_error())
                 << "); this session's progress is kept in memory only." << std::endl;
        return prefs;
    }
    prefs->persistent = true;
    for (int i = 0; i < count; ++i) {
        std::string key = TakeString(sd_storage_key(i, int(prefs->keyPrefix.size())));
        int iv = 0;
        float fv = 0;
        bool isFloat = false;
        if (!ParseValue(TakeString(sd_storage_value(i)), iv, fv, isFloat)) continue;
        if (isFloat) {
            prefs->values.insert_or_assign(std::move(key), fv);
        } else {
            prefs->values.insert_or_assign(std::move(key), iv);
        }
    }
    return prefs;
}

fs::path PrefStore::DefaultDataDir() { return "steeldune"; }

PrefStore::~PrefStore() = default;

void PrefStore::Persist(std::string_view key, const Value& value) {
    if (!persistent) return;
    char text[64];
    if (const int* i = std::get_if<int>(&value)) {
        std::snprintf(text, sizeof text, "i%d", *i);
    } else {
        std::snprintf(text, sizeof text, "f%a", double(std::get<float>(value)));
    }
    std::string item = keyPrefix;
    item.append(key);
    if (sd_storage_set(item.data(), int(item.size()), text) == 0) return;
    // The game goes on: a full or refused storage must not stop a level, and memory keeps the value.
    persistent = false;
    if (warnings)
        *warnings << "Warning: the browser refused to save \"" << std::string(key) << "\" ("
                  << TakeString(sd_storage_error()) << "); from now on this session's progress is kept in memory only."
                  << std::endl;
}

}  // namespace store
