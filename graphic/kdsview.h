/* Views: the cameras of the workstations, and background pictures.
 *
 * A 3D view is oriented by a view reference point (the centre looked at), a
 * view-plane normal and a view-up vector; a window on the view plane, the
 * projection type (0 parallel, 1 perspective), the projection reference
 * point (the eye in view coordinates), the view-plane distance and the front
 * and back planes map the scene.  A 2D view is a rectangle of world x/y.  A
 * view keeps the pixel size it was last mapped to and widens its window when
 * that size changes, so that the scene is not distorted.
 *
 * Every function returns a KDS_ result code: 8 before the display and the
 * view module are started, 25 for a handle that is not a view, 47 for a view
 * of the other type, 1 for a missing output, 0 on success.  Views live until
 * the display ends.  GUI thread only; the list and projection functions need
 * a current OpenGL context. */
#ifndef KORVEL_GRAPHIC_KDSVIEW_H
#define KORVEL_GRAPHIC_KDSVIEW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KDS_ViewRec* KDS_View;

#define KDS_VIEW_2D 0
#define KDS_VIEW_3D 1
#define KDS_PROJ_PARALLEL 0
#define KDS_PROJ_PERSPECTIVE 1

/* Creation data of a 2D view; width and height 1..2000 pixels. */
typedef struct KDS_ViewData2D {
  float xmin, xmax, ymin, ymax;
  int32_t keepProportions;
  int32_t width, height;
} KDS_ViewData2D;

/* Creation data of a 3D view. */
typedef struct KDS_ViewData3D {
  float viewRefPoint[3];
  float viewPlaneNormal[3];
  float viewUp[3];
  float umin, umax, vmin, vmax;
  float viewport[6]; /* xmin, xmax, ymin, ymax, zmin, zmax */
  int32_t projType;
  float projRefPoint[3];
  float viewPlaneDist;
  float backPlaneDist;
  float frontPlaneDist;
  float clip[6]; /* xmin, xmax, ymin, ymax, zmin, zmax */
  int32_t clipIndicators[3];
  int32_t width, height;
  int32_t mirror;
} KDS_ViewData3D;

/* What a 3D view projects: eye, centre and up of the camera, near and far
 * distances and the frustum window (left, right, bottom, top). */
typedef struct KDS_ProjRecord {
  double eye[3];
  double centre[3];
  double up[3];
  double nearDist;
  double farDist;
  double window[4];
} KDS_ProjRecord;

/* Creates a view of `type` from its creation data (KDS_ViewData2D or
 * KDS_ViewData3D).  47 for another type, 10 for a pixel size outside
 * 1..2000, 29 for a degenerate direction; no view is made then. */
int32_t KDS_View_Create(int32_t type, const void* data, KDS_View* view);
/* Refills a view from new data of its own type (47 otherwise); 10 and 29 as
 * above, with the data before the failing check stored. */
int32_t KDS_View_Change(KDS_View view, int32_t type, const void* data);

/* 3D views: window (umin, umax, vmin, vmax), new centre, a part {umin, umax,
 * vmin, vmax, centre x, y, z}, new direction (normal, up; 29 when either is
 * shorter than 1e-6), planes (view plane, back, front), projection reference
 * point. */
int32_t KDS_View_Zoom(KDS_View view, const float* window);
int32_t KDS_View_NewCenter(KDS_View view, const float* point);
int32_t KDS_View_DisplayPart(KDS_View view, const float* part);
int32_t KDS_View_NewDirection(KDS_View view, const float* direction);
int32_t KDS_View_NewPlanes(KDS_View view, const float* planes);
int32_t KDS_View_NewProjCenter(KDS_View view, const float* point);

/* Inquiries.  2D views answer the centre of the window (z 0), the window
 * relative to its centre, and the direction (0, 0, 1), (0, 1, 0). */
int32_t KDS_View_InqCenter(KDS_View view, float* point);
int32_t KDS_View_InqZoom(KDS_View view, float* window);
int32_t KDS_View_InqDirection(KDS_View view, float* direction);
int32_t KDS_View_InqPlanes(KDS_View view, float* planes);
int32_t KDS_View_InqProjCenter(KDS_View view, int32_t* type, float* point);
/* The view coordinate system: rows u, v, n and the translation t. */
int32_t KDS_IntUtil_View_InqKoordSys(KDS_View view, float* korsys);
int32_t KDS_IntUtil_View_InqDistances(KDS_View view, int32_t* type, float* front, float* viewPlane,
                                      float* back);
int32_t KDS_IntUtil_View_InqScale(KDS_View view, float* sx, float* sy, float* sz);
/* The mirror flag; 0 for an unknown view. */
int32_t KDS_IntUtil_View_IsMirror(KDS_View view);

/* Adapts the view to a pixel size (1..2000, else 10) when it differs and
 * returns its window (2D: xmin, xmax, ymin, ymax) or projection record. */
int32_t KDS_IntUtil_View_Abfrage_2D(KDS_View view, int32_t width, int32_t height, double* window);
int32_t KDS_IntUtil_View_Abfrage_3D(KDS_View view, int32_t width, int32_t height,
                                    KDS_ProjRecord* record);
/* Multiplies the current matrix by the projection of the given window (2D,
 * four doubles) or record (3D), or of the view's own when it is null. */
int32_t KDS_IntUtil_View_SetProj(KDS_View view, int32_t is3D, const void* record);
/* Compiles the view list `list`: the projection (of `tile` when given) on the
 * projection matrix, then the camera on the model-view matrix (3D, with the
 * background picture) or the identity (2D). */
int32_t KDS_IntUtil_View_GenObject(KDS_View view, int32_t is3D, int32_t width, int32_t height,
                                   uint32_t list, const KDS_ProjRecord* tile);

/* Background pictures of 3D views.  CreateBgnd reads any picture ImageMagick
 * reads, quantised to at most 256 colours (a palette picture keeps its
 * palette), and fits it into the window: null name 1, unreadable 5 (the
 * previous picture stays).  ModifyBgnd places it at a width and a lower-left
 * corner (view coordinates); no picture 47.  DeleteBgnd: no picture 8.  The
 * colormap functions copy min(count, 256) entries; no picture 1. */
int32_t KDS_View_CreateBgnd(KDS_View view, const char* filename);
int32_t KDS_View_ModifyBgnd(KDS_View view, float width, const float* corner);
int32_t KDS_View_DeleteBgnd(KDS_View view);
int32_t KDS_View_GetBgndColormap(KDS_View view, uint16_t* red, uint16_t* green, uint16_t* blue,
                                 int32_t count);
int32_t KDS_View_SetBgndColormap(KDS_View view, const uint16_t* red, const uint16_t* green,
                                 const uint16_t* blue, int32_t count);
/* The picture's size and its corners (top-left, bottom-left, top-right,
 * bottom-right; world coordinates, 12 floats); no picture 1. */
int32_t KDS_IntUtil_View_InqBgnd(KDS_View view, int32_t* width, int32_t* height, float* corners);

int32_t KDS_IntUtil_View_Init(void);
int32_t KDS_IntUtil_View_End(void);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_GRAPHIC_KDSVIEW_H */
