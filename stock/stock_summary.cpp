/*
 * Describes a stock in two independent ways, as text and as a stack of pictures. For the text,
 * GenerateStockSummary collects parts in a fixed order, taking words from the bundle's strings,
 * the current printer's PPD or the stock's own custom fields, and joins them; ShowStockSummary
 * puts the result in a control with a fallback for an empty one. StockPictureNames uses no bundle
 * or printer, only the stock's type, colour and punching. The stock is read and never changed.
 */
#include "stock/stock_summary.h"

#include <optional>

#include "controls/text_view.h"
#include "platform/cf/format.h"
#include "vocabulary/installed_options.h"
#include "vocabulary/localization.h"
#include "vocabulary/ppd_bridge.h"
#include "vocabulary/setting_maps.h"

namespace {

constexpr char kPostPrintInserterKey[] = "PostPrintInserterKey";

// The key's text, or nothing when the strings table lacks it.
std::optional<std::string> Localized(const cf::Bundle* bundle, const char* key) {
  // LocalizedText reports a missing key by returning the marker kStringNotFound, which must not
  // reach the user as a summary part.
  std::string text = LocalizedText(bundle, key);
  if (text == kStringNotFound) return std::nullopt;
  return text;
}

// The current printer's text for the choice that carries value, or nothing.
std::optional<std::string> ChoiceText(const char* keyword, std::int32_t value) {
  // The ticket value is first mapped to a choice keyword, then to the text the current PPD gives
  // that choice. With no choice the PPD is not asked for, and a failure at any step gives nothing,
  // so callers simply drop the part.
  const char* choice = PPDChoiceForTicketValue(keyword, value);
  ppd_file_t* ppd = choice ? PPDGetCurrent() : nullptr;
  if (!ppd) return std::nullopt;
  cf::Ref<cf::String> text = PPDCopyChoiceText(ppd, keyword, choice);
  if (!text) return std::nullopt;
  return text->str();
}

// Null reads as empty text, so callers can test or join the result without a null check.
std::string Str(const cf::String* s) {
  return s ? s->str() : std::string();
}

// These contexts add the size to the summary and fall back to the job's setting when there is
// nothing to say.
bool IsSpecialPage(JobContext context) {
  return context == kJobContextCover || context == kJobContextInsert ||
         context == kJobContextException;
}

// The type's words, or nothing.
std::optional<std::string> TypeText(const cf::Bundle* bundle, const Stock& stock) {
  const std::int32_t type = stock.type();
  const std::int32_t modulus = stock.modulus();
  // A set count of a repeating set goes in brackets after the name.
  auto withModulus = [&](std::optional<std::string> name, bool show) -> std::optional<std::string> {
    // Without a name the count is dropped too, so a bare "(5)" never appears.
    if (!name) return std::nullopt;
    if (!show) return name;
    return cf::FormatString("%@ (%d)", {std::string_view(*name), modulus});
  };
  switch (type) {
    case kOrderedStockType:
      return withModulus(Str(stock.customType()), modulus != kUnsetValue);
    case kPreCutTabStockType:
      return withModulus(Localized(bundle, "StockTypePrecutTab"), modulus != kUnsetValue);
    case 24:  // tab stock
    case 33:  // heavy tab stock
      // Here a count must also be above 0: a choice text "Tabs" with modulus 5 gives "Tabs (5)",
      // with modulus 0 just "Tabs". The ordered and precut cases test only for kUnsetValue.
      return withModulus(ChoiceText("MediaType", type), modulus != kUnsetValue && modulus > 0);
    case kCustomStockType:
      return Str(stock.customType());
    default:
      return ChoiceText("MediaType", type);
  }
}

}  // namespace

cf::Ref<cf::String> GenerateStockSummary(const cf::Bundle* bundle, JobContext context,
                                         const Stock& stock, std::string_view separator) {
  std::vector<std::string> parts;
  auto add = [&parts](const char* prefix, const std::optional<std::string>& text) {
    if (text) parts.push_back(prefix + *text);
  };
  // An unset source means the stock is described by its attributes; a set one names a tray, and
  // then the attributes are ignored.
  if (stock.source() == kUnsetValue) {
    const std::string name = Str(stock.customName());
    if (!name.empty()) {
      const auto label = Localized(bundle, "StockName");
      const auto colon = Localized(bundle, ":");
      if (label && colon) parts.push_back(cf::FormatString("%@%@%@", {*label, *colon, name}));
    }
    // A stock flagged as name only stops here, even when its name was empty and no part was added.
    if (!stock.customNameOnly()) {
      if (IsSpecialPage(context) && stock.size() != kUnsetValue)
        add("- ", ChoiceText("PageSize", stock.size()));
      // For the job an unset colour is still looked up, and shows if the PPD has a choice for it;
      // for other contexts it is left out. The type below follows the same rule.
      if (stock.color() != kUnsetValue || context == kJobContextJob) {
        if (stock.color() == kCustomStockColor) {
          const auto label = Localized(bundle, "StockColor");
          const auto colon = Localized(bundle, ":");
          if (label && colon)
            parts.push_back(cf::FormatString("%@%@%@", {*label, *colon, Str(stock.customColor())}));
        } else {
          add("- ", ChoiceText("MediaColor", stock.color()));
        }
      }
      if (stock.type() != kUnsetValue || context == kJobContextJob)
        add("- ", TypeText(bundle, stock));
    }
  } else if (stock.source() == kStockSourcePostPrintInserter) {
    // The plug-in lookup is made only with a bundle; without one the inserter adds no part.
    cf::Ref<cf::String> name =
        bundle ? CopyLocalizedStringForInstalledFeatureFromPlugin(kPostPrintInserterKey, bundle)
               : nullptr;
    if (name && name->str() != kStringNotFound) parts.push_back("- " + name->str());
  }
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The separator goes only between parts, so one part stands alone and no parts give an empty
    // string.
    if (i) joined += separator;
    joined += parts[i];
  }
  return cf::String::Create(joined);
}

