// The camera calibration of a photograph and the reader of its keyword file.
//
// File: an optional first word CAMERACAL_2_0 (version 2.0, else 1.0), then
// statements "KEYWORD = values" in any order, list values separated by
// commas.  CAMERA_POS, CAMERA_CENTER, CAMERA_DIR, CAMERA_UP take x, y, z;
// CAMERA_ANGLE takes vertical, horizontal (degrees); WIDTH, HEIGHT and SCALE
// one number; the grid keywords one number (ignored); POINT any seven tokens
// (ignored).  Version 1.0 gives CAMERA_POS (target (0, 0, 1000 z), distance
// -1000 x) before CAMERA_DIR (position = target + distance * direction).
//
// The camera calibration file of a photograph (`ImageCalibration`, versions
// 1.0 and 2.0 of the keyword file) read with the configuration token reader:
// 13 unreadable, 83 a broken statement, a non-finite number, a width or height
// outside 0 … 65,535, a version-1.0 direction before the position; the check
// that a calibration defines a view.
#ifndef KORVEL_APP_TOOLKIT_IMGCALIB_H
#define KORVEL_APP_TOOLKIT_IMGCALIB_H

struct ImageCalibration {
  double cameraPos[3];
  double target[3];
  double up[3];
  double verticalAngle;    // degrees
  double horizontalAngle;  // degrees
  int width;               // pixels
  int height;              // pixels
  double scale;
  char* fileName;  // owned (StrNewF2)
};

// Reads `name` into `record`: 0; 13 when the file cannot be opened or read;
// 83 when it breaks the grammar, holds a number that is not finite, a WIDTH
// or HEIGHT outside 0 ... 65535, or CAMERA_DIR before CAMERA_POS in a
// version 1.0 file.  Fields are set statement by statement (those read
// before a failure stay); the record's file name becomes a copy of `name`
// whenever the file could be opened (the old one is freed).  3 for null
// arguments.
int KV_ReadImageCalibration(const char* name, ImageCalibration* record);

// 0 when the calibration can define a view: width positive, both opening
// angles inside (0, 180) degrees, every value finite and the camera
// position away from the target; else 83.
int KV_ImageCalibrationCheck(const ImageCalibration* record);

#endif  // KORVEL_APP_TOOLKIT_IMGCALIB_H
