// Readable print of the current OpenGL context's state, for debugging a
// picture.  Everything here only reads state (glGetError aside).
#include "graphic/graphausg.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstdio>

#include "base/memory.h"
#include "platform/gl/kgl.h"

namespace {

constexpr const char* kModule = "graphausg";
// Doubles as the "not found" marker: GlstrBufferName compares the pointer returned by Lookup with
// this one, so Lookup must return this very object and not another literal with the same text.
constexpr const char* kUnknown = "???";
// Used by MatrixRows, the layout of the GLAUSG_ matrix prints; the state dump has its own indent
// in Dump::Matrix.
constexpr const char* kRowIndent = "              ";  // 14 blanks before a matrix row

// One row of a lookup table: an enumeration value and the spelling of its constant.
struct Name {
  GLenum value;
  const char* text;
};

// Linear search in which the first match wins. The array size is deduced, so a table can grow
// without a count to maintain. The texts are string literals, so a result stays valid for the
// whole run.
template <std::size_t N>
const char* Lookup(const Name (&names)[N], GLenum value) {
  for (const Name& n : names)
    if (n.value == value) return n.text;
  return kUnknown;
}

// Builds a Name row from one token. The # operator takes the argument as written, so the text is
// the constant's name, not its number. Passing the constant through another macro first would
// expand it and print the number.
#define KORVEL_GL_NAME(x) \
  { x, #x }

// Compares with exactly 1, the value of GL_TRUE; another non-zero value would print as GL_FALSE.
const char* Bool(int value) { return value == 1 ? "GL_TRUE" : "GL_FALSE"; }

// Bit patterns, most significant bit first.
const char* Pattern32(std::uint32_t value) {
  // A static buffer, so the text lasts only until the next call: two results cannot be used in one
  // print statement.
  static char text[33];
  // Character i shows bit 31 - i, so a value of 5 gives 29 zeros followed by 101.
  for (int i = 0; i < 32; ++i) text[i] = (value >> (31 - i)) & 1u ? '1' : '0';
  text[32] = '\0';
  return text;
}

// As Pattern32 with a buffer of its own, for the low 16 bits; higher bits are dropped. 0x00FF
// gives eight zeros and then eight ones.
const char* Pattern16(std::uint32_t value) {
  static char text[17];
  for (int i = 0; i < 16; ++i) text[i] = (value >> (15 - i)) & 1u ? '1' : '0';
  text[16] = '\0';
  return text;
}

// A null title prints as an empty line, so callers pass theirs on unchecked.
void Title(FILE* out, const char* title) { std::fprintf(out, "\n%s\n", title ? title : ""); }

// OpenGL stores matrices by column, so row r is made of elements r, r + 4, r + 8 and r + 12. A
// translation, held in elements 12 to 14, therefore shows up in the last column, as in written
// mathematics.
void MatrixRows(FILE* out, const double m[16]) {
  for (int r = 0; r < 4; ++r)
    std::fprintf(out, "%s%13.6f   %13.6f   %13.6f   %13.6f\n", kRowIndent, m[r], m[r + 4], m[r + 8],
                 m[r + 12]);
}

// The line forms of the state dump.  Every variable block ends with an empty
// line.
class Dump {
 public:
  explicit Dump(FILE* out) : out_(out) {}

  // The field widths of this class belong together. In the variable forms below, the part before
  // the colon adds up to 47 characters: 5 + 1 + 41 for a single value, 5 + 1 + 34 + 1 + 6 for a
  // first component, 40 + 1 + 6 for a following one. Changing one width alone breaks the alignment
  // of the colons.
  void Heading(const char* text) { std::fprintf(out_, "\n%-2s %s\n\n", " ", text); }
  void Int(const char* name, long value) {
    std::fprintf(out_, "%-5s %-41s : %13ld\n\n", " ", name, value);
  }
  void Float(const char* name, double value) {
    std::fprintf(out_, "%-5s %-41s : %13.6f\n\n", " ", name, value);
  }
  void Text(const char* name, const char* value) {
    std::fprintf(out_, "%-5s %-41s : %s\n\n", " ", name, value);
  }

  // A value of several components: the first with the variable's name, the
  // others with their label only.
  void FirstInt(const char* name, const char* label, long v) {
    std::fprintf(out_, "%-5s %-34s %-6s : %13ld\n", " ", name, label, v);
  }
  void FirstFloat(const char* name, const char* label, double v) {
    std::fprintf(out_, "%-5s %-34s %-6s : %13.6f\n", " ", name, label, v);
  }
  void FirstText(const char* name, const char* label, const char* v) {
    std::fprintf(out_, "%-5s %-34s %-6s : %s\n", " ", name, label, v);
  }
  void NextFloat(const char* label, double v) {
    std::fprintf(out_, "%-40s %-6s : %13.6f\n", " ", label, v);
  }
  void NextInt(const char* label, long v) {
    std::fprintf(out_, "%-40s %-6s : %13ld\n", " ", label, v);
  }
  void NextText(const char* label, const char* v) {
    std::fprintf(out_, "%-40s %-6s : %s\n", " ", label, v);
  }
  // Closes a block built from First and Next lines; the single-value forms above already end with
  // their own empty line.
  void End() { std::fputc('\n', out_); }

  // Needs n >= 1, since the first component is printed unconditionally, and at least n entries in
  // both `labels` and `v`. The same holds for Ints, Bools and LightVector.
  void Floats(const char* name, const char* const* labels, const float* v, int n) {
    FirstFloat(name, labels[0], v[0]);
    for (int i = 1; i < n; ++i) NextFloat(labels[i], v[i]);
    End();
  }
  void Ints(const char* name, const char* const* labels, const GLint* v, int n) {
    FirstInt(name, labels[0], v[0]);
    for (int i = 1; i < n; ++i) NextInt(labels[i], v[i]);
    End();
  }
  void Bools(const char* name, const char* const* labels, const GLboolean* v, int n) {
    FirstText(name, labels[0], Bool(v[0]));
    for (int i = 1; i < n; ++i) NextText(labels[i], Bool(v[i]));
    End();
  }
  // Expects OpenGL's column order, like MatrixRows. The 49-character indent plus a blank starts
  // the numbers at the same column as the values behind the colons.
  void Matrix(const char* name, const float m[16]) {
    std::fprintf(out_, "%-5s %-41s :\n", " ", name);
    for (int r = 0; r < 4; ++r)
      std::fprintf(out_, "%-49s %13.6f   %13.6f   %13.6f   %13.6f\n", " ", m[r], m[r + 4], m[r + 8],
                   m[r + 12]);
    End();
  }

  // A light's properties: the first component of a vector, a single value.
  void LightFirst(const char* property, const char* label, double v) {
    std::fprintf(out_, "%-25s %-14s %-6s : %13.6f\n", " ", property, label, v);
  }
  void LightSingle(const char* property, double v) {
    std::fprintf(out_, "%-25s %-21s : %13.6f\n", " ", property, v);
  }
  // Does not end the block, unlike Floats: the properties of one light follow each other directly,
  // and Lighting calls End once after the last.
  void LightVector(const char* property, const char* const* labels, const float* v, int n) {
    LightFirst(property, labels[0], v[0]);
    for (int i = 1; i < n; ++i) NextFloat(labels[i], v[i]);
  }

  // For text that fits none of the line forms; PixelMaps writes its allocation message through it.
  FILE* out() const { return out_; }

 private:
  // Borrowed from the caller and never closed here. GLAUSG_State rejects null before it builds a
  // Dump.
  FILE* out_;
};

// Component labels, handed to the vector prints together with a count. That count may be smaller
// than the table: normals use the first three entries of kXyzw, positions all four.
const char* const kRgba[] = {"red", "green", "blue", "alpha"};
const char* const kStrq[] = {"s", "t", "r", "q"};
const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kBox[] = {"x", "y", "width", "height"};
const char* const kNearFar[] = {"near", "far"};
const char* const kPlane[] = {"a", "b", "c", "d"};
const char* const kIndexes[] = {"camb", "cdiff", "cspec"};
const char* const kSize[] = {"width", "height"};
const char* const kRange[] = {"min", "max"};
const char* const kDirection[] = {"dx", "dy", "dz"};

// Reads into buffers large enough for any of the queried values.
GLint GetInt(GLenum pname) {
  // Zero-filled because a glGet call that fails with a GL error leaves the array untouched; the
  // result is then 0, and loops bounded by it, as over lights or clip planes, do not run. Of a
  // value with several components only the first is returned.
  GLint v[16] = {};
  glGetIntegerv(pname, v);
  return v[0];
}
float GetFloat(GLenum pname) {
  GLfloat v[16] = {};
  glGetFloatv(pname, v);
  return v[0];
}
GLboolean GetBool(GLenum pname) {
  GLboolean v[16] = {};
  glGetBooleanv(pname, v);
  return v[0];
}

// The helpers from here to MatrixVar read one variable and print it in the matching form. Those
// taking just the dump, a name and an enum share a signature so that KORVEL_VAR can call them.
void IntVar(Dump& d, const char* name, GLenum pname) { d.Int(name, GetInt(pname)); }
void FloatVar(Dump& d, const char* name, GLenum pname) { d.Float(name, GetFloat(pname)); }
void BoolVar(Dump& d, const char* name, GLenum pname) { d.Text(name, Bool(GetBool(pname))); }
// Asks glIsEnabled, so it is meant for capabilities switched with glEnable, whereas BoolVar reads
// state variables of boolean type.
void EnableVar(Dump& d, const char* name, GLenum cap) { d.Text(name, Bool(glIsEnabled(cap))); }
void EnumVar(Dump& d, const char* name, GLenum pname, const char* (*text)(GLenum)) {
  d.Text(name, text(static_cast<GLenum>(GetInt(pname))));
}
// n is the number of components to print, not a limit for the read: OpenGL writes as many as the
// variable has, and the 16 elements leave room for a full matrix.
void FloatsVar(Dump& d, const char* name, GLenum pname, const char* const* labels, int n) {
  GLfloat v[16] = {};
  glGetFloatv(pname, v);
  d.Floats(name, labels, v, n);
}
void IntsVar(Dump& d, const char* name, GLenum pname, const char* const* labels, int n) {
  GLint v[16] = {};
  glGetIntegerv(pname, v);
  d.Ints(name, labels, v, n);
}
void MatrixVar(Dump& d, const char* name, GLenum pname) {
  GLfloat m[16] = {};
  glGetFloatv(pname, m);
  d.Matrix(name, m);
}

// Prints a variable under its own name. It relies on a local `d` in the calling function, and the
// argument must be the plain GL constant, because # records it as written. Removed again after the
// last group function.
#define KORVEL_VAR(kind, pname) kind(d, #pname, pname)

// The functions from here to Miscellaneous each print one group of state and are reached through
// kGroups. The order of their statements is the order of the output.
void CurrentValues(Dump& d) {
  FloatsVar(d, "GL_CURRENT_COLOR", GL_CURRENT_COLOR, kRgba, 4);
  KORVEL_VAR(FloatVar, GL_CURRENT_INDEX);
  FloatsVar(d, "GL_CURRENT_TEXTURE_COORDS", GL_CURRENT_TEXTURE_COORDS, kStrq, 4);
  FloatsVar(d, "GL_CURRENT_NORMAL", GL_CURRENT_NORMAL, kXyzw, 3);
  FloatsVar(d, "GL_CURRENT_RASTER_POSITION", GL_CURRENT_RASTER_POSITION, kXyzw, 4);
  KORVEL_VAR(FloatVar, GL_CURRENT_RASTER_DISTANCE);
  FloatsVar(d, "GL_CURRENT_RASTER_COLOR", GL_CURRENT_RASTER_COLOR, kRgba, 4);
  KORVEL_VAR(FloatVar, GL_CURRENT_RASTER_INDEX);
  FloatsVar(d, "GL_CURRENT_RASTER_TEXTURE_COORDS", GL_CURRENT_RASTER_TEXTURE_COORDS, kStrq, 4);
  KORVEL_VAR(BoolVar, GL_CURRENT_RASTER_POSITION_VALID);
  KORVEL_VAR(BoolVar, GL_EDGE_FLAG);
}

void Transformation(Dump& d) {
  // The three matrices are queried by their own names, so neither the result nor the current
  // matrix mode depends on the other.
  KORVEL_VAR(MatrixVar, GL_MODELVIEW_MATRIX);
  KORVEL_VAR(MatrixVar, GL_PROJECTION_MATRIX);
  KORVEL_VAR(MatrixVar, GL_TEXTURE_MATRIX);
  IntsVar(d, "GL_VIEWPORT", GL_VIEWPORT, kBox, 4);
  FloatsVar(d, "GL_DEPTH_RANGE", GL_DEPTH_RANGE, kNearFar, 2);
  KORVEL_VAR(IntVar, GL_MODELVIEW_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_PROJECTION_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_TEXTURE_STACK_DEPTH);
  EnumVar(d, "GL_MATRIX_MODE", GL_MATRIX_MODE, GLSTR_MatrixMode);
  KORVEL_VAR(EnableVar, GL_NORMALIZE);
  // The number of planes is taken from the implementation. Their enum values are consecutive, so
  // plane i is GL_CLIP_PLANE0 + i.
  const GLint planes = GetInt(GL_MAX_CLIP_PLANES);
  for (GLint i = 0; i < planes; ++i) {
    GLdouble equation[4] = {};
    // OpenGL returns the equation in eye coordinates, as transformed when the plane was set, so it
    // need not match the numbers the program passed in.
    glGetClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(i), equation);
    d.FirstInt("GL_CLIP_PLANEi", "i", i);
    d.NextText("enable", Bool(glIsEnabled(GL_CLIP_PLANE0 + static_cast<GLenum>(i))));
    for (int k = 0; k < 4; ++k) d.NextFloat(kPlane[k], equation[k]);
    d.End();
  }
}

void Coloring(Dump& d) {
  FloatsVar(d, "GL_FOG_COLOR", GL_FOG_COLOR, kRgba, 4);
  KORVEL_VAR(FloatVar, GL_FOG_INDEX);
  KORVEL_VAR(FloatVar, GL_FOG_DENSITY);
  KORVEL_VAR(FloatVar, GL_FOG_START);
  KORVEL_VAR(FloatVar, GL_FOG_END);
  EnumVar(d, "GL_FOG_MODE", GL_FOG_MODE, GLSTR_FogMode);
  KORVEL_VAR(EnableVar, GL_FOG);
  EnumVar(d, "GL_SHADE_MODEL", GL_SHADE_MODEL, GLSTR_ShadeModel);
}

void Lighting(Dump& d) {
  KORVEL_VAR(EnableVar, GL_LIGHTING);
  KORVEL_VAR(EnableVar, GL_COLOR_MATERIAL);
  EnumVar(d, "GL_COLOR_MATERIAL_PARAMETER", GL_COLOR_MATERIAL_PARAMETER, GLSTR_MaterialMode);
  EnumVar(d, "GL_COLOR_MATERIAL_FACE", GL_COLOR_MATERIAL_FACE, GLSTR_Face);
  // One face with its six captions, whose order is fixed by the code below: 0 to 3 belong to
  // `colours`, 4 to the shininess and 5 to the colour indexes.
  struct Side {
    GLenum face;
    const char* names[6];
  };
  const Side sides[] = {
      {GL_FRONT,
       {"GL_AMBIENT (GL_FRONT)", "GL_DIFFUSE (GL_FRONT)", "GL_SPECULAR (GL_FRONT)",
        "GL_EMISSION (GL_FRONT)", "GL_SHININESS (GL_FRONT)", "GL_COLOR_INDEXES (GL_FRONT)"}},
      {GL_BACK,
       {"GL_AMBIENT (GL_BACK)", "GL_DIFFUSE (GL_BACK)", "GL_SPECULAR (GL_BACK)",
        "GL_EMISSION (GL_BACK)", "GL_SHININESS (GL_BACK)", "GL_COLOR_INDEXES (GL_BACK)"}},
  };
  // Must stay in step with the first four captions of Side, since k indexes both.
  const GLenum colours[] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION};
  for (const Side& side : sides) {
    // One buffer for all properties of a face. Four elements suffice: colours fill four, the
    // shininess one and the colour indexes three, and only the elements just written are printed.
    GLfloat v[4] = {};
    for (int k = 0; k < 4; ++k) {
      glGetMaterialfv(side.face, colours[k], v);
      d.Floats(side.names[k], kRgba, v, 4);
    }
    glGetMaterialfv(side.face, GL_SHININESS, v);
    d.Float(side.names[4], v[0]);
    glGetMaterialfv(side.face, GL_COLOR_INDEXES, v);
    d.Floats(side.names[5], kIndexes, v, 3);
  }
  FloatsVar(d, "GL_LIGHT_MODEL_AMBIENT", GL_LIGHT_MODEL_AMBIENT, kRgba, 4);
  KORVEL_VAR(BoolVar, GL_LIGHT_MODEL_LOCAL_VIEWER);
  KORVEL_VAR(BoolVar, GL_LIGHT_MODEL_TWO_SIDE);
  const GLint lights = GetInt(GL_MAX_LIGHTS);
  for (GLint i = 0; i < lights; ++i) {
    // The light names are consecutive as well, so light i is GL_LIGHT0 + i.
    const GLenum light = GL_LIGHT0 + static_cast<GLenum>(i);
    GLfloat v[4] = {};
    d.FirstInt("GL_LIGHTi", "i", i);
    d.NextText("enable", Bool(glIsEnabled(light)));
    glGetLightfv(light, GL_AMBIENT, v);
    d.LightVector("ambient", kRgba, v, 4);
    glGetLightfv(light, GL_DIFFUSE, v);
    d.LightVector("diffuse", kRgba, v, 4);
    glGetLightfv(light, GL_SPECULAR, v);
    d.LightVector("specular", kRgba, v, 4);
    // Position and, further down, spot direction come back in eye coordinates, transformed by the
    // model-view matrix that was current when they were set.
    glGetLightfv(light, GL_POSITION, v);
    d.LightVector("position", kXyzw, v, 4);
    glGetLightfv(light, GL_CONSTANT_ATTENUATION, v);
    d.LightSingle("const attenuation", v[0]);
    glGetLightfv(light, GL_LINEAR_ATTENUATION, v);
    d.LightSingle("linear attenuation", v[0]);
    glGetLightfv(light, GL_QUADRATIC_ATTENUATION, v);
    d.LightSingle("quadr attenuation", v[0]);
    glGetLightfv(light, GL_SPOT_DIRECTION, v);
    d.LightVector("spot direct", kDirection, v, 3);
    glGetLightfv(light, GL_SPOT_EXPONENT, v);
    d.LightSingle("spot exponent", v[0]);
    glGetLightfv(light, GL_SPOT_CUTOFF, v);
    d.LightSingle("spot cutoff angle", v[0]);
    d.End();
  }
}

