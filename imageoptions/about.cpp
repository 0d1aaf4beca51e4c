/*
 * Fills and runs a modal About window, then tears it down before returning to the caller. One
 * AboutContext on the stack of RunModalAboutDialog is shared by the window's handler and the draw
 * handler of the two product pictures, so the window must be disposed of before that function
 * returns. The maker's logo works without the context: its handler finds the picture's name in a
 * property of the view. Close events, Escape and the OK command reach the window's handler, which
 * only ends the modal loop; the cleanup follows once the loop has returned.
 */
#include "imageoptions/about.h"

#include <string>
#include <vector>

#include "controls/image_import.h"
#include "platform/cf/format.h"
#include "platform/system/open_url.h"
#include "platform/toolkit/modal.h"
#include "shell/view_utilities.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"

namespace {

constexpr char kMakerLogo[] = "Ombrel_Corporate_Logo.gif";
constexpr char kSuiteLogo[] = "Ombrel_Lumwick_Logo.gif";

toolkit::View* Find(toolkit::Window* window, std::int32_t id) {
  return FindViewInWindow(window, {kAboutSignature, id});
}

// A string of the Info.plist, or empty.
std::string InfoString(const cf::Bundle* bundle, const char* key) {
  // A missing key gives a null pointer and a value of another type fails the cast, so both end as
  // an empty string.
  const auto* value = dynamic_cast<const cf::String*>(bundle->infoValue(key));
  return value ? value->str() : std::string();
}

// A text of the bundle's localised information, else of its Info.plist; empty for none.
std::string LocalizedInfoString(const cf::Bundle* bundle, const char* key) {
  // A result equal to the key counts as no translation. When "NSHumanReadableCopyright" comes back
  // as that same word, the Info.plist value is used instead of showing the key to the user.
  const cf::Ref<cf::String> text = bundle->copyLocalizedString(key, "", "InfoPlist");
  if (text && text->str() != key) return text->str();
  return InfoString(bundle, key);
}

// Needs no user data: the view's own property says what to draw, so the handler does not depend on
// a dialog's state.
OSStatus AboutViewEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void*) {
  if (!event) return toolkit::eventNotHandledErr;
  // The move is answered as handled here because the window's handler sets the arrow for the moves
  // it receives, which would undo the hand over the logo.
  if (event->eventClass == toolkit::kEventClassMouse && event->kind == toolkit::kEventMouseMoved) {
    toolkit::SetThemeCursor(toolkit::ThemeCursor::kPointingHand);
    return noErr;
  }
  if (!event->control || !event->context) return toolkit::eventNotHandledErr;
  std::vector<std::uint8_t> bytes;
  if (event->control->getProperty(kAboutPictureCreator, kAboutPictureTag, &bytes) != noErr)
    return toolkit::eventNotHandledErr;
  // The property holds one byte per character and no terminating zero; the string supplies the
  // zero that c_str() needs.
  const std::string name(bytes.begin(), bytes.end());
  return DrawImage(name.c_str(), event->control, false, event->context);
}

// Views 506 and 507 are drawn together: the printer (over what is there) and the suite's
// logo (on an erased background).
OSStatus DevicePicturesDrawHandler(toolkit::EventHandlerCallRef, toolkit::Event* event,
                                   void* userData) {
  // Installed on both views, so a draw event of either paints both into that event's context. The
  // drawing results are dropped: a picture that fails does not stop the other.
  auto* context = static_cast<AboutContext*>(userData);
  if (!context || !event || !event->context) return toolkit::eventNotHandledErr;
  if (context->devicePicture && context->deviceFilename)
    (void)DrawImage(context->deviceFilename->str().c_str(), context->devicePicture, true,
                    event->context);
  if (context->suiteLogo) (void)DrawImage(kSuiteLogo, context->suiteLogo, false, event->context);
  return noErr;
}

void OpenMakerSite(AboutContext* context) {
  const std::string url = InfoString(context->bundle, kMakerURLInfoKey);
  // The opener refuses what it cannot pass on safely; the dialog stays either way.
  if (!url.empty()) (void)sys::OpenURL(url);
  context->window->show();
}

OSStatus AboutEventHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void* userData) {
  auto* context = static_cast<AboutContext*>(userData);
  if (!context || !event) return toolkit::eventNotHandledErr;
  const bool quit =
      (event->eventClass == toolkit::kEventClassWindow &&
       event->kind == toolkit::kEventWindowClose) ||
      (event->eventClass == toolkit::kEventClassKeyboard &&
       event->kind == toolkit::kEventRawKeyUp && event->character == toolkit::kEscapeCharCode) ||
      (event->eventClass == toolkit::kEventClassCommand && event->command == toolkit::kHICommandOK);
  // Ending the loop leaves the window and the context in place while this handler is still
  // running; RunModalAboutDialog disposes of the window afterwards.
  if (quit) {
    (void)toolkit::QuitAppModalLoopForWindow(context->window);
    return noErr;
  }
  if (event->eventClass == toolkit::kEventClassMouse) {
    // Off the logo, the pointer is the arrow again.
    if (event->kind == toolkit::kEventMouseMoved || event->kind == toolkit::kEventMouseExited)
      toolkit::SetThemeCursor(toolkit::ThemeCursor::kArrow);
    else if (event->kind == toolkit::kEventMouseEntered)
      toolkit::SetThemeCursor(toolkit::ThemeCursor::kPointingHand);
    return noErr;
  }
  if (event->eventClass == toolkit::kEventClassCommand &&
      event->command == kAboutMakerLinkCommand) {
    OpenMakerSite(context);
    return noErr;
  }
  return toolkit::eventNotHandledErr;
}

