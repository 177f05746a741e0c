#include "resdata/reader.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/heap.h"
#include "common/text_number.h"
#include "resdata/catalogue.h"
#include "resdata/data_file.h"
#include "resdata/line_source.h"

namespace {

struct HeaderKeyRow {
  HeaderKey key;
  const LoadReason* missing;  // nullptr: the key is optional
};

constexpr HeaderKeyRow kHeaderKeyTable[] = {
    {HeaderKey::kBusType, nullptr},
    {HeaderKey::kMemAddr, nullptr},
    {HeaderKey::kDefMode, &load_reason::kMissingDefMode},
    {HeaderKey::kMemSize, &load_reason::kMissingMemSize},
};

using OpenFunction = bool (*)(void* context);
using CloseFunction = void (*)(void* context);

// Both buffers, or none and the failure recorded.
bool TakeReadBuffers(Catalogue& catalogue, char** scratch, unsigned char** buffer) {
  *scratch = static_cast<char*>(HeapTake(kScratchSize));
  *buffer = static_cast<unsigned char*>(HeapTake(kReadBufferSize));
  if (*scratch && *buffer) return true;
  HeapRelease(*scratch);
  HeapRelease(*buffer);
  return FailLoad(catalogue, load_reason::kOutOfMemory, 0);
}

bool FinishCatalogue(Catalogue& catalogue) {
  for (const HeaderKeyRow& row : kHeaderKeyTable) {
    if (row.missing && !GetHeaderValue(catalogue, row.key)) return FailLoad(catalogue, *row.missing, 0);
  }
  return LinkModeRefs(catalogue) && RenameTimings(catalogue);
}

bool ReadFrom(Catalogue& catalogue, ReadFunction read, OpenFunction open, CloseFunction close, void* context) {
  char* scratch;
  unsigned char* buffer;
  if (!TakeReadBuffers(catalogue, &scratch, &buffer)) return false;
  bool ok = false;
  if (!open(context)) {
    FailLoad(catalogue, load_reason::kCannotOpen, 0);
  } else {
    LineSource source = StartLineSource(read, context, buffer);
    CatalogueSink sink(&catalogue, scratch);
    ok = WalkDataFile(source, sink);
    close(context);
    ok = ok && FinishCatalogue(catalogue);
  }
  HeapRelease(buffer);
  HeapRelease(scratch);
  return ok;
}

struct FileContext {
  const char* path;
  std::FILE* file;
};

bool OpenFile(void* context) {
  auto* f = static_cast<FileContext*>(context);
  f->file = std::fopen(f->path, "rb");
  if (!f->file) return false;
  // A directory opens on some systems; it is no data file anywhere.
  struct stat info;
  if (fstat(fileno(f->file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(f->file);
    f->file = nullptr;
    return false;
  }
  return true;
}

void CloseFile(void* context) { std::fclose(static_cast<FileContext*>(context)->file); }

// A read error ends the content like the end of the file does.
std::size_t ReadFile(void* context, unsigned char* into, std::size_t capacity) {
  return std::fread(into, 1, capacity, static_cast<FileContext*>(context)->file);
}

}  // namespace

bool ReadResolutionData(Catalogue& catalogue, const char* path) {
  FileContext context{path, nullptr};
  return ReadFrom(catalogue, ReadFile, OpenFile, CloseFile, &context);
}

bool ReadResolutionData(const char* path) { return ReadResolutionData(UtilityCatalogue(), path); }

bool ReadResolutionDataFromBytes(Catalogue& catalogue, const void* data, std::size_t size, std::size_t chunkLimit) {
  ReadSession session;
  if (!StartReadingBytes(catalogue, data, size, &session, chunkLimit)) return false;
  return FinishReading(&session, WalkDataFile(session.source, session.sink));
}

bool ReadResolutionDataFromBytes(const void* data, std::size_t size, std::size_t chunkLimit) {
  return ReadResolutionDataFromBytes(UtilityCatalogue(), data, size, chunkLimit);
}

bool StartReadingBytes(Catalogue& catalogue, const void* data, std::size_t size, ReadSession* session,
                       std::size_t chunkLimit) {
  if (!TakeReadBuffers(catalogue, &session->scratch, &session->buffer)) {
    session->failure = GetLoadFailure(catalogue);
    return false;
  }
  session->bytes = BytesContext{static_cast<const unsigned char*>(data), size, 0, chunkLimit};
  session->source = StartLineSource(ReadBytes, &session->bytes, session->buffer);
  session->sink = CatalogueSink(&catalogue, session->scratch);
  return true;
}

bool FinishReading(ReadSession* session, bool walked) {
  Catalogue& catalogue = *session->sink.catalogue;
  const bool ok = walked && FinishCatalogue(catalogue);
  session->failure = ok ? LoadFailure{0, &load_reason::kNoFailure} : GetLoadFailure(catalogue);
  HeapRelease(session->buffer);
  HeapRelease(session->scratch);
  return ok;
}
