#pragma once
// cAssembly: one add-in component, named by its class name (Library.Class),
// whose one object the program obtains once and then drives by calling its
// methods by name; or, for a "Program" command, the program to start.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariantList>

class QObject;

class cAssembly {
public:
    ~cAssembly() { Release(); }

    QString AssemblyFile;  // full path of the component file
    QString ClassName;     // Library.Class, the component's key in its add-in
    QString ProgName;      // the program a "Program" command starts
    QString AssemblyType;  // kept for add-in authors; the program neither sets nor reads them
    QString RunPoint;
    // Values a "Program" command hands its program in the environment
    // instead of on the command line.
    QList<QPair<QString, QString>> Environment;

    // Obtains the object of ClassName. When there is none, strFile is
    // registered and the object asked for once more. True only when an object
    // is held; else the message "装载" + ClassName + "对象失败！" (title
    // "错误提示") is shown, the failure logged, and the answer is False.
    bool LoadAssemblyLibrary(const QString& strFile);
    // Removes the registration of AssemblyFile; its result.
    bool UnRegisteLibrary();
    // Drops the object when one is held (the component keeps it for the run).
    void Release();
    bool HasObject() const { return !m_object.isNull(); }
    QObject* Object() const { return m_object.data(); }

    // Calls ProcName with Argv[1..n] (Argv[0] is never passed) when an object
    // is held and n is 0 to 5; the method's answer and changes to the
    // arguments are discarded. A call that fails (no such method, wrong
    // arguments) is logged and handed to the common error report.
    void CallProcessByName(const QString& ProcName, const QVariantList& Argv);

    // Starts ProgName with the texts of Argv[1..n] joined by ", " after a
    // blank (ProgName alone for n 0), in the program folder, without a shell
    // and without waiting. A start that fails shows "外部调用执行失败！"
    // (title "错误提示") and is logged. 0 started, -1 not.
    int RunExecute(const QVariantList& Argv);
    // The command line RunExecute starts.
    QString CommandLine(const QVariantList& Argv) const;

private:
    QPointer<QObject> m_object;
};

// Writes a failed add-in step to the log; a log that cannot be written
// leaves no error pending (the step's own report must not show it).
void AddinLog(const QString& source, const QString& text);

// The text an argument value gives on a command line: "" for an empty
// value, a number's decimal text, an object's address in decimal.
QString AddinArgumentText(const QVariant& value);
