// The scene-file import's inner parts: the counters of one import, the
// conversion of parametric representations into modeller geometry, the
// transformation functions and the face check.  Include only where the
// scene layer (OpenSceneGraph) is wanted.
#ifndef KORVEL_GEOM_SCENE_IMPORT_H
#define KORVEL_GEOM_SCENE_IMPORT_H

#include <string>
#include <vector>

#include "platform/modeller/kinds.h"
#include "platform/scene/scene.h"

// The counters of one import, in the order of the report.
struct SceneCounters {
  int PieceWisePolyCurve2d = 0, Line2d = 0, Circle2d = 0, NurbCurve2d = 0;
  int Line3d = 0, OrientedLine3d = 0, Circle3d = 0, PieceWisePolyCurve3d = 0, NurbCurve3d = 0;
  int PieceWisePolySurface = 0, PlaneSurface = 0, NurbSurface = 0, ParaSurface = 0;
  int Groups = 0, Geode = 0, SCS = 0, DCS = 0, unknown = 0, erroneous = 0;
};
extern SceneCounters g_sceneCounters;

// The modeller entity of a representation: an edge, a curve, a surface or
// a face; null for an unsupported kind (counted unknown) or a failed
// construction.  noCheck skips the check of trimmed faces.
ENTITY* convertRep(pfRep* node, bool noCheck);
CURVE* nurbCurveToCurve(const pfNurbCurve3d& curve);
ENTITY* nurbSurfaceToSurface(const pfNurbSurface& surface, pfParaSurface* node, bool noCheck);
ENTITY* trimSurface(SPLINE* surface, pfParaSurface* node, bool noCheck);
PCURVE* trimCurveToPcurve(const pfCurve2d* curve, const SPLINE* surface);

// The check level and the insanities ignored by the face check (the last
// parameter file read).
extern int g_sceneCheckLevel;
extern std::vector<std::string> g_sceneIgnored;
// Reads the installation's parameter file when it exists.
void readPerformerParameterFile();
bool isIgnoredInsanity(int identifier);
// Checks the face; deletes it (null, counted erroneous) when it has an
// insanity other than the free face's own that is not ignored.
void dropInsaneEntity(ENTITY*& entity);

// Scene matrices into modeller transformations: through the matrix's parts
// (scales, rotation, translation) or directly from its elements.
SPAtransf decomposingMatrixToTransf(const osg::Matrixd& m);
SPAtransf directMatrixToTransf(const osg::Matrixd& m);

#endif  // KORVEL_GEOM_SCENE_IMPORT_H
