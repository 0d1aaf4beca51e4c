// ombrel-type42 [-o OUTPUT] FONT.ttf [POSTSCRIPT-NAME]: writes the Type 42 font program
// of a TrueType font to OUTPUT (standard output when it is "-" or not given), named
// after the font unless a name is given. Nothing is written unless the font converts.
//
// The tool links only the converter and the platform's file functions: a run is mostly
// start-up and output, so it maps the font in one step, checks it whole, and then
// streams the program to OUTPUT in large writes as it is produced, never holding it whole.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/cf/status.h"
#include "watermark/type42_convert.h"

namespace {

constexpr char kUsage[] =
    "usage: ombrel-type42 [-o OUTPUT] FONT.ttf [POSTSCRIPT-NAME]\n"
    "       ombrel-type42 --help\n"
    "Writes the Type 42 font program of a TrueType font to OUTPUT, or to standard output\n"
    "when OUTPUT is - or not given. The program is named after the font unless a name is\n"
    "given.\n";

int Fail(const std::string& message) {
  cf::Diagnose("ombrel-type42: " + message + "\n");
  return 1;
}

int BadUsage(const std::string& message) {
  cf::Diagnose("ombrel-type42: " + message + "\n" + kUsage);
  return 2;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The font file, mapped whole and read ahead in one step: no copy and no page faults
// while it is converted. Packages replace font files by renaming new ones over them, so
// the mapping keeps the bytes the run started with.
class FontFile {
 public:
  FontFile() = default;
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  ~FontFile() {
    if (size_ > 0) ::munmap(const_cast<std::uint8_t*>(bytes_), size_);
  }

  // Returns an empty text, or why the file cannot be read.
  std::string Map(const std::string& path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return path + ": cannot open the file";
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return path + ": cannot read the file";
    if (st.st_size == 0) return {};  // empty: the converter says what is wrong with it
    void* at = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                      MAP_PRIVATE | MAP_POPULATE, f.fd, 0);
    if (at == MAP_FAILED) return path + ": cannot read the file";
    bytes_ = static_cast<const std::uint8_t*>(at);
    size_ = static_cast<std::size_t>(st.st_size);
    return {};
  }

  std::span<const std::uint8_t> bytes() const { return {bytes_, size_}; }

 private:
  const std::uint8_t* bytes_ = nullptr;
  std::size_t size_ = 0;
};

// The program goes to the output in writes of kBuffer bytes as it is produced. The
// output is opened only when the first of them is due, after the whole font was
// accepted, and replaced only when the program is complete.
class OutputSink final : public type42::ProgramSink {
 public:
  explicit OutputSink(const std::string& path)
      : path_(path), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBuffer)) {
    // The program is made whole from the font, which stays: a new file needs no flush
    // to disk (most of a run's time) to keep anything a rerun cannot give back, while a
    // file it replaces is still flushed first.
    file_.SetDurability(cf::AtomicFileWriter::Durability::kWhenReplacing);
  }

  std::span<std::uint8_t> Space(std::size_t used, std::size_t size) override {
    pending_ += used;
    if (kBuffer - pending_ < size) Flush();
    return {buffer_.get() + pending_, kBuffer - pending_};
  }

  OSStatus Finish(std::size_t used) override {
    pending_ += used;
    Flush();
    if (status_ == noErr) status_ = file_.Commit();
    if (status_ != noErr) errno = error_ ? error_ : errno;
    return status_;
  }

  bool failed() const { return status_ != noErr; }

 private:
  static constexpr std::size_t kBuffer = 256 * 1024;

  void Flush() {
    if (status_ == noErr && !opened_) {
      opened_ = true;
      status_ = file_.Open(path_, 0644, true);
    }
    if (status_ == noErr) status_ = file_.Write({buffer_.get(), pending_});
    // The reason for OutputErrorText, whatever the producer does before it finishes.
    if (status_ != noErr && !error_) error_ = errno;
    pending_ = 0;
  }

  const std::string& path_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t pending_ = 0;
  bool opened_ = false;
  OSStatus status_ = noErr;
  int error_ = 0;
  cf::AtomicFileWriter file_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string output = "-";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "-o") {
      if (i + 1 == argc || !*argv[i + 1]) return BadUsage("-o needs OUTPUT");
      output = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return BadUsage("unknown option " + arg);
    } else {
      args.push_back(arg);
    }
  }
  if (args.empty()) return BadUsage("no font file given");
  if (args.size() > 2) return BadUsage("more than a font file and a PostScript name given");
  // A device, a FIFO or a folder is refused before the font is read.
  if (output != "-") {
    if (const OSStatus err = cf::ResolveOutputPath(output, nullptr); err != noErr)
      return Fail(cf::OutputErrorText(output, err));
  }
  const std::string path = args[0];
  FontFile file;
  if (const std::string problem = file.Map(path); !problem.empty()) return Fail(problem);
  const std::span<const std::uint8_t> font = file.bytes();

  const std::string name = args.size() == 2 ? args[1] : type42::FontPostScriptName(font);
  if (name.empty()) {
    return Fail(path + ": the font has no PostScript name; give one after the file name");
  }

  OutputSink sink(output);
  const OSStatus status = type42::StreamTrueTypeToType42(font, name, sink);
  if (status == noErr) return 0;
  // A rejected font never reached the sink; a failure of the sink is the output's.
  if (sink.failed()) return Fail(cf::OutputErrorText(output, status));
  return Fail(path + ": " + cf::StatusString(status));
}