void Rasterization(Dump& d) {
  KORVEL_VAR(FloatVar, GL_POINT_SIZE);
  KORVEL_VAR(EnableVar, GL_POINT_SMOOTH);
  KORVEL_VAR(FloatVar, GL_LINE_WIDTH);
  KORVEL_VAR(EnableVar, GL_LINE_SMOOTH);
  // The pattern has 16 bits, so it is printed with Pattern16, the most significant bit on the
  // left. OpenGL uses the lowest bit first when it draws a line, so the print reads against the
  // drawing order.
  d.Text("GL_LINE_STIPPLE_PATTERN",
         Pattern16(static_cast<std::uint32_t>(GetInt(GL_LINE_STIPPLE_PATTERN))));
  KORVEL_VAR(IntVar, GL_LINE_STIPPLE_REPEAT);
  KORVEL_VAR(EnableVar, GL_LINE_STIPPLE);
  KORVEL_VAR(EnableVar, GL_CULL_FACE);
  EnumVar(d, "GL_CULL_FACE_MODE", GL_CULL_FACE_MODE, GLSTR_Face);
  EnumVar(d, "GL_FRONT_FACE", GL_FRONT_FACE, GLSTR_FaceOrientation);
  KORVEL_VAR(EnableVar, GL_POLYGON_SMOOTH);
  // OpenGL holds a front and a back mode under this name; GetInt keeps the first, so the front
  // mode is printed.
  EnumVar(d, "GL_POLYGON_MODE", GL_POLYGON_MODE, GLSTR_PolygonMode);
  // The polygon pattern is a 32 x 32 bitmap that glGet does not deliver; the line states in German
  // that it was not queried.
  d.Text("GL_POLYGON_STIPPLE_PATTERN", "-- nicht abgefragt --");
}

