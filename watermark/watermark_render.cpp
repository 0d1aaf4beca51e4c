/*
 * Draws a watermark record, text or picture, onto a cairo page, measures rotated text, and keeps a
 * growable byte block that one state writes and another reads. For text, PrepareText loads the
 * record's text and font into one process-wide pango layout, MeasurePreparedText turns and boxes
 * its outlines, and DrawText sets the origin that centres this box. Since the layout is shared,
 * preparing, measuring and drawing one text must finish before another begins. The consumer
 * functions fill a MemoryBuffer from its start; the provider functions read back no further than
 * its written count.
 */
#include "watermark/watermark_render.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "platform/graphics/image.h"

namespace {

// Text farther out than this cannot be addressed in 16.16 fixed point.
constexpr double kMaxCoordinate = 32767;

// The one text style and layout every drawing reuses; made on first use and kept for the
// process, since building a pango context and loading the font map is the costly part.
struct SharedText {
  PangoContext* context = nullptr;
  // Carries the text and font PrepareText set last, so its content belongs to one record only
  // until the next PrepareText.
  PangoLayout* layout = nullptr;
};

// The function-local static is built once even when two threads arrive together, but the layout
// handed out is one mutable object, so text must not be measured or drawn on two threads at once.
SharedText& Shared() {
  static SharedText shared = [] {
    SharedText s;
    s.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Unhinted, unrounded metrics: the measured box must not change when the text is
    // turned, or the centred text would drift with the angle.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Options set on the context override those pango_cairo_update_context later takes from the
    // target surface, so DrawText keeps the metrics that were measured. The context takes a copy,
    // so the original can be destroyed.
    pango_cairo_context_set_font_options(s.context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(s.context, FALSE);
    s.layout = pango_layout_new(s.context);
    pango_layout_set_alignment(s.layout, PANGO_ALIGN_LEFT);
    pango_layout_set_justify(s.layout, FALSE);
    pango_layout_set_justify_last_line(s.layout, FALSE);
    return s;
  }();
  return shared;
}

// The font whose PostScript name is exactly name, as pango describes it; the default font
// when fontconfig knows no such name.
PangoFontDescription* FontByPostScriptName(const std::string& name, double size) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, "Sans");
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
  // FcFontList returns only fonts that carry this name. A nearest-match search would return some
  // font for any name, and a miss could not be told from a hit.
  FcFontSet* found = FcFontList(nullptr, pattern, objects);
  if (found != nullptr && found->nfont > 0) {
    FcPattern* match = found->fonts[0];
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
      pango_font_description_set_family(font, reinterpret_cast<const char*>(family));
    int weight = 0, slant = 0;
    // Fontconfig and pango count weight on different scales: fontconfig's regular 80 becomes 400
    // and its bold 200 becomes 700.
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch)
      pango_font_description_set_weight(font, static_cast<PangoWeight>(FcWeightToOpenType(weight)));
    if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch)
      pango_font_description_set_style(font, slant == FC_SLANT_ITALIC    ? PANGO_STYLE_ITALIC
                                             : slant == FC_SLANT_OBLIQUE ? PANGO_STYLE_OBLIQUE
                                                                         : PANGO_STYLE_NORMAL);
  }
  // The family string belongs to this set; the description holds its own copy by now.
  if (found != nullptr) FcFontSetDestroy(found);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // An absolute size is not scaled by the font map's resolution. A size of 72 is stored as 72 *
  // 1024 = 73728 pango units.
  pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
  return font;
}

