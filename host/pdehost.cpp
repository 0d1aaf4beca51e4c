// pdehost: a print-dialog stand-in that loads printer dialog extension bundles and
// drives them with a print session.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/call_sequence.h"
#include "host/cups_queue.h"
#include "host/help_viewer.h"
#include "host/output_folder.h"
#include "host/plugin_loader.h"
#include "host/ppd_conflicts.h"
#include "host/print_job.h"
#include "host/scenario.h"
#include "host/serve.h"
#include "platform/cf/file_io.h"
#include "platform/cf/plist.h"
#include "platform/graphics/context.h"
#include "platform/system/open_url.h"
#include "platform/toolkit/modal.h"

namespace {

// Goes to standard output with exit code 0 for --help, and to standard error with exit code 2 for
// bad usage. Parse holds the option names separately, so a new option has to be added in both
// places.
constexpr char kUsage[] =
    "usage: pdehost [--plugins DIR] --list\n"
    "       pdehost [--plugins DIR] [--ppd FILE] [--ticket IN.plist] [--out OUT.plist]\n"
    "               [--bundle IDENTIFIER] [--scenario FILE [--screenshots DIR]] [--open-help]\n"
    "               [--preview-pdfs DIR]\n"
    "       pdehost [--plugins DIR] --queue NAME [--ticket IN.plist] --out OUT.plist\n"
    "               [--bundle IDENTIFIER] [--scenario FILE] [--print FILE] [--lp-command]\n"
    "       pdehost [--plugins DIR] --serve [--port N] [--open] [--ppd FILE | --queue NAME\n"
    "               [--print FILE]] [--ticket IN.plist] [--out OUT.plist] [--bundle IDENTIFIER]\n"
    "       pdehost [--plugins DIR] --open-help [PAGE[#ANCHOR]] [--bundle IDENTIFIER]\n"
    "       pdehost --help\n"
    "  --plugins      the folder of the plug-in bundles (default: the bundles installed with\n"
    "                 pdehost, lib/ombrel/plugins, or plugins/ beside bin/ in a build)\n"
    "  --list         print each bundle's identifier, factory identifier and API version\n"
    "  --ppd          the current printer's PPD file (default: the sample printer installed\n"
    "                 with pdehost, share/pdehost/ombrel-md4410-full.ppd)\n"
    "  --queue        the current printer is this CUPS queue, with the PPD its scheduler\n"
    "                 gives (the scheduler of CUPS_SERVER, or the machine's)\n"
    "  --print        once the ticket is written, print FILE on the queue with the ticket's\n"
    "                 choices; progress and the job's number go to standard output\n"
    "  --lp-command   once the ticket is written, print the lp command line that asks for\n"
    "                 the same job (without the secure print passcode)\n"
    "  --ticket       a print-settings ticket to start from (XML property list)\n"
    "  --out          where to write the resulting print-settings ticket: a regular file,\n"
    "                 replaced atomically, or - for standard output (the default)\n"
    "  --bundle       drive only the bundle with this identifier\n"
    "  --scenario     play the user actions of FILE in the print dialog (see README.md)\n"
    "  --screenshots  write a PNG of every window the scenario shows into DIR (the pictures\n"
    "                 of an earlier run there are removed first)\n"
    "  --preview-pdfs with the ticket, write the preview documents the bundles rendered (the\n"
    "                 last 100, oldest first) into DIR as preview-001.pdf and on (those of an\n"
    "                 earlier run there are removed first)\n"
    "  --serve        show the print dialog as a page on this computer, for a person to use\n"
    "                 with mouse and keyboard; its address, with a one-time token, goes to\n"
    "                 standard output. Print writes the ticket as --out says (and with\n"
    "                 --print prints it); Cancel writes nothing. Ctrl-C stops it\n"
    "  --port         the port of 127.0.0.1 to serve on (default: a free one)\n"
    "  --open         open the page in the browser too\n"
    "  --open-help    open help pages in the browser: those the bundles ask for while they\n"
    "                 run, or without --ppd the bundle's help page (its start page when no\n"
    "                 PAGE is given)\n"
    "A run writes the ticket only when every extension operation succeeded; otherwise, and\n"
    "when the scenario cannot be played, it exits with 1 and leaves --out as it was. A job\n"
    "the scheduler does not take exits with 1 too, after the ticket is written.\n";

// The command line as Parse read it, with two fields main fills in later when they are empty:
// plugins with the default folder, and ppd from the queue or the default printer. From then on ppd
// names the PPD in use, whatever its source. A port of 0 means that none was given.
struct Options {
  std::string plugins, ppd, ticketIn, ticketOut = "-", bundle, scenario, screenshots, helpPage;
  std::string queue, document, previews;
  bool lpCommand = false;
  bool serve = false, openPage = false;
  int port = 0;
  bool list = false;
  bool openHelp = false;
  bool help = false;
};

// False for bad usage, with the reason on standard error.
bool Parse(int argc, char** argv, Options* o) {
  // A repeated option replaces the earlier value. Combinations are judged only after the loop, so
  // an option may come before the one it needs.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string* out) {
      // An empty argument counts as missing. One that starts with a dash is accepted, since --out
      // takes "-" for standard output.
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "pdehost: %s needs a value\n", a.c_str());
        return false;
      }
      *out = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      o->help = true;
    } else if (a == "--list") {
      o->list = true;
    } else if (a == "--plugins") {
      if (!value(&o->plugins)) return false;
    } else if (a == "--ppd") {
      if (!value(&o->ppd)) return false;
    } else if (a == "--queue") {
      if (!value(&o->queue)) return false;
    } else if (a == "--print") {
      if (!value(&o->document)) return false;
    } else if (a == "--lp-command") {
      o->lpCommand = true;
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
    } else if (a == "--preview-pdfs") {
      if (!value(&o->previews)) return false;
    } else if (a == "--serve") {
      o->serve = true;
    } else if (a == "--open") {
      o->openPage = true;
    } else if (a == "--port") {
      std::string text;
      if (!value(&text)) return false;
      int port = 0;
      // The whole text has to be a number: "80x" stops at the x, so end falls short of the text's
      // end, while "0" and "70000" parse but fail the range. 0 is kept out because in Options it
      // stands for no port given.
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
      if (ec != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        std::fprintf(stderr, "pdehost: --port takes a port number from 1 to 65535, not %s\n",
                     text.c_str());
        return false;
      }
      o->port = port;
    } else if (a == "--open-help") {
      o->openHelp = true;
      // The page is optional, so the next argument is taken only when it does not look like an
      // option: in "--open-help --bundle B" the page stays empty.
      if (i + 1 < argc && argv[i + 1][0] != '-') o->helpPage = argv[++i];
    } else {
      std::fprintf(stderr, "pdehost: unknown argument %s\n", a.c_str());
      return false;
    }
  }
  if ((o->port != 0 || o->openPage) && !o->serve) {
    std::fprintf(stderr, "pdehost: --port and --open need --serve\n");
    return false;
  }
  if (o->serve && (!o->scenario.empty() || o->list)) {
    std::fprintf(stderr, "pdehost: --serve is for a person; it takes no --scenario or --list\n");
    return false;
  }
  if (!o->screenshots.empty() && o->scenario.empty()) {
    std::fprintf(stderr, "pdehost: --screenshots needs --scenario\n");
    return false;
  }
  // main stores the path of the queue's PPD in ppd, which would overwrite a file given there.
  if (!o->queue.empty() && !o->ppd.empty()) {
    std::fprintf(stderr, "pdehost: --queue and --ppd both name the printer; give one\n");
    return false;
  }
  if ((!o->document.empty() || o->lpCommand) && o->queue.empty()) {
    std::fprintf(stderr, "pdehost: --print and --lp-command need --queue\n");
    return false;
  }
  // "-" is also the default for --out, so --print without --out is refused here too.
  if ((!o->document.empty() || o->lpCommand) && o->ticketOut == "-") {
    std::fprintf(stderr,
                 "pdehost: --print and --lp-command write to standard output; give the ticket "
                 "a file with --out\n");
    return false;
  }
  // With either printer option main drives the dialog, and a page given here would not be used.
  if (!o->helpPage.empty() && (!o->ppd.empty() || !o->queue.empty())) {
    std::fprintf(stderr, "pdehost: a help page is opened without --ppd or --queue\n");
    return false;
  }
  return true;
}

