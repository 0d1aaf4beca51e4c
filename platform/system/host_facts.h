// Facts about the computer the dialog runs on: who is logged in at the console, the
// computer's name, and the primary network interface with its IPv4 address.
//
// Each fact can be set by an environment variable, so tests and sites decide what a run
// sees: OMBREL_CONSOLE_USER, OMBREL_COMPUTER_NAME (an empty value means "not known"),
// and OMBREL_ROUTE_TABLE, a file in the form of /proc/net/route read instead of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sys {

// The name of the user logged in at the console: $OMBREL_CONSOLE_USER when set, else
// the password database's name for the real user. Empty when there is none.
std::optional<std::string> CopyConsoleUserName();

// The computer's name (UTF-8): $OMBREL_COMPUTER_NAME when set, else the host name.
// Empty when it is not known or not valid UTF-8.
std::optional<std::string> CopyComputerName();

// The interface of the routing table's default route (the one of lowest metric that is
// up); empty without one or when the table cannot be read.
std::optional<std::string> CopyPrimaryInterfaceName();

// The same from the text of a routing table in the form of /proc/net/route: a line of
// column titles, then one route a line (Iface Destination Gateway Flags RefCnt Use Metric
// Mask ..., flags in hexadecimal, metric in decimal). Lines that do not read as a route
// are skipped; the first of several default routes of one metric wins. Any bytes may
// come in; empty when no line is an up default route (destination and mask 00000000).
std::optional<std::string> PrimaryInterfaceFromRouteTable(std::string_view table);

// The first IPv4 address of the primary interface in dotted form; empty when there is
// no primary interface or it has no IPv4 address.
std::optional<std::string> CopyPrimaryIPv4Address();

}  // namespace sys
