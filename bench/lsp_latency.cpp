// What an author waits for in the editor: the time from a one-character
// change to the diagnostics that `tq571res lsp` publishes for it, on clean
// generated files of about 10 KB, 1 MB and 10 MB, beside a fresh `tq571res
// check` process on the same file. The server runs as an editor runs it,
// behind pipes; each change waits for its answer before the next.
//   lsp_latency [--changes N] TQ571RES
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/datafile_generator.h"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

struct FileSize {
  const char* name;
  std::size_t bytes;
};
constexpr FileSize kSizes[] = {{"10 KB", 10 * 1000}, {"1 MB", 1000 * 1000}, {"10 MB", 10 * 1000 * 1000}};
// One frame at 60 per second, about 16.7 ms; the bound for "within a frame" in the table.
constexpr double kFrameMs = 1000.0 / 60;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy, so sorting leaves the caller's samples in order. An even count averages the middle
// two: 1, 2, 4, 10 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// A fresh check process on the file, its output thrown away.
double CheckOnceMs(const std::string& tool, const std::string& file) {
  // Started before the fork, so the figure includes creating the process, loading the program and
  // reaping it.
  const auto start = Clock::now();
  std::fflush(stdout);  // or the child writes it again
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    execl(tool.c_str(), tool.c_str(), "check", "--format", "concise", file.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the stdio clean-up inherited from the parent, and
    // 127 is the code the parent takes for "cannot run"; other exit codes count as a completed
    // run.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    std::fprintf(stderr, "cannot run %s\n", tool.c_str());
    std::exit(1);
  }
  return Ms(Clock::now() - start);
}

