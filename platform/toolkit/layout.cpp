/*
 * Reads JSON layout text into plain spec structs and builds windows from those specs later, as
 * often as asked. The bundle entry point hands over to the file one, which hands over to the text
 * one; there the text is parsed and a Reader checks it and fills one WindowSpec per template
 * window. A Layout is handed out after the whole text has passed, so making a window does no JSON
 * work. CreateWindowFromLayout looks a spec up by name and MakeViews walks its view tree, creating
 * containers before the views inside them. The functions that read or look up a layout send their
 * failures through Report, which forms the one-line message and passes the status back.
 */
#include "platform/toolkit/layout.h"

#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/cf/diagnostics.h"
#include "platform/cf/file_io.h"
#include "platform/toolkit/list_view.h"
#include "platform/toolkit/utf8.h"

namespace toolkit {

using nlohmann::json;

namespace {

// A menu item as read, kept as plain data so that MakeMenu can build a fresh Menu from it for each
// window.
struct ItemSpec {
  std::string text;
  FourCharCode command = 0;
  std::uint32_t ref = 0;
  bool enabled = true, checked = false, separator = false;
  std::vector<ItemSpec> submenu;
  // Kept apart from the list itself: "submenu": [] gives an item with an empty submenu, while a
  // missing key gives an item with none.
  bool hasSubmenu = false;
};

// The value is already turned into its final bytes here, so MakeViews passes it on without knowing
// whether it came from a string, UTF-16 or a number.
struct PropertySpec {
  OSType creator = 0, tag = 0;
  std::vector<std::uint8_t> bytes;
};

// A view and, through views, everything inside it. The initial values are what a view gets when
// the layout leaves a key out.
struct ViewSpec {
  std::vector<ListColumn> columns;
  bool singleSelection = false;
  ViewKind kind = ViewKind::kUserPane;
  ControlID id;
  FourCharCode command = 0;
  // Relative to the container, as written in the layout. MakeViews adds the container's origin and
  // leaves the spec as it is, so a second window comes out the same.
  Rect bounds;
  std::string title, text, image;
  // Read once with the layout and shared from then on, so making another window does not read the
  // PNG again. Null when it was not loaded.
  std::shared_ptr<const graphics::Image> picture;
  // An empty optional means that the setter is not called at all, which differs from setting 0.
  std::optional<std::int32_t> value, min, max;
  bool visible = true, enabled = true, active = true, password = false;
  bool hasMenu = false;
  std::vector<ItemSpec> menu;
  std::vector<std::string> tabs, items;
  std::int32_t increment = 0;
  std::vector<PropertySpec> properties;
  std::vector<ViewSpec> views;
};

struct WindowSpec {
  std::string title;
  Rect bounds;
  WindowClass windowClass = WindowClass::kMovableModal;
  // When set, the pair is known to match a view of this window, because the Reader checks it
  // against views first.
  std::optional<ControlID> defaultButton, cancelButton;
  std::vector<ViewSpec> views;
};

// Bounds the recursion of the Reader, and with it that of MakeMenu and MakeViews, which follow the
// same trees. Counting starts at 0 and 32 still passes, so 33 levels are accepted.
constexpr int kMaxDepth = 32;

// Records where a parse stopped without throwing.
class ErrorSax : public nlohmann::json_sax<json> {
 public:
  // A count of characters read, including the one that stopped the parser, so the offending
  // character sits at index position - 1.
  std::size_t position = 0;
  std::string what;
  // The value events accept whatever comes and drop it, since the one result wanted from this pass
  // is the error.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  // An empty token means that the text ended too early. Long tokens are cut to 20 bytes to keep
  // the message short, and returning false ends the parse.
  bool parse_error(std::size_t pos, const std::string& token,
                   const nlohmann::detail::exception&) override {
    position = pos;
    what = token.empty() ? "unexpected end of text" : "unexpected '" + token.substr(0, 20) + "'";
    return false;
  }
};

// Checks JSON values and copies them into specs. Its reading methods return false on the first
// problem, with the reason in error, and may leave their output partly filled, so a caller must
// drop the spec after a false.
class Reader {
 public:
  explicit Reader(std::string imageFolder) : folder_(std::move(imageFolder)) {}
  std::string error;

  // Returns false so that a check can end with "return fail(...)". The first message wins, which
  // keeps the innermost path, such as windows.Dialog.views[0].bounds.
  bool fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = path + ": " + what;
    return false;
  }

