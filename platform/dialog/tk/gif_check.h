// A structural check of GIF data before the Tk view hands it to Tk's photo
// reader: the signature, the screen and every frame within the size the view
// accepts, colour tables and data blocks complete, and the trailer reached.
// Data that fails is not shown, so a broken or hostile file never reaches
// the decoder and a huge one is never allocated.
#ifndef KORVEL_PLATFORM_DIALOG_TK_GIF_CHECK_H
#define KORVEL_PLATFORM_DIALOG_TK_GIF_CHECK_H

#include <cstddef>
#include <cstdint>

namespace dmtk {

// The largest picture side shown, in pixels, and the largest file read.
constexpr int kGifMaxSide = 4096;
constexpr std::size_t kGifMaxBytes = 16u << 20;

// True when `data` (`size` bytes) is a complete GIF87a or GIF89a stream with
// at least one frame, whose screen and frames are at most kGifMaxSide on each
// side and lie within the screen; `width` and `height` (may be null) get the
// screen's size.
bool GifLooksSound(const std::uint8_t* data, std::size_t size, int* width, int* height);

}  // namespace dmtk

#endif  // KORVEL_PLATFORM_DIALOG_TK_GIF_CHECK_H
