// The dialog wrapper of the object-oriented dialog controllers and plug-in
// modules, and the program's own dialog errors.
//
// BaseGui is a stateless, typed access to one attribute of one dialog object
// at a time, over the dialog access layer (graphic/bdm.h).  Objects are
// named by their identifier or by a path: a dotted path from the dialog's
// root ("W_KV_ColorMaterial.GB_Texture.ET_TextureFile") or a child name below
// a parent.  Indices of items, rows and columns count from 1; index 0 is the
// object itself.  Texts read with "trimmed" lose their leading and trailing
// blanks; table cells lose their leading blanks only.
//
// Failures: only the methods documented as throwing report anything, and
// only by throwing GuiError with one of the codes below; every other access
// ignores the dialog layer's result (a failed read gives what the dialog
// access layer gives: 0, false or the empty text).
//   1 object not found, menu entry not created or not destroyed
//     (getId, addMeEntry, deleteMeEntries, and every method given a path or
//     a child name that does not resolve)
//   2 empty identifier cell (getTfId)
//   3 table cell that is no number (getTfInt, getTfDouble; the error carries
//     the table, row and column)
//   4 text that is no integer (getIntValue, getEtInt)
//   5 text that is no double (getDoubleValue, getEtDouble)
//
// A dialog callback written over these classes catches them at its boundary
// (KV_RunGuiCallback below): a GuiKorvelError gives its number, anything
// else 1, so no exception leaves a callback.  GUI thread only.
//
// The dialog wrapper of the object-oriented controllers and plug-in modules
// (typed access to one attribute of one object by identifier or path; failures
// thrown as `GuiError` 1–5, with the table cell where one is concerned), the
// error classes `GuiError` and `GuiKorvelError`, and `KV_RunGuiCallback`, the
// callback boundary (0, the `GuiKorvelError` number, else 1).
//
// `BaseGui` keeps sliders' ranges and values in the user attributes
// `.minvalue`, `.maxvalue` (declared in `toolkit.dlg`) and `.curvalue`; the
// visibility "together with every parent" is computed from `.visible` up to
// the dialog, and a row line width is kept only where the dialog declares a
// user attribute `.rowlinewidth` (the headless dialog draws no row lines).
// Its number readers refuse a text with a NUL inside and anything that is not
// a finite number, so nothing NaN or infinite reaches a stored value.
#ifndef KORVEL_APP_TOOLKIT_BASEGUI_H
#define KORVEL_APP_TOOLKIT_BASEGUI_H

#include <string>
#include <vector>

#include "misc/autonom/proc_base.h"
#include "platform/dialog/dm.h"

// A failing GUI operation whose number is a GUI result or message number
// (the number of the message already shown, where one was).
class GuiKorvelError : public BaseError {
 public:
  GuiKorvelError(int number, const std::string& file, long line)
      : BaseError(file, line), number_(number) {}
  GuiKorvelError(const GuiKorvelError&) = default;
  ~GuiKorvelError() override = default;

  long getErrorNumber() const override { return number_; }
  std::string getErrorClass() const override { return "GuiKorvelError"; }

 private:
  int number_;
};

// A failing dialog access through BaseGui: one of the codes 1 ... 5 above,
// with the table and cell where a cell was concerned (else 0, 0, 0).
class GuiError : public GuiBaseError {
 public:
  GuiError(long number, const std::string& file, long line)
      : GuiBaseError(file, line), number_(number) {}
  GuiError(long number, int object, int row, int column, const std::string& file, long line)
      : GuiBaseError(object, row, column, file, line), number_(number) {}
  GuiError(const GuiError&) = default;
  ~GuiError() override = default;

  long getErrorNumber() const override { return number_; }
  std::string getErrorClass() const override { return "GuiError"; }

 private:
  long number_;
};

// Runs a dialog callback's operation and gives the callback's result: 0 when
// it returned, the number of a GuiKorvelError (1 for number 0), 1 for any
// other error.
template <class Operation>
int KV_RunGuiCallback(Operation&& operation) noexcept {
  try {
    operation();
    return 0;
  } catch (const GuiKorvelError& error) {
    // A failure is never reported as success, even one thrown with number 0.
    return error.getErrorNumber() != 0 ? static_cast<int>(error.getErrorNumber()) : 1;
  } catch (const BaseError&) {
    return 1;
  } catch (...) {
    return 1;
  }
}

