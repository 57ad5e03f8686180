// Record file engine against two yardsticks, on a catalog-shaped file of
// 1,000 records (512-byte blocks, 500-byte records, 16-byte name keys):
//
//  floor   what the design of no open handle between operations allows at
//          best: open the file, one positioned read or write of the record's
//          bytes (nothing for a lookup), close;
//  SQLite  the same keyed operation as one statement on an open connection
//          (synchronous OFF, journal in memory).
//
// After the benchmarks a summary prints each engine operation's time and its
// ratios to the floor and to SQLite. Files live in a fresh directory under
// the system's temporary directory.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "os/files.h"
#include "recfile/rec_file.h"

namespace tavlin {
namespace {

constexpr int kRecords = 1000;
constexpr int kRecordSize = 500;
constexpr int kKeyLength = 16;
constexpr int kBlockSize = 512;
// Each timed insert adds one record; after this many the benchmark deletes them with timing
// paused, so the file stays near its 1,000 records and keeps its shape across iterations.
constexpr int kInsertBatch = 50;  // inserted records are deleted again after this many

// State shared by setup, every benchmark and teardown, reached through W() so all of them see one
// instance.
struct Workspace {
  std::filesystem::path dir;
  std::string rec_path;
  std::string floor_path;
  int slot = 0;
  sqlite3* db = nullptr;
  // Built after the writes, in ascending order because the numbers are zero-padded to six digits:
  // "cal000000", "cal001000", … "cal999000".
  std::vector<std::string> keys;              // the 1,000 keys "cal" + multiples of 1000, in key order
  // Entry numbers that RecFind in mode 'n' reported as present; BM_EngineReadEntry picks from
  // these so every read hits a record.
  std::vector<std::uint16_t> entries;         // entry numbers in use
  // Offsets from 800 upward in steps of kBlockSize, keeping only blocks that lie wholly inside the
  // floor file.
  std::vector<std::int64_t> block_offsets;    // where records lie in the floor file
  // 65,536 values from a seeded generator, so each run picks the same sequence of keys, entries
  // and offsets.
  std::vector<std::uint32_t> random;          // a fixed random sequence
};

Workspace& W() {
  static Workspace w;
  return w;
}

// The key is always kKeyLength bytes: the formatted text, then zero bytes up to the end, so keys
// compare byte-wise the same in the engine and as SQLite blobs.
std::string KeyOf(const char* prefix, int i) {
  std::string key(kKeyLength, '\0');
  std::snprintf(key.data(), key.size(), "%s%06d", prefix, i);
  return key;
}

// The key fills the first kKeyLength bytes and `fill` the rest; with an empty key (as the
// benchmarks pass) those bytes are zeros for the caller to overwrite.
std::string RecordOf(const std::string& key, char fill) {
  std::string record(kRecordSize, fill);
  std::memcpy(record.data(), key.data(), kKeyLength);
  return record;
}

// The i-th random value reduced to [0, n); i wraps over the table, so Pick(70000, 1000) is
// random[4464] % 1000.
std::uint32_t Pick(std::size_t i, std::size_t n) {
  const auto& r = W().random;
  return static_cast<std::uint32_t>(r[i % r.size()] % n);
}

// Any failing statement ends the process, since a half-built database would make every SQLite
// timing meaningless.
void Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(W().db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql, error ? error : "?");
    std::exit(1);
  }
}

// A statement prepared once per benchmark run.
class Statement {
 public:
  // Preparation failure exits with SQLite's message instead of leaving a null statement to step.
  explicit Statement(const char* sql) {
    if (sqlite3_prepare_v2(W().db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(W().db));
      std::exit(1);
    }
  }
  // Copying is deleted so the destructor finalizes each statement exactly once.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() { return stmt_; }
  // Runs the statement once; the value of column 0 of its first row, if any.
  int Step() {
    int size = 0;
    // A row yields the byte size of column 0; SQLITE_DONE yields 0; any other code exits.
    // Resetting afterwards lets the caller rebind and step again next iteration.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
      size = sqlite3_column_bytes(stmt_, 0);
      benchmark::DoNotOptimize(sqlite3_column_blob(stmt_, 0));
    } else if (rc != SQLITE_DONE) {
      std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(W().db));
      std::exit(1);
    }
    sqlite3_reset(stmt_);
    return size;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

