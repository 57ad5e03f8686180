// Support of the end-to-end tests that run the real program as a separate
// process: starting and ending it and what it starts, and reading its
// input trace (TAVLIN_TRACE) as it grows. Every wait here is for a
// condition (a trace line, a process's end); the time limit only turns a
// hang into a failure. No toolkit here: the X layer's driver uses it too.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavlin::e2e {

using Deadline = std::chrono::steady_clock::time_point;

// Only against a hang: no condition of the suite takes nearly this long.
inline constexpr auto kPatience = std::chrono::seconds(30);

inline Deadline Later() { return std::chrono::steady_clock::now() + kPatience; }

inline int MillisecondsUntil(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

inline std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t at; (at = line.find(by, start)) != std::string::npos; start = at + 1) {
    out.push_back(line.substr(start, at - start));
  }
  out.push_back(line.substr(start));
  return out;
}

inline bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// --- processes -----------------------------------------------------------------------

// A process this suite started, in a process group of its own, so that
// ending it ends what it started too.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { End(); }

  // Starts `argv` with `env` added to this process's environment; the
  // descriptor `keep` (when not -1) stays open in it.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             int keep = -1) {
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::setpgid(0, 0);
      // Ended with the test, even when the test itself is killed.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      for (const std::string& e : env) {
        const auto eq = e.find('=');
        if (eq == std::string::npos) {
          ::unsetenv(e.c_str());
        } else {
          ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
      }
      if (keep >= 0) ::fcntl(keep, F_SETFD, 0);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::setpgid(pid_, pid_);
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    return true;
  }

  // Waits for the process to end; its exit status, or -1 when it did not
  // end in time.
  int WaitExit(Deadline deadline) {
    if (pid_ <= 0) return status_;
    if (pidfd_ >= 0) {
      pollfd p{pidfd_, POLLIN, 0};
      while (::poll(&p, 1, MillisecondsUntil(deadline)) < 0 && errno == EINTR) {
      }
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return -1;
    Forget();
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

  // Ends the process and its group: TERM, then KILL if it does not go.
  void End() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (WaitExit(std::chrono::steady_clock::now() + std::chrono::seconds(5)) < 0) {
      ::kill(-pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      Forget();
    }
  }

  bool running() const { return pid_ > 0; }
  void Signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
  }

 private:
  void Forget() {
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int status_ = -1;
};

// --- the trace -------------------------------------------------------------------------

// The program's input trace, read as it grows. A line is its tab-separated
// fields; Mark() and Wait() find lines written after a given point.
class Trace {
 public:
  using Line = std::vector<std::string>;
  using Match = std::function<bool(const Line&)>;

  explicit Trace(std::string path) : path_(std::move(path)) {
    std::ofstream(path_, std::ios::trunc).flush();
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    notify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(notify_, path_.c_str(), IN_MODIFY);
  }
  ~Trace() {
    if (fd_ >= 0) ::close(fd_);
    if (notify_ >= 0) ::close(notify_);
  }

  std::size_t Mark() {
    Read();
    return lines_.size();
  }

  // The first line from `from` on that matches; nullptr (and a failure
  // naming `what`) when none comes.
  const Line* Wait(std::size_t from, const Match& match, const std::string& what) {
    const Deadline deadline = Later();
    for (;;) {
      Read();
      for (std::size_t i = from; i < lines_.size(); ++i) {
        if (match(lines_[i])) {
          last_ = i;
          return &lines_[i];
        }
      }
      from = lines_.size();
      if (MillisecondsUntil(deadline) == 0) break;
      pollfd p{notify_, POLLIN, 0};
      if (::poll(&p, 1, MillisecondsUntil(deadline)) > 0) {
        char events[4096];
        while (::read(notify_, events, sizeof events) > 0) {
        }
      }
    }
    std::string tail;
    for (std::size_t i = lines_.size() > 8 ? lines_.size() - 8 : 0; i < lines_.size(); ++i) {
      for (const std::string& f : lines_[i]) tail += f + " | ";
      tail += "\n";
    }
    ADD_FAILURE() << "The program never showed: " << what << "\nLast lines of its trace:\n"
                  << tail;
    return nullptr;
  }

  // The index of the line the last Wait() found.
  std::size_t last() const { return last_; }
  const std::deque<Line>& lines() { Read(); return lines_; }

 private:
  void Read() {
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd_, buffer, sizeof buffer)) > 0) {
      partial_.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t start = 0;
    for (std::size_t nl; (nl = partial_.find('\n', start)) != std::string::npos; start = nl + 1) {
      lines_.push_back(Split(partial_.substr(start, nl - start), '\t'));
    }
    partial_.erase(0, start);
  }

  std::string path_;
  int fd_ = -1;
  int notify_ = -1;
  std::string partial_;
  std::deque<Line> lines_;  // a deque: a line found stays where it is while more are read
  std::size_t last_ = 0;
};

