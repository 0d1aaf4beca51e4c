// The accounting bundle beside the features bundle in one process: each keeps its own
// current session, installed options, picture index and instance count; the shipped
// accounting bundle exports nothing but its factory; each bundle loads alone, and a
// damaged accounting bundle does not stop the features bundle.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/call_sequence.h"
#include "host/plugin_loader.h"
#include "platform/cf/plugin.h"
#include "platform/toolkit/view.h"
#include "test_support.h"

namespace {

using testing_support::TempDir;

constexpr char kFeaturesFactory[] = "DAD0502B-63A0-40BA-9F93-42429052BD3D";
constexpr char kAccountingFactory[] = "88BBFF38-6619-4D6F-801C-1637AD46D79F";
const std::string kFullPrinter = std::string(OMBREL_TEST_DATA) + "/ppd/ombrel-md4410-full.ppd";

// The count covers the whole process, not one test, so callers compare it with a number taken
// beforehand.
cf::CFIndex Instances(const char* factory) {
  auto id = cf::UUID::CreateFromString(factory);
  return cf::PlugInInstanceCountForFactory(id.get());
}

// One bundle's probe functions and its extension, driven by hand.
struct Driven {
  // Borrowed from the load result. The probe pointers below lead into this bundle's code, so none
  // of them may be called once the plug-in has been released.
  host::LoadedPlugIn* plugin = nullptr;
  print::PMPDEContext context = nullptr;
  print::PMPrintSession (*session)() = nullptr;
  int (*feature)(const char*) = nullptr;
  bool (*picture)(const char*) = nullptr;

