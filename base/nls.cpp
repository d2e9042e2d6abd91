#include "base/nls.h"

#include <langinfo.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kFirstText = 201;
constexpr int kLastText = 260;
constexpr int kTextCount = kLastText - kFirstText + 1;

// Built-in language tables, items 201 ... 260 (201, the country, and 246 are
// not part of a table).
struct LanguageTable {
  const char* texts[kTextCount];
};

#define KORVEL_COMMON_TAIL "%A, %B %d, %Y", "%H/%M/%S", "%a %b %d %H:%M:%S %Y"

const LanguageTable kGerman = {{
    nullptr,
    "deu",
    "deutsch",
    "Januar",
    "Februar",
    "März",
    "April",
    "Mai",
    "Juni",
    "Juli",
    "August",
    "September",
    "Oktober",
    "November",
    "Dezember",
    "Jan",
    "Feb",
    "Mär",
    "Apr",
    "Mai",
    "Jun",
    "Jul",
    "Aug",
    "Sep",
    "Okt",
    "Nov",
    "Dez",
    "Sonntag",
    "Montag",
    "Dienstag",
    "Mittwoch",
    "Donnerstag",
    "Freitag",
    "Samstag",
    "So",
    "Mo",
    "Di",
    "Mi",
    "Do",
    "Fr",
    "Sa",
    "Ja",
    "Nein",
    "Abbruch",
    "Fortsetzen",
    nullptr,
    "Wiederholen",
    "Ignorieren",
    "OK",
    "Fehler",
    "Warnung",
    "%m/%e/%y",
    KORVEL_COMMON_TAIL,
    "+",
    "-",
    ".",
    ",",
    "DM",
}};

const LanguageTable kEnglish = {{
    nullptr,
    "enu",
    "english",
    "January",
    "February",
    "March",
    "April",
    "May",
    "June",
    "July",
    "August",
    "September",
    "October",
    "November",
    "December",
    "Jan",
    "Feb",
    "Mar",
    "Apr",
    "May",
    "Jun",
    "Jul",
    "Aug",
    "Sep",
    "Oct",
    "Nov",
    "Dec",
    "Sunday",
    "Monday",
    "Tuesday",
    "Wednesday",
    "Thursday",
    "Friday",
    "Saturday",
    "Su",
    "Mo",
    "Tu",
    "We",
    "Th",
    "Fr",
    "Sa",
    "Yes",
    "No",
    "Abort",
    "Continue",
    nullptr,
    "Retry",
    "Ignore",
    "OK",
    "Error",
    "Warning",
    "%n/%e/%y",
    KORVEL_COMMON_TAIL,
    "+",
    "-",
    ".",
    ",",
    "$",
}};

const LanguageTable kPolish = {{
    nullptr,
    "plk",
    "polski",
    "Styczeń",
    "Luty",
    "Marzec",
    "Kwiecień",
    "Maj",
    "Czerwiec",
    "Lipiec",
    "Sierpień",
    "Wrzesień",
    "Październik",
    "Listopad",
    "Grudzień",
    "Sty",
    "Lut",
    "Mar",
    "Kwi",
    "Maj",
    "Cze",
    "Lip",
    "Sie",
    "Wrz",
    "Paź",
    "Lis",
    "Gru",
    "Niedziela",
    "Poniedziałek",
    "Wtorek",
    "Środa",
    "Czwartek",
    "Piątek",
    "Sobota",
    "Ni",
    "Po",
    "Wt",
    "Śr",
    "Cz",
    "Pt",
    "So",
    "Tak",
    "Nie",
    "Przerwij",
    "Kontynuuj",
    nullptr,
    "Powtórz",
    "Zignoruj",
    "OK",
    "Błąd",
    "Ostrzeżenie",
    "%m/%e/%y",
    KORVEL_COMMON_TAIL,
    "+",
    "-",
    ".",
    ",",
    "Zł",
}};
#undef KORVEL_COMMON_TAIL

struct State {
  bool initialised = false;
  locale_t locale = static_cast<locale_t>(0);
  std::string texts[kTextCount];
  bool present[kTextCount] = {};
  int ints[8] = {49, 0, 0, 0, 0, 0, 0, 0};
};
State g;

