// The invert-image options of the Image Options panel (negative and mirror image), their
// ticket form, and the optional group of controls that shows them.
#pragma once

#include <cstdint>

#include "platform/cf/bundle.h"
#include "platform/print/ticket.h"
#include "platform/toolkit/view.h"

// The dictionary of the print-settings ticket and its two entries (numbers 1 or 0).
inline constexpr char kInvertImageOptionsKey[] = "com.ombrel.print.InvertImageOptions";
inline constexpr char kNegativeImageKey[] = "NegativeImage";
inline constexpr char kMirrorImageKey[] = "MirrorImage";
// The client the dictionary is written with, as the booklet entries are.
inline constexpr char kInvertImageClient[] = "B";

// The optional controls of an invert-image group (signature 'Oshl').
inline constexpr std::int32_t kInvertImageLabelID = 910;
inline constexpr std::int32_t kInvertImageNegativeID = 911;
inline constexpr std::int32_t kInvertImageMirrorID = 912;

struct II_Options {
  std::uint8_t valid = 1;  // 1 once initialised or read
  std::uint8_t negative = 0;
  std::uint8_t mirror = 0;
};

// The group's controls; each null unless the layout holds it. Borrowed from the pane.
struct InvertImageContext {
  toolkit::View* label = nullptr;
  toolkit::View* negative = nullptr;
  toolkit::View* mirror = nullptr;
};

// valid 1, negative 0, the control slots emptied. Null arguments are skipped.
void InvertImageInitialize(InvertImageContext* context, II_Options* options);
// Embeds and shows in pane the group's controls found in the layout window; the others
// stay null. paramErr for a null context, window or pane, else noErr.
[[nodiscard]] OSStatus InvertImageOpen(const cf::Bundle* bundle, toolkit::Window* layoutWindow,
                                       toolkit::View* pane, InvertImageContext* context);
// Direction 1 reads the ticket form into options (a missing dictionary reads as both
// off; an entry is on only when it is a number other than 0) and shows it in the boxes
// present; direction 0 takes the boxes present into options and writes the ticket form;
// any other direction does nothing. paramErr for a null argument, else noErr or the
// ticket's error on writing.
[[nodiscard]] OSStatus InvertImageSync(InvertImageContext* context, II_Options* options,
                                       int direction, print::Ticket* ticket);
// Disposes of the controls present and empties the slots. Null is ignored.
void InvertImageTerminate(InvertImageContext* context, II_Options* options);
