// The Wine suite's host program. With "--child <scenario>" it is instead
// one of the short-lived hosts that the loader cases start and judge by
// their exit code; with "--activation-host" or "--activation-client" one
// of the activation tests' programs.
#include "activation_programs.h"
#include "children.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    return RunScenario(argv[2]);
  }
  if (argc >= 2 && std::strcmp(argv[1], "--activation-host") == 0) {
    return RunActivationHost();
  }
  if (argc >= 2 && std::strcmp(argv[1], "--activation-client") == 0) {
    return RunActivationClient();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
