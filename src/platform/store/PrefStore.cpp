#include "platform/store/PrefStore.h"

#include <algorithm>

#include <sqlite3.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace store {
namespace {

constexpr const char* kStoreFileName = "prefs.sqlite3";
constexpr const char* kLockFileName = "prefs.lock";
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm"};
constexpr int kBusyTimeoutMs = 2000;

// Raised while opening when the file is not a usable store (damaged, or another program's database),
// so Open can move it aside instead of failing.
struct DamagedStore : StoreError {
    DamagedStore(const std::string& message, std::string why) : StoreError(message), detail(std::move(why)) {}
    std::string detail;
};

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// Damage becomes DamagedStore, so Open moves the file aside; anything else is a plain failure to open.
[[noreturn]] void ThrowOpenError(sqlite3* db, int rc, const std::string& where) {
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (IsDamage(rc)) throw DamagedStore(where + message, message);
    throw StoreError(where + message);
}

// Finalizes on every exit path, including throws.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

bool Taken(const fs::path& candidate) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) return true;
    for (const char* suffix : kCompanionSuffixes) {
        fs::path companion = candidate;
        companion += suffix;
        if (fs::exists(fs::symlink_status(companion, ec))) return true;
    }
    return false;
}

void PrepareFolder(const fs::path& dataDir) {
    if (dataDir.empty()) throw StoreError("Cannot save progress: no folder was given for saved progress.");
    const std::string dir = dataDir.string();
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    std::error_code statusEc;
    const fs::file_status status = fs::status(dataDir, statusEc);
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw StoreError("Cannot save progress: " + dir + " is a file, not a folder.");
    }
    if (!fs::is_directory(status)) {
        const std::string reason = (ec ? ec : statusEc).message();
        throw StoreError("Cannot save progress: could not create the folder " + dir + " (" + reason + ").");
    }
    if (::access(dataDir.c_str(), W_OK | X_OK) != 0) {
        const int err = errno;
        throw StoreError("Cannot save progress: the folder " + dir + " is not writable (" + ErrnoText(err) + ").");
    }
}

// The lock lives in its own file so it never depends on SQLite's locking, and the kernel
// drops it when the process dies, however it dies.
int AcquireLock(const fs::path& dataDir) {
    const fs::path lockPath = dataDir / kLockFileName;
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        throw StoreError("Cannot save progress: could not create " + lockPath.string() + " in the folder " +
                         dataDir.string() + " (" + ErrnoText(err) + ").");
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            throw StoreError("Saved progress in " + dataDir.string() +
                             " is in use by another running Steel Dune. Close the other game and try again.");
        }
        throw StoreError("Cannot lock saved progress in " + dataDir.string() + " (" + ErrnoText(err) + ").");
    }
    return fd;
}

// Companions go first: a stale -wal next to a fresh database would be replayed into it.
fs::path MoveAside(const fs::path& file) {
    const fs::path target = CorruptBackupPath(file, std::chrono::system_clock::now());
    for (const char* suffix : {"-wal", "-shm", ""}) {
        fs::path from = file;
        from += suffix;
        fs::path to = target;
        to += suffix;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, to, ec);
        if (ec) {
            throw StoreError("Saved progress " + file.string() + " is damaged and could not be moved aside to " +
                             to.string() + " (" + ec.message() + ").");
        }
    }
    return target;
}

}  // namespace

fs::path CorruptBackupPath(const fs::path& storeFile, std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);

    fs::path base = storeFile;
    base += ".corrupt-";
    base += stamp;
    if (!Taken(base)) return base;
    for (int n = 1; n < 100000; ++n) {
        fs::path candidate = base;
        candidate += '-';
        candidate += std::to_string(n);
        if (!Taken(candidate)) return candidate;
    }
    throw StoreError("Cannot move aside damaged saved progress " + storeFile.string() + ": too many old copies.");
}

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& dataDir, std::ostream& warnings, const char* sqliteVfs) {
    PrepareFolder(dataDir);
    std::unique_ptr<PrefStore> prefs(new PrefStore());
    // Locked before the file is even looked at, so a running game's store is never moved aside.
    prefs->lockFd = AcquireLock(dataDir);

    const fs::path file = dataDir / kStoreFileName;
    try {
        prefs->OpenDatabase(file, dataDir, sqliteVfs);
    } catch (const DamagedStore& damaged) {
        // Closing would otherwise checkpoint into the damaged file and delete its -wal.
        if (prefs->db != nullptr) sqlite3_db_config(prefs->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        prefs->CloseDatabase();
        prefs->values.clear();
        const fs::path moved = MoveAside(file);
        warnings << "Warning: saved progress " << file.string() << " could not be read (" << damaged.detail
                 << "); moved it to " << moved.string() << " and started with fresh progress." << std::endl;
        prefs->OpenDatabase(file, dataDir, sqliteVfs);
    }
    return prefs;
}

fs::path PrefStore::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for XDG and must be ignored.
    if (xdg != nullptr && *xdg != '\0' && fs::path(xdg).is_absolute()) return fs::path(xdg) / "steeldune";

    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return fs::path(home) / ".local" / "share" / "steeldune";

    long bufSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(bufSize > 0 ? static_cast<std::size_t>(bufSize) : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && *found->pw_dir != '\0') {
        return fs::path(found->pw_dir) / ".local" / "share" / "steeldune";
    }
    throw StoreError(
        "Cannot find where to save progress: neither XDG_DATA_HOME nor HOME is set, and the user has no home "
        "folder.");
}

