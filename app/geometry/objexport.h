// The OBJ export of the environment geometry: the objects of chosen layers
// (or of all) with one material each, written by the OBJ writer
// (geomkvs/objfile.h).  Points, line segments, polylines and triangle lists
// are written as stored, B-spline surfaces and faces as their facets; other
// kinds (lines, circles, planes, curves, groups ...) are not exported, and
// neither is a surface whose facetting fails.  The writer puts the MTL
// library beside the OBJ file under its base name.  GUI thread only.
#ifndef KORVEL_APP_GEOMETRY_OBJEXPORT_H
#define KORVEL_APP_GEOMETRY_OBJEXPORT_H

extern "C" {

// 0 (also when nothing is exported), 24 when the OBJ file cannot be
// written, 118 when the writer was aborted.  A null layer list means every
// layer; a count of 0 exports nothing.  `mtlFileName` is the library the
// writer derives from the OBJ name; another name is not honoured.
long KV_SaveLayersToObjFile(const char* objFileName, const char* mtlFileName, int layerCount,
                            const long* layers);
long KV_SaveEnvironmentToObjFile(const char* objFileName, const char* mtlFileName);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_OBJEXPORT_H