  // Expects an object. A key written twice in the text arrives here once, as the parser keeps one
  // value per key.
  bool keysAllowed(const json& object, const std::string& path,
                   std::initializer_list<const char*> allowed) {
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool ok = false;
      for (const char* a : allowed) ok = ok || it.key() == a;
      if (!ok) return fail(path, "unknown key \"" + it.key() + "\"");
    }
    return true;
  }

  // The text is copied before it is checked, so *out is already overwritten when the UTF-8 test
  // fails.
  bool str(const json& v, const std::string& path, std::string* out) {
    if (!v.is_string()) return fail(path, "expected a string");
    *out = v.get_ref<const std::string&>();
    if (!cf::IsValidUTF8(*out)) return fail(path, "not valid UTF-8");
    return true;
  }

  // Packs four characters with the first in the highest byte: "ok  " becomes 0x6F6B2020. The
  // trailing spaces must be written out, as "ok" alone has two bytes and is refused. A code read
  // this way is never 0, since each byte is at least 0x20.
  bool code(const json& v, const std::string& path, FourCharCode* out) {
    std::string s;
    if (!str(v, path, &s)) return false;
    if (s.size() != 4) return fail(path, "expected a four-character code");
    // Works whether char is signed or not: a byte from 0x80 up is either negative and below 0x20,
    // or above 0x7E.
    for (char c : s)
      if (c < 0x20 || c > 0x7E)
        return fail(path, "expected a four-character code of printable ASCII");
    *out = static_cast<FourCharCode>(static_cast<unsigned char>(s[0])) << 24 |
           static_cast<FourCharCode>(static_cast<unsigned char>(s[1])) << 16 |
           static_cast<FourCharCode>(static_cast<unsigned char>(s[2])) << 8 |
           static_cast<unsigned char>(s[3]);
    return true;
  }

