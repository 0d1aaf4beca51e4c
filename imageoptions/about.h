// The About dialog of the features bundle: its name, version and notices, a picture of
// the printer as its installed options make it, and the link to the maker's web site.
#pragma once

#include <cstdint>

#include "platform/cf/bundle.h"
#include "platform/toolkit/mouse.h"
#include "platform/toolkit/view.h"

// The dialog's layout, window and the signature of its views.
inline constexpr char kAboutLayout[] = "AboutPanel";
inline constexpr char kAboutWindow[] = "About";
inline constexpr OSType kAboutSignature = FourCC("Oabt");
inline constexpr std::int32_t kAboutCloseButtonID = 1;
inline constexpr std::int32_t kAboutNameID = 501;
inline constexpr std::int32_t kAboutVersionID = 502;
inline constexpr std::int32_t kAboutCopyrightID = 503;
inline constexpr std::int32_t kAboutTrademarkID = 504;
inline constexpr std::int32_t kAboutMakerLogoID = 505;
inline constexpr std::int32_t kAboutDevicePictureID = 506;
inline constexpr std::int32_t kAboutSuiteLogoID = 507;
inline constexpr std::int32_t kAboutRightsID = 508;
// The command the maker's logo sends.
inline constexpr FourCharCode kAboutMakerLinkCommand = FourCC("OsLB");
// The property a clickable picture keeps its file name under (UTF-16 code units).
inline constexpr OSType kAboutPictureCreator = FourCC("OPDE");
inline constexpr OSType kAboutPictureTag = FourCC("OcIF");
// The Info.plist key of the maker's web address.
inline constexpr char kMakerURLInfoKey[] = "OmbrelMakerURL";

// The About dialog's state while it runs.
struct AboutContext {
  const cf::Bundle* bundle = nullptr;  // not owned
  toolkit::Window* window = nullptr;
  toolkit::View* devicePicture = nullptr;
  toolkit::View* suiteLogo = nullptr;
  cf::Ref<cf::String> deviceFilename;
  toolkit::MouseTrackingRef logoRegion = 0;  // over the maker's logo; 0 for none
};

// Makes view a clickable picture: shown, drawing the picture its ('OPDE', 'OcIF')
// property names (erasing first), taking hits anywhere in its bounds, and showing the
// pointing hand while the pointer is over it. paramErr for a null view, else the handler
// installation's result.
[[nodiscard]] OSStatus InitializeAboutView(toolkit::View* view);

// Shows the About dialog and returns when the user closes it: its close box, Escape
// released or Close. The maker's logo opens the web address of the bundle's Info.plist
// (kMakerURLInfoKey) with the platform's URL opener and keeps the dialog open. A
// missing layout shows nothing. A null bundle does nothing.
void RunModalAboutDialog(const cf::Bundle* bundle);
