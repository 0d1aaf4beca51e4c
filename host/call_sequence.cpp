#include "host/call_sequence.h"

namespace host {

OSStatus RunCallSequence(const LoadedPlugIn& plugin, print::Session& session,
                         print::ControlRef parentPane, std::vector<std::string>* log) {
  const print::PlugInIntfVTable& ops = *plugin.interface()->vtable;
  OSStatus first = noErr;
  auto note = [&](const char* step, bool provided, OSStatus err) {
    if (log)
      log->push_back(std::string(step) + ": " + (provided ? std::to_string(err) : "not provided"));
    if (provided && err != noErr && first == noErr) first = err;
    return provided ? err : noErr;
  };

  print::PMPDEContext context = nullptr;
  OSType creator = 0;
  const cf::String* kind = nullptr;
  const cf::String* title = nullptr;
  std::uint32_t maxH = 0, maxV = 0;
  if (note("Prologue", ops.Prologue != nullptr,
           ops.Prologue ? ops.Prologue(&context, &creator, &kind, &title, &maxH, &maxV) : 0))
    return first;
  // The title is the dialog's copy to release; the kind stays the extension's.
  cf::Ref<const cf::String> ownedTitle = cf::Ref<const cf::String>::Adopt(title);

  print::PMPDEFlags flags = 0;
  if (note("Initialize", ops.Initialize != nullptr,
           ops.Initialize ? ops.Initialize(context, &flags, nullptr, parentPane, &session) : 0)) {
    if (ops.Terminate) note("Terminate", true, ops.Terminate(context, first));
    return first;
  }
  note("Sync(read)", ops.Sync != nullptr, ops.Sync ? ops.Sync(context, &session, 1) : 0);
  note("Open", ops.Open != nullptr, ops.Open ? ops.Open(context) : 0);
  if (ops.GetSummaryText) {
    const cf::Array* titles = nullptr;
    const cf::Array* values = nullptr;
    note("GetSummaryText", true, ops.GetSummaryText(context, &titles, &values));
    cf::Release(titles);
    cf::Release(values);
  } else {
    note("GetSummaryText", false, 0);
  }
  note("Close", ops.Close != nullptr, ops.Close ? ops.Close(context) : 0);
  note("Sync(write)", ops.Sync != nullptr, ops.Sync ? ops.Sync(context, &session, 0) : 0);
  note("Terminate", ops.Terminate != nullptr, ops.Terminate ? ops.Terminate(context, noErr) : 0);
  return first;
}

}  // namespace host
