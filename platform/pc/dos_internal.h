// The parts of the DOS services that the tests reach: the error numbers of failed Linux
// calls and the run-time error line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/dos.h"

namespace dos::detail {

// The DOS error number for errno after a failed open, create, rename or erase.
// ENOENT means the file is missing (2), or its directory when directory_missing (3).
int error_from_errno(int error, bool directory_missing);

// True when name lies in a directory that does not exist.
bool directory_missing(std::string_view name);

// The fixed "segment" of a call site: a 16-bit hash of its source file's base name.
std::uint16_t site_segment(std::string_view file_name);

// "Runtime error N at SSSS:OOOO." with the site's segment and its line number as offset.
std::string runtime_error_line(int code, const Site& where);

// DOS names ignore case: a name that does not exist as written stands for the one file of
// its directory whose name differs only in case, when there is exactly one.
std::string dos_path(std::string_view name);

}  // namespace dos::detail
