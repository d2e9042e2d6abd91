// Axes of the 2D diagrams.
#include "graphic/kdsdiagr2daxis.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "base/str.h"
#include "graphic/kdsattr.h"
#include "graphic/kdserror.h"
#include "graphic/kdstext.h"

namespace {

// Turns an axis definition into immediate-mode OpenGL lines and pixel-placed text, and proposes
// tick start, end and step for a value range. Drawing works in axis coordinates, u along and w
// across, so that one sequence of steps serves the horizontal and vertical types. The tick values
// are computed once and then used for ticks, labels and grid lines. The proposal is independent of
// the drawing: it needs no context and shares no state with it.
constexpr std::size_t kLabelSize = 21;
// An axis of more ticks than this is not a chart any more; the walk stops.
constexpr int kMaxTicks = 100000;

struct Align {
  int32_t h, v;
};
// Both tables are indexed by the axis type, so they need the 0..3 check made at the start of the
// drawing.
const Align kTickAlign[4] = {{1, 0}, {1, 2}, {2, 1}, {0, 1}};
const Align kTitleAlign[4] = {{0, 1}, {0, 1}, {1, 2}, {1, 2}};

// The tick values within the axis: from the first tick by the step
// (accumulated in single precision) while not greater than the last tick.
std::vector<float> tickValues(const KDS_Diagr2DAxisDef& a) {
  std::vector<float> values;
  float v = a.firstTick;
  for (int i = 0; i < kMaxTicks && v <= a.lastTick; ++i) {
    // Values outside the axis are walked over but not kept: first tick -2, step 2, last tick 12 on
    // an axis from 0 to 10 gives 0, 2, 4, 6, 8, 10.
    if (v >= a.start && v <= a.end) values.push_back(v);
    const float next = v + a.tickStep;
    // The rounded sum is compared, so a positive step too small to change v ends the walk as well:
    // 16777216 plus 1 is 16777216 again in single precision.
    if (!(next > v)) break;  // a step of zero or less would never end
    v = next;
  }
  return values;
}

}  // namespace