  // Takes whole numbers alone: 5 passes, but 5.0 is stored as a floating-point number and ends at
  // the last line.
  bool int32(const json& v, const std::string& path, std::int32_t* out) {
    if (v.is_number_integer()) {
      const auto n = v.get<std::int64_t>();
      // Must look at the unsigned value. 18446744073709551615 read as a signed 64-bit number
      // becomes -1, which would pass the range test below.
      if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX))
        return fail(path, "number out of the 32-bit range");
      if (n < INT32_MIN || n > INT32_MAX) return fail(path, "number out of the 32-bit range");
      *out = static_cast<std::int32_t>(n);
      return true;
    }
    return fail(path, "expected a whole number");
  }

  bool boolean(const json& v, const std::string& path, bool* out) {
    if (!v.is_boolean()) return fail(path, "expected true or false");
    *out = v.get<bool>();
    return true;
  }

  // Fractions and negative positions are allowed, and so is a zero width or height. The limit of
  // 100000 is itself accepted, in both directions.
  bool rect(const json& v, const std::string& path, Rect* out) {
    if (!v.is_array() || v.size() != 4) return fail(path, "expected [x, y, width, height]");
    double n[4];
    for (int i = 0; i < 4; ++i) {
      if (!v[i].is_number()) return fail(path, "expected [x, y, width, height]");
      n[i] = v[i].get<double>();
      // NaN needs its own test, because it compares false with everything and would pass the size
      // limit.
      if (!std::isfinite(n[i]) || std::fabs(n[i]) > 100000)
        return fail(path, "a coordinate out of range");
    }
    if (n[2] < 0 || n[3] < 0) return fail(path, "a negative width or height");
    *out = {n[0], n[1], n[2], n[3]};
    return true;
  }

  // The second element is not looked at once the first has failed, so the message names the first
  // bad one.
  bool controlID(const json& v, const std::string& path, ControlID* out) {
    if (!v.is_array() || v.size() != 2) return fail(path, "expected [signature, id]");
    return code(v[0], path + "[0]", &out->signature) && int32(v[1], path + "[1]", &out->id);
  }

  // Calls itself for submenus with depth raised by one. Finished items are appended in file order,
  // which becomes the order in the menu.
  bool menu(const json& v, const std::string& path, std::vector<ItemSpec>* out, int depth) {
    if (depth > kMaxDepth) return fail(path, "menus nested too deeply");
    if (!v.is_array()) return fail(path, "expected a list of menu items");
    for (std::size_t i = 0; i < v.size(); ++i) {
      const std::string p = path + "[" + std::to_string(i) + "]";
      const json& it = v[i];
      if (!it.is_object()) return fail(p, "expected a menu item object");
      if (!keysAllowed(it, p,
                       {"text", "command", "ref", "enabled", "checked", "separator", "submenu"}))
        return false;
      ItemSpec item;
      // "separator": false is accepted and leaves an ordinary item, which then needs its text like
      // the others.
      if (it.contains("separator")) {
        if (!boolean(it["separator"], p + ".separator", &item.separator)) return false;
        // Since a separator may have no other key, the checks further down find nothing to read
        // for it.
        if (item.separator && it.size() != 1) return fail(p, "a separator has no other keys");
      }
      if (!item.separator) {
        // The key is required, but an empty text passes.
        if (!it.contains("text")) return fail(p, "a menu item needs \"text\"");
        if (!str(it["text"], p + ".text", &item.text)) return false;
      }
      if (it.contains("command") && !code(it["command"], p + ".command", &item.command))
        return false;
      // A ref may be written as a signed or an unsigned 32-bit number, so int32 is too narrow
      // here.
      if (it.contains("ref")) {
        if (!it["ref"].is_number_integer()) return fail(p + ".ref", "expected a whole number");
        const auto n = it["ref"].get<std::int64_t>();
        // The second half catches numbers above the signed 64-bit range, which have turned
        // negative in n and could look valid.
        if (n < INT32_MIN || n > static_cast<std::int64_t>(UINT32_MAX) ||
            (it["ref"].is_number_unsigned() && it["ref"].get<std::uint64_t>() > UINT32_MAX))
          return fail(p + ".ref", "number out of the 32-bit range");
        // The conversion wraps modulo 2^32, so -1 and 4294967295 both store 0xFFFFFFFF.
        item.ref = static_cast<std::uint32_t>(n);
      }
      if (it.contains("enabled") && !boolean(it["enabled"], p + ".enabled", &item.enabled))
        return false;
      if (it.contains("checked") && !boolean(it["checked"], p + ".checked", &item.checked))
        return false;
      if (it.contains("submenu")) {
        item.hasSubmenu = true;
        if (!menu(it["submenu"], p + ".submenu", &item.submenu, depth + 1)) return false;
      }
      out->push_back(std::move(item));
    }
    return true;
  }

  // Turns one property into creator, tag and raw bytes. The bytes carry no type mark, so whoever
  // reads the property must know which form was written.
  bool property(const json& v, const std::string& p, PropertySpec* out) {
    if (!v.is_object()) return fail(p, "expected a property object");
    if (!keysAllowed(v, p, {"creator", "tag", "string", "utf16", "int32"})) return false;
    if (!v.contains("creator") || !v.contains("tag"))
      return fail(p, "a property needs \"creator\" and \"tag\"");
    if (!code(v["creator"], p + ".creator", &out->creator) ||
        !code(v["tag"], p + ".tag", &out->tag))
      return false;
    // The allowed keys are creator, tag and three value keys. With the first two present, a size
    // of 3 means exactly one value key, and the last branch below can take "int32" for granted.
    if (v.size() != 3)
      return fail(p, "a property needs exactly one of \"string\", \"utf16\", \"int32\"");
    std::string s;
    if (v.contains("string")) {
      if (!str(v["string"], p + ".string", &s)) return false;
      // The UTF-8 bytes alone, with no terminating zero. An empty string gives an empty property.
      out->bytes.assign(s.begin(), s.end());
    } else if (v.contains("utf16")) {
      if (!str(v["utf16"], p + ".utf16", &s)) return false;
      // Native-order UTF-16 code units, as the system reads file names back.
      for (std::size_t at = 0; at < s.size(); at += CharacterLength(s, at)) {
        char32_t c = CharacterAt(s, at);
        // Appends the two bytes of a unit in the order they have in memory, so the result depends
        // on the byte order of the machine.
        auto put = [&](std::uint16_t unit) {
          const auto* b = reinterpret_cast<const std::uint8_t*>(&unit);
          out->bytes.insert(out->bytes.end(), b, b + 2);
        };
        // Characters beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
        // upper ten bits are 0x3D and its lower ten 0x200, giving 0xD83D and 0xDE00.
        if (c >= 0x10000) {
          c -= 0x10000;
          put(static_cast<std::uint16_t>(0xD800 + (c >> 10)));
          put(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
          put(static_cast<std::uint16_t>(c));
        }
      }
    } else {
      std::int32_t n = 0;
      if (!int32(v["int32"], p + ".int32", &n)) return false;
      // Four bytes in the machine's own order, like the UTF-16 units above.
      const auto* b = reinterpret_cast<const std::uint8_t*>(&n);
      out->bytes.assign(b, b + 4);
    }
    return true;
  }

  // Reads one view and, through views, its children. The class comes first because the keys that
  // belong to certain classes are checked against out->kind further down.
  bool view(const json& v, const std::string& p, ViewSpec* out, int depth) {
    if (depth > kMaxDepth) return fail(p, "views nested too deeply");
    if (!v.is_object()) return fail(p, "expected a view object");
    // This list covers the keys of all classes together. A key that is known but does not suit the
    // class is refused later, with a message that says where it belongs.
    if (!keysAllowed(v, p,
                     {"class",   "signature",  "id",    "bounds",  "title",          "text",
                      "command", "value",      "min",   "max",     "visible",        "enabled",
                      "active",  "password",   "menu",  "tabs",    "items",          "increment",
                      "image",   "properties", "views", "columns", "singleSelection"}))
      return false;
    std::string cls;
    if (!v.contains("class")) return fail(p, "a view needs \"class\"");
    if (!str(v["class"], p + ".class", &cls)) return false;
    if (!ViewKindFromName(cls, &out->kind))
      return fail(p + ".class", "unknown view class \"" + cls + "\"");
    if (!v.contains("bounds")) return fail(p, "a view needs \"bounds\"");
    if (!rect(v["bounds"], p + ".bounds", &out->bounds)) return false;
    // A view may leave out its signature, its id or both; the spec then keeps the values of a new
    // ControlID.
    if (v.contains("signature") && !code(v["signature"], p + ".signature", &out->id.signature))
      return false;
    if (v.contains("id") && !int32(v["id"], p + ".id", &out->id.id)) return false;
    if (v.contains("command") && !code(v["command"], p + ".command", &out->command)) return false;
    if (v.contains("title") && !str(v["title"], p + ".title", &out->title)) return false;
    if (v.contains("text") && !str(v["text"], p + ".text", &out->text)) return false;
    // The order of reading has no effect on the result, as MakeViews sets the limits before the
    // value whatever the order in the file.
    for (auto [key, slot] :
         {std::pair{"value", &out->value}, {"min", &out->min}, {"max", &out->max}}) {
      if (!v.contains(key)) continue;
      std::int32_t n = 0;
      if (!int32(v[key], p + "." + key, &n)) return false;
      *slot = n;
    }
    // The slots already hold their defaults, so a missing key leaves visible, enabled and active
    // true and password false.
    for (auto [key, slot] : {std::pair{"visible", &out->visible},
                             {"enabled", &out->enabled},
                             {"active", &out->active},
                             {"password", &out->password}})
      if (v.contains(key) && !boolean(v[key], p + "." + key, slot)) return false;
    // hasMenu is set even for an empty list, which makes the button get an empty Menu. Menu
    // nesting is counted from 0 for each view, apart from the nesting of views.
    if (v.contains("menu")) {
      if (out->kind != ViewKind::kPopupButton && out->kind != ViewKind::kBevelButton)
        return fail(p + ".menu", "only popup and bevel buttons have menus");
      out->hasMenu = true;
      if (!menu(v["menu"], p + ".menu", &out->menu, 0)) return false;
    }
    if (v.contains("tabs")) {
      if (out->kind != ViewKind::kTabControl)
        return fail(p + ".tabs", "only tab controls have tabs");
      const json& t = v["tabs"];
      if (!t.is_array()) return fail(p + ".tabs", "expected a list of tab titles");
      for (std::size_t i = 0; i < t.size(); ++i) {
        std::string title;
        if (!str(t[i], p + ".tabs[" + std::to_string(i) + "]", &title)) return false;
        out->tabs.push_back(std::move(title));
      }
    }
    // The texts are added to the combo box one by one later, so their order here is the order in
    // its list.
    if (v.contains("items")) {
      if (out->kind != ViewKind::kComboBox)
        return fail(p + ".items", "only combo boxes have a list of items");
      const json& t = v["items"];
      if (!t.is_array()) return fail(p + ".items", "expected a list of texts");
      for (std::size_t i = 0; i < t.size(); ++i) {
        std::string item;
        if (!str(t[i], p + ".items[" + std::to_string(i) + "]", &item)) return false;
        out->items.push_back(std::move(item));
      }
    }
    // The two keys share one class test. When both are present on a wrong class, the message names
    // columns.
    if (v.contains("columns") || v.contains("singleSelection")) {
      if (out->kind != ViewKind::kDataBrowser)
        return fail(p + (v.contains("columns") ? ".columns" : ".singleSelection"),
                    "only list views (DataBrowser) have columns and a selection mode");
      if (v.contains("singleSelection") &&
          !boolean(v["singleSelection"], p + ".singleSelection", &out->singleSelection))
        return false;
      if (v.contains("columns") && !columns(v["columns"], p + ".columns", &out->columns))
        return false;
    }
    if (v.contains("increment")) {
      if (out->kind != ViewKind::kLittleArrows && out->kind != ViewKind::kSlider)
        return fail(p + ".increment", "only little arrows and sliders have an increment");
      if (!int32(v["increment"], p + ".increment", &out->increment)) return false;
      // 0 is allowed and means the same as leaving the key out.
      if (out->increment < 0) return fail(p + ".increment", "a negative increment");
    }
    // The name is joined to the image folder, so it must stay relative. "icons/a.png" passes;
    // "a..b.png" does not, because two dots are refused wherever they stand. With an empty folder
    // the name is kept and no file is opened.
    if (v.contains("image")) {
      if (!str(v["image"], p + ".image", &out->image)) return false;
      if (out->image.empty() || out->image.find("..") != std::string::npos || out->image[0] == '/')
        return fail(p + ".image", "expected a file name inside the resources folder");
      // A picture that does not decode is drawn as its name; the view still exists.
      if (!folder_.empty()) out->picture = graphics::ReadPNG(folder_ + "/" + out->image);
    }
    // Properties keep their file order and are set on the view in that order.
    if (v.contains("properties")) {
      const json& props = v["properties"];
      if (!props.is_array()) return fail(p + ".properties", "expected a list of properties");
      for (std::size_t i = 0; i < props.size(); ++i) {
        PropertySpec prop;
        if (!property(props[i], p + ".properties[" + std::to_string(i) + "]", &prop)) return false;
        out->properties.push_back(std::move(prop));
      }
    }
    // Handled last, so the view's own keys are reported before those of its children.
    if (v.contains("views")) {
      const json& children = v["views"];
      if (!children.is_array()) return fail(p + ".views", "expected a list of views");
      // An empty list is accepted for every class, as there is nothing to place.
      if (!children.empty() && out->kind != ViewKind::kUserPane &&
          out->kind != ViewKind::kGroupBox && out->kind != ViewKind::kTabControl)
        return fail(p + ".views", std::string("a ") + ViewKindName(out->kind) + " holds no views");
      return views(children, p + ".views", &out->views, depth + 1);
    }
    return true;
  }

  // [{"property": "PAGE", "title": "Page(s)", "width": 80, "truncation": "end",
  //   "sortable": true}, ...]; truncation is "end" (the default), "middle" or "none".
  bool columns(const json& list, const std::string& p, std::vector<ListColumn>* out) {
    if (!list.is_array()) return fail(p, "expected a list of columns");
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string q = p + "[" + std::to_string(i) + "]";
      const json& c = list[i];
      if (!c.is_object()) return fail(q, "expected a column object");
      if (!keysAllowed(c, q, {"property", "title", "width", "truncation", "sortable"}))
        return false;
      ListColumn col;
      if (!c.contains("property")) return fail(q, "a column needs \"property\"");
      if (!code(c["property"], q + ".property", &col.property)) return false;
      // out holds the columns read so far. ListView::addColumn refuses a repeated property too,
      // but finding it here gives a message with the path, and no window has to be thrown away.
      for (const ListColumn& other : *out)
        if (other.property == col.property) return fail(q + ".property", "a second such column");
      if (c.contains("title") && !str(c["title"], q + ".title", &col.title)) return false;
      // Whole numbers from 0 up. Without the key the column keeps the initial width of ListColumn.
      if (c.contains("width")) {
        std::int32_t w = 0;
        if (!int32(c["width"], q + ".width", &w)) return false;
        if (w < 0) return fail(q + ".width", "a negative width");
        col.width = w;
      }
      if (c.contains("truncation")) {
        std::string t;
        if (!str(c["truncation"], q + ".truncation", &t)) return false;
        if (t == "end") {
          col.truncation = ListTruncation::kEnd;
        } else if (t == "middle") {
          col.truncation = ListTruncation::kMiddle;
        } else if (t == "none") {
          col.truncation = ListTruncation::kNone;
        } else {
          return fail(q + ".truncation", "expected \"end\", \"middle\" or \"none\"");
        }
      }
      if (c.contains("sortable") && !boolean(c["sortable"], q + ".sortable", &col.sortable))
        return false;
      out->push_back(std::move(col));
    }
    return true;
  }

  // The caller has already checked that list is an array. Depth is passed on unchanged; view
  // raises it when it goes into its children.
  bool views(const json& list, const std::string& p, std::vector<ViewSpec>* out, int depth) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      ViewSpec desc;
      if (!view(list[i], p + "[" + std::to_string(i) + "]", &desc, depth)) return false;
      out->push_back(std::move(desc));
    }
    return true;
  }

  // Reads one template window. Title, class and views may be missing, and a window without a class
  // becomes a movable modal one.
  bool window(const json& v, const std::string& p, WindowSpec* out) {
    if (!v.is_object()) return fail(p, "expected a window object");
    if (!keysAllowed(v, p, {"title", "bounds", "class", "defaultButton", "cancelButton", "views"}))
      return false;
    if (v.contains("title") && !str(v["title"], p + ".title", &out->title)) return false;
    if (!v.contains("bounds")) return fail(p, "a window needs \"bounds\"");
    if (!rect(v["bounds"], p + ".bounds", &out->bounds)) return false;
    if (v.contains("class")) {
      std::string c;
      if (!str(v["class"], p + ".class", &c)) return false;
      static const std::map<std::string, WindowClass, std::less<>> kClasses = {
          {"document", WindowClass::kDocument},
          {"movable-modal", WindowClass::kMovableModal},
          {"sheet", WindowClass::kSheet},
          {"alert", WindowClass::kAlert}};
      auto found = kClasses.find(c);
      if (found == kClasses.end()) return fail(p + ".class", "unknown window class \"" + c + "\"");
      out->windowClass = found->second;
    }
    // Must come before the buttons, which are looked up among these views.
    if (v.contains("views")) {
      if (!v["views"].is_array()) return fail(p + ".views", "expected a list of views");
      if (!views(v["views"], p + ".views", &out->views, 0)) return false;
    }
    for (auto [key, slot] :
         {std::pair{"defaultButton", &out->defaultButton}, {"cancelButton", &out->cancelButton}}) {
      if (!v.contains(key)) continue;
      ControlID id;
      if (!controlID(v[key], p + "." + key, &id)) return false;
      // Checked at reading time, so a wrong button is reported with its path and not found missing
      // when the window is made.
      if (!Contains(out->views, id))
        return fail(p + "." + key, "no view of the window has that signature and id");
      *slot = id;
    }
    return true;
  }

  // Searches the whole tree, so a default button may sit inside a group box or a tab control.
  static bool Contains(const std::vector<ViewSpec>& list, ControlID id) {
    for (const auto& v : list)
      if (v.id == id || Contains(v.views, id)) return true;
    return false;
  }

 private:
  // Empty means that pictures are not loaded.
  std::string folder_;
};

