// The file, address and name rules that the document load and the icon lookup share.
#pragma once

#include <orva/pathname.h>
#include <orva/string_type.h>
#include <orva/ui/kml/kml_document.h>
#include <orva/xbuffer.h>

#include <cstdint>
#include <map>
#include <string>

namespace ORVA::KML
{
// The whole file, refused (false, out unchanged) when it cannot be read, is no regular file or is
// larger than limit; why, when given, says which.
bool read_file_limited(const pathname &path, uint64_t limit, xbuffer &out, read_failure *why = nullptr);
// Whether the path names something that exists and is no regular file (a FIFO named "x.kmz"
// would block whoever opens it).
bool is_special_file(const pathname &path);
// The same for a path that may be an "http://"/"https://" address, downloaded through the URL
// cache; an address with a user name or password is refused.
bool fetch_limited(const pathname &path, uint64_t limit, xbuffer &out);
// The text in the ANSI code page.
std::string to_ansi(const CStringW &text);
// An archive entry's name: UTF-8 when the entry's flag 0x800 says so, else the ANSI code page.
CStringW entry_name_of(const UnzipEntry &entry);
// A name as this program stores it in an archive it writes (UTF-8, flagged when not ASCII: see
// CZip with CP_UTF8).
std::string to_entry_name(const CStringW &name);
// Every entry of an archive by its name, for lookups by the names a document uses.
std::map<CStringW, std::string> entry_names(CUnzip &archive);
// The suffix (without its dot) equals the text whatever the letter case.
bool has_suffix_nocase(const pathname &path, const wchar_t *suffix);
// Whether an icon name stays inside the folder it is looked up in: not absolute (no leading
// separator, drive letter or "file:") and without a ".." component. An empty name does.
bool is_confined_icon_name(const CStringW &name);
// A confined, relative name without empty or "." components: one a saved archive can hold.
bool is_normal_relative_name(const CStringW &name);
// Host and path of an address for the icon folder's mirror, empty when the address has none or
// they hold a ".." component, also once percent-decoded.
CStringW mirror_relative_path(const CStringW &address);
} // namespace ORVA::KML
