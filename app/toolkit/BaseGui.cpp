/*
 * Gives dialog code typed access to the dialog manager's objects: each method turns its arguments
 * into the manager's types and reads or writes one attribute, or a row of them. Overloads taking a
 * path or a parent and name first resolve it with getId, which throws GuiError 1 when nothing is
 * found, and then use the overload for identifiers. Identifiers passed in directly go on without
 * such a check. Numbers come from texts through getIntValue and getDoubleValue, which throw
 * instead of returning a default. Items, rows and columns count from 1, while index 0 stands for
 * the object as a whole.
 */
#include "app/toolkit/BaseGui.h"

#include <cmath>

#include "app/core/appcntxt.h"
#include "app/core/kvdlgutil.h"
#include "base/str.h"
#include "graphic/bdm.h"

namespace {

// Goes with __LINE__ into each GuiError, so the error carries the place of its throw.
constexpr const char* kModule = "BaseGui.cpp";

DM_ID Id(unsigned long id) { return static_cast<DM_ID>(id); }
DM_UInt Index(int index) { return static_cast<DM_UInt>(index); }
// Building a std::string from a null pointer is undefined, so a null result from the manager
// becomes an empty text here. Callers therefore cannot tell a failed read from an empty attribute.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// A slider's attribute: the program dialog's user attribute of that label
// (0 when it declares none; reads then give 0 and writes do nothing).
DM_Attribute SliderAttribute(const char* label) { return KV_GetUserAttribute(label); }

// The menu-entry model, looked up on first use.  The identifier is checked
// before it is reused: a dialog loaded again may have given it to another
// object.
DM_ID MenuEntryModel(const BaseGui& gui) {
  // The variable is static, so all BaseGui objects share one cached identifier.
  static DM_ID model = 0;
  if (model != 0 && Text(BdmGetStringEx(model, DMA_label, 0, 0)) == "M_MI") return model;
  model = 0;
  model = static_cast<DM_ID>(gui.getId("M_MI"));  // GuiError 1 keeps nothing
  return model;
}

}  // namespace

// ---- Identification and conversion ----------------------------------------

unsigned long BaseGui::getId(const std::string& path) const {
  const DM_ID id = BdmGetObjectID(0, 0, path.c_str());
  if (id == 0) throw GuiError(1, kModule, __LINE__);
  return id;
}

unsigned long BaseGui::getId(unsigned long parent, const std::string& name) const {
  // A parent of 0 is an error here. Passed on, it would look like the search without a parent that
  // the path overload makes, and might find a like-named object elsewhere.
  const DM_ID id = parent ? BdmGetObjectID(0, Id(parent), name.c_str()) : 0;
  if (id == 0) throw GuiError(1, kModule, __LINE__);
  return id;
}

// A text with a NUL inside is refused whole: what follows the NUL would
// otherwise go unread.
int BaseGui::getIntValue(const std::string& text) const {
  int value = 0;
  // StrToInt reports success with 0. An empty field is an error as well, so callers that allow
  // blank input must test the text before asking for a number.
  if (text.empty() || text.find('\0') != std::string::npos || StrToInt(text.c_str(), &value) != 0)
    throw GuiError(4, kModule, __LINE__);
  return value;
}

double BaseGui::getDoubleValue(const std::string& text) const {
  double value = 0.0;
  // The isfinite test also refuses infinities and NaN, which would otherwise spread through later
  // calculations.
  if (text.empty() || text.find('\0') != std::string::npos ||
      StrToDouble(text.c_str(), &value) != 0 || !std::isfinite(value))
    throw GuiError(5, kModule, __LINE__);
  return value;
}

void BaseGui::updateScreen() const { BdmUpdateScreen(KV_GetDialogID()); }

bool BaseGui::isEventSelect(const DM_CallBackArgs* args) const {
  // evmask is a set of bits and may hold several events at once, so the bit is masked out rather
  // than compared. Null arguments count as no event.
  return args && (args->evmask & DM_EV_select) != 0;
}

