#include "platform/standin/desktop/terminal_picture.h"

#include "platform/standin/desktop/image_path.h"
#include "platform/standin/utf8.h"

#include <optional>

namespace standin {
namespace {

// Control characters (C0, DEL and C1) would act on the terminal; each
// becomes U+FFFD, and a line break stays one, indented.
std::string Printable(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const bool c1 = byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
                    static_cast<unsigned char>(utf8[i + 1]) >= 0x80;
    if (byte == '\n') {
      out += "\n  | ";
    } else if (byte < 0x20 || byte == 0x7F || c1) {
      out += "\xEF\xBF\xBD";
      i += c1 ? 1 : 0;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

std::string Printable(const WideString& text) { return Printable(Narrow(text.data(), text.size())); }

// "(urgent, category im.received)"; empty when the toast asks for neither.
std::string Details(const ContentView& content) {
  std::string details;
  if (!content.scenario.empty() && content.scenario != u"default") {
    details = Printable(content.scenario);
  }
  if (!content.category.empty()) {
    details += (details.empty() ? "category " : ", category ") + Printable(content.category);
  }
  return details.empty() ? details : " (" + details + ")";
}

} // namespace

std::string TerminalPicture(const ContentView& content, const std::string& appId) {
  std::string text = "+-- toast from " + Printable(appId) + Details(content) + "\n";
  for (const WideString& line : content.texts) {
    text += "  | " + Printable(line) + "\n";
  }
  if (!content.attribution.empty()) {
    text += "  | " + Printable(content.attribution) + "\n";
  }
  const auto picture = [&text](const char* name, const WideString& source) {
    if (!source.empty()) {
      std::optional<std::string> path = ImageIconName(source);
      if (!path) {
        path = ImageFilePath(source);
      }
      text += std::string("  | ") + name + ": " + (path ? Printable(*path) : Printable(source)) + "\n";
    }
  };
  picture("image", content.image);
  picture("hero", content.heroImage);
  picture("app logo", content.appLogo);
  if (!content.actions.empty()) {
    text += "  | buttons:";
    for (const ContentView::Action& action : content.actions) {
      text += " [" + Printable(action.label) + "]";
    }
    text += "\n";
  }
  text += "+--\n";
  return text;
}

} // namespace standin
