// Developer diagnostics: the single way the system writes to standard error.
#pragma once

#include <functional>
#include <string_view>

namespace cf {

// Writes text to standard error exactly as given (callers supply the line feed).
void Diagnose(std::string_view text);

// Replaces the destination of Diagnose; an empty function restores standard error.
// Tests use it to capture the exact lines. Returns the previous sink.
using DiagnosticSink = std::function<void(std::string_view)>;
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

}  // namespace cf
