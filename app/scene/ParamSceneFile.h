// The parametric scene file ".psd": an archive of the type "Korvel
// Parametric Scene Definition Archive V1.0" whose first member is the XML
// scene document and whose optional second member is a SAT file with the
// copies of the user-defined objects.  A plain scene document under a
// ".psd" name opens too.
//
// Opening reads the document into a fresh scene and a fresh map of current
// measures; the program's scene and measures are replaced only when the
// whole document was read, and a failed opening removes the copies it
// loaded, so the previous scene, measures and store stay as they were.
// GUI thread only.
//
// The scene file ".psd": an archive "Korvel Parametric Scene Definition
// Archive V1.0" of the XML scene document and a SAT file of the user-defined
// objects' copies (written in a private temporary directory); a plain document
// under a ".psd" name opens too; opening reads the document into a fresh scene
// and measures and replaces the program's only when it was read whole (a
// failed opening removes the copies it loaded).
#ifndef KORVEL_APP_SCENE_PARAMSCENEFILE_H
#define KORVEL_APP_SCENE_PARAMSCENEFILE_H

#include <string>

#include "app/scene/ParametricScene.h"

extern const char* const kParamSceneArchiveType;

// Writes the scene document (current measures in name order, the objects in
// list order, the definitions in name order, the first of a name only).
// 0, or 24 when the file cannot be written.
int PSF_WriteDocument(const std::string& path, const ParametricScene& scene,
                      const CurrentMeasures& measures, const MeasureDefinitions& definitions);
// Reads a scene document into *scene (emptied first; its measure
// definitions too) and *measures.  Throws on malformed content.
void PSF_ReadDocument(const std::string& path, ParametricScene* scene, CurrentMeasures* measures);

// The measures and definitions that saving writes: the scene window's tables
// when it supplies them, else the program's current measures and the
// scene's definitions.
using PSF_TableSource = void (*)(CurrentMeasures* measures, MeasureDefinitions* definitions);
void PSF_SetTableSource(PSF_TableSource source);
// Called after a successful opening (the scene window refreshes its tables
// and applies the scene); null: nothing.
using PSF_OpenedHook = void (*)();
void PSF_SetOpenedHook(PSF_OpenedHook hook);

extern "C" {

// Saves the program's scene (".psd" appended unless the path ends in it;
// query 2 before replacing a file).  0, 23 or 24.
int ParamSceneSaveFile(const char* path);
// Opens a scene file into the program's scene.  0, 13 (missing file), 23
// (no temporary directory) or 10075 (no usable document).
int ParamSceneOpenFile(const char* path);

}  // extern "C"

#endif  // KORVEL_APP_SCENE_PARAMSCENEFILE_H
