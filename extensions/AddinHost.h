#pragma once
// The program's side of add-in components (see AddinComponent.h for the
// authors' side): making the object of a registered class and calling its
// methods by name.
#include <QString>
#include <QVariant>
#include <QVariantList>

class QObject;

// The one object of a registered class, by its program name Library.Class:
// the key store gives the class's GUID (Library.Class\Clsid) and the file
// (CLSID\{clsid}\InprocServer32); the file is checked again (it must still
// be a component declaring that class with that GUID) before it is loaded.
// nullptr with the reason in *why when any step fails.
QObject* AddinCreateObject(const QString& progId, QString* why = nullptr);

// Calls method (matched without regard to letter case) on object with args
// (at most five). A parameter declared QVariant& receives the caller's
// element of args, so the method can hand values back through it. *result
// gets what the method returns (an invalid QVariant for a void method).
// False when there is no such method taking that many QVariant arguments.
bool AddinInvoke(QObject* object, const QString& method, QVariantList& args, QVariant* result = nullptr);
