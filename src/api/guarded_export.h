// The frame of every export that answers a result: the thread's error text
// is bracketed by ExportCall, and nothing unwinds into the host. A
// ToastException that ends the manager's work becomes the export's result,
// its references and holds of the lock released on the way out; what is
// left (memory exhaustion above all) becomes a result here too.
#pragma once

#include "api/error_text.h"
#include "manager/toast_manager.h"
#include "platform/toast_exception.h"

#include <new>

template <class Operation> BrevanoteHRESULT GuardedExport(Operation operation) noexcept {
  ExportCall call;
  try {
    return call.Result(operation(TheToastManager()));
  } catch (const ToastException& failure) {
    // The failing step's code; nothing is undone.
    return call.Result(failure.Result());
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
