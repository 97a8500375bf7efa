/*
 * Exercises a SQLite-backed store of int and float preferences through its own calls, then checks
 * what it leaves in its folder: rows, write-ahead log, set-aside copies and lock. Helpers at the
 * top create throwaway folders, build good or damaged files, read them back with plain SQLite, and
 * run a store in a forked process that can be killed. A separate SQLite VFS counts syncs for the
 * tests about write cost. A folder admits one open store at a time, so a test must close its store
 * before it opens the same folder again. Temporary folders are declared before the stores and
 * children that use them, so those are gone before the folder is deleted.
 */
#include "platform/store/PrefStore.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace fs = std::filesystem;
using store::PrefStore;
using store::StoreError;

namespace {

// A unique folder that lives as long as the object. Copying is deleted because two owners would
// both delete the same folder.
class TempDir {
   public:
    TempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string, and path is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "prefstore-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempDir() {
        // Cleanup uses the error_code overloads throughout, because an exception leaving a
        // destructor would end the whole test run.
        std::error_code ec;
        // Tests may leave read-only folders behind; remove_all needs them writable again.
        for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // This runs before the iterator advances, and only advancing enters a subfolder, so a
            // locked folder is opened up before the walk descends into it. Adding bits keeps the
            // rest: 0500 becomes 0700.
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        // The walk yields only what is inside the folder, so the top folder needs its own call.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    fs::path path;
};

// Replaces the whole file. A failed ASSERT returns from this helper alone; the calling test is
// marked as failed but carries on.
void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << file;
}

// A missing file reads as an empty string, not as an error, so a comparison of two reads means
// something only if one is known to have content.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens a store and fails the test if opening printed anything. Used as a temporary, as in
// OpenQuiet(dir)->SetInt(...), the store is opened, written and closed within one statement, which
// is how tests play an earlier session.
std::unique_ptr<PrefStore> OpenQuiet(const fs::path& dir) {
    std::ostringstream warnings;
    auto prefs = PrefStore::Open(dir, warnings);
    EXPECT_EQ(warnings.str(), "") << "healthy store should open without warnings";
    return prefs;
}

