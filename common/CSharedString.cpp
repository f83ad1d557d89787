#include "CSharedString.h"

#include <QtEndian>
#include <cstring>

#include "gbk.h"
#include "syserror.h"

CSharedString g_objSharedString;

namespace {

QString VbErrorText(qint32 number) {
    switch (number) {
        case 5: return QStringLiteral("无效的过程调用或参数");
        case 13: return QStringLiteral("类型不匹配");
        default: return QString();
    }
}

}  // namespace

void CSharedString::RaiseError(qint32 number) {
    m_err.clear();
    if (number <= 1000) {
        m_err.number = number;
        m_err.source = ProgramFileTitle() + QStringLiteral(".VBError");
        m_err.description = VbErrorText(number);
    } else {
        m_err.number = SharedErrNumber(number);
        m_err.source = ProgramFileTitle() + QStringLiteral(".SharedString");
    }
}

int CSharedString::Create(const QString& strName) {
    m_err.clear();
    Close();
    if (strName.isEmpty()) {
        m_err = RaiseApiError(kSysErrBadArguments);
        return -1;
    }
    bool existed = false;
    int code = m_mem.open(GbkFromString(strName), kMappingSize, &existed);
    if (code != 0) {
        m_err = RaiseApiError(code);
        return -1;
    }
    // A block nobody held starts as the empty text; one another process holds
    // keeps the text that process left in it.
    if (!existed) qToLittleEndian<qint32>(0, m_mem.data());
    return 0;
}

QString CSharedString::item() {
    m_err.clear();
    if (!m_mem.isMapped()) {
        RaiseError(13);
        return QString();
    }
    const uchar* view = m_mem.data();
    qint32 n = qFromLittleEndian<qint32>(view);
    // The length comes from another process and is not locked: a length that
    // cannot be right reads as much as the block holds, never past it.
    if (n <= 0) return QString();
    qsizetype bytes = qMin<qsizetype>(2 * static_cast<qsizetype>(n), kMappingSize - 4);
    const char* text = reinterpret_cast<const char*>(view + 4);
    const void* zero = std::memchr(text, 0, static_cast<size_t>(bytes));
    if (zero) bytes = static_cast<const char*>(zero) - text;
    return GbkToString(text, static_cast<int>(bytes));
}

int CSharedString::setItem(const QString& text) {
    m_err.clear();
    if (!m_mem.isMapped()) {
        RaiseError(13);
        return -1;
    }
    // Cutting a card code would hand the decoder a different code, so a text
    // that does not fit is refused whole.
    if (text.size() > kMaxLength) {
        RaiseError(5);
        return -1;
    }
    const qint32 n = static_cast<qint32>(text.size());
    QByteArray bytes = GbkFromString(text);  // never more than 2n bytes
    uchar* view = m_mem.data();
    qToLittleEndian<qint32>(n, view);
    std::memcpy(view + 4, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (bytes.size() < 2 * static_cast<qsizetype>(n)) view[4 + bytes.size()] = 0;
    return 0;
}

void CSharedString::Close() { m_mem.close(); }
