// The served page: its HTML (with {{TOKEN}} where the URL's token goes), its script and
// its style. Everything the page needs comes from the server itself; it loads nothing
// from elsewhere.
#pragma once

namespace host {

extern const char kServedPageHTML[];
extern const char kServedPageScript[];
extern const char kServedPageStyle[];

}  // namespace host
