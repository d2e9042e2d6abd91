/* LFE posture files of the older manikin data format: the pelvis position
 * and orientation, the line of sight and the angles of 26 body elements,
 * applied to a manikin of the kernel and limited to its joints' ranges.
 *
 * File (text, lines of up to 1023 characters): "*" starts a comment line;
 * a data line starts with a word, "END" ends the file; an element's name
 * starts its block of number lines (one number each): for "BEC" the pelvis
 * x, y, z, then its angles; for "SEH" its angles, then the length of the
 * line of sight; for the others their angles.  Other words are ignored, a
 * line without a word or starting with a number is an error. */
#ifndef KORVEL_MISC_TOOLS_LFE_POSTURE_H
#define KORVEL_MISC_TOOLS_LFE_POSTURE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Applies the file to the manikin.  offsets: three angles (degrees) added
 * to the pelvis orientation (offset 3 to the first angle, 1 to the second,
 * 2 to the third); convert 1 re-expresses the pelvis angles for the
 * system's axes.  *clamped becomes 1 when an angle had to be limited.
 * 0; 2 a manikin identifier below 1; 3 a null path, offsets or out
 * pointer; 5 the file cannot be opened; 14 a format error; 8 a body part's
 * start joint not found; 18 the pelvis conversion failed; 9 the pelvis
 * cannot be placed; 12 the line of sight cannot be set; 10 a joint's limits
 * cannot be read; 13 a joint cannot be moved.  The values read are kept
 * for the process (elements a file lacks keep those of earlier loads); a
 * file that cannot be read changes none of them and nothing of the
 * manikin. */
long ngposLoadLFEPostureFile(long manikin, const char* path, const double* offsets, long convert,
                             long* clamped);

#ifdef __cplusplus
}

#include <map>
#include <string>
#include <utility>

/* One element of the file and the body part whose start joint takes its
 * angles. */
struct NGPOS_ElementDataType {
  const char* elementName;
  const char* bodyPart;
  long anglePresent[3]; /* 1 when the file gives the first, second, third angle */
  long startJoint;      /* -1 until found */
  double angles[3];     /* degrees, as read */
};

/* The process-wide element table (28 rows) and the map from element name
 * to row, rebuilt by every load. */
class NGPosMap {
 public:
  static NGPOS_ElementDataType* getNGPosMapArray();
  static int getNGPosMapArraySize();
  static std::pair<NGPOS_ElementDataType*, int> getNGPosMapPrivate();
  static std::map<std::string, int>& getNGPosMyMap();
};
#endif

#endif /* KORVEL_MISC_TOOLS_LFE_POSTURE_H */
