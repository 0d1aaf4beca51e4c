// pdehost: a print-dialog stand-in that loads printer dialog extension bundles and
// drives them with a print session.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/call_sequence.h"
#include "host/plugin_loader.h"
#include "platform/cf/plist.h"

namespace {

constexpr char kUsage[] =
    "usage: pdehost --plugins DIR --list\n"
    "       pdehost --plugins DIR --ppd FILE [--ticket IN.plist] [--out OUT.plist]\n"
    "               [--bundle IDENTIFIER]\n"
    "  --list     print each bundle's identifier, factory identifier and API version\n"
    "  --ppd      the current printer's PPD file\n"
    "  --ticket   a print-settings ticket to start from (XML property list)\n"
    "  --out      where to write the resulting print-settings ticket (default: standard output)\n"
    "  --bundle   drive only the bundle with this identifier\n";

struct Options {
  std::string plugins, ppd, ticketIn, ticketOut, bundle;
  bool list = false;
};

bool Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (a == "--list") {
      o->list = true;
    } else if (a == "--plugins") {
      if (!value(&o->plugins)) return false;
    } else if (a == "--ppd") {
      if (!value(&o->ppd)) return false;
    } else if (a == "--ticket") {
      if (!value(&o->ticketIn)) return false;
    } else if (a == "--out") {
      if (!value(&o->ticketOut)) return false;
    } else if (a == "--bundle") {
      if (!value(&o->bundle)) return false;
    } else {
      std::fprintf(stderr, "pdehost: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  return !o->plugins.empty() && (o->list || !o->ppd.empty());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  host::LoadResult loaded = host::LoadPlugIns(options.plugins);
  for (const auto& error : loaded.errors) std::fprintf(stderr, "pdehost: %s\n", error.c_str());

  if (options.list) {
    for (const auto& plugin : loaded.plugins) {
      const auto v = plugin->apiVersion();
      std::printf("%s\tfactory %s\tAPI %d.%d (base %d.%d)\n", plugin->bundle().identifier().c_str(),
                  plugin->factoryID().c_str(), v.buildVersionMajor, v.buildVersionMinor,
                  v.baseVersionMajor, v.baseVersionMinor);
    }
    return loaded.errors.empty() ? 0 : 1;
  }

  if (FILE* f = std::fopen(options.ppd.c_str(), "r")) {
    std::fclose(f);
  } else {
    std::fprintf(stderr, "pdehost: %s: cannot open the PPD file (%s)\n", options.ppd.c_str(),
                 std::strerror(errno));
    return 1;
  }
  print::Session session;
  std::string name = options.ppd.substr(options.ppd.find_last_of('/') + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  session.setCurrentPrinter({name, options.ppd});
  if (!options.ticketIn.empty()) {
    OSStatus status = noErr;
    std::string error;
    auto ticket = print::Ticket::CreateFromFile(options.ticketIn, &status, &error);
    if (!ticket) {
      std::fprintf(stderr, "pdehost: %s\n", error.c_str());
      return 1;
    }
    if (ticket->type() != print::kPMPrintSettingsTicketType) {
      std::fprintf(stderr, "pdehost: %s: not a print-settings ticket (%s)\n", options.ticketIn.c_str(),
                   ticket->type().c_str());
      return 1;
    }
    (void)session.replaceTicket(print::kPMPrintSettingsTicketName, std::move(ticket));
  }

  int exitCode = loaded.errors.empty() ? 0 : 1;
  bool ran = false;
  for (const auto& plugin : loaded.plugins) {
    if (!options.bundle.empty() && plugin->bundle().identifier() != options.bundle) continue;
    ran = true;
    std::vector<std::string> log;
    const OSStatus err = host::RunCallSequence(*plugin, session, nullptr, &log);
    for (const auto& line : log)
      std::fprintf(stderr, "pdehost: %s: %s\n", plugin->bundle().identifier().c_str(), line.c_str());
    if (err != noErr) exitCode = 1;
  }
  if (!ran) {
    std::fprintf(stderr, "pdehost: no bundle to drive\n");
    return 1;
  }

  print::Ticket* settings = session.ticket(print::kPMPrintSettingsTicketName);
  std::string error;
  if (options.ticketOut.empty()) {
    auto xml = cf::PropertyListCreateXMLData(settings->createPropertyList().get(), &error);
    if (!xml) {
      std::fprintf(stderr, "pdehost: the ticket cannot be written: %s\n", error.c_str());
      return 1;
    }
    std::fwrite(xml->data(), 1, xml->size(), stdout);
  } else if (settings->writeToFile(options.ticketOut, &error) != noErr) {
    std::fprintf(stderr, "pdehost: %s\n", error.c_str());
    return 1;
  }
  return exitCode;
}
