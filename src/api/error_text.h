// The platform's words for the calling thread's last failing export call
// (or the system's message for its code), as GetLastToastErrorText hands
// them out. Every other export brackets its work with ExportCall.
#pragma once

#include "brevanote.h"

// On entry: the thread's text is empty, and so is the platform's error
// object, so that what a failure finds there was left by this call.
class ExportCall {
public:
  ExportCall() noexcept;
  ~ExportCall();

  ExportCall(const ExportCall&) = delete;
  ExportCall& operator=(const ExportCall&) = delete;
  ExportCall(ExportCall&&) = delete;
  ExportCall& operator=(ExportCall&&) = delete;

  // The export's result: a failure keeps the platform's text for it, else
  // the system's message for its code after the mark "system: ".
  BrevanoteHRESULT Result(BrevanoteHRESULT result) noexcept;
};

// GetLastToastErrorText's contract (brevanote.h).
BrevanoteHRESULT CopyLastErrorText(BrevanoteChar* buffer, uint32_t capacity, uint32_t* length) noexcept;
