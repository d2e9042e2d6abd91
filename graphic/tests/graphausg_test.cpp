// The OpenGL state print, read back as text and checked against glGet in the
// same context.
#include "graphic/graphausg.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/gl/testing/kgl_testing.h"

namespace KORVEL_UNITY_ID {

// What a print function writes, read back from a temporary file.
std::string Printed(const std::function<void(FILE*)>& print) {
  // The stream from tmpfile is open for both writing and reading and is removed when closed. If it
  // can't be had, the returned sentence matches no expected text, so the comparison in the calling
  // test fails with that reason visible.
  FILE* f = std::tmpfile();
  if (!f) return "(no temporary file)";
  print(f);
  // C requires a repositioning call between writing and reading on the same stream; this one also
  // flushes what print has buffered.
  std::rewind(f);
  std::string text;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Splits at each newline and drops whatever follows the last one. Empty lines are kept, so "\nE\n"
// gives "" and "E": a printed title is at index 1 and the first line below it at index 2.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = text.find('\n', start)) != std::string::npos) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Strips spaces only. The npos test must come first, because substr with that position throws for
// an all-blank string.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The dump's value lines keyed "NAME" (one value) or "NAME.label" (one
// component of the variable named last); every value line has its colon in
// column 47.  The first line of a key counts.
std::map<std::string, std::string> Values(const std::string& text) {
  std::map<std::string, std::string> values;
  // Outlives each line, because a dump line with a blank name field belongs to the name printed
  // last.
  std::string name;
  for (const std::string& line : Lines(text)) {
    // The length test guards the rest: compare throws when its start lies beyond the end, and
    // substr(50) needs 50 characters. A line of exactly 50 is accepted with an empty value.
    if (line.size() < 50 || line.compare(47, 3, " : ") != 0) continue;
    const std::string label = Trim(line.substr(41, 6));
    const std::string value = Trim(line.substr(50));
    // Columns 41 to 46 decide the kind of line. If they are blank, the name may use the whole
    // field from column 6; a single name longer than 35 characters would reach into them and be
    // taken for a labelled line.
    if (label.empty()) {
      const std::string single = Trim(line.substr(6, 41));
      if (!single.empty()) name = single;
      // emplace leaves an existing key alone, so a following line with a blank name, which reuses
      // the old key, can't replace the first value.
      values.emplace(name, value);
      continue;
    }
    // The variable's name may stand on its first component line alone. For GL_CURRENT_COLOR the
    // keys become "GL_CURRENT_COLOR.red", "GL_CURRENT_COLOR.green" and so on, with the name
    // carried down.
    const std::string head = Trim(line.substr(6, 34));
    if (!head.empty()) name = head;
    values.emplace(name + "." + label, value);
  }
  return values;
}

// Formats with six decimals like the dump, so floats are compared as rounded text: 45 becomes
// "45.000000".
std::string F(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

class GraphAusg : public korvel_test::GlWindowTest {
 protected:
  GraphAusg() : GlWindowTest(64, 48) {}
};

// Compares the whole output, so a value line under either heading, or the heading of a group
// outside the mask, fails the test.
TEST_F(GraphAusg, TexturingAndEvaluatorGroupsAreHeadingsOnly) {
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_State(f, "Titel", 0x20 | 0x200); }),
            "\nTitel\n"
            "\n   Texturing State Variables\n\n"
            "\n   Evaluator State Variables\n\n");
}

