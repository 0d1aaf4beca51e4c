// Drawing a watermark record onto a page, and the growable byte buffer through which the
// one-page preview documents are written and read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/cf/status.h"
#include "platform/graphics/context.h"
#include "watermark/watermark_data.h"

// The integer box of a rotated text image around its drawing origin, y downwards.
struct TextInkBounds {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const TextInkBounds&) const = default;
};

// The whole-point box of the record's text in its font and size, turned by its angle
// counter-clockwise about the drawing origin (the start of the first baseline). All zero
// for an empty text, one that is not UTF-8, or a font size not above 0.
TextInkBounds MeasureWatermarkText(const WatermarkData& record);

// Draws record into context; page is the page's rectangle in points with y upwards from
// the context's bottom edge. Uses context.alpha() as the opacity. A text record (non-empty
// textString) is centred, rotated, on the page centre moved by the offsets, and its
// drawing origin is stored in xPos and yPos; a picture record (non-empty filename) is
// drawn from filePath at scale percent, centred. Draws nothing for a text that is not
// UTF-8, an offset that is not finite or puts the origin beyond 32767 points, a font size
// or scale not above 0, or a picture that is not a readable regular file within the
// decoder's bounds. A font name the system lacks falls back to the default font.
void DrawWatermark(graphics::Context& context, const graphics::Rect& page, WatermarkData& record);

// Preview documents are rarely over a few hundred kilobytes; beyond this the buffer
// refuses to grow.
inline constexpr std::size_t kMaxMemoryBufferSize = 64u << 20;

// The bytes of one preview document; one owner, which the writer and reader states point at.
struct MemoryBuffer {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t capacity = 0;  // size of the block, one byte of which always stays spare
  std::size_t written = 0;   // bytes of the document, from the start
};

struct MemoryConsumerState {
  std::uint32_t position = 0;
  MemoryBuffer* buffer = nullptr;  // not owned
};

struct MemoryProviderState {
  std::uint32_t position = 0;
  MemoryBuffer* buffer = nullptr;  // not owned
};

// Gives buffer a block of initialSize bytes (callers use 32768), empties it and points
// state at it with the write position at 0. noErr; paramErr for a null argument, a size of
// 0 or above kMaxMemoryBufferSize; memFullErr when the block cannot be had.
[[nodiscard]] OSStatus CreateMemoryConsumer(std::size_t initialSize, MemoryBuffer* buffer,
                                            MemoryConsumerState* state);
// Empties the buffer and moves the write position to 0, so the next document starts it.
void ResetMemoryConsumer(MemoryConsumerState* state);
// Appends count bytes, doubling the block as needed; the number taken: count, or 0 (nothing
// written) when the block cannot grow to hold them.
std::size_t MemoryConsumerPutBytes(MemoryConsumerState* state, const void* bytes,
                                   std::size_t count);
// The writer is done; the buffer stays with its owner.
void MemoryConsumerReleaseInfo(MemoryConsumerState* state);

// Copies up to count of the bytes written, from the read position; the number delivered.
std::size_t MemoryProviderGetBytes(MemoryProviderState* state, void* destination,
                                   std::size_t count);
// Moves the read position on by count, not beyond the bytes written; the number skipped.
std::size_t MemoryProviderSkipBytes(MemoryProviderState* state, std::size_t count);
void MemoryProviderRewind(MemoryProviderState* state);
// The reader is done; the buffer stays with its owner.
void MemoryProviderReleaseInfo(MemoryProviderState* state);