// What the trace says.
inline Trace::Match Shown(const std::string& title) {
  return [title](const Trace::Line& l) {
    return l.size() >= 3 && l[0] == "shown" && l[1] != "QMenu" && StartsWith(l[2], title);
  };
}
// A window that can take the keys: not a menu, a tooltip or a list's popup.
inline Trace::Match AnyDialogShown() {
  return [](const Trace::Line& l) {
    return l.size() >= 3 && l[0] == "shown" && l[1] != "QMenu" && l[1] != "QTipLabel" &&
           l[1] != "QComboBoxPrivateContainer" && l[1] != "QMainWindow";
  };
}
inline Trace::Match Hidden(const std::string& title) {
  return [title](const Trace::Line& l) {
    return l.size() >= 3 && l[0] == "hidden" && l[1] != "QMenu" && l[2] == title;
  };
}
inline Trace::Match MenuShown(const std::string& title) {
  return [title](const Trace::Line& l) {
    return l.size() >= 3 && l[0] == "shown" && l[1] == "QMenu" && l[2] == title;
  };
}
inline Trace::Match MenuHidden(const std::string& title) {
  return [title](const Trace::Line& l) {
    return l.size() >= 3 && l[0] == "hidden" && l[1] == "QMenu" && l[2] == title;
  };
}
inline Trace::Match Focused(const std::string& where) {
  return [where](const Trace::Line& l) {
    return l.size() >= 5 && l[0] == "focus" && StartsWith(l[1], where);
  };
}
inline Trace::Match ChildShown(const std::string& title) {
  return [title](const Trace::Line& l) {
    return l.size() >= 6 && l[0] == "child" && l[1] == title;
  };
}
inline Trace::Match ChildHidden(const std::string& title) {
  return [title](const Trace::Line& l) {
    return l.size() >= 2 && l[0] == "childhidden" && l[1] == title;
  };
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};

inline Box BoxOf(const Trace::Line& l, std::size_t at) {
  Box b;
  if (l.size() < at + 4) return b;
  b.x = std::atoi(l[at].c_str());
  b.y = std::atoi(l[at + 1].c_str());
  b.w = std::atoi(l[at + 2].c_str());
  b.h = std::atoi(l[at + 3].c_str());
  return b;
}

// --- running tavlin-tool (TAVLIN_TOOL_PATH) ------------------------------------

struct ToolResult {
  int code = -1;
  std::string out;
};

inline ToolResult Tool(const std::string& arguments) {
  ToolResult r;
  const std::string command = std::string(TAVLIN_TOOL_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = ::pclose(pipe);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A plan of two events, Weld (a duration) and Work (time for all
// resources), on `scale`, as `tavlin-tool plan import` reads it.
inline std::string PlanJson(const std::string& name, const std::string& scale) {
  return "{\"planName\": \"" + name + "\", \"columnScale\": \"" + scale +
         "\", \"columnWidth\": 100, \"lineHeight\": 25, \"resolutionCount\": 1,"
         " \"resolutionUnit\": \"Days\", \"events\": ["
         "{\"name\": \"Weld\", \"line\": 1, \"startTime\": \"2026-03-02 00:00\","
         " \"calcMethod\": \"Duration\", \"duration\": 172800,"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]},"
         "{\"name\": \"Work\", \"line\": 2, \"startTime\": \"2026-03-04 00:00\","
         " \"calcMethod\": \"Time for all Resources\", \"quantityAll\": 86400,"
         " \"assignments\": [{\"resource\": \"Time Only\", \"calendar\": \"Open\", \"usage\": 100}]}]}";
}

// The directories of one test: BASE (PREFIX and the test's name, under
// the current directory, emptied), BASE/home for the settings and
// BASE/data for the data (not made).
inline void MakeTestDirectories(const std::string& prefix, std::string* base, std::string* home,
                                std::string* data) {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  *base = std::filesystem::current_path().string() + "/" + prefix + name;
  std::filesystem::remove_all(*base);
  *home = *base + "/home";
  *data = *base + "/data";
  std::filesystem::create_directories(*home);
}

}  // namespace tavlin::e2e