// Masks are printed as bits. The cast keeps the bit pattern, so a mask with all bits set, read as
// -1, shows as 32 ones.
void PatternVar(Dump& d, const char* name, GLenum pname) {
  d.Text(name, Pattern32(static_cast<std::uint32_t>(GetInt(pname))));
}

void PixelOperations(Dump& d) {
  KORVEL_VAR(EnableVar, GL_SCISSOR_TEST);
  IntsVar(d, "GL_SCISSOR_BOX", GL_SCISSOR_BOX, kBox, 4);
  KORVEL_VAR(EnableVar, GL_STENCIL_TEST);
  EnumVar(d, "GL_STENCIL_FUNC", GL_STENCIL_FUNC, GLSTR_CompareFunc);
  KORVEL_VAR(PatternVar, GL_STENCIL_VALUE_MASK);
  KORVEL_VAR(IntVar, GL_STENCIL_REF);
  EnumVar(d, "GL_STENCIL_FAIL", GL_STENCIL_FAIL, GLSTR_Action);
  EnumVar(d, "GL_STENCIL_PASS_DEPTH_FAIL", GL_STENCIL_PASS_DEPTH_FAIL, GLSTR_Action);
  EnumVar(d, "GL_STENCIL_PASS_DEPTH_PASS", GL_STENCIL_PASS_DEPTH_PASS, GLSTR_Action);
  KORVEL_VAR(EnableVar, GL_ALPHA_TEST);
  EnumVar(d, "GL_ALPHA_TEST_FUNC", GL_ALPHA_TEST_FUNC, GLSTR_CompareFunc);
  KORVEL_VAR(IntVar, GL_ALPHA_TEST_REF);
  KORVEL_VAR(EnableVar, GL_DEPTH_TEST);
  EnumVar(d, "GL_DEPTH_FUNC", GL_DEPTH_FUNC, GLSTR_CompareFunc);
  KORVEL_VAR(EnableVar, GL_BLEND);
  EnumVar(d, "GL_BLEND_SRC", GL_BLEND_SRC, GLSTR_BlendFunc);
  EnumVar(d, "GL_BLEND_DST", GL_BLEND_DST, GLSTR_BlendFunc);
  KORVEL_VAR(EnableVar, GL_LOGIC_OP);
  EnumVar(d, "GL_LOGIC_OP_MODE", GL_LOGIC_OP_MODE, GLSTR_LogicOp);
  KORVEL_VAR(EnableVar, GL_DITHER);
}