std::string& Text(int item) { return g.texts[item - kFirstText]; }

void SetText(int item, const std::string& value) {
  Text(item) = value;
  g.present[item - kFirstText] = true;
}

// The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty.
std::string MessagesLocaleName() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
  }
  return std::string();
}

// The three-letter language setting: "enu", "plk", "deu" or another code
// (which selects the German table).  Empty when no locale is set.
std::string LanguageSetting() {
  std::string name = MessagesLocaleName();
  if (name.empty()) return std::string();
  if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return "enu";
  std::string lang = name.substr(0, name.find_first_of("_.@"));
  for (char& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lang == "en") return "enu";
  if (lang == "pl") return "plk";
  if (lang == "de") return "deu";
  return lang;
}

// A text item of the locale, or empty.
std::string Info(nl_item item) {
  if (!g.locale) return std::string();
  const char* v = nl_langinfo_l(item, g.locale);
  return v ? std::string(v) : std::string();
}

// A one-byte numeric item of the locale, or -1 when it is not defined.
int ByteInfo(nl_item item) {
  if (!g.locale) return -1;
  const char* v = nl_langinfo_l(item, g.locale);
  if (!v || static_cast<unsigned char>(v[0]) == CHAR_MAX) return -1;
  return static_cast<signed char>(v[0]);
}

// Number of UTF-8 characters in s.
std::size_t Utf8Length(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The negative currency layout (0 ... 15, as the classic regional options
// number them) from the locale's symbol position, separation and sign
// position.
int NegativeCurrencyLayout(int precedes, int separated, int sign_position) {
  static const int kLayouts[2][2][5] = {
      // symbol after the number: no blank, blank
      {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},
      // symbol before the number: no blank, blank
      {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},
  };
  if (precedes < 0 || precedes > 1 || separated < 0 || sign_position < 0 || sign_position > 4) {
    return 0;
  }
  return kLayouts[precedes][separated > 0 ? 1 : 0][sign_position];
}

// The date order of a strftime date format: 0 month-day-year, 1 day-month-year,
// 2 year-month-day; -1 when unknown.
int DateOrder(const std::string& format) {
  std::size_t d = std::string::npos, m = std::string::npos, y = std::string::npos;
  for (std::size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    char c = format[i + 1];
    if ((c == 'd' || c == 'e') && d == std::string::npos) d = i;
    if ((c == 'm' || c == 'n' || c == 'b' || c == 'B') && m == std::string::npos) m = i;
    if ((c == 'y' || c == 'Y') && y == std::string::npos) y = i;
    ++i;
  }
  if (d == std::string::npos || m == std::string::npos || y == std::string::npos) return -1;
  if (y < m && m < d) return 2;
  if (d < m) return 1;
  return 0;
}

void ApplyRegionalSettings() {
  // Separators: always replaced; a full stop where the locale gives none.
  auto one_char = [](const std::string& v) {
    return (v.size() == 1 && static_cast<unsigned char>(v[0]) < 0x80) ? v : std::string(".");
  };
  SetText(258, one_char(Info(THOUSEP)));
  SetText(259, one_char(Info(RADIXCHAR)));
  if (!g.locale) return;

  std::string country = Info(_NL_ADDRESS_COUNTRY_NAME);
  if (!country.empty()) SetText(201, country.substr(0, 39));
  std::string prefix = Info(_NL_TELEPHONE_INT_PREFIX);
  if (!prefix.empty()) g.ints[0] = std::atoi(prefix.c_str());
  std::string date_format = Info(D_FMT);
  int order = DateOrder(date_format);
  if (order >= 0) g.ints[1] = order;
  int precedes = ByteInfo(P_CS_PRECEDES);
  int separated = ByteInfo(P_SEP_BY_SPACE);
  if (precedes >= 0 && separated >= 0) g.ints[2] = (precedes ? 0 : 1) + (separated > 0 ? 2 : 0);
  int n_precedes = ByteInfo(N_CS_PRECEDES);
  int n_separated = ByteInfo(N_SEP_BY_SPACE);
  int n_sign = ByteInfo(N_SIGN_POSN);
  if (n_precedes >= 0 && n_separated >= 0 && n_sign >= 0) {
    g.ints[3] = NegativeCurrencyLayout(n_precedes, n_separated, n_sign);
  }
  std::string grouping = Info(GROUPING);
  if (!grouping.empty() && grouping[0] > 0 && grouping[0] < CHAR_MAX) g.ints[4] = grouping[0];
  int frac = ByteInfo(FRAC_DIGITS);
  if (frac >= 0) g.ints[6] = frac;

  // The C locale defines no regional date format or currency of its own.
  const char* name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), g.locale);
  bool plain = !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 ||
               std::strncmp(name, "C.", 2) == 0;
  if (plain) return;
  if (!date_format.empty()) SetText(252, date_format);
  std::string currency = Info(CRNCYSTR);
  if (!currency.empty() && (currency[0] == '-' || currency[0] == '+' || currency[0] == '.')) {
    currency.erase(0, 1);
  }
  if (!currency.empty() && Utf8Length(currency) <= 3) SetText(260, currency);
}

