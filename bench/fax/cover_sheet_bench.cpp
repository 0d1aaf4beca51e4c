// Draws a Letter cover page with a sender block, three recipients and notes of 2,000 and
// 50,000 characters (most of the latter below the page) into the preview's memory buffer,
// against the least a PDF page of that text takes in the same run: one pango layout of
// all the notes, wrapped at the same width, shown whole on a cairo PDF page written to a
// string. Counters:
//   cover_ms  one cover page
//   floor_ms  the single layout's page
//   ratio     cover time / floor time
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <string>

#include "fax/cover_sheet_render.h"
#include "watermark/preview_writer.h"
#include "watermark/watermark_render.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Notes(std::int64_t characters) {
  const std::string words = "Please call back before noon about the quarterly figures. ";
  std::string notes;
  while (static_cast<std::int64_t>(notes.size()) < characters) notes += words;
  notes.resize(static_cast<std::size_t>(characters));
  return notes;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void FloorPage(const std::string& notes) {
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &bytes, 612, 792);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Sans 12");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout, 550 * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout, notes.data(), static_cast<int>(notes.size()));
  cairo_move_to(cr, 31, 103);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  benchmark::DoNotOptimize(bytes.data());
}

void BM_CoverPage(benchmark::State& state) {
  const auto notes = cf::String::Create(Notes(state.range(0)));
  const auto sender = cf::String::Create("Ann Lee\nOmbrel\nFax : 555 0199\n");
  const auto recipients = cf::String::Create("Zoe Adams, Al Moss, Bea Lund");
  const auto from = cf::String::Create("From:"), to = cf::String::Create("To:"),
             notesLabel = cf::String::Create("Notes:");
  MemoryBuffer buffer;
  MemoryConsumerState writer;
  if (CreateMemoryConsumer(32768, &buffer, &writer) != noErr) {
    state.SkipWithError("no buffer");
    return;
  }
  Clock::duration cover{}, floor{};
  for (auto _ : state) {
    auto start = Clock::now();
    ResetMemoryConsumer(&writer);
    if (DrawFaxCover(MemoryConsumerWriter(&writer), kFaxCoverLetterPage, from.get(), sender.get(),
                     to.get(), recipients.get(), notesLabel.get(), notes.get(), nullptr) != noErr)
      state.SkipWithError("the cover failed");
    cover += Clock::now() - start;

    start = Clock::now();
    FloorPage(notes->str());
    floor += Clock::now() - start;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cover_ms"] = std::chrono::duration<double, std::milli>(cover).count() / n;
  state.counters["floor_ms"] = std::chrono::duration<double, std::milli>(floor).count() / n;
  state.counters["ratio"] = static_cast<double>(cover.count()) / floor.count();
}
BENCHMARK(BM_CoverPage)->Arg(2000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