void Framebuffer(Dump& d) {
  EnumVar(d, "GL_DRAW_BUFFER", GL_DRAW_BUFFER, GLSTR_Buffer);
  KORVEL_VAR(PatternVar, GL_INDEX_WRITEMASK);
  // Read directly, since BoolVar would show just the first of the four channels.
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  d.Bools("GL_COLOR_WRITEMASK", kRgba, mask, 4);
  KORVEL_VAR(BoolVar, GL_DEPTH_WRITEMASK);
  KORVEL_VAR(PatternVar, GL_STENCIL_WRITEMASK);
  FloatsVar(d, "GL_COLOR_CLEAR_VALUE", GL_COLOR_CLEAR_VALUE, kRgba, 4);
  KORVEL_VAR(FloatVar, GL_INDEX_CLEAR_VALUE);
  KORVEL_VAR(FloatVar, GL_DEPTH_CLEAR_VALUE);
  KORVEL_VAR(IntVar, GL_STENCIL_CLEAR_VALUE);
  FloatsVar(d, "GL_ACCUM_CLEAR_VALUE", GL_ACCUM_CLEAR_VALUE, kRgba, 4);
}

// Prints the size of each pixel map and then its entries as bit patterns. One table serves the
// maps in turn; it is sized by the implementation's limit for a map.
void PixelMaps(Dump& d) {
  const GLint max = GetInt(GL_MAX_PIXEL_MAP_TABLE);
  if (max <= 0) return;
  // The tracked allocator gets the module name and line with the request and again with the
  // release at the end; the function has no exit between the two once the allocation has
  // succeeded.
  auto* table = static_cast<GLuint*>(
      MemAllocF2(static_cast<std::size_t>(max) * sizeof(GLuint), kModule, __LINE__));
  // Without memory only a message goes into the dump, and the groups that follow are still
  // printed.
  if (!table) {
    std::fputs("Alloc-Fehler fuer die Map-Tabelle\n", d.out());
    return;
  }
  // Ties a map to the variable that holds its size, with the printed names of both.
  struct Map {
    GLenum map;
    GLenum size;
    const char* name;
    const char* sizeName;
  };
// From one constant it derives the size constant by pasting _SIZE and both texts by stringizing,
// so the four fields cannot drift apart. It needs the plain constant as argument.
#define KORVEL_PIXEL_MAP(m) \
  { m, m##_SIZE, #m, #m "_SIZE" }
  const Map maps[] = {
      KORVEL_PIXEL_MAP(GL_PIXEL_MAP_I_TO_I), KORVEL_PIXEL_MAP(GL_PIXEL_MAP_S_TO_S),
      KORVEL_PIXEL_MAP(GL_PIXEL_MAP_I_TO_R), KORVEL_PIXEL_MAP(GL_PIXEL_MAP_I_TO_G),
      KORVEL_PIXEL_MAP(GL_PIXEL_MAP_I_TO_B), KORVEL_PIXEL_MAP(GL_PIXEL_MAP_I_TO_A),
      KORVEL_PIXEL_MAP(GL_PIXEL_MAP_R_TO_R), KORVEL_PIXEL_MAP(GL_PIXEL_MAP_G_TO_G),
      KORVEL_PIXEL_MAP(GL_PIXEL_MAP_B_TO_B), KORVEL_PIXEL_MAP(GL_PIXEL_MAP_A_TO_A),
  };
#undef KORVEL_PIXEL_MAP
  for (const Map& m : maps) {
    const GLint size = GetInt(m.size);
    d.Int(m.sizeName, size);
    // A size above the table bound would not fit the buffer: its entries are
    // left out.
    if (size <= 0 || size > max) continue;
    // The unsigned form suits both kinds of map: index maps deliver their integers, and colour
    // maps deliver components scaled to the full unsigned range, so 1.0 appears as 32 ones.
    glGetPixelMapuiv(m.map, table);
    // The map's name appears at entry 0 only; the following entries have a blank name and are told
    // apart by their position.
    for (GLint i = 0; i < size; ++i) d.Text(i == 0 ? m.name : " ", Pattern32(table[i]));
  }
  // Takes the address of the pointer, not the pointer itself.
  MemFreeF2(&table, kModule, __LINE__);
}

// Prints the pixel storage modes for both directions and the transfer settings, then ends with the
// pixel maps, by far the longest part when the maps are large.
void Pixel(Dump& d) {
  KORVEL_VAR(BoolVar, GL_UNPACK_SWAP_BYTES);
  KORVEL_VAR(BoolVar, GL_UNPACK_LSB_FIRST);
  KORVEL_VAR(IntVar, GL_UNPACK_ROW_LENGTH);
  KORVEL_VAR(IntVar, GL_UNPACK_SKIP_ROWS);
  KORVEL_VAR(IntVar, GL_UNPACK_SKIP_PIXELS);
  KORVEL_VAR(IntVar, GL_UNPACK_ALIGNMENT);
  KORVEL_VAR(BoolVar, GL_PACK_SWAP_BYTES);
  KORVEL_VAR(BoolVar, GL_PACK_LSB_FIRST);
  KORVEL_VAR(IntVar, GL_PACK_ROW_LENGTH);
  KORVEL_VAR(IntVar, GL_PACK_SKIP_ROWS);
  KORVEL_VAR(IntVar, GL_PACK_SKIP_PIXELS);
  KORVEL_VAR(IntVar, GL_PACK_ALIGNMENT);
  KORVEL_VAR(BoolVar, GL_MAP_COLOR);
  KORVEL_VAR(BoolVar, GL_MAP_STENCIL);
  KORVEL_VAR(IntVar, GL_INDEX_SHIFT);
  KORVEL_VAR(IntVar, GL_INDEX_OFFSET);
  KORVEL_VAR(FloatVar, GL_RED_SCALE);
  KORVEL_VAR(FloatVar, GL_GREEN_SCALE);
  KORVEL_VAR(FloatVar, GL_BLUE_SCALE);
  KORVEL_VAR(FloatVar, GL_ALPHA_SCALE);
  KORVEL_VAR(FloatVar, GL_DEPTH_SCALE);
  KORVEL_VAR(FloatVar, GL_RED_BIAS);
  KORVEL_VAR(FloatVar, GL_GREEN_BIAS);
  KORVEL_VAR(FloatVar, GL_BLUE_BIAS);
  KORVEL_VAR(FloatVar, GL_ALPHA_BIAS);
  KORVEL_VAR(FloatVar, GL_DEPTH_BIAS);
  KORVEL_VAR(FloatVar, GL_ZOOM_X);
  KORVEL_VAR(FloatVar, GL_ZOOM_Y);
  EnumVar(d, "GL_READ_BUFFER", GL_READ_BUFFER, GLSTR_Buffer);
  PixelMaps(d);
}

void Hints(Dump& d) {
  EnumVar(d, "GL_PERSPECTIVE_CORRECTION_HINT", GL_PERSPECTIVE_CORRECTION_HINT, GLSTR_HintMode);
  EnumVar(d, "GL_POINT_SMOOTH_HINT", GL_POINT_SMOOTH_HINT, GLSTR_HintMode);
  EnumVar(d, "GL_LINE_SMOOTH_HINT", GL_LINE_SMOOTH_HINT, GLSTR_HintMode);
  EnumVar(d, "GL_POLYGON_SMOOTH_HINT", GL_POLYGON_SMOOTH_HINT, GLSTR_HintMode);
  EnumVar(d, "GL_FOG_HINT", GL_FOG_HINT, GLSTR_HintMode);
}

// The limits and framebuffer properties in this group are properties of the implementation or of
// the context's buffers, useful for judging the stack depths and sizes other groups print.
void Implementation(Dump& d) {
  KORVEL_VAR(IntVar, GL_MAX_LIGHTS);
  KORVEL_VAR(IntVar, GL_MAX_CLIP_PLANES);
  KORVEL_VAR(IntVar, GL_MAX_MODELVIEW_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_MAX_PROJECTION_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_MAX_TEXTURE_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_SUBPIXEL_BITS);
  KORVEL_VAR(IntVar, GL_MAX_TEXTURE_SIZE);
  KORVEL_VAR(IntVar, GL_MAX_PIXEL_MAP_TABLE);
  KORVEL_VAR(IntVar, GL_MAX_NAME_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_MAX_LIST_NESTING);
  KORVEL_VAR(IntVar, GL_MAX_EVAL_ORDER);
  IntsVar(d, "GL_MAX_VIEWPORT_DIMS", GL_MAX_VIEWPORT_DIMS, kSize, 2);
  KORVEL_VAR(IntVar, GL_MAX_ATTRIB_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_AUX_BUFFERS);
  KORVEL_VAR(BoolVar, GL_RGBA_MODE);
  KORVEL_VAR(BoolVar, GL_INDEX_MODE);
  KORVEL_VAR(BoolVar, GL_DOUBLEBUFFER);
  KORVEL_VAR(BoolVar, GL_STEREO);
  FloatsVar(d, "GL_POINT_SIZE_RANGE", GL_POINT_SIZE_RANGE, kRange, 2);
  KORVEL_VAR(FloatVar, GL_POINT_SIZE_GRANULARITY);
  FloatsVar(d, "GL_LINE_WIDTH_RANGE", GL_LINE_WIDTH_RANGE, kRange, 2);
  KORVEL_VAR(FloatVar, GL_LINE_WIDTH_GRANULARITY);
  KORVEL_VAR(IntVar, GL_RED_BITS);
  KORVEL_VAR(IntVar, GL_GREEN_BITS);
  KORVEL_VAR(IntVar, GL_BLUE_BITS);
  KORVEL_VAR(IntVar, GL_ALPHA_BITS);
  KORVEL_VAR(IntVar, GL_INDEX_BITS);
  KORVEL_VAR(IntVar, GL_DEPTH_BITS);
  KORVEL_VAR(IntVar, GL_STENCIL_BITS);
  KORVEL_VAR(IntVar, GL_ACCUM_RED_BITS);
  KORVEL_VAR(IntVar, GL_ACCUM_GREEN_BITS);
  KORVEL_VAR(IntVar, GL_ACCUM_BLUE_BITS);
  KORVEL_VAR(IntVar, GL_ACCUM_ALPHA_BITS);
}

void Miscellaneous(Dump& d) {
  KORVEL_VAR(IntVar, GL_LIST_BASE);
  const GLint index = GetInt(GL_LIST_INDEX);
  if (index == 0)
    d.Text("GL_LIST_INDEX", "none");
  else
    d.Int("GL_LIST_INDEX", index);
  EnumVar(d, "GL_LIST_MODE", GL_LIST_MODE, GLSTR_ListMode);
  KORVEL_VAR(IntVar, GL_ATTRIB_STACK_DEPTH);
  KORVEL_VAR(IntVar, GL_NAME_STACK_DEPTH);
  EnumVar(d, "GL_RENDER_MODE", GL_RENDER_MODE, GLSTR_RenderMode);
}

#undef KORVEL_VAR

// Stands in the table for groups that have a heading but no print, so GLAUSG_State can call
// `print` without a null check.
void Nothing(Dump&) {}

// One selectable part of the state dump: its bit in the `groups` mask, its heading and the
// function that prints it.
struct Group {
  int bit;
  const char* heading;
  void (*print)(Dump&);
};

// The table order is the output order, whatever the mask. Bits combine with OR: 0x9 prints the
// current values and the lighting, 0x1FFF all groups. The bits are part of the interface of
// GLAUSG_State, so a new group needs a free one, not a renumbering.
const Group kGroups[] = {
    {0x1, "State Variables for Current Values", CurrentValues},
    {0x2, "Transformation State Variables", Transformation},
    {0x4, "Coloring State Variables", Coloring},
    {0x8, "Lighting State Variables", Lighting},
    {0x10, "Rasterization State Variables", Rasterization},
    {0x20, "Texturing State Variables", Nothing},
    {0x40, "Pixel Operations State Variables", PixelOperations},
    {0x80, "Framebuffer Control State Variables", Framebuffer},
    {0x100, "Pixel State Variables", Pixel},
    {0x200, "Evaluator State Variables", Nothing},
    {0x400, "Hint State Variables", Hints},
    {0x800, "Implementation Dependent State Variables", Implementation},
    {0x1000, "Miscellanous State Variables", Miscellaneous},
};

// Reads the matrix in double precision for the GLAUSG_ matrix prints; the state dump reads the
// same variables as float through MatrixVar.
void DoubleMatrix(FILE* out, GLenum pname) {
  GLdouble m[16] = {};
  glGetDoublev(pname, m);
  MatrixRows(out, m);
}

}  // namespace

