#pragma once
// cAddin: one add-in, read from the descriptor "addin.xml" in its folder
// under the program folder's "addins". A full read (at main-window load)
// also registers its components and creates their objects, and keeps its
// start-up commands, option command and extensions; a read without loading
// (the add-in manager's package check) keeps only the descriptor's own
// attributes.
//
// Descriptor: any root element name; element names match on their local
// name without regard to letter case; attributes of the root, Import,
// Process and Extension elements match exactly.
//   <addin id="" name="" version="" provider="" icon="" pic="" url="" description="">
//     <Requires/>                                       ignored
//     <Runtime><Import assembly="lib.so" class="Lib.Class"/></Runtime>
//     <Initialize><Process shortcut="[Interface(Start,%C001%)]" class="Lib.Class"/></Initialize>
//     <Option ShortCut="[...]" Class="Lib.Class"/>
//     <Extension path="%frmMain%\%MainMenu%\mnuTool"><MenuItem id="" label="" .../></Extension>
//   </addin>
// An "assembly" is a file inside the add-in's folder ("\" reads as "/");
// one that leads out of it (absolute, "..", a link) is never registered.
#include <QPixmap>
#include <QString>

#include <memory>

#include "cAssembly.h"
#include "cCollection.h"
#include "cExtension.h"

// Add-in states.
constexpr int ADDIN_PENDING = 0;  // installed during this run, loaded at the next start
constexpr int ADDIN_LOADED = 1;   // loaded at start
constexpr int ADDIN_REMOVE = 2;   // removed when the program ends

// One add-in command: the command string and the class that serves it.
class cAddinShortCut {
public:
    QString ShortCut;
    QString ClassName;
};

class cAddin {
public:
    QString ID;
    QString Name;
    QString Version;
    QString Provider;
    QPixmap DemoIcon;  // null when the file is missing or unreadable
    QPixmap DemoPic;
    QString UpgradeURL;
    QString Description;
    QString AddinFileName;  // full path of the descriptor
    QString AddinPath;      // its folder, without a trailing "/"
    int Status = ADDIN_PENDING;
    std::shared_ptr<cAddinShortCut> AddinOption;  // null without an Option element
    cCollection<cAddinShortCut> AddinInitProcess;

    cCollection<cAssembly>& Assemblys() { return m_assemblys; }
    cCollection<cExtension>& Extensions() { return m_extensions; }

    // Reads the descriptor strFileName (with bLoad: components, start-up
    // commands, option and extensions too). 0, or -1 when the file cannot be
    // read as XML or has no root element.
    int Initialize(const QString& strFileName, bool bLoad);
    // The component under sKey (its class name), nullptr when none.
    cAssembly* GetAssemblyByKey(const QString& sKey) const { return m_assemblys.Item(sKey); }

private:
    void importComponent(const QString& assembly, const QString& cls);

    cCollection<cAssembly> m_assemblys;
    cCollection<cExtension> m_extensions;
};

// The component file an Import names, when it lies inside the add-in's
// folder (links resolved); "" when it leads out of it or is absolute.
QString AddinComponentFile(const QString& addinFolder, const QString& assembly);
