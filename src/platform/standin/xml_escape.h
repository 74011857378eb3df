// The one XML escaper of the stand-in: UTF-8 text made safe to stand
// between tags or inside a double-quoted attribute value.
#pragma once

#include <string>
#include <string_view>

namespace standin {

enum class XmlPlace { Text, Attribute };

inline void AppendXmlEscaped(std::string& out, std::string_view text, XmlPlace place) {
  const bool inAttribute = place == XmlPlace::Attribute;
  for (const char c : text) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += inAttribute ? "&quot;" : "\"";
      break;
    // Written as references so that a reader gets them back unchanged:
    // attribute values and line ends are normalized on reading otherwise.
    case '\r':
      out += "&#13;";
      break;
    case '\n':
      out += inAttribute ? "&#10;" : "\n";
      break;
    case '\t':
      out += inAttribute ? "&#9;" : "\t";
      break;
    default:
      out += c;
      break;
    }
  }
}

} // namespace standin