// --- Names of enumeration values ----------------------------------------------

extern "C" const char* GLSTR_MatrixMode(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_MODELVIEW), KORVEL_GL_NAME(GL_PROJECTION),
                               KORVEL_GL_NAME(GL_TEXTURE)};
  return Lookup(names, value);
}

// Knows the codes of glGetError and those of the GLU library. The two sets use separate number
// ranges, so one table can hold both without ambiguity.
extern "C" const char* GLSTR_ErrorCode(GLenum value) {
  static const Name names[] = {
      KORVEL_GL_NAME(GL_NO_ERROR),       KORVEL_GL_NAME(GL_INVALID_ENUM),
      KORVEL_GL_NAME(GL_INVALID_VALUE),  KORVEL_GL_NAME(GL_INVALID_OPERATION),
      KORVEL_GL_NAME(GL_STACK_OVERFLOW), KORVEL_GL_NAME(GL_STACK_UNDERFLOW),
      KORVEL_GL_NAME(GL_OUT_OF_MEMORY),  KORVEL_GL_NAME(GLU_TESS_ERROR1),
      KORVEL_GL_NAME(GLU_TESS_ERROR2),   KORVEL_GL_NAME(GLU_TESS_ERROR3),
      KORVEL_GL_NAME(GLU_TESS_ERROR4),   KORVEL_GL_NAME(GLU_TESS_ERROR5),
      KORVEL_GL_NAME(GLU_TESS_ERROR6),   KORVEL_GL_NAME(GLU_TESS_ERROR7),
      KORVEL_GL_NAME(GLU_TESS_ERROR8),   KORVEL_GL_NAME(GLU_INVALID_ENUM),
      KORVEL_GL_NAME(GLU_INVALID_VALUE), KORVEL_GL_NAME(GLU_OUT_OF_MEMORY)};
  return Lookup(names, value);
}

