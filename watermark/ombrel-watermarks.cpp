// ombrel-watermarks: the administrators' view of the shared watermark store. Lists the
// store, shows one record, and exports and imports watermarks with their font programs,
// so a site can give every computer the same watermarks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/cf/format.h"
#include "platform/cf/plist.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_store_private.h"
#include "watermark/watermark_transfer.h"

namespace {

// Turns a command line into one operation on a store file and an exit status: 0 for success, 1 for
// a failed operation, 2 for bad usage. main routes diagnostics through SayAsTool first, picks the
// store file, checks the command and its operand count against kCommands, then calls List, Show,
// Export or Import. The three reading commands share ReadStore, which tells a store that does not
// exist from one that cannot be read. Import instead reads and parses its input before it touches
// the store. Results go to standard output and errors to standard error, so an export can be
// piped.
constexpr char kTool[] = "ombrel-watermarks";

constexpr char kUsage[] =
    "usage: ombrel-watermarks [--fax] list\n"
    "       ombrel-watermarks [--fax] show NAME\n"
    "       ombrel-watermarks [--fax] export FILE|- [NAME...]\n"
    "       ombrel-watermarks [--fax] import FILE\n"
    "       ombrel-watermarks --help\n"
    "Works on the shared watermark store, or with --fax on the cover-sheet pictures.\n"
    "An export goes to standard output when FILE is -.\n";

// The text passes through SayAsTool on its way out. Its prefix holds no "()", so SayAsTool leaves
// it alone and the tool's name appears once.
void Fail(const std::string& text) {
  cf::Diagnose(std::string(kTool) + ": " + text + "\n");
}

int BadUsage(const std::string& text) {
  Fail(text);
  cf::Diagnose(kUsage);
  return 2;
}

// Writes by length rather than as a format, so a % or a NUL inside a watermark name comes out
// unchanged.
void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// The store's own lines begin with the function that said them ("saveWatermarkData(): ",
// "CopyXMLData()::CFPropertyListCreateFromXMLData() error: "); an administrator sees the
// tool's name there instead.
void SayAsTool(std::string_view line) {
  const std::size_t colon = line.find(": ");
  const std::string_view caller = line.substr(0, colon);
  // The part before the first ": " is dropped only if it contains "()" and consists of the
  // characters below, so a message with a quoted name or a path there keeps its beginning.
  // "saveWatermarkData(): disk full" becomes "ombrel-watermarks: disk full". The "::" in the
  // second form above is not followed by a space, so it does not end the search early.
  if (colon != std::string_view::npos && caller.find("()") != std::string_view::npos &&
      caller.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789_(): ") == std::string_view::npos) {
    std::fprintf(stderr, "%s: ", kTool);
    line.remove_prefix(colon + 2);
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// Names for a message, at most a screenful of them.
std::string NameList(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 20;
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
    text += (i ? ", \"" : "\"") + names[i] + "\"";
  // With 23 names, 20 are quoted and the text ends in " and 3 more (see ombrel-watermarks list)".
  if (names.size() > kShown)
    text += " and " + std::to_string(names.size() - kShown) + " more (see " + kTool + " list)";
  return text;
}

// What the store holds, for an error about a name that is not there.
std::string Holdings(StoreRoot* root) {
  // A null root stands for a store that does not exist and reads the same as an empty one.
  const std::vector<std::string> names = root ? WatermarkNames(*root) : std::vector<std::string>();
  if (names.empty()) return "the store holds no watermarks";
  return "the store holds " + NameList(names);
}

// Reads the store's root into *root; false when there is none yet. *failed is set, with
// the fault said, when a store exists but cannot be read.
bool ReadStore(const cf::String* file, StoreRoot* root, std::string* path, bool* failed) {
  std::string problem;
  // fnfErr is the ordinary state before the first watermark is saved, so it is not reported here.
  // False therefore has two meanings, and callers must test *failed before they treat the store as
  // absent.
  const OSStatus err = ReadWatermarkStore(file, root, path, &problem);
  *failed = err != noErr && err != fnfErr;
  if (*failed) Fail(problem);
  return err == noErr;
}

std::string Describe(const cf::Object* value) {
  if (auto number = cf::Cast<cf::Number>(value)) {
    // Integers keep their full digits; only floating values go through %g, which rounds to six
    // significant digits, so 0.3333333 prints as 0.333333.
    if (!number->isFloat()) return number->description();
    return cf::FormatString("%g", {*number->doubleValue()});
  }
  if (auto text = cf::Cast<cf::String>(value)) return "\"" + text->str() + "\"";
  return value ? value->description() : "(missing)";
}

int List(const cf::String* file) {
  std::string path;
  bool failed = false;
  StoreRoot root;
  const bool found = ReadStore(file, &root, &path, &failed);
  if (failed) return 1;
  // A store that does not exist yet is a valid answer here and exits with 0, while Export treats
  // it as an error.
  if (!found) {
    Print("The store " + path + " is empty: no watermarks yet.\n");
    return 0;
  }
  Print("Watermarks in " + path + ":\n");
  const cf::Array* list = root.get<cf::Array>(kWatermarkListKey);
  if (!list) Print("  (no list of names)\n");
  // Holds views into the list's own strings, not copies, so it must not be used after root is
  // gone. The second pass needs it to find records that the list does not name.
  std::unordered_set<std::string_view> listed;
  if (list) {
    for (const auto& item : *list) {
      auto name = cf::Cast<cf::String>(item.get());
      // Entries that are not strings are skipped, and a damaged list still prints the rest.
      if (!name) continue;
      listed.insert(name->view());
      Print("  " + name->str() +
            (root.kind(name->view()) == cf::TypeID::Dictionary ? "" : "  (no record)") + "\n");
    }
  }
  // Only the font programs are read, for their sizes; records are known by their kind.
  std::string orphans, fonts;
  for (const auto& [key, type] : root.keys()) {
    if (type == cf::TypeID::Data) {
      auto program = root.get<cf::Data>(key);
      fonts += "  " + std::string(key) + "  (" + std::to_string(program ? program->size() : 0) +
               " bytes)\n";
    } else if (type == cf::TypeID::Dictionary && !listed.contains(key)) {
      orphans += "  " + std::string(key) + "\n";
    }
  }
  if (!orphans.empty()) Print("Records not in the list:\n" + orphans);
  if (!fonts.empty()) Print("Font programs:\n" + fonts);
  return 0;
}

int Show(const cf::String* file, std::string_view name) {
  std::string path;
  bool failed = false;
  StoreRoot root;
  const bool found = ReadStore(file, &root, &path, &failed);
  if (failed) return 1;
  const cf::Dictionary* record = found ? root.get<cf::Dictionary>(name) : nullptr;
  // The list's key shares the root with the records, so it is refused by name. A font program's
  // key fails too, because its value is data and not a dictionary.
  if (!record || name == kWatermarkListKey) {
    Fail("no watermark named \"" + std::string(name) + "\"; " + Holdings(found ? &root : nullptr));
    return 1;
  }
  auto text = record->get<cf::String>("textString");
  // The kind is derived, not stored as such: a missing or empty textString makes it a picture
  // watermark.
  Print(std::string(name) + ": " + (text && !text->empty() ? "text" : "picture") + " watermark\n");
  for (const auto& [key, value] : record->entries())
    Print("  " + key + " = " + Describe(value.get()) + "\n");
  return 0;
}

int Export(const cf::String* file, const std::string& out, const std::vector<std::string>& names) {
  // A device, a FIFO or a folder is refused before the store is read.
  if (out != "-") {
    if (const OSStatus err = cf::ResolveOutputPath(out, nullptr); err != noErr) {
      Fail(cf::OutputErrorText(out, err));
      return 1;
    }
  }
  // Stays null when no names are given, which CreateWatermarkExport can tell apart from an array
  // of chosen names.
  cf::Ref<cf::MutableArray> wanted;
  if (!names.empty()) {
    wanted = cf::MutableArray::Create();
    for (const std::string& name : names) {
      auto s = cf::String::Create(name);
      if (!s) return BadUsage("a name is not UTF-8 text");
      wanted->append(s.get());
    }
  }
  std::string path;
  bool failed = false;
  StoreRoot root;
  const bool found = ReadStore(file, &root, &path, &failed);
  if (failed) return 1;
  if (!found) {
    Fail("the store " + path + " is empty; nothing exported");
    return 1;
  }
  std::vector<std::string> missing;
  auto exported = CreateWatermarkExport(root, wanted.get(), &missing);
  // An export that leaves a name out would pass for a whole one; nothing is written.
  if (!missing.empty()) {
    Fail("no watermark named " + NameList(missing) + "; " + Holdings(&root) + "; nothing exported");
    return 1;
  }
  std::string reason;
  // The whole export is built in memory before the output is written, so a value that cannot be
  // serialized leaves the output alone.
  const auto xml = cf::PropertyListCreateXMLData(exported.get(), &reason);
  if (!xml) {
    Fail(reason + "; nothing exported");
    return 1;
  }
  // Only a view of xml's bytes; xml must live until the write returns.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(xml->data()),
                                            xml->size());
  if (const OSStatus err = cf::WriteOutputFile(out, bytes); err != noErr) {
    Fail(cf::OutputErrorText(out, err));
    return 1;
  }
  // Standard output holds the export itself.
  const auto* list = exported->get<cf::Array>(kWatermarkListKey);
  if (out != "-")
    Print("exported " + std::to_string(list ? list->count() : 0) + " watermarks to " + out + "\n");
  return 0;
}

int Import(const cf::String* file, const std::string& in) {
  std::vector<std::uint8_t> bytes;
  if (const OSStatus err = cf::ReadWholeFile(in, &bytes); err != noErr) {
    Fail(in + (err == fnfErr ? ": no such file" : ": cannot be read") +
         "; the store was left untouched");
    return 1;
  }
  WatermarkImportSet set;
  std::string problem;
  // The input is parsed completely before the merge starts, so a malformed file never reaches
  // MergeWatermarkImport.
  if (ParseWatermarkImport(bytes, &set, &problem) != noErr) {
    Fail(in + ": " + problem + "; the store was left untouched");
    return 1;
  }
  WatermarkImport result;
  const OSStatus err = MergeWatermarkImport(file, set, &result);
  // The merge's own explanation is preferred; the status text fills in when it gave none.
  if (err != noErr) {
    Fail(in + ": " +
         (result.problem.empty() ? "the import failed: " + cf::StatusString(err) : result.problem) +
         "; the store was left untouched");
    return 1;
  }
  auto path = CopyPreferenceFileURL(file);
  Print("imported " + std::to_string(result.records) + " watermarks and " +
        std::to_string(result.fonts) + " font programs into " + (path ? path->str() : "") + " (" +
        std::to_string(result.names) + " new names in the list)\n");
  return 0;
}

// One row per command, used by main to check the operand count before a handler indexes args.
// SIZE_MAX means no upper limit. The operands text appears only in the "needs" message, so list
// can leave it empty.
struct Command {
  const char* name;
  std::size_t least, most;  // operands
  const char* operands;     // as the usage names them
};

constexpr Command kCommands[] = {
    {"list", 0, 0, ""},
    {"show", 1, 1, "NAME"},
    {"export", 1, SIZE_MAX, "FILE|- [NAME...]"},
    {"import", 1, 1, "FILE"},
};

}  // namespace

int main(int argc, char** argv) {
  cf::SetDiagnosticSink(SayAsTool);
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help wins wherever it stands, even after a command, and before anything else is checked.
  if (std::find(args.begin(), args.end(), "--help") != args.end()) {
    Print(kUsage);
    return 0;
  }
  const char* fileName = kWatermarkStoreFile;
  // Recognized only as the first argument. It is erased so that the command is at index 0 and its
  // operands start at index 1 in both cases; in "list --fax" it counts as an operand and is
  // rejected.
  if (!args.empty() && args.front() == "--fax") {
    fileName = kFaxImageStoreFile;
    args.erase(args.begin());
  }
  if (args.empty()) return BadUsage("no command given");
  const std::string command = args.front();
  if (command.size() > 1 && command[0] == '-') return BadUsage("unknown option " + command);
  const Command* known = nullptr;
  for (const Command& c : kCommands)
    if (command == c.name) known = &c;
  if (!known) {
    return BadUsage("unknown command \"" + command +
                    "\"; the commands are list, show, export and import");
  }
  const std::size_t operands = args.size() - 1;
  // For "export" alone, operands is 0 and least is 1, giving "export needs FILE|- [NAME...]".
  // Passing this check is what makes args[1] valid below.
  if (operands < known->least || operands > known->most) {
    return BadUsage(known->most == 0 ? command + " takes no operands"
                                     : command + " needs " + known->operands);
  }
  auto file = cf::String::Create(fileName);
  if (command == "list") return List(file.get());
  if (command == "show") return Show(file.get(), args[1]);
  if (command == "export")
    return Export(file.get(), args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  // Import is what remains after the three tests above. A command added to kCommands needs its own
  // branch before this line, or it would run as an import.
  return Import(file.get(), args[1]);
}
