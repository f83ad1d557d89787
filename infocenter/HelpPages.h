#pragma once
// The web pages of the product family that the help browser and the feedback
// window point to. Their addresses are settings of the installation, kept in
// CFG/Help.ini (section "Help": StartPage; section "Feedback": FormPage,
// ListPage), so a library can point them at its own mirror.
#include <QString>
#include <QUrl>

// The address stored under section/key of CFG/Help.ini ("" when missing).
QString HelpPageSetting(const QString& section, const QString& key);

// Opens a web address in the system's browser (never through a shell).
// Only http, https and mailto addresses go out: a link in a help page cannot
// make the system open a local file or start a program. False when refused
// or when the system could not open it.
bool OpenInSystemBrowser(const QUrl& address);
