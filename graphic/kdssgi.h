/* Reader of pictures in the SGI image format (verbatim and run-length
 * encoded, one byte per channel). */
#ifndef KORVEL_GRAPHIC_KDSSGI_H
#define KORVEL_GRAPHIC_KDSSGI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An SGI picture: width × height pixels of R, G, B bytes, rows in file order
 * (the bottom row first). */
typedef struct TK_RGBImageRec {
  int32_t sizeX;
  int32_t sizeY;
  unsigned char* data;
} TK_RGBImageRec;

/* Reads channels 0, 1 and 2 of the file (a picture of one or two channels
 * repeats its last one).  Null, with a message on standard error, when the
 * file cannot be opened (the system's message for the path) or memory is
 * short ("Out of memory!"); null for a file that is not an SGI picture, is
 * truncated, or whose run-length tables or rows reach outside the file or a
 * row.  The record and its data come from malloc: free them with
 * tkRGBImageFree. */
TK_RGBImageRec* tkRGBImageLoad(const char* path);
void tkRGBImageFree(TK_RGBImageRec* image);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSSGI_H */
