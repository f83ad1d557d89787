#pragma once
// mRegisterTypeLib: makes the classes of an add-in component creatable by
// their program names (Library.Class), or forgets them again, by writing or
// deleting their keys in the program's key store (cRegistry).
//
// A component file is checked from its plugin metadata alone (see
// AddinComponent.h): the file is never loaded here, so a file that is no
// component of ours is refused before any of its code can run.
//
// Keys of each class under HKEY_CLASSES_ROOT ({clsid} is the class's GUID
// with its braces, Lib.Class the library's and the class's names):
//   CLSID\{clsid}                                   Lib.Class
//   CLSID\{clsid}\Implemented Categories            ""
//   CLSID\{clsid}\Implemented Categories\{40FC6ED5-2438-11CF-A3DB-080036F12502}  ""
//   CLSID\{clsid}\InprocServer32                    the file's full path; ThreadingModel = "Apartment"
//   CLSID\{clsid}\ProgID                            Lib.Class
//   CLSID\{clsid}\Programmable                      ""
//   CLSID\{clsid}\TypeLib                           the library's GUID
//   CLSID\{clsid}\VERSION                           major "." minor, in decimal
//   Lib.Class                                       Lib.Class
//   Lib.Class\Clsid                                 {clsid}
// and for the library itself TypeLib\{libguid}\<major hex>.<minor hex> holding
// its description.
#include <QList>
#include <QString>

struct AddinClassInfo {
    QString Name;
    QString Guid;  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    int Major = 0;
    int Minor = 0;
};

struct AddinLibraryInfo {
    QString File;  // the component file's full path
    QString Name;
    QString Guid;
    QString Description;
    int Major = 0;
    int Minor = 0;
    QList<AddinClassInfo> Classes;
};

// Reads a component's library and classes from the file's plugin metadata
// without loading the file. False (with the reason in *why) for a missing
// file, a file that is no plugin, a plugin of another interface, and
// metadata that is missing a name, GUID or version or names a class twice.
bool ReadAddinLibraryInfo(const QString& file, AddinLibraryInfo& info, QString* why = nullptr);

// bRegister true: checks the file and writes the keys above (the same keys
// again for a file registered before); false: deletes them, class by class
// in the library's order (Lib.Class\Clsid, Lib.Class, then below
// CLSID\{clsid}: VERSION, TypeLib, Programmable, ProgID, the value
// ThreadingModel, InprocServer32, the category key, Implemented Categories,
// and the class key itself), then the library's own key. True when every step
// succeeded; False at the first failure (a file that fails the check, a key
// that cannot be written or is already missing), with the steps before it
// left done.
bool RegisterTypeLibrary(const QString& file, bool bRegister);

// 1 when the file's library is registered with its description, 0 when it
// is not, -1 when the file fails the check.
int IsTypeLibraryRegistered(const QString& file);
