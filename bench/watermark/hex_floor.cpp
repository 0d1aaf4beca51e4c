// For scale in bench_type42 only: the least a Type 42 tool does, as a whole process.
// hex_floor FONT OUTPUT maps the font, hex-encodes it through a table of digit pairs
// and streams it into OUTPUT (created or truncated) in large writes: no checks, no
// program text around the digits, no temporary file, nothing made durable.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct HexPairs {
  char digits[256][2];
};
constexpr HexPairs MakeHexPairs() {
  HexPairs pairs{};
  constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 256; ++i) {
    pairs.digits[i][0] = kHex[i >> 4];
    pairs.digits[i][1] = kHex[i & 0xF];
  }
  return pairs;
}
constexpr HexPairs kHexPairs = MakeHexPairs();

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0 || st.st_size == 0) return 1;
  const auto size = static_cast<std::size_t>(st.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
  if (map == MAP_FAILED) return 1;
  const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  static char buffer[256 * 1024];
  constexpr std::size_t kLine = 30;  // bytes per line of 60 digits
  std::size_t used = 0;
  const auto* byte = static_cast<const std::uint8_t*>(map);
  for (std::size_t at = 0; at < size; at += kLine) {
    if (sizeof buffer - used < 2 * kLine + 1) {
      if (!WriteAll(out, buffer, used)) return 1;
      used = 0;
    }
    const std::size_t n = size - at < kLine ? size - at : kLine;
    for (std::size_t i = 0; i < n; ++i, used += 2) {
      std::memcpy(buffer + used, kHexPairs.digits[byte[at + i]], 2);
    }
    buffer[used++] = '\n';
  }
  if (!WriteAll(out, buffer, used) || ::close(out) != 0) return 1;
  return 0;
}
