// Writing AVI movies: 300 frames of 640 × 480 as 24-bit and as 8-bit
// run-length movies, beside ffmpeg (Debian package ffmpeg) writing an
// uncompressed AVI from the same BMP frames (wall time of the process).
// Magick++ declares assert() inside its namespace unless <cassert> came first;
// benchmark.h's assertions (live in Debug builds) then find no __assert_fail.
#include <cassert>

#include <Magick++.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/process.h"
#include "graphic/avi.h"

namespace {

constexpr int kFrames = 300;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A private temporary directory with the frames "movie_wsp_<k>.bmp": a
// colour gradient with a bar that moves from frame to frame.
class Frames {
 public:
  Frames() {
    char pattern[] = "/tmp/korvel-avi-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return;
    dir_ = pattern;
    setenv("TMP_DIR", dir_.c_str(), 1);
    Magick::Image background;
    background.size(Magick::Geometry(kWidth, kHeight));
    background.read("gradient:navy-orange");
    for (int k = 0; k < kFrames; ++k) {
      Magick::Image frame = background;
      frame.modifyImage();
      frame.fillColor(Magick::Color("limegreen"));
      const int x = (k * 7) % (kWidth - 40);
      frame.draw(Magick::DrawableRectangle(x, 100, x + 40, 380));
      frame.type(Magick::TrueColorType);
      frame.write("bmp3:" + dir_ + "/movie_wsp_" + std::to_string(k) + ".bmp");
    }
    ok_ = true;
  }
  ~Frames() {
    std::error_code error;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, error);
  }
  bool ok() const { return ok_; }
  std::string movie() const { return dir_ + "/out/movie"; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  bool ok_ = false;
};

Frames& frames() {
  static Frames f;
  std::filesystem::create_directories(f.dir() + "/out");
  return f;
}

void BM_Avi(benchmark::State& state) {
  Frames& f = frames();
  if (!f.ok()) {
    state.SkipWithError("frames could not be made");
    return;
  }
  const int32_t type = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    if (Movie_WriteAVIImage(f.movie().c_str(), -1, kFrames, type, 1, 25) != 0) {
      state.SkipWithError("Movie_WriteAVIImage failed");
      return;
    }
  }
  state.SetLabel(type == 1 ? "24-bit" : "8-bit run-length");
}
BENCHMARK(BM_Avi)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegRawvideoAvi(benchmark::State& state) {
  Frames& f = frames();
  if (!f.ok()) {
    state.SkipWithError("frames could not be made");
    return;
  }
  const std::string input = f.dir() + "/movie_wsp_%d.bmp";
  const std::string output = f.movie() + "_ffmpeg.avi";
  const char* argv[] = {
      "ffmpeg",        "-nostdin", "-y",  "-loglevel",    "error", "-framerate", "25",
      "-start_number", "0",        "-i",  input.c_str(),  "-c:v",  "rawvideo",   "-pix_fmt",
      "bgr24",         "-f",       "avi", output.c_str(), nullptr};
  for (auto _ : state) {
    int code = -1;
    if (PrcSpawn(argv, PRC_WAIT, &code) != 0 || code != 0) {
      state.SkipWithError("ffmpeg failed");
      return;
    }
  }
  state.SetLabel("ffmpeg process, 24-bit");
}
BENCHMARK(BM_FfmpegRawvideoAvi)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