// Lists the set-aside databases in name order, since directory order is unspecified. The pattern
// must match the whole name, so a name ending in Z or Z-1 counts as a copy, while its Z-1-wal
// companion does not.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
    static const std::regex name(R"(prefs\.sqlite3\.corrupt-\d{8}T\d{6}Z(-\d+)?)");
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (std::regex_match(entry.path().filename().string(), name)) found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// The one warning Open gives when it sets a file aside, whatever was wrong with it.
void ExpectMovedAsideWarning(const std::string& warning, const fs::path& file, const fs::path& copy) {
    const std::string prefix = "Warning: saved progress " + file.string() + " could not be read (";
    const std::string suffix = "); moved it to " + copy.string() + " and started with fresh progress.\n";
    // The text between prefix and suffix is the reason, which differs by kind of damage and is
    // left open here.
    EXPECT_EQ(warning.rfind(prefix, 0), 0u) << warning;
    // The strict size comparison demands a reason of at least one character. It also has to come
    // first: without it, size() - suffix.size() could wrap around on a short warning.
    EXPECT_TRUE(warning.size() > prefix.size() + suffix.size() &&
                warning.compare(warning.size() - suffix.size(), suffix.size(), suffix) == 0)
        << warning;
    // The suffix already ends in a newline, so a count of one means that the reason itself has no
    // line break.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

// A database in SQLite's default rollback journal mode, as another program would leave it.
void MakeDatabase(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The text is copied before sqlite3_free releases it, and the database is closed before the
    // assertion, which would otherwise return early and leave the file open.
    const std::string message = error != nullptr ? error : "";
    sqlite3_free(error);
    sqlite3_close_v2(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Runs the action and returns the text of the StoreError it throws. No throw is recorded as a
// failure and gives an empty string; exceptions of other types pass through to gtest.
std::string ThrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const StoreError& e) {
        return e.what();
    }
    ADD_FAILURE() << "expected StoreError";
    return {};
}

// A forked child that only runs simple store calls, reports over a pipe, and never returns into gtest.
class Child {
   public:
    template <typename Body>
    explicit Child(Body body) {
        // fds[0] is the read end, kept by the parent, and fds[1] the write end, kept by the child.
        // Each side closes the other one; if the parent kept the write end open, ReadLine would
        // wait forever on a dead child.
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        pid = ::fork();
        if (pid < 0) throw std::runtime_error("fork failed");
        if (pid == 0) {
            ::close(fds[0]);
            int code = 0;
            try {
                // A body that returns has destroyed its own locals, so its store is closed
                // normally. One that calls BlockForever never gets that far and leaves its store
                // open until it is killed.
                body(fds[1]);
            } catch (const std::exception& e) {
                // The message goes out without a newline. The exit that follows closes the pipe,
                // and ReadLine then returns what it has, so the error text shows up in the
                // parent's failed comparison.
                Send(fds[1], std::string("E:") + e.what());
                code = 1;
            }
            ::_exit(code);
        }
        ::close(fds[1]);
        readFd = fds[0];
    }
    ~Child() {
        // Wait sets pid to -1, so a child that has been reaped is not signalled again; its number
        // may belong to another process by then.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            Wait();
        }
        if (readFd >= 0) ::close(readFd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // write may accept only part of the text, so the loop continues from the bytes already taken.
    // On an error it gives up quietly and the parent sees a short or empty line.
    static void Send(int fd, const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Reads up to and not including '\n'; empty when the child closed the pipe first.
    std::string ReadLine() {
        std::string line;
        char c;
        while (::read(readFd, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Reaps the child and returns its raw status for the WIF macros. A signal can interrupt
    // waitpid, which is then simply repeated.
    int Wait() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        return status;
    }

    // Call this only while the child has not been reaped. After Wait, pid is -1, which kill takes
    // to mean every process it may signal.
    int KillAndWait() {
        ::kill(pid, SIGKILL);
        return Wait();
    }

    pid_t pid = -1;
    int readFd = -1;
};

// pause returns once a signal handler has run, so it sits in a loop; the child then holds its
// store open until SIGKILL.
[[noreturn]] void BlockForever() {
    for (;;) ::pause();
}

// Raw SQLite access to check what actually landed on disk.
class RawDb {
   public:
    explicit RawDb(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    ~RawDb() { sqlite3_close_v2(db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Returns the first column of the first row as text. The markers for no row and for NULL keep
    // those results apart from an empty string, and make a failed comparison easy to read.
    std::string Text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
        std::string result = "<no row>";
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // SQLite owns this text and frees it in sqlite3_finalize, so it is copied into result
            // first.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = text != nullptr ? text : "<null>";
        }
        sqlite3_finalize(stmt);
        return result;
    }

    sqlite3* db = nullptr;
};

// The default SQLite VFS with every xSync counted. A sync is what makes a write stall a frame on phone flash,
// and a timing test could not tell one apart from a slow machine.
class SyncCounter {
   public:
    // The VFS's name for sqlite3_open_v2, registered on first use.
    static const char* Vfs() {
        // A function-local static is initialized once, so repeated calls reuse one registration.
        // If Register throws, the next call tries again.
        static const bool registered = Register();
        (void)registered;
        return vfs.zName;
    }

    // Counts from construction on.
    SyncCounter() : start((Vfs(), syncs.load())) {}
    int Syncs() const { return syncs.load() - start; }

   private:
    // SQLite handles this through a pointer to its first member, so base has to stay first for the
    // casts in Real and Open to work.
    struct CountedFile {
        sqlite3_file base;
        sqlite3_file* real;  // the default VFS's file, stored right after this struct
    };

    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<CountedFile*>(file)->real; }
    static const sqlite3_io_methods* Methods(sqlite3_file* file) { return Real(file)->pMethods; }

    static bool Register() {
        realVfs = sqlite3_vfs_find(nullptr);
        if (realVfs == nullptr) throw std::runtime_error("no default SQLite VFS");
        // Starts from a copy of the default VFS, so everything but the name, the file size and
        // xOpen behaves as before.
        vfs = *realVfs;
        vfs.zName = "steeldune-sync-counter";
        // SQLite allocates szOsFile bytes for each file it opens. The sum leaves room for the
        // wrapper with the real file directly behind it.
        vfs.szOsFile = static_cast<int>(sizeof(CountedFile)) + realVfs->szOsFile;
        vfs.xOpen = Open;
        // The 0 keeps the old VFS as the default. Only stores opened with this name are counted,
        // so OpenQuiet and RawDb add nothing to the total.
        if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) throw std::runtime_error("could not register the VFS");
        return true;
    }

    // Opens the real file in the space behind the wrapper, then puts kMethods in front of it, so
    // later calls on the file go through the forwarders.
    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* counted = reinterpret_cast<CountedFile*>(file);
        counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
        const int rc = realVfs->xOpen(realVfs, name, counted->real, flags, outFlags);
        const sqlite3_io_methods* real = counted->real->pMethods;
        // SQLite calls xClose whenever pMethods is set, even after a failed open. Leaving it null
        // until the real file is known to be usable prevents a close on something that was not
        // opened.
        counted->base.pMethods = nullptr;
        if (real == nullptr) return rc;
        // The forwarders below call every method of version 3.
        if (real->iVersion < 3) {
            // With pMethods still null on the wrapper SQLite will not close this file, so it has
            // to be closed here.
            real->xClose(counted->real);
            return SQLITE_CANTOPEN;
        }
        counted->base.pMethods = &kMethods;
        return rc;
    }

    // Counts the request before forwarding it, so a sync that fails is counted too. The counter is
    // atomic because SQLite may be called from several threads.
    static int Sync(sqlite3_file* f, int flags) {
        syncs.fetch_add(1);
        return Methods(f)->xSync(Real(f), flags);
    }

    // The entries are positional and must follow the member order of sqlite3_io_methods. Each one
    // swaps the wrapper for the real file and passes the arguments on; only Sync does more.
    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return Methods(f)->xClose(Real(f)); },
        [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) { return Methods(f)->xRead(Real(f), buf, n, at); },
        [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
            return Methods(f)->xWrite(Real(f), buf, n, at);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return Methods(f)->xTruncate(Real(f), size); },
        Sync,
        [](sqlite3_file* f, sqlite3_int64* size) { return Methods(f)->xFileSize(Real(f), size); },
        [](sqlite3_file* f, int lock) { return Methods(f)->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Methods(f)->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* out) { return Methods(f)->xCheckReservedLock(Real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return Methods(f)->xFileControl(Real(f), op, arg); },
        [](sqlite3_file* f) { return Methods(f)->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Methods(f)->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return Methods(f)->xShmMap(Real(f), region, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return Methods(f)->xShmLock(Real(f), offset, n, flags); },
        [](sqlite3_file* f) { Methods(f)->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return Methods(f)->xShmUnmap(Real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return Methods(f)->xFetch(Real(f), at, n, out); },
        [](sqlite3_file* f, sqlite3_int64 at, void* page) { return Methods(f)->xUnfetch(Real(f), at, page); },
    };

    static inline sqlite3_vfs* realVfs = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline std::atomic<int> syncs{0};

    int start;
};

// ---- Get/Set/HasKey behaviour, shared by the file store and the in-memory one ----

enum class Kind { OnDisk, InMemory };

// Runs the same expectations against both kinds of store, so the in-memory one cannot drift away
// from the one on disk.
class PrefStoreBehaviour : public testing::TestWithParam<Kind> {
   protected:
    void SetUp() override { prefs = GetParam() == Kind::OnDisk ? OpenQuiet(dir.path) : PrefStore::OpenInMemory(); }

    // The file store is closed and opened again so values must come back from disk;
    // the in-memory store has nothing to reload.
    void Reload() {
        if (GetParam() != Kind::OnDisk) return;
        // The old store has to be gone before the new one opens. A plain assignment would open
        // first, and the folder's lock would refuse it.
        prefs.reset();
        prefs = OpenQuiet(dir.path);
    }

    // Members are destroyed in reverse order, so with dir declared first the store closes before
    // its folder is removed.
    TempDir dir;
    std::unique_ptr<PrefStore> prefs;
};

#include "tests/platform/store/PrefStoreBehaviour.h"

// The lambda supplies the ending of each test name, so a failure report says which kind of store
// was running.
INSTANTIATE_TEST_SUITE_P(Stores, PrefStoreBehaviour, testing::Values(Kind::OnDisk, Kind::InMemory),
                         [](const auto& info) { return info.param == Kind::OnDisk ? "OnDisk" : "InMemory"; });

// ---- The file on disk ----

TEST(PrefStoreFile, CreatesMissingFoldersAndUsesWalStrictTable) {
    TempDir tmp;
    const fs::path dir = tmp.path / "a" / "b" / "steeldune";
    {
        auto prefs = OpenQuiet(dir);
        prefs->SetInt("TotalCoin", 125);
        prefs->SetFloat("Volume", 2.0f);
    }
    ASSERT_TRUE(fs::is_regular_file(dir / "prefs.sqlite3"));
    RawDb raw(dir / "prefs.sqlite3");
    EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Text("SELECT strict FROM pragma_table_list WHERE name = 'prefs'"), "1");
    // Each column is printed as name:type:pk, where pk is its position in the primary key and 0
    // means that it is not part of it.
    EXPECT_EQ(raw.Text("SELECT group_concat(name || ':' || type || ':' || pk, ',') FROM pragma_table_info('prefs')"),
              "key:TEXT:1,value:ANY:0");
    EXPECT_EQ(raw.Text("SELECT typeof(value) || ':' || value FROM prefs WHERE key = 'TotalCoin'"), "integer:125");
    // An ANY column in a STRICT table keeps a value exactly as it was stored. Without STRICT, 2.0
    // would be turned into the integer 2 and typeof would say so.
    EXPECT_EQ(raw.Text("SELECT typeof(value) || ':' || value FROM prefs WHERE key = 'Volume'"), "real:2.0");
}

TEST(PrefStoreFile, ReadingLeavesTheFileUntouched) {
    TempDir tmp;
    {
        auto prefs = OpenQuiet(tmp.path);
        prefs->SetInt("TotalCoin", 1);
        // A default handed back by a getter must not be stored as a side effect; the key list
        // below would then show more than TotalCoin.
        EXPECT_EQ(prefs->GetInt("Missing", 2), 2);
        EXPECT_EQ(prefs->GetFloat("AlsoMissing", 3.0f), 3.0f);
        EXPECT_FALSE(prefs->HasKey("Missing"));
    }
    RawDb raw(tmp.path / "prefs.sqlite3");
    EXPECT_EQ(raw.Text("SELECT group_concat(key) FROM prefs"), "TotalCoin");
}

// Rows that neither getter can represent give the caller's default and are not treated as damage:
// the second OpenQuiet still expects no warning.
TEST(PrefStoreFile, RowsOfOtherTypesReadAsMissing) {
    TempDir tmp;
    OpenQuiet(tmp.path).reset();
    {
        RawDb raw(tmp.path / "prefs.sqlite3");
        ASSERT_EQ(sqlite3_exec(raw.db,
                               "INSERT INTO prefs VALUES('Text', 'hello'), ('Blob', x'01'), ('Null', NULL), "
                               "('Huge', 9999999999), ('HugeReal', 1e300), ('Ok', 7)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    auto prefs = OpenQuiet(tmp.path);
    for (const char* key : {"Text", "Blob", "Null", "Huge", "HugeReal"}) {
        EXPECT_EQ(prefs->GetInt(key, -5), -5) << key;
        EXPECT_EQ(prefs->GetFloat(key, -5.0f), -5.0f) << key;
    }
    EXPECT_EQ(prefs->GetInt("Ok"), 7);
}

// SIGKILL cannot be caught, so no destructor runs in the child. This covers the death of the
// process, whose finished writes the kernel still holds, and not a loss of power.
TEST(PrefStoreFile, KilledRightAfterSetIntKeepsTheValue) {
    TempDir tmp;
    Child child([&](int out) {
        auto prefs = PrefStore::Open(tmp.path);
        prefs->SetInt("TotalCoin", 100);
        prefs->SetInt("TotalCoin", 125);
        // Sent after both writes, so the parent cannot kill the child before 125 is stored.
        Child::Send(out, "set\n");
        BlockForever();
    });
    ASSERT_EQ(child.ReadLine(), "set");
    const int status = child.KillAndWait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // No clean close happened, so the value lives only in the write-ahead log.
    EXPECT_TRUE(fs::exists(tmp.path / "prefs.sqlite3-wal"));

    auto prefs = OpenQuiet(tmp.path);
    EXPECT_EQ(prefs->GetInt("TotalCoin"), 125);
}

// Runs in a child because the lowered file size limit covers the whole process, and an
// unprivileged process cannot raise its hard limit again.
TEST(PrefStoreFile, FailedWriteThrowsSqliteErrorAndKeepsOldValue) {
    TempDir tmp;
    Child child([&](int out) {
        auto prefs = PrefStore::Open(tmp.path);
        prefs->SetInt("TotalCoin", 1);
        // Make the file system refuse to grow the log, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        // The limit is the log's present size, so appending the next commit is what gets refused.
        // Pipes are not subject to it, and the report still gets out.
        const auto walSize = static_cast<rlim_t>(fs::file_size(tmp.path / "prefs.sqlite3-wal"));
        const rlimit limit{walSize, walSize};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
        std::string report = "no throw";
        try {
            prefs->SetInt("TotalCoin", 2);
        } catch (const StoreError& e) {
            report = e.what();
        }
        // Two lines: the error text, then the value the store gives after the failed write.
        Child::Send(out, report + "\n" + std::to_string(prefs->GetInt("TotalCoin")) + "\n");
    });
    const std::string message = child.ReadLine();
    const std::string valueAfter = child.ReadLine();
    child.Wait();

    EXPECT_NE(message.find("TotalCoin"), std::string::npos) << message;
    // SQLite may report the refused write as an I/O error or as a full disk, so either text will
    // do.
    const bool hasSqliteText = message.find(sqlite3_errstr(SQLITE_IOERR)) != std::string::npos ||
                               message.find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos;
    EXPECT_TRUE(hasSqliteText) << message;
    EXPECT_EQ(valueAfter, "1") << "memory must not run ahead of the disk";
    EXPECT_EQ(OpenQuiet(tmp.path)->GetInt("TotalCoin"), 1);
}

// ---- Syncs on the frame path ----

std::unique_ptr<PrefStore> OpenCounted(const fs::path& dir) {
    std::ostringstream warnings;
    auto prefs = PrefStore::Open(dir, warnings, SyncCounter::Vfs());
    EXPECT_EQ(warnings.str(), "") << "healthy store should open without warnings";
    return prefs;
}

// The first write after opening is the likely one to pay for setup, so it is measured by itself
// from several starting states.
TEST(PrefStoreSync, FirstWriteOfASessionDoesNotSync) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"new folder", [](const fs::path&) {}},
        {"store saved by an earlier session", [](const fs::path& dir) { OpenQuiet(dir)->SetInt("TotalCoin", 1); }},
        {"store whose log was deleted at close",
         [](const fs::path& dir) {
             // The store is closed at the end of this statement, so both companion files are idle
             // when they are removed.
             OpenQuiet(dir)->SetInt("TotalCoin", 1);
             fs::remove(dir / "prefs.sqlite3-wal");
             fs::remove(dir / "prefs.sqlite3-shm");
         }},
    };
    for (const auto& [name, before] : cases) {
        SCOPED_TRACE(name);
        TempDir tmp;
        before(tmp.path);
        auto prefs = OpenCounted(tmp.path);
        // Created after the open, so syncs made while opening are left out. It has to be read
        // before the next write, as the total behind it keeps growing.
        const SyncCounter first;
        prefs->SetInt("TotalCoin", 2);
        EXPECT_EQ(first.Syncs(), 0);
        const SyncCounter second;
        prefs->SetFloat("Volume", 0.5f);
        EXPECT_EQ(second.Syncs(), 0);
        // Closes the counted store first; the lock would refuse the next open otherwise.
        prefs.reset();
        EXPECT_EQ(OpenQuiet(tmp.path)->GetInt("TotalCoin"), 2);
    }
}

TEST(PrefStoreSync, WritesOfASessionDoNotWaitForTheDisk) {
    TempDir tmp;
    OpenQuiet(tmp.path)->SetInt("TotalCoin", 0);
    auto prefs = OpenCounted(tmp.path);
    const SyncCounter writes;
    // Even steps write 2, 4 up to 50 to TotalCoin, and odd ones 0.02 up to 0.98 to Volume. Every
    // value is new for its key, so the zero below cannot come from skipping unchanged values.
    for (int i = 1; i <= 50; ++i) {
        if (i % 2 == 0) {
            prefs->SetInt("TotalCoin", i);
        } else {
            prefs->SetFloat("Volume", static_cast<float>(i) / 50.0f);
        }
    }
    // Each one is still committed: a killed game keeps them all (KilledRightAfterSetIntKeepsTheValue).
    EXPECT_EQ(writes.Syncs(), 0);
}

TEST(PrefStoreSync, LogIsKeptBetweenSessionsAndTheDatabaseHoldsEverything) {
    TempDir tmp;
    const fs::path file = tmp.path / "prefs.sqlite3";
    OpenQuiet(tmp.path)->SetInt("TotalCoin", 125);
    EXPECT_TRUE(fs::exists(tmp.path / "prefs.sqlite3-wal"));

    // A clean close still copies the log into the database: the database file alone has the values.
    const fs::path alone = tmp.path / "alone";
    fs::create_directories(alone);
    fs::copy_file(file, alone / "prefs.sqlite3");
    RawDb raw(alone / "prefs.sqlite3");
    EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'TotalCoin'"), "125");
}

// Syncs of opening and closing: only those that make a value of some session safe. A cleanly
// closed store has its log copied into the database already, so the next session copies nothing
// again; it syncs once, the log's new start, so that its first write need not.
TEST(PrefStoreSync, OpeningACleanlyClosedStoreSyncsOnlyTheLogsNewStart) {
    // The expected counts are the same for both sessions: one sync to open and two to close, even
    // when nothing was set.
    const std::vector<std::pair<const char*, std::function<void(PrefStore&)>>> sessions = {
        {"a session that wrote", [](PrefStore& prefs) { prefs.SetInt("TotalCoin", 7); }},
        {"a session that only read", [](PrefStore& prefs) { EXPECT_EQ(prefs.GetInt("TotalCoin"), 7); }},
    };
    TempDir tmp;
    OpenQuiet(tmp.path)->SetInt("TotalCoin", 7);
    for (const auto& [name, session] : sessions) {
        SCOPED_TRACE(name);
        // Created before the store, unlike in the write tests, because here the syncs of opening
        // are the point.
        const SyncCounter open;
        auto prefs = OpenCounted(tmp.path);
        EXPECT_EQ(open.Syncs(), 1);
        session(*prefs);
        const SyncCounter close;
        prefs.reset();
        // The log is synced and copied into the database, which is synced: the database alone has the values.
        EXPECT_EQ(close.Syncs(), 2);
        const fs::path alone = tmp.path / "alone";
        fs::create_directories(alone);
        // The second pass finds the copy from the first one and has to replace it.
        fs::copy_file(tmp.path / "prefs.sqlite3", alone / "prefs.sqlite3", fs::copy_options::overwrite_existing);
        // The RawDb is a temporary that closes at the end of this statement, so the copy is free
        // before the next pass overwrites it.
        EXPECT_EQ(RawDb(alone / "prefs.sqlite3").Text("SELECT value FROM prefs WHERE key = 'TotalCoin'"), "7");
    }
}

// ---- Another game holding the store ----

TEST(PrefStoreLock, SecondOpenInTheSameProcessIsRefused) {
    TempDir tmp;
    auto first = OpenQuiet(tmp.path);
    first->SetInt("TotalCoin", 125);

    const std::string message = ThrownMessage([&] { PrefStore::Open(tmp.path); });
    EXPECT_NE(message.find(tmp.path.string()), std::string::npos) << message;
    EXPECT_NE(message.find("in use by another running Steel Dune"), std::string::npos) << message;

    // The refused open changed nothing; the first store keeps working.
    first->SetInt("TotalCoin", 126);
    first.reset();
    EXPECT_EQ(OpenQuiet(tmp.path)->GetInt("TotalCoin"), 126);
}

TEST(PrefStoreLock, StoreHeldByAnotherProcessIsRefusedUntilItDies) {
    TempDir tmp;
    Child child([&](int out) {
        auto prefs = PrefStore::Open(tmp.path);
        prefs->SetInt("TotalCoin", 7);
        Child::Send(out, "open\n");
        BlockForever();
    });
    // Waits until the child really has the store open; without this the open below could win the
    // race and succeed.
    ASSERT_EQ(child.ReadLine(), "open");

    const std::string message = ThrownMessage([&] { PrefStore::Open(tmp.path); });
    EXPECT_NE(message.find("in use by another running Steel Dune"), std::string::npos) << message;

    // The kernel drops the lock when the dead process's descriptors are closed, so a crash leaves
    // nothing to clear by hand. Reaping the child makes sure it is gone before the next open.
    child.KillAndWait();
    EXPECT_EQ(OpenQuiet(tmp.path)->GetInt("TotalCoin"), 7);
}

// The lock has to be taken before the database is looked at. In the other order this file would be
// judged damaged and moved away from a running game.
TEST(PrefStoreLock, RefusedOpenDoesNotMoveAsideAnUnreadableFile) {
    TempDir tmp;
    // Whatever the running game has there is its business, even if it looks damaged to us.
    WriteFile(tmp.path / "prefs.sqlite3", "not yet a database");
    // An flock belongs to the opened file and not to the process, so this descriptor can play the
    // other game from inside the test.
    const int fd = ::open((tmp.path / "prefs.lock").c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes an unexpected holder fail the test at once instead of hanging it.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    std::ostringstream warnings;
    EXPECT_THROW(PrefStore::Open(tmp.path, warnings), StoreError);
    ::close(fd);

    EXPECT_EQ(warnings.str(), "");
    EXPECT_EQ(ReadFile(tmp.path / "prefs.sqlite3"), "not yet a database");
    EXPECT_TRUE(CorruptCopies(tmp.path).empty());
}

// ---- Damaged store files ----

struct DamageCase {
    const char* name;
    std::function<void(const fs::path& dir)> damage;
};

TEST(PrefStoreDamage, UnreadableFileIsMovedAsideWithItsCompanions) {
    const std::vector<DamageCase> cases = {
        {"text file", [](const fs::path& dir) { WriteFile(dir / "prefs.sqlite3", "TotalCoin=125\nthis is text\n"); }},
        {"garbled table page",
         [](const fs::path& dir) {
             {
                 // Twenty keys give the table and its index some content. The inner scope closes
                 // the store, which copies the log into the database before the bytes are read.
                 auto prefs = OpenQuiet(dir);
                 for (int i = 0; i < 20; ++i) prefs->SetInt("Key" + std::to_string(i), i);
             }
             std::string bytes = ReadFile(dir / "prefs.sqlite3");
             ASSERT_GE(bytes.size(), 8192u);
             // Bytes 4096 to 8191, which is the whole second page when pages are 4096 bytes.
             std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\xA5');
             WriteFile(dir / "prefs.sqlite3", bytes);
         }},
        // The table of tables on the first page: SQLite itself reports the file as corrupt when it reads
        // the schema, before any check of ours runs.
        {"garbled schema page",
         [](const fs::path& dir) {
             {
                 auto prefs = OpenQuiet(dir);
                 for (int i = 0; i < 20; ++i) prefs->SetInt("Key" + std::to_string(i), i);
             }
             std::size_t pageSize = 0;
             {
                 RawDb raw(dir / "prefs.sqlite3");
                 // Asks SQLite for the page size instead of assuming it, since the fill has to end
                 // with the first page.
                 pageSize = std::stoul(raw.Text("PRAGMA page_size"));
             }
             std::string bytes = ReadFile(dir / "prefs.sqlite3");
             ASSERT_GE(bytes.size(), pageSize);
             // The file header (the first 100 bytes) stays whole, so the file is still a database.
             std::fill(bytes.begin() + 100, bytes.begin() + static_cast<std::ptrdiff_t>(pageSize), '\xA5');
             WriteFile(dir / "prefs.sqlite3", bytes);
         }},
        // Reading every value walks the table alone, so only a write would meet this damage.
        {"garbled key index",
         [](const fs::path& dir) {
             {
                 auto prefs = OpenQuiet(dir);
                 for (int i = 0; i < 20; ++i) prefs->SetInt("Key" + std::to_string(i), i);
             }
             std::size_t page = 0, pageSize = 0;
             {
                 RawDb raw(dir / "prefs.sqlite3");
                 // SQLite creates this index by itself for the TEXT primary key; rootpage says on
                 // which page it starts.
                 page =
                     std::stoul(raw.Text("SELECT rootpage FROM sqlite_schema WHERE name = 'sqlite_autoindex_prefs_1'"));
                 pageSize = std::stoul(raw.Text("PRAGMA page_size"));
             }
             std::string bytes = ReadFile(dir / "prefs.sqlite3");
             // Page 1 holds the file header and the schema, so an index found there would make
             // this a different kind of damage.
             ASSERT_GE(page, 2u);
             ASSERT_GE(bytes.size(), page * pageSize);
             // Pages are numbered from 1. With 4096-byte pages, page 3 covers bytes 8192 up to,
             // but not including, 12288.
             std::fill(bytes.begin() + static_cast<std::ptrdiff_t>((page - 1) * pageSize),
                       bytes.begin() + static_cast<std::ptrdiff_t>(page * pageSize), '\xA5');
             WriteFile(dir / "prefs.sqlite3", bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        c.damage(tmp.path);
        // Written after the damage, so they replace any companions of the earlier store. At seven
        // bytes this is shorter than a log header, so SQLite has nothing to replay over the
        // damaged database.
        WriteFile(tmp.path / "prefs.sqlite3-wal", "old wal");
        WriteFile(tmp.path / "prefs.sqlite3-shm", "old shm");
        // Taken before the open, to prove later that the copy is the damaged file byte for byte.
        const std::string damagedBytes = ReadFile(tmp.path / "prefs.sqlite3");

        std::ostringstream warnings;
        {
            auto prefs = PrefStore::Open(tmp.path, warnings);
            EXPECT_FALSE(prefs->HasKey("TotalCoin"));
            // Several cases leave part of the data intact, but nothing is salvaged: the new store
            // starts empty.
            EXPECT_FALSE(prefs->HasKey("Key1"));
            prefs->SetInt("TotalCoin", 5);
        }
        const auto copies = CorruptCopies(tmp.path);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0]), damagedBytes);
        EXPECT_EQ(ReadFile(copies[0].string() + "-wal"), "old wal");
        // The index file may be rebuilt by SQLite; it only has to travel with the database.
        EXPECT_TRUE(fs::exists(copies[0].string() + "-shm"));

        ExpectMovedAsideWarning(warnings.str(), tmp.path / "prefs.sqlite3", copies[0]);

        // The replacement has to be a working store too: it reopens without a warning and still
        // has its value.
        EXPECT_EQ(OpenQuiet(tmp.path)->GetInt("TotalCoin"), 5);
    }
}

// Each round overwrites the fresh store left by the previous one. Rounds that fall within the same
// second share a time stamp, so the names must differ in their suffix or an older copy would be
// lost.
TEST(PrefStoreDamage, RepeatedDamageKeepsEveryCopy) {
    TempDir tmp;
    std::ostringstream warnings;
    for (const char* junk : {"first junk", "second junk", "third junk"}) {
        WriteFile(tmp.path / "prefs.sqlite3", junk);
        PrefStore::Open(tmp.path, warnings).reset();
    }
    const auto copies = CorruptCopies(tmp.path);
    ASSERT_EQ(copies.size(), 3u);
    std::vector<std::string> contents;
    for (const auto& copy : copies) contents.push_back(ReadFile(copy));
    // Sorted by content, so the check does not depend on which copy got which name.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first junk", "second junk", "third junk"}));
}

TEST(PrefStoreDamage, BackupNameIsUtcStampWithSuffixWhenTaken) {
    using namespace std::chrono;
    TempDir tmp;
    const fs::path file = tmp.path / "prefs.sqlite3";
    // The 999 milliseconds show that the time is cut to whole seconds and not rounded:
    // 07:15:00.999 gives 071500.
    const auto when = sys_days{year{2026} / December / 23} + hours{7} + minutes{15} + milliseconds{999};
    const std::string stamped = file.string() + ".corrupt-20261223T071500Z";

    EXPECT_EQ(store::CorruptBackupPath(file, when), fs::path(stamped));
    WriteFile(stamped, "x");
    EXPECT_EQ(store::CorruptBackupPath(file, when), fs::path(stamped + "-1"));
    WriteFile(stamped + "-1-wal", "x");  // a lone companion still claims the name
    EXPECT_EQ(store::CorruptBackupPath(file, when), fs::path(stamped + "-2"));
}

// ---- Databases that are not our store ----

TEST(PrefStoreForeign, AnotherDatabaseIsMovedAsideUntouched) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"tables of another program",
         "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users VALUES(1, 'ann');"},
        {"prefs table of another shape",
         "CREATE TABLE prefs(name TEXT, val INTEGER); INSERT INTO prefs VALUES('TotalCoin', 5);"},
        {"prefs view", "CREATE VIEW prefs AS SELECT 'TotalCoin' AS key, 125 AS value;"},
        {"prefs table without STRICT",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value ANY); INSERT INTO prefs VALUES('TotalCoin', 125);"},
        {"our table beside another",
         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value ANY) STRICT; INSERT INTO prefs VALUES('TotalCoin', 125);"
         "CREATE TABLE notes(body TEXT);"},
    };
    for (const auto& [name, sql] : cases) {
        SCOPED_TRACE(name);
        TempDir tmp;
        const fs::path file = tmp.path / "prefs.sqlite3";
        MakeDatabase(file, sql);
        // The journal mode is recorded in the database header, so switching to WAL before the
        // schema check would already change these bytes.
        const std::string original = ReadFile(file);
        ASSERT_FALSE(original.empty());

        std::ostringstream warnings;
        {
            auto prefs = PrefStore::Open(tmp.path, warnings);
            EXPECT_FALSE(prefs->HasKey("TotalCoin"));
            prefs->SetInt("TotalCoin", 9);
        }
        const auto copies = CorruptCopies(tmp.path);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadFile(copies[0]), original) << "not one byte changed, not even the journal mode";
        // A log beside the copy would mean that the foreign database had been put into WAL mode
        // before it was rejected.
        EXPECT_FALSE(fs::exists(copies[0].string() + "-wal"));
        ExpectMovedAsideWarning(warnings.str(), file, copies[0]);

        EXPECT_EQ(OpenQuiet(tmp.path)->GetInt("TotalCoin"), 9);
    }
}

