// MpegEnc <parameter file> <movie>: encodes the PPM frames that the
// parameter file names into an MPEG-1 movie with ffmpeg.
//
// Exit codes: 0 when the movie was written; 17 when the parameter file
// cannot be read or is not one the encoder takes; otherwise ffmpeg's own
// code (127 when it cannot be started).  The movie is written beside its
// name and renamed into place, so a failed run leaves an earlier movie whole.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/file_detail.h"
#include "base/process.h"
#include "tools/mpegenc/mpegenc_par.h"

namespace {

// Larger files are not parameter files.
constexpr std::streamsize kMaxParameterFile = 64 * 1024;

int bad(const std::string& message) {
  std::fprintf(stderr, "MpegEnc: %s\n", message.c_str());
  return mpegenc::kExitBadParameters;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return bad("usage: MpegEnc <parameter file> <movie>");
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return bad(std::string("cannot read ") + argv[1]);
  std::vector<char> text(kMaxParameterFile + 1);
  in.read(text.data(), kMaxParameterFile + 1);
  if (in.bad() || in.gcount() > kMaxParameterFile)
    return bad(std::string("cannot read ") + argv[1]);
  text.resize(static_cast<std::size_t>(in.gcount()));

  mpegenc::Parameters parameters;
  std::string error;
  if (!mpegenc::ReadParameters(text.data(), text.size(), &parameters, &error))
    return bad(std::string(argv[1]) + ": " + error);

  const std::string movie = file_detail::Native(argv[2]);
  std::string temp;
  const int fd = file_detail::CreateBeside(movie, &temp);
  if (fd < 0) {
    std::fprintf(stderr, "MpegEnc: cannot create %s\n", movie.c_str());
    return 1;
  }
  close(fd);
  const std::vector<std::string> words = mpegenc::FfmpegArguments(parameters, temp);
  std::vector<const char*> args;
  for (const std::string& w : words) args.push_back(w.c_str());
  args.push_back(nullptr);
  int code = -1;
  if (PrcSpawn(args.data(), PRC_WAIT, &code) != 0) code = 127;
  if (!file_detail::CommitBeside(temp, movie, code == 0) && code == 0) {
    std::fprintf(stderr, "MpegEnc: cannot write %s\n", movie.c_str());
    code = 1;
  }
  return code;
}
