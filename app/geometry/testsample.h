// Test samples of measured subjects read from their description files, and
// the common step that puts a newly created kernel manikin on display
// (display object, graphic administration, active manikin, options,
// presentation and workspaces).  GUI thread only.
//
// Test-sample description files (`KV_LoadTestSample`: 13, 83 also for another
// kind of file and for entries beyond the counts that sized the lists) and the
// registration of a new kernel manikin (`KV_CreateManikinInKDSAndGraphAdmin`).
#ifndef KORVEL_APP_GEOMETRY_TESTSAMPLE_H
#define KORVEL_APP_GEOMETRY_TESTSAMPLE_H

#include "misc/anthro/ext_test_sample.h"

extern "C" {

struct tTestSampleInfo {
  int sex;  // GENDER_UNKNOWN (20564) when not given
  int subjectCount;
  char** subjectNames;  // subjectCount owned texts (StrFreeF2)
  char* fileName;       // owned
  tExtendedTestSampleInfo extended;
};

void KV_TestSampleInfoInit(tTestSampleInfo* info);
void KV_TestSampleInfoFree(tTestSampleInfo* info);
// Reads the file into the record (initialised or emptied before).  0; 13
// the file cannot be opened; 83 invalid (also a file that is no test-sample
// description, and entries beyond the counts that sized the lists: reading
// stops there); 8 no memory.  fileName becomes a copy of the path in every
// case but 13.
int KV_LoadTestSample(const char* path, tTestSampleInfo* info);

// 0, the graphic administration's code (message 29) or the activation's.
int KV_CreateManikinInKDSAndGraphAdmin(long manikin, int optionValue);

}  // extern "C"

#endif  // KORVEL_APP_GEOMETRY_TESTSAMPLE_H