extern "C" const char* GLSTR_RenderMode(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_RENDER), KORVEL_GL_NAME(GL_FEEDBACK),
                               KORVEL_GL_NAME(GL_SELECT)};
  return Lookup(names, value);
}

extern "C" const char* GLSTR_FogMode(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_EXP), KORVEL_GL_NAME(GL_EXP2),
                               KORVEL_GL_NAME(GL_LINEAR)};
  return Lookup(names, value);
}

extern "C" const char* GLSTR_ShadeModel(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_FLAT), KORVEL_GL_NAME(GL_SMOOTH)};
  return Lookup(names, value);
}

// Names the material property that follows the current colour, as glColorMaterial sets it; this is
// why the combined ambient-and-diffuse value is in the table.
extern "C" const char* GLSTR_MaterialMode(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_AMBIENT), KORVEL_GL_NAME(GL_DIFFUSE),
                               KORVEL_GL_NAME(GL_SPECULAR), KORVEL_GL_NAME(GL_EMISSION),
                               KORVEL_GL_NAME(GL_AMBIENT_AND_DIFFUSE)};
  return Lookup(names, value);
}

// Serves both the culled face and the face of the colour material.
extern "C" const char* GLSTR_Face(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_FRONT), KORVEL_GL_NAME(GL_BACK),
                               KORVEL_GL_NAME(GL_FRONT_AND_BACK)};
  return Lookup(names, value);
}

extern "C" const char* GLSTR_FaceOrientation(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_CW), KORVEL_GL_NAME(GL_CCW)};
  return Lookup(names, value);
}

extern "C" const char* GLSTR_PolygonMode(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_POINT), KORVEL_GL_NAME(GL_LINE),
                               KORVEL_GL_NAME(GL_FILL)};
  return Lookup(names, value);
}

// Names a colour buffer. The auxiliary buffers are not in the table because their number depends
// on the context; the caller passes that number in, so this function makes no OpenGL call itself.
const char* GlstrBufferName(GLenum value, GLint auxBuffers) {
  static const Name names[] = {KORVEL_GL_NAME(GL_NONE),        KORVEL_GL_NAME(GL_FRONT_LEFT),
                               KORVEL_GL_NAME(GL_FRONT_RIGHT), KORVEL_GL_NAME(GL_BACK_LEFT),
                               KORVEL_GL_NAME(GL_BACK_RIGHT),  KORVEL_GL_NAME(GL_FRONT),
                               KORVEL_GL_NAME(GL_BACK),        KORVEL_GL_NAME(GL_LEFT),
                               KORVEL_GL_NAME(GL_RIGHT),       KORVEL_GL_NAME(GL_FRONT_AND_BACK)};
  const char* text = Lookup(names, value);
  // Compares pointers, not texts: Lookup returns kUnknown itself when nothing matched.
  if (text != kUnknown) return text;
  if (value >= GL_AUX0 && auxBuffers > 0 &&
      value <= GL_AUX0 + static_cast<GLenum>(auxBuffers) - 1) {
    // Unlike the table texts, this one is overwritten by the next auxiliary name, so print or copy
    // it before calling again. 24 characters hold the prefix and the largest 32-bit number.
    static char aux[24];
    std::snprintf(aux, sizeof aux, "GL_AUX%u", static_cast<unsigned>(value - GL_AUX0));
    return aux;
  }
  return kUnknown;
}

