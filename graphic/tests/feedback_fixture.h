// What a display list draws, read back in feedback mode (window
// coordinates), and the hit name stacks of a selection pass.
#ifndef KORVEL_GRAPHIC_TESTS_FEEDBACK_FIXTURE_H
#define KORVEL_GRAPHIC_TESTS_FEEDBACK_FIXTURE_H

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "graphic/kdserror.h"
#include "graphic/kdsworkst.h"

namespace korvel_test {

struct Drawn {
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<std::array<float, 3>, 2>> lines;
  std::vector<std::vector<std::array<float, 3>>> polygons;
  std::vector<std::array<float, 3>> bitmaps;  // raster positions of characters
  std::vector<std::array<float, 4>> lineColours;
};

// Runs `draw` with the workstation's view loaded, in feedback mode of the
// given type (GL_3D or GL_3D_COLOR).
inline Drawn Feedback(KDS_Workst ws, const std::function<void()>& draw, GLenum type = GL_3D) {
  EXPECT_EQ(KDS_IntUtil_Workst_Activeate(ws), KDS_OK);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  EXPECT_EQ(KDS_IntUtil_Workst_CallView(ws), KDS_OK);
  std::vector<GLfloat> b(1 << 18);
  glFeedbackBuffer(static_cast<GLsizei>(b.size()), type, b.data());
  glRenderMode(GL_FEEDBACK);
  glInitNames();
  glPushName(0);
  draw();
  const GLint n = glRenderMode(GL_RENDER);
  EXPECT_GE(n, 0) << "feedback buffer overflow";
  const int stride = type == GL_3D_COLOR ? 7 : 3;
  Drawn d;
  auto vertex = [&](GLint& i, std::array<float, 4>* colour = nullptr) {
    std::array<float, 3> v{b[i], b[i + 1], b[i + 2]};
    if (colour != nullptr && stride == 7) *colour = {b[i + 3], b[i + 4], b[i + 5], b[i + 6]};
    i += stride;
    return v;
  };
  for (GLint i = 0; i < n;) {
    const GLint token = static_cast<GLint>(b[i++]);
    if (token == GL_POINT_TOKEN) {
      d.points.push_back(vertex(i));
    } else if (token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      d.bitmaps.push_back(vertex(i));
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      std::array<float, 4> c{};
      const auto a = vertex(i, &c);
      const auto e = vertex(i);
      d.lines.push_back({a, e});
      d.lineColours.push_back(c);
    } else if (token == GL_POLYGON_TOKEN) {
      const GLint count = static_cast<GLint>(b[i++]);
      std::vector<std::array<float, 3>> poly;
      for (GLint k = 0; k < count; ++k) poly.push_back(vertex(i));
      d.polygons.push_back(poly);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      ++i;
    } else {
      ADD_FAILURE() << "feedback token " << token;
      break;
    }
  }
  return d;
}

// The name stacks of the hits of a 5 × 5 pixel pick at window point (x, y)
// (row 0 at the bottom) while `draw` runs below the root name 0xFFFFFFFF.
inline std::vector<std::vector<uint32_t>> Pick(KDS_Workst ws, int x, int y,
                                               const std::function<void()>& draw) {
  EXPECT_EQ(KDS_IntUtil_Workst_Activeate(ws), KDS_OK);
  std::vector<GLuint> buffer(4096);
  glSelectBuffer(static_cast<GLsizei>(buffer.size()), buffer.data());
  glRenderMode(GL_SELECT);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPickMatrix(x, y, 5, 5, viewport);
  GLdouble projection[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  EXPECT_EQ(KDS_IntUtil_Workst_CallView(ws), KDS_OK);
  // The view loads its own projection: put the pick matrix in front of it.
  GLdouble view[16];
  glMatrixMode(GL_PROJECTION);
  glGetDoublev(GL_PROJECTION_MATRIX, view);
  glLoadMatrixd(projection);
  glMultMatrixd(view);
  glMatrixMode(GL_MODELVIEW);
  glInitNames();
  glPushName(0xFFFFFFFF);
  draw();
  const GLint hits = glRenderMode(GL_RENDER);
  EXPECT_GE(hits, 0);
  std::vector<std::vector<uint32_t>> out;
  size_t i = 0;
  for (GLint h = 0; h < hits; ++h) {
    const GLuint m = buffer[i];
    out.emplace_back(buffer.begin() + static_cast<long>(i) + 3,
                     buffer.begin() + static_cast<long>(i) + 3 + m);
    i += 3 + m;
  }
  return out;
}

}  // namespace korvel_test

#endif  // KORVEL_GRAPHIC_TESTS_FEEDBACK_FIXTURE_H