OSStatus ShowStockSummary(const cf::Bundle* bundle, toolkit::View* control, const Stock* stock,
                          JobContext context) {
  if (!bundle || !control) return paramErr;
  std::string text;
  // A null stock skips the fallback text as well, which is how the control ends up empty.
  if (stock) {
    cf::Ref<cf::String> summary = GenerateStockSummary(bundle, context, *stock, "\n");
    if (summary) text = summary->str();
    if (text.empty())
      text = LocalizedText(bundle, IsSpecialPage(context) ? "UseJobSetting" : "PrinterDefault");
  }
  // A control that carries these vars is updated as a summary text view; any other view takes the
  // text directly and is then redrawn.
  if (YASTControlGetVars(control)) {
    cf::Ref<cf::String> shown = cf::String::Create(text);
    if (shown) (void)UpdateSummaryTextView(control, shown.get());
  } else {
    control->setText(text);
    control->redraw();
  }
  return noErr;
}

std::vector<std::string> StockPictureNames(const Stock& stock) {
  const std::int32_t type = stock.type();
  const std::int32_t color = stock.color();
  // Types and colours not listed below, unset ones included, keep the plain white sheet. A new
  // type may need a case both here and in the overlay switch further down.
  const char* family = "Plain";
  switch (type) {
    case kEnvelopeStockType:
      family = "Envelope";
      break;
    case kFullCutTabStockType:
      family = "FullCutTab";
      break;
    case kPreCutTabStockType:
    case 24:
    case 33:
      family = "Pre-CutTab";
      break;
    case 26:
    case 28:
    case 30:
    case 32:
    case 36:
    case 38:
      family = "Reloaded";
      break;
    default:
      break;
  }
  const char* shade = "White";
  switch (color) {
    case 2:
      shade = "Blue";
      break;
    case 3:
      shade = "Yellow";
      break;
    case 4:
      shade = "Green";
      break;
    case 5:
      shade = "Pink";
      break;
    case 6:
      shade = "Clear";
      break;
    case 7:
      shade = "Buff";
      break;
    case 8:
      shade = "Goldenrod";
      break;
    case 9:
      shade = "Red";
      break;
    case 11:
      shade = "Ivory";
      break;
    case 12:
      shade = "Gray";
      break;
    case 13:
      shade = "Orange";
      break;
    default:
      break;
  }
  // Type 26 in colour 2 gives "Paper_Reloaded-Blue.gif", followed later by
  // "Paper_Overlay-HeavyweightReloaded.gif".
  std::vector<std::string> names{std::string("Paper_") + family + "-" + shade + ".gif"};
  auto overlay = [&names](const char* name) {
    names.push_back(std::string("Paper_Overlay-") + name + ".gif");
  };
  // These tests stand outside the switch because they can add to its overlay: type 25 gets
  // "Labels" here and "LablesHeavyweight" below, while type 39 gets only the second.
  if (type == 10) overlay("Recycled");
  if (type == 9 || type == 25) overlay("Labels");
  if (stock.punched() == 2 || type == 11)
    overlay(type == kEnvelopeStockType ? "HolePunchedEnvelope" : "HolePunched");
  switch (type) {
    case kTransparencyStockType:
      // A clear transparency shows its sheet without the gloss; any other colour gets it.
      if (color != kClearStockColor) overlay("LightweightGloss");
      break;
    case 3:
      overlay("Pre-Printed");
      break;
    case kOrderedStockType:
      overlay("OrderedStock");
      break;
    case 14:
      overlay("Letterhead");
      break;
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      // The seven types from 15 to 21 map to pictures 1 to 7, so type 15 gives
      // "Paper_Overlay-Custom1.gif".
      names.push_back("Paper_Overlay-Custom" + std::to_string(type - 14) + ".gif");
      break;
    case 22:
      overlay("Other");
      break;
    case 25:
    case 39:
      overlay("LablesHeavyweight");
      break;
    case 26:
    case 28:
    case 36:
      overlay("HeavyweightReloaded");
      break;
    case 29:
      overlay("LightweightGloss");
      break;
    case 30:
      overlay("LightweightGlossReloaded");
      break;
    case 31:
    case 37:
      overlay("HeavyweightGloss");
      break;
    case 32:
    case 38:
      overlay("HeavyweightGlossReloaded");
      break;
    case 40:
      overlay("RoughSurface");
      break;
    case 45:
      // The only case that adds two overlays; the later one lies on top.
      overlay("Archival");
      overlay("Heavyweight");
      break;
    case 12:
    case 27:
    case 35:
      overlay("Heavyweight");
      break;
    default:
      break;
  }
  return names;
}