// Runs before the window's handler is installed and before RunModalAboutDialog shows the window.
// It also stores the two picture views and the tracking region that the handlers and the cleanup
// use later.
void FillViews(AboutContext* context) {
  const cf::Bundle* bundle = context->bundle;
  toolkit::Window* window = context->window;
  SetLocalizedWindowTitle(bundle, "About", window);
  if (toolkit::View* name = Find(window, kAboutNameID)) {
    // The text goes in before the resize, since the best size depends on it; the top left corner
    // is kept.
    name->setText(InfoString(bundle, "CFBundleName"));
    (void)SetControlBestRect(name, kBestRectKeepLeft | kBestRectKeepTop, nullptr, nullptr);
  }
  const std::string shortVersion = InfoString(bundle, "CFBundleShortVersionString");
  const std::string version = InfoString(bundle, "CFBundleVersion");
  toolkit::View* versionLine = Find(window, kAboutVersionID);
  if (versionLine) {
    // Both numbers are needed, or the line is cleared rather than shown with a gap. With the label
    // "Version", short version "3.1" and version "310" it reads "Version 3.1 (310)".
    if (!shortVersion.empty() && !version.empty())
      versionLine->setText(cf::FormatString(
          "%@ %@ (%@)", {cf::String::Create(LocalizedText(bundle, "Version Label")),
                         cf::String::Create(shortVersion), cf::String::Create(version)}));
    else
      versionLine->setText("");
  }
  if (toolkit::View* rights = Find(window, kAboutCopyrightID))
    rights->setText(LocalizedInfoString(bundle, "NSHumanReadableCopyright"));
  SetLocalizedStaticText(bundle, "Registered Trademark Notice", Find(window, kAboutTrademarkID));
  SetLocalizedStaticText(bundle, "All Rights Reserved Notice", Find(window, kAboutRightsID));
  if (toolkit::View* close = Find(window, kAboutCloseButtonID)) {
    SetLocalizedControlTitle(bundle, "Close", close);
    (void)SetControlBestRect(close, kBestRectKeepRight | kBestRectKeepBottom, nullptr, nullptr);
  }
  if (toolkit::View* logo = Find(window, kAboutMakerLogoID)) {
    // The view's size leaves out the terminating zero, so 25 bytes are stored, which is the form
    // AboutViewEventHandler reads back. The property is set before InitializeAboutView shows the
    // view, so that its first draw finds a name.
    const std::string_view name = kMakerLogo;
    logo->setProperty(kAboutPictureCreator, kAboutPictureTag,
                      std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    (void)InitializeAboutView(logo);
    (void)toolkit::CreateMouseTrackingRegion(window, logo->bounds(), &context->logoRegion);
  }
  // Either may be null when the layout lacks the view; the loop below and the draw handler both
  // test for that.
  context->devicePicture = Find(window, kAboutDevicePictureID);
  context->suiteLogo = Find(window, kAboutSuiteLogoID);
  for (toolkit::View* view : {context->devicePicture, context->suiteLogo})
    if (view)
      (void)toolkit::InstallEventHandler(
          view, DevicePicturesDrawHandler,
          {{toolkit::kEventClassControl, toolkit::kEventControlDraw}}, context, nullptr);
}

}  // namespace

OSStatus InitializeAboutView(toolkit::View* view) {
  if (!view) return paramErr;
  view->show();
  return toolkit::InstallEventHandler(view, AboutViewEventHandler,
                                      {{toolkit::kEventClassControl, toolkit::kEventControlDraw},
                                       {toolkit::kEventClassMouse, toolkit::kEventMouseMoved}},
                                      nullptr, nullptr);
}

void RunModalAboutDialog(const cf::Bundle* bundle) {
  if (!bundle) return;
  // Both handlers hold a pointer to this local. It stays valid because the modal loop blocks here
  // and the window is gone before the function returns.
  AboutContext context;
  context.bundle = bundle;
  context.deviceFilename = CopyDeviceMimicFilename();
  if (LoadWindowFromLayout(bundle, kAboutLayout, kAboutWindow, &context.window) != noErr) return;
  FillViews(&context);
  (void)toolkit::InstallEventHandler(context.window, AboutEventHandler,
                                     {{toolkit::kEventClassWindow, toolkit::kEventWindowClose},
                                      {toolkit::kEventClassKeyboard, toolkit::kEventRawKeyUp},
                                      {toolkit::kEventClassCommand, toolkit::kEventCommandProcess},
                                      {toolkit::kEventClassMouse, toolkit::kEventMouseMoved},
                                      {toolkit::kEventClassMouse, toolkit::kEventMouseEntered},
                                      {toolkit::kEventClassMouse, toolkit::kEventMouseExited}},
                                     &context, nullptr);
  context.window->show();
  (void)toolkit::RunAppModalLoopForWindow(context.window);
  // The region is 0 when the layout has no logo, and there is then nothing to release.
  if (context.logoRegion) (void)toolkit::ReleaseMouseTrackingRegion(context.logoRegion);
  context.deviceFilename.reset();
  toolkit::DisposeWindow(context.window);
  // Escape can close the dialog while the pointer is over the logo, which would otherwise leave
  // the pointing hand behind.
  toolkit::SetThemeCursor(toolkit::ThemeCursor::kArrow);
}