bool BaseGui::isEventDbselect(const DM_CallBackArgs* args) const {
  return args && (args->evmask & DM_EV_dbselect) != 0;
}

// ---- Texts -----------------------------------------------------------------

std::string BaseGui::getEtContent(unsigned long id) const {
  return Text(BdmGetString(Id(id), DMA_content, 0));
}
std::string BaseGui::getEtContent(const std::string& path) const {
  return getEtContent(getId(path));
}
void BaseGui::setEtContent(unsigned long id, const std::string& text) const {
  BdmSetString(Id(id), DMA_content, 0, text.c_str());
}
void BaseGui::setEtContent(const std::string& path, const std::string& text) const {
  setEtContent(getId(path), text);
}
void BaseGui::clearEtContent(unsigned long id) const { setEtContent(id, std::string()); }
void BaseGui::clearEtContent(const std::string& path) const { clearEtContent(getId(path)); }
// An empty or malformed field throws GuiError 4 from getIntValue; the path overload can throw
// GuiError 1 before that.
int BaseGui::getEtInt(unsigned long id) const { return getIntValue(getEtContent(id)); }
int BaseGui::getEtInt(const std::string& path) const { return getEtInt(getId(path)); }
double BaseGui::getEtDouble(unsigned long id) const { return getDoubleValue(getEtContent(id)); }
double BaseGui::getEtDouble(const std::string& path) const { return getEtDouble(getId(path)); }

std::string BaseGui::getStText(unsigned long id) const {
  return Text(BdmGetString(Id(id), DMA_text, 0));
}
void BaseGui::setStText(unsigned long id, const std::string& text) const {
  BdmSetString(Id(id), DMA_text, 0, text.c_str());
}
std::string BaseGui::getString(unsigned long id, bool trim) const {
  return trim ? Text(BdmGetString(Id(id), DMA_text, 0))
              : Text(BdmGetStringEx(Id(id), DMA_text, 0, 2));
}
std::string BaseGui::getString(const std::string& path, bool) const {
  return getString(getId(path), true);
}
std::string BaseGui::getTitle(unsigned long id) const {
  return Text(BdmGetString(Id(id), DMA_title, 0));
}

// ---- Common attributes -----------------------------------------------------

bool BaseGui::getVisibility(unsigned long id) const {
  return BdmGetBoolean(Id(id), DMA_visible, 0) != 0;
}

// The dialog manager keeps no such attribute: the object and each parent
// below the dialog must be visible.
bool BaseGui::getRealVisibility(unsigned long id) const {
  DM_ID object = Id(id);
  // An identifier of 0, or one whose class reads as 0, is reported as invisible, not as an error.
  if (object == 0 || BdmGetClass(object) == 0) return false;
  // Climbs from the object through its parents and stops at the first hidden one. A visible button
  // in a visible group box inside a hidden window gives false, although the button's own flag is
  // set. The dialog itself is not asked for its visibility.
  while (object != 0 && BdmGetClass(object) != DMC_dialog) {
    if (!BdmGetBoolean(object, DMA_visible, 0)) return false;
    object = BdmGetObject(object, DMA_parent, 0);
  }
  return true;
}

void BaseGui::setVisibility(unsigned long id, bool on) const {
  BdmSetBoolean(Id(id), DMA_visible, 0, on);
}
void BaseGui::setVisibility(const std::string& path, bool on) const {
  setVisibility(getId(path), on);
}
void BaseGui::setVisible(unsigned long id) const { setVisibility(id, true); }
void BaseGui::setInvisible(unsigned long id) const { setVisibility(id, false); }

