// The FFT, non-local means and bilateral filters against FFTW and OpenCV on the same slices, in one
// run; after the runs a table gives each tessik median over the peer's median. Peers run on one thread
// (FFTW's default, OpenCV set to 1) except the rows marked "2 threads".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tessik.h"
#include "tessik_bench_images.h"

#ifdef KESTRAVE_PEER_FFTW
#include <fftw3.h>
#endif
#ifdef KESTRAVE_PEER_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#endif

namespace {

constexpr int kSide = 512;
constexpr int kPixels = kSide * kSide;

// ---- tessik ----

void BM_TessikCfft2d(benchmark::State& state) {
  std::vector<int16_t> slice = tessik_bench::makeSlice(6);
  std::vector<float> re(kPixels), im(kPixels);
  for (auto _ : state) {
    cfft2d(slice.data(), re.data(), im.data(), kSide, 1);
    benchmark::DoNotOptimize(re.data());
  }
}
BENCHMARK(BM_TessikCfft2d)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One row with the tables prepared once, as a caller transforming many rows would use it.
void BM_TessikCfft512(benchmark::State& state) {
  const std::vector<int16_t> slice = tessik_bench::makeSlice(6);
  std::vector<float> re(kSide), im(kSide);
  cfftprep(kSide);
  for (auto _ : state) {
    for (int x = 0; x < kSide; ++x) {
      re[x] = slice[256 * kSide + x];
      im[x] = 0.0f;
    }
    cfft(re.data(), im.data(), kSide, 1, 0);
    benchmark::DoNotOptimize(re.data());
  }
  cfftfree();
}
BENCHMARK(BM_TessikCfft512)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TessikNlm2dct(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(3);
  std::vector<int16_t> dst(src.size());
  for (auto _ : state) {
    nlm2dct(src.data(), dst.data(), 5, 2, 1.0f, 40.0f);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_TessikNlm2dct)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Argument: radius 2 (sigma 1) or 5 (sigma 3).
void BM_TessikBilate2dct(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(1);
  std::vector<int16_t> dst(src.size());
  const float sigma = state.range(0) == 2 ? 1.0f : 3.0f;
  for (auto _ : state) {
    bilate2dct(src.data(), src.data(), dst.data(), 60.0f, sigma, sigma);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_TessikBilate2dct)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TessikBilate2dms(benchmark::State& state) {
  const std::vector<int16_t> src = tessik_bench::makeSlice(1);
  std::vector<int16_t> dst(src.size());
  const int radius = static_cast<int>(state.range(0));
  const float sigma = radius == 2 ? 1.0f : 3.0f;
  for (auto _ : state) {
    bilate2dms(src.data(), src.data(), dst.data(), kSide, kSide, 60.0f, radius, sigma);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_TessikBilate2dms)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond)->UseRealTime();

// ---- FFTW ----
#ifdef KESTRAVE_PEER_FFTW

void loadComplex(fftwf_complex* data, const int16_t* values, int count) {
  for (int i = 0; i < count; ++i) {
    data[i][0] = values[i];
    data[i][1] = 0.0f;
  }
}

void BM_FftwC2c2d(benchmark::State& state) {
  const std::vector<int16_t> slice = tessik_bench::makeSlice(6);
  auto* data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kPixels));
  fftwf_plan plan = fftwf_plan_dft_2d(kSide, kSide, data, data, FFTW_FORWARD, FFTW_MEASURE);
  for (auto _ : state) {
    loadComplex(data, slice.data(), kPixels);  // tessik's call loads the 16-bit slice too
    fftwf_execute(plan);
    benchmark::DoNotOptimize(data);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(data);
}
BENCHMARK(BM_FftwC2c2d)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FftwC2c512(benchmark::State& state) {
  const std::vector<int16_t> slice = tessik_bench::makeSlice(6);
  auto* data = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * kSide));
  fftwf_plan plan = fftwf_plan_dft_1d(kSide, data, data, FFTW_FORWARD, FFTW_MEASURE);
  for (auto _ : state) {
    loadComplex(data, slice.data() + 256 * kSide, kSide);
    fftwf_execute(plan);
    benchmark::DoNotOptimize(data);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(data);
}
BENCHMARK(BM_FftwC2c512)->Unit(benchmark::kMicrosecond)->UseRealTime();

#endif

// ---- OpenCV ----
#ifdef KESTRAVE_PEER_OPENCV

cv::Mat sliceMat(uint32_t seed, int type, double scale, double shift) {
  std::vector<int16_t> slice = tessik_bench::makeSlice(seed);
  cv::Mat converted;
  cv::Mat(kSide, kSide, CV_16S, slice.data()).convertTo(converted, type, scale, shift);
  return converted;
}

void BM_OpencvDft(benchmark::State& state) {
  const std::vector<int16_t> slice = tessik_bench::makeSlice(6);
  cv::Mat input(kSide, kSide, CV_32FC2), output(kSide, kSide, CV_32FC2);
  for (auto _ : state) {
    auto* values = input.ptr<float>();
    for (int i = 0; i < kPixels; ++i) {
      values[2 * i] = slice[i];
      values[2 * i + 1] = 0.0f;
    }
    cv::dft(input, output);
    benchmark::DoNotOptimize(output.data);
  }
}
BENCHMARK(BM_OpencvDft)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 8-bit input (the denoiser's usual type); template 5 and search 11 are P = 2 and S = 5.
void BM_OpencvFastNlMeans(benchmark::State& state) {
  const cv::Mat src = sliceMat(3, CV_8U, 255.0 / 2000.0, 127.0);
  cv::Mat dst;
  for (auto _ : state) {
    cv::fastNlMeansDenoising(src, dst, 10.0f, 5, 11);
    benchmark::DoNotOptimize(dst.data);
  }
}
BENCHMARK(BM_OpencvFastNlMeans)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Argument: the diameter, 5 or 11. OpenCV's weights are exp(-d^2 / (2 sigma^2)): sigmas over sqrt 2
// give tessik's exp(-d^2 / sigma^2).
void bilateralOpencv(benchmark::State& state, int threads) {
  const cv::Mat src = sliceMat(1, CV_32F, 1.0, 0.0);
  cv::Mat dst;
  const int diameter = static_cast<int>(state.range(0));
  const double sigmaSpace = (diameter == 5 ? 1.0 : 3.0) / 1.4142135623730951;
  cv::setNumThreads(threads);
  for (auto _ : state) {
    cv::bilateralFilter(src, dst, diameter, 60.0 / 1.4142135623730951, sigmaSpace);
    benchmark::DoNotOptimize(dst.data);
  }
  cv::setNumThreads(1);
}
void BM_OpencvBilateral(benchmark::State& state) {
  bilateralOpencv(state, 1);
}
BENCHMARK(BM_OpencvBilateral)->Arg(5)->Arg(11)->Unit(benchmark::kMicrosecond)->UseRealTime();
// bilate2dms runs four workers, so it also meets OpenCV on both cores.
void BM_OpencvBilateralTwoThreads(benchmark::State& state) {
  bilateralOpencv(state, 2);
}
BENCHMARK(BM_OpencvBilateralTwoThreads)->Arg(5)->Arg(11)->Unit(benchmark::kMicrosecond)->UseRealTime();

#endif

// Prints the usual console output and keeps every median for the closing ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      // A plain run (no repetitions) stands for itself; with repetitions the median replaces it.
      if (run.run_type == Run::RT_Aggregate || medians_.count(name) == 0) {
        medians_[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      }
    }
  }

