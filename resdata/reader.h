// Reader of the resolution data file into the Catalogue.
#pragma once

#include <cstddef>

#include "resdata/catalogue_sink.h"
#include "resdata/line_source.h"

// Reads the data file at path into an empty Catalogue. True when the
// whole file was read, both required header keys were present, and every
// mode line was linked and every timing renamed. Otherwise false, with the
// reason in GetLoadStatus() and GetLoadFailure(); what was added before the
// failure stays in the Catalogue. Without one, into the utility's.
bool ReadResolutionData(Catalogue& catalogue, const char* path);
bool ReadResolutionData(const char* path);

// The same reading over bytes in memory. Each read the reader makes takes
// at most chunkLimit bytes (0: no limit), so that read-buffer boundaries
// can be put anywhere.
bool ReadResolutionDataFromBytes(Catalogue& catalogue, const void* data, std::size_t size, std::size_t chunkLimit = 0);
bool ReadResolutionDataFromBytes(const void* data, std::size_t size, std::size_t chunkLimit = 0);

// A reading of bytes that a caller walks itself, with a sink of its own that
// hands each line on to the reader's: StartReadingBytes, then
// WalkDataFile(session.source, sink), then FinishReading. The reader's
// buffers, line source and sink are the ones ReadResolutionDataFromBytes
// uses, so both read alike. The session must stay where it was started.
struct ReadSession {
  char* scratch;
  unsigned char* buffer;
  BytesContext bytes;
  LineSource source;
  CatalogueSink sink;
  LoadFailure failure;  // after FinishReading, when it gave false
};

// False when there is no memory for the buffers (the failure is recorded,
// and in the session);
// then there is nothing to walk or finish. chunkLimit as above.
bool StartReadingBytes(Catalogue& catalogue, const void* data, std::size_t size, ReadSession* session,
                       std::size_t chunkLimit = 0);

// After the walk: when it ran to the end, what follows it (the required
// header keys, the link and rename passes). Gives the buffers back either
// way. True when the Catalogue is loaded; else the session's failure says why.
bool FinishReading(ReadSession* session, bool walked);