bool BaseGui::getSensitivity(unsigned long id) const {
  return BdmGetBoolean(Id(id), DMA_sensitive, 0) != 0;
}
void BaseGui::setSensitivity(unsigned long id, bool on) const {
  BdmSetBoolean(Id(id), DMA_sensitive, 0, on);
}
void BaseGui::setSensitivity(const std::string& path, bool on) const {
  setSensitivity(getId(path), on);
}
void BaseGui::setSensitive(unsigned long id) const { setSensitivity(id, true); }
void BaseGui::setSensitive(const std::string& path) const { setSensitivity(path, true); }
void BaseGui::setInsensitive(unsigned long id) const { setSensitivity(id, false); }
void BaseGui::setInsensitive(const std::string& path) const { setSensitivity(path, false); }

// With index 0 this reads the state of the object itself, as the overloads taking a name do; other
// indexes address single items.
bool BaseGui::getActivity(unsigned long id, int index) const {
  return BdmGetBoolean(Id(id), DMA_active, Index(index)) != 0;
}
bool BaseGui::getActivity(const std::string& path, int index) const {
  return getActivity(getId(path), index);
}
bool BaseGui::getActivity(unsigned long parent, const std::string& name) const {
  return getActivity(getId(parent, name), 0);
}
bool BaseGui::getActivity(const std::string& path, const std::string& name) const {
  return getActivity(getId(path), name);
}
void BaseGui::setActivity(unsigned long id, bool on) const {
  BdmSetBoolean(Id(id), DMA_active, 0, on);
}
void BaseGui::setActivity(const std::string& path, bool on) const { setActivity(getId(path), on); }
void BaseGui::setActivity(unsigned long parent, const std::string& name, bool on) const {
  setActivity(getId(parent, name), on);
}
void BaseGui::setActivity(const std::string& path, const std::string& name, bool on) const {
  setActivity(getId(path), name, on);
}

unsigned long BaseGui::getBackgrColor(unsigned long id) const {
  // A colour attribute is read as a colour; read as a plain object it
  // fails.
  DM_Value v{};
  // The type tells DM_GetValue how to read the attribute, so it must be set before the call. A
  // failed read gives 0.
  v.type = DT_color;
  return DM_GetValue(Id(id), DMA_bgc, 0, &v, 0) ? v.value.object : 0;
}
unsigned long BaseGui::getBackgrColor(const std::string& path) const {
  return getBackgrColor(getId(path));
}
void BaseGui::setBackgrColor(unsigned long id, unsigned long colour) const {
  BdmSetColor(Id(id), DMA_bgc, 0, Id(colour));
}

int BaseGui::getObjectData(unsigned long id) const {
  return BdmGetInteger(Id(id), DMA_userdata, 0);
}
int BaseGui::getObjectData(const std::string& path) const { return getObjectData(getId(path)); }
void BaseGui::setObjectData(unsigned long id, int value) const {
  BdmSetInteger(Id(id), DMA_userdata, 0, value);
}
void BaseGui::setObjectData(const std::string& path, int value) const {
  setObjectData(getId(path), value);
}

int BaseGui::getObjectHeight(unsigned long id) const {
  return BdmGetInteger(Id(id), DMA_height, 0);
}
void BaseGui::setObjectHeight(unsigned long id, int height) const {
  BdmSetInteger(Id(id), DMA_height, 0, height);
}
int BaseGui::getObjectWidth(unsigned long id) const { return BdmGetInteger(Id(id), DMA_width, 0); }
void BaseGui::setObjectWidth(unsigned long id, int width) const {
  BdmSetInteger(Id(id), DMA_width, 0, width);
}
unsigned long BaseGui::getWindow(unsigned long id) const { return BdmGetWindow(Id(id)); }

// ---- List boxes, option menus, menus and scroll bars -----------------------

