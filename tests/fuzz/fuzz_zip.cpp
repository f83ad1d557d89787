// Fuzz target of package reading: any byte string, taken as a zip archive,
// must list without a crash or a read outside its bytes, and every stored
// name must decode, split and pass or fail the safety check; the same for
// the bytes taken as one stored name. The first bytes of every entry are
// read, as extraction would read them, and the whole archive goes through
// the checks that bound what it may unpack to (its number of entries, and
// its bytes under a bound of 1 MiB, so a small input that inflates far keeps
// a run short), and the check for two entries of one name.
// Built and run by scripts/fuzz-zip (clang, libFuzzer, AddressSanitizer).
#include <cstddef>
#include <cstdint>

#include <zip.h>

#include "ZipArchive.h"
#include "gbk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes as a name.
    const QString name = GbkToString(reinterpret_cast<const char*>(data), static_cast<int>(size < 512 ? size : 512));
    QString directory, fileName;
    ZipSplitName(name, directory, fileName);
    (void)ZipNameIsSafe(name);

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) return 0;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        zip_error_fini(&error);
        return 0;
    }
    const QList<UnzipEntry> entries = ZipListEntries(archive);
    for (const UnzipEntry& e : entries) (void)e.FileName.size();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && i < 64; ++i) {
        const QString stored = ZipStoredName(archive, static_cast<zip_uint64_t>(i));
        ZipSplitName(stored, directory, fileName);
        (void)ZipNameIsSafe(stored);
        (void)ZipEntryIsLink(archive, static_cast<zip_uint64_t>(i));
        if (zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) {
            char buffer[4096];
            (void)zip_fread(f, buffer, sizeof buffer);
            zip_fclose(f);
        }
    }
    (void)ZipDuplicateName(archive);
    (void)ZipCheckCount(archive);
    (void)ZipCheckCount(archive, 1);
    (void)ZipCheckSizes(archive, 1 << 20);
    zip_discard(archive);
    zip_error_fini(&error);
    return 0;
}
