#include "tool/io/data_input.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "resdata/catalogue.h"
#include "resdata/reader.h"
#include "tool/io/console.h"
#include "tool/text/text_form.h"

namespace {

constexpr char kStandardInputName[] = "<stdin>";
constexpr std::size_t kReadChunk = 64 * 1024;

bool ReadAll(std::FILE* file, std::string* bytes, std::string* error) {
  // A regular file's size lets the text be taken in one step.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes->reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[kReadChunk];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes->append(chunk, got);
    if (got == sizeof chunk) continue;
    if (!std::ferror(file)) return true;
    const int reason = errno;
    *error = "read error after " + Counted(bytes->size(), "byte") +
             (reason ? std::string(": ") + std::strerror(reason) : std::string());
    return false;
  }
}

}  // namespace

bool ReadDataInput(const std::string& path, std::FILE* in, DataInput* input, std::string* error) {
  input->bytes.clear();
  if (path == kStandardStream) {
    input->name = input->path = kStandardInputName;
    return ReadAll(in, &input->bytes, error);
  }
  input->name = ShownName(path);
  input->path = path;
#ifdef _WIN32
  // The path is UTF-8: the ANSI call would take it in the code page.
  const std::u16string wide = Utf16FromUtf8(path);
  std::FILE* file = _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
#else
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) {
    *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  // A directory opens on some systems; reading it fails with this reason anyway.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    *error = std::string("cannot open: ") + std::strerror(EISDIR);
    return false;
  }
  const bool read = ReadAll(file, &input->bytes, error);
  std::fclose(file);
  return read;
}

bool LoadDataInput(const DataInput& input, Catalogue& catalogue) {
  return ReadResolutionDataFromBytes(catalogue, input.bytes.data(), input.bytes.size());
}

std::string FailureLocation(const Catalogue& catalogue, const std::string& name) {
  const LoadFailure failure = GetLoadFailure(catalogue);
  return failure.line ? Printf("%s:%u", name.c_str(), static_cast<unsigned>(failure.line)) : name;
}