  void printRatios() const {
    struct Pair {
      const char* tessik;
      const char* peer;
      const char* label;
      bool threaded = false;  // the calling thread's CPU time misses the workers' time
    };
    const Pair pairs[] = {
        {"BM_TessikCfft2d", "BM_FftwC2c2d", "cfft2d 512^2 / FFTW c2c 2-D"},
        {"BM_TessikCfft2d", "BM_OpencvDft", "cfft2d 512^2 / OpenCV dft"},
        {"BM_TessikCfft512", "BM_FftwC2c512", "cfft 512 / FFTW c2c 1-D"},
        {"BM_TessikNlm2dct", "BM_OpencvFastNlMeans", "nlm2dct S5 P2 / fastNlMeansDenoising 5, 11"},
        {"BM_TessikBilate2dct/2", "BM_OpencvBilateral/5", "bilate2dct r2 / bilateralFilter d5"},
        {"BM_TessikBilate2dct/5", "BM_OpencvBilateral/11", "bilate2dct r5 / bilateralFilter d11"},
        {"BM_TessikBilate2dms/2", "BM_OpencvBilateral/5", "bilate2dms r2 / bilateralFilter d5", true},
        {"BM_TessikBilate2dms/5", "BM_OpencvBilateral/11", "bilate2dms r5 / bilateralFilter d11", true},
        {"BM_TessikBilate2dms/2", "BM_OpencvBilateralTwoThreads/5", "bilate2dms r2 / bilateralFilter d5, 2 threads",
         true},
        {"BM_TessikBilate2dms/5", "BM_OpencvBilateralTwoThreads/11", "bilate2dms r5 / bilateralFilter d11, 2 threads",
         true},
    };
    // Real time is what a caller waits; on a loaded machine the CPU time of single-threaded pairs is
    // the steadier comparison.
    std::printf("\n%-50s %11s %11s %7s %11s %11s %7s\n", "medians, us", "tessik real", "peer real", "ratio",
                "tessik cpu", "peer cpu", "ratio");
    for (const Pair& pair : pairs) {
      const auto tessik = medians_.find(pair.tessik);
      const auto peer = medians_.find(pair.peer);
      if (tessik == medians_.end() || peer == medians_.end()) continue;  // peer not built, or filtered out
      std::printf("%-50s %11.1f %11.1f %6.2fx", pair.label, tessik->second.real, peer->second.real,
                  tessik->second.real / peer->second.real);
      if (pair.threaded) {
        std::printf(" %11s %11s %7s\n", "-", "-", "-");
      } else {
        std::printf(" %11.1f %11.1f %6.2fx\n", tessik->second.cpu, peer->second.cpu,
                    tessik->second.cpu / peer->second.cpu);
      }
    }
  }

 private:
  struct Times {
    double real, cpu;
  };
  std::map<std::string, Times> medians_;
};

}  // namespace

int main(int argc, char** argv) {
#ifdef KESTRAVE_PEER_OPENCV
  cv::setNumThreads(1);
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}