// One server process and the two pipes to it. Messages are taken strictly in order, and those a
// wait skips are dropped, so wait for each reply before sending the request for the next. There is
// no destructor: Finish has to be called to close the pipes and reap the child.
class Server {
 public:
  explicit Server(const std::string& tool) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) std::exit(1);
    std::fflush(stdout);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      // With its own copy of the write end open, the server would never see its input end.
      close(in[1]);
      close(out[0]);
      execl(tool.c_str(), tool.c_str(), "lsp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    // The parent must drop this write end too, or read would block instead of returning 0 once the
    // server has gone.
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }

  void Send(const json& message) {
    const std::string body = message.dump();
    const std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // A pipe may accept only part of a large message, so writing resumes after the bytes already
    // taken.
    for (std::size_t done = 0; done < framed.size();) {
      const ssize_t wrote = write(to_, framed.data() + done, framed.size() - done);
      if (wrote <= 0) std::exit(1);
      done += static_cast<std::size_t>(wrote);
    }
  }

  // Reads messages until one of that method (and version, when given) comes.
  json WaitFor(const char* method, long long version = -1) {
    for (;;) {
      const json m = Next();
      if (m.value("method", "") != method) continue;
      // A negative version accepts the first message of that method; otherwise diagnostics for
      // another version are passed over.
      if (version < 0 || m["params"].value("version", -1LL) == version) return m;
    }
  }

  // Reads messages until the answer to that request comes.
  json WaitForAnswer(int id) {
    for (;;) {
      const json m = Next();
      // The server may send requests with ids of its own; the absence of a method marks this one
      // as an answer.
      if (m.contains("id") && m["id"] == id && !m.contains("method")) return m;
    }
  }

  // Ends the server; its peak memory in bytes, and in *faults its page faults.
  double Finish(double* faults) {
    Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}, {"params", nullptr}});
    Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    close(to_);
    int status = 0;
    struct rusage usage = {};
    // wait4 reports the usage of this child alone, so the check processes run earlier do not
    // count.
    wait4(pid_, &status, 0, &usage);
    close(from_);
    *faults = static_cast<double>(usage.ru_minflt);
    // Linux gives ru_maxrss in units of 1024 bytes.
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
  }

 private:
  // Takes one framed message off buffer_, reading more until it is whole. For "Content-Length: 2",
  // a blank line and "{}", head is 17 and length 2, so 17 + 4 + 2 = 23 bytes are needed. The
  // number is read after the first colon, so Content-Length has to be the first header.
  json Next() {
    for (;;) {
      const std::size_t head = buffer_.find("\r\n\r\n");
      if (head != std::string::npos) {
        const std::size_t length = std::strtoul(buffer_.c_str() + buffer_.find(':') + 1, nullptr, 10);
        if (buffer_.size() >= head + 4 + length) {
          json message = json::parse(buffer_.substr(head + 4, length));
          buffer_.erase(0, head + 4 + length);
          return message;
        }
      }
      char chunk[1 << 16];
      const ssize_t got = read(from_, chunk, sizeof chunk);
      if (got <= 0) {
        std::fprintf(stderr, "the server ended\n");
        std::exit(1);
      }
      // One read may bring part of a message or several; what is left over stays for the next
      // call.
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  pid_t pid_;
  int to_;
  int from_;
  std::string buffer_;
};

struct Result {
  double checkMs;
  double openMs;
  double changeMs, fastestMs, slowestMs;
  double serverPeakBytes;
  double faultsPerChange;
};

// Needs at least one change, since the fastest and slowest times are read from a non-empty list;
// main refuses less. The same count sets the number of check runs.
Result Measure(const std::string& tool, const std::string& file, const std::string& text, int changes) {
  Result r{};
  std::vector<double> checks;
  for (int i = 0; i < changes; ++i) checks.push_back(CheckOnceMs(tool, file));
  r.checkMs = Median(checks);

  Server server(tool);
  const std::string uri = "file://" + file;
  server.Send({{"jsonrpc", "2.0"}, {"id", 1}, {"method", "initialize"}, {"params", {{"capabilities", json::object()}}}});
  server.WaitForAnswer(1);
  // Taken after the initialize answer, so the server's start-up stays out of the open time.
  const auto opened = Clock::now();
  server.Send({{"jsonrpc", "2.0"},
               {"method", "textDocument/didOpen"},
               {"params", {{"textDocument", {{"uri", uri}, {"languageId", "tq571res"}, {"version", 1}, {"text", text}}}}}});
  server.WaitFor("textDocument/publishDiagnostics", 1);
  r.openMs = Ms(Clock::now() - opened);
  // A character typed into the first line, a comment, and taken out again.
  std::vector<double> times;
  // Version 1 was the open, so 20 changes run from 2 to 21. Even versions insert at column 1
  // through an empty range; odd ones delete columns 1 to 2, which relies on the insertion just
  // before.
  for (int version = 2; version < changes + 2; ++version) {
    const bool typing = version % 2 == 0;
    const json range = {{"start", {{"line", 0}, {"character", 1}}}, {"end", {{"line", 0}, {"character", typing ? 1 : 2}}}};
    const auto start = Clock::now();
    server.Send({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", uri}, {"version", version}}},
                   {"contentChanges", {{{"range", range}, {"text", typing ? "x" : ""}}}}}}});
    server.WaitFor("textDocument/publishDiagnostics", version);
    times.push_back(Ms(Clock::now() - start));
  }
  r.changeMs = Median(times);
  r.fastestMs = *std::min_element(times.begin(), times.end());
  r.slowestMs = *std::max_element(times.begin(), times.end());
  double faults = 0;
  r.serverPeakBytes = server.Finish(&faults);
  // The open is linted as well, so 20 changes divide by 21. The faults are those of the server's
  // whole life, start-up included.
  r.faultsPerChange = faults / (changes + 1);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int changes = 20;
  int at = 1;
  if (argc > 2 && std::strcmp(argv[1], "--changes") == 0) {
    changes = std::atoi(argv[2]);
    at = 3;
  }
  // atoi gives 0 for text that is no number, so that is refused here too.
  if (at >= argc || changes < 1) {
    std::fprintf(stderr, "usage: lsp_latency [--changes N] TQ571RES\n");
    return 2;
  }
  const std::string tool = argv[at];
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char folder[] = "/tmp/lsp_latency.XXXXXX";
  if (!mkdtemp(folder)) return 1;
  std::printf("%-6s  %12s  %10s  %24s  %12s  %13s\n", "file", "check (ms)", "open (ms)", "change -> diagnostics (ms)",
              "server peak", "faults/lint");
  for (const FileSize& size : kSizes) {
    const std::string text = GenerateDataFile(GeneratorOptions{size.bytes, false, 1, 5, true});
    const std::string file = std::string(folder) + "/TQ571RES.DAT";
    std::FILE* f = std::fopen(file.c_str(), "wb");
    // fclose flushes what is still buffered, so its result matters as much as fwrite's; the file
    // must be complete before a check process opens it.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) return 1;
    const Result r = Measure(tool, file, text, changes);
    std::printf("%-6s  %12.2f  %10.2f  %10.2f (%.2f-%.2f)  %9.1f MB  %13.0f  %s\n", size.name, r.checkMs, r.openMs,
                r.changeMs, r.fastestMs, r.slowestMs, r.serverPeakBytes / 1e6, r.faultsPerChange,
                r.changeMs < r.checkMs && r.changeMs < kFrameMs ? "faster than check, within a frame"
                : r.changeMs < r.checkMs                        ? "faster than check"
                                                                : "");
    std::remove(file.c_str());
  }
  // rmdir removes only an empty folder, hence the file is deleted at the end of each round.
  rmdir(folder);
  return 0;
}