// The folder pdehost was installed in (bin/), from its own executable.
std::filesystem::path InstalledPrefix() {
  std::error_code ec;
  // The link points at the running executable, so the result does not depend on the working
  // directory: /opt/x/bin/pdehost gives /opt/x. A link that cannot be read gives an empty path.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path().parent_path();
}

// The printer a run without --ppd drives: the full-featured sample printer, installed
// beside pdehost (bin/../share/pdehost/).
std::string DefaultPrinterPPD() {
  const std::filesystem::path prefix = InstalledPrefix();
  // With no prefix to build on, the bare name is left to be found in the working directory.
  if (prefix.empty()) return "ombrel-md4410-full.ppd";
  return (prefix / "share/pdehost/ombrel-md4410-full.ppd").string();
}

// The bundles a run without --plugins loads: those installed with pdehost
// (lib/ombrel/plugins), or in a build folder those beside bin/ (plugins/).
std::string DefaultPlugInFolder() {
  const std::filesystem::path prefix = InstalledPrefix();
  std::error_code ec;
  // The first folder that exists wins, so installed bundles are preferred to those of a build.
  // When neither exists the installed path is returned all the same, and later messages name it.
  for (const char* folder : {"lib/ombrel/plugins", "plugins"})
    if (std::filesystem::is_directory(prefix / folder, ec)) return (prefix / folder).string();
  return (prefix / "lib/ombrel/plugins").string();
}

