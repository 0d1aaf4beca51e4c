/*
 * Indexes a folder's files by bare name, then opens decoders and decodes pictures on first
 * request, keeping the results in static maps that all callers share. The lookups build on each
 * other: icons and images come from componentForFilename, which needs a path from fsSpecs, so a
 * manager must be constructed before a name resolves. A failure is not cached, so the next request
 * tries again. For icon views, SetIconName stores a name on the view, and the draw handler reads
 * it back at each draw event and passes it to DrawImage.
 */
#include "controls/image_import.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/cf/values.h"
#include "platform/toolkit/render.h"

// Static, so a second manager resets and refills the same maps. std::less<> lets find take a
// string_view without building a std::string.
std::map<std::string, std::string, std::less<>> ImageImportManager::fsSpecs;
std::map<std::string, std::unique_ptr<graphics::ImageDecoder>, std::less<>>
    ImageImportManager::components;
std::map<std::string, std::shared_ptr<const graphics::Image>, std::less<>>
    ImageImportManager::icons;
std::map<std::string, std::shared_ptr<const graphics::Image>, std::less<>>
    ImageImportManager::images;

namespace {

// What erasing paints: the window background.
constexpr graphics::Color kEraseColor{0.925, 0.925, 0.925};

// UTF-8 from native UTF-16 code units, up to the first NUL; unpaired surrogates become
// U+FFFD and an odd last byte is ignored.
std::string FromUTF16(const std::vector<std::uint8_t>& bytes) {
  // The bytes are copied into real char16_t storage because a byte vector does not promise the
  // alignment needed to read units in place.
  std::vector<char16_t> units(bytes.size() / 2);
  std::copy_n(bytes.data(), units.size() * 2, reinterpret_cast<std::uint8_t*>(units.data()));
  std::string out;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    std::uint32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Joins the two halves, and ++i consumes the second: D83D DE00 gives 0x10000 + (0x3D << 10)
      // + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    cf::AppendUTF8(out, c);
  }
  return out;
}

OSStatus IconDrawHandler(toolkit::EventHandlerCallRef, toolkit::Event* event, void*) {
  if (!event || event->eventClass != toolkit::kEventClassControl ||
      event->kind != toolkit::kEventControlDraw || !event->control || !event->context)
    return toolkit::eventNotHandledErr;
  std::vector<std::uint8_t> bytes;
  if (event->control->getProperty(kImagePropertyCreator, kImagePropertyTag, &bytes) != noErr)
    return toolkit::eventNotHandledErr;
  const std::string name = FromUTF16(bytes);
  // DrawImage returns noErr even when the picture cannot be found, so the event then counts as
  // handled and the view shows just the erased background.
  return DrawImage(name.c_str(), event->control, false, event->context);
}

// The one handler procedure of every icon view, made on first use.
toolkit::EventHandlerProc IconDrawProc() {
  static const toolkit::EventHandlerProc proc = IconDrawHandler;
  return proc;
}

}  // namespace

ImageImportManager::ImageImportManager(const std::string& folder) {
  // Entries are keyed by bare name, so what was cached from an earlier folder would hide a file of
  // the same name in this one.
  components.clear();
  icons.clear();
  images.clear();
  fsSpecs.clear();
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // The error_code forms do not throw: an error while walking ends the loop, and the files found
  // until then are still indexed.
  for (std::filesystem::recursive_directory_iterator
           it(folder, std::filesystem::directory_options::skip_permission_denied, ec),
       end;
       !ec && it != end; it.increment(ec)) {
    // Kept apart from ec so that one entry whose type cannot be read is skipped without ending the
    // walk.
    std::error_code typeError;
    if (it->is_regular_file(typeError)) files.push_back(it->path());
  }
  // Directory order is the file system's; path order makes "the later wins" stable.
  std::sort(files.begin(), files.end());
  // Assignment overwrites where emplace would keep the first: with a/ok.png and b/ok.png, the name
  // ok.png ends up at b/ok.png.
  for (const auto& path : files) fsSpecs[path.filename().string()] = path.string();
}

