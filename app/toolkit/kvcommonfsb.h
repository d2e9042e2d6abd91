// The common data-set file selection window "W_KV_NGCommonFSB": the data
// sets of one type in a directory ("LB_Files"), the chosen name
// ("ET_FileToOpen"), the type ("MT_DataSetType", the active item's
// `.userdata` is the type) and the chosen data set's preview picture
// ("GB_Preview.BI_Preview", shown while "CB_ShowPreview" is on): the GIF
// file beside the data set with its extension replaced by ".GIF", else the
// picture object "TI_KV_NoPreview".
//
// Types offered: postures (DST_POSTURE, ".pos") and geometry archives
// (DST_GEOMETRY, ".SAT"); files are listed by their extension in any case,
// sorted by name.  GUI thread only.
//
// The common data-set file selection "W_KV_NGCommonFSB" (main window: Tools,
// "Data sets..."; `KV_NGCommonFileSelect`): the postures or geometry archives
// of a directory by name, the type menu, the chosen data set's preview picture
// (choosing an entry is `KV_Preview` of `toolkit/kvpreview`: the GIF beside it
// named by `KV_PreviewName` and accepted by `KV_CheckGIF`, else
// "TI_KV_NoPreview") while "Show preview" is on, "Write previews"
// (`KV_GeneratePreview` over the selected entries, written beside them);
// `KV_GetCurrentSelectedPath` gives the chosen data set's full path; from the
// menu it opens over the options' private directory of the type and loads the
// chosen data set.
#ifndef KORVEL_APP_KVCOMMONFSB_H
#define KORVEL_APP_KVCOMMONFSB_H

#include <string>

extern "C" {

// Opens the window modally over `directory` with `type` chosen; once a data
// set is accepted its full path goes to `path` (`size` bytes).  0 accepted,
// 1 cancelled (or the window is missing), 3 null arguments or a type that is
// not offered, 2 the path does not fit.
int KV_NGCommonFileSelect(long type, const char* directory, char* path, int size);

// The full path of the data set named in "ET_FileToOpen" (the window's
// directory joined with the name; a name with a "/" is taken as it
// stands) into `buffer` (`size` bytes).  With `flag` non-zero the file must
// be a regular file.  0; 3 null or no room; 1 no name (or no window); 2 the
// path does not fit or (with the flag) is no regular file.
int KV_GetCurrentSelectedPath(char* buffer, int size, int flag);

// Rule functions of the window.  Choosing list item `item` is KV_Preview
// (app/toolkit/kvpreview.h): the name goes to "ET_FileToOpen" and the
// preview beside the data set is shown.

// The type menu changed: the list shows the data sets of the new type.
int KV_NGCommonFSBSetType();
// The Tools menu's "Data sets...": opens the window over the posture
// directory of the options (MSSPDATP; while it is open, the directory of
// the type chosen: ARCHIVP for geometry) and loads the chosen data set
// (KV_NGLoadDataSet).  0 loaded or cancelled, else the load's code.
int KV_NGCommonFSBOpen();

// Calls upwards: the data sets' directory of a type that the selection opens in (the
// assembly installs it while the program loads); without it the selection
// opens where it last was.
void KV_CommonFSBSetDataSetDirectory(int (*dataSetDirectory)(long type, long dirType,
                                                             char* directory, int size));

}  // extern "C"

#endif  // KORVEL_APP_KVCOMMONFSB_H