// Gives the shared layout the record's text and font; false (layout untouched) for a text
// that is not UTF-8 or a font size not above 0. The baseline of the first line, in points
// below the layout's top, goes to *baseline.
bool PrepareText(const WatermarkData& record, double* baseline) {
  const std::string_view text = WatermarkField(record.textString);
  if (text.empty() || record.fontSize <= 0 ||
      !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return false;
  SharedText& shared = Shared();
  PangoFontDescription* font =
      FontByPostScriptName(std::string(WatermarkField(record.fontName)), record.fontSize);
  pango_layout_set_font_description(shared.layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(shared.layout, text.data(), static_cast<int>(text.size()));
  // An earlier DrawText may have altered the shared context, so the layout must drop what it
  // computed for that state before the baseline is read.
  pango_layout_context_changed(shared.layout);
  *baseline = pango_layout_get_baseline(shared.layout) / double(PANGO_SCALE);
  return true;
}

// The outlines, not the upright ink rectangle, are turned and measured, so the glyphs' own
// ink ends up centred whatever the angle.
TextInkBounds MeasurePreparedText(double baseline, double angle) {
  // Nothing is painted here: the tiny surface only serves to obtain a cairo context, and
  // cairo_fill_extents takes no account of surface size or clip.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* cr = cairo_create(surface);
  // Cairo's y axis points down, where a positive angle turns clockwise; the minus sign makes it
  // counter-clockwise. DrawText must use the same turn.
  cairo_rotate(cr, -angle * G_PI / 180);
  // Pango puts the layout's top left corner at the current point. Starting that far above the
  // origin brings the first baseline to y 0, so the text turns about the baseline's start.
  cairo_move_to(cr, 0, -baseline);
  pango_cairo_layout_path(cr, Shared().layout);
  // The path is already held in device space. Without this reset the extents would be given along
  // the text's turned axes instead of the page's.
  cairo_identity_matrix(cr);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // A hair's tolerance keeps outlines on whole points at multiples of 90 degrees from
  // widening by a point through rounding of the sine and cosine.
  constexpr double kEpsilon = 1e-6;
  // A top of 9.9999999 gives 10 rather than 9, and a bottom of 20.0000001 gives 20 rather than 21.
  auto down = [](double v) { return static_cast<int>(std::floor(v + kEpsilon)); };
  auto up = [](double v) { return static_cast<int>(std::ceil(v - kEpsilon)); };
  return {down(y1), down(x1), up(y2), up(x2)};
}

// Every early return comes before xPos and yPos are assigned, so a text that is not drawn leaves
// both as they were.
void DrawText(graphics::Context& context, const graphics::Rect& page, WatermarkData& record) {
  if (!std::isfinite(record.xOffset) || !std::isfinite(record.yOffset)) return;
  const double midX = page.x + page.width / 2;
  const double midY = page.y + page.height / 2;
  // An offset of 1 is 72 points: on a page 612 points wide starting at x 0, an xOffset of 1 gives
  // 306 + 72 = 378.
  const float centreX = static_cast<float>(midX + record.xOffset * 72.0);
  const float centreY = static_cast<float>(midY + record.yOffset * 72.0);
  // The negated comparison refuses NaN too, and the bound keeps the conversions to 64-bit integers
  // below in range.
  if (!(std::fabs(centreX) <= kMaxCoordinate) || !(std::fabs(centreY) <= kMaxCoordinate)) return;
  double baseline = 0;
  if (!PrepareText(record, &baseline)) return;
  const TextInkBounds box = MeasurePreparedText(baseline, record.angle);

  // The origin is the centre less the middle of the box. With centreX 378, left 1 and right 200,
  // the integer middle is 100 and xPos becomes 278.
  const std::int64_t x = static_cast<std::int64_t>(centreX * 65536.0f) -
                         static_cast<std::int64_t>((box.left + box.right) / 2) * 65536;
  // The box counts y downwards and the page upwards, hence the plus. With centreY 396, top -50 and
  // bottom 0 the middle is -25, so the origin lies at 371, below the centre.
  const std::int64_t y = static_cast<std::int64_t>(centreY * 65536.0f) +
                         static_cast<std::int64_t>((box.top + box.bottom) / 2) * 65536;
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(kMaxCoordinate) * 65536;
  // The centre has passed its own check, but half of a large box can still carry the origin over
  // the limit.
  if (x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return;
  record.xPos = static_cast<double>(x) / 65536;
  record.yPos = static_cast<double>(y) / 65536;

  SharedText& shared = Shared();
  cairo_t* cr = context.cairo();
  // Must come before the translation and rotation, so the shared context takes the target's own
  // matrix and not the turned one.
  pango_cairo_update_context(cr, shared.context);
  pango_layout_context_changed(shared.layout);
  cairo_save(cr);
  // Cairo counts from the top edge and yPos from the bottom one: a yPos of 371 in a context 792
  // high is drawn at 421.
  cairo_translate(cr, record.xPos, context.size().height - record.yPos);
  cairo_rotate(cr, -record.angle * G_PI / 180);
  // The wellColor fields give the colour; the fontColor fields play no part. The two opacities
  // multiply, so 0.5 under a context alpha of 0.5 paints at 0.25.
  cairo_set_source_rgba(cr, record.wellColorRed, record.wellColorGreen, record.wellColorBlue,
                        std::clamp(double(record.wellColorAlpha), 0.0, 1.0) * context.alpha());
  cairo_move_to(cr, 0, -baseline);
  pango_cairo_show_layout(cr, shared.layout);
  cairo_restore(cr);
}

// The record's offsets and angle are not applied to a picture, and its xPos and yPos stay
// untouched.
void DrawPicture(graphics::Context& context, const graphics::Rect& page,
                 const WatermarkData& record) {
  if (record.scale <= 0) return;
  // The path comes from a store other users can write: a device or a pipe is never opened.
  const std::string path(WatermarkField(record.filePath));
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::unique_ptr<graphics::ImageDecoder> decoder = graphics::ImageDecoder::Open(path);
  if (!decoder) return;
  std::shared_ptr<const graphics::Image> image = decoder->decode();
  if (!image) return;
  const float w = static_cast<float>(image->width * (record.scale / 100.0));
  const float h = static_cast<float>(image->height * (record.scale / 100.0));
  const double midX = page.x + page.width / 2;
  const double midY = page.y + page.height / 2;
  // The box needs its top edge counted from the context's top. With height 792, midY 396 and h 100
  // that is 792 - 446 = 346.
  const graphics::Rect box{midX - w / 2, context.size().height - (midY + h / 2), w, h};
  cairo_t* cr = context.cairo();
  const bool translucent = context.alpha() < 1;
  // The picture goes into a group first, and the context's alpha is then applied once to the
  // finished result.
  if (translucent) cairo_push_group(cr);
  context.drawImage(*image, box);
  if (translucent) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, context.alpha());
  }
}

}  // namespace

