// The features bundle's entry layer, loaded with dlopen as a print dialog loads it.
#include <gtest/gtest.h>

#include "host/plugin_loader.h"
#include "platform/cf/plugin.h"
#include "shell/plugin_frame.h"

namespace {

// Each test opens the bundle through cf::Bundle and reaches the code by its exported factory name,
// so a lost export fails in SetUp. The ASSERTs stop there, because a test body would otherwise
// call through a null pointer.
class BundleFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    bundle_ = cf::Bundle::Create(std::string(OMBREL_PLUGIN_DIR) + "/ombrelfeatures.plugin", &error);
    ASSERT_TRUE(bundle_) << error;
    factory_ = reinterpret_cast<print::PlugInFactoryFunction>(
        bundle_->functionPointerForName("OmbrelPDEPluginFactory"));
    ASSERT_TRUE(factory_);
    factoryID_ = cf::UUID::CreateFromString(kOmbrelPDEFactoryID);
    type_ = cf::UUID::CreateFromString(print::kPMPDEPlugInTypeID);
    // Taken before a test makes any instance, so Count() gives the test's own instances even if
    // the factory already had some registered.
    baseline_ = cf::PlugInInstanceCountForFactory(factoryID_.get());
  }

  // An instance begins with a pointer to its function table, so the instance pointer is read as a
  // pointer to a table pointer.
  static print::IUnknownVTbl* Table(void* instance) {
    return *static_cast<print::IUnknownVTbl**>(instance);
  }
  static cf::CFUUIDBytes Bytes(const char* text) {
    return cf::UUID::CreateFromString(text)->bytes();
  }
  cf::CFIndex Count() const {
    return cf::PlugInInstanceCountForFactory(factoryID_.get()) - baseline_;
  }

  cf::Ref<cf::Bundle> bundle_;
  print::PlugInFactoryFunction factory_ = nullptr;
  cf::Ref<cf::UUID> factoryID_, type_;
  cf::CFIndex baseline_ = 0;
};

TEST_F(BundleFrame, AnyOtherTypeGivesNullAndRegistersNothing) {
  // IUnknown is an interface an instance answers for, not a type the factory makes, so asking the
  // factory for it must fail just as a null type does.
  auto unknown = cf::UUID::CreateFromBytes(print::kIUnknownUUIDBytes);
  EXPECT_EQ(factory_(nullptr, unknown.get()), nullptr);
  EXPECT_EQ(factory_(nullptr, nullptr), nullptr);
  EXPECT_EQ(Count(), 0);
}

TEST_F(BundleFrame, InterfacesCountingAndTeardown) {
  void* instance = factory_(nullptr, type_.get());
  ASSERT_TRUE(instance);
  EXPECT_EQ(Count(), 1);
  print::IUnknownVTbl* unknown = Table(instance);
  EXPECT_EQ(unknown->reserved, nullptr);

  // IUnknown: the same instance, one reference more.
  void* same = nullptr;
  EXPECT_EQ(unknown->QueryInterface(instance, print::kIUnknownUUIDBytes, &same), print::S_OK);
  EXPECT_EQ(same, instance);
  // The query raised the count from 1 to 2. Release answers the count that is left, so 1 proves
  // the query added exactly one.
  EXPECT_EQ(unknown->Release(instance), 1u);

  // Anything else: null and "not offered".
  void* none = instance;
  EXPECT_EQ(unknown->QueryInterface(instance, Bytes("00000000-1111-2222-3333-444444444444"), &none),
            static_cast<print::HRESULT>(0x80000004));
  EXPECT_EQ(none, nullptr);

  // Two extension interfaces are separate objects, each with count 1.
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(unknown->QueryInterface(instance, Bytes(print::kPMPDEInterfaceID), &a), print::S_OK);
  ASSERT_EQ(unknown->QueryInterface(instance, Bytes(print::kPMPDEInterfaceID), &b), print::S_OK);
  auto* first = static_cast<print::PlugInIntf*>(a);
  auto* second = static_cast<print::PlugInIntf*>(b);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  // Each interface also has its own function table, so freeing one leaves the other's calls
  // working.
  EXPECT_NE(first->vtable, second->vtable);
  EXPECT_EQ(first->refCount, 1);

  print::PMPlugInAPIVersion version{};
  EXPECT_EQ(first->vtable->GetAPIVersion(first, &version), noErr);
  EXPECT_EQ(version.buildVersionMajor, 1);
  EXPECT_EQ(version.buildVersionMinor, 0);
  EXPECT_EQ(version.baseVersionMajor, 1);
  EXPECT_EQ(version.baseVersionMinor, 0);

  // Release with count 2 keeps the interface alive and still clears the caller's pointer.
  EXPECT_EQ(first->vtable->Retain(first), noErr);
  // Release nulls the pointer whose address it gets. The copy takes that, and first stays usable
  // for looking at the object.
  print::PlugInIntf* caller = first;
  EXPECT_EQ(first->vtable->Release(&caller), noErr);
  EXPECT_EQ(caller, nullptr);
  EXPECT_EQ(first->refCount, 1);
  caller = first;
  // The count goes from 1 to 0 here, so first is dangling from now on; second has its own count
  // and is still valid.
  EXPECT_EQ(first->vtable->Release(&caller), noErr);
  caller = second;
  EXPECT_EQ(second->vtable->Release(&caller), noErr);  // count 0: freed (ASan checks the rest)
  EXPECT_EQ(caller, nullptr);

  // Answers 2, so the instance's count was still 1: making and releasing the extension interfaces
  // did not change it.
  EXPECT_EQ(unknown->AddRef(instance), 2u);
  EXPECT_EQ(unknown->Release(instance), 1u);
  EXPECT_EQ(Count(), 1);
  // This frees the instance, and neither instance nor unknown may be used after it.
  EXPECT_EQ(unknown->Release(instance), 0u);
  EXPECT_EQ(Count(), 0) << "the last release unregisters the instance";
}

TEST(FrameFunctions, NullAndExhaustedCounts) {
  EXPECT_EQ(IUnknownAddRef(nullptr), 0u);
  EXPECT_EQ(IUnknownRelease(nullptr), 0u);
  // The instance is on the stack, so a Release that went on to free it would crash.
  FactoryInstance zero{};  // a count already 0 is left alone and nothing is freed
  zero.interface = &zero.table;
  EXPECT_EQ(IUnknownRelease(&zero), 0u);
  EXPECT_EQ(zero.refCount, 0);
  EXPECT_EQ(Retain(nullptr), noErr);
  EXPECT_EQ(Release(nullptr), noErr);
  print::PlugInIntf* none = nullptr;
  EXPECT_EQ(Release(&none), noErr);
}

// The current session is state shared by the whole process. Initialize sets it, Sync leaves it
// alone and Terminate clears it, so a test that skipped Terminate would break the first check
// here.
TEST(FrameFunctions, CurrentPrintSessionLivesFromInitializeToTerminate) {
  EXPECT_EQ(GetCurrentPrintSession(), nullptr);
  print::Session session;
  EXPECT_EQ(OmbrelPDEInitialize(nullptr, nullptr, nullptr, nullptr, &session), noErr);
  EXPECT_EQ(GetCurrentPrintSession(), &session);
  EXPECT_EQ(OmbrelPDESync(nullptr, &session, 1), noErr);
  EXPECT_EQ(GetCurrentPrintSession(), &session);
  EXPECT_EQ(OmbrelPDETerminate(nullptr, noErr), noErr);
  EXPECT_EQ(GetCurrentPrintSession(), nullptr);
}

}  // namespace
