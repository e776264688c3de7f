// The HTML text helpers of balloon contents: escaping for text shown in a page, and the test
// whether a text is markup already (and so goes into the page as it is).
#pragma once

#include <orva/string_type.h>

namespace ORVA::KML
{
// Appends the character escaped: a line feed becomes "<br>", a carriage return is dropped, the
// double quote, ampersand and angle brackets become their entities.
void escape_char(CStringW &out, wchar_t c);
CStringW escape_text(const wchar_t *text);
// The text escaped, with every run from "http://", "https://" or "file://" up to white space, a
// control character or one of "()[]{}<>*;" made a link to itself.
CStringW link_text(const wchar_t *text);
// A "<" followed by "!" or a letter (a "/" may come between) and a later ">" outside quoted
// values.
bool contains_markup(const wchar_t *text);
// The text as it is when it is markup, else escaped.
CStringW markup_or_escaped(const CStringW &text);
} // namespace ORVA::KML