// The identifiers of the bundles, "a, b", for messages.
std::string BundleNames(const host::LoadResult& loaded) {
  std::string names;
  for (const auto& plugin : loaded.plugins)
    names += (names.empty() ? "" : ", ") + plugin->bundle().identifier();
  return names.empty() ? "none" : names;
}

// Help requests open in the browser with --open-help; otherwise they are only reported.
void SetUpHelp(bool open) {
  // open is captured by value because the viewer is called after this function has returned.
  toolkit::SetHelpViewer([open](const toolkit::HelpRequest& r) -> OSStatus {
    if (!open) {
      std::fprintf(
          stderr, "pdehost: help: %s: %s%s%s\n", r.book.c_str(),
          r.page.empty() ? (r.lookup ? "(anchor lookup)" : "(start page)") : r.page.c_str(),
          r.anchor.empty() ? "" : "#", r.anchor.c_str());
      // Returned as success, so that help which is merely reported does not look like a failure to
      // whoever asked for it.
      return noErr;
    }
    std::string error;
    const OSStatus err = host::OpenHelpRequest(r, &error);
    if (err != noErr) std::fprintf(stderr, "pdehost: help: %s\n", error.c_str());
    return err;
  });
}

// Opens a help page of each chosen bundle's help book.
int OpenHelp(const std::vector<host::LoadedPlugIn*>& chosen, const Options& options) {
  // Splits at the first '#': "print.html#tray" gives the page "print.html" and the anchor "tray".
  // Without a '#', hash is npos and substr takes the whole text as the page.
  const std::size_t hash = options.helpPage.find('#');
  const std::string page = options.helpPage.substr(0, hash);
  const std::string anchor = hash == std::string::npos ? "" : options.helpPage.substr(hash + 1);
  int exitCode = 0;
  for (const host::LoadedPlugIn* plugin : chosen) {
    const cf::Bundle& bundle = plugin->bundle();
    // Registering comes first, since a request for an unregistered book has no folder and
    // HelpFileForRequest turns it down. A bundle whose help fails only sets the exit code; the
    // others are still tried.
    if (toolkit::RegisterHelpBook(&bundle) != noErr ||
        toolkit::DisplayBundleHelp(&bundle, page, anchor) != noErr) {
      std::fprintf(stderr, "pdehost: %s: the help page cannot be opened\n",
                   bundle.identifier().c_str());
      exitCode = 1;
    }
  }
  return exitCode;
}

