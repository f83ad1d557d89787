#pragma once
// CSharedString: a text that several processes of one machine share through
// a named block of shared memory; one process writes it, another polls it.
// The client uses it to exchange virtual-card codes with an outside card
// decoder under the name "DiriVeroZivu".
//
// The block is 65535 bytes: at offset 0 the number of characters n (32-bit
// signed, little-endian), from offset 4 the text's GBK bytes, followed by a
// zero byte when they take fewer than 2n bytes. The outside decoder reads
// this layout, so it must not change.
//
// Failures come back as a status (or an empty text) with lastError() holding
// the run-time error that the caller's error handling reads.
#include <QString>

#include "MessageCom.h"
#include "sharedmem.h"

class CSharedString {
public:
    static constexpr qsizetype kMappingSize = 0xFFFF;
    // The most characters that fit: (65535 - 4) / 2.
    static constexpr int kMaxLength = static_cast<int>((kMappingSize - 4) / 2);

    CSharedString() = default;
    CSharedString(const CSharedString&) = delete;
    CSharedString& operator=(const CSharedString&) = delete;

    // Opens the named block, creating it (empty text) when no process holds
    // it yet; a block another process holds keeps its text. Returns 0, or -1
    // with lastError() set (empty name: object-error base + 160).
    int Create(const QString& strName);
    // The shared text; "" with lastError() set (run-time error 13) before
    // Create.
    QString item();
    // Replaces the shared text. Returns 0; -1 with lastError() set before
    // Create (13) or for a text longer than kMaxLength characters (5), which
    // is refused and leaves the shared text as it was.
    int setItem(const QString& text);

    // What the object's end does: unmap the view and let the block go.
    void Close();

    bool isCreated() const { return m_mem.isMapped(); }
    const RaisedError& lastError() const { return m_err; }

private:
    // Numbers up to 1000 are the language's own errors; larger ones are the
    // class's and go out on the object-error base.
    void RaiseError(qint32 number);

    PlatformSharedMemory m_mem;
    RaisedError m_err;
};

// The one shared instance through which the main window, the request desk and
// the reader window exchange the card decoder's texts.
extern CSharedString g_objSharedString;
