// The ticket as a job without a scheduler: the delayed print's time on the universal
// clock, what the maker's form carries and how a filter reads it back, and the lp line.
#include "host/print_job.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteText;

// These tests build a print ticket, turn it into a job with MakePrintJob and check both what the
// job holds and what may be shown of it. The fixture fills one ticket and one queue description,
// and the job's features are decoded again with FeaturesFromPieces so that the checks see what a
// filter would read. Codes have to reach the job's own fields while staying out of the printed lp
// line. The remaining tests cover the conversion of delayed times and the refusal of malformed or
// oversized features.
constexpr char kClient[] = "com.ombrel.printingmanager";
// 2027-01-15 09:30:00 and 2027-07-15 09:30:00 on the local clock, in seconds since 1904.
constexpr std::int64_t kWinterMorning = 3882850200;
// 181 days of 86400 seconds after the winter value, so the local time of day is the same and only
// daylight saving time can change the result.
constexpr std::int64_t kSummerMorning = 3898488600;

// The input counts seconds on the local wall clock, so the zone changes the result but never the
// local text. For 09:30 in Berlin the offset is one hour in January and two in July, giving 08:30
// and 07:30; New York in January is five hours behind, giving 14:30.
TEST(HoldUntilTest, TheLocalTimeOfDayOnTheUniversalClock) {
  struct Case {
    const char* zone;
    std::int64_t time;
    const char* utc;
  };
  const Case cases[] = {
      {"UTC", kWinterMorning, "09:30:00"},
      {"Europe/Berlin", kWinterMorning, "08:30:00"},
      {"Europe/Berlin", kSummerMorning, "07:30:00"},
      {"America/New_York", kWinterMorning, "14:30:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.time));
    // Lives for one round of the loop, so each case is converted in its own zone.
    testing_support::TimeZoneScope zone(c.zone);
    std::string local;
    EXPECT_EQ(c.utc, host::HoldUntilForDelayedTime(c.time, &local));
    EXPECT_EQ("09:30:00", local);
  }
  // Starts non-empty so that the next check proves a refused time clears the output, not merely
  // leaves it alone.
  std::string local = "x";
  EXPECT_EQ("", host::HoldUntilForDelayedTime(-1, &local)) << "before 1904";
  EXPECT_EQ("", local);
  // The largest value must be refused with an empty string, not wrapped round into some valid time
  // of day.
  EXPECT_EQ("", host::HoldUntilForDelayedTime(INT64_MAX, &local));
}

class PrintJobTest : public ::testing::Test {
 protected:
  // A secure job with accounting codes on the full sample printer.
  void SetUp() override {
    cf::Ref<cf::MutableDictionary> jobType = cf::MutableDictionary::Create();
    // Number::Create takes the address of the value, so it needs a variable of the matching 32-bit
    // type.
    const std::int32_t secure = 6;
    jobType->set("JobType", cf::Number::Create(cf::kCFNumberSInt32Type, &secure).get());
    jobType->set("SecurePrintPassword", cf::String::Create("4711").get());
    ASSERT_EQ(noErr, ticket.setValue(kClient, "com.ombrel.print.JobType", jobType.get(), false));
    // With 5 here the user ID goes into the job but the account ID set below does not; the first
    // test relies on that.
    ASSERT_EQ(noErr, ticket.setSInt32(kClient, "com.ombrel.Act.On", 5, false));
    ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.Act.UID", "ursula", false));
    ASSERT_EQ(noErr,
              ticket.setString(kClient, "com.ombrel.Act.AID", "not sent by system 5", false));
    ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.Act.UP", "9876", false));
    ASSERT_EQ(noErr, ticket.setString(kClient, "com.apple.print.JobInfo.PMJobName",
                                      "Q3 report's draft", false));
    cf::Ref<cf::MutableDictionary> choices = cf::MutableDictionary::Create();
    // Not in the PPD's order, which the options follow.
    choices->set("OutputBin", cf::String::Create("Stacker").get());
    choices->set("MediaType", cf::String::Create("LightGlossy").get());
    choices->set("PageSize", cf::String::Create("A4").get());
    ASSERT_EQ(noErr, ticket.setPPDDict(kClient, choices.get(), false));
    // The queue lists what it supports, and the PPD's choices are matched to these names:
    // LightGlossy becomes light-glossy and Stacker becomes stacker. Sides are left unset on
    // purpose, so the job must leave them empty too.
    queue.mediaColMembers = {"media-size", "media-type"};
    queue.mediaTypes = {"standard", "light-glossy"};
    queue.outputBins = {"auto", "stacker"};
  }
  print::Ticket ticket{print::kPMPrintSettingsTicketType};
  host::QueueSupport queue;
  const std::string ppd = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";
};

TEST_F(PrintJobTest, TheJobCarriesTheSettingsAndTheFormNoPasscode) {
  host::PrintJob job;
  std::string error;
  ASSERT_TRUE(host::MakePrintJob(ticket, ppd, queue, "/tmp/doc.pdf", &job, &error)) << error;
  const std::vector<std::pair<std::string, std::string>> options = {
      {"PageSize", "A4"}, {"MediaType", "LightGlossy"}, {"OutputBin", "Stacker"}};
  EXPECT_EQ(options, job.options);
  EXPECT_TRUE(job.leftOut.empty());
  EXPECT_EQ("Q3 report's draft", job.jobName);
  EXPECT_EQ("4711", job.password);
  EXPECT_EQ("ursula", job.accountingUserID);
  EXPECT_EQ("", job.accountID) << "system 5 sends the user only";
  EXPECT_EQ("stacker", job.outputBin);
  // A4 is 210 by 297 mm, and the job counts in hundredths of a millimetre.
  EXPECT_EQ(21000, job.mediaWidth);
  EXPECT_EQ(29700, job.mediaLength);
  EXPECT_EQ("light-glossy", job.mediaType);
  EXPECT_EQ("", job.sides) << "the queue names no sides";

  // Decodes the pieces as a filter would, so the checks below cover the encoding as well as the
  // choice of entries.
  const cf::Ref<const cf::Dictionary> features = host::FeaturesFromPieces(job.features, &error);
  ASSERT_TRUE(features) << error;
  const auto* jobType = features->get<cf::Dictionary>("com.ombrel.print.JobType");
  ASSERT_NE(nullptr, jobType);
  EXPECT_TRUE(jobType->contains("JobType"));
  // The job type stays in the form while the password inside it is taken out; it travels in
  // job.password instead.
  EXPECT_FALSE(jobType->contains("SecurePrintPassword"));
  EXPECT_FALSE(features->contains("com.ombrel.Act.UP"));
  EXPECT_TRUE(features->contains("com.ombrel.Act.UID"));
  EXPECT_FALSE(features->contains("com.apple.print.JobInfo.PMJobName")) << "the maker's only";

  // The printed line carries no code: not as an attribute, not among the maker's entries.
  const std::string line = host::LpCommandLine("md4410", job, "my doc.pdf");
  // Position 0 makes this a prefix check: the encoded features that follow are not compared. The
  // apostrophe in the job name closes the quoted string, is escaped by itself and opens the string
  // again, which is the shell form '\''.
  EXPECT_EQ(0u, line.find("lp -d md4410 -t 'Q3 report'\\''s draft' -o PageSize=A4 "
                          "-o MediaType=LightGlossy -o OutputBin=Stacker -o output-bin=stacker "
                          "-o 'media-col={media-size={x-dimension="
                          "21000 y-dimension=29700} media-type=light-glossy}' -o ombrel-features="))
      << line;
  EXPECT_NE(std::string::npos, line.find(" 'my doc.pdf'"));
  // This finds codes in plain text only. The features are base64, where a code would not be
  // readable, so the block below decodes them and looks again.
  for (const char* secret : {"4711", "9876", "ursula"})
    EXPECT_EQ(std::string::npos, line.find(secret));
  const cf::Ref<const cf::Dictionary> shown =
      host::FeaturesFromPieces(job.featuresWithoutCodes, &error);
  ASSERT_TRUE(shown) << error;
  EXPECT_FALSE(shown->contains("com.ombrel.Act.UID"));
  EXPECT_TRUE(shown->contains("com.ombrel.Act.On")) << "only the codes are left out";
}

TEST(FeaturesTest, PiecesThatAreNotTheFormAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  };
  // The cases fail at successive stages: the alphabet, the length and the padding of the base64,
  // then the property list, then its top-level type, and finally the size limit.
  const Case cases[] = {
      {"not base64", {"PD94!bWwg"}},
      {"cut short", {"PD94b"}},
      {"padding inside", {"PD==PD94"}},
      {"base64 of no property list", {"aGVsbG8="}},
      {"a property list of no dictionary",
       {"PD94bWwgdmVyc2lvbj0iMS4wIj8+PHBsaXN0IHZlcnNpb249IjEuMCI+PHN0cmluZz54PC9zdHJpbmc+"
        "PC9wbGlzdD4="}},
      {"too long", {std::string(host::kMaxFeaturesOctets + 4, 'A')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(host::FeaturesFromPieces(c.pieces, &error));
    // A refusal must come with a reason, since the caller has nothing else to report.
    EXPECT_NE("", error);
  }
}

TEST(FeaturesTest, ATicketTooLargeForTheFormIsRefusedBeforeAnythingIsSent) {
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  // The text alone is as long as the limit, so the property list around it and the base64
  // encoding, which turns 3 bytes into 4, surely push the form over it.
  ASSERT_EQ(noErr, ticket.setString(kClient, "com.ombrel.print.JobNotes",
                                    std::string(host::kMaxFeaturesOctets, 'n'), false));
  host::PrintJob job;
  std::string error;
  EXPECT_FALSE(host::MakePrintJob(ticket,
                                  std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd", {},
                                  "doc.pdf", &job, &error));
  // The limit is written out as a number here, so changing it means changing this expectation too.
  EXPECT_NE(std::string::npos, error.find("a job carries at most 98304")) << error;
}

}  // namespace
