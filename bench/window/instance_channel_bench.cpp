// The start-up broadcast to other copies of the program: how long it takes
// when one listener never answers (it is skipped after a second) and when
// the only socket left is a dead copy's (removed at once).
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/instance_channel.h"
#include "platform/test_hooks.h"

namespace {

using namespace tavlin::platform;

int Bind(const std::string& path, bool listening) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  if (listening) {
    listen(fd, 4);
    return fd;
  }
  close(fd);
  return -1;
}

void Broadcast(benchmark::State& state, bool silent) {
  RunPostedMessages();  // starts the toolkit
  const std::string dir = "/tmp/icb" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  SetInstanceRuntimeDirectory(dir);
  InstanceChannel me;
  me.Open(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string peer = dir + "/2-0.sock";
    unlink(peer.c_str());
    const int fd = Bind(peer, silent);
    state.ResumeTiming();
    benchmark::DoNotOptimize(me.Broadcast({992, "Orvanta", "/x"}, nullptr));
    state.PauseTiming();
    if (fd >= 0) close(fd);
    unlink(peer.c_str());
    state.ResumeTiming();
  }
  me.Close();
  SetInstanceRuntimeDirectory("");
  rmdir(dir.c_str());
}

void BM_BroadcastPastASilentCopy(benchmark::State& state) { Broadcast(state, true); }
void BM_BroadcastPastADeadCopy(benchmark::State& state) { Broadcast(state, false); }

BENCHMARK(BM_BroadcastPastASilentCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BroadcastPastADeadCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