// Tells of each pair of PPD choices in the ticket that the printer cannot take together.
void ReportConflicts(const std::string& ppd, const print::Ticket& settings) {
  const cf::Dictionary* choices = nullptr;
  (void)settings.getPPDDict(&choices);
  std::vector<host::PPDConflict> conflicts;
  std::string error;
  // Conflicts, and a failure to look for them, are only told on standard error; neither changes
  // the exit code nor keeps the ticket from being written.
  if (!host::FindPPDConflicts(ppd, choices, &conflicts, &error)) {
    std::fprintf(stderr, "pdehost: %s\n", error.c_str());
    return;
  }
  for (const auto& c : conflicts)
    std::fprintf(stderr, "pdehost: the printer cannot take %s %s together with %s %s\n",
                 c.option1.c_str(), c.choice1.c_str(), c.option2.c_str(), c.choice2.c_str());
}

// The ticket as a job on the queue: the lp line that asks for it, and the job itself.
// *report (may be null) gets what happened, in a sentence for the served page.
int PrintOnQueue(host::CupsQueue& queue, const print::Ticket& settings, const Options& options,
                 std::string* report) {
  auto failed = [&](const std::string& text) {
    std::fprintf(stderr, "pdehost: %s\n", text.c_str());
    if (report) *report = text;
    return 1;
  };
  std::string error;
  host::QueueSupport support;
  host::PrintJob job;
  // The queue's support is read first because MakePrintJob takes it as input. options.ppd is by
  // now the queue's own PPD, and "untitled" stands in for the document when only the lp line is
  // wanted.
  if (!queue.support(&support, &error) ||
      !host::MakePrintJob(settings, options.ppd, support,
                          options.document.empty() ? "untitled" : options.document, &job, &error))
    return failed(queue.name() + ": " + error);
  // Choices the job leaves out are told as warnings and do not stop it.
  for (const std::string& line : job.leftOut)
    std::fprintf(stderr, "pdehost: %s: %s\n", queue.name().c_str(), line.c_str());
  if (options.lpCommand) {
    if (!job.password.empty())
      std::fprintf(stderr,
                   "pdehost: the lp line leaves out the secure print passcode: lp would show "
                   "it to everyone who lists the machine's processes\n");
    // The two lists differ when the features carry accounting codes, which is what calls for the
    // warning.
    if (job.featuresWithoutCodes != job.features)
      std::fprintf(stderr,
                   "pdehost: the lp line leaves out the accounting codes, for the same reason: "
                   "a job asked for with it is billed to no account\n");
    std::printf("%s\n", host::LpCommandLine(queue.name(), job, options.document).c_str());
  }
  // With --lp-command alone the work ends here, and nothing is sent to the queue.
  if (options.document.empty()) return 0;
  int jobID = 0;
  const bool sent = queue.submit(
      job, options.document,
      [](const std::string& line) {
        std::printf("pdehost: %s\n", line.c_str());
        // Flushed for each line, so progress shows at once even when standard output is a pipe.
        std::fflush(stdout);
      },
      &jobID, &error);
  if (!sent) return failed(error);
  // Printed only after the whole document was sent, and without the "pdehost: " prefix of the
  // progress lines.
  std::printf("job-id %d\n", jobID);
  std::fflush(stdout);
  if (report) *report = "Job " + std::to_string(jobID) + " is sent to queue " + queue.name() + ".";
  return 0;
}