std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t position) {
  std::size_t line = 1, column = 1;
  // Written as i + 1 < position, since position - 1 would wrap for 0. A position past the end
  // stops at the end of the text.
  for (std::size_t i = 0; i + 1 < position && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return {line, column};
}

// A message is one line even when it quotes a text of the file with control characters.
std::string OneLine(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Unsigned, so that bytes of UTF-8 characters count as 0x80 and up and are copied unchanged. A
    // tab comes out as \x09.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// Returns the status it was given, so a failing function can report and return in one statement.
// The line break goes to Diagnose alone; *error receives the bare line, and error may be null.
OSStatus Report(OSStatus status, const std::string& text, std::string* error) {
  const std::string line = OneLine(text);
  cf::Diagnose(line + "\n");
  if (error) *error = line;
  return status;
}

}  // namespace

// What a LayoutRef owns. The specs are only read after loading, so one layout can serve many
// windows.
class Layout {
 public:
  // The name or path given at loading, kept for messages about windows that are not found.
  std::string file;
  // The transparent comparison lets CreateWindowFromLayout search with a string_view without
  // building a string.
  std::map<std::string, WindowSpec, std::less<>> windows;
};

// Lives here because the header merely declares Layout, and deleting needs the full type.
void LayoutDeleter::operator()(Layout* layout) const {
  delete layout;
}

// The names are copies and stay valid after the layout is freed. Their order is that of the map.
std::vector<std::string> LayoutWindowNames(const Layout& layout) {
  std::vector<std::string> names;
  for (const auto& [name, desc] : layout.windows) names.push_back(name);
  return names;
}

OSStatus CreateLayoutReferenceFromText(std::string_view text, std::string_view name,
                                       std::string_view imageFolder, LayoutRef* layout,
                                       std::string* error) {
  if (!layout) return paramErr;
  // Cleared first, so a caller that reuses its LayoutRef does not keep the old layout after a
  // failure below.
  layout->reset();
  const std::string file(name);
  // With exceptions turned off, a bad text gives a discarded value and no position. It is
  // therefore parsed a second time, on failure alone, to find the place.
  json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    ErrorSax sax;
    (void)json::sax_parse(text.begin(), text.end(), &sax);
    const auto [line, column] = LineAndColumn(text, sax.position);
    return Report(kLayoutMalformedErr,
                  file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
                      (sax.what.empty() ? "not JSON" : sax.what),
                  error);
  }
  // A wrong overall shape has its own status, apart from the one for bad details inside a window.
  if (!root.is_object() || !root.contains("windows") || !root["windows"].is_object())
    return Report(kLayoutWrongTypeErr, file + ": expected an object with \"windows\"", error);
  Reader reader{std::string(imageFolder)};
  if (!reader.keysAllowed(root, "layout", {"windows"}))
    return Report(kLayoutMalformedErr, file + ": " + reader.error, error);
  // Filled privately and moved to the caller at the very end, so a half-read layout is not handed
  // out. An early return frees it.
  LayoutRef made(new Layout);
  made->file = file;
  const json& windows = root["windows"];
  for (auto it = windows.begin(); it != windows.end(); ++it) {
    WindowSpec desc;
    // The name is tested before it becomes part of a path. When the name itself is bad,
    // reader.error is still empty, and the message does not quote the name.
    if (!cf::IsValidUTF8(it.key()) || !reader.window(it.value(), "windows." + it.key(), &desc))
      return Report(
          kLayoutMalformedErr,
          file + ": " + (reader.error.empty() ? "a window name is not valid UTF-8" : reader.error),
          error);
    made->windows.emplace(it.key(), std::move(desc));
  }
  *layout = std::move(made);
  return noErr;
}

