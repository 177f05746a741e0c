// Throughput of ReadResolutionData on generated files of about 1, 10 and
// 50 MB, beside two peers on the same bytes: a floor that only reads the
// file and counts its lines, and inih loading it into memory the usual way.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/datafile_generator.h"
#include "bench/peers.h"
#include "resdata/catalogue.h"
#include "resdata/reader.h"

namespace {

constexpr std::size_t kMegabyte = 1000 * 1000;
constexpr int kKeptBlockLimit = 512 << 20;
const int kSizesMb[] = {1, 10, 50};

struct DataFile {
  std::string path;
  std::size_t bytes;
};

// Written once per size, outside every timed loop.
const DataFile& FileOfSize(int megabytes) {
  static std::map<int, DataFile> files;
  auto it = files.find(megabytes);
  if (it != files.end()) return it->second;
  const std::string text =
      GenerateDataFile(GeneratorOptions{static_cast<std::size_t>(megabytes) * kMegabyte, true, 7, 5});
  DataFile file{"/tmp/tq571_bench_" + std::to_string(megabytes) + "mb.dat", text.size()};
  std::FILE* f = std::fopen(file.path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return files.emplace(megabytes, file).first->second;
}

void ReaderUnderTest(benchmark::State& state) {
  const DataFile& file = FileOfSize(static_cast<int>(state.range(0)));
  Catalogue catalogue;
  for (auto _ : state) {
    ReleaseCatalogue(catalogue);
    if (!ReadResolutionData(catalogue, file.path.c_str())) state.SkipWithError("the generated file did not load");
  }
  ReleaseCatalogue(catalogue);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}

void FloorReadAndCountLines(benchmark::State& state) {
  const DataFile& file = FileOfSize(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FloorCountLines(file.path.c_str()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}

void InihPeer(benchmark::State& state) {
  const DataFile& file = FileOfSize(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(InihCopyEverything(file.path.c_str()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes));
}

// Keeps each benchmark's time, to print the ratios at the end: with
// repetitions, their median, since single runs here vary.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0) continue;
      const std::string name = run.run_name.str();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      if (!median && medians_.count(name)) continue;
      if (median) medians_.insert(name);
      seconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nratios (lower is faster for the reader)\n");
    for (int mb : kSizesMb) {
      const double reader = Seconds("ReaderUnderTest", mb);
      const double floor = Seconds("FloorReadAndCountLines", mb);
      const double inih = Seconds("InihPeer", mb);
      if (reader <= 0) continue;
      std::printf("  %2d MB: reader %.1f MB/s", mb, static_cast<double>(FileOfSize(mb).bytes) / kMegabyte / reader);
      if (inih > 0) std::printf("; reader/inih %.2f (target <= 0.5)", reader / inih);
      if (floor > 0) std::printf("; reader/floor %.2f (target <= 5)", reader / floor);
      std::printf("\n");
    }
    const double perByteSmall = Seconds("ReaderUnderTest", 1) / FileOfSize(1).bytes;
    const double perByteLarge = Seconds("ReaderUnderTest", 50) / FileOfSize(50).bytes;
    if (perByteSmall > 0 && perByteLarge > 0) {
      std::printf("  time per MB at 50 MB / at 1 MB: %.2f (target <= 1.2)\n", perByteLarge / perByteSmall);
    }
  }

 private:
  double Seconds(const std::string& name, int mb) const {
    auto it = seconds_.find(name + "/" + std::to_string(mb) + "/real_time");
    if (it == seconds_.end()) it = seconds_.find(name + "/" + std::to_string(mb));
    return it == seconds_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> seconds_;
  std::set<std::string> medians_;
};

}  // namespace

BENCHMARK(ReaderUnderTest)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FloorReadAndCountLines)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InihPeer)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  // Freed memory stays with the process, so that every case and every run
  // works in memory it already has. Left to itself, glibc hands large blocks
  // back to the system at first and keeps them later, which shifts the cost
  // of fresh pages from case to case.
  mallopt(M_MMAP_THRESHOLD, kKeptBlockLimit);
  mallopt(M_TRIM_THRESHOLD, kKeptBlockLimit);
  // A reporter of our own does not see the library's colour flag.
  bool color = isatty(STDOUT_FILENO) != 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    constexpr std::string_view kColorFlag = "--benchmark_color=";
    if (arg.substr(0, kColorFlag.size()) != kColorFlag) continue;
    const std::string_view value = arg.substr(kColorFlag.size());
    if (value != "auto") color = value == "true" || value == "yes" || value == "1";
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(color ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