  // Finds the probes by their plain names. The compiler cannot compare these casts with the real
  // functions, so a changed signature in the probe source must be repeated here by hand. The test
  // checks all three for null before calling them.
  explicit Driven(host::LoadedPlugIn* p) : plugin(p) {
    const cf::Bundle& bundle = p->bundle();
    session = reinterpret_cast<print::PMPrintSession (*)()>(
        bundle.functionPointerForName("ProbeCurrentPrintSession"));
    feature = reinterpret_cast<int (*)(const char*)>(
        bundle.functionPointerForName("ProbeInstalledFeature"));
    picture = reinterpret_cast<bool (*)(const char*)>(
        bundle.functionPointerForName("ProbeIndexesPicture"));
  }
  const print::PlugInIntfVTable& ops() const { return *plugin->interface()->vtable; }
  // Runs the opening calls in the order they depend on each other: Prologue fills in the context
  // that Initialize and Open take. The title comes back owned by the caller and is released here.
  // A failed ASSERT leaves only Start, not the test.
  void Start(toolkit::View* pane, print::Session* s) {
    const cf::String* title = nullptr;
    ASSERT_EQ(ops().Prologue(&context, nullptr, nullptr, &title, nullptr, nullptr), noErr);
    cf::Release(title);
    print::PMPDEFlags flags = 0;
    ASSERT_EQ(ops().Initialize(context, &flags, nullptr, pane, s), noErr);
    ASSERT_EQ(ops().Open(context), noErr);
  }
};

TEST(Isolation, EachBundleKeepsItsOwnState) {
  // Taken before loading, so the checks below measure only what this test adds and removes.
  const cf::CFIndex features0 = Instances(kFeaturesFactory);
  const cf::CFIndex accounting0 = Instances(kAccountingFactory);
  host::LoadResult loaded = host::LoadPlugIns(ISOLATION_PLUGINS);
  ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
  ASSERT_EQ(loaded.plugins.size(), 2u);
  // Fixes the load order that the next lines build on: index 0 is the accounting bundle and index
  // 1 the features bundle.
  ASSERT_EQ(loaded.plugins[0]->bundle().identifier(), "com.ombrel.print.pde.accounting.md4410");
  EXPECT_EQ(Instances(kFeaturesFactory), features0 + 1);
  EXPECT_EQ(Instances(kAccountingFactory), accounting0 + 1);

  Driven accounting(loaded.plugins[0].get()), features(loaded.plugins[1].get());
  for (const Driven* d : {&accounting, &features})
    ASSERT_TRUE(d->session && d->feature && d->picture) << d->plugin->bundle().identifier();

  toolkit::Window* window =
      toolkit::CreateNewWindow("Print", "Print", toolkit::WindowClass::kDocument, {0, 0, 800, 600});
  toolkit::View *print = nullptr, *paneA = nullptr, *paneB = nullptr;
  ASSERT_EQ(toolkit::CreateView(window, nullptr, toolkit::ViewKind::kPushButton, {700, 560, 80, 20},
                                &print),
            noErr);
  window->setDefaultButton(print);
  ASSERT_EQ(toolkit::CreateUserPaneControl(window, {0, 0, 560, 520}, &paneA), noErr);
  ASSERT_EQ(toolkit::CreateUserPaneControl(window, {0, 0, 560, 520}, &paneB), noErr);
  // Two separate sessions let a pointer comparison tell whose session a bundle holds. Both name
  // the same printer, so a difference in installed options must come from the bundles and not from
  // the printer file.
  print::Session featuresSession, accountingSession;
  featuresSession.setCurrentPrinter({"md4410", kFullPrinter});
  accountingSession.setCurrentPrinter({"md4410", kFullPrinter});

  // The features bundle starts first on purpose. If the two shared one current session, the
  // accounting bundle's start would replace it and the first check below would find
  // accountingSession.
  features.Start(paneA, &featuresSession);
  accounting.Start(paneB, &accountingSession);
  EXPECT_EQ(features.session(), &featuresSession);
  EXPECT_EQ(accounting.session(), &accountingSession);
  // The features bundle loaded the printer's options; the accounting bundle loads none.
  EXPECT_EQ(features.feature("FaxKey"), 1);
  EXPECT_EQ(accounting.feature("FaxKey"), 0);
  // Each image manager indexes its own bundle's pictures; the accounting bundle's made
  // later did not empty the features bundle's.
  EXPECT_TRUE(features.picture("JobType_SecurePrint.gif"));
  // Both directions are needed: with a single merged index, the two checks for a bundle's own
  // picture would pass just the same.
  EXPECT_FALSE(features.picture("Accounting-On.gif"));
  EXPECT_TRUE(accounting.picture("Accounting-On.gif"));
  EXPECT_FALSE(accounting.picture("JobType_SecurePrint.gif"));

  // Ending one bundle's extension leaves the other's state alone.
  ASSERT_EQ(accounting.ops().Terminate(accounting.context, noErr), noErr);
  // Ending the extension clears its session, while the bundle itself is still loaded, so its probe
  // can still be called.
  EXPECT_EQ(accounting.session(), nullptr);
  EXPECT_EQ(features.session(), &featuresSession);
  EXPECT_EQ(features.feature("FaxKey"), 1);
  EXPECT_TRUE(features.picture("JobType_SecurePrint.gif"));
  // Releases the accounting plug-in, after which the accounting probes must not be used. The
  // features plug-in moves to index 0 of the vector, but the object itself stays where it is, so
  // the pointer held by features remains valid.
  loaded.plugins.erase(loaded.plugins.begin());
  EXPECT_EQ(Instances(kAccountingFactory), accounting0);
  EXPECT_EQ(Instances(kFeaturesFactory), features0 + 1);

  ASSERT_EQ(features.ops().Terminate(features.context, noErr), noErr);
  // Asked before the vector is cleared, because the probe's code belongs to the bundle that
  // clearing releases.
  EXPECT_EQ(features.session(), nullptr);
  loaded.plugins.clear();
  EXPECT_EQ(Instances(kFeaturesFactory), features0);
  // The window goes last because the panes handed to both extensions belong to it.
  toolkit::DisposeWindow(window);
}

// Its own copies of the shared code are local to the shipped bundle: none of them can
// resolve a symbol of another bundle, nor be found by name.
TEST(Isolation, TheShippedAccountingBundleExportsOnlyItsFactory) {
  const std::string path =
      std::string(OMBREL_PLUGIN_DIR) + "/accounting.plugin/Contents/Linux/accounting.so";
  // RTLD_NOW resolves the function references while loading, so one left undefined makes dlopen
  // fail here and not at a later call. RTLD_LOCAL keeps the bundle's symbols from serving
  // libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  // Finding the factory first shows that lookup through this handle works, which gives the null
  // results below their meaning.
  EXPECT_NE(dlsym(handle, "AccountingPluginFactory"), nullptr);
  // The names starting with _Z are C++ linker names, which include the parameter types. If one of
  // these functions is renamed or takes other parameters, its entry must follow, or the lookup
  // would return null whatever the bundle exports.
  for (const char* name :
       {"OmbrelPDEPluginFactory", "_Z22GetCurrentPrintSessionv", "_Z19getInstalledFeaturePKc",
        "_Z14QueryInterfacePvN2cf11CFUUIDBytesEPS_", "_Z19ExtensionOperationsv"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dlsym(handle, name), nullptr);
  }
  dlclose(handle);
}

TEST(Isolation, PdehostListsBothBundles) {
  TempDir dir;
  const testing_support::CommandOutput o = testing_support::RunCommand(
      dir, std::string(PDEHOST) + " --plugins " + OMBREL_PLUGIN_DIR + " --list");
  EXPECT_EQ(o.status, 0) << o.err;
  // The whole output is compared, so the order of the bundles, the tabs and the absence of further
  // lines all count. Another bundle in the plug-in directory needs its line here.
  EXPECT_EQ(o.out,
            "com.ombrel.print.pde.accounting.md4410\tfactory 88BBFF38-6619-4D6F-801C-1637AD46D79F"
            "\tAPI 1.0 (base 1.0)\n"
            "com.ombrel.print.pde.ombrelfeatures.md4410\tfactory "
            "DAD0502B-63A0-40BA-9F93-42429052BD3D\tAPI 1.0 (base 1.0)\n");
}

TEST(Isolation, EachBundleRunsAlone) {
  for (const char* name : {"accounting", "ombrelfeatures"}) {
    SCOPED_TRACE(name);
    std::string error;
    // The plug-in lives for one pass of the loop, so the accounting bundle is released before the
    // features bundle is loaded.
    auto plugin = host::LoadPlugIn(std::string(OMBREL_PLUGIN_DIR) + "/" + name + ".plugin", &error);
    ASSERT_TRUE(plugin) << error;
    print::Session session;
    session.setCurrentPrinter({"md4410", kFullPrinter});
    std::vector<std::string> log;
    EXPECT_EQ(host::RunCallSequence({plugin.get()}, session, &log), noErr);
    const print::Ticket* settings = session.ticket(print::kPMPrintSettingsTicketName);
    // One comparison covers both passes: the entry must be present after the accounting bundle ran
    // and absent after the features bundle ran.
    EXPECT_EQ(settings->containsItem("com.ombrel.Act.On"), std::string(name) == "accounting");
  }
}

TEST(Isolation, ADamagedAccountingBundleDoesNotStopTheFeaturesBundle) {
  TempDir dir;
  // A link is enough for the features bundle, which is only read. The accounting bundle is truly
  // copied, since shortening a file through a link would cut the shipped one.
  std::filesystem::create_directory_symlink(
      std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", dir / "ombrelfeatures.plugin");
  std::filesystem::copy(std::string(OMBREL_PLUGIN_DIR) + "/accounting.plugin",
                        dir / "accounting.plugin", std::filesystem::copy_options::recursive);
  // The executable cut short, as a broken copy leaves it.
  const std::string so = dir / "accounting.plugin/Contents/Linux/accounting.so";
  // 512 bytes still hold the ELF header, so the file begins like a shared object but lacks nearly
  // all of its contents.
  std::filesystem::resize_file(so, 512);

  host::LoadResult loaded = host::LoadPlugIns(dir.path());
  ASSERT_EQ(loaded.plugins.size(), 1u);
  EXPECT_EQ(loaded.plugins[0]->bundle().identifier(), "com.ombrel.print.pde.ombrelfeatures.md4410");
  ASSERT_EQ(loaded.errors.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // message begins with the bundle's name.
  EXPECT_EQ(loaded.errors[0].rfind("accounting.plugin: ", 0), 0u) << loaded.errors[0];

  // pdehost says so and still drives the features bundle when asked for it alone.
  const testing_support::CommandOutput o = testing_support::RunCommand(
      dir, std::string(PDEHOST) + " --plugins " + dir.path() + " --ppd " + kFullPrinter +
               " --bundle com.ombrel.print.pde.ombrelfeatures.md4410 --out " + (dir / "t.plist"));
  // The exit status stays 0 although the damaged bundle is reported on standard error, because the
  // bundle asked for did run.
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("pdehost: accounting.plugin: "), std::string::npos) << o.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "t.plist"));
}

}  // namespace
