/* Dialog texts by name and the texts of the kernel's enumeration values.
 *
 * The library holds no texts of its own: each value maps to the name of a
 * text object of the dialog, and the text comes from the lookup function the
 * program registers with KV_SetGetStringFunc.  Until one is registered every
 * looked-up text is "unknown"; a value without a text gives "----".
 *
 * Unless said otherwise a returned text belongs to the dialog, the table or
 * this module: the caller neither frees nor keeps it.  The functions that
 * say "new copy" return a text made with StrNewF2 that the caller releases
 * with StrFreeF2.  One thread. */
#ifndef KORVEL_MISC_TOOLS_ENUM_TEXTS_H
#define KORVEL_MISC_TOOLS_ENUM_TEXTS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef const char* (*tKV_GetStringFunc)(const char* name);

/* Stores the lookup function (null removes it) and returns it. */
tKV_GetStringFunc KV_SetGetStringFunc(tKV_GetStringFunc func);
/* The lookup's text for the name (null where the dialog lacks it), or
 * "unknown" while no lookup is registered. */
const char* KV_GetString(const char* name);

/* Typology classes: body height 20381-20386, corpulence 20401-20404,
 * proportion 20421-20424; "----" for the "unknown" rows and any value
 * outside the table. */
const char* KV_GetBodyHeightTypeStr(int value);
const char* KV_GetWaistTypeStr(int value);
const char* KV_GetSittingHeightTypeStr(int value);
/* Sex 20561-20563; "----" otherwise. */
const char* KV_GetSexStr(int sex);
/* The nation's text through the nation table; "----" for an unknown nation. */
const char* KV_GetNationStr(int nation);
/* An age in months as "2 Years 6 Months" in the dialog's words; "----" for 0
 * or less.  Module-owned, valid until the next call. */
const char* KV_GetAgeStr(int months);
/* The dialog's name of a nation's age group for a sex: AGE_CHILD gives the
 * child group's text (for GENDER_CHILD only), any other group the text of
 * the nation table's key for it; "----" where there is none.  With as_is 0
 * the text comes trimmed (no outer blanks, inner runs of white space one
 * blank) in a module-owned copy valid until the next call; otherwise the
 * looked-up text itself. */
const char* KV_GetAgeGroupStr(int age_group, int nation, int sex, int as_is);
const char* KV_GetSeatTypeStr(int seat_type);
const char* KV_GetContourStr(int contour);
const char* KV_GetFlexibilityStr(int percentile);
/* How a body-dimension file was created, -1 ... 9; "----" otherwise. */
const char* KV_ADFFileCreateTypeStr(int create_type);
const char* KV_MapPostureModel(int posture_model);
/* Extended grasp types 25001-25022; "----" otherwise. */
const char* KV_GetExtGripModeStr(int type);
/* Fixed English texts; "[Unknown Errorcode]" for other values. */
const char* KV_GetMoveDiagnosticStr(int diagnostic);
/* Anthropometric-reference tables, indexed from 1; "----" outside them. */
const char* KV_GetAnthroRefFamilyStr(int index);
const char* KV_GetAnthroRefRegionStr(int index);
const char* KV_GetAnthroRefYearStr(int index);
const char* KV_GetAnthroRefTypeSelectionStr(int index);
const char* KV_GetAnthroRefMeasureStr(int index);
const char* KV_GetAnthroRefChildAgeStr(int index);
/* "deutsch", "english" or "KMSLANG not set" for a language setting value. */
const char* KV_GetLanguageStr(const char* value);

/* The name of the current H30 model (empty when none is set); the setter
 * empties it and copies a non-empty name, cut to 255 characters. */
const char* KV_GetCurrentH30ModelNameStr(void);
int KV_SetCurrentH30ModelNameStr(const char* name);
/* The kernel's H30 value with the H30 model's name: "H30 (<name> : <v> mm)",
 * or the H30 posture model's text and " (<v> mm)" when no name is set.  The
 * text stays valid until the next call. */
const char* KV_GetCurrentH30Str(void);

/* New copy: four blanks for -1, "> 99.9", "< 0.1", else one decimal. */
char* KV_StrFromPercentile(double percentile);

/* *text receives a new copy of the looked-up text; always 0. */
int KV_RestrictionStateText(int state, char** text);
int KV_TargetLineStateText(int state, char** text);
/* *text is null first; 3 for a null address, 197 for an unknown axis, else
 * 0 with a new copy (null when the dialog lacks the text). */
int KV_MapElemAxisTypeToName(int axis, char** text);
/* As above; 47 for an unknown geometry type or a text the dialog lacks. */
int KV_MapGeoTypeToName(int geo_type, char** text);
/* 3 for a null address; 1 and "----" for an unknown grasp mode; else 0 and
 * the looked-up text itself (not a copy). */
int KV_GetGripModeStr(int grip_mode, const char** text);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_TOOLS_ENUM_TEXTS_H */
