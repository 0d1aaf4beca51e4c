/*
 * Answers each question from an environment setting first and from the system second; a setting
 * that is present decides the answer even when it yields none. The network lookups form a chain:
 * the routing table's text gives the default route's interface, and that name then picks an
 * address from the system's interface list. Failures come back as an empty optional without a
 * reason.
 */
#include "platform/system/host_facts.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/cf/values.h"

namespace sys {
namespace {

constexpr unsigned kRouteFlagUp = 0x1;  // RTF_UP

const char* Setting(const char* name) {
  return std::getenv(name);
}

}  // namespace

std::optional<std::string> CopyConsoleUserName() {
  if (const char* user = Setting("OMBREL_CONSOLE_USER")) {
    // An empty or non-UTF-8 setting ends the lookup here instead of falling through to the
    // password database.
    if (!*user || !cf::IsValidUTF8(user)) return std::nullopt;
    return std::string(user);
  }
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::string buffer(static_cast<std::size_t>(size), '\0');
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_name || !*found->pw_name)
    return std::nullopt;
  // pw_name points into buffer, so the name is copied out before buffer is destroyed.
  return std::string(found->pw_name);
}

std::optional<std::string> CopyComputerName() {
  std::string name;
  if (const char* set = Setting("OMBREL_COMPUTER_NAME")) {
    name = set;
  } else {
    char host[HOST_NAME_MAX + 1] = {};
    // The last byte is held back and stays zero, so a name cut off without a terminator still
    // ends.
    if (::gethostname(host, sizeof host - 1) != 0) return std::nullopt;
    name = host;
  }
  if (name.empty() || !cf::IsValidUTF8(name)) return std::nullopt;
  return name;
}

std::optional<std::string> CopyPrimaryInterfaceName() {
  const char* set = Setting("OMBREL_ROUTE_TABLE");
  std::ifstream file(set ? set : "/proc/net/route", std::ios::binary);
  if (!file) return std::nullopt;
  // Read to the end rather than by size: the kernel's table reports a size of zero.
  const std::string table{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return PrimaryInterfaceFromRouteTable(table);
}

std::optional<std::string> PrimaryInterfaceFromRouteTable(std::string_view text) {
  std::istringstream table{std::string(text)};
  std::string line;
  std::getline(table, line);  // the column titles
  std::optional<std::string> best;
  unsigned long bestMetric = 0;
  while (std::getline(table, line)) {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    std::istringstream fields(line);
    std::string iface, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
      continue;
    char* end = nullptr;
    const unsigned long flagBits = std::strtoul(flags.c_str(), &end, 16);
    // Characters left over after the number mean the line is not a route.
    if (*end) continue;
    const unsigned long metricValue = std::strtoul(metric.c_str(), &end, 10);
    if (*end) continue;
    // A zero destination with a nonzero mask covers just part of the address range, so both must
    // be zero.
    if (destination != "00000000" || mask != "00000000" || !(flagBits & kRouteFlagUp)) continue;
    // Strictly lower, so the earlier of equals stays: metrics 600, 100, 100 pick the second route.
    if (!best || metricValue < bestMetric) {
      best = iface;
      bestMetric = metricValue;
    }
  }
  return best;
}

std::optional<std::string> CopyPrimaryIPv4Address() {
  const auto iface = CopyPrimaryInterfaceName();
  if (!iface) return std::nullopt;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return std::nullopt;
  // Frees the list on every way out, including the return inside the loop.
  std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, ::freeifaddrs);
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // An entry may carry no address, so null is tested before the family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name || *iface != a->ifa_name)
      continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return std::string(text);
  }
  return std::nullopt;
}

}  // namespace sys
