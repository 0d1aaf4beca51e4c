// Small helpers shared by the platform tests: temporary folders and files.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

// What a program run by RunCommand did.
struct CommandOutput {
  int status = -1;  // the exit status, or -1 when it did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs a shell command line with its standard output and standard error caught in files
// of dir (a folder of the test's own). Under the sanitizers, fontconfig's process-lifetime
// caches are not reported as leaks (tests/toolkit/font_caches.cpp).
inline CommandOutput RunCommand(const TempDir& dir, const std::string& command) {
  WriteText(dir / "lsan.supp", "leak:libfontconfig.so\n");
  const std::string line = "export LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp") + "; (" +
                           command + ") >" + (dir / "stdout.txt") + " 2>" + (dir / "stderr.txt");
  const int raw = std::system(line.c_str());
  CommandOutput o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = ReadText(dir / "stdout.txt");
  o.err = ReadText(dir / "stderr.txt");
  return o;
}

}  // namespace testing_support