int BaseGui::getLbItemCount(unsigned long id) const {
  return BdmGetInteger(Id(id), DMA_itemcount, 0);
}
// Option menus and list boxes keep their number of items in the same attribute, so the option-menu
// methods pass on to the list-box ones.
int BaseGui::getMtItemCount(unsigned long id) const { return getLbItemCount(id); }
void BaseGui::setLbItemCount(unsigned long id, int count) const {
  BdmSetInteger(Id(id), DMA_itemcount, 0, count);
}
void BaseGui::setMtItemCount(unsigned long id, int count) const { setLbItemCount(id, count); }
void BaseGui::setLbTopItem(unsigned long id, int item) const {
  BdmSetInteger(Id(id), DMA_topitem, 0, item);
}
// List-box items are held in DMA_content, option-menu items in DMA_text; the two pairs of text
// methods are therefore not interchangeable.
std::string BaseGui::getLbText(unsigned long id, int item) const {
  return Text(BdmGetString(Id(id), DMA_content, Index(item)));
}
void BaseGui::setLbText(unsigned long id, int item, const std::string& text) const {
  BdmSetString(Id(id), DMA_content, Index(item), text.c_str());
}
int BaseGui::getMtActiveItem(unsigned long id) const {
  return BdmGetInteger(Id(id), DMA_activeitem, 0);
}
void BaseGui::setMtActiveItem(unsigned long id, int item) const {
  BdmSetInteger(Id(id), DMA_activeitem, 0, item);
}
std::string BaseGui::getMtText(unsigned long id, int item) const {
  return Text(BdmGetString(Id(id), DMA_text, Index(item)));
}
void BaseGui::setMtEntry(unsigned long id, int item, const std::string& text) const {
  BdmSetString(Id(id), DMA_text, Index(item), text.c_str());
}
int BaseGui::getMtEntryData(unsigned long id, int item) const {
  return BdmGetInteger(Id(id), DMA_userdata, Index(item));
}
void BaseGui::setMtEntryData(unsigned long id, int item, int value) const {
  BdmSetInteger(Id(id), DMA_userdata, Index(item), value);
}
int BaseGui::getMeChildCount(unsigned long id) const {
  return BdmGetInteger(Id(id), DMA_childcount, 0);
}

void BaseGui::deleteMeEntries(unsigned long id) const {
  // The count is read once, before anything is destroyed, and fixes the number of rounds.
  const int count = getMeChildCount(id);
  for (int k = 0; k < count; ++k) {
    // Destroying the first child moves the next one up, so the first is fetched anew each round:
    // with entries A, B, C the rounds destroy A, then B, then C. Stepping through an index would
    // skip entries. If a round fails, GuiError 1 is thrown and the entries destroyed before it
    // stay gone.
    const DM_ID first = BdmGetObject(Id(id), DMA_firstchild, 0);
    if (first == 0 || !DM_Destroy(first, 1)) throw GuiError(1, kModule, __LINE__);
  }
}

void BaseGui::addMeEntry(unsigned long id, const std::string& text, long data,
                         unsigned long function) const {
  // The entry is an instance of the model M_MI placed under the given menu. A missing model throws
  // from the lookup and a failed creation from the next line, so no attribute is written without
  // an entry.
  const DM_ID entry = DM_CreateObject(MenuEntryModel(*this), Id(id), 2);
  if (entry == 0) throw GuiError(1, kModule, __LINE__);
  BdmSetString(entry, DMA_text, 0, text.c_str());
  // The long is narrowed to DM_Int, so data has to fit that type to be read back unchanged.
  BdmSetInteger(entry, DMA_userdata, 0, static_cast<DM_Int>(data));
  BdmSetFunction(entry, DMA_function, 0, Id(function));
}

