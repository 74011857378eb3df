// Hosts that live for one scenario in a process of their own: what they
// prove needs a module that nothing else in the process has touched, or a
// process that ends.
#pragma once

// 0 when the scenario went as it should; its failures are printed.
int RunScenario(const char* scenario);
