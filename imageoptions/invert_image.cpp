/*
 * Carries the negative and mirror flags between a ticket dictionary, an options record and up to
 * two check controls. Opening moves the controls found in a layout window into the pane and keeps
 * a null slot for each one not found. Syncing works with whichever slots are filled, so the flags
 * still travel between ticket and record when no control exists. Terminating disposes of what is
 * left and empties the slots.
 */
#include "imageoptions/invert_image.h"

#include "shell/ticket_access.h"
#include "shell/view_utilities.h"

namespace {

constexpr OSType kInvertImageSignature = FourCC("Oshl");

// A number entry other than 0 is on; 0, a missing entry or anything else is off.
std::uint8_t ReadFlag(const cf::Dictionary* dictionary, const char* key) {
  const cf::Number* number = dictionary ? dictionary->get<cf::Number>(key) : nullptr;
  if (!number) return 0;
  const std::optional<std::int64_t> integer = number->int64Value();
  const std::optional<double> real = number->doubleValue();
  // Either reading equal to 0 means off; a number that yields neither reading counts as on.
  return (integer && *integer == 0) || (real && *real == 0) ? 0 : 1;
}

// Goes with what it holds, through a window of its own.
void DisposeControl(toolkit::View* view) {
  // The slots are borrowed, so a view may be gone before its slot is emptied; the alive test must
  // come before the disposal.
  if (view && toolkit::IsEventTargetAlive(view)) DisposeViewAndContents(view);
}

}  // namespace

void InvertImageInitialize(InvertImageContext* context, II_Options* options) {
  if (options) {
    options->valid = 1;
    options->negative = 0;
  }
  if (context) *context = InvertImageContext{};
}

OSStatus InvertImageOpen(const cf::Bundle*, toolkit::Window* layoutWindow, toolkit::View* pane,
                         InvertImageContext* context) {
  if (!layoutWindow || !pane || !context) return paramErr;
  auto take = [&](std::int32_t id) -> toolkit::View* {
    toolkit::View* view = nullptr;
    // A control that cannot be found or embedded gives null, which InvertImageSync skips; it does
    // not make the opening fail.
    if (toolkit::FindViewByID(layoutWindow, {kInvertImageSignature, id}, &view) != noErr)
      return nullptr;
    return EmbedAndShowControl(view, pane) == noErr ? view : nullptr;
  };
  context->label = take(kInvertImageLabelID);
  context->negative = take(kInvertImageNegativeID);
  context->mirror = take(kInvertImageMirrorID);
  return noErr;
}

OSStatus InvertImageSync(InvertImageContext* context, II_Options* options, int direction,
                         print::Ticket* ticket) {
  if (!context || !options || !ticket) return paramErr;
  if (direction == 1) {
    const cf::Dictionary* dictionary = nullptr;
    // A failed lookup is treated as no dictionary, which ReadFlag turns into 0 for both flags.
    if (ticket->getDictionary(kInvertImageOptionsKey, &dictionary) != noErr) dictionary = nullptr;
    options->negative = ReadFlag(dictionary, kNegativeImageKey);
    options->mirror = ReadFlag(dictionary, kMirrorImageKey);
    options->valid = 1;
    if (context->negative) context->negative->setValue(options->negative);
    if (context->mirror) context->mirror->setValue(options->mirror);
    return noErr;
  }
  if (direction != 0) return noErr;
  // Without a box the flag keeps its value from the last read, so a mirror entry of 1 is written
  // back as 1.
  if (context->negative) options->negative = context->negative->value() ? 1 : 0;
  if (context->mirror) options->mirror = context->mirror->value() ? 1 : 0;
  const cf::Ref<cf::MutableDictionary> dictionary = cf::MutableDictionary::Create();
  WriteTicketValue(dictionary.get(), kNegativeImageKey, options->negative);
  WriteTicketValue(dictionary.get(), kMirrorImageKey, options->mirror);
  return ticket->setValue(kInvertImageClient, kInvertImageOptionsKey, dictionary.get(), false);
}

void InvertImageTerminate(InvertImageContext* context, II_Options*) {
  if (!context) return;
  DisposeControl(context->label);
  DisposeControl(context->negative);
  DisposeControl(context->mirror);
  *context = InvertImageContext{};
}
