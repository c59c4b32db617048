#pragma once
// A small built-in character model used until Unicode data has been loaded: it tells the ASCII
// and Latin-1 letters, the control characters and the rest apart, so that a first scan works.
#include "charset/uCharList.h"

// Sizes the table to U+0000..U+10FFFF and gives its entries the categories "Cc" (controls,
// non-printable), "L" (letters: ASCII and Latin-1 letters, and everything from U+0100 on) and
// "P" (the other printable characters). Checked bits stay as they are.
void SeedBasicCategories(TQXCharList& Chars);
