#include "platform/standin/desktop/image_path.h"

#include "platform/standin/utf8.h"

#include <filesystem>
#include <system_error>

namespace standin {

std::optional<std::string> ImageFilePath(const WideString& source) {
  constexpr char16_t kScheme[] = u"file:///";
  const std::size_t schemeLength = sizeof(kScheme) / sizeof(kScheme[0]) - 1;
  if (source.compare(0, schemeLength, kScheme) != 0) {
    return std::nullopt;
  }
  const WideString rest = source.substr(schemeLength);
  std::string path = Narrow(rest.data(), rest.size());
  if (path.empty() || path[0] != '/') {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    path = error ? "/" + path : absolute.lexically_normal().string();
  }
  return path;
}

} // namespace standin