int BaseGui::getSbMinValue(unsigned long id) const {
  // The attribute is looked up by its label in every call, so no attribute number is kept from a
  // dialog that has since been reloaded. A result of 0 may be the real value or mean that the
  // attribute is not declared.
  const DM_Attribute attr = SliderAttribute(".minvalue");
  return attr ? BdmGetInteger(Id(id), attr, 0) : 0;
}
int BaseGui::getSbMaxValue(unsigned long id) const {
  const DM_Attribute attr = SliderAttribute(".maxvalue");
  return attr ? BdmGetInteger(Id(id), attr, 0) : 0;
}
int BaseGui::getSbCurValue(unsigned long id) const {
  const DM_Attribute attr = SliderAttribute(".curvalue");
  return attr ? BdmGetInteger(Id(id), attr, 0) : 0;
}
int BaseGui::getSbCurValue(const std::string& path) const { return getSbCurValue(getId(path)); }
void BaseGui::setSbCurValue(unsigned long id, int value) const {
  if (const DM_Attribute attr = SliderAttribute(".curvalue")) BdmSetInteger(Id(id), attr, 0, value);
}

// ---- Table fields ----------------------------------------------------------

int BaseGui::getTfRowCount(unsigned long id) const {
  return BdmGetInteger(Id(id), DMA_rowcount, 0);
}
void BaseGui::setTfRowCount(unsigned long id, int count) const {
  BdmSetInteger(Id(id), DMA_rowcount, 0, count);
}
int BaseGui::getTfColCount(unsigned long id) const {
  return BdmGetInteger(Id(id), DMA_colcount, 0);
}

std::string BaseGui::getTfString(unsigned long id, int row, int col) const {
  return Text(BdmGetStringIdx(Id(id), DMA_content, Index(row), Index(col)));
}

std::string BaseGui::getTfId(unsigned long id, int row, int col) const {
  std::string text = getTfString(id, row, col);
  // An identifier cell must not be blank: GuiError 2 names the table, row and column. getTfString
  // returns the same cell without complaint.
  if (text.empty()) throw GuiError(2, static_cast<int>(id), row, col, kModule, __LINE__);
  return text;
}

int BaseGui::getTfInt(unsigned long id, int row, int col) const {
  try {
    return getIntValue(getTfString(id, row, col));
  } catch (const GuiError&) {
    // Replaces the plain conversion error, which knows nothing of tables, by one that locates the
    // cell. With "abc" in row 3, column 2, getIntValue throws GuiError 4 and the caller receives
    // GuiError 3 with 3 and 2. A blank cell ends the same way.
    throw GuiError(3, static_cast<int>(id), row, col, kModule, __LINE__);
  }
}

double BaseGui::getTfDouble(unsigned long id, int row, int col) const {
  try {
    return getDoubleValue(getTfString(id, row, col));
  } catch (const GuiError&) {
    throw GuiError(3, static_cast<int>(id), row, col, kModule, __LINE__);
  }
}

void BaseGui::setTfEntry(unsigned long id, int row, int col, const std::string& text) const {
  BdmSetStringIdx(Id(id), DMA_content, Index(row), Index(col), text.c_str());
}
int BaseGui::getTfEntryData(unsigned long id, int row, int col) const {
  return BdmGetIntegerIdx(Id(id), DMA_userdata, Index(row), Index(col));
}
void BaseGui::setTfEntryData(unsigned long id, int row, int col, int value) const {
  BdmSetIntegerIdx(Id(id), DMA_userdata, Index(row), Index(col), value);
}
bool BaseGui::getTfEntrySensitivity(unsigned long id, int row, int col) const {
  return BdmGetBooleanIdx(Id(id), DMA_sensitive, Index(row), Index(col)) != 0;
}
void BaseGui::setTfEntrySensitivity(unsigned long id, int row, int col, bool on) const {
  BdmSetBooleanIdx(Id(id), DMA_sensitive, Index(row), Index(col), on);
}
bool BaseGui::getTfActivity(unsigned long id, int row, int col) const {
  return BdmGetBooleanIdx(Id(id), DMA_active, Index(row), Index(col)) != 0;
}

