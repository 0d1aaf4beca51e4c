// ombrel-watermarks: the administrators' view of the shared watermark store. Lists the
// store, shows one record, and exports and imports watermarks with their font programs,
// so a site can give every computer the same watermarks.
#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/cf/format.h"
#include "platform/cf/plist.h"
#include "watermark/watermark_store.h"
#include "watermark/watermark_transfer.h"

namespace {

constexpr char kTool[] = "ombrel-watermarks";

constexpr char kUsage[] =
    "usage: ombrel-watermarks [--fax] list\n"
    "       ombrel-watermarks [--fax] show NAME\n"
    "       ombrel-watermarks [--fax] export FILE|- [NAME...]\n"
    "       ombrel-watermarks [--fax] import FILE\n"
    "Works on the shared watermark store, or with --fax on the cover-sheet pictures.\n";

void Fail(const std::string& text) {
  cf::Diagnose(std::string(kTool) + ": " + text + "\n");
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string Describe(const cf::Object* value) {
  if (auto number = cf::Cast<cf::Number>(value)) {
    if (!number->isFloat()) return number->description();
    return cf::FormatString("%g", {*number->doubleValue()});
  }
  if (auto text = cf::Cast<cf::String>(value)) return "\"" + text->str() + "\"";
  return value ? value->description() : "(missing)";
}

int List(const cf::String* file) {
  auto path = CopyPreferenceFileURL(file);
  auto root = cf::Ref<cf::Dictionary>::Retained(
      const_cast<cf::Dictionary*>(cf::Cast<cf::Dictionary>(CopyXMLData(file).get())));
  if (!root) {
    Fail((path ? path->str() : file->str()) + ": no store, or one that cannot be read");
    return 1;
  }
  Print("Watermarks in " + path->str() + ":\n");
  const cf::Array* list = root->get<cf::Array>(kWatermarkListKey);
  if (!list) Print("  (no list of names)\n");
  std::vector<std::string> listed;
  if (list) {
    for (const auto& item : *list) {
      auto name = cf::Cast<cf::String>(item.get());
      if (!name) continue;
      listed.push_back(name->str());
      Print("  " + name->str() + (root->get<cf::Dictionary>(name->view()) ? "" : "  (no record)") +
            "\n");
    }
  }
  std::string orphans, fonts;
  for (const auto& [key, value] : root->entries()) {
    if (auto program = cf::Cast<cf::Data>(value.get())) {
      fonts += "  " + key + "  (" + std::to_string(program->size()) + " bytes)\n";
    } else if (cf::Cast<cf::Dictionary>(value.get()) &&
               std::find(listed.begin(), listed.end(), key) == listed.end()) {
      orphans += "  " + key + "\n";
    }
  }
  if (!orphans.empty()) Print("Records not in the list:\n" + orphans);
  if (!fonts.empty()) Print("Font programs:\n" + fonts);
  return 0;
}

int Show(const cf::String* file, std::string_view name) {
  auto root = cf::Ref<cf::Object>(CopyXMLData(file));
  auto dict = cf::Cast<cf::Dictionary>(root.get());
  const cf::Dictionary* record = dict ? dict->get<cf::Dictionary>(name) : nullptr;
  if (!record) {
    Fail("no watermark named \"" + std::string(name) + "\" in the store");
    return 1;
  }
  auto text = record->get<cf::String>("textString");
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
  cf::Ref<cf::MutableArray> wanted;
  if (!names.empty()) {
    wanted = cf::MutableArray::Create();
    for (const std::string& name : names) {
      auto s = cf::String::Create(name);
      if (!s) {
        Fail("a name is not UTF-8 text");
        return 2;
      }
      wanted->append(s.get());
    }
  }
  cf::Ref<cf::MutableDictionary> exported;
  std::vector<std::string> missing;
  if (CopyWatermarkExport(file, wanted.get(), &exported, &missing) != noErr) {
    Fail("no store, or one that cannot be read; nothing exported");
    return 1;
  }
  // An export that leaves a name out would pass for a whole one; nothing is written.
  if (!missing.empty()) {
    for (const std::string& name : missing) Fail("no watermark named \"" + name + "\"");
    Fail("nothing exported");
    return 1;
  }
  std::string reason;
  const auto xml = cf::PropertyListCreateXMLData(exported.get(), &reason);
  if (!xml) {
    Fail(reason + "; nothing exported");
    return 1;
  }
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
  OSStatus status = noErr;
  std::string reason;
  auto plist = cf::PropertyListCreateFromFile(in, &status, &reason);
  if (!plist) {
    Fail(reason + "; the store was left untouched");
    return 1;
  }
  WatermarkImport result;
  const OSStatus err = ImportWatermarks(file, plist.get(), &result);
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const char* fileName = kWatermarkStoreFile;
  if (!args.empty() && args.front() == "--fax") {
    fileName = kFaxImageStoreFile;
    args.erase(args.begin());
  }
  auto file = cf::String::Create(fileName);
  const std::string command = args.empty() ? "" : args.front();
  if (command == "list" && args.size() == 1) return List(file.get());
  if (command == "show" && args.size() == 2) return Show(file.get(), args[1]);
  if (command == "export" && args.size() >= 2)
    return Export(file.get(), args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (command == "import" && args.size() == 2) return Import(file.get(), args[1]);
  cf::Diagnose(kUsage);
  return 2;
}
