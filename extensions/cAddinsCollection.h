#pragma once
// cAddinsCollection: every add-in of the program folder's "addins", loaded
// once at main-window load and kept until its unload; the way in to their
// extensions and commands.
//
// Command strings: "[" type "(" name { "," argument } ")" "]", taken apart by
// positions with nothing trimmed, quoted or escaped. Type "Interface" calls
// the method name of the component of the given class (in the first add-in
// that has one); type "Program" starts the program name. Each argument is a
// macro (compared as a whole, letter case ignored) or arrives empty:
//   %A001% program folder ending in "/"      %B001% the database object
//   %B002% database service  %B003% database user  %B004% database password
//   %C001% worker number     %C002% worker's stored password
//   %D001% client version "5.6.1033"  %D003% library name (parameter 1)
//   %D004% required client version (parameter 99)  %D007% agreement text (16)
//   %E001% "QUORIN 3.5"      %E002% the program file's name without extension
//   %OBJECT%name (these capitals) the main window's control of that name
// Object values (%B001%, %OBJECT%) are pointer-sized: %OBJECT% arrives as a
// QObject*, %B001% as the address of the program's database object.
//
// The two secrets never go on a command line, where every local user can
// read them: a "Program" command gets "" in their place and finds them in
// its environment as QUORIN_DB_PASSWORD (%B004%) and QUORIN_WORKER_PASSWORD
// (%C002%). Components inside the program get them as arguments.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include "cAddin.h"

// Environment names of the secrets a "Program" command receives.
inline const QString kAddinEnvDbPassword = QStringLiteral("QUORIN_DB_PASSWORD");
inline const QString kAddinEnvWorkerPassword = QStringLiteral("QUORIN_WORKER_PASSWORD");

// A command string taken apart: false when it is not of the form.
bool ParseExtenShortcut(const QString& sShortcut, QString& type, QString& name, QStringList& arguments);

class cAddinsCollection {
public:
    QString Path;
    QString ConfigFile;
    void SetMainForm(QWidget* form) { m_mainForm = form; }
    QWidget* MainForm() const { return m_mainForm; }

    cCollection<cAddin>& Addins() { return m_addins; }

    void Clear() { m_addins.Clear(); }
    // Replaces the add-ins by those of strPath's sub-folders, in name order:
    // each with the descriptor ConfigFile (found whatever the case of its
    // name), read in full; the first add-in of an ID (letter case ignored)
    // wins, later ones and unreadable descriptors are left out.
    void LoadAddins(const QString& strPath);

    // Appends to cols every extension at or below Path, add-in order first.
    void GetExtensByPath(const QString& Path, cCollection<cExtension>& cols) const;

    // Runs one command string for the class sClass (see above); a string not
    // of the form, or of another type, does nothing.
    void ExcuteExtenShortcut(const QString& sClass, const QString& sShortcut);

    // The value of one argument piece; forProgram puts "" in place of the
    // secrets and adds them to *environment instead.
    QVariant MacroValue(const QString& piece, bool forProgram,
                        QList<QPair<QString, QString>>* environment = nullptr) const;

private:
    cCollection<cAddin> m_addins;
    QPointer<QWidget> m_mainForm;
};