void PrefStore::OpenDatabase(const fs::path& file, const fs::path& dataDir, const char* sqliteVfs) {
    const std::string where = "Could not open saved progress in " + dataDir.string() + ": ";
    auto fail = [&](int rc) { ThrowOpenError(db, rc, where); };
    auto exec = [&](const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    };

    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, sqliteVfs);
    if (rc != SQLITE_OK) fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite quietly falls back to read-only; every later Set would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        throw StoreError(where + "the file " + file.string() + " is read-only.");
    }

    // The log is kept between sessions: one made afresh at the first write would sync it and its folder.
    int persistLog = 1;
    rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistLog);
    if (rc != SQLITE_OK) fail(rc);

    // Only reads until the file is known to be ours and whole: a refused file is moved aside as it was.
    CheckSchema(where);
    CheckPages(where);

    {
        Statement mode;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode.stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        rc = sqlite3_step(mode.stmt);
        if (rc != SQLITE_ROW) fail(rc);
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(mode.stmt, 0));
        if (result == nullptr || std::string_view(result) != "wal") {
            throw StoreError(where + "the file system does not support the store's journal (got \"" +
                             (result != nullptr ? result : "") + "\").");
        }
    }
    exec("PRAGMA synchronous=NORMAL");
    // A clean close copies the log into the database and syncs both; emptying the log then tells the next
    // session so. A full log would be copied and synced again at the next open, which protects nothing.
    exec("PRAGMA journal_size_limit=0");
    exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value ANY) STRICT");
    LoadValues(where);

    rc = sqlite3_prepare_v3(db,
                            "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
    if (rc != SQLITE_OK) fail(rc);

    // Each session starts the log over, so it holds one session's writes at most. Starting over syncs the log's
    // header at the next write: that write is made here, before the first frame, and changes nothing.
    exec("PRAGMA wal_checkpoint(RESTART)");
    int userVersion = 0;
    {
        Statement read;
        rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &read.stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        rc = sqlite3_step(read.stmt);
        if (rc != SQLITE_ROW) fail(rc);
        userVersion = sqlite3_column_int(read.stmt, 0);
    }
    exec(("PRAGMA user_version = " + std::to_string(userVersion)).c_str());
}