TEST_F(GraphAusg, EnumerationNames) {
  // The second member is a std::string so that EXPECT_EQ compares characters; two const char*
  // would compare addresses. All the returned pointers are collected before the first comparison,
  // so each name must still be readable after the later calls. In the GlstrBufferName cases the
  // second argument is the number of auxiliary buffers: with 4, GL_AUX0 + 3 has a name and GL_AUX0
  // + 4 has none.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {GLSTR_MatrixMode(5888), "GL_MODELVIEW"},
      {GLSTR_MatrixMode(GL_COLOR), "???"},
      {GLSTR_ErrorCode(GL_STACK_UNDERFLOW), "GL_STACK_UNDERFLOW"},
      {GLSTR_ErrorCode(100153), "GLU_TESS_ERROR3"},
      {GLSTR_ErrorCode(100902), "GLU_OUT_OF_MEMORY"},
      {GLSTR_ErrorCode(100159), "???"},
      {GLSTR_RenderMode(GL_SELECT), "GL_SELECT"},
      {GLSTR_FogMode(GL_EXP2), "GL_EXP2"},
      {GLSTR_ShadeModel(GL_FLAT), "GL_FLAT"},
      {GLSTR_MaterialMode(GL_AMBIENT_AND_DIFFUSE), "GL_AMBIENT_AND_DIFFUSE"},
      {GLSTR_Face(GL_FRONT_AND_BACK), "GL_FRONT_AND_BACK"},
      {GLSTR_FaceOrientation(GL_CW), "GL_CW"},
      {GLSTR_PolygonMode(GL_POINT), "GL_POINT"},
      {GLSTR_HintMode(GL_DONT_CARE), "GL_DONT_CARE"},
      {GLSTR_CompareFunc(GL_NOTEQUAL), "GL_NOTEQUAL"},
      {GLSTR_CompareFunc(GL_FLAT), "???"},
      {GLSTR_ListMode(GL_COMPILE_AND_EXECUTE), "GL_COMPILE_AND_EXECUTE"},
      {GLSTR_Action(GL_ZERO), "GL_ZERO"},
      {GLSTR_Action(GL_DECR), "GL_DECR"},
      {GLSTR_BlendFunc(GL_SRC_ALPHA_SATURATE), "GL_SRC_ALPHA_SATURATE"},
      {GLSTR_BlendFunc(GL_ONE), "GL_ONE"},
      {GLSTR_LogicOp(GL_CLEAR), "GL_CLEAR"},
      {GLSTR_LogicOp(GL_SET), "GL_SET"},
      {GLSTR_LogicOp(GL_EQUIV), "GL_EQUIV"},
      {GLSTR_Buffer(GL_BACK_LEFT), "GL_BACK_LEFT"},
      {GLSTR_Buffer(GL_NONE), "GL_NONE"},
      {GlstrBufferName(GL_AUX0 + 3, 4), "GL_AUX3"},
      {GlstrBufferName(GL_AUX0 + 4, 4), "???"},
      {GlstrBufferName(GL_AUX0, 0), "???"},
      {GlstrBufferName(0x1234, 4), "???"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
  // This context's own auxiliary buffers decide the names.
  GLint aux = 0;
  glGetIntegerv(GL_AUX_BUFFERS, &aux);
  // With n auxiliary buffers the last valid one is GL_AUX0 + n - 1, so this asks for the first one
  // past the end, whatever n is.
  EXPECT_EQ(std::string(GLSTR_Buffer(GL_AUX0 + static_cast<GLenum>(aux))), "???");
}

TEST_F(GraphAusg, SelectionBufferWalk) {
  // A hit record is the name count, the least and greatest depth, then the names. The first record
  // takes 3 + 3 = 6 words, the second starts at index 6 and takes 4, and the 99 at index 10 lies
  // behind both and must not be printed.
  GLuint buffer[] = {3, 0, 0xFFFFFFFFu, 11, 22, 33, 1, 0x80000000u, 0x80000000u, 7, 99};
  GLuint* next = nullptr;
  GLuint* result = nullptr;
  // Only the pointers matter here, and the text is dropped. Capturing by reference works because
  // Printed runs the function before it returns.
  Printed([&](FILE* f) { result = GLAUSG_NextHit(f, "t", buffer, &next); });
  EXPECT_EQ(next, buffer + 6);
  EXPECT_EQ(result, buffer + 6);

  // Depths are unsigned integers scaled to 0 to 1: 0xFFFFFFFF prints as 1 and 0x80000000 as 0.5 to
  // eight decimals.
  EXPECT_EQ(Printed([&](FILE* f) { GLAUSG_SelectBuffer(f, "Auswahl", 2, buffer); }),
            "\nAuswahl\n"
            "      Anzahl Treffer : 2\n"
            "\n         1. Treffer :\n"
            "\n            Laenge  : 3\n"
            "            ZMin    :    0.00000000\n"
            "            ZMax    :    1.00000000\n"
            "            Ident   :     11     22     33\n\n"
            "\n         2. Treffer :\n"
            "\n            Laenge  : 1\n"
            "            ZMin    :    0.50000000\n"
            "            ZMax    :    0.50000000\n"
            "            Ident   :      7\n\n"
            "\n");
}

TEST_F(GraphAusg, ErrorFlagIsPrintedOnceAndCleared) {
  // OpenGL may hold several error flags and glGetError returns one per call, so it is repeated
  // until none is left. A leftover error would make the first mode 1 print non-empty.
  while (glGetError() != GL_NO_ERROR) {
  }
  // Mode 1 prints only when there is an error, while mode 0 prints GL_NO_ERROR as well.
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 1); }), "");
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 0); }),
            "\nE\n   OpenGL-Error : GL_NO_ERROR\n\n");
  // An enumerant that glEnable does not accept sets GL_INVALID_ENUM and changes no other state.
  glEnable(0x7FFF);
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 1); }),
            "\nE\n   OpenGL-Error : GL_INVALID_ENUM\n\n");
  // Empty this time, because the print above consumed the flag.
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 1); }), "");
  glEnable(0x7FFF);
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 2); }), "");
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));  // mode 2 read it too

  // A stack error adds the depths of the five stacks.
  glMatrixMode(GL_PROJECTION);
  // The projection stack holds a single matrix, so the pop fails with GL_STACK_UNDERFLOW and
  // leaves the depth at 1, which is the "Act" value expected below.
  glPopMatrix();
  GLint max = 0;
  glGetIntegerv(GL_MAX_PROJECTION_STACK_DEPTH, &max);
  const std::vector<std::string> lines =
      Lines(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 1); }));
  // Has to be an ASSERT, since fixed indices up to 7 are read next.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[2], "   OpenGL-Error : GL_STACK_UNDERFLOW");
  char want[80];
  std::snprintf(want, sizeof want, "        Projection-Stack  : Act    1   Max %4d", max);
  EXPECT_EQ(lines[7], want);
  glMatrixMode(GL_MODELVIEW);

  // Without a current context nothing is asked.
  ASSERT_EQ(kglMakeCurrent(nullptr, nullptr), KGL_OK);
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 0); }),
            "\nE\n   OpenGL-Error : GL_NO_ERROR\n\n");
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ErrorCode(f, "E", 1); }), "");
  // Makes the fixture's context current again, as it was when the test began.
  ASSERT_EQ(kglMakeCurrent(window_, context_), KGL_OK);
}