// The opposite of the foreign cases: files without any tables, and a store with SQLite's own
// statistics tables, are taken over in place without a warning.
TEST(PrefStoreForeign, EmptyFilesAndAnalyzedStoresAreOurs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir)> make;
        // What GetInt("Kept", -1) should return: -1 where the file had no such key, or the value
        // saved earlier.
        int kept;
    };
    const std::vector<Case> cases = {
        {"empty file", [](const fs::path& dir) { WriteFile(dir / "prefs.sqlite3", ""); }, -1},
        {"database without tables",
         [](const fs::path& dir) { MakeDatabase(dir / "prefs.sqlite3", "CREATE TABLE t(x); DROP TABLE t;"); }, -1},
        {"store with statistics from ANALYZE",
         [](const fs::path& dir) {
             OpenQuiet(dir)->SetInt("Kept", 3);
             RawDb raw(dir / "prefs.sqlite3");
             ASSERT_EQ(sqlite3_exec(raw.db, "ANALYZE", nullptr, nullptr, nullptr), SQLITE_OK);
             // Makes sure that ANALYZE really added a statistics table; without one this case
             // would only reopen an ordinary store.
             ASSERT_NE(raw.Text("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'sqlite_stat%'"), "0");
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        c.make(tmp.path);
        auto prefs = OpenQuiet(tmp.path);
        EXPECT_TRUE(CorruptCopies(tmp.path).empty());
        EXPECT_EQ(prefs->GetInt("Kept", -1), c.kept);
        prefs->SetInt("TotalCoin", 4);
        prefs.reset();
        EXPECT_EQ(OpenQuiet(tmp.path)->GetInt("TotalCoin"), 4);
    }
}

// ---- Folders that cannot hold a store ----

TEST(PrefStoreFolder, UnusableFolderIsAClearError) {
    TempDir tmp;
    WriteFile(tmp.path / "plain-file", "x");
    const std::vector<std::pair<const char*, fs::path>> cases = {
        {"folder is a regular file", tmp.path / "plain-file"},
        {"parent is a regular file", tmp.path / "plain-file" / "steeldune"},
    };
    for (const auto& [name, dir] : cases) {
        SCOPED_TRACE(name);
        const std::string message = ThrownMessage([&] { PrefStore::Open(dir); });
        EXPECT_NE(message.find(dir.string()), std::string::npos) << message;
    }
    EXPECT_EQ(ReadFile(tmp.path / "plain-file"), "x");
}

TEST(PrefStoreFolder, ReadOnlyPlacesAreAClearError) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes through permission bits";
    TempDir tmp;
    const fs::path emptyDir = tmp.path / "empty";
    const fs::path usedDir = tmp.path / "used";
    const fs::path readOnlyFileDir = tmp.path / "readonly-file";
    fs::create_directories(emptyDir);
    // The stores are made while their folders are still writable; the permissions are taken away
    // only afterwards.
    OpenQuiet(usedDir)->SetInt("TotalCoin", 3);
    OpenQuiet(readOnlyFileDir)->SetInt("TotalCoin", 4);
    // 0500 allows listing and entering a folder but not creating files in it. TempDir gives the
    // write bits back when it cleans up.
    fs::permissions(emptyDir, fs::perms(0500));
    fs::permissions(usedDir, fs::perms(0500));
    // Here the folder stays writable and only the database is read-only, so the refusal must come
    // from the file.
    fs::permissions(readOnlyFileDir / "prefs.sqlite3", fs::perms(0400));

    for (const fs::path& dir : {emptyDir, usedDir, readOnlyFileDir}) {
        SCOPED_TRACE(dir.string());
        const std::string message = ThrownMessage([&] { PrefStore::Open(dir); });
        EXPECT_NE(message.find(dir.string()), std::string::npos) << message;
    }
}