void BindKey(Statement& s, int index, const std::string& key) {
  // SQLITE_STATIC keeps a pointer to the caller's bytes instead of copying them, so the key must
  // stay alive until the statement is stepped.
  sqlite3_bind_blob(s.get(), index, key.data(), kKeyLength, SQLITE_STATIC);
}

void Setup() {
  Workspace& w = W();
  // The directory is named after the process id and cleared first, so a leftover from an earlier
  // run with the same id does not disturb the files.
  w.dir = std::filesystem::temp_directory_path() / ("tavlin_recfile_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(w.dir);
  std::filesystem::create_directories(w.dir);
  w.rec_path = (w.dir / "ztcal.dat").string();
  w.floor_path = (w.dir / "floor.dat").string();

  // The same generator, after filling the random table, shuffles the insertion order, so both the
  // engine file and the SQLite table receive the records in one identical scattered order.
  std::mt19937 rng(42);
  for (int i = 0; i < 1 << 16; ++i) w.random.push_back(rng());
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);

  // Calendar catalog parameters, with room for 1,000 records.
  if (RecFileCreate(w.rec_path, kBlockSize, 4096, 64, kKeyLength, 0, 32, 8, kRecCreateReplace) != 1) std::exit(1);
  // The slot stays open for every engine benchmark and is closed only in Teardown.
  w.slot = RecFileOpen(nullptr, w.rec_path, 0);
  for (int i : order) {
    if (RecWrite(w.slot, RecordOf(KeyOf("cal", i * 1000), 'a').data(), kRecordSize) != kRecordSize) std::exit(1);
  }
  for (int i = 0; i < kRecords; ++i) w.keys.push_back(KeyOf("cal", i * 1000));
  // Probes each entry number below the key table's allocated size: the number's two bytes, in host
  // order, head an otherwise zero key, and a positive RecFind result marks the entry as used.
  for (std::uint16_t n = 1; n < RecFileInfo(w.slot, kRecInfoKeyTableAlloc, 0); ++n) {
    std::string key(kKeyLength, '\0');
    std::memcpy(key.data(), &n, 2);
    if (RecFind(w.slot, key.data(), 'n', nullptr) > 0) w.entries.push_back(n);
  }
  // The floor file is a byte copy of the filled engine file, so positioned reads and writes work
  // on a file of the same size.
  std::filesystem::copy_file(w.rec_path, w.floor_path);
  const std::int64_t size = static_cast<std::int64_t>(std::filesystem::file_size(w.floor_path));
  for (std::int64_t off = 800; off + kBlockSize <= size; off += kBlockSize) w.block_offsets.push_back(off);

  sqlite3_open((w.dir / "bench.sqlite").string().c_str(), &w.db);
  Exec("PRAGMA synchronous=OFF");
  Exec("PRAGMA journal_mode=MEMORY");
  Exec("CREATE TABLE t(name BLOB PRIMARY KEY, data BLOB)");
  Exec("BEGIN");
  {
    // Inner scope so the insert statement is finalized before COMMIT runs. The record is bound
    // SQLITE_TRANSIENT, so SQLite takes its own copy.
    Statement insert("INSERT INTO t(name, data) VALUES(?, ?)");
    for (int i : order) {
      const std::string key = KeyOf("cal", i * 1000);
      const std::string record = RecordOf(key, 'a');
      BindKey(insert, 1, key);
      sqlite3_bind_blob(insert.get(), 2, record.data(), kRecordSize, SQLITE_TRANSIENT);
      insert.Step();
    }
  }
  Exec("COMMIT");
}

void Teardown() {
  Workspace& w = W();
  RecFileClose(w.slot, 0);
  sqlite3_close(w.db);
  std::filesystem::remove_all(w.dir);
}

// ---- engine ----

