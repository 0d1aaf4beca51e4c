// One text watermark rendered as the panel renders its preview: a one-page PDF written
// through the memory buffer, white, the text in DejaVu Sans turned by 45 degrees at a
// density. The floor, measured in the same run and interleaved, is bare cairo and pango
// drawing the same text, turned the same way, into a PDF page written to memory. The
// "ratio" counter is the rendering's time over the floor's (the target is at most 1.5).
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <vector>

#include "watermark/watermark_render.h"

namespace {

constexpr double kWidth = 612, kHeight = 792;
constexpr char kText[] = "Confidential";

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

void BM_RenderTextWatermark(benchmark::State& state) {
  WatermarkData w{};
  SetWatermarkField(w.textString, kText);
  SetWatermarkField(w.fontName, "DejaVuSans");
  w.fontSize = 72;
  w.angle = 45;
  w.density = 25;
  w.wellColorBlue = w.wellColorAlpha = 1;
  w.isText = 1;
  MemoryBuffer buffer;
  MemoryConsumerState writer;
  if (CreateMemoryConsumer(32768, &buffer, &writer) != noErr) {
    state.SkipWithError("no buffer");
    return;
  }
  std::vector<unsigned char> bare;
  bare.reserve(1 << 16);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans 72px");

  using Clock = std::chrono::steady_clock;
  Clock::duration rendering{}, floor{};
  for (auto _ : state) {
    auto start = Clock::now();
    ResetMemoryConsumer(&writer);
    auto pdf = graphics::Context::CreatePDF(kWidth, kHeight,
                                            [&writer](const unsigned char* b, std::size_t n) {
                                              return MemoryConsumerPutBytes(&writer, b, n) == n;
                                            });
    pdf->fillRect({0, 0, kWidth, kHeight}, {1, 1, 1});
    pdf->setAlpha(w.density / 100.0);
    DrawWatermark(*pdf, {0, 0, kWidth, kHeight}, w);
    if (pdf->finish() != noErr) state.SkipWithError("the document failed");
    pdf.reset();
    rendering += Clock::now() - start;

    start = Clock::now();
    bare.clear();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &bare, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, kText, -1);
    cairo_translate(cr, kWidth / 2 - 180, kHeight / 2 + 130);
    cairo_rotate(cr, -G_PI / 4);
    cairo_set_source_rgba(cr, 0, 0, 1, 0.25);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    floor += Clock::now() - start;
    benchmark::DoNotOptimize(bare.data());
  }
  pango_font_description_free(font);
  const double n = static_cast<double>(state.iterations());
  state.counters["render_us"] = std::chrono::duration<double, std::micro>(rendering).count() / n;
  state.counters["cairo_pango_us"] = std::chrono::duration<double, std::micro>(floor).count() / n;
  state.counters["ratio"] = static_cast<double>(rendering.count()) / floor.count();
  state.counters["document_bytes"] = static_cast<double>(buffer.written);
}
BENCHMARK(BM_RenderTextWatermark)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