TEST_F(GraphAusg, StandalonePrints) {
  glViewport(3, 4, 50, 40);
  glMatrixMode(GL_MODELVIEW);
  // Raises the model-view depth to 2, the "akt. Size" expected below, and keeps the earlier matrix
  // for the pop at the end.
  glPushMatrix();
  glLoadIdentity();
  glTranslated(1.5, -2, 3);
  // The mode is left on projection while the translation sits in the model-view matrix. The prints
  // must therefore report each matrix by its own name and not whichever stack is current.
  glMatrixMode(GL_PROJECTION);
  GLint dims[2] = {};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);

  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_Viewport(f, "V"); }),
            "\nV\n   Lower Left Corner    : ( 3 , 4 )\n   Viewport Width       : 50\n"
            "   Viewport Height      : 40\n   Viewport max. Width  : " +
                std::to_string(dims[0]) + "\n   Viewport max. Height : " + std::to_string(dims[1]) +
                "\n\n");

  const std::string identity =
      "                   1.000000        0.000000        0.000000        0.000000\n"
      "                   0.000000        1.000000        0.000000        0.000000\n"
      "                   0.000000        0.000000        1.000000        0.000000\n"
      "                   0.000000        0.000000        0.000000        1.000000\n";
  // OpenGL stores matrices by column, with the translation in elements 12 to 14. The print shows
  // them by row, so 1.5, -2 and 3 end the first three rows.
  const std::string moved =
      "                   1.000000        0.000000        0.000000        1.500000\n"
      "                   0.000000        1.000000        0.000000       -2.000000\n"
      "                   0.000000        0.000000        1.000000        3.000000\n"
      "                   0.000000        0.000000        0.000000        1.000000\n";
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_AktMatrix(f, "M"); }),
            "\nM\n   Matrix Mode : GL_PROJECTION\n   Model-View Matrix :\n" + moved +
                "\n   Projection Matrix :\n" + identity + "\n   Texture Matrix :\n" + identity +
                "\n\n");
  GLint maxDepth = 0;
  glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &maxDepth);
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_ModelView(f, "MV"); }),
            "\nMV\n   Model-View Stack  :\n       max. Size  : " + std::to_string(maxDepth) +
                "\n       akt. Size  : 2\n   Model-View Matrix :\n" + moved + "\n\n");
  EXPECT_EQ(Printed([](FILE* f) { GLAUSG_RenderMode(f, "R"); }),
            "\nR\n   Render Mode : GL_RENDER\n\n");

  // With both matrices at identity and w = 1, the raster position below is already in normalised
  // coordinates. It lies within -1 to 1 on each axis; outside, it would be clipped and the flag
  // would not be GL_TRUE.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glRasterPos4d(0.5, -0.5, 0.25, 1);
  GLdouble pos[4] = {};
  glGetDoublev(GL_CURRENT_RASTER_POSITION, pos);
  // Numbers are right-aligned in 13 columns: "40.500000" has 9 characters and gets 4 spaces. The
  // subtraction is unsigned, so the padding only works for texts of at most 13 characters.
  EXPECT_EQ(
      Printed([](FILE* f) { GLAUSG_CurrentRasterPosition(f, "P"); }),
      "\nP\n   Valid-Flag  : GL_TRUE\n   Position  X : " + std::string(13 - F(pos[0]).size(), ' ') +
          F(pos[0]) + "\n   Position  Y : " + std::string(13 - F(pos[1]).size(), ' ') + F(pos[1]) +
          "\n   Position  Z : " + std::string(13 - F(pos[2]).size(), ' ') + F(pos[2]) +
          "\n   Position  W : " + std::string(13 - F(pos[3]).size(), ' ') + F(pos[3]) + "\n\n");
  // x = 0.5 maps to (0.5 + 1) / 2 = 0.75 of the viewport width, giving 3 + 37.5 = 40.5. A float
  // holds that exactly, so no tolerance is needed.
  EXPECT_EQ(pos[0], 3 + 0.75 * 50);  // the window position, not a default
  // glPopMatrix works on the stack of the current mode, so the mode must be switched back before
  // the pop that matches the push above.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

