#pragma once
// Qt's own texts (the file and print dialogs' buttons, labels and
// questions) in Chinese, so that the dialogs Qt draws speak as the rest of
// the client does.

// Loads qtbase_zh_CN from Qt's translations; once, at start-up. False when
// the translation files are not installed (the dialogs then stay English).
bool LoadQtTranslations();
