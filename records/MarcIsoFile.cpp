#include "MarcIsoFile.h"

#include "MarcRecord.h"

bool MarcIsoFile::open(const QString& path) {
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) return false;
    const qint64 size = m_file.size();
    uchar* mapped = size > 0 ? m_file.map(0, size) : nullptr;
    if (mapped) {
        m_bytes = QByteArrayView(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size));
    } else {
        // A pipe or a file system that cannot map: one read, still one buffer.
        m_buffer = m_file.readAll();
        if (m_file.error() != QFileDevice::NoError) {
            close();
            return false;
        }
        m_bytes = m_buffer;
    }
    m_records = BM_SplitIso2709Views(m_bytes);
    return true;
}

void MarcIsoFile::close() {
    m_records.clear();
    m_bytes = QByteArrayView();
    m_buffer.clear();
    if (m_file.isOpen()) m_file.close();  // unmaps as well
}