TEST_F(GraphAusg, ClipPlaneAndLightBlocksFollowTheImplementationMaximum) {
  const GLdouble equation[4] = {1, -2, 0.5, 4};
  glMatrixMode(GL_MODELVIEW);
  // glClipPlane transforms the equation by the inverse of the current model-view matrix. Identity
  // keeps the stored coefficients equal to those passed in.
  glLoadIdentity();
  glClipPlane(GL_CLIP_PLANE0 + 2, equation);
  glEnable(GL_CLIP_PLANE0 + 2);
  const std::string text = Printed([](FILE* f) { GLAUSG_State(f, "S", 0x2 | 0x8); });
  GLint planes = 0, lights = 0;
  glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  ASSERT_GT(planes, 2);
  std::vector<std::string> planeNumbers, lightNumbers;
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find("GL_CLIP_PLANEi") != std::string::npos) {
      planeNumbers.push_back(Trim(lines[k].substr(50)));
      // The number was pushed just before, so a size of 3 means plane 2, the only one enabled. The
      // flag is on the line after the number, a to d are on the four lines after that, and a blank
      // line closes the block.
      EXPECT_EQ(Trim(lines[k + 1].substr(50)), planeNumbers.size() == 3 ? "GL_TRUE" : "GL_FALSE");
      if (planeNumbers.size() == 3) {
        EXPECT_EQ(lines[k + 2], std::string(41, ' ') + "a      :      1.000000");
        EXPECT_EQ(lines[k + 3], std::string(41, ' ') + "b      :     -2.000000");
        EXPECT_EQ(lines[k + 5], std::string(41, ' ') + "d      :      4.000000");
        EXPECT_EQ(lines[k + 6], "");
      }
    }
    // The final small "i" keeps GL_LIGHTING and the GL_LIGHT_MODEL names from matching.
    if (lines[k].find("GL_LIGHTi") != std::string::npos)
      lightNumbers.push_back(Trim(lines[k].substr(50)));
  }
  // Comparing complete lists checks the count and the order together: a skipped, repeated or
  // surplus block fails.
  std::vector<std::string> want;
  for (int i = 0; i < planes; ++i) want.push_back(std::to_string(i));
  EXPECT_EQ(planeNumbers, want);
  want.clear();
  for (int i = 0; i < lights; ++i) want.push_back(std::to_string(i));
  EXPECT_EQ(lightNumbers, want);
  glDisable(GL_CLIP_PLANE0 + 2);
}

