// The system's standard dialogs: the colour picker and the file-open dialog. Each is a
// window of its own run modally, so the scripted user answers it as any dialog (types into
// its fields, then chooses or cancels) and screenshots show it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/view.h"

namespace toolkit {

// A colour as the platform passes it: three 16-bit components.
struct RGBColor {
  std::uint16_t red = 0, green = 0, blue = 0;
  bool operator==(const RGBColor&) const = default;
};

// The windows' names, as scripts know them, and their views.
inline constexpr char kColorPickerWindow[] = "ColorPicker";
inline constexpr char kFileOpenWindow[] = "FileOpen";
inline constexpr OSType kStandardDialogSignature = FourCC("stdd");
inline constexpr std::int32_t kColorPickerRedFieldID = 1;  // then green 2 and blue 3
inline constexpr std::int32_t kColorPickerSampleID = 4;
inline constexpr std::int32_t kFileOpenPathFieldID = 5;
inline constexpr std::int32_t kFileOpenListID = 6;

// The colour picker titled prompt, showing in (components 0 to 255 in its "Red:",
// "Green:" and "Blue:" fields, each n standing for n × 257). *picked is true and *out the
// colour when the user chooses OK; false, with *out untouched, on Cancel. A field that
// is not a number from 0 to 255 makes OK beep and the picker stay. paramErr for a null
// argument; else the modal loop's error.
[[nodiscard]] OSStatus GetColor(std::string_view prompt, const RGBColor& in, RGBColor* out,
                                bool* picked);

// Type identifiers a file-open dialog can be limited to; "public.image" stands for all the
// picture types after it.
inline constexpr const char* kPictureTypes[] = {
    "public.image", "public.jpeg",       "public.jpeg-2000",
    "public.tiff",  "com.apple.pict",    "com.compuserve.gif",
    "public.png",   "com.microsoft.bmp", "com.apple.quicktime-image"};

struct FileOpenOptions {
  std::string title = "Open";
  std::vector<std::string> types;  // empty: any file
  std::string folder;              // where relative names are looked for; empty: the current one
};

struct FileOpenReply {
  bool chosen = false;
  std::string displayName;  // the file's name as the user sees it
  std::string path;         // its POSIX path
};

// The file-open dialog: a "File:" field for the file's name or path, the files of the
// folder it shows that may be chosen, Open and Cancel. Open takes only an existing regular
// file of one of the types (by its name's extension; beeps otherwise and stays). On Open
// *reply says chosen with the display name and the path; on Cancel not chosen. paramErr
// for a null reply; else the modal loop's error.
[[nodiscard]] OSStatus RunFileOpenDialog(const FileOpenOptions& options, FileOpenReply* reply);

// Whether the file's name has an extension of one of types (empty: any name).
bool FileNameHasType(std::string_view name, const std::vector<std::string>& types);
// Whether path names an existing regular file; paths longer than the system takes whole
// are followed one folder at a time.
bool IsExistingRegularFile(const std::string& path);

}  // namespace toolkit