// The n-th new key. Ascending keys all land after the last one (the worst
// case for the tree, which is rebuilt whenever its rightmost path gets too
// long); scattered keys fall between the existing ones.
std::string NewKey(bool ascending, int n) {
  // Example of the scattered case: n = 0 gives m = 1, "cal000001"; n = 1 gives 7920, "cal007920";
  // both fall between existing keys.
  if (ascending) return KeyOf("new", n);
  int m = static_cast<int>((std::int64_t{n} * 7919 + 1) % 1000000);
  if (m % 1000 == 0) ++m;  // the existing keys are the multiples of 1000
  return KeyOf("cal", m);
}

void BM_EngineInsert(benchmark::State& state) {
  Workspace& w = W();
  const bool ascending = state.range(0) != 0;
  // One record buffer reused for every insert; only its first kKeyLength bytes change per
  // iteration.
  std::string buffer = RecordOf("", 'n');
  int n = 0;
  std::vector<std::string> made;
  for (auto _ : state) {
    // n keeps counting across batches, so keys deleted after one batch are not reused by the next.
    const std::string key = NewKey(ascending, n++);
    std::memcpy(buffer.data(), key.data(), kKeyLength);
    benchmark::DoNotOptimize(RecWrite(w.slot, buffer.data(), kRecordSize));
    made.push_back(key);
    if (made.size() == kInsertBatch) {
      state.PauseTiming();
      for (const auto& k : made) RecDelete(w.slot, k.data());
      made.clear();
      state.ResumeTiming();
    }
  }
  // Removes the last, unfinished batch so the benchmarks that follow find only the original 1,000
  // records.
  for (const auto& k : made) RecDelete(w.slot, k.data());
}

void BM_EngineReplace(benchmark::State& state) {
  Workspace& w = W();
  std::size_t i = 0;
  std::string record = RecordOf("", 'r');
  for (auto _ : state) {
    // The key of an existing record, so this write replaces it rather than adding one; the rest of
    // the record is 'r' bytes.
    std::memcpy(record.data(), w.keys[Pick(i++, w.keys.size())].data(), kKeyLength);
    benchmark::DoNotOptimize(RecWrite(w.slot, record.data(), kRecordSize));
  }
}

void BM_EngineReadEqual(benchmark::State& state) {
  Workspace& w = W();
  std::size_t i = 0;
  char buffer[kRecordSize];
  for (auto _ : state) {
    benchmark::DoNotOptimize(RecRead(w.slot, w.keys[Pick(i++, w.keys.size())].data(), buffer, kRecordSize, 'e'));
  }
}

void BM_EngineReadNext(benchmark::State& state) {
  Workspace& w = W();
  std::string key(kKeyLength, '\0');
  char buffer[kRecordSize];
  for (auto _ : state) {
    // Each step passes the key of the record just read, as in the program's walk in key order;
    // when no record follows, the key goes back to the zeros the first step used and the walk
    // starts over.
    if (RecRead(w.slot, key.data(), buffer, kRecordSize, 'g') > 0) {
      std::memcpy(key.data(), buffer, kKeyLength);
    } else {
      key.assign(kKeyLength, '\0');
    }
  }
}

void BM_EngineReadEntry(benchmark::State& state) {
  Workspace& w = W();
  std::size_t i = 0;
  char key[kKeyLength] = {};
  char buffer[kRecordSize];
  for (auto _ : state) {
    // The entry number is copied into the key's first two bytes exactly as Setup probed it, and
    // the remaining bytes stay zero.
    const std::uint16_t n = w.entries[Pick(i++, w.entries.size())];
    std::memcpy(key, &n, 2);
    benchmark::DoNotOptimize(RecRead(w.slot, key, buffer, kRecordSize, 'n'));
  }
}

void BM_EngineFind(benchmark::State& state) {
  Workspace& w = W();
  std::size_t i = 0;
  for (auto _ : state) {
    // A lookup that returns no record bytes; its floor yardstick is therefore the bare open and
    // close.
    benchmark::DoNotOptimize(RecFind(w.slot, w.keys[Pick(i++, w.keys.size())].data(), 'e', nullptr));
  }
}

// ---- floor ----

void BM_FloorWrite(benchmark::State& state) {
  Workspace& w = W();
  std::size_t i = 0;
  const std::string record = RecordOf("", 'f');
  for (auto _ : state) {
    // `f` is a local of the loop body, so each iteration times opening the file, one positioned
    // write of 500 bytes at a random block offset, and the end of `f`'s scope.
    platform::File f = platform::File::OpenReadWrite(w.floor_path);
    benchmark::DoNotOptimize(f.WriteAt(w.block_offsets[Pick(i++, w.block_offsets.size())], record.data(), kRecordSize));
  }
}

