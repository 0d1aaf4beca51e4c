// Small helpers shared by the tests: temporary folders, whole files, commands, wall-clock
// times in a time zone of the test's choosing.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombrel-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a shell command; returns its standard output and error together, with its exit
// code in *status (-1 when it could not be run or did not exit).
// Programs run under the sanitizers are told of fontconfig's process-lifetime caches.
inline std::string LeakSuppressionsForCommands() {
  return std::string("export LSAN_OPTIONS=suppressions=") + OMBREL_TEST_DATA + "/lsan.supp; ";
}

inline std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  *status = -1;
  FILE* pipe = popen((LeakSuppressionsForCommands() + "(" + command + ") 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int raw = pclose(pipe);
  if (raw != -1 && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
  return out;
}

// What a program run by the RunCommand below did, its two streams apart.
struct CommandOutput {
  int status = -1;  // the exit status, or -1 when it did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a shell command line with its standard output and standard error caught in files
// of dir (a folder of the test's own).
inline CommandOutput RunCommand(const TempDir& dir, const std::string& command) {
  const std::string line = LeakSuppressionsForCommands() + "(" + command + ") >" +
                           (dir / "stdout.txt") + " 2>" + (dir / "stderr.txt");
  const int raw = std::system(line.c_str());
  CommandOutput o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = ReadText(dir / "stdout.txt");
  o.err = ReadText(dir / "stderr.txt");
  return o;
}

// Runs work(i) in `count` child processes at once, child i exiting 0 when work(i) is true,
// and expects every child to have exited 0.
inline void RunInChildren(int count, const std::function<bool(int)>& work) {
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(work(i) ? 0 : 1);
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

// Sets the time zone (TZ) for the object's life, restoring the one before.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneScope() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

// Seconds since 1904 of a universal wall-clock date and time.
inline std::int64_t Wall1904(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return static_cast<std::int64_t>(timegm(&tm)) + 2082844800;
}

// The instant at which the local clock of the time zone in force shows that time.
inline std::time_t LocalInstant(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace testing_support