int BaseGui::getTfActiveRow(unsigned long id, int after) const {
  const int rows = getTfRowCount(id);
  // The search begins behind the given row, so passing the last result back in walks through the
  // selection. With five rows and rows 2 and 4 active, after = 0 gives 2, after = 2 gives 4, and
  // after = 4 gives 0 for no more. A negative value starts at row 1, just as 0 does. Column 1
  // alone decides whether a row is active.
  for (int row = after < 0 ? 1 : after + 1; row <= rows; ++row)
    if (getTfActivity(id, row, 1)) return row;
  return 0;
}
int BaseGui::getTfActiveRow(unsigned long id) const { return getTfActiveRow(id, 0); }

std::vector<int> BaseGui::getTfActiveRows(unsigned long id) {
  const int rows = getTfRowCount(id);
  std::vector<int> active;
  // A negative count converted to size_t would ask for an enormous block and make reserve throw,
  // hence the test. The loop below then simply does not run and the list stays empty.
  if (rows > 0) active.reserve(static_cast<std::size_t>(rows));
  for (int row = 1; row <= rows; ++row)
    if (getTfActivity(id, row, 1)) active.push_back(row);
  return active;
}

void BaseGui::setTfRowActivity(unsigned long id, int row, bool on) const {
  // All columns are set, including column 1, which getTfActiveRow and getTfActiveRows read. In a
  // table without columns nothing happens.
  const int cols = getTfColCount(id);
  for (int col = 1; col <= cols; ++col)
    BdmSetBooleanIdx(Id(id), DMA_active, Index(row), Index(col), on);
}
void BaseGui::setTfRowInactive(unsigned long id, int row) const {
  setTfRowActivity(id, row, false);
}

// The dialog manager draws no row lines of its own: the width is kept in
// the user attribute ".rowlinewidth" where the dialog declares one.
void BaseGui::setTfRowLineWidth(unsigned long id, int row, int width) const {
  if (const DM_Attribute attr = KV_GetUserAttribute(".rowlinewidth"))
    BdmSetInteger(Id(id), attr, Index(row), width);
}

void BaseGui::inkTfEntry(unsigned long id, int row, int col, unsigned long colour) const {
  BdmSetColorIdx(Id(id), DMA_bgc, Index(row), Index(col), Id(colour));
}
void BaseGui::inkTfRow(unsigned long id, int row, int count, unsigned long colour) const {
  // count is the number of columns to colour, starting at column 1; it is the caller's figure and
  // is not compared with the table's column count.
  for (int col = 1; col <= count; ++col) inkTfEntry(id, row, col, colour);
}

void BaseGui::fillTfRow(unsigned long id, int row, const std::vector<std::string>& texts,
                        bool setRowCount) const {
  // The table has to grow before the texts are written, so that the row exists to receive them.
  if (setRowCount && row > getTfRowCount(id)) setTfRowCount(id, row);
  // Text k goes to column k + 1, as the vector counts from 0 and the table from 1. Columns beyond
  // the end of the vector keep their contents.
  for (std::size_t k = 0; k < texts.size(); ++k)
    setTfEntry(id, row, static_cast<int>(k + 1), texts[k]);
  // Makes this row the last one. In a table of ten rows, filling row 4 writes its cells and then
  // cuts the table to four rows; filling row 12 grows it to twelve first, and this call leaves it
  // so. Fill rows in ascending order when setRowCount is true, or rows already filled below are
  // lost. With false the count stays untouched.
  if (setRowCount) setTfRowCount(id, row);
}

void BaseGui::fillTfRowData(unsigned long id, int row, const std::vector<int>& values) const {
  // Unlike fillTfRow this never changes the row count, so the row must exist already, for instance
  // by calling fillTfRow first.
  for (std::size_t k = 0; k < values.size(); ++k)
    setTfEntryData(id, row, static_cast<int>(k + 1), values[k]);
}

void BaseGui::fillTfRowSensitivity(unsigned long id, int row,
                                   const std::vector<bool>& flags) const {
  // A vector shorter than the row leaves the sensitivity of the remaining columns as it was.
  for (std::size_t k = 0; k < flags.size(); ++k)
    setTfEntrySensitivity(id, row, static_cast<int>(k + 1), flags[k]);
}
