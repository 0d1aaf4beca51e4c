/*
 * Sends diagnostic text to one process-wide, replaceable sink, or to standard error with an
 * immediate flush while that sink is empty.
 */
#include "platform/cf/diagnostics.h"

#include <cstdio>
#include <utility>

namespace cf {
namespace {
DiagnosticSink& Sink() {
  static DiagnosticSink sink;
  return sink;
}
}  // namespace

void Diagnose(std::string_view text) {
  if (auto& sink = Sink()) {
    sink(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) {
  return std::exchange(Sink(), std::move(sink));
}

}  // namespace cf