// The preview documents the bundles rendered, while --preview-pdfs asks for them.
constexpr std::size_t kMostPreviews = 100;
// Filled by the observer that KeepPreviews sets and read by WritePreviews once the dialog is done.
// A deque, because the oldest is dropped from the front.
std::deque<std::vector<unsigned char>> gPreviews;

void KeepPreviews() {
  graphics::SetPDFDocumentObserver([](std::span<const unsigned char> document) {
    // At 100 kept documents the oldest goes before the new one is added: after 103 documents, the
    // 4th to the 103rd remain and the 4th is written as preview-001.pdf. The bytes are copied, as
    // the span only views them.
    if (gPreviews.size() == kMostPreviews) gPreviews.pop_front();
    gPreviews.emplace_back(document.begin(), document.end());
  });
}

// Writes the kept previews into folder, in place of those of an earlier run; false,
// with the reason on standard error, when one cannot be written.
bool WritePreviews(const std::string& folder) {
  std::string why;
  // Names are matched by their start and end alone, with the middle unchecked: preview-007.pdf is
  // removed, and so is preview-a.pdf.
  if (host::PrepareOutputFolder(
          folder,
          [](const std::string& name) {
            return name.rfind("preview-", 0) == 0 && name.ends_with(".pdf");
          },
          "the previews'", &why) != noErr) {
    std::fprintf(stderr, "pdehost: %s\n", why.c_str());
    return false;
  }
  for (std::size_t i = 0; i < gPreviews.size(); ++i) {
    char base[32];
    // Numbered from 1 and padded to three digits, so that sorting by name gives the order of
    // rendering; the limit of 100 fits that width.
    std::snprintf(base, sizeof base, "preview-%03zu.pdf", i + 1);
    const std::string path = (std::filesystem::path(folder) / base).string();
    // The first failure stops the writing; previews written before it stay in the folder.
    if (const OSStatus err = cf::WriteFileAtomically(
            path, std::span(reinterpret_cast<const std::uint8_t*>(gPreviews[i].data()),
                            gPreviews[i].size()))) {
      std::fprintf(stderr, "pdehost: %s\n", cf::OutputErrorText(path, err).c_str());
      return false;
    }
  }
  return true;
}

// Once the dialog was printed: tells of conflicting choices, writes the ticket as --out
// says and, with a queue, prints. *report (may be null) gets what happened, for the
// served page. The exit code.
int WriteTicketAndPrint(const Options& options, print::Session& session, host::CupsQueue* queue,
                        std::string* report) {
  auto failed = [&](const std::string& text) {
    std::fprintf(stderr, "pdehost: %s\n", text.c_str());
    if (report) *report = text;
    return 1;
  };
  const print::Ticket* settings = session.ticket(print::kPMPrintSettingsTicketName);
  ReportConflicts(options.ppd, *settings);
  std::string error;
  // The XML is made in memory before any file is touched, so a ticket that cannot be turned into
  // XML leaves the earlier previews and the old ticket alone.
  auto xml = cf::PropertyListCreateXMLData(settings->createPropertyList().get(), &error);
  if (!xml) return failed("the ticket cannot be written: " + error);
  // The previews go first: when they cannot be written, the ticket stays as it was.
  if (!options.previews.empty() && !WritePreviews(options.previews)) return 1;
  // Print settings may hold passcodes: only their owner reads the file.
  if (const OSStatus err = cf::WriteOutputFile(
          options.ticketOut,
          std::span(reinterpret_cast<const std::uint8_t*>(xml->data()), xml->size()), 0600))
    return failed(cf::OutputErrorText(options.ticketOut, err));
  std::string written = options.ticketOut == "-"
                            ? "The ticket is written to standard output."
                            : "The ticket is written to " + options.ticketOut + ".";
  // Set before the job is tried, because the ticket is written by now whatever becomes of the job.
  if (report) *report = written;
  if (queue && (options.lpCommand || !options.document.empty())) {
    std::string printed;
    // A job that fails gives exit code 1 although the ticket stays written, and the page then gets
    // both sentences.
    const int code = PrintOnQueue(*queue, *settings, options, &printed);
    if (report && !printed.empty()) *report = written + " " + printed;
    return code;
  }
  return 0;
}