TextInkBounds MeasureWatermarkText(const WatermarkData& record) {
  double baseline = 0;
  if (!PrepareText(record, &baseline)) return {};
  return MeasurePreparedText(baseline, record.angle);
}

// Text wins when a record has both a text and a filename. The filename only selects the picture
// path; the file opened is filePath.
void DrawWatermark(graphics::Context& context, const graphics::Rect& page, WatermarkData& record) {
  if (record.textString[0] != '\0')
    DrawText(context, page, record);
  else if (record.filename[0] != '\0')
    DrawPicture(context, page, record);
}

OSStatus CreateMemoryConsumer(std::size_t initialSize, MemoryBuffer* buffer,
                              MemoryConsumerState* state) {
  if (buffer == nullptr || state == nullptr || initialSize == 0 ||
      initialSize > kMaxMemoryBufferSize)
    return paramErr;
  // The old block is freed whether or not the new one is obtained. On failure the buffer is left
  // empty with capacity 0, and state is not changed.
  buffer->bytes.reset(new (std::nothrow) unsigned char[initialSize]);
  if (!buffer->bytes) {
    buffer->capacity = buffer->written = 0;
    return memFullErr;
  }
  buffer->capacity = initialSize;
  buffer->written = 0;
  state->buffer = buffer;
  state->position = 0;
  return noErr;
}

// The block and its capacity are kept, so the next document reuses the memory already grown.
void ResetMemoryConsumer(MemoryConsumerState* state) {
  if (state == nullptr) return;
  state->position = 0;
  if (state->buffer != nullptr) state->buffer->written = 0;
}

std::size_t MemoryConsumerPutBytes(MemoryConsumerState* state, const void* bytes,
                                   std::size_t count) {
  if (state == nullptr || state->buffer == nullptr || !state->buffer->bytes ||
      (bytes == nullptr && count > 0))
    return 0;
  MemoryBuffer& buffer = *state->buffer;
  const std::size_t position = state->position;
  // One byte always stays spare, so a document never fills the block to its end.
  if (count > buffer.capacity - position - 1) {
    // This test also guarantees that the doubling loop ends: the count is known to fit once the
    // capacity reaches the maximum.
    if (count > kMaxMemoryBufferSize - position - 1) return 0;
    std::size_t capacity = buffer.capacity;
    while (capacity - position - 1 < count) capacity = std::min(capacity * 2, kMaxMemoryBufferSize);
    std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[capacity]);
    if (!grown) return 0;
    // The old block is replaced only after the copy, so a failed allocation above leaves the
    // document written so far intact.
    std::memcpy(grown.get(), buffer.bytes.get(), position);
    buffer.bytes = std::move(grown);
    buffer.capacity = capacity;
  }
  if (count > 0) std::memcpy(buffer.bytes.get() + position, bytes, count);
  // The cast loses nothing, as kMaxMemoryBufferSize is far below the 32-bit limit.
  state->position = static_cast<std::uint32_t>(position + count);
  buffer.written = state->position;
  return count;
}

void MemoryConsumerReleaseInfo(MemoryConsumerState* state) {
  if (state != nullptr) state->buffer = nullptr;
}

// A short count marks the end: with 1000 bytes written and the position at 900, a request for 300
// delivers 100, and the next one 0.
std::size_t MemoryProviderGetBytes(MemoryProviderState* state, void* destination,
                                   std::size_t count) {
  if (state == nullptr || state->buffer == nullptr || destination == nullptr) return 0;
  const MemoryBuffer& buffer = *state->buffer;
  // The writer may have emptied the buffer since the last read, so the position is clamped before
  // the subtraction, which could otherwise wrap.
  const std::size_t position = std::min<std::size_t>(state->position, buffer.written);
  count = std::min(count, buffer.written - position);
  if (count > 0) std::memcpy(destination, buffer.bytes.get() + position, count);
  state->position = static_cast<std::uint32_t>(position + count);
  return count;
}

std::size_t MemoryProviderSkipBytes(MemoryProviderState* state, std::size_t count) {
  if (state == nullptr || state->buffer == nullptr) return 0;
  const std::size_t position = std::min<std::size_t>(state->position, state->buffer->written);
  count = std::min(count, state->buffer->written - position);
  state->position = static_cast<std::uint32_t>(position + count);
  return count;
}

void MemoryProviderRewind(MemoryProviderState* state) {
  if (state != nullptr) state->position = 0;
}

void MemoryProviderReleaseInfo(MemoryProviderState* state) {
  if (state != nullptr) state->buffer = nullptr;
}
