#pragma once
// The add-in component format: what an add-in author builds against.
//
// A component is a Qt plugin (a shared library) in the add-in's folder. Its
// root object implements IAddinComponent and hands out, for a class name,
// the one object of that class for the program's run; the program then calls
// the object's methods by name with up to five arguments (AddinInvoke).
//
// Metadata. The plugin declares, in the JSON file of its Q_PLUGIN_METADATA,
// its library and its classes, each with a version and a GUID:
//
//   {
//     "Library": "BookTools",                               library name
//     "Guid": "{0E5B4F4C-6B39-4D6B-9E0C-2A1A7C0D1F01}",       library GUID
//     "Version": "1.0",                                       major.minor
//     "Description": "Book tools for the hold desk",          shown and compared
//     "Classes": [
//       { "Name": "Connect", "Guid": "{...}", "Version": "1.10" }
//     ]
//   }
//
// The program reads this metadata from the file WITHOUT loading it: a file
// that is no plugin of this interface, or whose metadata is incomplete, is
// refused before any of its code runs. Registration then records each class
// in the program's key store under its program name Library.Class (so
// "BookTools.Connect"), and the add-in's descriptor names the class that way.
//
// A minimal component:
//
//   #include "AddinComponent.h"
//
//   class Connect : public QObject {
//       Q_OBJECT
//   public:
//       // Every method the program may call is Q_INVOKABLE, returns QVariant
//       // (or nothing) and takes QVariant arguments: by value or const
//       // reference to read them, by QVariant& to hand a value back.
//       Q_INVOKABLE QVariant OnConnection(QVariant host, QVariant& answer);
//   };
//
//   class BookTools : public QObject, public IAddinComponent {
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID QUORIN_ADDIN_COMPONENT_IID FILE "booktools.json")
//       Q_INTERFACES(IAddinComponent)
//   public:
//       QObject* GetObject(const QString& className) override {
//           if (className == "Connect") {
//               if (!m_connect) m_connect = new Connect;   // one object per run
//               return m_connect;
//           }
//           return nullptr;
//       }
//   private:
//       Connect* m_connect = nullptr;
//   };
//
// Build it as a MODULE library against Qt (Core is enough) with this header
// on the include path; the file goes in the add-in's folder and its
// descriptor imports it. Keep the library's load free of side effects (no
// work in global constructors): the program may read the metadata of files
// it then decides not to use.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#define QUORIN_ADDIN_COMPONENT_IID "org.quorin.holds.AddinComponent/1.0"

class IAddinComponent {
public:
    virtual ~IAddinComponent() = default;
    // The one object of className for this run (made on the first request,
    // the same object afterwards), or nullptr for a class the component does
    // not have. The component keeps ownership.
    virtual QObject* GetObject(const QString& className) = 0;
};

Q_DECLARE_INTERFACE(IAddinComponent, QUORIN_ADDIN_COMPONENT_IID)

// The most arguments a method of a component may take.
constexpr int kAddinMaxArguments = 5;
