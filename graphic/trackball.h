/* The virtual trackball with which the GUI rotates a view by dragging the
 * mouse: mouse positions map onto a ball, the drag from the press point
 * becomes a unit quaternion composed with the rotation at the press, read as
 * a 4×4 rotation matrix (16 doubles, rows mapping column vectors).  While it
 * is active the workstations draw it as an overlay.
 *
 * The library holds one trackball; the flat functions below act on it.
 * Pixel coordinates have y growing downwards.  One thread (the GUI's). */
#ifndef KORVEL_GRAPHIC_TRACKBALL_H
#define KORVEL_GRAPHIC_TRACKBALL_H

#ifdef __cplusplus
extern "C" {
#endif

int trackballIsActive(void);
void trackballSetActive(int flag);
/* Show flags on and the circle table filled. */
void trackballInit(void);
/* Window size in pixels and the centre at the halves; a width or height of 0
 * keeps the previous size and centre. */
void trackballSetWindowSize(int width, int height);
void trackballSetWindowCenter(int x, int y);
void trackballSetRadius(float radius);
float trackballGetRadius(void);
void trackballSetMoveStep(float step);
/* View 0 (the front view) is the only one; other values are ignored. */
void trackballChangeView(int view);
/* Set the flag to (flag == 1) and return it. */
int trackballSetShowBall(int flag);
int trackballSetShowArcs(int flag);
int trackballGetShowBall(void);
int trackballGetShowArcs(void);
void trackballBeginDrag(int x, int y);
void trackballNewMouse(int x, int y);
void trackballEndDrag(void);
void trackballGetRotationMatrix(double* matrix);
/* Makes the rotation current (radius back to 0.8, not dragging). */
void trackballSetRotationMatrix(const double* matrix);
void trackballResetRotation(void);
void trackballResetCenter(void);
void trackballResetAll(void);
void trackballSetCenter(int x, int y);
/* Stores the negated point. */
void trackballSetCenterw(double x, double y, double z);
/* Writes (x, y, z, 0). */
void trackballGetCenter(double* centre);
void trackballMoveCenter(int dx, int dy);
/* Draws the overlay into the current OpenGL context. */
void trackballDraw(void);

#ifdef __cplusplus
}

/* Window geometry and the interface of a trackball. */
class Trackball {
 public:
  Trackball();
  virtual ~Trackball();
  virtual void beginDrag(int x, int y) = 0;
  virtual void endDrag() = 0;
  virtual void newMouse(int x, int y) = 0;
  virtual double* getRotationMatrix() = 0;
  /* Window pixel to the normalised point (u, v, 0), each in [-1, 1]. */
  void win2NormCoord(int x, int y, double* point) const;

  float radius = 0.8f;
  float moveStep = 0.0f;
  double bodyMatrix[16];
  int viewPlane = 0;
  unsigned width = 200;
  unsigned height = 200;
  int centreX = 100;
  int centreY = 100;
};

/* The ball and its quaternion mathematics. */
class Arcball : public Trackball {
 public:
  Arcball();
  void beginDrag(int x, int y) override;
  void endDrag() override;
  void newMouse(int x, int y) override;
  double* getRotationMatrix() override;
  void setRotationMatrix(const double* m);
  void resetRotation();
  /* The point on the ball of a normalised point. */
  void ballPoint(const double* p, double* out) const;

  double pressPoint[3] = {0, 0, 0};
  double currentPoint[3] = {0, 0, 0};
  double qDown[4] = {1, 0, 0, 0}; /* w, x, y, z */
  double qNow[4] = {1, 0, 0, 0};
  double centre[3] = {0, 0, 0};
  bool dragging = false;
  double vFrom[3] = {0, 0, 0};
  double vTo[3] = {0, 0, 0};
};

/* The overlay. */
class DrawArcball : public Arcball {
 public:
  void draw();
  static void fillCircle();

  bool showBall = false;
  bool showArcs = false;
  static float circle[100][2];
};

#endif /* __cplusplus */

#endif /* KORVEL_GRAPHIC_TRACKBALL_H */
