#pragma once
// basBMFunc: bibliographic records for every window that shows a title.
// Reading a record from `marc`/`marc_data`, finding fields and subfields by
// spec, the display items (title, author, publisher ...), the labelled lines
// of the plain view, the index and display parameters loaded at login, the
// preparation of search values, and the brief-record table of hit lists.
//
// The module is split over a few files by area: basBMFunc.cpp (field and
// subfield access, display items, the shared tables), basBMFuncSearch.cpp
// (search values), basBMFuncLoad.cpp (everything that reads the database or
// the configuration files). MarcRecord.h holds the record itself.
//
// Specs: "200a" subfield a of field 200; "215" the whole field as readable
// text; "4611200a" subfield a of the field 200 embedded with $1 in linking
// field 461 (CN records, linking tags 401-499); comma lists of these, tried in
// order.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

#include "MarcRecord.h"

// The record most windows read into and take display items from.
extern MarcRecord g_udtCurMarc;

// ---------------------------------------------------------------------------
// Reading

// Reads one record with its summary columns. Never fails to the caller: a
// failed select on `marc` gives an empty record (the database error stays
// pending); a record without usable text gives a record holding only its
// number. A damaged record text is read as far as it goes and the damage is
// written to the daily log.
MarcRecord BM_ReadMarc(const QString& marcRecNo);
// Every record whose number the sub-select yields, by number, each as
// BM_ReadMarc reads it, in a few statements whatever their count (a list of
// thousands of lines must not read its titles one record at a time). A
// number without a `marc` row is left out; a failed select gives the records
// read so far (the error stays pending).
QHash<QString, MarcRecord> BM_ReadMarcsOf(const QString& numbers);

// ---------------------------------------------------------------------------
// Field and subfield access. Two cursors are shared by every record and every
// caller, so one walk runs at a time: a caller that walks values resets them
// first.

extern int g_intFieldCursor;  // directory index the next field search starts at (reset 0)
extern int g_intSubfieldPos;  // character position in the current field (indicators removed) (reset 1)

void BM_ResetFieldCursor();
// The next field with the tag from the field cursor on; the cursor stays on it.
QString BM_FindField(const MarcRecord& rec, const QString& tag);
// The same, the cursor left after the field: repeated calls give every occurrence.
QString BM_NextField(const MarcRecord& rec, const QString& tag);
// The first value of a subfield in a field text.
QString BM_FirstSubfield(const QString& field, const QString& code);
// The next value of a subfield from g_intSubfieldPos on; moves that cursor.
QString BM_SubfieldFrom(const QString& field, const QString& code);
// The next value for a 4-character spec: following values of the subfield in
// the same field, then in the next occurrences of the field; "" ends a walk
// over a data field and leaves the cursors reset. A control field (tag up to
// "009") comes back whole, one occurrence per call.
QString BM_NextSubfield(const MarcRecord& rec, const QString& spec);
// The value of a subfield of a field embedded in a linking field (8-character spec).
QString BM_EmbeddedSubfield(const MarcRecord& rec, const QString& spec);
// A whole field as readable text: indicators removed, each subfield mark with
// its code turned into one blank, trimmed.
QString BM_FieldText(const QString& field);
// The first non-empty value of a spec list.
QString BM_FirstOfSpecs(const MarcRecord& rec, const QString& list);
// All values of the first spec of the list that gives any, joined with ", ".
QString BM_AllOfSpecs(const MarcRecord& rec, const QString& list);
// All values of a 4-character spec, joined with ", ".
QString BM_JoinSubfields(const MarcRecord& rec, const QString& spec);
// 0 "C" CN, 1 "U" US, 2 "c" CN authority, 3 "u" US authority; anything else 0.
int BM_MarcFormat(const MarcRecord& rec);
// Display item of a record: 0 title, 1 author, 3 publisher; the others are
// the configurable columns of the lending grids. "" for an unknown item.
QString BM_GetMarcItem(const MarcRecord& rec, int item);