// Distinctive state in every group, then each printed value beside what
// glGet gives in the same context.
TEST_F(GraphAusg, StateDumpShowsWhatGlGetReturns) {
  glColor4f(0.25f, 0.5f, 0.75f, 0.125f);
  glNormal3f(0, 0.6f, 0.8f);
  glTexCoord4f(1, 2, 3, 4);
  glFogf(GL_FOG_DENSITY, 0.375f);
  glFogi(GL_FOG_MODE, GL_EXP2);
  glEnable(GL_FOG);
  glShadeModel(GL_FLAT);
  glColorMaterial(GL_BACK, GL_SPECULAR);
  const GLfloat ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  glMaterialfv(GL_BACK, GL_AMBIENT, ambient);
  glMaterialf(GL_FRONT, GL_SHININESS, 17);
  glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 45);
  glLineStipple(3, 0xF0F1);
  glLineWidth(2);
  glCullFace(GL_FRONT);
  glFrontFace(GL_CW);
  glPolygonMode(GL_FRONT, GL_LINE);
  glStencilFunc(GL_GEQUAL, 5, 0x0F);
  glStencilOp(GL_INCR, GL_INVERT, GL_DECR);
  glStencilMask(255);
  glAlphaFunc(GL_GREATER, 0.5f);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_DST_COLOR);
  glLogicOp(GL_NAND);
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 30, 20);
  glDepthFunc(GL_NOTEQUAL);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
  glClearColor(0.5f, 0.25f, 0.125f, 1);
  glClearStencil(9);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glPixelStorei(GL_PACK_ROW_LENGTH, 12);
  glPixelTransferf(GL_RED_SCALE, 1.5f);
  glPixelZoom(2, -3);
  const GLuint map[4] = {0x00FFFF00u, 7, 0xFFFFFFFFu, 1};  // a power of two long
  // For this map OpenGL accepts only sizes that are powers of two; another length would raise
  // GL_INVALID_VALUE and leave the map as it was.
  glPixelMapuiv(GL_PIXEL_MAP_I_TO_R, 4, map);
  glHint(GL_FOG_HINT, GL_NICEST);
  glListBase(40);
  // Puts one entry on the attribute stack, so that GL_ATTRIB_STACK_DEPTH prints 1 and not its
  // default 0. The pop must wait until the dump is taken.
  glPushAttrib(GL_ENABLE_BIT);
  // Many expected values below are read back with glGet. If a call above were refused, dump and
  // glGet would still agree on the old value, so the error is checked here.
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // The mask sets bits 0 to 12 and so selects every group the other tests ask for as well.
  const std::map<std::string, std::string> v =
      Values(Printed([](FILE* f) { GLAUSG_State(f, "Alles", 0x1FFF); }));
  glPopAttrib();

  // Sixteen elements suffice for a matrix, the largest value asked of it; glGet writes all
  // components of a parameter, whichever index is wanted.
  const auto getF = [](GLenum p, int i = 0) {
    GLfloat x[16] = {};
    glGetFloatv(p, x);
    return F(x[i]);
  };
  const auto getI = [](GLenum p, int i = 0) {
    GLint x[16] = {};
    glGetIntegerv(p, x);
    return std::to_string(x[i]);
  };
  // Writes the highest bit first: 0xF0F1 at width 16 gives "1111000011110001".
  const auto bits = [](unsigned value, int width) {
    std::string s;
    for (int i = width - 1; i >= 0; --i) s.push_back((value >> i) & 1 ? '1' : '0');
    return s;
  };
  // The maps keep floats: what comes back is not exactly what went in.
  GLuint mapped[4] = {};
  // Writes as many entries as the map currently has, so the array must match the 4 loaded above.
  glGetPixelMapuiv(GL_PIXEL_MAP_I_TO_R, mapped);
  // The layer draws into a framebuffer object, whose attachment has no name
  // here.
  const auto buffer = [](GLenum p) -> std::string {
    GLint b = 0;
    glGetIntegerv(p, &b);
    if (b == GL_BACK) return "GL_BACK";
    const bool attachment = b >= GL_COLOR_ATTACHMENT0 && b < GL_COLOR_ATTACHMENT0 + 16;
    // An unforeseen buffer returns its number in the text, which matches no printed name and shows
    // up in the failure message.
    return attachment ? "???" : "unexpected " + std::to_string(b);
  };
  GLfloat back[4] = {};
  glGetMaterialfv(GL_BACK, GL_AMBIENT, back);
  GLfloat shininess = 0, cutoff = 0;
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  glGetLightfv(GL_LIGHT1, GL_SPOT_CUTOFF, &cutoff);

  // Literals stand where the state set above, or a default, fixes the text. Values that depend on
  // the implementation or on float rounding are read from the context. Keys have the form built by
  // Values, with ".label" for a component.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GL_CURRENT_COLOR.red", getF(GL_CURRENT_COLOR, 0)},
      {"GL_CURRENT_COLOR.alpha", getF(GL_CURRENT_COLOR, 3)},
      {"GL_CURRENT_TEXTURE_COORDS.q", getF(GL_CURRENT_TEXTURE_COORDS, 3)},
      {"GL_CURRENT_NORMAL.z", getF(GL_CURRENT_NORMAL, 2)},
      {"GL_CURRENT_RASTER_POSITION_VALID", "GL_TRUE"},
      {"GL_VIEWPORT.width", getI(GL_VIEWPORT, 2)},
      {"GL_VIEWPORT.height", getI(GL_VIEWPORT, 3)},
      {"GL_DEPTH_RANGE.far", getF(GL_DEPTH_RANGE, 1)},
      {"GL_MATRIX_MODE", "GL_MODELVIEW"},
      {"GL_FOG_DENSITY", getF(GL_FOG_DENSITY)},
      {"GL_FOG_MODE", "GL_EXP2"},
      {"GL_FOG", "GL_TRUE"},
      {"GL_SHADE_MODEL", "GL_FLAT"},
      {"GL_COLOR_MATERIAL_PARAMETER", "GL_SPECULAR"},
      {"GL_COLOR_MATERIAL_FACE", "GL_BACK"},
      {"GL_AMBIENT (GL_BACK).green", F(back[1])},
      {"GL_AMBIENT (GL_BACK).alpha", F(back[3])},
      {"GL_SHININESS (GL_FRONT)", F(shininess)},
      {"GL_LIGHT_MODEL_AMBIENT.red", getF(GL_LIGHT_MODEL_AMBIENT)},
      {"GL_LIGHT_MODEL_TWO_SIDE", "GL_FALSE"},
      {"GL_LINE_WIDTH", getF(GL_LINE_WIDTH)},
      {"GL_LINE_STIPPLE_PATTERN", bits(0xF0F1, 16)},
      {"GL_LINE_STIPPLE_REPEAT", getI(GL_LINE_STIPPLE_REPEAT)},
      {"GL_CULL_FACE_MODE", "GL_FRONT"},
      {"GL_FRONT_FACE", "GL_CW"},
      {"GL_POLYGON_MODE", "GL_LINE"},
      {"GL_POLYGON_STIPPLE_PATTERN", "-- nicht abgefragt --"},
      {"GL_SCISSOR_TEST", "GL_TRUE"},
      {"GL_SCISSOR_BOX.x", "1"},
      {"GL_SCISSOR_BOX.height", "20"},
      {"GL_STENCIL_FUNC", "GL_GEQUAL"},
      {"GL_STENCIL_VALUE_MASK", bits(0x0F, 32)},
      {"GL_STENCIL_REF", getI(GL_STENCIL_REF)},
      {"GL_STENCIL_FAIL", "GL_INCR"},
      {"GL_STENCIL_PASS_DEPTH_FAIL", "GL_INVERT"},
      {"GL_STENCIL_PASS_DEPTH_PASS", "GL_DECR"},
      {"GL_ALPHA_TEST_FUNC", "GL_GREATER"},
      {"GL_ALPHA_TEST_REF", getI(GL_ALPHA_TEST_REF)},
      {"GL_DEPTH_FUNC", "GL_NOTEQUAL"},
      {"GL_BLEND_SRC", "GL_SRC_ALPHA"},
      {"GL_BLEND_DST", "GL_ONE_MINUS_DST_COLOR"},
      {"GL_LOGIC_OP_MODE", "GL_NAND"},
      {"GL_DRAW_BUFFER", buffer(GL_DRAW_BUFFER)},
      {"GL_COLOR_WRITEMASK.red", "GL_TRUE"},
      {"GL_COLOR_WRITEMASK.green", "GL_FALSE"},
      {"GL_STENCIL_WRITEMASK", std::string(24, '0') + std::string(8, '1')},
      {"GL_COLOR_CLEAR_VALUE.blue", getF(GL_COLOR_CLEAR_VALUE, 2)},
      {"GL_STENCIL_CLEAR_VALUE", "9"},
      {"GL_UNPACK_ALIGNMENT", "2"},
      {"GL_PACK_ROW_LENGTH", "12"},
      {"GL_RED_SCALE", getF(GL_RED_SCALE)},
      {"GL_ZOOM_Y", getF(GL_ZOOM_Y)},
      {"GL_READ_BUFFER", buffer(GL_READ_BUFFER)},
      {"GL_PIXEL_MAP_I_TO_R_SIZE", "4"},
      {"GL_PIXEL_MAP_I_TO_R", bits(mapped[0], 32)},
      {"GL_FOG_HINT", "GL_NICEST"},
      {"GL_MAX_LIGHTS", getI(GL_MAX_LIGHTS)},
      {"GL_MAX_PIXEL_MAP_TABLE", getI(GL_MAX_PIXEL_MAP_TABLE)},
      {"GL_MAX_VIEWPORT_DIMS.height", getI(GL_MAX_VIEWPORT_DIMS, 1)},
      {"GL_DOUBLEBUFFER", getI(GL_DOUBLEBUFFER) == "1" ? "GL_TRUE" : "GL_FALSE"},
      {"GL_LINE_WIDTH_RANGE.max", getF(GL_LINE_WIDTH_RANGE, 1)},
      {"GL_STENCIL_BITS", getI(GL_STENCIL_BITS)},
      {"GL_LIST_BASE", "40"},
      {"GL_LIST_INDEX", "none"},
      {"GL_LIST_MODE", "???"},  // 0 outside a list
      {"GL_ATTRIB_STACK_DEPTH", "1"},
      {"GL_RENDER_MODE", "GL_RENDER"},
  };
  for (const auto& [key, want] : expected) {
    SCOPED_TRACE(key);
    const auto it = v.find(key);
    // Stops before the end iterator is dereferenced. A missing key thus ends the whole test, and
    // the trace above names it.
    ASSERT_NE(it, v.end());
    EXPECT_EQ(it->second, want);
  }
  EXPECT_EQ(F(cutoff), "45.000000");
  // The mapped entries after the first carry " " as their name.
  const std::string text = Printed([](FILE* f) { GLAUSG_State(f, "Pixel", 0x100); });
  const std::string second = "      " + std::string(41, ' ') + " : " + bits(mapped[1], 32) + "\n\n";
  // The name has 19 characters, and 22 spaces fill it up to the 41 columns that are blank in the
  // second entry. Searching for both entries as one string also fixes their order and the blank
  // line between them.
  EXPECT_NE(text.find("GL_PIXEL_MAP_I_TO_R" + std::string(22, ' ') + " : " + bits(mapped[0], 32) +
                      "\n\n" + second),
            std::string::npos);
}

}  // namespace KORVEL_UNITY_ID
