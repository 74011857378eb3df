// The frame of every export that answers a result: the thread's error text
// is bracketed by ExportCall, and nothing unwinds into the host. The manager
// turns ToastException into a result itself; what is left (memory exhaustion
// above all) becomes one here.
#pragma once

#include "api/error_text.h"
#include "manager/toast_manager.h"

#include <new>

template <class Operation> BrevanoteHRESULT GuardedExport(Operation operation) noexcept {
  ExportCall call;
  try {
    return call.Result(operation(TheToastManager()));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