// Labelled display lines of the plain bibliographic view.
struct MarcInfoLine {
    QString label;
    QString text;
};
// Always at least one element; element 0 empty when no line was built.
extern QVector<MarcInfoLine> g_udtMarcInfoLine;
void BM_BuildMarcInfoLines(const MarcRecord& rec);

// ---------------------------------------------------------------------------
// Index and display parameters (loaded at login)

struct MarcIdxPara {
    QString marc_idx_grp;       // 2 characters
    QString marc_field;         // spec list
    QString marc_idx_grp_name;
    int stopword_flag = 0;      // 1: searches in this group drop stopwords
};
// One row of a parameter table: the group of that row for formats 0-3.
using MarcIdxParaRow = std::array<MarcIdxPara, 4>;
// Row r, format k: the (r + 1)-th group of format k in group-code order.
extern QVector<MarcIdxParaRow> g_udtIdxParaSearch;   // use type 0: search groups
extern QVector<MarcIdxParaRow> g_udtIdxParaDisplay;  // use type 1: display groups
extern int g_intIdxParaMaxRow;                        // largest group count loaded
// Title subfield specs of formats 0 and 1, one empty element after the last.
extern QStringList g_strTitleFieldCN;
extern QStringList g_strTitleFieldUS;
// 0 stop words (comma list, upper case), 1 strings removed (comma list),
// 2 and 3 sets of characters removed.
extern std::array<QString, 4> g_strStopword;

struct MarcInfoRule {
    QString label;
    QString spec;  // tag, then the subfield codes and separators of the line
};
constexpr int kMarcInfoRuleMax = 151;
// Display-line rules of MarcInfo.ini: [0] section "CN", [1] "US".
extern std::array<std::array<MarcInfoRule, kMarcInfoRuleMax>, 2> g_udtMarcInfoRule;
extern std::array<int, 2> g_intMarcInfoCount;

// Loads the groups, title fields, stop words and display-line rules. 0, or -1
// when a select fails (error pending) or the parameters are unusable (logged).
int BM_InitMarcIndexParams();

// ---------------------------------------------------------------------------
// Search values

// How many leading characters of the text fit in width display columns (a
// double-byte character is two wide), trailing blanks not counted; the
// length + 1 when the whole text fits with room to spare.
int BM_FitWidth(const QString& text, int width);
// The search text without stop words, removed strings and ignored characters.
QString BM_StripStopwords(const QString& text);
// Whether searches in the group (CN search groups) drop stop words.
bool BM_GroupUsesStopwords(const QString& group);
// Refills the search paths of the book search from BM_MarcIDX.ini.
void BM_LoadSearchPaths();
// The other form of an ISBN without its check character (ISBN-10 <-> 13), or "".
QString BM_IsbnOtherForm(const QString& isbn);
// Each character as "\" and four upper-case hexadecimal digits.
QString BM_ToUnistrEscapes(const QString& text);
// A search value as an SQL literal (the unistr form in wide databases).
QString BM_SqlValue(const QString& value);

// ---------------------------------------------------------------------------
// Brief records of hit lists

struct BriefMarc {
    QString marc_rec_no;
    QString doc_type_code;
    QString marc_use_flag;
    QString marc_type;
    QString lang_code;
    QString country_code;
    QString m_call_no;
    QString m_title;
    QString m_author;
    QString m_publisher;
    QString m_pub_year;
    QString m_isbn;
};
// Records of the last load in query order, then one empty element.
extern QVector<BriefMarc> g_udtBriefMarc;

// Refills the table from `marc` (source 0) or `asord_marc` (source 1) for the
// record numbers that list (a sub-select or literals) yields. A failed select
// is reported and leaves the table as it was.
void BM_LoadBriefMarc(const QString& list, int source);
// Index of the record in g_udtBriefMarc. A record that is not there gives the
// index of the trailing empty element, never the first record's.
int BM_FindBriefMarc(const QString& marcRecNo);

// The text's UTF-8 bytes, each as "%" and two upper-case hexadecimal digits.
QString BM_UrlEncodeUtf8(const QString& text);
