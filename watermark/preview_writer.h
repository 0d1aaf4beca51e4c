// The document writer of a preview: the bytes of a one-page PDF appended to the preview's
// growable memory buffer, from which the preview reads its document back.
#pragma once

#include <cstddef>

#include "platform/graphics/context.h"
#include "watermark/watermark_render.h"

// A writer that appends every byte it is given to the buffer behind state, failing the
// document when the buffer cannot grow. state is borrowed: it must outlive every use of
// the writer. Reset the state first (ResetMemoryConsumer) so the buffer holds only the
// latest document.
inline graphics::PDFWriter MemoryConsumerWriter(MemoryConsumerState* state) {
  return [state](const unsigned char* bytes, std::size_t count) {
    return MemoryConsumerPutBytes(state, bytes, count) == count;
  };
}
