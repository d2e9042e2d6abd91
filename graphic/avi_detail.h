// Pieces of the movie writers that the tests reach directly (not part of the
// library's interface).
#ifndef KORVEL_GRAPHIC_AVI_DETAIL_H
#define KORVEL_GRAPHIC_AVI_DETAIL_H

#include <cstdint>
#include <string>
#include <vector>

namespace movie_detail {

// Bytes of one 24-bit row: 3 a pixel, padded to a multiple of 4.
uint32_t RowBytes24(uint32_t width);

// Suggested buffer size of a frame: height × row bytes for 24 bits,
// height × (2 × width + 2) + 1 for 8-bit run-length frames.
uint32_t SuggestedBufferSize(uint32_t width, uint32_t height, int bits);

// Microseconds per frame: a whole number of milliseconds.
uint32_t MicrosecondsPerFrame(int32_t scale, int32_t rate);

// Run-length data of a frame of palette indices (rows top-down, width ×
// height): rows bottom-up, each a series of (count, index) runs closed by
// (0, 0), the frame closed by (0, 1).
std::vector<uint8_t> EncodeRunLength(const uint8_t* indices, uint32_t width, uint32_t height);

// Frame rate of an MPEG frame-rate code (0 for an unknown code).
double MpegFrameRate(int32_t rate_code);

// The size an MPEG frame of width × height is brought to: even, and within
// 768 × 576 with its aspect kept.
void MpegTargetSize(uint32_t width, uint32_t height, uint32_t* target_width,
                    uint32_t* target_height);

// 1 when the stream keeps to the constrained parameters, else 0.
int MpegConstrainedFlag(uint32_t width, uint32_t height, int32_t rate_code);

// The encoder's parameter file: 55 lines.
std::string MpegParameterText(const std::string& pattern, int32_t frames, uint32_t width,
                              uint32_t height, int32_t rate_code);

}  // namespace movie_detail

#endif  // KORVEL_GRAPHIC_AVI_DETAIL_H
