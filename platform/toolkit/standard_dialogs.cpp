/*
 * Builds and runs two modal dialogs, a colour picker and a file-open dialog, and supplies the name
 * and path checks the second one depends on. Both follow the same path: create a window, add
 * views, install a command handler whose user data is a state struct on the stack, run the modal
 * loop, then tear the window down before copying results out. The handlers write into that struct
 * and end the loop. Cancel ends it without writing, and OK on unacceptable input beeps and leaves
 * the dialog up.
 */
#include "platform/toolkit/standard_dialogs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/toolkit/events.h"
#include "platform/toolkit/modal.h"
#include "platform/toolkit/text_view.h"

namespace toolkit {

namespace {

struct TypeExtensions {
  const char* type;
  // Unused slots are null, but a row may fill all four, so a search has to stop at the array's end
  // and not count on a null.
  const char* extensions[4];
};
// Extensions must be lower case here: FileNameHasType lowers the name's extension and then
// compares exactly.
constexpr TypeExtensions kTypeExtensions[] = {
    {"public.jpeg", {"jpg", "jpeg", "jpe", nullptr}},
    {"public.jpeg-2000", {"jp2", "j2k", "jpf", "jpx"}},
    {"public.tiff", {"tif", "tiff", nullptr, nullptr}},
    {"com.apple.pict", {"pict", "pct", "pic", nullptr}},
    {"com.compuserve.gif", {"gif", nullptr, nullptr, nullptr}},
    {"public.png", {"png", nullptr, nullptr, nullptr}},
    {"com.microsoft.bmp", {"bmp", "dib", nullptr, nullptr}},
    {"com.apple.quicktime-image", {"qtif", "qti", nullptr, nullptr}},
};

bool TypeHasExtension(const TypeExtensions& t, std::string_view ext) {
  for (const char* e : t.extensions)
    if (e && ext == e) return true;
  return false;
}

// Null when the view cannot be created, so callers test the result before using it. An id of 0
// leaves the control ID unset.
View* Make(Window* w, ViewKind kind, const Rect& r, std::int32_t id = 0) {
  View* v = nullptr;
  if (CreateView(w, nullptr, kind, r, &v) != noErr) return nullptr;
  if (id) v->setControlID({kStandardDialogSignature, id});
  return v;
}

View* Label(Window* w, const Rect& r, std::string_view text) {
  View* v = Make(w, ViewKind::kStaticText, r);
  if (v) v->setText(text);
  return v;
}

// Places the buttons from the right edge: in a window 300 wide, Cancel spans 108 to 188 and OK 200
// to 284, leaving a margin of 16. The commands set here are the ones PickerEvents and OpenEvents
// act on.
void Buttons(Window* w, double y, std::string_view okTitle) {
  const double width = w->bounds().width;
  if (View* cancel = Make(w, ViewKind::kPushButton, {width - 192, y, 80, 22})) {
    cancel->setTitle("Cancel");
    cancel->setCommand(kHICommandCancel);
    w->setCancelButton(cancel);
  }
  if (View* ok = Make(w, ViewKind::kPushButton, {width - 100, y, 84, 22})) {
    ok->setTitle(okTitle);
    ok->setCommand(kHICommandOK);
    w->setDefaultButton(ok);
  }
}

// ---- The colour picker

struct PickerState {
  Window* window = nullptr;
  View* fields[3] = {};
  // Set only by an accepted OK; until then color holds no choice.
  bool picked = false;
  RGBColor color;
};

// A component field's value: a whole number from 0 to 255, else -1.
int Component(const View* field) {
  if (!field) return -1;
  const std::string& t = field->text();
  // Three characters at most keep n at 999 or below, so the sum cannot overflow. Leading zeros are
  // fine: "007" gives 7.
  if (t.empty() || t.size() > 3) return -1;
  int n = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n <= 255 ? n : -1;
}

// Installed twice with the same state: on the sample view for drawing and on the window for
// commands.
OSStatus PickerEvents(EventHandlerCallRef, Event* event, void* userData) {
  auto* s = static_cast<PickerState*>(userData);
  if (event->eventClass == kEventClassControl && event->kind == kEventControlDraw) {
    // The sample shows what the fields say now; a field that says nothing shows grey.
    if (!event->context) return eventNotHandledErr;
    const Rect r = ViewDrawingBounds(*event->control);
    int c[3];
    for (int i = 0; i < 3; ++i) c[i] = Component(s->fields[i]);
    const bool valid = c[0] >= 0 && c[1] >= 0 && c[2] >= 0;
    event->context->fillRect(r, valid ? graphics::Color{c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}
                                      : graphics::Color{0.8, 0.8, 0.8});
    event->context->strokeRect(r, {0.3, 0.3, 0.3});
    return noErr;
  }
  if (event->eventClass != kEventClassCommand) return eventNotHandledErr;
  if (event->command == kHICommandCancel) return QuitAppModalLoopForWindow(s->window);
  if (event->command != kHICommandOK) return eventNotHandledErr;
  int c[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = Component(s->fields[i]);
    // The first bad component in red, green, blue order gets the focus. Returning noErr without
    // quitting keeps the dialog open for a correction.
    if (c[i] < 0) {
      SysBeep();
      if (s->fields[i]) (void)s->window->setFocus(s->fields[i]);
      return noErr;
    }
  }
  // Multiplying by 257 stretches 0..255 over the full 16 bits: 255 becomes 65535 and 128 becomes
  // 32896.
  s->color = {static_cast<std::uint16_t>(c[0] * 257), static_cast<std::uint16_t>(c[1] * 257),
              static_cast<std::uint16_t>(c[2] * 257)};
  s->picked = true;
  return QuitAppModalLoopForWindow(s->window);
}

// ---- The file-open dialog

struct OpenState {
  const FileOpenOptions* options = nullptr;
  Window* window = nullptr;
  View* field = nullptr;
  FileOpenReply reply;
};

// Makes a typed relative path absolute against the dialog's folder, or the current one if none is
// given: "b.png" in "/a" gives "/a/b.png". Empty text stays empty, which OpenEvents then rejects.
std::string Resolve(const FileOpenOptions& options, const std::string& typed) {
  if (typed.empty() || typed[0] == '/') return typed;
  std::string folder = options.folder;
  if (folder.empty()) {
    std::error_code ec;
    folder = std::filesystem::current_path(ec).string();
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + typed;
}

OSStatus OpenEvents(EventHandlerCallRef, Event* event, void* userData) {
  auto* s = static_cast<OpenState*>(userData);
  if (event->eventClass != kEventClassCommand) return eventNotHandledErr;
  if (event->command == kHICommandCancel) return QuitAppModalLoopForWindow(s->window);
  if (event->command != kHICommandOK) return eventNotHandledErr;
  const std::string path = Resolve(*s->options, s->field ? s->field->text() : "");
  const std::size_t slash = path.find_last_of('/');
  // A path ending in a slash leaves an empty name and is refused below.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only what the dialog would have listed can be opened.
  if (name.empty() || !FileNameHasType(name, s->options->types) || !IsExistingRegularFile(path)) {
    SysBeep();
    return noErr;
  }
  s->reply = {true, name, path};
  return QuitAppModalLoopForWindow(s->window);
}

// The names in folder that may be chosen, sorted, at most limit of them.
std::string ChoosableFiles(const FileOpenOptions& options, std::size_t limit) {
  std::error_code ec;
  const std::filesystem::path folder = options.folder.empty()
                                           ? std::filesystem::current_path(ec)
                                           : std::filesystem::path(options.folder);
  std::vector<std::string> names;
  // The error_code forms keep an unreadable folder from throwing; it just lists nothing. An entry
  // whose type cannot be read is skipped alone, because increment resets ec before the loop tests
  // it.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (it->is_regular_file(ec) && FileNameHasType(name, options.types)) names.push_back(name);
  }
  // Sorting comes before the cut, so the names shown are the first in byte order, not whichever
  // the folder yielded first.
  std::sort(names.begin(), names.end());
  std::string text = folder.string() + ":";
  for (std::size_t i = 0; i < names.size() && i < limit; ++i) text += "\n  " + names[i];
  if (names.size() > limit) text += "\n  ...";
  if (names.empty()) text += "\n  (nothing to open)";
  return text;
}

}  // namespace

// An empty type list accepts any name, even one without an extension. Otherwise the text after the
// last dot decides, so "a.b.PNG" counts as "png", while "a" and "a." fail.
bool FileNameHasType(std::string_view name, const std::vector<std::string>& types) {
  if (types.empty()) return true;
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return false;
  std::string ext(name.substr(dot + 1));
  // The cast matters: tolower is undefined for negative char values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "public.image" stands for every row of the table; a type with no row matches nothing.
  for (const std::string& type : types)
    for (const TypeExtensions& t : kTypeExtensions)
      if ((type == "public.image" || type == t.type) && TypeHasExtension(t, ext)) return true;
  return false;
}

// Follows symbolic links, so a link to a regular file counts. Paths too long for one stat call are
// walked folder by folder.
bool IsExistingRegularFile(const std::string& path) {
  // An embedded null would cut the C string short and test a different path.
  if (path.empty() || path.find('\0') != std::string::npos) return false;
  struct stat st {};
  if (path.size() < PATH_MAX) return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  // One folder at a time: each step is a short name.
  int dir = ::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  std::size_t at = 0;
  bool ok = false;
  while (true) {
    while (at < path.size() && path[at] == '/') ++at;
    const std::size_t end = path.find('/', at);
    if (end == std::string::npos) {
      // No slash is left, so this is the final name. After a trailing slash nothing remains and ok
      // stays false.
      ok =
          at < path.size() && ::fstatat(dir, path.c_str() + at, &st, 0) == 0 && S_ISREG(st.st_mode);
      break;
    }
    const std::string part = path.substr(at, end - at);
    // The next folder is opened relative to the current one, so the old descriptor can be closed
    // only afterwards. One descriptor is held between steps, and a failed open leaves none to
    // close.
    const int next = ::openat(dir, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    dir = next;
    if (dir < 0) return false;
    at = end;
  }
  ::close(dir);
  return ok;
}

// Cancel also returns noErr, so callers must look at *picked; *out is written only when that is
// true.
OSStatus GetColor(std::string_view prompt, const RGBColor& in, RGBColor* out, bool* picked) {
  if (!out || !picked) return paramErr;
  *picked = false;
  PickerState s;
  s.window =
      CreateNewWindow(kColorPickerWindow, "Colors", WindowClass::kMovableModal, {0, 0, 300, 182});
  Window* w = s.window;
  if (!prompt.empty()) Label(w, {16, 10, 268, 20}, prompt);
  if (View* sample = Make(w, ViewKind::kUserPane, {16, 40, 84, 84}, kColorPickerSampleID))
    (void)InstallEventHandler(sample, PickerEvents, {{kEventClassControl, kEventControlDraw}}, &s,
                              nullptr);
  const char* names[3] = {"Red:", "Green:", "Blue:"};
  const std::uint16_t components[3] = {in.red, in.green, in.blue};
  for (int i = 0; i < 3; ++i) {
    const double y = 40 + 30 * i;
    Label(w, {118, y + 1, 56, 20}, names[i]);
    // IDs run on from the red field's, in the same order as names, components and the handler's
    // indexes.
    s.fields[i] = Make(w, ViewKind::kEditText, {178, y, 60, 22}, kColorPickerRedFieldID + i);
    // Rounds 16 bits to the nearest of 0..255, undoing the handler's multiplication: 32896 gives
    // 33024 / 257 = 128, and 65535 gives 255.
    if (s.fields[i]) s.fields[i]->setText(std::to_string((components[i] + 128) / 257));
  }
  Buttons(w, 144, "OK");
  EventHandlerRef handler = 0;
  OSStatus err = InstallEventHandler(w, PickerEvents, {{kEventClassCommand, kEventCommandProcess}},
                                     &s, &handler);
  // Without the handler, OK and Cancel would not reach the code that ends the loop, so it is not
  // started.
  if (err == noErr) {
    if (s.fields[0]) (void)w->setFocus(s.fields[0]);
    err = RunAppModalLoopForWindow(w);
  }
  (void)RemoveEventHandler(handler);
  DisposeWindow(w);
  if (err != noErr) return err;
  if (s.picked) {
    *out = s.color;
    *picked = true;
  }
  return noErr;
}

// On cancel or error *reply keeps its default value. The state only points at options, which must
// therefore stay alive until the loop ends.
OSStatus RunFileOpenDialog(const FileOpenOptions& options, FileOpenReply* reply) {
  if (!reply) return paramErr;
  *reply = FileOpenReply{};
  OpenState s;
  s.options = &options;
  s.window =
      CreateNewWindow(kFileOpenWindow, options.title, WindowClass::kMovableModal, {0, 0, 440, 300});
  Window* w = s.window;
  Label(w, {16, 16, 44, 20}, "File:");
  s.field = Make(w, ViewKind::kEditText, {64, 14, 360, 22}, kFileOpenPathFieldID);
  if (View* list = Make(w, ViewKind::kStaticText, {16, 48, 408, 200}, kFileOpenListID))
    list->setText(ChoosableFiles(options, 10));
  Buttons(w, 262, "Open");
  EventHandlerRef handler = 0;
  OSStatus err = InstallEventHandler(w, OpenEvents, {{kEventClassCommand, kEventCommandProcess}},
                                     &s, &handler);
  if (err == noErr) {
    if (s.field) (void)w->setFocus(s.field);
    err = RunAppModalLoopForWindow(w);
  }
  (void)RemoveEventHandler(handler);
  DisposeWindow(w);
  if (err != noErr) return err;
  *reply = s.reply;
  return noErr;
}

}  // namespace toolkit
