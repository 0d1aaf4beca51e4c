/*
 * Checks that broken plug-in bundles are each reported while a good one still loads, that a loaded
 * plug-in gives its instance back, and that a ticket's entries survive a run. The Loader tests
 * call the host functions in process; the Pdehost tests start the command and judge it by exit
 * status and output. Bundles with one fault each are laid out in a temporary folder, and tickets
 * travel as files that are read back after the run.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "host/call_sequence.h"
#include "host/plugin_loader.h"
#include "platform/cf/plugin.h"
#include "test_support.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteText;

const std::string kRealBundle = std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin";

// The same UUID is the factory's key in CFPlugInFactories and the entry in the CFPlugInTypes
// array, which ties the function to the type. With withType false the factory is still named but
// no type points to it, and the loader is expected to say that the bundle declares no factory.
std::string Info(const std::string& executable, const std::string& function, bool withType = true) {
  std::string types =
      withType ? "<key>CFPlugInTypes</key><dict><key>BDB091F4-E57F-11D3-B5CC-0050E4603277</key>"
                 "<array><string>11111111-2222-3333-4444-555555555555</string></array></dict>"
               : "";
  return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>com.example.bad</string>"
         "<key>CFBundleExecutable</key><string>" +
         executable +
         "</string>"
         "<key>CFPlugInFactories</key><dict><key>11111111-2222-3333-4444-555555555555</"
         "key><string>" +
         function + "</string></dict>" + types + "</dict></plist>";
}

// An empty info leaves Info.plist out, and withExecutable false leaves the Linux folder empty. The
// library is copied as bad.so whatever the bundle's name, so info has to name bad.so.
void MakeBundle(const TempDir& dir, const std::string& name, const std::string& info,
                bool withExecutable) {
  const std::string contents = dir / (name + ".plugin/Contents");
  std::filesystem::create_directories(contents + "/Linux");
  if (!info.empty()) WriteText(contents + "/Info.plist", info);
  if (withExecutable) std::filesystem::copy_file(BAD_FACTORIES, contents + "/Linux/bad.so");
}

TEST(Loader, ABadBundleGetsOneLineAndTheOthersStillLoad) {
  TempDir dir;
  std::filesystem::create_directory_symlink(kRealBundle, dir / "ombrelfeatures.plugin");
  MakeBundle(dir, "NoInfo", "", false);
  MakeBundle(dir, "NoExecutable", Info("bad.so", "NullFactory"), false);
  MakeBundle(dir, "NoSymbol", Info("bad.so", "MissingFactory"), true);
  MakeBundle(dir, "NullFactory", Info("bad.so", "NullFactory"), true);
  MakeBundle(dir, "NoInterface", Info("bad.so", "NoInterfaceFactory"), true);
  MakeBundle(dir, "NoType", Info("bad.so", "NullFactory", false), true);
  WriteText(dir / "notes.txt", "not a bundle");

  host::LoadResult result = host::LoadPlugIns(dir.path());
  ASSERT_EQ(result.plugins.size(), 1u);
  EXPECT_EQ(result.plugins[0]->bundle().identifier(), "com.ombrel.print.pde.ombrelfeatures.md4410");

  // Errors are compared by position, so they must come sorted by bundle name and not in the order
  // of creation: NoExecutable is made after NoInfo but expected before it.
  const std::pair<const char*, const char*> expected[] = {
      {"NoExecutable.plugin: ", "no executable"},
      {"NoInfo.plugin: ", "no Contents/Info.plist"},
      {"NoInterface.plugin: ", "interface is not offered"},
      {"NoSymbol.plugin: ", "no factory function MissingFactory"},
      {"NoType.plugin: ", "declares no factory"},
      {"NullFactory.plugin: ", "returned no instance"},
  };
  // Six errors for seven entries besides the real bundle: notes.txt must be passed over without a
  // message. A mismatch ends the test before the loop indexes both lists.
  ASSERT_EQ(result.errors.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(result.errors[i]);
    EXPECT_EQ(result.errors[i].rfind(expected[i].first, 0), 0u);
    EXPECT_NE(result.errors[i].find(expected[i].second), std::string::npos);
    EXPECT_EQ(result.errors[i].find('\n'), std::string::npos);
  }
}

TEST(Loader, LoadingAndUnloadingBalanceTheInstanceCount) {
  auto factory = cf::UUID::CreateFromString("DAD0502B-63A0-40BA-9F93-42429052BD3D");
  // Later counts are compared with this one, so instances that already exist in the process do not
  // upset the test.
  const cf::CFIndex before = cf::PlugInInstanceCountForFactory(factory.get());
  {
    // The block bounds the plug-in's life: session and log go first, then plugin, and only after
    // that is the count read again.
    std::string error;
    auto plugin = host::LoadPlugIn(kRealBundle, &error);
    ASSERT_TRUE(plugin) << error;
    EXPECT_EQ(plugin->factoryID(), "DAD0502B-63A0-40BA-9F93-42429052BD3D");
    EXPECT_EQ(cf::PlugInInstanceCountForFactory(factory.get()), before + 1);
    const auto v = plugin->apiVersion();
    EXPECT_EQ(v.buildVersionMajor, 1);
    EXPECT_EQ(v.baseVersionMajor, 1);

    // The shell starts only on a printer of its maker.
    print::Session session;
    session.setCurrentPrinter({"md4410", std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410.ppd"});
    std::vector<std::string> log;
    EXPECT_EQ(host::RunCallSequence({plugin.get()}, session, &log), noErr);
    EXPECT_FALSE(log.empty());
  }
  EXPECT_EQ(cf::PlugInInstanceCountForFactory(factory.get()), before);
}

struct Output {
  int status;
  std::string out;
};

Output RunPdehost(const std::string& args) {
  // -1 matches neither exit status the tests expect, 0 or 1, should the command leave status
  // unset.
  Output o{-1, {}};
  o.out = testing_support::RunCommand(std::string(PDEHOST) + " " + args, &o.status);
  return o;
}

TEST(Pdehost, ListsTheBundles) {
  const Output o = RunPdehost("--plugins " + std::string(OMBREL_PLUGIN_DIR) + " --list");
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_NE(
      o.out.find(
          "com.ombrel.print.pde.ombrelfeatures.md4410\tfactory DAD0502B-63A0-40BA-9F93-42429052BD3D"
          "\tAPI 1.0 (base 1.0)"),
      std::string::npos)
      << o.out;
}

TEST(Pdehost, CarriesATicketThroughTheCallSequence) {
  TempDir dir;
  std::filesystem::copy_file(std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410.ppd",
                             dir / "printer.ppd");
  print::Ticket in(print::kPMPrintSettingsTicketType);
  // This entry is looked up again in out.plist, so the run has to carry over what the given ticket
  // held.
  ASSERT_EQ(in.setString("com.ombrel.printingmanager", "com.ombrel.print.Kept", "yes", false),
            noErr);
  ASSERT_EQ(in.writeToFile(dir / "in.plist", nullptr), noErr);

  // --ppd comes last because a later run cuts the text at " --ppd" to name another printer,
  // keeping just the --plugins part.
  const std::string common =
      "--plugins " + std::string(OMBREL_PLUGIN_DIR) + " --ppd " + (dir / "printer.ppd");
  Output o =
      RunPdehost(common + " --ticket " + (dir / "in.plist") + " --out " + (dir / "out.plist"));
  ASSERT_EQ(o.status, 0) << o.out;
  OSStatus status;
  auto out = print::Ticket::CreateFromFile(dir / "out.plist", &status, nullptr);
  ASSERT_TRUE(out);
  const cf::String* kept = nullptr;
  EXPECT_EQ(out->getString("com.ombrel.print.Kept", &kept), noErr);

  // The XML breaks off after a key, with no value and no closing tags; the run must fail and name
  // the file.
  WriteText(dir / "bad.plist", "<plist><dict><key>x</key>");
  o = RunPdehost(common + " --ticket " + (dir / "bad.plist"));
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("bad.plist"), std::string::npos) << o.out;
  o = RunPdehost(common.substr(0, common.find(" --ppd")) + " --ppd " + (dir / "missing.ppd"));
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("missing.ppd: cannot open the PPD file"), std::string::npos) << o.out;
}

// Without --ppd the run drives the sample printer installed with pdehost, a printer of
// the maker that the shell accepts; the ticket file is its owner's only.
TEST(Pdehost, RunsOnTheInstalledDefaultPrinter) {
  TempDir dir;
  const Output o =
      RunPdehost("--plugins " + std::string(OMBREL_PLUGIN_DIR) + " --out " + (dir / "out.plist"));
  ASSERT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out.find("failed"), std::string::npos) << o.out;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out.plist").c_str(), &st), 0);
  // The mask drops the file type bits: a regular file's 0100600 compares as 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
