#pragma once
// One bibliographic record in ISO 2709 form, as the record reader hands it to
// every window: the summary columns of its `marc` row, the leader, the
// directory and the field data. Positions and lengths in the directory count
// bytes of the GBK form of the record, so the field data is kept as GBK bytes
// whatever form the database delivered the text in.
//
// This file holds the pure part of reading: taking a record text apart and
// finding a field's bytes. It has no database or file access, so the fuzz
// target and the loader use it as it is.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

// Structure characters of ISO 2709.
constexpr char kMarcSubfieldMark = 0x1F;  // before each subfield code
constexpr char kMarcFieldEnd = 0x1E;      // after each field and the directory
constexpr char kMarcRecordEnd = 0x1D;     // after the last field

struct MarcDirEntry {
    QString tag;     // 3 characters
    int start = 0;   // first byte of the field, counted from the data area's first byte (0)
    int length = 0;  // bytes of the field, its terminator included
};

struct MarcRecord {
    int status = 0;
    QString marc_rec_no;
    QString marc_type;      // 1: "C" CN, "U" US, "c"/"u" authority formats
    QString doc_type_code;  // 2
    QString lang_code;      // 3
    QString country_code;   // 2
    QString marc_use_flag;  // 1
    QString cata_oper;      // 4
    QString cata_date;      // 10
    QString leader;         // 24, its length rewritten to the record as read
    int dir_count = 0;
    // Entries 0..dir_count-1 in stored order, then one empty entry.
    QVector<MarcDirEntry> directory;
    // The data area (from the byte after the directory terminator to the end,
    // record terminator included) as GBK bytes.
    QByteArray field_data;
    // Wide databases deliver the text as Unicode that may hold characters GBK
    // lacks: then the data area is also kept as that text and fields are cut
    // out of it by byte positions (BM_MidByBytes), so no character is lost.
    QString field_text;
    // Not 0: positions count bytes of the two-byte (UTF-16) form of the wide
    // text. No routine sets it; kept for records built by other means.
    int wide_offsets = 0;
    QString create_oper;    // 4
    QString create_date;    // 10
    QString opac_flag;      // 1
    QString catalog_level;  // 1
    QString reserved_text;
    int reserved_number = 0;

    // Each field's text, decoded once when the record is taken apart: the
    // windows, hit lists and display lines ask for the same fields over and
    // over, and every decoding is a GBK conversion. BM_FieldTextAt takes an
    // entry only while the data area and that directory entry are still the
    // ones it was decoded from (the arrays are shared, not copied, so any
    // change to field_data or field_text gives them new storage), so a record
    // changed or built by other means reads as before, only slower.
    struct DecodedField {
        int start = 0;
        int length = 0;
        QString text;
    };
    struct DecodedFields {
        QByteArray data;  // the field_data the texts came from
        QString text;     // the field_text they came from
        QVector<DecodedField> fields;
    };
    DecodedFields decoded;
};

// A value for a fixed-width member: padded with blanks on the right, cut when
// longer.
QString BM_FixedText(const QString& value, int width);

// Takes a record text apart into leader, directory and field data (the record
// reader's steps after the text is read): appends the record terminator when
// it is missing, turns carriage returns and line feeds into blanks, reads the
// base address, the directory and the data area, and rewrites the leader's
// length to the record as read. The summary members are left as they are.
//
// Returns false when the leader gives no usable base address (none, or one
// below 19, which would make a negative number of entries): the caller then
// keeps only the record number. A record that is damaged in other ways
// (a directory or field running past the end, missing terminators, a wrong
// length in the leader) is still taken apart as far as it goes; each defect is
// described in *problems (empty for a sound record) so the caller can log it.
//
// The text is only read: a view into a larger buffer (a record of a file
// read by MarcIsoFile) is taken apart without being copied first.
bool BM_ParseIso2709(QByteArrayView gbkText, MarcRecord& rec, QString* problems = nullptr);
// The same for the Unicode text that wide databases deliver: positions still
// count GBK bytes.
bool BM_ParseIso2709Wide(const QString& text, MarcRecord& rec, QString* problems = nullptr);

// The part of a text that the given bytes of its GBK form encode: byteStart
// counts from 1; a negative byteLength means up to the end of the text.
QString BM_MidByBytes(const QString& text, int byteStart, int byteLength);

// The text of directory entry i without its terminator ("" for an entry
// outside the directory). A field that runs past the end of the data gives
// the part that is there.
QString BM_FieldTextAt(const MarcRecord& rec, int index);

// Builds the ISO 2709 form (GBK bytes) of a record from its fields, in the
// given order. leader supplies characters 6-12 and 18-24 (the status, type,
// level and entry map); the length and base address are computed. Each field
// is its tag and its data as text without the terminator (indicators and
// subfield marks included for data fields).
struct MarcField {
    QString tag;
    QString data;
};
QByteArray BM_BuildIso2709(const QString& leader, const QVector<MarcField>& fields);

// Splits a byte stream of ISO 2709 records at their record terminators; a
// last piece without a terminator is kept when it holds more than blanks and
// line ends. Line ends between records (as some exports write) are dropped.
// The records are views into the stream, which must outlive them: a file of
// a hundred thousand records is split without a copy of any record.
QVector<QByteArrayView> BM_SplitIso2709Views(QByteArrayView stream);
// The same records as copies of their own.
QVector<QByteArray> BM_SplitIso2709Stream(const QByteArray& stream);
