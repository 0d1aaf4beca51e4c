// The Advanced panel: booklet image order, banner sheet, request offset and bypass feed
// edge, and the button that opens the About dialog. The fourth of the shell's built-in
// panels, reached through its entry point.
#pragma once

#include <cups/ppd.h>

#include <cstdint>

#include "platform/cf/bundle.h"
#include "platform/print/pde.h"
#include "platform/toolkit/view.h"
#include "shell/panel_shell.h"
#include "shell/plugin_frame.h"

// The panel's layout, its template window and the signature of its views.
inline constexpr char kAdvancedLayout[] = "AdvancedPanel";
inline constexpr char kAdvancedWindow[] = "Advanced";
inline constexpr OSType kAdvancedSignature = FourCC("Oadv");

// The sections, stacked in this order, and their views.
inline constexpr std::int32_t kBookletOrderGroupID = 100;
inline constexpr std::int32_t kBannerGroupID = 200;
inline constexpr std::int32_t kRequestOffsetGroupID = 300;
inline constexpr std::int32_t kFeedEdgeGroupID = 400;
inline constexpr std::int32_t kAboutGroupID = 500;
inline constexpr std::int32_t kBookletOrderLabelID = 101;
inline constexpr std::int32_t kBookletOrderPopupID = 102;
inline constexpr std::int32_t kBannerLabelID = 201;
inline constexpr std::int32_t kBannerPopupID = 202;
inline constexpr std::int32_t kRequestOffsetLabelID = 301;
inline constexpr std::int32_t kRequestOffsetPopupID = 302;
inline constexpr std::int32_t kFeedEdgeLabelID = 401;
inline constexpr std::int32_t kFeedEdgePopupID = 402;
inline constexpr std::int32_t kAboutButtonID = 501;

// The ticket entry of the booklet image order (an index-type number) and its client.
inline constexpr char kAdvancedBookletOrderKey[] = "com.ombrel.print.AdvancedBookletLayoutOrderStr";
inline constexpr char kAdvancedClient[] = "com.ombrel.printingmanager";

// The panel's state, from its Prologue to its Terminate. The controls are null until
// the first Open builds them (or when the layout lacks them).
struct AdvancedContext {
  std::uint8_t opened = 0;
  const cf::Bundle* bundle = nullptr;  // not owned
  cf::Ref<const cf::String> title;
  toolkit::View* pane = nullptr;
  toolkit::View* bookletOrderLabel = nullptr;
  toolkit::View* bookletOrderPopup = nullptr;
  toolkit::View* bannerLabel = nullptr;
  toolkit::View* bannerPopup = nullptr;
  toolkit::View* requestOffsetLabel = nullptr;
  toolkit::View* requestOffsetPopup = nullptr;
  toolkit::View* feedEdgeLabel = nullptr;
  toolkit::View* feedEdgePopup = nullptr;
  toolkit::View* aboutButton = nullptr;
  std::int32_t bookletOrder = 0;   // BookletLayoutOrderMap
  std::int32_t bannerSheet = 0;    // BannerPageMap
  std::int32_t requestOffset = 0;  // RequestOffsetMap
  std::int32_t feedEdge = 0;       // FeedEdgeMap
  ppd_file_t* ppd = nullptr;       // borrowed, the current PPD
  toolkit::EventHandlerRef eventHandler = 0;
};

// The panel's entry point: *holder receives a new holder of the panel's table (see
// MakePanelInterface).
OMBREL_EXPORT OSStatus GetAdvancedPanelInterface(PanelInterface*** holder);
