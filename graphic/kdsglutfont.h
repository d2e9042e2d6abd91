// The glyph tables of freeglut 3.4 that the display draws its text from,
// read directly from the tables libglut exports (freeglut's own drawing
// functions need an X display, which batch runs do not have).
//
// This module alone knows how the tables are laid out.  Bitmap glyphs are
// issued with glBitmap, stroke glyphs as line strips; widths and heights come
// from the same tables, so what is measured is what is drawn.
#ifndef KORVEL_GRAPHIC_KDSGLUTFONT_H
#define KORVEL_GRAPHIC_KDSGLUTFONT_H

#include <stddef.h>

namespace kds_glutfont {

// Bitmap fonts by the display's annotation font index 0..4: Helvetica 10,
// Helvetica 12, fixed 8×13, fixed 9×15, Helvetica 18.
constexpr int kBitmapFonts = 5;
// Stroke fonts: 0 Roman (proportional), 1 mono-spaced Roman.
constexpr int kStrokeFonts = 2;

// 1 for a valid font index.
bool bitmapFontExists(int font);
bool strokeFontExists(int font);

// Cell height of a bitmap font in pixels (0 for an unknown font).
int bitmapHeight(int font);
// Advance of one character code in pixels (0 for an unknown font or code).
int bitmapAdvance(int font, unsigned char code);
// Sum of the advances of the text's bytes.
int bitmapWidth(int font, const char* text, size_t length);
// Issues one character with glBitmap, the lower-left corner of its cell at
// the current raster position, and advances the position by the character's
// width (nothing for an unknown font).
void bitmapDraw(int font, unsigned char code);

// Advance of one stroke character in font units; the sum over a text.
float strokeAdvance(int font, unsigned char code);
float strokeWidth(int font, const char* text, size_t length);
// Draws one stroke character as line strips at the origin of the current
// model-view matrix, then translates it by the character's advance.
void strokeDraw(int font, unsigned char code);

}  // namespace kds_glutfont

#endif  // KORVEL_GRAPHIC_KDSGLUTFONT_H
