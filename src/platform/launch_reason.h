// Whether COM started this process as a class's local server, which it
// does for a toast's activator with "-Embedding" after the registered
// command.
#pragma once

bool LaunchedAsComServer() noexcept;
