// The Wine suite's host program. With "--child <scenario>" it is instead
// one of the short-lived hosts that the loader cases start and judge by
// their exit code.
#include "children.h"

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
    return RunScenario(argv[2]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
