#pragma once
// The client speaks Chinese throughout, also where Qt draws and words things
// itself: the file and print dialogs' buttons, labels and questions, the
// calendar's month and weekday names, the file dialog's kinds and dates.

// Loads qtbase_zh_CN from Qt's translations; once, at start-up. False when
// the translation files are not installed (the dialogs then stay English).
bool LoadQtTranslations();

// The client's locale, in two steps round the making of the application
// object. The client's own texts and the data it writes never depend on the
// locale (dates and numbers are formatted explicitly); Qt's widgets do.
//
// Before the application object is made: Qt reads the system's locale
// from the environment once, as the application object is made, and its
// file dialog shows dates in that locale: the toolkit is told Chinese
// (China) whatever the environment says.
void PrepareClientLocale();
// After it, before any window is built (a widget takes the default locale
// when it is made): the environment is the user's own again for the C
// library; Chinese (China) is the default locale; Qt's own texts are in
// Chinese (LoadQtTranslations and the few texts that translation lacks);
// the file dialog's side panel shows its places whole, and its list of
// files its names, kinds and dates whole.
void UseClientLocale();
