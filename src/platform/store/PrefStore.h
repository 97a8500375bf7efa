#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

struct StoreError : std::runtime_error {
    using runtime_error::runtime_error;
};

// Saved progress: small int/float values by key, kept in DIR/prefs.sqlite3 on the desktop and in the
// browser's localStorage in the web build (PrefStoreWeb.cpp), under keys that start with DIR's name.
// Every Set is committed before it returns; Gets are served from memory.
// Not thread-safe: use from the game thread only.
class PrefStore {
   public:
    // Opens (creating if needed) DIR/prefs.sqlite3. Throws StoreError with a clear, user-facing message.
    // sqliteVfs names a registered SQLite VFS to use in place of the default; tests count file syncs through one.
    static std::unique_ptr<PrefStore> Open(const std::filesystem::path& dataDir, std::ostream& warnings = std::cerr,
                                           const char* sqliteVfs = nullptr);
    // Same Get/Set/HasKey behaviour, nothing touches disk; for tests of game code.
    static std::unique_ptr<PrefStore> OpenInMemory();
    // $XDG_DATA_HOME/steeldune, else $HOME/.local/share/steeldune.
    static std::filesystem::path DefaultDataDir();

    // Missing key or a key holding a float gives defaultValue.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value);
    // Missing key or a key holding an int gives defaultValue.
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    // NaN is refused with StoreError: SQLite would save it as NULL.
    void SetFloat(std::string_view key, float value);
    bool HasKey(std::string_view key) const;

    // Every stored key and its value, in key order: what a recorded session starts from.
    struct Entry {
        std::string key;
        bool isFloat = false;
        int intValue = 0;
        float floatValue = 0;
    };
    std::vector<Entry> Entries() const;

    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;
    ~PrefStore();

   private:
    PrefStore() = default;

    using Value = std::variant<int, float>;

    // Lets find() take a string_view without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    void OpenDatabase(const std::filesystem::path& file, const std::filesystem::path& dataDir, const char* sqliteVfs);
    // Both only read: a file that is not our store must leave as it came.
    void CheckSchema(const std::string& where);
    void CheckPages(const std::string& where);
    void CloseDatabase() noexcept;
    void LoadValues(const std::string& where);
    void Write(std::string_view key, const Value& value);
    // Saves one value where the store keeps them (nowhere for the in-memory store); throws StoreError.
    void Persist(std::string_view key, const Value& value);

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    int lockFd = -1;
#ifdef __EMSCRIPTEN__
    std::string keyPrefix;  // a localStorage key is this, then the key
    bool persistent = false;
    std::ostream* warnings = nullptr;
#endif
};

// Where a damaged store file is moved: FILE.corrupt-20261223T071500Z, with -1, -2... added
// when that name (or its -wal/-shm companion) is already taken.
std::filesystem::path CorruptBackupPath(const std::filesystem::path& storeFile,
                                        std::chrono::system_clock::time_point when);

}  // namespace store