// ---- Default location ----

class ScopedEnv {
   public:
    explicit ScopedEnv(const char* name) : name(name) {
        // Copied, because a later setenv may invalidate the pointer from getenv. An unset variable
        // leaves saved empty, and the destructor then unsets it again instead of setting it to "".
        if (const char* v = std::getenv(name)) saved = v;
    }
    ~ScopedEnv() {
        if (saved) {
            ::setenv(name, saved->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Null removes the variable and "" sets it to an empty value; the default folder test needs
    // both.
    void Set(const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

   private:
    const char* name;
    std::optional<std::string> saved;
};

// XDG_DATA_HOME counts only when it holds an absolute path. Unset, empty and relative values all
// fall back to .local/share under HOME.
TEST(PrefStoreDefaultDir, FollowsXdgThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"/xdg/data", "/home/p", "/xdg/data/steeldune"},
        {nullptr, "/home/p", "/home/p/.local/share/steeldune"},
        {"", "/home/p", "/home/p/.local/share/steeldune"},
        {"relative/data", "/home/p", "/home/p/.local/share/steeldune"},
    };
    // Both variables are saved before the loop changes either of them, and put back when the test
    // ends.
    ScopedEnv xdg("XDG_DATA_HOME");
    ScopedEnv home("HOME");
    for (const auto& c : cases) {
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(PrefStore::DefaultDataDir(), fs::path(c.expected))
            << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << c.home;
    }
}

}  // namespace