// The maps emptied here belong to the class, so destroying one manager also empties them for
// another that is still alive.
ImageImportManager::~ImageImportManager() {
  components.clear();
  icons.clear();
  fsSpecs.clear();
}

const graphics::ImageDecoder* ImageImportManager::componentForFilename(const char* name) {
  if (!name) return nullptr;
  if (auto it = components.find(std::string_view(name)); it != components.end())
    return it->second.get();
  auto file = fsSpecs.find(std::string_view(name));
  if (file == fsSpecs.end()) return nullptr;
  auto decoder = graphics::ImageDecoder::Open(file->second);
  if (!decoder) return nullptr;
  // The map owns the decoder through a unique_ptr, so the returned pointer stays good while
  // further entries are added.
  return components.emplace(name, std::move(decoder)).first->second.get();
}

std::shared_ptr<const graphics::Image> ImageImportManager::iconForFilename(const char* name) {
  if (!name) return nullptr;
  if (auto it = icons.find(std::string_view(name)); it != icons.end()) return it->second;
  const graphics::ImageDecoder* decoder = componentForFilename(name);
  // A file of another format is refused as an icon, but its decoder stays cached and
  // imageForFilename can still use it.
  if (!decoder || decoder->format() != graphics::ImageFormat::kIconFamily) return nullptr;
  auto icon = decoder->decode();
  if (!icon) return nullptr;
  icons.emplace(name, icon);
  return icon;
}

std::shared_ptr<const graphics::Image> ImageImportManager::imageForFilename(const char* name) {
  if (!name) return nullptr;
  if (auto it = images.find(std::string_view(name)); it != images.end()) return it->second;
  const graphics::ImageDecoder* decoder = componentForFilename(name);
  auto image = decoder ? decoder->decode() : nullptr;
  if (!image) return nullptr;
  images.emplace(name, image);
  return image;
}

OSStatus DrawImage(const char* name, toolkit::View* view, bool keepBackground,
                   graphics::Context* context) {
  if (!view || !context) return noErr;
  // View bounds are window coordinates; the window's picture has its content below the
  // title bar and inside the frame.
  const toolkit::Rect& b = view->bounds();
  const graphics::Rect bounds{b.x + toolkit::kWindowFrame, b.y + toolkit::kTitleBarHeight, b.width,
                              b.height};
  // Paired with popClip at the end; a return between the two would leave the clip on the caller's
  // context.
  context->pushClip(bounds);
  if (!keepBackground) context->fillRect(bounds, kEraseColor);
  // A name whose location has been forgotten draws nothing, even while images still holds its
  // picture, because the decoder is asked for first.
  const graphics::ImageDecoder* decoder = ImageImportManager::componentForFilename(name);
  auto image = decoder ? ImageImportManager::imageForFilename(name) : nullptr;
  if (image) {
    // Half the size difference, toward zero: a larger picture is cut evenly on both sides.
    const double dx = std::trunc((bounds.width - image->width) / 2);
    const double dy = std::trunc((bounds.height - image->height) / 2);
    context->drawImage(*image, {bounds.x + dx, bounds.y + dy, static_cast<double>(image->width),
                                static_cast<double>(image->height)});
  }
  context->popClip();
  return noErr;
}

OSStatus InitializeIcon(toolkit::View* view) {
  if (!view) return paramErr;
  // No user data is needed: the handler takes the view from the event and the name from the view's
  // property, so the name may be set or changed after this call.
  return toolkit::InstallEventHandler(view, IconDrawProc(),
                                      {{toolkit::kEventClassControl, toolkit::kEventControlDraw}},
                                      nullptr, nullptr);
}

void SetIconName(toolkit::View* view, const std::string& name) {
  if (!view) return;
  // One unit per character and no terminating NUL: "ok.png" becomes 6 units, 12 bytes in native
  // order. FromUTF16 stops at the end of the bytes.
  std::vector<char16_t> units(name.begin(), name.end());  // picture names are ASCII
  view->setProperty(
      kImagePropertyCreator, kImagePropertyTag,
      std::span(reinterpret_cast<const std::uint8_t*>(units.data()), units.size() * 2));
}
