// The one-shot measure: each load a fresh process on the same generated
// files (hot page cache), as someone who starts the dialog or runs the tool
// pays for it, page faults and all. For each size: the floor, inih, the
// utility's reader and `tq571res check --format concise` on a file where
// most monitors lack the default mode, and the reader and `tq571res check`
// on a file of the same size with nothing to report; each run --runs times
// in each of --rounds rounds, ratios taken within a round, medians shown.
// With READ_ONCE_I686, the reader built for i686 too.
//   oneshot [--runs N] [--rounds R] LOAD_ONCE TQ571RES [READ_ONCE_I686]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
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
  std::string path;       // mode lines at random: most monitors lack the default mode
  std::string cleanPath;  // nothing for check to say
  double bytes;
  double cleanBytes;
};

std::string FilePath(int megabytes, bool clean) {
  return "/tmp/tq571_oneshot_" + std::to_string(megabytes) + "mb" + (clean ? "_clean" : "") + ".dat";
}

void WriteFile(int megabytes, bool clean) {
  const std::string text = GenerateDataFile(
      GeneratorOptions{static_cast<std::size_t>(megabytes) * kMegabyte, true, 7, 5, clean});
  const std::string path = FilePath(megabytes, clean);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

double FileBytes(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const double size = static_cast<double>(std::ftell(f));
  std::fclose(f);
  return size;
}

// What is measured on each file: a name, the command and which shape.
struct Measure {
  const char* name;
  std::vector<std::string> command;  // the file's path follows
  bool clean;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 10;
  int rounds = 3;
  std::vector<std::string> programs;
  // A count read whole: "1e3" or "3x" leaves it 0, which is refused below.
  auto count = [](const char* text) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end ? value : 0;
  };
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = count(argv[++i]);
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = count(argv[++i]);
    } else {
      programs.push_back(argv[i]);
    }
  }
  if (programs.size() < 2 || programs.size() > 3 || runs < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: oneshot [--runs N] [--rounds R] LOAD_ONCE TQ571RES [READ_ONCE_I686]\n");
    return 2;
  }
  const std::string& load = programs[0];
  const std::string& tool = programs[1];

  // The files are made in a child of their own: a forked child counts the
  // pages its parent had resident in its peak, so this process stays small.
  if (const pid_t maker = fork(); maker == 0) {
    for (int mb : kSizesMb) {
      WriteFile(mb, false);
      WriteFile(mb, true);
    }
    _exit(0);
  } else {
    waitpid(maker, nullptr, 0);
  }
  std::vector<FileCase> files;
  for (int mb : kSizesMb) {
    FileCase file{mb, FilePath(mb, false), FilePath(mb, true), 0, 0};
    file.bytes = FileBytes(file.path);
    file.cleanBytes = FileBytes(file.cleanPath);
    files.push_back(file);
  }
  std::vector<Measure> measures = {
      {"floor", {load, "floor"}, false},
      {"inih", {load, "inih"}, false},
      {"reader", {load, "reader"}, false},
      {"concise", {tool, "check", "--format", "concise"}, false},
      {"clean reader", {load, "reader"}, true},
      {"clean check", {tool, "check"}, true},
  };
  if (programs.size() == 3) measures.push_back({"i686 reader", {programs[2]}, false});

  // Ratios per round, then their medians.
  std::map<std::string, std::vector<double>> figures;
  for (int round = 0; round < rounds; ++round) {
    const Sample start = MedianOf({load, "none", files[0].path}, runs);
    std::map<std::string, double> perMbSmall;
    for (const FileCase& file : files) {
      const std::string at = " " + std::to_string(file.megabytes);
      std::map<std::string, Sample> got;
      for (const Measure& measure : measures) {
        std::vector<std::string> command = measure.command;
        command.push_back(measure.clean ? file.cleanPath : file.path);
        const Sample s = MedianOf(command, runs);
        const double bytes = measure.clean ? file.cleanBytes : file.bytes;
        got[measure.name] = s;
        figures[std::string(measure.name) + " ms" + at].push_back(s.seconds * 1000);
        figures[std::string(measure.name) + " B/B" + at].push_back(s.peakBytes / bytes);
        figures[std::string(measure.name) + " faults" + at].push_back(s.faults);
        const double perMb = (s.seconds - start.seconds) / (bytes / kMegabyte);
        if (file.megabytes == kSizesMb[0]) perMbSmall[measure.name] = perMb;
        if (file.megabytes == 50 && perMbSmall[measure.name] > 0)
          figures[std::string(measure.name) + " scaling"].push_back(perMb / perMbSmall[measure.name]);
      }
      const double floor = got["floor"].seconds;
      figures["reader/floor" + at].push_back(got["reader"].seconds / floor);
      if (got.count("i686 reader")) figures["i686 reader/floor" + at].push_back(got["i686 reader"].seconds / floor);
      figures["concise/floor" + at].push_back(got["concise"].seconds / floor);
      figures["concise/inih" + at].push_back(got["concise"].seconds / got["inih"].seconds);
      figures["clean check/reader" + at].push_back(got["clean check"].seconds / got["clean reader"].seconds);
    }
  }

  auto m = [&figures](const std::string& key) { return Median(figures[key]); };
  std::printf("\none-shot, each load a fresh process: medians of %d rounds of %d runs\n", rounds, runs);
  std::printf("'concise' is check --format concise on the file with a warning for most monitors; 'clean' the\n"
              "file of the same size with none, 'clean check' check in its default format on it\n");
  std::printf("%-13s", "");
  for (const FileCase& file : files) std::printf(" %8d MB %7s %8s", file.megabytes, "B/B", "faults");
  std::printf("  %8s\n", "scaling");
  for (const Measure& measure : measures) {
    const std::string name = measure.name;
    std::printf("%-13s", measure.name);
    for (const FileCase& file : files) {
      const std::string at = " " + std::to_string(file.megabytes);
      std::printf(" %9.1fms %7.2f %8.0f", m(name + " ms" + at), m(name + " B/B" + at), m(name + " faults" + at));
    }
    // None when start-up took longer than a whole 1 MB run, as a single noisy run can.
    if (figures[name + " scaling"].empty()) {
      std::printf("  %8s\n", "-");
    } else {
      std::printf("  %8.2f\n", m(name + " scaling"));
    }
  }
  const char* const kRatios[] = {"reader/floor", "concise/floor", "concise/inih", "clean check/reader",
                                 "i686 reader/floor"};
  for (const char* ratio : kRatios) {
    if (figures[ratio + std::string(" 50")].empty()) continue;
    std::printf("%-19s", ratio);
    for (const FileCase& file : files) std::printf(" %5d MB %6.2f", file.megabytes, m(ratio + (" " + std::to_string(file.megabytes))));
    std::printf("\n");
  }
  std::printf(
      "scaling: time per MB at 50 MB / at 1 MB, net of start-up\n"
      "targets at 10 and 50 MB: reader/floor <= 3.5, concise/floor <= 5, concise/inih <= 0.3,\n"
      "clean check/reader <= 1.3; at 50 MB reader B/B <= 1.25, concise B/B <= 1.3; every scaling <= 1.15\n");
  return 0;
}
