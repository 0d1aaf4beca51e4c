// Printing through a real, private CUPS scheduler (scripts/test-cupsd): the examples
// played with --queue and --print, what the file: device receives and what the scheduler
// keeps of the job (read back with ipptool), a ticket from another printer, secrets that
// reach only the scheduler, and bad input that leaves no job behind. A machine where
// scripts/install-deps ran has cupsd: failing to start it fails these tests.
#include <cups/cups.h>
#include <cups/ppd.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <thread>

#include "host/print_job.h"
#include "platform/cf/plist.h"
#include "platform/print/ticket.h"
#include "test_support.h"

namespace {

using testing_support::CommandOutput;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

const std::string kScript = std::string(OMBREL_SOURCE_DIR) + "/scripts/test-cupsd";
// The queue is created from this PPD and ExpectFeatures opens the same file, so the codes it looks
// for are the ones the queue prints with.
const std::string kFullPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";
constexpr char kQueue[] = "md4410";
constexpr char kClient[] = "com.ombrel.printingmanager";

// A PDF of two pages, so a two-sided choice is kept by the filters.
std::string TwoPagePDF() {
  // Entry i of the vector is PDF object i + 1. Catalog, page tree and font take 1 to 3, and each
  // page then adds two objects, the page and its content: 4 and 5, 6 and 7. The Kids array names 4
  // and 6, so the order of the pushes matters.
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [4 0 R 6 0 R] /Count 2 >>",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  for (int page = 1; page <= 2; ++page) {
    const std::string text = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(page) + ") Tj ET";
    // The content object follows its page directly: 4 + 2 * page - 1 is 5 for page 1 and 7 for
    // page 2.
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(4 + 2 * page - 1) +
                      " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    // Length counts the bytes of the text alone, not the line break before endstream.
    objects.push_back("<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text +
                      "\nendstream");
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the cross-reference table needs the byte
    // position where the object begins.
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  // One entry more than there are objects, since entry 0 is the head of the free list; seven
  // objects give "0 8".
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char line[32];
    // A cross-reference entry has to be exactly 20 bytes, so the space before the line break is
    // part of the format: 10 + 1 + 5 + 1 + 1 + 1 + 1.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Every file under root whose bytes hold needle.
std::vector<std::string> FilesHolding(const std::string& root, const std::string& needle) {
  std::vector<std::string> found;
  // The walk covers a running scheduler's folder, where files can vanish. Errors go into ec
  // instead of being thrown, and an error ends the walk with what was found so far. The order of
  // the result is that of the directories, so a caller has to sort before comparing.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           root, std::filesystem::directory_options::skip_permission_denied, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // Reading a pipe or socket could block or fail, and following links could report one file
    // under two names.
    if (it->is_symlink() || !it->is_regular_file()) continue;
    if (ReadText(it->path().string()).find(needle) != std::string::npos)
      found.push_back(it->path().string());
  }
  return found;
}

// Each test starts its own scheduler in a folder named after the test, adds one queue to it and
// prints into a file. Pdehost runs the program under test against it; JobID, WaitForJob and
// JobAttributes then follow the job, in that order, before a test reads the printed file.
class CupsPrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    cupsd = std::string(OMBREL_BUILD_DIR) + "/cupsd/" + name;
    // Removed here and not in TearDown, so the folder of the last run stays for inspection while a
    // new run starts without its old jobs and output.
    std::filesystem::remove_all(cupsd);
    CommandOutput o = testing_support::RunCommand(
        dir, kScript + " start " + cupsd + " --watch " + std::to_string(::getpid()));
    ASSERT_EQ(0, o.status) << "the private scheduler did not start:\n" << o.err;
    // The script leaves the scheduler's address in this file. The line break has to go, because
    // the address is put in the middle of shell commands, where a break would end the command.
    server = ReadText(cupsd + "/server");
    while (!server.empty() && server.back() == '\n') server.pop_back();
    o = testing_support::RunCommand(dir,
                                    kScript + " add " + cupsd + " " + kQueue + " " + kFullPrinter);
    ASSERT_EQ(0, o.status) << o.err;
    printed = cupsd + "/printed/" + kQueue + ".prn";
    WriteText(dir / "doc.pdf", TwoPagePDF());
  }
  // Also runs when SetUp stopped early, so a scheduler that started but got no queue is stopped as
  // well.
  void TearDown() override {
    if (!cupsd.empty()) (void)testing_support::RunCommand(dir, kScript + " stop " + cupsd);
  }

  // Runs pdehost through the shell with args put in unquoted, so they have to be written as a
  // shell would read them. An empty cupsServer means the test's own scheduler. Support and
  // preferences folders lie inside dir, which keeps the user's settings out of the run and lets a
  // search of dir find whatever pdehost wrote.
  CommandOutput Pdehost(const std::string& args, const std::string& cupsServer = "") {
    std::filesystem::create_directories(dir / "support");  // the store's own folder goes in it
    return testing_support::RunCommand(
        dir, "CUPS_SERVER=" + (cupsServer.empty() ? server : cupsServer) + " OMBREL_SUPPORT_DIR=" +
                 (dir / "support") + " OMBREL_PREFERENCES_DIR=" + (dir / "prefs") + " " + PDEHOST +
                 " --plugins " + OMBREL_PLUGIN_DIR + " " + args);
  }
  // The number of the job pdehost reports on standard output, or 0.
  static int JobID(const CommandOutput& o) {
    // The match refers to o.out, which outlives it. Job numbers start at 1, so 0 can mean that no
    // job was reported.
    std::smatch m;
    return std::regex_search(o.out, m, std::regex("job-id ([0-9]+)")) ? std::stoi(m[1]) : 0;
  }
  // ipptool's verbose answer to Get-Job-Attributes for the attributes named.
  std::string JobAttributes(int job, const std::string& names) {
    // Writes the request as an ipptool test file, because the printed answer then has the form
    // "name (type) = value" that the tests search for. $uri and $user are filled in by ipptool.
    // The names are separated by commas, without spaces.
    WriteText(dir / "get-job.test",
              "{\n NAME \"get-job-attributes\"\n OPERATION Get-Job-Attributes\n"
              " GROUP operation-attributes-tag\n ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n ATTR integer job-id " +
                  std::to_string(job) +
                  "\n ATTR name requesting-user-name $user\n"
                  " ATTR keyword requested-attributes " +
                  names + "\n STATUS successful-ok\n}\n");
    CommandOutput o = testing_support::RunCommand(
        dir, "ipptool -tv ipp://" + server + "/printers/" + kQueue + " " + (dir / "get-job.test"));
    return o.out;
  }
  // Waits until the job has left the filters; its final state's name.
  std::string WaitForJob(int job) {
    // Asks up to 600 times with 100 ms between, so it gives up after a minute plus the time the
    // queries take. A held job counts as finished waiting, since it would not move on before its
    // hour; the delayed print test depends on that.
    std::string state;
    for (int i = 0; i < 600; ++i) {
      std::smatch m;
      // Named and not passed as a temporary, because the match holds iterators into this string.
      const std::string a = JobAttributes(job, "job-state");
      if (std::regex_search(a, m, std::regex("job-state \\(enum\\) = ([a-z-]+)"))) {
        state = m[1];
        if (state == "completed" || state == "aborted" || state == "canceled" ||
            state == "pending-held")
          return state;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Matches none of the final names, so the caller's comparison fails and shows the state in
    // which the job was stuck.
    return "still " + state;
  }
  std::size_t JobCount() {
    // "-W all" also lists completed jobs, so a job that was printed quickly is still counted. Each
    // job is one line.
    CommandOutput o = testing_support::RunCommand(
        dir, "CUPS_SERVER=" + server + " lpstat -W all -o " + kQueue + " | wc -l");
    return static_cast<std::size_t>(std::stoul(o.out));
  }
  std::unique_ptr<print::Ticket> Ticket(const std::string& path) {
    // The status is dropped; a caller that cares tests the returned pointer.
    OSStatus status = noErr;
    return print::Ticket::CreateFromFile(path, &status, nullptr);
  }

  TempDir dir;
  std::string cupsd, server, printed;
};

// Each choice of the ticket's PPD dictionary is a feature of the printed PostScript, with
// the code the queue's PPD gives it; one the PPD lacks is reported on pdehost's standard
// error instead and is not printed.
void ExpectFeatures(const std::string& postscript, const print::Ticket& ticket,
                    const std::string& err) {
  const cf::Dictionary* choices = nullptr;
  // The ASSERT macros leave just this helper and not the test that called it, which goes on with
  // its own checks.
  ASSERT_EQ(noErr, ticket.getPPDDict(&choices));
  ppd_file_t* ppd = ppdOpenFile(kFullPrinter.c_str());
  ASSERT_NE(nullptr, ppd);
  for (const auto& [keyword, value] : choices->entries()) {
    const std::string choice = cf::Cast<cf::String>(value.get())->str();
    SCOPED_TRACE(keyword + " " + choice);
    // The line break at the end makes the match exact: a choice is not found when the file has a
    // longer one that merely begins with it.
    const std::string begin = "%%BeginFeature: *" + keyword + " " + choice + "\n";
    const std::size_t at = postscript.find(begin);
    const ppd_choice_t* c = ppdFindChoice(ppdFindOption(ppd, keyword.c_str()), choice.c_str());
    // An option missing from the PPD gives a null choice too, but the text expected here is the
    // one for a known option without that choice. A missing option is reported in other words,
    // which AChoiceTheQueueLacksIsLeftOutAndTheJobPrints checks.
    if (!c) {
      EXPECT_NE(std::string::npos, err.find("the queue's PPD has no choice " + choice + " for " +
                                            keyword + " (its choices: "))
          << err;
      EXPECT_EQ(std::string::npos, at);
      continue;
    }
    // A JCL option goes into the job's JCL header as its code, not into a feature.
    if (ppdFindOption(ppd, keyword.c_str())->section == PPD_ORDER_JCL) {
      EXPECT_NE(std::string::npos, postscript.find(c->code)) << c->code;
      continue;
    }
    ASSERT_NE(std::string::npos, at);
    // The code has to follow its marker at once. Finding it somewhere in the file would prove
    // little, because two options can share a code.
    EXPECT_EQ(0, postscript.compare(at + begin.size(), std::strlen(c->code), c->code));
    EXPECT_EQ(std::string::npos, postscript.find("%%BeginFeature: *" + keyword + " ", at + 1))
        << "chosen once";
  }
  // The choices and their codes belong to the PPD, so it is closed only after the last comparison.
  ppdClose(ppd);
}

// The maker's entries the printer's filter wrote into the PostScript's header.
cf::Ref<cf::Object> FeaturesSeenByTheFilter(const std::string& postscript) {
  // The filter spread the XML over several comment lines, one line of XML in each. Joining the
  // captured parts in file order, each with its line break, restores the property list. Without
  // any such line the text is empty, and callers test the reference that comes back.
  std::string xml;
  // The iterator keeps a pointer to the regular expression, so it must be a named object and not a
  // temporary.
  const std::regex line("%%OmbrelFeatures: ([^\n]*)\n");
  for (auto it = std::sregex_iterator(postscript.begin(), postscript.end(), line);
       it != std::sregex_iterator(); ++it)
    xml += (*it)[1].str() + "\n";
  std::string error;
  return cf::PropertyListCreateFromXMLData(
      std::span(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()), &error);
}

// Follows each example along its whole way: the scenario gives a ticket, pdehost submits the job,
// the filter writes PostScript. The ticket is then compared with the printed features, with what
// the filter saw and with the attributes the scheduler kept.
TEST_F(CupsPrintTest, EachExamplePrintsWithItsChoicesAndAttributes) {
  struct Case {
    const char* scenario;
    const char* attributes;  // what the scheduler keeps of the job
  };
  // The attributes are fragments separated by bars, each of which must occur somewhere in
  // ipptool's answer; their order does not matter.
  const Case cases[] = {
      {"paper-output.txt",
       "sides (keyword) = two-sided-long-edge|output-bin (keyword) = top|media-col "
       "(collection) = {media-size={x-dimension=21590 y-dimension=27940} "
       "media-type=stationery-recycled}"},
      {"saved-job.txt",
       "sides (keyword) = two-sided-short-edge|output-bin (keyword) = stacker|"
       "job-save-disposition (collection) = {save-disposition=save-only "
       "save-info={save-name=doc.pdf}}|media-type=standard"},
      {"separators.txt",
       "sides (keyword) = one-sided|output-bin (keyword) = auto|media-type=transparency"},
      // Every panel: the image options and the banner and offset choices as printed features.
      {"all-panels.txt", "sides (keyword) = one-sided"},
      {"booklet.txt", "sides (keyword) = two-sided-short-edge|output-bin (keyword) = auto"},
      {"secure-print.txt", "sides (keyword) = one-sided|output-bin (keyword) = auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    // All cases print to the same path. Without this the output of the case before could pass for
    // that of a job that printed nothing.
    std::filesystem::remove(printed);
    const CommandOutput o = Pdehost("--queue " + std::string(kQueue) + " --scenario " +
                                    OMBREL_SOURCE_DIR + "/examples/" + c.scenario + " --out " +
                                    (dir / "ticket.plist") + " --print " + (dir / "doc.pdf"));
    ASSERT_EQ(0, o.status) << o.err;
    // The secure print's passcode goes to the scheduler, never to the output.
    EXPECT_EQ(std::string::npos, (o.out + o.err).find("4711")) << o.out << o.err;
    const int job = JobID(o);
    ASSERT_GT(job, 0) << o.out;
    EXPECT_NE(std::string::npos,
              o.out.find("pdehost: job md4410-" + std::to_string(job) + " created"))
        << o.out;
    // The file is read only after this, since the filters may still be writing while the job is in
    // progress.
    ASSERT_EQ("completed", WaitForJob(job));
    auto ticket = Ticket(dir / "ticket.plist");
    ASSERT_TRUE(ticket);

    const std::string postscript = ReadText(printed);
    ExpectFeatures(postscript, *ticket, o.err);
    const cf::Ref<cf::Object> features = FeaturesSeenByTheFilter(postscript);
    ASSERT_TRUE(features) << "the filter wrote the maker's entries";
    const cf::Ref<cf::MutableDictionary> all = ticket->createPropertyList();
    for (const char* key : {"com.ombrel.print.JobType", "com.ombrel.print.JobLevelStock",
                            "com.ombrel.print.FinishingDuplex"}) {
      SCOPED_TRACE(key);
      const cf::Object* seen = cf::Cast<cf::Dictionary>(features.get())->get(key);
      ASSERT_NE(nullptr, seen);
      // The filter sees the job type without its passcode, which only the scheduler gets.
      const cf::Object* written = all->get(key);
      // Declared outside the if because written points into it until the comparison below; inside,
      // the copy would be gone by then.
      cf::Ref<cf::MutableDictionary> withoutPasscode;
      if (const auto* job = cf::Cast<cf::Dictionary>(written)) {
        // The passcode is taken out of a copy, so the property list read from the ticket stays
        // whole.
        withoutPasscode = job->mutableCopy();
        withoutPasscode->remove("SecurePrintPassword");
        written = withoutPasscode.get();
        EXPECT_FALSE(cf::Cast<cf::Dictionary>(seen)->contains("SecurePrintPassword"));
      }
      EXPECT_TRUE(seen->equals(*written));
    }
    EXPECT_EQ(std::string::npos, postscript.find("4711"));

    const std::string attributes = JobAttributes(
        job, "copies,sides,output-bin,media-col,job-save-disposition,job-name,ombrel-features");
    EXPECT_NE(std::string::npos, attributes.find("copies (integer) = 1")) << attributes;
    EXPECT_NE(std::string::npos, attributes.find("job-name (nameWithoutLanguage) = doc.pdf"));
    EXPECT_NE(std::string::npos, attributes.find("ombrel-features (1setOf textWithoutLanguage)"));
    const std::string expected = c.attributes;
    // Walks the fragments between bars. For "a|bb" it takes 0 to 1, then 2 to 4, and stops at 5.
    for (std::size_t start = 0, bar; start < expected.size(); start = bar + 1) {
      bar = expected.find('|', start);
      // The last fragment has no bar after it. Left at npos, bar + 1 would wrap to 0 and the loop
      // would start over for ever.
      if (bar == std::string::npos) bar = expected.size();
      EXPECT_NE(std::string::npos, attributes.find(expected.substr(start, bar - start)))
          << expected.substr(start, bar - start) << "\n"
          << attributes;
    }
  }
}

// A ticket made for another printer of the family: what this queue's PPD lacks is
// reported and never sent, and the rest prints.
TEST_F(CupsPrintTest, AChoiceTheQueueLacksIsLeftOutAndTheJobPrints) {
  // Three choices for three outcomes: Duplex is known to the PPD and prints, MediaType is known
  // but lacks this choice, and OBSaddleStitch is not an option there at all.
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  cf::Ref<cf::MutableDictionary> choices = cf::MutableDictionary::Create();
  choices->set("Duplex", cf::String::Create("DuplexTumble").get());
  choices->set("MediaType", cf::String::Create("HeavyGlossy").get());
  choices->set("OBSaddleStitch", cf::String::Create("True").get());
  ASSERT_EQ(noErr, ticket.setPPDDict(kClient, choices.get(), false));
  ASSERT_EQ(noErr, ticket.writeToFile(dir / "other.plist", nullptr));

  const CommandOutput o = Pdehost("--queue md4410 --ticket " + (dir / "other.plist") + " --out " +
                                  (dir / "ticket.plist") + " --print " + (dir / "doc.pdf"));
  ASSERT_EQ(0, o.status) << o.err;
  EXPECT_NE(std::string::npos,
            o.err.find("pdehost: md4410: the queue's PPD has no choice HeavyGlossy for "
                       "MediaType (its choices: Standard, Recycled, Bond, Letterhead, "
                       "Transparency, Labels, CardStock, LightGlossy, Punched, TabStock); "
                       "left out\n"))
      << o.err;
  EXPECT_NE(std::string::npos,
            o.err.find("pdehost: md4410: the queue's PPD has no option OBSaddleStitch (choice "
                       "True); left out\n"))
      << o.err;
  const int job = JobID(o);
  ASSERT_EQ("completed", WaitForJob(job));
  const std::string postscript = ReadText(printed);
  EXPECT_NE(std::string::npos, postscript.find("%%BeginFeature: *Duplex DuplexTumble\n"));
  EXPECT_EQ(std::string::npos, postscript.find("HeavyGlossy"));
  EXPECT_EQ(std::string::npos, postscript.find("OBSaddleStitch"));
  // Asks for all attributes, so the option cannot have slipped into the job under a name the test
  // did not think of.
  EXPECT_EQ(std::string::npos, JobAttributes(job, "all").find("OBSaddleStitch"));
}

// The secure print passcode goes to the scheduler alone: it is in no file of the run but
// the tickets and the scheduler's own job file, on no output and not on the lp line. The
// accounting passcodes have no IPP attribute and stay in the ticket.
TEST_F(CupsPrintTest, PasscodesReachOnlyTheSchedulerOrStayInTheTicket) {
  // Three different values that are unlikely to occur by chance, so that each hit in a file or an
  // output can be traced to one passcode.
  const std::string passcode = "73195046";
  const std::string userPasscode = "u8c4n2", billingPasscode = "b7x5q1";
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  cf::Ref<cf::MutableDictionary> jobType = cf::MutableDictionary::Create();
  // The number is created from the address of a 32-bit value, so the variable's type has to match
  // kCFNumberSInt32Type.
  const std::int32_t secure = 6;
  jobType->set("JobType", cf::Number::Create(cf::kCFNumberSInt32Type, &secure).get());
  jobType->set("SecurePrintPassword", cf::String::Create(passcode).get());
  ASSERT_EQ(noErr, ticket.setValue(kClient, "com.ombrel.print.JobType", jobType.get(), false));
  ASSERT_EQ(noErr, ticket.setSInt32(kClient, "com.ombrel.Act.On", 8, false));
  ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.Act.UID", "ursula", false));
  ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.Act.AID", "ACCT-42", false));
  ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.Act.BC", "BILL-7", false));
  ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.Act.UP", userPasscode, false));
  ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.Act.BP", billingPasscode, false));
  ASSERT_EQ(noErr, ticket.writeToFile(dir / "secure.plist", nullptr));

  const CommandOutput o =
      Pdehost("--queue md4410 --ticket " + (dir / "secure.plist") + " --out " +
              (dir / "ticket.plist") + " --lp-command --print " + (dir / "doc.pdf"));
  ASSERT_EQ(0, o.status) << o.err;
  const int job = JobID(o);
  ASSERT_EQ("completed", WaitForJob(job));
  struct stat st {};
  ASSERT_EQ(0, ::stat((dir / "ticket.plist").c_str(), &st));
  // The ticket holds the passcodes in the clear, so just its owner may read it. The mask drops the
  // file type bits from the mode.
  EXPECT_EQ(0600u, st.st_mode & 0777);
  EXPECT_NE(std::string::npos, o.out.find("lp -d md4410 "));
  // The scheduler writes its job file a moment after the job's state changes.
  char control[32];
  // The number is padded to five digits, so job 7 has its file at /spool/c00007.
  std::snprintf(control, sizeof control, "/spool/c%05d", job);
  // Waits at most about 30 seconds. If the file does not turn up, the comparison of the file lists
  // below fails for the passcode.
  for (int i = 0; i < 300 && !std::filesystem::exists(cupsd + control); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const std::string attributes = JobAttributes(
      job, "job-accounting-user-id,job-account-id,job-password,job-password-encryption");
  EXPECT_NE(std::string::npos,
            attributes.find("job-accounting-user-id (nameWithoutLanguage) = ursula"));
  EXPECT_NE(std::string::npos, attributes.find("job-account-id (nameWithoutLanguage) = ACCT-42"));
  for (const std::string& secret : {passcode, userPasscode, billingPasscode}) {
    SCOPED_TRACE(secret);
    EXPECT_EQ(std::string::npos, o.out.find(secret));
    EXPECT_EQ(std::string::npos, o.err.find(secret));
    EXPECT_EQ(std::string::npos, attributes.find(secret));
    // Both trees are searched: the scheduler's with its spool, logs and printed output, and the
    // test's with pdehost's support and preferences folders.
    std::vector<std::string> holding = FilesHolding(cupsd, secret);
    for (const std::string& f : FilesHolding(dir.path(), secret)) holding.push_back(f);
    std::vector<std::string> allowed = {dir / "secure.plist", dir / "ticket.plist"};
    if (secret == passcode) allowed.push_back(cupsd + control);
    std::sort(holding.begin(), holding.end());
    std::sort(allowed.begin(), allowed.end());
    // Equality works in both directions: no other file holds the secret, and the files that should
    // hold it do. An unexpected clean-up of the ticket would fail here as well.
    EXPECT_EQ(allowed, holding);
  }
  // The accounting codes reach the scheduler's request, never what pdehost prints.
  EXPECT_NE(std::string::npos, o.err.find("the lp line leaves out the accounting codes"));
  for (const std::string code : {"ursula", "ACCT-42", "BILL-7"}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(std::string::npos, o.out.find(code));
    EXPECT_EQ(std::string::npos, o.err.find(code));
  }

  // The scheduler's job file holds the passcode as the job's password, unencrypted.
  const int fd = ::open((cupsd + control).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ipp_t* attrs = ippNew();
  // ippReadFile returns this state once the attributes have been read completely and only document
  // data could follow.
  EXPECT_EQ(IPP_STATE_DATA, ippReadFile(fd, attrs));
  ::close(fd);
  ipp_attribute_t* password = ippFindAttribute(attrs, "job-password", IPP_TAG_STRING);
  ASSERT_NE(nullptr, password) << "the job has a password";
  int length = 0;
  // An octet string carries its length and need not end in a zero byte, so the comparison is built
  // from pointer and length.
  const void* bytes = ippGetOctetString(password, 0, &length);
  EXPECT_EQ(passcode,
            std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length)));
  ipp_attribute_t* encryption = ippFindAttribute(attrs, "job-password-encryption", IPP_TAG_KEYWORD);
  ASSERT_NE(nullptr, encryption);
  EXPECT_STREQ("none", ippGetString(encryption, 0, nullptr));
  // Frees the attributes too, so password and encryption must not be used after this.
  ippDelete(attrs);
}

// A delayed print is held by the scheduler until its time of day.
TEST_F(CupsPrintTest, ADelayedPrintIsHeldUntilItsTime) {
  // Two hours from now on the local clock, as the delayed print dialog stores it.
  std::time_t now = std::time(nullptr) + 2 * 3600;
  std::tm local{};
  ASSERT_TRUE(localtime_r(&now, &local));
  // timegm reads the local fields as if they were UTC, which gives the seconds of the wall clock
  // and not of the instant. The constant is the distance from 1904 to 1970: 24107 days of 86400
  // seconds.
  const std::int64_t since1904 = static_cast<std::int64_t>(timegm(&local)) + 2082844800;
  std::tm utc{};
  ASSERT_TRUE(gmtime_r(&now, &utc));
  char expected[16];
  // The scheduler takes its hold time in UTC, whereas the ticket has local time, so pdehost has to
  // convert. In a zone one hour ahead, a ticket for 15:30:00 has to give 14:30:00.
  std::snprintf(expected, sizeof expected, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);

  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  cf::Ref<cf::MutableDictionary> jobType = cf::MutableDictionary::Create();
  const std::int32_t delayed = 7;
  jobType->set("JobType", cf::Number::Create(cf::kCFNumberSInt32Type, &delayed).get());
  jobType->set("DelayedPrintTime", cf::Number::CreateInteger(since1904).get());
  ASSERT_EQ(noErr, ticket.setValue(kClient, "com.ombrel.print.JobType", jobType.get(), false));
  ASSERT_EQ(noErr, ticket.writeToFile(dir / "delayed.plist", nullptr));

  const CommandOutput o = Pdehost("--queue md4410 --ticket " + (dir / "delayed.plist") + " --out " +
                                  (dir / "ticket.plist") + " --print " + (dir / "doc.pdf"));
  ASSERT_EQ(0, o.status) << o.err;
  const int job = JobID(o);
  // WaitForJob returns on this state, so the test does not wait two hours. The job is still held
  // when TearDown stops the scheduler.
  ASSERT_EQ("pending-held", WaitForJob(job));
  EXPECT_NE(std::string::npos, JobAttributes(job, "job-hold-until").find(expected));
}

// Bad input ends the run with one clear line, a non-zero exit and no job at the scheduler.
TEST_F(CupsPrintTest, BadInputLeavesNoJobBehind) {
  ::mkdir((dir / "folder").c_str(), 0755);
  // A port no scheduler listens on: the test's own scheduler, stopped.
  const std::string stopped = cupsd + "-stopped";
  // Starting and stopping a second scheduler gives an address that was in use a moment ago and
  // that now refuses connections, without guessing a free port.
  ASSERT_EQ(0, testing_support::RunCommand(dir, kScript + " start " + stopped).status);
  const std::string gone = ReadText(stopped + "/server");
  ASSERT_EQ(0, testing_support::RunCommand(dir, kScript + " stop " + stopped).status);
  std::filesystem::remove_all(stopped);

  struct Case {
    const char* name;
    // An empty server leaves Pdehost on the test's own scheduler; just the case without a
    // scheduler names another.
    std::string args, server, message;
    int status;
  };
  const std::string out = " --out " + (dir / "ticket.plist");
  // The exit status tells two kinds of failure apart: 1 when a queue, scheduler or document is at
  // fault, 2 when the options do not fit together. The messages are searched for as parts of
  // standard error, so one may leave out the end of its line.
  const Case cases[] = {
      {"no such queue", "--queue nosuch" + out + " --print " + (dir / "doc.pdf"), "",
       "pdehost: the scheduler at " + server + " has no queue nosuch (its queues: md4410)\n", 1},
      {"no scheduler", "--queue md4410" + out + " --print " + (dir / "doc.pdf"),
       gone.substr(0, gone.find('\n')),
       "pdehost: the scheduler at " + gone.substr(0, gone.find('\n')) + " does not answer", 1},
      {"no document", "--queue md4410" + out + " --print " + (dir / "missing.pdf"), "",
       "pdehost: " + (dir / "missing.pdf") +
           ": cannot read the document (No such file or directory)\n",
       1},
      {"a folder as document", "--queue md4410" + out + " --print " + (dir / "folder"), "",
       "pdehost: " + (dir / "folder") + ": cannot read the document (not a regular file)\n", 1},
      {"--print without a queue", "--print " + (dir / "doc.pdf") + out, "",
       "pdehost: --print and --lp-command need --queue\n", 2},
      {"the ticket on standard output", "--queue md4410 --print " + (dir / "doc.pdf"), "",
       "give the ticket a file with --out\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandOutput o = Pdehost(c.args, c.server);
    EXPECT_EQ(c.status, o.status);
    EXPECT_NE(std::string::npos, o.err.find(c.message)) << o.err;
    EXPECT_EQ(std::string::npos, o.out.find("job-id")) << o.out;
    // The ticket must not appear either, even though most of these cases name a file for it: a
    // failed run leaves no half result.
    EXPECT_FALSE(std::filesystem::exists(dir / "ticket.plist"));
  }
  // Counted once after all the cases, on the scheduler that was running throughout; a job from any
  // of them would show.
  EXPECT_EQ(0u, JobCount()) << "nothing was submitted";
}

}  // namespace
