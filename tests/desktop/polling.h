// Waiting for what a server or another process does, and reading a
// command's output, for the desktop tests.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace desktop_test {

// Polls until done() or the limit; false on the limit.
inline bool Eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto due = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > due) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// What the shell command prints on stdout.
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) {
      out += buffer;
    }
    pclose(pipe);
  }
  return out;
}

// How many toasts dunst shows now; -1 when dunstctl could not tell.
inline int DunstDisplayed() {
  const std::string out = Output("dunstctl count displayed 2>/dev/null");
  return out.empty() ? -1 : std::atoi(out.c_str());
}

} // namespace desktop_test
