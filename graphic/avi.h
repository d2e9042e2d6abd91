/* Movie output: a numbered series of workspace images in the temporary
 * directory becomes an AVI movie (written here, uncompressed 24-bit or 8-bit
 * run-length with one palette) or an MPEG movie (frames prepared here, the
 * encoder program MpegEnc in the directory named by KORVEL_BIN writes it).
 *
 * Frames are read from TMP_DIR: "<TMP_DIR>/<movie name>_wsp_<k>[_<w>].bmp"
 * for AVI and ".ppm" for MPEG, k counting from 0, w the workspace index when
 * it is 0 or more.  The movie is "<movie>[_<w>].avi" or ".mpg", the
 * encoder's parameter file "<movie>[_<w>].par".
 *
 * The writers answer 0 or the number of the GUI message to show:
 *   8   memory for an image, the palette or a frame buffer is short (AVI)
 *   23  frame type other than 1 or 2 (AVI)
 *   62  the AVI file cannot be created or written
 *   115 a path becomes too long (AVI)
 *   118 cancelled through the callback
 *   280 the movie name cannot be split or the frame base name not built
 *   500 TMP_DIR is not set or cannot be split
 *   501 no frame could be read
 *   502 the parameter file cannot be created (MPEG)
 *   503 KORVEL_BIN is not set (MPEG)
 *   506 the encoder could not be started or failed (MPEG)
 *   509 the encoder refused its parameter file (MPEG)
 *
 * An AVI movie is written beside its final name and renamed into place, so a
 * cancelled or failed movie leaves an earlier one of the same name whole. */
#ifndef KORVEL_GRAPHIC_AVI_H
#define KORVEL_GRAPHIC_AVI_H

#include <stdint.h>

/* Phases reported through the movie callback. */
#define MOVIE_PHASE_AVI_PREPARE 0
#define MOVIE_PHASE_AVI_WRITE 1
#define MOVIE_PHASE_MPEG_PREPARE 2
#define MOVIE_PHASE_MPEG_ENCODE 3

/* Progress and cancellation: total and index are frame counts, phase one of
 * the MOVIE_PHASE_ values; setting *abort to non-zero cancels the movie. */
typedef void (*MovieCallback)(int32_t total, int32_t index, int32_t phase, int32_t* abort);

/* Stores the callback (null: no progress reports, no cancelling); returns it. */
MovieCallback Movie_SetMovieCallback(MovieCallback callback);
MovieCallback Movie_GetMovieCallback(void);

/* AVI movie from frame files 0 .. count - 1 (missing ones are skipped).
 * type 1: 24 bits a pixel, uncompressed; 2: 8-bit run-length with one
 * palette of at most 256 colours.  The frame rate is rate / scale. */
int32_t Movie_WriteAVIImage(const char* movie, long workspace, int32_t count, int32_t type,
                            int32_t scale, int32_t rate);

/* MPEG-1 movie from frame files 0 .. count - 1.  rate_code: 2 for 24, 3 for
 * 25, 4 for 29.97, 5 for 30 frames a second. */
int32_t Movie_WriteMPEGImage(const char* movie, long workspace, int32_t count, int32_t rate_code);

#endif /* KORVEL_GRAPHIC_AVI_H */