extern "C" {

int32_t KDS_Diagr2D_ComputeAxisValues(float min, float max, float* start, float* end, float* step) {
  if (start == nullptr || end == nullptr || step == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  if (min > max) return KDS_ERR_INVALID_DATA;
  if (!std::isfinite(min) || !std::isfinite(max)) return KDS_ERR_INVALID_CASE;
  const double e = std::log10(static_cast<double>(max) - static_cast<double>(min));
  // Equal bounds give log10(0), which is minus infinity.
  if (!std::isfinite(e)) return KDS_ERR_INVALID_CASE;  // an empty range
  double k = std::trunc(e);
  const double g = std::fabs(e - k);
  double factor = 1;
  if (g < 0.3) {
    factor = 2;
  } else if (g < 0.6) {
    factor = 5;
  } else {
    k += 1;
  }
  double decade = 0;
  if (k == -2) {
    decade = 0.0001;
  } else if (k == -1) {
    decade = 0.001;
  } else if (k == 0) {
    // Truncation gives k = 0 on both sides of a range of 1, so the sign of e separates them: a
    // range of 3 gets step 0.5, a range of 0.5 gets 0.05.
    decade = e < 0 ? 0.01 : 0.1;
  } else if (k == 1) {
    decade = 1;
  } else if (k == 2) {
    decade = 10;
  } else if (k == 3) {
    decade = 100;
  } else if (k == 4) {
    decade = 1000;
  } else {
    return KDS_ERR_INVALID_CASE;
  }
  // For 0 to 10, e is 1 and g is 0, so factor 2 and decade 1 give step 2. For 0 to 70, e is about
  // 1.85, k rises to 2 and the step is 10.
  const float s = static_cast<float>(factor * decade);
  float first = static_cast<float>(s * std::trunc(min / static_cast<double>(s)));
  if (first < 0) first -= s;
  // The end lies one step past the truncated multiple, even when max is itself a multiple: max 10
  // with step 2 gives 12.
  const float last = static_cast<float>(s + s * std::trunc(max / static_cast<double>(s)));
  *step = s;
  *start = first;
  *end = last;
  return KDS_OK;
}

int32_t KDS_IntUtil_Diagr2D_DrawOneAxis(const KDS_Diagr2DAxisDef* axis, uint32_t slot, float sx,
                                        float sy) {
  if (axis == nullptr) return KDS_NULL_POINTER_ASSIGNED;
  const KDS_Diagr2DAxisDef& a = *axis;
  if (a.type < 0 || a.type > 3) return KDS_ERR_INVALID_AXISTYPE;
  const bool horizontal = a.type <= 1;
  auto point = [horizontal](float u, float w) {
    if (horizontal) {
      glVertex2f(u, w);
    } else {
      glVertex2f(w, u);
    }
  };
  glPushName(slot);
  const KDS_PolylineAttr solid{a.colour, KDS_LINE_SOLID, 1.0f};
  KDS_IntUtil_Attr_SetPolyline(&solid);
  glBegin(GL_LINES);
  if (a.startBoundary) {
    point(a.start, a.crossFrom);
    point(a.start, a.crossTo);
  }
  point(a.start, a.position);
  point(a.end, a.position);
  if (a.endBoundary) {
    point(a.end, a.crossFrom);
    point(a.end, a.crossTo);
  }
  glEnd();
  // Computed outside the tick branch because the grid needs the values even when the tick length
  // is 0.
  const std::vector<float> ticks = tickValues(a);
  if (a.tickLength > 0) {
    // The two ends of a tick in w; the second anchors the label.
    float w1 = a.position, w2 = a.position;
    if (a.centredTicks) {
      w1 = a.position + a.tickLength;
      w2 = a.position - a.tickLength;
    } else if (a.type == 1) {
      w2 = a.position + a.tickLength;
    } else if (a.type == 3) {
      w1 = a.position + a.tickLength;
    } else {
      w2 = a.position - a.tickLength;
    }
    const Align& ta = kTickAlign[a.type];
    for (float v : ticks) {
      glBegin(GL_LINE_STRIP);
      point(v, w1);
      point(v, w2);
      glEnd();
      char text[kLabelSize];
      // A value that cannot be formatted gets an empty label; its tick is already drawn.
      if (StrFromFloatDP(text, sizeof text, v, a.decimals) < 0) text[0] = '\0';
      const float ax = horizontal ? v : w2, ay = horizontal ? w2 : v;
      float ox, oy, x0, y0, x1, y1;
      if (KDS_IntUtil_Text_InqExtent_Anno2D(ax, ay, text, ta.h, ta.v, sx, sy, 0, &ox, &oy, &x0, &y0,
                                            &x1, &y1) != KDS_OK) {
        continue;
      }
      // The test is exact. A tick that accumulated rounding leaves merely close to 0 keeps its
      // label.
      if (v == 0.0f && a.hideZero) continue;
      KDS_IntUtil_Text_Print_Anno2D(ox, oy, text, 0);
    }
    if (a.label != nullptr && a.label[0] != '\0') {
      const float ax = horizontal ? a.end : a.position, ay = horizontal ? a.position : a.end;
      const Align& la = kTitleAlign[a.type];
      float ox, oy, x0, y0, x1, y1;
      if (KDS_IntUtil_Text_InqExtent_Anno2D(ax, ay, a.label, la.h, la.v, sx, sy, 0, &ox, &oy, &x0,
                                            &y0, &x1, &y1) == KDS_OK) {
        KDS_IntUtil_Text_Print_Anno2D(ox, oy, a.label, 0);
      }
    }
  }
  if (a.grid) {
    const KDS_PolylineAttr dotted{a.colour, KDS_LINE_DOTTED, 1.0f};
    KDS_IntUtil_Attr_SetPolyline(&dotted);
    for (float v : ticks) {
      glBegin(GL_LINE_STRIP);
      point(v, a.crossFrom);
      point(v, a.crossTo);
      glEnd();
    }
  }
  glPopName();
  return KDS_OK;
}

}  // extern "C"
