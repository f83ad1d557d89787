#pragma once
// basCaption: the files each library edits in the configuration directory to
// label reader fields, add columns to the desk's lending grids and offer
// search paths (CFG/LT/LT_reader.ini, CFG/LT/LT_book.ini,
// CFG/BM/BaseParam/BM_MarcIDX.ini), read once at login into shared tables;
// and the reader's portrait, shown from the database.
#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class QLabel;

// One extra column of the desk's lending grids: header, width and the
// number of the MARC display item it shows (kept as text).
struct LendItem {
    QString caption;
    int width = 0;
    QString item;
};

// One entry of section "INDEX FIELD"; read for completeness, used nowhere.
struct IndexField {
    QString field;
    QString caption;
    QString extra;
};

// One search path of the book search: its code, the name the lists show,
// and a number (filled when the book window reloads the paths).
struct SearchPath {
    QString code;
    QString name;
    int number = 0;
};

extern std::array<QString, 40> g_strRedrCaption;  // section "读者", R000..R033
extern std::array<QString, 32> g_strCertCaption;  // section "读者证件", R000..R007
extern std::array<LendItem, 11> g_udtLendItem;
extern int g_intLendItemCount;
extern std::array<IndexField, 11> g_udtIndexField;
extern int g_intIndexFieldCount;
extern int g_intReadType;
extern QVector<SearchPath> g_udtSearchPath;
extern int g_intSearchPathCount;

// Fills the reader and card captions from LT_reader.ini: a key present and
// not empty replaces its slot, a missing one leaves it. 0, or -1.
int LoadReaderCaptions();

// Reads LT_book.ini (lending columns, index fields, reading type) and the
// search paths of BM_MarcIDX.ini. 0; -1 at the first malformed value, which
// stops the reading there (entries read so far stay, that section's count is
// not set, the later sections are not read).
int LoadBookConfig();

// Shows the reader's portrait (reader_portrait.rearder_portrait) in the
// label: the bytes are copied to DOC/portrait.bmp, .gif or .jpg by their
// first bytes and shown from there. Returns 1 BMP, 2 GIF, 0 any other kind
// (kept as JPEG), -1 when the reader has no portrait (the default picture is
// shown; a null default clears the label). On a failure the label keeps its
// picture and the result is 0.
int ShowReaderPortrait(const QString& certId, QLabel* picture, const QPixmap& defaultPicture);

// The path of a file under the configuration directory, given relative to
// it ("Lt/BarReadRule.ini"); the folders' letter case does not matter.
QString CfgFilePath(const QString& relative);

// The lines of a text file of the configuration directory (GBK; lines ended
// by CR LF, LF or CR; no empty last line for the final line break).
QStringList ReadTextLines(const QByteArray& bytes);

void ResetCaptions();