class BaseGui {
 public:
  BaseGui() {}
  ~BaseGui() {}

  // ---- Identification and conversion ----
  // The object at the path from the dialog's root; GuiError 1 when none.
  unsigned long getId(const std::string& path) const;
  // The child of that name below `parent`; GuiError 1 when none.
  unsigned long getId(unsigned long parent, const std::string& name) const;
  // A decimal integer (blanks around and a sign allowed); GuiError 4 for an
  // empty text, a text that is no integer or one out of range.
  int getIntValue(const std::string& text) const;
  // A finite double ("." or "," as decimal separator); GuiError 5 for an
  // empty text or one that is no finite number.
  double getDoubleValue(const std::string& text) const;
  // Redraws the program dialog's pending changes.
  void updateScreen() const;
  // The select (double-select) bit of a callback's event mask; false for null.
  bool isEventSelect(const DM_CallBackArgs* args) const;
  bool isEventDbselect(const DM_CallBackArgs* args) const;

  // ---- Texts ----
  std::string getEtContent(unsigned long id) const;  // .content, trimmed
  std::string getEtContent(const std::string& path) const;
  void setEtContent(unsigned long id, const std::string& text) const;
  void setEtContent(const std::string& path, const std::string& text) const;
  void clearEtContent(unsigned long id) const;
  void clearEtContent(const std::string& path) const;
  int getEtInt(unsigned long id) const;  // GuiError 4
  int getEtInt(const std::string& path) const;
  double getEtDouble(unsigned long id) const;  // GuiError 5
  double getEtDouble(const std::string& path) const;
  std::string getStText(unsigned long id) const;  // .text, trimmed
  void setStText(unsigned long id, const std::string& text) const;
  // .text, trimmed when `trim`, else as stored.
  std::string getString(unsigned long id, bool trim) const;
  // .text of the object at the path, always trimmed (`trim` has no effect).
  std::string getString(const std::string& path, bool trim) const;
  std::string getTitle(unsigned long id) const;

  // ---- Common attributes ----
  bool getVisibility(unsigned long id) const;
  // Visible together with every parent up to its dialog.
  bool getRealVisibility(unsigned long id) const;
  void setVisibility(unsigned long id, bool on) const;
  void setVisibility(const std::string& path, bool on) const;
  void setVisible(unsigned long id) const;
  void setInvisible(unsigned long id) const;
  bool getSensitivity(unsigned long id) const;
  void setSensitivity(unsigned long id, bool on) const;
  void setSensitivity(const std::string& path, bool on) const;
  void setSensitive(unsigned long id) const;
  void setSensitive(const std::string& path) const;
  void setInsensitive(unsigned long id) const;
  void setInsensitive(const std::string& path) const;
  // .active at the index (0 the object itself, else a list or option item).
  bool getActivity(unsigned long id, int index) const;
  bool getActivity(const std::string& path, int index) const;
  // .active of the named child.
  bool getActivity(unsigned long parent, const std::string& name) const;
  bool getActivity(const std::string& path, const std::string& name) const;
  void setActivity(unsigned long id, bool on) const;
  void setActivity(const std::string& path, bool on) const;
  void setActivity(unsigned long parent, const std::string& name, bool on) const;
  void setActivity(const std::string& path, const std::string& name, bool on) const;
  unsigned long getBackgrColor(unsigned long id) const;
  unsigned long getBackgrColor(const std::string& path) const;
  void setBackgrColor(unsigned long id, unsigned long colour) const;
  int getObjectData(unsigned long id) const;  // .userdata
  int getObjectData(const std::string& path) const;
  void setObjectData(unsigned long id, int value) const;
  void setObjectData(const std::string& path, int value) const;
  int getObjectHeight(unsigned long id) const;
  void setObjectHeight(unsigned long id, int height) const;
  int getObjectWidth(unsigned long id) const;
  void setObjectWidth(unsigned long id, int width) const;
  // The window that contains the object.
  unsigned long getWindow(unsigned long id) const;