OSStatus CreateLayoutReferenceFromFile(const std::string& path, LayoutRef* layout,
                                       std::string* error) {
  if (!layout) return paramErr;
  std::vector<std::uint8_t> bytes;
  const OSStatus read = cf::ReadWholeFile(path, &bytes);
  // A missing file and an unreadable one return the same status; the message is what tells them
  // apart.
  if (read == fnfErr) return Report(kLayoutFileNotFoundErr, path + ": no such layout file", error);
  if (read != noErr)
    return Report(kLayoutFileNotFoundErr, path + ": the layout file cannot be read", error);
  // "ui/main.json" gives the image folder "ui", and "main.json" gives ".".
  const auto slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  return CreateLayoutReferenceFromText(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path, folder,
      layout, error);
}

OSStatus CreateLayoutReferenceWithBundle(const cf::Bundle* bundle, std::string_view name,
                                         LayoutRef* layout, std::string* error) {
  // name is a bare layout name: "main" stands for main.json in the resources folder.
  if (!bundle || !layout) return paramErr;
  const std::string file = std::string(name) + ".json";
  // Slashes and double dots are refused, so that a name cannot lead out of the resources folder.
  if (name.empty() || name.find('/') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return Report(kLayoutFileNotFoundErr,
                  bundle->resourcesPath() + "/" + file + ": not a layout name", error);
  std::string path = bundle->pathForResource(file);
  // Still goes on to the file reader, with the path where the layout was expected, so that the
  // message names a full path.
  if (path.empty()) path = bundle->resourcesPath() + "/" + file;
  return CreateLayoutReferenceFromFile(path, layout, error);
}

namespace {

// Builds a new Menu tree on each call; the caller owns it and hands it to a view or to the parent
// item.
std::unique_ptr<Menu> MakeMenu(const std::vector<ItemSpec>& items) {
  auto menu = std::make_unique<Menu>();
  for (const auto& item : items) {
    if (item.separator) {
      menu->appendSeparator();
      continue;
    }
    // The number returned identifies the new item for the two calls after it.
    const std::uint16_t n = menu->appendItem(item.text, item.command, item.ref, item.enabled);
    (void)menu->setItemChecked(n, item.checked);
    if (item.hasSubmenu) (void)menu->setSubmenu(n, MakeMenu(item.submenu));
  }
  return menu;
}

// x0 and y0 are the container's origin in window coordinates. A group box at 20, 30 holding a
// button at 10, 5 puts the button at 30, 35. On an error the views already made stay in the
// window, so the caller must dispose of it.
OSStatus MakeViews(Window* window, View* container, const std::vector<ViewSpec>& specs, double x0,
                   double y0) {
  for (const auto& desc : specs) {
    View* v = nullptr;
    const Rect b{x0 + desc.bounds.x, y0 + desc.bounds.y, desc.bounds.width, desc.bounds.height};
    if (OSStatus err = CreateView(window, container, desc.kind, b, &v)) return err;
    v->setControlID(desc.id);
    v->setCommand(desc.command);
    v->setTitle(desc.title);
    // Text, menu, tabs and image are set only when the layout gives them, so other views keep what
    // CreateView gave them.
    if (!desc.text.empty()) v->setText(desc.text);
    if (desc.hasMenu) v->setMenu(MakeMenu(desc.menu));
    if (!desc.tabs.empty()) v->setTabs(desc.tabs);
    for (const auto& item : desc.items) (void)v->appendItem(item);
    v->setIncrement(desc.increment);
    // Limits before the value, so that the value is set with its final range in place.
    if (desc.min) v->setMinimum(*desc.min);
    if (desc.max) v->setMaximum(*desc.max);
    if (desc.value) v->setValue(*desc.value);
    v->setVisible(desc.visible);
    if (!desc.enabled) v->disable();
    if (!desc.active) v->deactivate();
    v->setPassword(desc.password);
    if (!desc.image.empty()) v->setImage(desc.image, desc.picture);
    for (const auto& p : desc.properties) v->setProperty(p.creator, p.tag, p.bytes);
    // Null for views that are not lists. Nothing is lost then, because the Reader refuses columns
    // and singleSelection on other classes.
    if (ListView* list = ListViewOf(v)) {
      for (const ListColumn& column : desc.columns)
        if (OSStatus err = list->addColumn(column)) return err;
      list->setAllowsMultipleSelection(!desc.singleSelection);
    }
    // Passes the absolute origin b, not desc.bounds, so that offsets add up over all levels. The
    // parent is fully set up by now, its tabs included.
    if (OSStatus err = MakeViews(window, v, desc.views, b.x, b.y)) return err;
  }
  return noErr;
}

}  // namespace

// *window is written on success alone.
OSStatus CreateWindowFromLayout(const Layout& layout, std::string_view name, Window** window) {
  if (!window) return paramErr;
  auto found = layout.windows.find(name);
  if (found == layout.windows.end())
    return Report(kLayoutObjectNotFoundErr,
                  layout.file + ": no window \"" + std::string(name) + "\"", nullptr);
  const WindowSpec& desc = found->second;
  Window* w = CreateNewWindow(name, desc.title, desc.windowClass, desc.bounds);
  // The views of the top level have no container and start at the window's origin.
  if (OSStatus err = MakeViews(w, nullptr, desc.views, 0, 0)) {
    // Frees the window together with the views made before the failure.
    DisposeWindow(w);
    return err;
  }
  // Possible only now, since the buttons are looked up among the finished views.
  if (desc.defaultButton) w->setDefaultButton(w->content()->findByID(*desc.defaultButton));
  if (desc.cancelButton) w->setCancelButton(w->content()->findByID(*desc.cancelButton));
  *window = w;
  return noErr;
}

}  // namespace toolkit