void PrefStore::CheckSchema(const std::string& where) {
    auto fail = [&](int rc) { ThrowOpenError(db, rc, where); };
    auto foreign = [&](const std::string& why) {
        const std::string detail = "it is not Steel Dune's saved progress: " + why;
        throw DamagedStore(where + detail, detail);
    };

    bool hasTable = false;
    {
        Statement objects;
        int rc =
            sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema ORDER BY rowid", -1, &objects.stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        while ((rc = sqlite3_step(objects.stmt)) == SQLITE_ROW) {
            const auto* typeText = reinterpret_cast<const char*>(sqlite3_column_text(objects.stmt, 0));
            const auto* nameText = reinterpret_cast<const char*>(sqlite3_column_text(objects.stmt, 1));
            const std::string_view type = typeText != nullptr ? typeText : "";
            const std::string_view name = nameText != nullptr ? nameText : "";
            if (type == "table" && name == "prefs") {
                hasTable = true;
            } else if (type == "index" && name == "sqlite_autoindex_prefs_1") {
                // The index of the key column.
            } else if (type == "table" && name.starts_with("sqlite_stat")) {
                // Statistics a person's ANALYZE left; SQLite's own, harmless.
            } else {
                foreign("it holds the " + std::string(type) + " \"" + std::string(name) + "\"");
            }
        }
        if (rc != SQLITE_DONE) fail(rc);
    }
    if (!hasTable) return;

    // Plain pragmas: the same rows as selects from the pragma tables, at a fraction of the cost to compile.
    auto text = [](sqlite3_stmt* stmt, int column) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return std::string(t != nullptr ? t : "");
    };
    std::string layout;
    {
        // Rows of cid, name, type, notnull, dflt_value, pk, in column order.
        Statement columns;
        int rc = sqlite3_prepare_v2(db, "PRAGMA main.table_info('prefs')", -1, &columns.stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        while ((rc = sqlite3_step(columns.stmt)) == SQLITE_ROW)
            layout += text(columns.stmt, 1) + ' ' + text(columns.stmt, 2) + ' ' + text(columns.stmt, 5) + ',';
        if (rc != SQLITE_DONE) fail(rc);
    }
    {
        // A row of schema, name, type, ncol, wr, strict.
        Statement strict;
        int rc = sqlite3_prepare_v2(db, "PRAGMA main.table_list('prefs')", -1, &strict.stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        rc = sqlite3_step(strict.stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
        layout += rc == SQLITE_ROW && sqlite3_column_int(strict.stmt, 5) == 1 ? "strict" : "not strict";
    }
    if (layout != "key TEXT 1,value ANY 0,strict") foreign("its table \"prefs\" has another layout");
}

void PrefStore::CheckPages(const std::string& where) {
    // Reading every value walks the table alone: a damaged key index would otherwise show only at the first
    // write, and then at every write.
    Statement check;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check.stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check.stmt);
    if (rc != SQLITE_ROW) ThrowOpenError(db, rc, where);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
    std::string found = text != nullptr ? text : "";
    if (found == "ok") return;
    // Rows may start with a "*** in database main ***" line; the warning stays on one line.
    if (const std::size_t lastBreak = found.rfind('\n'); lastBreak != std::string::npos) found.erase(0, lastBreak + 1);
    const std::string detail = std::string(sqlite3_errstr(SQLITE_CORRUPT)) + ": " + found;
    throw DamagedStore(where + detail, detail);
}

void PrefStore::LoadValues(const std::string& where) {
    Statement select;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select.stmt, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(select.stmt);
        if (rc != SQLITE_ROW) break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        if (text == nullptr) continue;
        std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(select.stmt, 0)));
        // Rows another tool wrote with other types or ranges read as missing.
        switch (sqlite3_column_type(select.stmt, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(select.stmt, 1);
                if (v >= INT_MIN && v <= INT_MAX) values.insert_or_assign(std::move(key), static_cast<int>(v));
                break;
            }
            case SQLITE_FLOAT: {
                const double v = sqlite3_column_double(select.stmt, 1);
                if (!std::isfinite(v) || std::fabs(v) <= FLT_MAX) {
                    values.insert_or_assign(std::move(key), static_cast<float>(v));
                }
                break;
            }
            default: break;
        }
    }
    if (rc != SQLITE_DONE) ThrowOpenError(db, rc, where);
}

void PrefStore::CloseDatabase() noexcept {
    sqlite3_finalize(upsert);
    upsert = nullptr;
    sqlite3_close_v2(db);
    db = nullptr;
}

PrefStore::~PrefStore() {
    // Database first: the lock must outlive the final checkpoint.
    CloseDatabase();
    if (lockFd >= 0) ::close(lockFd);
}

void PrefStore::Persist(std::string_view key, const Value& value) {
    if (db != nullptr) {
        if (key.size() > static_cast<std::size_t>(INT_MAX)) throw StoreError("Cannot save progress: key too long.");
        // A null pointer would bind SQL NULL, not an empty key.
        const char* keyText = key.data() != nullptr ? key.data() : "";
        // SQLITE_STATIC is safe: the binding is only read by the step below.
        sqlite3_bind_text(upsert, 1, keyText, static_cast<int>(key.size()), SQLITE_STATIC);
        if (const int* i = std::get_if<int>(&value)) {
            sqlite3_bind_int(upsert, 2, *i);
        } else {
            sqlite3_bind_double(upsert, 2, static_cast<double>(std::get<float>(value)));
        }
        const int rc = sqlite3_step(upsert);
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(db);
            sqlite3_reset(upsert);
            throw StoreError("Could not save \"" + std::string(key) + "\": " + message);
        }
        sqlite3_reset(upsert);
    }
}

}  // namespace store