  // ---- List boxes, option menus, menus and scroll bars ----
  int getLbItemCount(unsigned long id) const;
  int getMtItemCount(unsigned long id) const;
  void setLbItemCount(unsigned long id, int count) const;
  void setMtItemCount(unsigned long id, int count) const;
  void setLbTopItem(unsigned long id, int item) const;
  std::string getLbText(unsigned long id, int item) const;  // trimmed
  void setLbText(unsigned long id, int item, const std::string& text) const;
  int getMtActiveItem(unsigned long id) const;
  void setMtActiveItem(unsigned long id, int item) const;
  std::string getMtText(unsigned long id, int item) const;  // trimmed
  void setMtEntry(unsigned long id, int item, const std::string& text) const;
  int getMtEntryData(unsigned long id, int item) const;
  void setMtEntryData(unsigned long id, int item, int value) const;
  int getMeChildCount(unsigned long id) const;
  // Destroys every entry of the menu; GuiError 1 when an entry is missing
  // or cannot be destroyed.
  void deleteMeEntries(unsigned long id) const;
  // A new entry from the model "M_MI" in the menu with its text, user data
  // and the bound dialog function it calls; GuiError 1 when it cannot be made.
  void addMeEntry(unsigned long id, const std::string& text, long data,
                  unsigned long function) const;
  // Sliders keep their range and value in the user attributes ".minvalue",
  // ".maxvalue" and ".curvalue" of the program's dialog.
  int getSbMinValue(unsigned long id) const;
  int getSbMaxValue(unsigned long id) const;
  int getSbCurValue(unsigned long id) const;
  int getSbCurValue(const std::string& path) const;
  void setSbCurValue(unsigned long id, int value) const;

  // ---- Table fields ----
  int getTfRowCount(unsigned long id) const;
  void setTfRowCount(unsigned long id, int count) const;
  int getTfColCount(unsigned long id) const;
  // The cell's .content without leading blanks.
  std::string getTfString(unsigned long id, int row, int col) const;
  // getTfString; GuiError 2 with (id, row, col) for an empty cell.
  std::string getTfId(unsigned long id, int row, int col) const;
  // The cell as a number; GuiError 3 with (id, row, col) when it is none.
  int getTfInt(unsigned long id, int row, int col) const;
  double getTfDouble(unsigned long id, int row, int col) const;
  void setTfEntry(unsigned long id, int row, int col, const std::string& text) const;
  int getTfEntryData(unsigned long id, int row, int col) const;
  void setTfEntryData(unsigned long id, int row, int col, int value) const;
  bool getTfEntrySensitivity(unsigned long id, int row, int col) const;
  void setTfEntrySensitivity(unsigned long id, int row, int col, bool on) const;
  bool getTfActivity(unsigned long id, int row, int col) const;
  // The first row after `after` whose first cell is selected; 0 when none.
  int getTfActiveRow(unsigned long id, int after) const;
  int getTfActiveRow(unsigned long id) const;
  // Every row whose first cell is selected, ascending.
  std::vector<int> getTfActiveRows(unsigned long id);
  void setTfRowActivity(unsigned long id, int row, bool on) const;
  void setTfRowInactive(unsigned long id, int row) const;
  void setTfRowLineWidth(unsigned long id, int row, int width) const;
  void inkTfEntry(unsigned long id, int row, int col, unsigned long colour) const;
  void inkTfRow(unsigned long id, int row, int count, unsigned long colour) const;
  // Cells (row, 1), (row, 2) ... := texts; then, with `setRowCount`, the
  // table ends at that row.  A row beyond the table grows it first, so no
  // text is lost.
  void fillTfRow(unsigned long id, int row, const std::vector<std::string>& texts,
                 bool setRowCount) const;
  void fillTfRowData(unsigned long id, int row, const std::vector<int>& values) const;
  void fillTfRowSensitivity(unsigned long id, int row, const std::vector<bool>& flags) const;
};

#endif  // KORVEL_APP_TOOLKIT_BASEGUI_H