extern "C" const char* GLSTR_Buffer(GLenum value) {
  // Stays 0 if the query fails; auxiliary buffers are then reported as unknown, while the fixed
  // names still work.
  GLint count = 0;
  glGetIntegerv(GL_AUX_BUFFERS, &count);
  return GlstrBufferName(value, count);
}

extern "C" const char* GLSTR_HintMode(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_DONT_CARE), KORVEL_GL_NAME(GL_FASTEST),
                               KORVEL_GL_NAME(GL_NICEST)};
  return Lookup(names, value);
}

// Shared by the stencil, alpha and depth tests, which use the same eight comparisons.
extern "C" const char* GLSTR_CompareFunc(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_NEVER),   KORVEL_GL_NAME(GL_LESS),
                               KORVEL_GL_NAME(GL_EQUAL),   KORVEL_GL_NAME(GL_LEQUAL),
                               KORVEL_GL_NAME(GL_GREATER), KORVEL_GL_NAME(GL_NOTEQUAL),
                               KORVEL_GL_NAME(GL_GEQUAL),  KORVEL_GL_NAME(GL_ALWAYS)};
  return Lookup(names, value);
}

extern "C" const char* GLSTR_ListMode(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_COMPILE), KORVEL_GL_NAME(GL_COMPILE_AND_EXECUTE)};
  return Lookup(names, value);
}

// Names what happens to a stencil value; the three stencil outcomes in PixelOperations share it.
extern "C" const char* GLSTR_Action(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_ZERO), KORVEL_GL_NAME(GL_INVERT),
                               KORVEL_GL_NAME(GL_KEEP), KORVEL_GL_NAME(GL_REPLACE),
                               KORVEL_GL_NAME(GL_INCR), KORVEL_GL_NAME(GL_DECR)};
  return Lookup(names, value);
}

// One table for source and destination factors, although OpenGL does not accept every factor on
// both sides.
extern "C" const char* GLSTR_BlendFunc(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_ZERO),
                               KORVEL_GL_NAME(GL_ONE),
                               KORVEL_GL_NAME(GL_SRC_COLOR),
                               KORVEL_GL_NAME(GL_ONE_MINUS_SRC_COLOR),
                               KORVEL_GL_NAME(GL_SRC_ALPHA),
                               KORVEL_GL_NAME(GL_ONE_MINUS_SRC_ALPHA),
                               KORVEL_GL_NAME(GL_DST_ALPHA),
                               KORVEL_GL_NAME(GL_ONE_MINUS_DST_ALPHA),
                               KORVEL_GL_NAME(GL_DST_COLOR),
                               KORVEL_GL_NAME(GL_ONE_MINUS_DST_COLOR),
                               KORVEL_GL_NAME(GL_SRC_ALPHA_SATURATE)};
  return Lookup(names, value);
}

// The sixteen entries cover all logical operations of two one-bit operands.
extern "C" const char* GLSTR_LogicOp(GLenum value) {
  static const Name names[] = {KORVEL_GL_NAME(GL_CLEAR),         KORVEL_GL_NAME(GL_AND),
                               KORVEL_GL_NAME(GL_AND_REVERSE),   KORVEL_GL_NAME(GL_COPY),
                               KORVEL_GL_NAME(GL_AND_INVERTED),  KORVEL_GL_NAME(GL_NOOP),
                               KORVEL_GL_NAME(GL_XOR),           KORVEL_GL_NAME(GL_OR),
                               KORVEL_GL_NAME(GL_NOR),           KORVEL_GL_NAME(GL_EQUIV),
                               KORVEL_GL_NAME(GL_INVERT),        KORVEL_GL_NAME(GL_OR_REVERSE),
                               KORVEL_GL_NAME(GL_COPY_INVERTED), KORVEL_GL_NAME(GL_OR_INVERTED),
                               KORVEL_GL_NAME(GL_NAND),          KORVEL_GL_NAME(GL_SET)};
  return Lookup(names, value);
}

// --- Prints ---------------------------------------------------------------------

extern "C" int GLAUSG_Viewport(FILE* out, const char* title) {
  // With no output there is nothing to do, and the state is not queried. The result is 0 here as
  // well as after a print, so it tells the caller nothing about success; the other int-returning
  // prints behave alike.
  if (!out) return 0;
  GLint viewport[4] = {};
  GLint dims[2] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
  Title(out, title);
  std::fprintf(out, "   Lower Left Corner    : ( %d , %d )\n", viewport[0], viewport[1]);
  std::fprintf(out, "   Viewport Width       : %d\n", viewport[2]);
  std::fprintf(out, "   Viewport Height      : %d\n", viewport[3]);
  std::fprintf(out, "   Viewport max. Width  : %d\n", dims[0]);
  std::fprintf(out, "   Viewport max. Height : %d\n", dims[1]);
  std::fputc('\n', out);
  return 0;
}

extern "C" int GLAUSG_AktMatrix(FILE* out, const char* title) {
  if (!out) return 0;
  Title(out, title);
  std::fprintf(out, "   Matrix Mode : %s\n",
               GLSTR_MatrixMode(static_cast<GLenum>(GetInt(GL_MATRIX_MODE))));
  const struct {
    const char* text;
    GLenum pname;
  } matrices[] = {{"   Model-View Matrix :\n", GL_MODELVIEW_MATRIX},
                  {"   Projection Matrix :\n", GL_PROJECTION_MATRIX},
                  {"   Texture Matrix :\n", GL_TEXTURE_MATRIX}};
  // Prints the top of all three stacks whatever the matrix mode is; the mode line above tells
  // which of them matrix calls currently change.
  for (const auto& m : matrices) {
    std::fputs(m.text, out);
    DoubleMatrix(out, m.pname);
    std::fputc('\n', out);
  }
  std::fputc('\n', out);
  return 0;
}

