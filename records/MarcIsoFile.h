#pragma once
// A file of ISO 2709 records (an export of a catalogue, the demo records)
// opened for reading: the file is mapped into memory, or read into one buffer
// where it cannot be mapped, and its records are views into it. Nothing is
// copied per record, so a file of a hundred thousand records costs its own
// size once; the views live as long as the object.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QVector>

class MarcIsoFile {
public:
    MarcIsoFile() = default;
    MarcIsoFile(const MarcIsoFile&) = delete;
    MarcIsoFile& operator=(const MarcIsoFile&) = delete;

    // Opens and splits the file (BM_SplitIso2709Views); false when it cannot
    // be read, with nothing held.
    bool open(const QString& path);
    void close();

    // The whole file and its records, in file order.
    QByteArrayView bytes() const { return m_bytes; }
    const QVector<QByteArrayView>& records() const { return m_records; }

private:
    QFile m_file;
    QByteArray m_buffer;  // the file's bytes when it could not be mapped
    QByteArrayView m_bytes;
    QVector<QByteArrayView> m_records;
};
