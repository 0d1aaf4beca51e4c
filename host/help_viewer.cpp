/*
 * Turns a help request into one file of the book's folder and opens it. A request that names a
 * page gets that page or an error. An anchor lookup searches the book's HTML files, and falls back
 * to the start page when none defines the anchor, as does a request with neither. OpenHelpRequest
 * hands the file, with the anchor, to the browser.
 */
#include "host/help_viewer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/system/open_url.h"

namespace host {

namespace {

namespace fs = std::filesystem;

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A page path the book's folder can hold: relative, with no empty, "." or ".." parts.
bool IsInsideBook(const std::string& page) {
  if (page.empty() || page[0] == '/') return false;
  std::size_t at = 0;
  // The loop also runs with at equal to the size, so the empty part after a trailing slash is
  // seen: "a/" is refused.
  while (at <= page.size()) {
    std::size_t end = page.find('/', at);
    if (end == std::string::npos) end = page.size();
    const std::string part = page.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

// Searches the text for the attribute rather than parsing the HTML. The closing quote is part of
// what is searched for, so a search for "tray" does not stop at id="tray2".
bool DefinesAnchor(const std::string& path, const std::string& anchor) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  for (const char* attribute : {"id=\"", "name=\"", "id='", "name='"}) {
    const std::string quote(1, attribute[std::char_traits<char>::length(attribute) - 1]);
    if (page.find(attribute + anchor + quote) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string HelpFileForRequest(const toolkit::HelpRequest& request, std::string* error) {
  auto failed = [&](const std::string& why) {
    if (error) *error = why;
    return std::string();
  };
  if (request.folder.empty())
    return failed("the help book \"" + request.book + "\" is not registered");
  if (!request.page.empty()) {
    if (!IsInsideBook(request.page))
      return failed("the help page \"" + request.page + "\" is not a path inside the book");
    const std::string path = request.folder + "/" + request.page;
    if (!IsFile(path)) return failed(path + ": no such help page");
    return path;
  }
  if (request.lookup && !request.anchor.empty()) {
    std::vector<std::string> pages;
    std::error_code ec;
    // An error ends the walk without failing the request; the pages found so far are still
    // searched.
    for (fs::recursive_directory_iterator it(request.folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string ext = it->path().extension().string();
      if ((ext == ".html" || ext == ".htm") && it->is_regular_file(ec))
        pages.push_back(it->path().string());
    }
    // Directory order is not fixed; sorting makes the same page win each time.
    std::sort(pages.begin(), pages.end());
    for (const auto& page : pages)
      if (DefinesAnchor(page, request.anchor)) return page;
  }
  for (const char* start : {"index.html", "index.htm"}) {
    const std::string path = request.folder + "/" + start;
    if (IsFile(path)) return path;
  }
  return failed(request.folder + ": the help book has no start page (index.html)");
}

OSStatus OpenHelpRequest(const toolkit::HelpRequest& request, std::string* error) {
  const std::string path = HelpFileForRequest(request, error);
  if (path.empty()) return fnfErr;
  std::error_code ec;
  // A file URL needs an absolute path; should making one fail, the path is used as it stands.
  const std::string absolute = fs::absolute(path, ec).string();
  const OSStatus err = sys::OpenURL(sys::FileURLForPath(ec ? path : absolute, request.anchor));
  if (err != noErr && error) *error = "the browser could not be started for " + path;
  return err;
}

}  // namespace host
