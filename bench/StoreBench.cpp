// PrefStore against raw SQLite doing the same work, in one run so the ratios can be read off.
#include "platform/store/PrefStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// FillKeys numbers its keys from 0 to 199, and the benchmarks read or write number 100, a key from
// the middle that is already stored.
constexpr int kKeyCount = 200;  // about what a full game save holds

std::string KeyName(int i) { return "Mission" + std::to_string(i) + ".BestScore"; }

class TempDir {
   public:
    TempDir() {
        // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string, and
        // path is taken from it after the call.
        std::string pattern = (fs::temp_directory_path() / "storebench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    // The error_code overload reports a failed removal through ec instead of throwing, since an
    // exception leaving a destructor would end the program. The benchmarks declare the TempDir
    // before their store, so the store is destroyed before its directory goes.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // A copy would remove the directory in its own destructor while the first object still used
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path path;
};

// The same file settings PrefStore uses, driven directly.
class RawStore {
   public:
    explicit RawStore(const fs::path& file) {
        // NOMUTEX leaves out the connection's own locking, so a RawStore must not be used by two
        // threads at once.
        Check(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                              nullptr));
        Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr));
        // In WAL mode, NORMAL syncs at checkpoints rather than at each commit, so a timed write
        // does not normally wait for the disk.
        Check(sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr));
        // In a STRICT table an ANY column keeps a value as it was bound, so an int comes back as
        // SQLITE_INTEGER, the type GetInt tests for.
        Check(sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value ANY) STRICT", nullptr,
                           nullptr, nullptr));
        // The table has to exist by now, because preparing a statement compiles it against the
        // schema. Both statements are prepared once and reused, so the timed loops hold no SQL
        // parsing.
        Check(sqlite3_prepare_v3(db,
                                 "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr));
        Check(sqlite3_prepare_v3(db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &select,
                                 nullptr));
    }
    ~RawStore() {
        // Statements are finalized before their connection closes; close_v2 would otherwise keep
        // the connection alive until they were.
        sqlite3_finalize(upsert);
        sqlite3_finalize(select);
        sqlite3_close_v2(db);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    void SetInt(const std::string& key, int value) {
        // SQLITE_STATIC makes SQLite keep the pointer without copying the text, so key must stay
        // alive and unchanged through the step.
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, value);
        // An upsert returns no rows, so success is SQLITE_DONE, not SQLITE_OK. With no transaction
        // open, each step commits by itself.
        if (sqlite3_step(upsert) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        // Without the reset, the binds of the next call would fail with SQLITE_MISUSE.
        sqlite3_reset(upsert);
    }

    int GetInt(const std::string& key, int defaultValue) {
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int result = defaultValue;
        const int rc = sqlite3_step(select);
        // A missing key gives SQLITE_DONE, and a value of another type fails the type test; both
        // leave defaultValue in result. Other codes throw.
        if (rc == SQLITE_ROW && sqlite3_column_type(select, 0) == SQLITE_INTEGER) {
            result = sqlite3_column_int(select, 0);
        } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
        // A step that stopped on a row still holds its read transaction open; the reset ends it
        // and lets the next call bind again.
        sqlite3_reset(select);
        return result;
    }

   private:
    // For calls whose success code is SQLITE_OK. Results of sqlite3_step are tested where they
    // occur, as their success codes differ.
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* select = nullptr;
};

// A template in effect: PrefStore and RawStore need no common base, just a SetInt taking a key and
// an int. Key i gets value i.
void FillKeys(auto& target) {
    for (int i = 0; i < kKeyCount; ++i) target.SetInt(KeyName(i), i);
}

void BM_SetInt_PrefStore(benchmark::State& state) {
    TempDir dir;
    std::ostringstream warnings;
    auto prefs = store::PrefStore::Open(dir.path, warnings);
    FillKeys(*prefs);
    // The key is built before the loop, so making the string is not timed.
    const std::string key = KeyName(kKeyCount / 2);
    int value = 0;
    // Key 100 holds 100 at first and then gets 1, 2, 3 and so on, so a write never repeats the
    // value before it.
    for (auto _ : state) prefs->SetInt(key, ++value);
    state.SetItemsProcessed(state.iterations());
}

// A session as the game has it: open the saved store, write, close. Only the write numbered by the argument is
// timed, so the first write of a session reads beside a later one; any set-up belongs to Open, before the first
// frame. Iterations are fixed because every one opens and closes the store.
void BM_SessionSetInt_PrefStore(benchmark::State& state) {
    const int timedWrite = static_cast<int>(state.range(0));
    TempDir dir;
    std::ostringstream warnings;
    // The temporary store is destroyed at the end of this statement, so the filled store is closed
    // before the first session opens it.
    FillKeys(*store::PrefStore::Open(dir.path, warnings));
    const std::string key = KeyName(kKeyCount / 2);
    int value = 0;
    double slowest = 0;
    for (auto _ : state) {
        auto prefs = store::PrefStore::Open(dir.path, warnings);
        // With an argument of 1 this loop does nothing and the session's first write is timed;
        // with 2 it makes one untimed write first.
        for (int i = 1; i < timedWrite; ++i) prefs->SetInt(key, ++value);
        const auto start = std::chrono::steady_clock::now();
        prefs->SetInt(key, ++value);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The registration asks for manual time, so this value is the iteration's time; opening
        // and closing the store stay out of it.
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds);
    }
    state.counters["slowest_us"] = slowest * 1e6;
}

void BM_SetInt_RawSqlite(benchmark::State& state) {
    TempDir dir;
    RawStore raw(dir.path / "prefs.sqlite3");
    FillKeys(raw);
    const std::string key = KeyName(kKeyCount / 2);
    int value = 0;
    for (auto _ : state) raw.SetInt(key, ++value);
    state.SetItemsProcessed(state.iterations());
}

void BM_GetInt_PrefStore(benchmark::State& state) {
    TempDir dir;
    std::ostringstream warnings;
    auto prefs = store::PrefStore::Open(dir.path, warnings);
    FillKeys(*prefs);
    const std::string key = KeyName(kKeyCount / 2);
    // DoNotOptimize keeps the compiler from dropping a read whose result nothing uses.
    for (auto _ : state) benchmark::DoNotOptimize(prefs->GetInt(key, -1));
    state.SetItemsProcessed(state.iterations());
}

void BM_GetInt_RawSqlite(benchmark::State& state) {
    TempDir dir;
    RawStore raw(dir.path / "prefs.sqlite3");
    FillKeys(raw);
    const std::string key = KeyName(kKeyCount / 2);
    for (auto _ : state) benchmark::DoNotOptimize(raw.GetInt(key, -1));
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SetInt_PrefStore);
// Registers two benchmarks from one function, named with write:1 and write:2, each running 200
// sessions.
BENCHMARK(BM_SessionSetInt_PrefStore)->ArgName("write")->Arg(1)->Arg(2)->Iterations(200)->UseManualTime();
BENCHMARK(BM_SetInt_RawSqlite);
BENCHMARK(BM_GetInt_PrefStore);
BENCHMARK(BM_GetInt_RawSqlite);

}  // namespace

BENCHMARK_MAIN();
