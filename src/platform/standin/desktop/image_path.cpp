#include "platform/standin/desktop/image_path.h"

#include "platform/standin/utf8.h"

#include <filesystem>
#include <system_error>

namespace standin {

namespace {

constexpr char16_t kScheme[] = u"file:///";
constexpr std::size_t kSchemeLength = sizeof(kScheme) / sizeof(kScheme[0]) - 1;

// What follows "file:///", or none for another source.
std::optional<std::string> PathPart(const WideString& source) {
  if (source.compare(0, kSchemeLength, kScheme) != 0) {
    return std::nullopt;
  }
  return Narrow(source.data() + kSchemeLength, source.size() - kSchemeLength);
}

} // namespace

std::optional<std::string> ImageIconName(const WideString& source) {
  std::optional<std::string> name = PathPart(source);
  std::error_code error;
  if (!name || name->empty() || name->find('/') != std::string::npos ||
      std::filesystem::exists(*name, error)) {
    return std::nullopt;
  }
  return name;
}

std::optional<std::string> ImageFilePath(const WideString& source) {
  const std::optional<std::string> rest = PathPart(source);
  if (!rest) {
    return std::nullopt;
  }
  std::string path = *rest;
  if (path.empty() || path[0] != '/') {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    path = error ? "/" + path : absolute.lexically_normal().string();
  }
  return path;
}

} // namespace standin
