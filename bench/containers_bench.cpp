// The keyed table beside std::map on the same 10,000 keys: insert, exact
// lookup and a walk in key order. Entries are 142 bytes with a 16-byte name
// as key, the shape of a plan's event table; the map holds the same records
// under the same byte-wise key order. Keys are inserted and looked up in one
// shuffled order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "containers/keyed_table.h"

namespace tavlin {
namespace {

constexpr int kKeys = 10000;
constexpr int kDataSize = 142;
constexpr int kKeyLength = 16;

using Record = std::array<unsigned char, kDataSize>;
using Key = std::array<unsigned char, kKeyLength>;

struct KeyLess {
  bool operator()(const Key& a, const Key& b) const { return std::memcmp(a.data(), b.data(), kKeyLength) < 0; }
};
using Map = std::map<Key, Record, KeyLess>;

const std::vector<Record>& Records() {
  static const std::vector<Record> records = [] {
    std::vector<Record> out(kKeys);
    for (int i = 0; i < kKeys; ++i) {
      Record& r = out[static_cast<std::size_t>(i)];
      r.fill(0);
      char name[kKeyLength];
      std::snprintf(name, sizeof name, "E%07d", i * 7);
      std::memcpy(r.data(), name, std::strlen(name));
      r[kKeyLength] = static_cast<unsigned char>(i);
    }
    std::shuffle(out.begin(), out.end(), std::mt19937(2024));
    return out;
  }();
  return records;
}

Key KeyOf(const Record& r) {
  Key k;
  std::memcpy(k.data(), r.data(), kKeyLength);
  return k;
}

int BuildTable() {
  const auto t = static_cast<int>(KeyedTable(kKeyedCreate, kDataSize, kKeys + 8, 0, kKeyLength));
  for (const Record& r : Records()) KeyedTable(kKeyedInsert, t, 0, 0, 0, r.data());
  return t;
}

Map BuildMap() {
  Map map;
  for (const Record& r : Records()) map.emplace(KeyOf(r), r);
  return map;
}

void BM_KeyedTableInsert(benchmark::State& state) {
  for (auto _ : state) {
    const int t = BuildTable();
    benchmark::DoNotOptimize(t);
    KeyedTable(kKeyedDestroy, t);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_KeyedTableInsert)->Unit(benchmark::kMicrosecond);

void BM_MapInsert(benchmark::State& state) {
  for (auto _ : state) {
    Map map = BuildMap();
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_MapInsert)->Unit(benchmark::kMicrosecond);

void BM_KeyedTableLookup(benchmark::State& state) {
  const int t = BuildTable();
  std::vector<Key> keys;
  for (const Record& r : Records()) keys.push_back(KeyOf(r));
  for (auto _ : state) {
    for (const Key& k : keys) {
      benchmark::DoNotOptimize(KeyedTable(kKeyedRead, t, 0, kKeyedLookUpOnly, kKeyedEqual, k.data()));
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  KeyedTable(kKeyedDestroy, t);
}
BENCHMARK(BM_KeyedTableLookup)->Unit(benchmark::kMicrosecond);

void BM_MapLookup(benchmark::State& state) {
  const Map map = BuildMap();
  std::vector<Key> keys;
  for (const Record& r : Records()) keys.push_back(KeyOf(r));
  for (auto _ : state) {
    for (const Key& k : keys) benchmark::DoNotOptimize(map.find(k));
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_MapLookup)->Unit(benchmark::kMicrosecond);

// The program's walk in key order: read with mode 'g', the buffer that
// receives each entry carrying its key to the next read.
void BM_KeyedTableWalk(benchmark::State& state) {
  const int t = BuildTable();
  Record buffer;
  for (auto _ : state) {
    buffer.fill(0);
    int n = 0;
    while (KeyedTable(kKeyedRead, t, 0, 0, kKeyedNext, buffer.data()) > 0) ++n;
    if (n != kKeys) state.SkipWithError("walk missed entries");
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  KeyedTable(kKeyedDestroy, t);
}
BENCHMARK(BM_KeyedTableWalk)->Unit(benchmark::kMicrosecond);

void BM_MapWalk(benchmark::State& state) {
  const Map map = BuildMap();
  Record buffer;
  for (auto _ : state) {
    for (const auto& [key, record] : map) {
      buffer = record;
      benchmark::DoNotOptimize(buffer);
    }
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_MapWalk)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavlin

BENCHMARK_MAIN();
