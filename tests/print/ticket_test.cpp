/*
 * The tests store values in print tickets, read them back through typed getters and check the
 * status codes and the caller's variables on refusal. Values go in through setters that take a
 * client name, a key and a lock flag; dictionaries come out as pointers the ticket still owns.
 * Later tests write a ticket to a property-list file and read it back, feed malformed files to the
 * reader, and fetch tickets from a session by name or by integer handle. Within a test the order
 * of calls matters, since each check builds on the entries that earlier calls left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/cf/plist.h"
#include "platform/print/session.h"
#include "test_support.h"

namespace {

constexpr char kClient[] = "com.ombrel.printingmanager";

TEST(Ticket, StoresACopySoWritersCannotChangeItLater) {
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  auto job = cf::MutableDictionary::Create();
  auto inner = cf::MutableArray::Create();
  // The array sits inside the dictionary so that a shallow copy would be caught: the later append
  // to inner would show up as a count of 1 in the stored list instead of 0.
  job->set("list", inner.get());
  ASSERT_EQ(ticket.setValue(kClient, "com.ombrel.print.JobType", job.get(), false), noErr);
  job->set("late", cf::kCFBooleanTrue);
  inner->append(cf::String::Create("late").get());

  const cf::Dictionary* stored = nullptr;
  ASSERT_EQ(ticket.getDictionary("com.ombrel.print.JobType", &stored), noErr);
  EXPECT_FALSE(stored->contains("late"));
  EXPECT_EQ(stored->get<cf::Array>("list")->count(), 0);
  // The cast to the mutable type has to fail, so a reader cannot reach the ticket's own entry
  // through the pointer it was lent.
  EXPECT_EQ(cf::CastMutable<cf::MutableDictionary>(stored), nullptr)
      << "readers cannot change it either";
  EXPECT_EQ(ticket.clientOf("com.ombrel.print.JobType"), kClient);
}

TEST(Ticket, TypedReadsAndMissingEntries) {
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  ASSERT_EQ(ticket.setSInt32("P", "n", 7, false), noErr);
  // 1L << 40 is 1099511627776, far above the 32-bit limit of 2147483647. The 32-bit getter must
  // answer kPMInvalidValue for it rather than return the low bits, which would be 0.
  ASSERT_EQ(ticket.setValue("P", "big", cf::Number::CreateInteger(1L << 40).get(), false), noErr);
  ASSERT_EQ(ticket.setString("P", "s", "text", false), noErr);
  ASSERT_EQ(ticket.setBoolean("P", "b", true, false), noErr);

  std::int32_t n = -1;
  EXPECT_EQ(ticket.getSInt32("n", &n), noErr);
  EXPECT_EQ(n, 7);
  const cf::Number* number = nullptr;
  ASSERT_EQ(ticket.getNumber("n", &number), noErr);
  EXPECT_EQ(number->type(), cf::kCFNumberSInt32Type);
  // Reset to -1 so that the check after the three failing reads proves that neither a wrong type,
  // nor an overflow, nor an absent key writes to the output.
  n = -1;
  EXPECT_EQ(ticket.getSInt32("big", &n), print::kPMInvalidValue);
  EXPECT_EQ(ticket.getSInt32("s", &n), print::kPMInvalidValue);
  EXPECT_EQ(ticket.getSInt32("missing", &n), print::kPMKeyNotFound);
  EXPECT_EQ(n, -1);
  bool b = false;
  EXPECT_EQ(ticket.getBoolean("b", &b), noErr);
  EXPECT_TRUE(b);

  EXPECT_EQ(ticket.releaseItem("s"), noErr);
  EXPECT_FALSE(ticket.containsItem("s"));
  // The second release of the same key reports kPMKeyNotFound, so releasing is not silently
  // repeatable.
  EXPECT_EQ(ticket.releaseItem("s"), print::kPMKeyNotFound);
}

TEST(Ticket, LockedEntriesAndReservedKeys) {
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  // The last argument locks the entry. From then on both overwriting and releasing it are refused,
  // even for the same client "P".
  ASSERT_EQ(ticket.setSInt32("P", "fixed", 1, true), noErr);
  EXPECT_EQ(ticket.setSInt32("P", "fixed", 2, false), print::kPMItemIsLocked);
  EXPECT_EQ(ticket.releaseItem("fixed"), print::kPMItemIsLocked);
  EXPECT_TRUE(ticket.isLocked("fixed"));
  // This key holds the ticket's type in its property-list form, so an ordinary setter may not take
  // it. An empty key and a null value get the same paramErr.
  EXPECT_EQ(ticket.setSInt32("P", "com.apple.print.ticket.type", 1, false), paramErr);
  EXPECT_EQ(ticket.setSInt32("P", "", 1, false), paramErr);
  EXPECT_EQ(ticket.setValue("P", "k", nullptr, false), paramErr);
}

TEST(Ticket, PPDDictionaryHoldsOnlyStrings) {
  print::Ticket ticket(print::kPMPrintSettingsTicketType);
  auto ppd = cf::MutableDictionary::Create();
  ppd->set("PageSize", cf::String::Create("A4").get());
  ASSERT_EQ(ticket.setPPDDict("P", ppd.get(), false), noErr);
  // The same dictionary now holds one string and one number. The whole set is refused, and the
  // earlier copy with only PageSize stays in the ticket.
  ppd->set("Duplex", cf::Number::CreateInteger(1).get());
  EXPECT_EQ(ticket.setPPDDict("P", ppd.get(), false), print::kPMInvalidValue);
  const cf::Dictionary* stored = nullptr;
  ASSERT_EQ(ticket.getPPDDict(&stored), noErr);
  EXPECT_EQ(stored->get<cf::String>("PageSize")->str(), "A4");
  EXPECT_FALSE(stored->contains("Duplex"));
}

TEST(Ticket, OnePPDChoiceIsSetInPlaceAndReadersKeepWhatTheyHold) {
  print::Ticket t(print::kPMPrintSettingsTicketType);
  // A single choice never creates the dictionary: without one in the ticket the call fails with
  // kPMKeyNotFound.
  EXPECT_EQ(t.setPPDChoice("a", "Duplex", "None"), print::kPMKeyNotFound);
  auto start = cf::MutableDictionary::Create();
  start->set("MediaType", cf::String::Create("Plain").get());
  ASSERT_EQ(t.setPPDDict("a", start.get(), false), noErr);

  ASSERT_EQ(t.setPPDChoice("b", "Duplex", "DuplexTumble"), noErr);
  const cf::Dictionary* first = nullptr;
  ASSERT_EQ(t.getPPDDict(&first), noErr);
  ASSERT_EQ(t.setPPDChoice("b", "OutputBin", "Top"), noErr);
  const cf::Dictionary* second = nullptr;
  ASSERT_EQ(t.getPPDDict(&second), noErr);
  // Comparing addresses shows that the second choice edited the dictionary in place. The count of
  // 3 is MediaType from the start plus Duplex and OutputBin. The entry's client is now "b", the
  // last writer, although "a" stored the dictionary.
  EXPECT_EQ(first, second) << "no copy of the dictionary for each choice";
  EXPECT_EQ(second->count(), 3);
  EXPECT_EQ(second->get<cf::String>("MediaType")->str(), "Plain");
  EXPECT_EQ(t.clientOf("com.apple.print.ticket.PPDDict"), "b");

  // Someone who keeps the dictionary keeps it as it was.
  cf::Ref<const cf::Dictionary> kept = cf::Ref<const cf::Dictionary>::Retained(second);
  // With kept holding a reference of its own, this change must go into a separate dictionary.
  // Editing in place, as before, would change Duplex from DuplexTumble to None under the holder.
  ASSERT_EQ(t.setPPDChoice("b", "Duplex", "None"), noErr);
  EXPECT_EQ(kept->get<cf::String>("Duplex")->str(), "DuplexTumble");
  const cf::Dictionary* now = nullptr;
  ASSERT_EQ(t.getPPDDict(&now), noErr);
  EXPECT_EQ(now->get<cf::String>("Duplex")->str(), "None");

  EXPECT_EQ(t.setPPDChoice("b", "", "None"), paramErr);
  // Replacing the whole dictionary with the lock flag set also locks it against single choices.
  ASSERT_EQ(t.setPPDDict("a", start.get(), true), noErr);
  EXPECT_EQ(t.setPPDChoice("b", "Duplex", "None"), print::kPMItemIsLocked);
}

TEST(Ticket, PropertyListFormRoundTripsWithNestedTicketsAndClients) {
  print::Session session;
  print::Ticket* pageFormat = session.ticket(print::kPMPageFormatTicketName);
  ASSERT_TRUE(pageFormat);
  print::Ticket* paper = nullptr;
  ASSERT_EQ(pageFormat->getTicket(print::kPMPaperInfoTicketKey, &paper), noErr);
  print::PMRect rect;
  ASSERT_EQ(paper->getRect(print::kPMUnadjustedPaperRectKey, &rect), noErr);
  EXPECT_EQ(rect.bottom, 792);
  EXPECT_EQ(rect.right, 612);
  // A locked entry with a client of its own is added before writing, so the file has to carry the
  // lock and the client name as well as the value.
  ASSERT_EQ(pageFormat->setSInt32("X", "locked.one", 3, true), noErr);

  testing_support::TempDir dir;
  ASSERT_EQ(pageFormat->writeToFile(dir / "pf.plist", nullptr), noErr);
  // Tickets may hold passcodes, so nobody but their owner reads the file.
  struct stat st {};
  ASSERT_EQ(::stat((dir / "pf.plist").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  OSStatus status = -1;
  std::string error;
  auto back = print::Ticket::CreateFromFile(dir / "pf.plist", &status, &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->type(), print::kPMPageFormatTicketType);
  EXPECT_TRUE(back->isLocked("locked.one"));
  EXPECT_EQ(back->clientOf("locked.one"), "X");
  print::Ticket* paperBack = nullptr;
  ASSERT_EQ(back->getTicket(print::kPMPaperInfoTicketKey, &paperBack), noErr);
  ASSERT_EQ(paperBack->getRect(print::kPMUnadjustedPaperRectKey, &rect), noErr);
  EXPECT_EQ(rect.bottom, 792);
  // Comparing the complete property lists also covers entries, locks and clients that the checks
  // above do not name.
  EXPECT_TRUE(cf::Equal(back->createPropertyList().get(), pageFormat->createPropertyList().get()));
}

TEST(Ticket, FilesThatAreNotTicketsAreRefused) {
  testing_support::TempDir dir;
  // In order: a root that is not a dictionary, a dictionary without a type, a PPD dictionary with
  // a number in it, a clients entry that is not a dictionary, and an unknown key under the
  // reserved prefix.
  const char* cases[] = {
      "<plist><array/></plist>",
      "<plist><dict><key>a</key><integer>1</integer></dict></plist>",
      "<plist><dict><key>com.apple.print.ticket.type</key><string>T</string>"
      "<key>com.apple.print.ticket.PPDDict</key><dict><key>A</key><integer>1</integer></dict></"
      "dict></plist>",
      "<plist><dict><key>com.apple.print.ticket.type</key><string>T</string>"
      "<key>com.apple.print.ticket.clients</key><string>x</string></dict></plist>",
      "<plist><dict><key>com.apple.print.ticket.type</key><string>T</string>"
      "<key>com.apple.print.ticket.other</key><string>x</string></dict></plist>",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    testing_support::WriteText(dir / "t.plist", text);
    OSStatus status = noErr;
    std::string error;
    EXPECT_EQ(print::Ticket::CreateFromFile(dir / "t.plist", &status, &error), nullptr);
    EXPECT_EQ(status, print::kPMInvalidTicket);
    // The message has to name the file, so that a user can tell which ticket was refused.
    EXPECT_NE(error.find("t.plist"), std::string::npos);
  }
}

TEST(Session, HandsOutTicketsAsHandlesNotAddresses) {
  print::Session session;
  const cf::Object* data = nullptr;
  ASSERT_EQ(session.getData(print::kPMPrintSettingsTicketName, &data), noErr);
  auto handle = cf::Cast<cf::Number>(data);
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->type(), cf::kCFNumberSInt32Type);
  print::Ticket* settings = session.ticketForHandle(*handle->int32Value());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->type(), print::kPMPrintSettingsTicketType);
  EXPECT_EQ(session.ticketForHandle(0), nullptr);
  EXPECT_EQ(session.ticketForHandle(99), nullptr);

  auto replacement = std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType);
  // The address is taken before the move empties replacement; it is compared later with what the
  // old handle leads to.
  print::Ticket* raw = replacement.get();
  ASSERT_EQ(session.replaceTicket(print::kPMPrintSettingsTicketName, std::move(replacement)),
            noErr);
  EXPECT_EQ(session.ticketForHandle(*handle->int32Value()), raw) << "the handle stays the same";
}

// Panels store PPD choices only into an existing PPD dictionary, so the print settings
// must always hold one, also after a ticket read from a file replaced them.
TEST(Session, PrintSettingsAlwaysHoldAPPDDictionary) {
  print::Session session;
  const cf::Dictionary* dict = nullptr;
  ASSERT_EQ(session.ticket(print::kPMPrintSettingsTicketName)->getPPDDict(&dict), noErr);
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->count(), 0);

  ASSERT_EQ(
      session.replaceTicket(print::kPMPrintSettingsTicketName,
                            std::make_unique<print::Ticket>(print::kPMPrintSettingsTicketType)),
      noErr);
  // Cleared so that a pointer left from the first ticket cannot satisfy the final check. The
  // replacement was built without a PPD dictionary, so the session has to add one.
  dict = nullptr;
  ASSERT_EQ(session.ticket(print::kPMPrintSettingsTicketName)->getPPDDict(&dict), noErr);
  EXPECT_TRUE(dict);
}

}  // namespace
