// The texts of the fax dialogs: the bundle's "LANFax" strings table.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/cf/bundle.h"
#include "platform/cf/format.h"

// The key's text in the "LANFax" table; the key itself when the table lacks it or there
// is no bundle.
std::string FaxText(const cf::Bundle* bundle, const char* key);
// That text used as a format with args (a placeholder without an argument formats as
// nothing).
std::string FormatFaxText(const cf::Bundle* bundle, const char* key,
                          std::initializer_list<cf::FormatArg> args);