// The dialog as a page for a person: the address on standard output, then the dialog
// until Print or Cancel; the page is told what became of the job.
int Serve(const std::vector<host::LoadedPlugIn*>& chosen, print::Session& session,
          host::CupsQueue* queue, const Options& options, bool loadFailed) {
  std::string error;
  // A port of 0, the value without --port, asks for a free one.
  std::unique_ptr<host::PageServer> server = host::PageServer::Start(options.port, &error);
  if (!server) {
    std::fprintf(stderr, "pdehost: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", server->url().c_str());
  // The dialog below blocks until the person is done, so the address has to leave the buffer now,
  // above all when standard output is a pipe.
  std::fflush(stdout);
  // A browser the opener starts may run until the person quits it; the dialog runs
  // meanwhile.
  if (options.openPage)
    std::thread([url = server->url()] {
      // url is the thread's own copy: the thread is detached and may outlive the server the
      // address came from.
      if (const OSStatus err = sys::OpenURL(url))
        std::fprintf(stderr,
                     "pdehost: the browser cannot be started (%s); open the address above\n",
                     cf::StatusString(err).c_str());
    }).detach();
  host::ServedResult result;
  // Returns once the dialog is printed, cancelled or failed. Each branch below calls finish before
  // it returns, so the page learns the outcome before the server is destroyed.
  const OSStatus err = host::RunServedDialog(chosen, session, *server, &result);
  for (const auto& line : result.log) std::fprintf(stderr, "pdehost: %s\n", line.c_str());
  // The page says what happened for a while, then the server goes.
  constexpr int kLingerMs = 10000;
  if (err != noErr) {
    std::fprintf(stderr, "pdehost: %s; no ticket is written\n", result.failure.c_str());
    server->finish(false, "The dialog " + result.failure + "; no ticket is written.", kLingerMs);
    return 1;
  }
  if (!result.printed) {
    std::fprintf(stderr, "pdehost: the print dialog was cancelled; no ticket is written\n");
    server->finish(true, "Cancelled: no ticket is written.", kLingerMs);
    // Cancelling is no failure in itself, but a bundle that did not load still shows in the exit
    // code.
    return loadFailed ? 1 : 0;
  }
  if (loadFailed) {
    const std::string text = "not every bundle loaded; no ticket is written";
    std::fprintf(stderr, "pdehost: %s\n", text.c_str());
    server->finish(false, "Not every bundle loaded; no ticket is written.", kLingerMs);
    return 1;
  }
  std::string report;
  const int code = WriteTicketAndPrint(options, session, queue, &report);
  // The report holds the text for success and failure alike; the flag made from code tells them
  // apart.
  server->finish(code == 0, report, kLingerMs);
  return code;
}

}  // namespace