void BM_FloorRead(benchmark::State& state) {
  Workspace& w = W();
  std::size_t i = 0;
  char buffer[kRecordSize];
  for (auto _ : state) {
    // The same pattern as BM_FloorWrite, reading instead of writing.
    platform::File f = platform::File::OpenReadWrite(w.floor_path);
    benchmark::DoNotOptimize(f.ReadAt(w.block_offsets[Pick(i++, w.block_offsets.size())], buffer, kRecordSize));
  }
}

void BM_FloorOpenClose(benchmark::State& state) {
  Workspace& w = W();
  for (auto _ : state) {
    // No read or write: just the cost of opening and dropping the file, the floor for a lookup.
    platform::File f = platform::File::OpenReadWrite(w.floor_path);
    benchmark::DoNotOptimize(f.IsOpen());
  }
}

// ---- SQLite ----

void BM_SqliteInsert(benchmark::State& state) {
  const bool ascending = state.range(0) != 0;
  Statement insert("INSERT INTO t(name, data) VALUES(?, ?)");
  // Prepared once, used with timing paused to undo each batch, as in BM_EngineInsert.
  Statement remove("DELETE FROM t WHERE name = ?");
  const std::string record = RecordOf("", 'n');
  int n = 0;
  std::vector<std::string> made;
  for (auto _ : state) {
    const std::string key = NewKey(ascending, n++);
    BindKey(insert, 1, key);
    // `record` lives for the whole benchmark, so binding it SQLITE_STATIC without a copy is
    // enough.
    sqlite3_bind_blob(insert.get(), 2, record.data(), kRecordSize, SQLITE_STATIC);
    insert.Step();
    made.push_back(key);
    if (made.size() == kInsertBatch) {
      state.PauseTiming();
      for (const auto& k : made) {
        BindKey(remove, 1, k);
        remove.Step();
      }
      made.clear();
      state.ResumeTiming();
    }
  }
  for (const auto& k : made) {
    BindKey(remove, 1, k);
    remove.Step();
  }
}

void BM_SqliteReplace(benchmark::State& state) {
  Workspace& w = W();
  Statement update("UPDATE t SET data = ? WHERE name = ?");
  const std::string record = RecordOf("", 'r');
  std::size_t i = 0;
  for (auto _ : state) {
    sqlite3_bind_blob(update.get(), 1, record.data(), kRecordSize, SQLITE_STATIC);
    BindKey(update, 2, w.keys[Pick(i++, w.keys.size())]);
    update.Step();
  }
}

void BM_SqliteReadEqual(benchmark::State& state) {
  Workspace& w = W();
  Statement select("SELECT data FROM t WHERE name = ?");
  std::size_t i = 0;
  for (auto _ : state) {
    BindKey(select, 1, w.keys[Pick(i++, w.keys.size())]);
    benchmark::DoNotOptimize(select.Step());
  }
}

void BM_SqliteReadNext(benchmark::State& state) {
  // The SQL form of a 'g' step: the next key above the bound one. Stepped by hand instead of
  // through Step() because it needs both columns, the name to carry forward and the data.
  Statement select("SELECT name, data FROM t WHERE name > ? ORDER BY name LIMIT 1");
  std::string key(kKeyLength, '\0');
  for (auto _ : state) {
    BindKey(select, 1, key);
    if (sqlite3_step(select.get()) == SQLITE_ROW) {
      std::memcpy(key.data(), sqlite3_column_blob(select.get(), 0), kKeyLength);
      benchmark::DoNotOptimize(sqlite3_column_blob(select.get(), 1));
    } else {
      key.assign(kKeyLength, '\0');
    }
    sqlite3_reset(select.get());
  }
}

