/* Writes a report as plain text, LaTeX, HTML or semicolon-separated values.
 *
 * LaTeX and HTML files are ISO-8859-1 (as their preamble and meta tag
 * declare; a character outside it becomes "?"), text and CSV files UTF-8.
 * Every text of the report is escaped for its format.  The file is written
 * beside the target and renamed into place, so a failure leaves the previous
 * file as it was.  One thread. */
#ifndef KORVEL_MISC_REPORT_REPORT_EXPORT_H
#define KORVEL_MISC_REPORT_REPORT_EXPORT_H

#include "misc/report/report_text.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the report to its file name in its format, afresh or appended (a
 * LaTeX file is continued as one document on a new page), with the label
 * list beside the text lines (null: none).  0; 293 for a null report, a
 * report without file name or a file that cannot be read or written; 1 for
 * a format not written here or a number that does not fit its 20-character
 * text. */
int KV_ExportReport(const tReport* report, const tTextList* labels);

#ifdef __cplusplus
}
#endif

#endif /* KORVEL_MISC_REPORT_REPORT_EXPORT_H */