extern "C" int GLAUSG_ModelView(FILE* out, const char* title) {
  if (!out) return 0;
  Title(out, title);
  std::fputs("   Model-View Stack  :\n", out);
  // The limit and the current depth are printed together to show how much room is left for
  // glPushMatrix. A fresh stack has depth 1, not 0.
  std::fprintf(out, "       max. Size  : %d\n", GetInt(GL_MAX_MODELVIEW_STACK_DEPTH));
  std::fprintf(out, "       akt. Size  : %d\n", GetInt(GL_MODELVIEW_STACK_DEPTH));
  std::fputs("   Model-View Matrix :\n", out);
  DoubleMatrix(out, GL_MODELVIEW_MATRIX);
  std::fputs("\n\n", out);
  return 0;
}

extern "C" int GLAUSG_ErrorCode(FILE* out, const char* title, int mode) {
  // Fetched before the arguments are checked, so a pending error is cleared even when nothing gets
  // printed. Without a current context glGetError is not called and the code counts as
  // GL_NO_ERROR.
  const GLenum error = kglGetCurrentContext() ? glGetError() : GL_NO_ERROR;
  // Mode 0 prints in every case, mode 1 only when there is an error, and other modes stay silent.
  if (!out || !(mode == 0 || (mode == 1 && error != GL_NO_ERROR))) return 0;
  Title(out, title);
  std::fprintf(out, "   OpenGL-Error : %s\n", GLSTR_ErrorCode(error));
  // The error code does not say which stack was affected, so the depth and limit of the candidates
  // are listed. Such a code can only come from glGetError above, so a context is current when they
  // are queried.
  if (error == GL_STACK_OVERFLOW || error == GL_STACK_UNDERFLOW) {
    // `text` is used as a printf format, so each row must hold exactly two integer conversions,
    // the current depth first and the maximum second.
    const struct {
      const char* text;
      GLenum depth;
      GLenum max;
    } stacks[] = {
        {"        Attribute-Stack   : Act %4d   Max %4d\n", GL_ATTRIB_STACK_DEPTH,
         GL_MAX_ATTRIB_STACK_DEPTH},
        {"        Name-Stack        : Act %4d   Max %4d\n", GL_NAME_STACK_DEPTH,
         GL_MAX_NAME_STACK_DEPTH},
        {"        ModelView-Stack   : Act %4d   Max %4d\n", GL_MODELVIEW_STACK_DEPTH,
         GL_MAX_MODELVIEW_STACK_DEPTH},
        {"        Projection-Stack  : Act %4d   Max %4d\n", GL_PROJECTION_STACK_DEPTH,
         GL_MAX_PROJECTION_STACK_DEPTH},
        {"        Texture-Stack     : Act %4d   Max %4d\n", GL_TEXTURE_STACK_DEPTH,
         GL_MAX_TEXTURE_STACK_DEPTH},
    };
    std::fputc('\n', out);
    for (const auto& s : stacks) std::fprintf(out, s.text, GetInt(s.depth), GetInt(s.max));
  }
  std::fputc('\n', out);
  return 0;
}

extern "C" int GLAUSG_RenderMode(FILE* out, const char* title) {
  if (!out) return 0;
  Title(out, title);
  std::fprintf(out, "   Render Mode : %s\n",
               GLSTR_RenderMode(static_cast<GLenum>(GetInt(GL_RENDER_MODE))));
  std::fputc('\n', out);
  return 0;
}

extern "C" int GLAUSG_CurrentRasterPosition(FILE* out, const char* title) {
  if (!out) return 0;
  GLdouble position[4] = {};
  glGetDoublev(GL_CURRENT_RASTER_POSITION, position);
  Title(out, title);
  // The coordinates below are printed even when the flag is GL_FALSE, in which case OpenGL leaves
  // them undefined; read the flag first.
  std::fprintf(out, "   Valid-Flag  : %s\n", Bool(GetBool(GL_CURRENT_RASTER_POSITION_VALID)));
  // Indexed by component, so its letters must follow the order in which OpenGL returns x, y, z and
  // w.
  const char axes[] = "XYZW";
  for (int i = 0; i < 4; ++i) std::fprintf(out, "   Position  %c : %13.6f\n", axes[i], position[i]);
  std::fputc('\n', out);
  return 0;
}

// Prints one record of a selection buffer and returns the start of the following one. A null `hit`
// returns null and leaves *next alone. With a null `out` it prints nothing but still steps on, so
// it can be used just to walk the buffer. It cannot tell the last record from the others; the
// caller has to count.
extern "C" GLuint* GLAUSG_NextHit(FILE* out, const char* title, GLuint* hit, GLuint** next) {
  if (!hit) return nullptr;
  const GLuint names = hit[0];
  // A record is the number of names, the smallest and largest depth, then the names themselves:
  // with 2 names it takes 5 elements, with none 3.
  GLuint* behind = hit + 3 + names;
  if (out) {
    Title(out, title);
    std::fprintf(out, "\n            Laenge  : %u\n", names);
    // Depths are stored scaled to the full 32-bit range; dividing by 2^32 - 1 brings them back to
    // 0 to 1, so 4294967295 prints as 1.0.
    std::fprintf(out, "            ZMin    : %13.8f\n", hit[1] / 4294967295.0);
    std::fprintf(out, "            ZMax    : %13.8f\n", hit[2] / 4294967295.0);
    std::fputs("            Ident   :", out);
    for (GLuint i = 0; i < names; ++i) std::fprintf(out, "  %5u", hit[3 + i]);
    std::fputs("\n\n", out);
  }
  // Written after the last use of the record, so a caller may pass the address of the very
  // variable it gave as `hit`, as GLAUSG_SelectBuffer does.
  if (next) *next = behind;
  return behind;
}

extern "C" int GLAUSG_SelectBuffer(FILE* out, const char* title, int hits, GLuint* buffer) {
  if (!out) return 0;
  Title(out, title);
  std::fprintf(out, "      Anzahl Treffer : %d\n", hits);
  GLuint* hit = buffer;
  // `hits` is the value glRenderMode returned on leaving selection mode. When the buffer
  // overflowed that is negative: the number is printed and no record is read. A null buffer
  // likewise ends the print after the count.
  for (int i = 0; i < hits && hit; ++i) {
    char heading[48];
    std::snprintf(heading, sizeof heading, "         %d. Treffer :", i + 1);
    // Moves `hit` to the next record; records vary in length, so they can only be visited in
    // sequence.
    GLAUSG_NextHit(out, heading, hit, &hit);
  }
  std::fputc('\n', out);
  return 0;
}

extern "C" int GLAUSG_State(FILE* out, const char* title, int groups) {
  if (!out) return 0;
  Title(out, title);
  // Lives for this call alone and writes straight to `out`, so the output stays in order with the
  // title printed before it.
  Dump dump(out);
  for (const Group& g : kGroups) {
    // Bits without a table entry are ignored, and a mask of 0 leaves just the title.
    if (!(groups & g.bit)) continue;
    dump.Heading(g.heading);
    g.print(dump);
  }
  return 0;
}
