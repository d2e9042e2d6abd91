/* GIF images: a self-contained reader of GIF87a and GIF89a files for outside
 * callers of the display library.
 *
 * KDS_LoadGIF reads the first image of a file into a record with one palette
 * index per pixel and a 256-entry palette, two description texts and the
 * file's comments.  Transparency and animation settings are ignored; later
 * images are passed over.  Messages go to the standard error stream as one
 * blank and the text, without a line end.  One load runs at a time. */
#ifndef KORVEL_GRAPHIC_KDSGIF_H
#define KORVEL_GRAPHIC_KDSGIF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDS_GifImage {
  unsigned char* pixels; /* width × height indices, top row first; owned */
  int32_t width;
  int32_t height;
  int32_t kind; /* 0: one palette index a pixel */
  unsigned char red[256];
  unsigned char green[256];
  unsigned char blue[256];
  int32_t reserved1; /* set to 0 */
  int32_t reserved2; /* set to 0 */
  /* "GIF89, 8 bits per pixel, non-interlaced.  (1234 bytes)" */
  char fullDescription[128];
  /* "320x200 GIF89." */
  char shortDescription[128];
  char* comment; /* all comment extensions joined, NUL-terminated; owned */
} KDS_GifImage;

/* 0 when an image was read; 7 (KDS_ERR_MEMORY_ALLOC) for every failure.  On
 * entry the record's pixels and comment are set to null without being
 * released: pass a record that holds an image to KDS_FreeGIF first.  A failed
 * load leaves neither pixels nor comment.  Pixels the image data does not
 * reach are 0. */
int32_t KDS_LoadGIF(const char* path, KDS_GifImage* image);

/* Releases the pixels and the comment, each when present, and sets them to
 * null. */
void KDS_FreeGIF(KDS_GifImage* image);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSGIF_H */