// Checks usage, the output path and the document first, then loads the bundles and settles the
// printer and the starting ticket, and only then drives the dialog. Serve sees its run through to
// the ticket; a scenario and the plain call sequence meet again at the end to write it. Returns 2
// for bad usage, 1 for another failure and 0 otherwise.
int main(int argc, char** argv) {
  Options options;
  if (!Parse(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.plugins.empty()) options.plugins = DefaultPlugInFolder();
  // A ticket only ever replaces a regular file: say so before anything runs.
  const bool helpOnly =
      options.ppd.empty() && options.queue.empty() && options.openHelp && !options.serve;
  // Runs that write no ticket skip the check. helpOnly has to be worked out before ppd is filled
  // in further down, or no run would count as help only.
  if (!options.list && !helpOnly) {
    // For "-" the result does not matter, as there is no file to replace.
    if (const OSStatus err = cf::ResolveOutputPath(options.ticketOut, nullptr);
        err != noErr && options.ticketOut != "-") {
      std::fprintf(stderr, "pdehost: %s\n", cf::OutputErrorText(options.ticketOut, err).c_str());
      return 1;
    }
  }
  // The document is checked before anything runs, so a job is never half made.
  if (!options.document.empty()) {
    std::string error;
    if (!host::CanReadDocument(options.document, &error)) {
      std::fprintf(stderr, "pdehost: %s\n", error.c_str());
      return 1;
    }
  }
  // Load errors do not end the run here; whether they count depends on --list and --bundle below.
  host::LoadResult loaded = host::LoadPlugIns(options.plugins);
  for (const auto& error : loaded.errors) std::fprintf(stderr, "pdehost: %s\n", error.c_str());

  if (options.list) {
    for (const auto& plugin : loaded.plugins) {
      const auto v = plugin->apiVersion();
      std::printf("%s\tfactory %s\tAPI %d.%d (base %d.%d)\n", plugin->bundle().identifier().c_str(),
                  plugin->factoryID().c_str(), v.buildVersionMajor, v.buildVersionMinor,
                  v.baseVersionMajor, v.baseVersionMinor);
    }
    // The bundles that loaded are listed even when others did not, and the exit code tells of
    // those.
    return loaded.errors.empty() ? 0 : 1;
  }
  // Borrowed pointers: loaded owns the plug-ins and has to outlive the use of chosen.
  std::vector<host::LoadedPlugIn*> chosen;
  for (const auto& plugin : loaded.plugins)
    if (options.bundle.empty() || plugin->bundle().identifier() == options.bundle)
      chosen.push_back(plugin.get());
  if (chosen.empty()) {
    if (options.bundle.empty())
      std::fprintf(stderr, "pdehost: %s: no bundle to drive\n", options.plugins.c_str());
    else
      std::fprintf(stderr, "pdehost: no bundle %s (there are: %s)\n", options.bundle.c_str(),
                   BundleNames(loaded).c_str());
    return 1;
  }
  // Only the bundles driven count: a bundle that did not load fails a run of all of them.
  const bool loadFailed = options.bundle.empty() && !loaded.errors.empty();

  // Set before OpenHelp and before the dialog is driven, so that a help request from either finds
  // the viewer in place.
  SetUpHelp(options.openHelp);
  if (helpOnly) return OpenHelp(chosen, options);
  // Kept until main ends, because its destructor removes the fetched PPD file, which options.ppd
  // names and the dialog and the ticket writing still need.
  std::unique_ptr<host::CupsQueue> queue;
  if (!options.queue.empty()) {
    std::string error;
    queue = host::CupsQueue::Open(options.queue, &error);
    if (!queue || !queue->fetchPPD(&options.ppd, &error)) {
      std::fprintf(stderr, "pdehost: %s\n", error.c_str());
      return 1;
    }
  }
  if (options.ppd.empty()) options.ppd = DefaultPrinterPPD();

  // Opened only to learn early whether it can be; the one test covers a file from --ppd, the
  // queue's and the default.
  if (FILE* f = std::fopen(options.ppd.c_str(), "r")) {
    std::fclose(f);
  } else {
    std::fprintf(stderr, "pdehost: %s: cannot open the PPD file (%s)\n", options.ppd.c_str(),
                 std::strerror(errno));
    return 1;
  }
  // Declared after loaded and queue, so it is destroyed while the plug-ins and the PPD file are
  // still there.
  print::Session session;
  // Without a queue the printer is named after its PPD file, less the folder and the last
  // extension: "/ppd/a.b.ppd" gives "a.b". A name such as ".ppd" is kept whole, as cutting at its
  // dot would leave nothing.
  std::string name = options.ppd.substr(options.ppd.find_last_of('/') + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  if (queue) name = queue->name();
  session.setCurrentPrinter({name, options.ppd});
  if (!options.ticketIn.empty()) {
    OSStatus status = noErr;
    std::string error;
    auto ticket = print::Ticket::CreateFromFile(options.ticketIn, &status, &error);
    if (!ticket) {
      std::fprintf(stderr, "pdehost: %s\n", error.c_str());
      return 1;
    }
    // A ticket that was read without error may still be of another type; it is turned away before
    // it can replace the session's print settings.
    if (ticket->type() != print::kPMPrintSettingsTicketType) {
      std::fprintf(stderr, "pdehost: %s: not a print-settings ticket (%s)\n",
                   options.ticketIn.c_str(), ticket->type().c_str());
      return 1;
    }
    (void)session.replaceTicket(print::kPMPrintSettingsTicketName, std::move(ticket));
  }

  if (!options.previews.empty()) {
    // A folder the previews cannot go to is refused before the bundles run; those of an
    // earlier run stay until this one writes its own.
    std::string why;
    // With a null test nothing is removed, so this only makes the folder and checks that it can be
    // read.
    if (host::PrepareOutputFolder(options.previews, nullptr, "the previews'", &why) != noErr) {
      std::fprintf(stderr, "pdehost: %s\n", why.c_str());
      return 1;
    }
    // Set before the dialog is driven, so that the first document rendered is kept too.
    KeepPreviews();
  }
  // Serve deals with loadFailed and writes the ticket itself, so nothing below runs for a served
  // dialog.
  if (options.serve) return Serve(chosen, session, queue.get(), options, loadFailed);
  if (!options.scenario.empty()) {
    std::vector<std::uint8_t> text;
    if (const OSStatus err = cf::ReadWholeFile(options.scenario, &text)) {
      std::fprintf(stderr, "pdehost: %s: cannot read the scenario: %s\n", options.scenario.c_str(),
                   cf::StatusString(err).c_str());
      return 1;
    }
    host::ScenarioResult result;
    // The view points into text, which has to stay alive and unchanged until the scenario is over.
    const OSStatus err = host::RunScenario(
        chosen, session, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
        {options.scenario, options.screenshots}, &result);
    for (const auto& line : result.log) std::fprintf(stderr, "pdehost: %s\n", line.c_str());
    // The log and the alerts are told before the result is looked at, so they are there to explain
    // a failure.
    for (const auto& alert : toolkit::Application::Get().alerts())
      std::fprintf(stderr, "pdehost: alert \"%s\": \"%s\" pressed\n", alert.title.c_str(),
                   alert.pressedTitle().c_str());
    if (err != noErr) {
      std::fprintf(stderr, "pdehost: %s\n", result.failure.c_str());
      std::fprintf(stderr, "pdehost: no ticket is written\n");
      return 1;
    }
    // A scenario may end in Cancel, which counts as success unless a bundle failed to load.
    if (!result.printed) {
      std::fprintf(stderr, "pdehost: the print dialog was cancelled; no ticket is written\n");
      return loadFailed ? 1 : 0;
    }
  } else {
    std::vector<std::string> log;
    // RunCallSequence finishes the dialog as printed, so there is no cancelled case to handle
    // here.
    const OSStatus err = host::RunCallSequence(chosen, session, &log);
    for (const auto& line : log) std::fprintf(stderr, "pdehost: %s\n", line.c_str());
    if (err != noErr) {
      std::fprintf(stderr, "pdehost: an extension failed: %s; no ticket is written\n",
                   cf::StatusString(err).c_str());
      return 1;
    }
  }
  // The bundles that loaded were driven and their log is out, but a ticket that lacks the others'
  // part is not written.
  if (loadFailed) {
    std::fprintf(stderr, "pdehost: not every bundle loaded; no ticket is written\n");
    return 1;
  }

  // queue is null without --queue, which skips the printing, and the null report means that no
  // page waits for one.
  return WriteTicketAndPrint(options, session, queue.get(), nullptr);
}
