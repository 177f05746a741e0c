// The reader on arbitrary file bytes, read-buffer boundaries anywhere, then
// every walk the utility makes over what it loaded, and the tool's lint
// pass over the same bytes.
#include <cstddef>
#include <cstdint>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "tool/lint/lint.h"
#include "tool/lint/owned_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the size of each read, so CR LF pairs and pieces
  // meet the buffer's end everywhere.
  const std::size_t chunk = size > 0 ? data[0] % 17 : 0;
  OwnedCatalogue catalogue;
  const bool loaded = ReadResolutionDataFromBytes(catalogue, data, size, chunk);
  for (const char* name = NextMonitorName(catalogue, true); name; name = NextMonitorName(catalogue, false)) {
    const char* timingName = nullptr;
    for (const char* block = NextMonitorTiming(catalogue, name, &timingName); block;
         block = NextMonitorTiming(catalogue, nullptr, &timingName)) {
      if (!timingName) __builtin_trap();
    }
  }
  GetBusType(catalogue);

  LintReport report;
  const LoadFailure failure = GetLoadFailure(catalogue);
  LintDataFile(catalogue, data, size, loaded ? nullptr : &failure, &report);
  for (const Diagnostic* d = report.first; d; d = d->next) {
    // Every message is put together from its parts, and says something.
    if (!d->messageParts || DiagnosticMessage(*d).empty() || (d->severity != Severity::kNote && !CodeOf(*d)))
      __builtin_trap();
  }
  ReleaseLintReport(&report);
  return 0;
}
