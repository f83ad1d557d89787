// Fuzz target of the bibliographic record reader: any byte string, taken as a
// stored record text in both forms the database can deliver, must read
// without a crash or a read outside the text, and every field, walk, display
// item and display line of what was read must be computable.
// Built and run by scripts/fuzz-marc (clang, libFuzzer, AddressSanitizer).
#include <cstddef>
#include <cstdint>

#include "MarcRecord.h"
#include "basBMFunc.h"
#include "gbk.h"

namespace {

bool setUp() {
    // The display groups, title specs and display-line rules as shipped.
    const char* const cn[] = {"200", "200a", "701a,702a,711a,712a,200f", "205a", "010a", "225a,4611200a",
                              "210a", "606a", "210c", "210d", "215a", "690a"};
    g_intIdxParaMaxRow = 12;
    g_udtIdxParaDisplay.resize(13);
    for (int r = 0; r < 12; ++r)
        for (int f = 0; f < 4; ++f) g_udtIdxParaDisplay[r][f].marc_field = QString::fromLatin1(cn[r]);
    g_strTitleFieldCN = {"200a", "200e", "200h", "200i", "517a", ""};
    g_strTitleFieldUS = {"245a", "245b", ""};
    const char* const rules[] = {"010 a(b:d{}", "200 a=d:e.h,i/f;g{}", "210 a:c,d{}", "606 a-x-y-z-j{}",
                                 "690av-.", "205ab(.", "701a:e{}", "1", ""};
    int n = 0;
    for (const char* r : rules) g_udtMarcInfoRule[0][n++] = {QStringLiteral("L"), QString::fromLatin1(r)};
    g_intMarcInfoCount[0] = n;
    g_udtMarcInfoRule[1] = g_udtMarcInfoRule[0];
    g_intMarcInfoCount[1] = n;
    return true;
}

void exercise(MarcRecord& rec, const char* type) {
    rec.marc_type = QString::fromLatin1(type);
    const int fields = rec.dir_count < 300 ? rec.dir_count : 300;
    for (int i = -1; i <= fields + 1; ++i) (void)BM_FieldTextAt(rec, i);
    BM_ResetFieldCursor();
    for (int i = 0; i < fields; ++i) (void)BM_FieldText(BM_NextField(rec, rec.directory[i].tag));
    for (int item = -1; item <= 14; ++item) (void)BM_GetMarcItem(rec, item);
    for (const char* spec : {"001", "005x", "200a", "701a", "4611200a", "215", " 200a", "200"}) {
        BM_ResetFieldCursor();
        for (int k = 0; k < 50 && !BM_NextSubfield(rec, QString::fromLatin1(spec)).isEmpty(); ++k) {
        }
        BM_ResetFieldCursor();
        (void)BM_EmbeddedSubfield(rec, QString::fromLatin1(spec));
        (void)BM_AllOfSpecs(rec, QString::fromLatin1(spec) + QStringLiteral(",606a"));
    }
    BM_BuildMarcInfoLines(rec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    MarcRecord plain;
    QString problems;
    if (BM_ParseIso2709(bytes, plain, &problems)) exercise(plain, size % 2 ? "C" : "U");
    MarcRecord wide;
    if (BM_ParseIso2709Wide(GbkToString(bytes), wide, &problems)) exercise(wide, "C");
    return 0;
}
