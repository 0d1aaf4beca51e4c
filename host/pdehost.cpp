// pdehost: a print-dialog stand-in that loads printer dialog extension bundles and
// drives them with a print session.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/call_sequence.h"
#include "host/help_viewer.h"
#include "host/plugin_loader.h"
#include "host/scenario.h"
#include "platform/cf/file_io.h"
#include "platform/cf/plist.h"
#include "platform/toolkit/modal.h"
#include "shell/view_utilities.h"

namespace {

constexpr char kUsage[] =
    "usage: pdehost --plugins DIR --list\n"
    "       pdehost --plugins DIR [--ppd FILE] [--ticket IN.plist] [--out OUT.plist]\n"
    "               [--bundle IDENTIFIER] [--scenario FILE [--screenshots DIR]] [--open-help]\n"
    "       pdehost --plugins DIR --open-help [PAGE[#ANCHOR]] [--bundle IDENTIFIER]\n"
    "  --list         print each bundle's identifier, factory identifier and API version\n"
    "  --ppd          the current printer's PPD file (default: the sample printer installed\n"
    "                 with pdehost, share/pdehost/ombrel-md4410-full.ppd)\n"
    "  --ticket       a print-settings ticket to start from (XML property list)\n"
    "  --out          where to write the resulting print-settings ticket (default: standard\n"
    "                 output)\n"
    "  --bundle       drive only the bundle with this identifier\n"
    "  --scenario     play the user actions of FILE in the print dialog (see README.md)\n"
    "  --screenshots  write a PNG of every window the scenario shows into DIR\n"
    "  --open-help    open help pages in the browser: those the bundles ask for while they\n"
    "                 run, or without --ppd the bundle's help page (its start page when no\n"
    "                 PAGE is given)\n";

struct Options {
  std::string plugins, ppd, ticketIn, ticketOut, bundle, scenario, screenshots, helpPage;
  bool list = false;
  bool openHelp = false;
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
    } else if (a == "--scenario") {
      if (!value(&o->scenario)) return false;
    } else if (a == "--screenshots") {
      if (!value(&o->screenshots)) return false;
    } else if (a == "--open-help") {
      o->openHelp = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') o->helpPage = argv[++i];
    } else {
      std::fprintf(stderr, "pdehost: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  if (!o->screenshots.empty() && o->scenario.empty()) {
    std::fprintf(stderr, "pdehost: --screenshots needs --scenario\n");
    return false;
  }
  if (!o->helpPage.empty() && !o->ppd.empty()) {
    std::fprintf(stderr, "pdehost: a help page is opened without --ppd\n");
    return false;
  }
  return !o->plugins.empty();
}

// The printer a run without --ppd drives: the full-featured sample printer, installed
// beside pdehost (bin/../share/pdehost/).
std::string DefaultPrinterPPD() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "ombrel-md4410-full.ppd";
  return (self.parent_path().parent_path() / "share/pdehost/ombrel-md4410-full.ppd").string();
}

// Help requests open in the browser with --open-help; otherwise they are only reported.
void SetUpHelp(bool open) {
  toolkit::SetHelpViewer([open](const toolkit::HelpRequest& r) -> OSStatus {
    if (!open) {
      std::fprintf(
          stderr, "pdehost: help: %s: %s%s%s\n", r.book.c_str(),
          r.page.empty() ? (r.lookup ? "(anchor lookup)" : "(start page)") : r.page.c_str(),
          r.anchor.empty() ? "" : "#", r.anchor.c_str());
      return noErr;
    }
    std::string error;
    const OSStatus err = host::OpenHelpRequest(r, &error);
    if (err != noErr) std::fprintf(stderr, "pdehost: help: %s\n", error.c_str());
    return err;
  });
}

// Opens a help page of each chosen bundle's help book.
int OpenHelp(const host::LoadResult& loaded, const Options& options) {
  const std::string page = options.helpPage.substr(0, options.helpPage.find('#'));
  const std::size_t hash = options.helpPage.find('#');
  const std::string anchor = hash == std::string::npos ? "" : options.helpPage.substr(hash + 1);
  int exitCode = 0;
  bool any = false;
  for (const auto& plugin : loaded.plugins) {
    const cf::Bundle& bundle = plugin->bundle();
    if (!options.bundle.empty() && bundle.identifier() != options.bundle) continue;
    any = true;
    if (toolkit::RegisterHelpBook(&bundle) != noErr ||
        DisplayHelp(&bundle, page, anchor) != noErr) {
      std::fprintf(stderr, "pdehost: %s: the help page cannot be opened\n",
                   bundle.identifier().c_str());
      exitCode = 1;
    }
  }
  if (!any) {
    std::fprintf(stderr, "pdehost: no bundle to open the help of\n");
    return 1;
  }
  return exitCode;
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
  SetUpHelp(options.openHelp);
  if (options.ppd.empty() && options.openHelp) return OpenHelp(loaded, options);
  if (options.ppd.empty()) options.ppd = DefaultPrinterPPD();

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
      std::fprintf(stderr, "pdehost: %s: not a print-settings ticket (%s)\n",
                   options.ticketIn.c_str(), ticket->type().c_str());
      return 1;
    }
    (void)session.replaceTicket(print::kPMPrintSettingsTicketName, std::move(ticket));
  }

  int exitCode = loaded.errors.empty() ? 0 : 1;
  std::vector<host::LoadedPlugIn*> chosen;
  for (const auto& plugin : loaded.plugins)
    if (options.bundle.empty() || plugin->bundle().identifier() == options.bundle)
      chosen.push_back(plugin.get());
  if (chosen.empty()) {
    std::fprintf(stderr, "pdehost: no bundle to drive\n");
    return 1;
  }
  if (!options.scenario.empty()) {
    std::vector<std::uint8_t> text;
    if (cf::ReadWholeFile(options.scenario, &text) != noErr) {
      std::fprintf(stderr, "pdehost: %s: cannot read the scenario\n", options.scenario.c_str());
      return 1;
    }
    host::ScenarioResult result;
    const OSStatus err = host::RunScenario(
        chosen, session, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
        {options.scenario, options.screenshots}, &result);
    for (const auto& line : result.log) std::fprintf(stderr, "pdehost: %s\n", line.c_str());
    for (const auto& alert : toolkit::Application::Get().alerts())
      std::fprintf(stderr, "pdehost: alert \"%s\": \"%s\" pressed\n", alert.title.c_str(),
                   alert.pressedTitle().c_str());
    if (err != noErr) {
      std::fprintf(stderr, "pdehost: %s\n", result.failure.c_str());
      return 1;
    }
    if (!result.printed) {
      std::fprintf(stderr, "pdehost: the print dialog was cancelled; no ticket is written\n");
      return exitCode;
    }
  } else {
    for (host::LoadedPlugIn* plugin : chosen) {
      std::vector<std::string> log;
      const OSStatus err = host::RunCallSequence(*plugin, session, nullptr, &log);
      for (const auto& line : log)
        std::fprintf(stderr, "pdehost: %s: %s\n", plugin->bundle().identifier().c_str(),
                     line.c_str());
      if (err != noErr) exitCode = 1;
    }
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
