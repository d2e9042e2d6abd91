// freeglut 3.4's font tables, as libglut exports them.
#include "graphic/kdsglutfont.h"

#include <GL/gl.h>

namespace {

// The layout of freeglut's font records.
struct BitmapFont {
  const char* name;
  int quantity;                // number of character codes
  int height;                  // cell height in pixels
  const GLubyte** characters;  // per code: width byte, then height rows
  float xorig, yorig;          // origin of the glyph in its cell
};

struct StrokeVertex {
  GLfloat x, y;
};
struct StrokeStrip {
  int number;
  const StrokeVertex* vertices;
};
struct StrokeChar {
  GLfloat right;  // advance
  int number;     // strip count
  const StrokeStrip* strips;
};
struct StrokeFont {
  const char* name;
  int quantity;
  GLfloat height;
  const StrokeChar** characters;
};

}  // namespace

extern "C" {
extern BitmapFont fgFontHelvetica10;
extern BitmapFont fgFontHelvetica12;
extern BitmapFont fgFontFixed8x13;
extern BitmapFont fgFontFixed9x15;
extern BitmapFont fgFontHelvetica18;
extern StrokeFont fgStrokeRoman;
extern StrokeFont fgStrokeMonoRoman;
}

namespace kds_glutfont {
namespace {

const BitmapFont* bitmap(int font) {
  static const BitmapFont* const kFonts[kBitmapFonts] = {&fgFontHelvetica10, &fgFontHelvetica12,
                                                         &fgFontFixed8x13, &fgFontFixed9x15,
                                                         &fgFontHelvetica18};
  return font >= 0 && font < kBitmapFonts ? kFonts[font] : nullptr;
}

const StrokeFont* stroke(int font) {
  static const StrokeFont* const kFonts[kStrokeFonts] = {&fgStrokeRoman, &fgStrokeMonoRoman};
  return font >= 0 && font < kStrokeFonts ? kFonts[font] : nullptr;
}

const GLubyte* glyph(const BitmapFont* f, unsigned char code) {
  if (f == nullptr || code >= f->quantity) return nullptr;
  return f->characters[code];
}

const StrokeChar* strokeChar(const StrokeFont* f, unsigned char code) {
  if (f == nullptr || code >= f->quantity) return nullptr;
  return f->characters[code];
}

}  // namespace

bool bitmapFontExists(int font) { return bitmap(font) != nullptr; }
bool strokeFontExists(int font) { return stroke(font) != nullptr; }

int bitmapHeight(int font) {
  const BitmapFont* f = bitmap(font);
  return f != nullptr ? f->height : 0;
}

int bitmapAdvance(int font, unsigned char code) {
  const GLubyte* g = glyph(bitmap(font), code);
  return g != nullptr ? g[0] : 0;
}

int bitmapWidth(int font, const char* text, size_t length) {
  int w = 0;
  for (size_t i = 0; i < length; ++i) w += bitmapAdvance(font, static_cast<unsigned char>(text[i]));
  return w;
}

void bitmapDraw(int font, unsigned char code) {
  const BitmapFont* f = bitmap(font);
  const GLubyte* g = glyph(f, code);
  if (g == nullptr) return;
  // The cell's lower-left corner sits at the raster position, so a text
  // covers exactly its measured box.
  glBitmap(g[0], f->height, 0.0f, 0.0f, static_cast<GLfloat>(g[0]), 0.0f, g + 1);
}

float strokeAdvance(int font, unsigned char code) {
  const StrokeChar* c = strokeChar(stroke(font), code);
  return c != nullptr ? c->right : 0.0f;
}

float strokeWidth(int font, const char* text, size_t length) {
  float w = 0;
  for (size_t i = 0; i < length; ++i) w += strokeAdvance(font, static_cast<unsigned char>(text[i]));
  return w;
}

void strokeDraw(int font, unsigned char code) {
  const StrokeChar* c = strokeChar(stroke(font), code);
  if (c == nullptr) return;
  for (int s = 0; s < c->number; ++s) {
    const StrokeStrip& strip = c->strips[s];
    glBegin(GL_LINE_STRIP);
    for (int v = 0; v < strip.number; ++v) glVertex2f(strip.vertices[v].x, strip.vertices[v].y);
    glEnd();
  }
  glTranslatef(c->right, 0.0f, 0.0f);
}

}  // namespace kds_glutfont
