// Window layouts: JSON files in a bundle's resources, one per layout name.
//
// A layout file NAME.json holds named template windows:
//
//   {"windows": {"Dialog": {"title": "Setup", "bounds": [0, 0, 400, 300],
//                "class": "movable-modal", "defaultButton": ["Test", 1],
//                "views": [{"class": "PushButton", "signature": "Test", "id": 1,
//                           "bounds": [300, 260, 80, 20], "title": "OK", "command": "ok  "}]}}}
//
// Bounds are [x, y, width, height]; a view's are relative to its container in the file
// and become window coordinates once made. Other view keys: "value", "min", "max",
// "text", "visible", "enabled", "active", "password", "menu" (items {"text", "command",
// "ref", "enabled", "checked", "submenu"} or {"separator": true}), "tabs" (titles),
// "items" (the list of a ComboBox), "increment" (of LittleArrows and Slider),
// "image" (a PNG of the resources folder), "properties" ([{"creator", "tag", and one of
// "string", "utf16", "int32"}]), "columns" (of a DataBrowser: [{"property", "title",
// "width", "truncation" ("end", "middle", "none"), "sortable"}]), "singleSelection" (of a
// DataBrowser) and "views". A window's "cancelButton" and
// "defaultButton" name views by [signature, id]. Unknown keys are errors, so a typing
// slip in a layout is found when it is read, not when a view goes missing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/bundle.h"
#include "platform/toolkit/view.h"

namespace toolkit {

class Layout;
// Frees a layout; windows made from it stay.
struct LayoutDeleter {
  void operator()(Layout* layout) const;
};
using LayoutRef = std::unique_ptr<Layout, LayoutDeleter>;

// Reads the layout NAME.json of the bundle's resources folder. *layout receives it. On
// failure one line naming the file and what is wrong goes to Diagnose (and, when given,
// to *error): kLayoutFileNotFoundErr, kLayoutMalformedErr (with line and column, or the
// path of the bad value), kLayoutWrongTypeErr; paramErr for a null bundle or out argument.
[[nodiscard]] OSStatus CreateLayoutReferenceWithBundle(const cf::Bundle* bundle,
                                                       std::string_view name, LayoutRef* layout,
                                                       std::string* error = nullptr);
// The same for a file anywhere; images are looked for beside it.
[[nodiscard]] OSStatus CreateLayoutReferenceFromFile(const std::string& path, LayoutRef* layout,
                                                     std::string* error = nullptr);
// The same for layout text in memory; name stands for the file in messages.
[[nodiscard]] OSStatus CreateLayoutReferenceFromText(std::string_view text, std::string_view name,
                                                     std::string_view imageFolder,
                                                     LayoutRef* layout,
                                                     std::string* error = nullptr);
// Makes a new hidden window from the template window named name. kLayoutObjectNotFoundErr
// (with a line) when the layout has no such window.
[[nodiscard]] OSStatus CreateWindowFromLayout(const Layout& layout, std::string_view name,
                                              Window** window);
// The names of the layout's template windows, in name order.
std::vector<std::string> LayoutWindowNames(const Layout& layout);
// Frees the layout; windows made from it stay.
inline void DisposeLayoutReference(LayoutRef* layout) {
  if (layout) layout->reset();
}

}  // namespace toolkit