void EnsureInitialised() {
  if (!g.initialised) NlsInitialize();
}

}  // namespace

void NlsInitialize() {
  if (g.locale) freelocale(g.locale);
  g = State();
  g.initialised = true;
  g.locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));

  std::string language = LanguageSetting();
  const LanguageTable* table = &kGerman;
  if (language == "plk") table = &kPolish;
  if (language == "enu") table = &kEnglish;
  for (int i = 0; i < kTextCount; ++i) {
    if (table->texts[i]) {
      g.texts[i] = table->texts[i];
      g.present[i] = true;
    }
  }
  SetText(201, "Deutschland");
  ApplyRegionalSettings();
}

int NlsGetSValue(int item, char* buffer, std::size_t size) {
  EnsureInitialised();
  if (size == 0 || size > 63000 || !buffer) return BsxReturn(BSX_E_DBG);
  buffer[0] = '\0';
  if (item < kFirstText || item > kLastText || !g.present[item - kFirstText]) {
    return BsxReturn(NLS_E_ITEM);
  }
  const std::string& text = Text(item);
  std::size_t n = text.size();
  bool cut = n >= size;
  if (cut) n = size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return BsxReturn(cut ? NLS_W_TRUNCATED : BSX_NORMAL);
}

int NlsGetIValue(int item, int* value) {
  EnsureInitialised();
  if (item < 101 || item > 108) {
    if (value) *value = -1;
    return BsxReturn(NLS_E_ITEM);
  }
  if (value) *value = g.ints[item - 101];
  return BsxReturn(BSX_NORMAL);
}

int NlsIsSpace(int c) { return std::isspace(c & 0xFF) ? 1 : 0; }
int NlsIsDigit(int c) { return std::isdigit(c & 0xFF) ? 1 : 0; }
int NlsIsPrint(int c) { return std::isprint(c & 0xFF) ? 1 : 0; }

namespace {
locale_t ClassLocale() {
  EnsureInitialised();
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return g.locale ? g.locale : c_locale;
}
}  // namespace

int NlsIsAlpha(int c) { return isalpha_l(c & 0xFF, ClassLocale()) ? 1 : 0; }
int NlsIsAlphaNumeric(int c) { return isalnum_l(c & 0xFF, ClassLocale()) ? 1 : 0; }
int NlsIsUpper(int c) { return isupper_l(c & 0xFF, ClassLocale()) ? 1 : 0; }
int NlsIsLower(int c) { return islower_l(c & 0xFF, ClassLocale()) ? 1 : 0; }
int NlsIsAscii(int /*c*/) { return 1; }
int NlsToUpper(int c) { return toupper_l(c & 0xFF, ClassLocale()); }
int NlsToLower(int c) { return tolower_l(c & 0xFF, ClassLocale()); }

locale_t NlsUserLocale() {
  EnsureInitialised();
  return g.locale;
}
