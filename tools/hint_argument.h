// -h/--hint TYPE:NAME:VALUE, read as notify-send reads it: TYPE is int,
// double, string, byte, boolean or variant (any case), and the value is
// read as notify-send's libraries read it, leniency included ("int:n:5x"
// is 5, "byte:b:x" is 0), so that a script's hints reach the server as
// they did. A variant is GVariant's text of one basic value ("uint32 7",
// "@x -3", "'text'", "true", "2.5"); containers are refused.
#pragma once

#include "brevanote.h"

#include <string>
#include <string_view>

struct HintArgument {
  std::string name;                        // UTF-8
  std::int32_t type = BrevanoteHintString; // a BrevanoteDesktopHintType
  std::string value;                       // UTF-8; a number in decimal, a boolean "true" or "false"
};

// Two words alike in either case of their ASCII letters, as notify-send
// compares its hint types and urgency levels.
bool SameInAnyCase(std::string_view a, std::string_view b);

// False, with notify-send's words (or ours for a container) in `why`.
bool ParseHintArgument(const char* argument, HintArgument& hint, std::string& why);
