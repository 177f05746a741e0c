// The one-shot measure: each load a fresh process on the same generated
// files (hot page cache), as someone who starts the dialog or runs the tool
// pays for it, page faults and all. For each size: the floor, inih, the
// utility's reader and `tq571res check --format concise`, run --runs times in each of
// --rounds rounds; ratios are taken within a round and their medians shown.
//   oneshot [--runs N] [--rounds R] LOAD_ONCE TQ571RES
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/datafile_generator.h"

namespace {

constexpr std::size_t kMegabyte = 1000 * 1000;
const int kSizesMb[] = {1, 10, 50};

struct Sample {
  double seconds;
  double peakBytes;
  double faults;
};

// Runs the command once, its output thrown away; wall time, peak resident
// memory and minor page faults of that process alone.
Sample RunOnce(const std::vector<std::string>& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage = {};
  wait4(child, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    std::fprintf(stderr, "cannot run %s\n", command[0].c_str());
    std::exit(1);
  }
  return Sample{seconds, static_cast<double>(usage.ru_maxrss) * 1024.0, static_cast<double>(usage.ru_minflt)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

Sample MedianOf(const std::vector<std::string>& command, int runs) {
  std::vector<double> seconds, peaks, faults;
  for (int i = 0; i < runs; ++i) {
    const Sample s = RunOnce(command);
    seconds.push_back(s.seconds);
    peaks.push_back(s.peakBytes);
    faults.push_back(s.faults);
  }
  return Sample{Median(seconds), Median(peaks), Median(faults)};
}

struct FileCase {
  int megabytes;
  std::string path;
  double bytes;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  int rounds = 3;
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else {
      programs.push_back(argv[i]);
    }
  }
  if (programs.size() != 2 || runs < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: oneshot [--runs N] [--rounds R] LOAD_ONCE TQ571RES\n");
    return 2;
  }
  const std::string& load = programs[0];
  const std::string& tool = programs[1];

  std::vector<FileCase> files;
  for (int mb : kSizesMb) {
    const std::string text = GenerateDataFile(GeneratorOptions{static_cast<std::size_t>(mb) * kMegabyte, true, 7, 5});
    FileCase file{mb, "/tmp/tq571_oneshot_" + std::to_string(mb) + "mb.dat", static_cast<double>(text.size())};
    std::FILE* f = std::fopen(file.path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    files.push_back(file);
  }

  // Ratios per round, then their medians.
  std::map<std::string, std::vector<double>> ratios;
  std::map<std::string, Sample> last;
  for (int round = 0; round < rounds; ++round) {
    const Sample start = MedianOf({load, "none", files[0].path}, runs);
    double perMbSmall = 0;
    for (const FileCase& file : files) {
      const std::string at = std::to_string(file.megabytes);
      const Sample floor = MedianOf({load, "floor", file.path}, runs);
      const Sample inih = MedianOf({load, "inih", file.path}, runs);
      const Sample reader = MedianOf({load, "reader", file.path}, runs);
      const Sample check = MedianOf({tool, "check", "--format", "concise", file.path}, runs);
      ratios["reader/floor " + at].push_back(reader.seconds / floor.seconds);
      ratios["reader/inih " + at].push_back(reader.seconds / inih.seconds);
      ratios["check/floor " + at].push_back(check.seconds / floor.seconds);
      ratios["check/inih " + at].push_back(check.seconds / inih.seconds);
      ratios["reader bytes/byte " + at].push_back(reader.peakBytes / file.bytes);
      ratios["check bytes/byte " + at].push_back(check.peakBytes / file.bytes);
      ratios["reader ms " + at].push_back(reader.seconds * 1000);
      ratios["floor ms " + at].push_back(floor.seconds * 1000);
      ratios["inih ms " + at].push_back(inih.seconds * 1000);
      ratios["check ms " + at].push_back(check.seconds * 1000);
      ratios["reader faults " + at].push_back(reader.faults);
      ratios["check faults " + at].push_back(check.faults);
      const double perMb = (reader.seconds - start.seconds) / (file.bytes / kMegabyte);
      if (file.megabytes == kSizesMb[0]) perMbSmall = perMb;
      if (file.megabytes == 50 && perMbSmall > 0) ratios["scaling"].push_back(perMb / perMbSmall);
    }
  }

  auto m = [&ratios](const std::string& key) { return Median(ratios[key]); };
  std::printf("\none-shot, each load a fresh process: medians of %d rounds of %d runs\n", rounds, runs);
  std::printf("%6s %9s %9s %9s %9s  %12s %11s  %12s %11s  %12s %12s  %14s\n", "file", "floor", "inih", "reader",
              "check", "reader/floor", "reader/inih", "check/floor", "check/inih", "reader B/B", "check B/B",
              "faults r / c");
  for (const FileCase& file : files) {
    const std::string at = std::to_string(file.megabytes);
    std::printf("%3d MB %7.1fms %7.1fms %7.1fms %7.1fms  %12.2f %11.2f  %12.2f %11.2f  %12.2f %12.2f  %6.0f / %6.0f\n",
                file.megabytes, m("floor ms " + at), m("inih ms " + at), m("reader ms " + at), m("check ms " + at),
                m("reader/floor " + at), m("reader/inih " + at), m("check/floor " + at), m("check/inih " + at),
                m("reader bytes/byte " + at), m("check bytes/byte " + at), m("reader faults " + at),
                m("check faults " + at));
  }
  std::printf("reader time per MB at 50 MB / at 1 MB, net of start-up: %.2f\n", m("scaling"));
  std::printf(
      "targets: reader and check <= 5 x floor and <= 0.5 x inih at 10 and 50 MB; <= 1.4 bytes of memory\n"
      "per byte of file at 50 MB; time per MB at 50 MB <= 1.15 x that at 1 MB\n");
  return 0;
}
