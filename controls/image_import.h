// The image manager: the pictures of a bundle's resources folder by file name, with
// class-wide caches, and drawing a named picture centred in a view.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/graphics/context.h"
#include "platform/graphics/image.h"
#include "platform/toolkit/view.h"

// The property a picture view keeps its file name under (UTF-16 code units).
inline constexpr OSType kImagePropertyCreator = FourCC("OPDE");
inline constexpr OSType kImagePropertyTag = FourCC("SImg");

class ImageImportManager {
 public:
  // Empties the caches and records every file in folder and, recursively, its
  // subfolders by file name (of two with the same name, the later in path order wins).
  // A folder that cannot be read leaves the index empty.
  explicit ImageImportManager(const std::string& folder);
  // Closes every decoder, releases every icon and forgets the file locations.
  ~ImageImportManager();
  ImageImportManager(const ImageImportManager&) = delete;
  ImageImportManager& operator=(const ImageImportManager&) = delete;

  // The cached decoder for the file, opened on first use. Borrowed; valid until the next
  // manager is made or this one goes. Null for a null name, one not in the index, or a
  // file no decoder accepts (also one over the picture bounds of graphics::ImageDecoder).
  static const graphics::ImageDecoder* componentForFilename(const char* name);
  // The cached icon of an icon-family file (its largest member). Null for a name not in
  // the index or a file that is no icon family.
  static std::shared_ptr<const graphics::Image> iconForFilename(const char* name);
  // The cached picture of the file (its first image). Null for a null name, one not in
  // the index, or a file that does not decode.
  static std::shared_ptr<const graphics::Image> imageForFilename(const char* name);

  // The caches, by file name.
  static std::map<std::string, std::string, std::less<>> fsSpecs;  // the file's path
  static std::map<std::string, std::unique_ptr<graphics::ImageDecoder>, std::less<>> components;
  static std::map<std::string, std::shared_ptr<const graphics::Image>, std::less<>> icons;
  static std::map<std::string, std::shared_ptr<const graphics::Image>, std::less<>> images;
};

// Draws the named picture at its natural size centred in the view's bounds, clipped to
// them, into context (a picture of the view's window as the toolkit draws it); unless
// keepBackground, erases the bounds first. A missing name, file or decoder draws nothing.
// Always returns 0.
[[nodiscard]] OSStatus DrawImage(const char* name, toolkit::View* view, bool keepBackground,
                                 graphics::Context* context);

// Makes the view draw the picture named by its ('OPDE', 'SImg') property, erasing first;
// a view without the property is drawn by the toolkit as usual. paramErr for a null
// view, else the handler installation's result.
[[nodiscard]] OSStatus InitializeIcon(toolkit::View* view);
// Names the picture an icon view draws: sets its ('OPDE', 'SImg') property to name (an
// ASCII file name) without redrawing. Nothing for a null view.
void SetIconName(toolkit::View* view, const std::string& name);