void BM_SqliteReadEntry(benchmark::State& state) {
  Statement select("SELECT data FROM t WHERE rowid = ?");
  std::size_t i = 0;
  for (auto _ : state) {
    // Rowids run from 1 to kRecords because Setup inserted exactly that many rows into a fresh
    // table, and rows added by BM_SqliteInsert are deleted again.
    sqlite3_bind_int(select.get(), 1, static_cast<int>(1 + Pick(i++, kRecords)));
    benchmark::DoNotOptimize(select.Step());
  }
}

void BM_SqliteFind(benchmark::State& state) {
  Workspace& w = W();
  // Asks only for the data's length, so the row is located without the blob being returned,
  // matching RecFind.
  Statement select("SELECT length(data) FROM t WHERE name = ?");
  std::size_t i = 0;
  for (auto _ : state) {
    BindKey(select, 1, w.keys[Pick(i++, w.keys.size())]);
    benchmark::DoNotOptimize(select.Step());
  }
}

BENCHMARK(BM_EngineInsert)->ArgName("ascending")->Arg(0)->Arg(1);
BENCHMARK(BM_EngineReplace);
BENCHMARK(BM_EngineReadEqual);
BENCHMARK(BM_EngineReadNext);
BENCHMARK(BM_EngineReadEntry);
BENCHMARK(BM_EngineFind);
BENCHMARK(BM_FloorWrite);
BENCHMARK(BM_FloorRead);
BENCHMARK(BM_FloorOpenClose);
BENCHMARK(BM_SqliteInsert)->ArgName("ascending")->Arg(0)->Arg(1);
BENCHMARK(BM_SqliteReplace);
BENCHMARK(BM_SqliteReadEqual);
BENCHMARK(BM_SqliteReadNext);
BENCHMARK(BM_SqliteReadEntry);
BENCHMARK(BM_SqliteFind);

// Prints as usual and keeps each benchmark's real time per iteration (ns).
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      // real_accumulated_time is in seconds summed over all iterations; times 1e9 divided by
      // iterations gives nanoseconds per operation. Aggregate rows such as mean or median are
      // skipped so only plain runs are kept.
      times_[run.benchmark_name()] = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
    }
  }

  void PrintSummary() const {
    struct Row {
      const char* operation;
      const char* engine;
      const char* floor;
      const char* sqlite;
    } rows[] = {
        {"RecWrite insert", "BM_EngineInsert/ascending:0", "BM_FloorWrite", "BM_SqliteInsert/ascending:0"},
        {"  ascending keys", "BM_EngineInsert/ascending:1", "BM_FloorWrite", "BM_SqliteInsert/ascending:1"},
        {"RecWrite replace", "BM_EngineReplace", "BM_FloorWrite", "BM_SqliteReplace"},
        {"RecRead 'e'", "BM_EngineReadEqual", "BM_FloorRead", "BM_SqliteReadEqual"},
        {"RecRead 'g' step", "BM_EngineReadNext", "BM_FloorRead", "BM_SqliteReadNext"},
        {"RecRead 'n'", "BM_EngineReadEntry", "BM_FloorRead", "BM_SqliteReadEntry"},
        {"RecFind 'e'", "BM_EngineFind", "BM_FloorOpenClose", "BM_SqliteFind"},
    };
    std::printf("\n%-18s %12s %12s %12s %14s %15s\n", "operation", "engine ns", "floor ns", "sqlite ns",
                "engine/floor", "engine/sqlite");
    for (const Row& row : rows) {
      const double engine = Get(row.engine), floor = Get(row.floor), sqlite = Get(row.sqlite);
      // Rows whose engine benchmark did not run, for example when filtered out by
      // --benchmark_filter, are left out; a missing floor or SQLite time prints a ratio of 0.
      // Example: engine 1,200 ns over floor 800 ns gives 1.50.
      if (engine <= 0) continue;
      std::printf("%-18s %12.0f %12.0f %12.0f %14.2f %15.2f\n", row.operation, engine, floor, sqlite,
                  floor > 0 ? engine / floor : 0.0, sqlite > 0 ? engine / sqlite : 0.0);
    }
  }

 private:
  double Get(const char* name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace tavlin

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Setup runs after argument handling, so an unrecognized flag exits before any files or database
  // are made.
  tavlin::Setup();
  tavlin::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  tavlin::Teardown();
  benchmark::Shutdown();
  return 0;
}
