// System facts: the routing table's default route and its interface's address, and the
// settings that stand in for the console user and the computer's name.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/system/host_facts.h"
#include "test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteText;

// Rows in the tests follow this order of tab-separated columns. The tests vary the interface, the
// destination, the flags and the metric.
constexpr char kTitles[] = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\n";

// Each test points the lookups at its own data through environment variables. TearDown clears
// them, because they belong to the process and would otherwise leak into later tests.
class HostFacts : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"OMBREL_ROUTE_TABLE", "OMBREL_CONSOLE_USER", "OMBREL_COMPUTER_NAME"})
      unsetenv(name);
  }
  // Rewrites the same file on each call, so the loop over cases also shows that a lookup reads the
  // table afresh.
  void Routes(const std::string& rows) {
    WriteText(dir_ / "route", kTitles + rows);
    setenv("OMBREL_ROUTE_TABLE", (dir_ / "route").c_str(), 1);
  }
  TempDir dir_;
};

TEST_F(HostFacts, PrimaryInterfaceIsTheDefaultRouteOfLowestMetric) {
  struct Case {
    const char* name;
    const char* rows;
    const char* iface;  // null: none
  };
  // Flags are hexadecimal and bit 1 means the route is up. In the third case eth0 has the better
  // metric, 0 against 9, but its flags 0002 lack that bit, so eth1 with 0001 wins.
  const Case cases[] = {
      {"one default route", "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\n", "eth0"},
      {"lowest metric wins",
       "wlan0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\n"
       "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\n",
       "eth0"},
      {"a route that is down does not count",
       "eth0\t00000000\t0102A8C0\t0002\t0\t0\t0\t00000000\t0\n"
       "eth1\t00000000\t0102A8C0\t0001\t0\t0\t9\t00000000\t0\n",
       "eth1"},
      {"no default route", "eth0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\n", nullptr},
      {"malformed lines are skipped",
       "garbage\neth0\t00000000\t0102A8C0\tzz\t0\t0\t0\t00000000\n"
       "eth2\t00000000\t0102A8C0\t0003\t0\t0\t1\t00000000\t0\n",
       "eth2"},
      {"titles only", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Routes(c.rows);
    const auto iface = sys::CopyPrimaryInterfaceName();
    if (c.iface) {
      ASSERT_TRUE(iface);
      EXPECT_EQ(*iface, c.iface);
    } else {
      EXPECT_FALSE(iface);
    }
  }
  // A table that cannot be opened gives no interface and no address, the same answer as a table
  // without a default route.
  setenv("OMBREL_ROUTE_TABLE", (dir_ / "no-such-file").c_str(), 1);
  EXPECT_FALSE(sys::CopyPrimaryInterfaceName());
  EXPECT_FALSE(sys::CopyPrimaryIPv4Address());
}

TEST_F(HostFacts, AddressOfThePrimaryInterface) {
  Routes("lo\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\n");
  const auto address = sys::CopyPrimaryIPv4Address();
  ASSERT_TRUE(address);
  EXPECT_EQ(*address, "127.0.0.1");
  // The row differs from the one before only in its interface name. Getting no address here shows
  // that the address comes from the interface, not from the gateway column.
  Routes("nosuch0\t00000000\t0100007F\t0003\t0\t0\t0\t00000000\t0\n");
  EXPECT_FALSE(sys::CopyPrimaryIPv4Address());
}

TEST_F(HostFacts, UserAndComputerNames) {
  setenv("OMBREL_CONSOLE_USER", "alice", 1);
  setenv("OMBREL_COMPUTER_NAME", "Studio", 1);
  EXPECT_EQ(sys::CopyConsoleUserName().value_or(""), "alice");
  EXPECT_EQ(sys::CopyComputerName().value_or(""), "Studio");
  // Empty means not known; bytes that are not UTF-8 are not a name.
  setenv("OMBREL_CONSOLE_USER", "", 1);
  setenv("OMBREL_COMPUTER_NAME", "\xFF\xFE", 1);
  EXPECT_FALSE(sys::CopyConsoleUserName());
  EXPECT_FALSE(sys::CopyComputerName());
  // Without the settings the system answers.
  unsetenv("OMBREL_CONSOLE_USER");
  unsetenv("OMBREL_COMPUTER_NAME");
  // Only presence is checked, since the real names differ from machine to machine.
  EXPECT_TRUE(sys::CopyComputerName());
  EXPECT_TRUE(sys::CopyConsoleUserName());
}

}  // namespace
