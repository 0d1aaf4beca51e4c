#include "tools/pictures/pictures.h"

#include <cmath>
#include <memory>

#include "tools/pictures/fax_pictures.h"
#include "tools/pictures/finishing_pictures.h"
#include "tools/pictures/imageoptions_pictures.h"
#include "tools/pictures/paperoutput_pictures.h"
#include "tools/pictures/separator_pictures.h"
#include "tools/pictures/special_pages_pictures.h"
#include "tools/pictures/stock_pictures.h"
#include "tools/pictures/stock_setup_pictures.h"
#include "tools/pictures/style.h"
#include "tools/pictures/writers.h"

namespace pictures {
namespace {

constexpr RGB kBody{0.90, 0.91, 0.93};
constexpr RGB kPanel{0.78, 0.80, 0.84};
constexpr RGB kPaper{1.0, 1.0, 1.0};

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A filled, outlined box.
void Box(cairo_t* cr, double x, double y, double w, double h, const RGB& fill, double r = 2) {
  RoundedRect(cr, x, y, w, h, r);
  Set(cr, fill);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// A drawer front with its handle.
void Drawer(cairo_t* cr, double x, double y, double w, double h) {
  Box(cr, x, y, w, h, kPanel, 1.5);
  Set(cr, kInk);
  cairo_rectangle(cr, x + w / 2 - 6, y + h / 2 - 1, 12, 2);
  cairo_fill(cr);
}

// A tray sticking out of a side, with a sheet on it.
void OutputTray(cairo_t* cr, double x, double y, double length) {
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + length, y - 4);
  cairo_line_to(cr, x + length, y);
  cairo_line_to(cr, x, y + 4);
  cairo_close_path(cr);
  Set(cr, kPanel);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 3, y - 1);
  cairo_line_to(cr, x + length - 4, y - 4.5);
  Set(cr, kPaper);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

enum class Finisher { kNone, kCatch, kB, kC, kCBooklet };

// The printer: the engine in the middle, the high-capacity feeder on its left, the
// finisher on its right. Drawn for a 180 by 120 box.
void DrawPrinter(cairo_t* cr, bool highCapacity, Finisher finisher) {
  const double ex = 52, ey = 22, ew = 64, eh = 88;  // the engine
  // Scanner lid and its output gap.
  Box(cr, ex - 2, ey - 10, ew + 4, 10, kBody);
  Box(cr, ex, ey, ew, eh, kBody);
  // Control panel.
  Box(cr, ex + ew - 22, ey - 16, 20, 6, kAccent, 1);
  // Paper drawers.
  for (int i = 0; i < 3; ++i) Drawer(cr, ex + 4, ey + 34 + i * 17, ew - 8, 13);
  // The output slot under the lid.
  Set(cr, kInk);
  cairo_rectangle(cr, ex + 8, ey + 8, ew - 16, 2);
  cairo_fill(cr);

  if (highCapacity) {
    Box(cr, 4, ey + 30, 46, eh - 30, kBody);
    Drawer(cr, 8, ey + 38, 38, 30);
    Set(cr, kAccent);
    cairo_rectangle(cr, 8, ey + 74, 38, 3);
    cairo_fill(cr);
  }

  const double fx = ex + ew + 2;
  switch (finisher) {
    case Finisher::kNone:
      break;
    case Finisher::kCatch:
      OutputTray(cr, ex + ew, ey + 30, 26);
      break;
    case Finisher::kB:
      Box(cr, fx, ey + 20, 30, eh - 20, kBody);
      OutputTray(cr, fx + 30, ey + 34, 18);
      OutputTray(cr, fx + 30, ey + 52, 18);
      break;
    case Finisher::kC:
    case Finisher::kCBooklet:
      Box(cr, fx, ey - 4, 38, eh + 4, kBody);
      OutputTray(cr, fx + 38, ey + 10, 16);
      OutputTray(cr, fx + 38, ey + 30, 16);
      OutputTray(cr, fx + 38, ey + 50, 16);
      if (finisher == Finisher::kCBooklet) {
        // The booklet tray: a folded sheet in a cradle low on the finisher.
        Box(cr, fx + 6, ey + 66, 26, 14, kPanel, 1.5);
        cairo_move_to(cr, fx + 10, ey + 76);
        cairo_line_to(cr, fx + 19, ey + 69);
        cairo_line_to(cr, fx + 28, ey + 76);
        Set(cr, kAccent);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
      }
      break;
  }
}

// The arrow of the panel-stepping buttons: a triangle pointing up or down.
void DrawArrow(cairo_t* cr, double w, double h, bool up) {
  const double cx = w / 2, half = w * 0.32;
  const double top = h * 0.3, bottom = h * 0.7;
  if (up) {
    cairo_move_to(cr, cx, top);
    cairo_line_to(cr, cx + half, bottom);
    cairo_line_to(cr, cx - half, bottom);
  } else {
    cairo_move_to(cr, cx, bottom);
    cairo_line_to(cr, cx + half, top);
    cairo_line_to(cr, cx - half, top);
  }
  cairo_close_path(cr);
  Set(cr, kInk);
  cairo_fill(cr);
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

Surface Draw(const Picture& picture, int width, int height) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                  cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return {nullptr, nullptr};
  cairo_t* cr = cairo_create(surface.get());
  picture.draw(cr, width, height);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::vector<Picture> FeaturesPictures() {
  std::vector<Picture> all;
  // The arrow buttons of the panel shell.
  all.push_back({"ButtonGraphic_MacUp.png", 16, 16,
                 [](cairo_t* cr, double w, double h) { DrawArrow(cr, w, h, true); }});
  all.push_back({"ButtonGraphic_MacDown.png", 16, 16,
                 [](cairo_t* cr, double w, double h) { DrawArrow(cr, w, h, false); }});

  // The printer pictures of the About dialog, one per tray and finisher combination,
  // named as the installed options compose them.
  struct FinisherName {
    Finisher finisher;
    const char* suffix;
  };
  const FinisherName finishers[] = {{Finisher::kNone, ""},
                                    {Finisher::kCatch, "Catch"},
                                    {Finisher::kB, "BFin"},
                                    {Finisher::kC, "CFin"},
                                    {Finisher::kCBooklet, "CFinBK"}};
  for (bool highCapacity : {false, true}) {
    for (const FinisherName& f : finishers) {
      std::string name =
          std::string("Mimic_GR_Tolvane_") + (highCapacity ? "HCap_" : "") + f.suffix + ".gif";
      all.push_back({name, 180, 120, [highCapacity, f](cairo_t* cr, double, double) {
                       DrawPrinter(cr, highCapacity, f.finisher);
                     }});
    }
  }
  // The stock pictures: base sheets and their overlays.
  for (auto& picture : StockPictures()) all.push_back(std::move(picture));
  // The stock setup dialogs.
  for (auto& picture : StockSetupPictures()) all.push_back(std::move(picture));
  // The transparency separators dialog.
  for (auto& picture : SeparatorPictures()) all.push_back(std::move(picture));
  // The Paper/Output panel's job type, two-sided and colour pictures.
  for (auto& picture : PaperOutputPictures()) all.push_back(std::move(picture));
  // The Image Options panel's pictures and the About dialog's logos.
  for (auto& picture : ImageOptionsPictures()) all.push_back(std::move(picture));
  for (auto& picture : AboutPictures()) all.push_back(std::move(picture));
  // The Paper/Output panel's finishing pictures.
  for (auto& picture : FinishingPictures()) all.push_back(std::move(picture));
  for (auto& picture : BookletPictures()) all.push_back(std::move(picture));
  // The Special Pages panel's buttons and its dialogs' pictures.
  for (auto& picture : SpecialPagesPictures()) all.push_back(std::move(picture));
  // The fax dialogs' buttons.
  for (auto& picture : FaxPictures()) all.push_back(std::move(picture));
  return all;
}

bool EncodePicture(const Picture& picture, std::string* bytes, std::string* error) {
  bool encoded = false;
  if (EndsWith(picture.name, ".icns")) {
    Surface s16 = Draw(picture, 16, 16), s32 = Draw(picture, 32, 32),
            s128 = Draw(picture, 128, 128);
    if (!s16 || !s32 || !s128) {
      if (error) *error = picture.name + ": cannot draw";
      return false;
    }
    encoded = EncodeIconFamily(s16.get(), s32.get(), s128.get(), bytes, error);
  } else if (EndsWith(picture.name, ".gif") || EndsWith(picture.name, ".png")) {
    Surface surface = Draw(picture, picture.width, picture.height);
    if (!surface) {
      if (error) *error = picture.name + ": cannot draw";
      return false;
    }
    encoded = EndsWith(picture.name, ".gif") ? EncodeGIF(surface.get(), bytes, error)
                                             : EncodePNG(surface.get(), bytes, error);
  } else {
    if (error) *error = picture.name + ": no format for this file name";
    return false;
  }
  if (!encoded && error) *error = picture.name + ": " + *error;
  return encoded;
}

bool WritePicture(const Picture& picture, const std::string& directory, std::string* error) {
  std::string bytes;
  return EncodePicture(picture, &bytes, error) &&
         WritePictureFile(directory + "/" + picture.name, bytes, error);
}

}  // namespace pictures
