#pragma once
// The look table: the only members of the program's windows and controls a
// theme reaches, by kind and by name (letter case ignored). A theme package
// is outside input; a name that is not in this table does nothing, so no
// theme can press, close, show, hide, enable or disable a window or control,
// or change a value the worker typed.
//
// | kind                          | properties                                   | methods            |
// |-------------------------------|----------------------------------------------|--------------------|
// | window (the form itself)      | BackColor ForeColor Caption Picture Font*    | Refresh Move ZOrder|
// | label (QLabel, images too)    | BackColor ForeColor Caption Picture Font*    | Refresh Move ZOrder|
// | button (QAbstractButton)      | BackColor ForeColor Caption Picture Font*    | Refresh Move ZOrder|
// | picture box (plain panel)     | BackColor ForeColor Picture Font*            | Refresh Move ZOrder|
// | frame (QGroupBox)             | BackColor ForeColor Caption Font*            | Refresh Move ZOrder|
// | status bar (QStatusBar)       | BackColor ForeColor Font*                    | Refresh Move ZOrder|
// Font*: FontName, FontSize, FontBold, FontItalic, FontUnderline.
// Colours are the BGR numbers of the designs (&HBBGGRR). A window's Picture
// is its background (tiled); a main window with an MDI area takes BackColor
// and Picture on the area, as the work area is what the worker sees.
// Move takes Left[, Top[, Width]] in twips; ZOrder takes 0 (front, the
// default) or 1 (back). No property of the table takes index arguments.
//
// Texts reach a member as the United States locale reads them: numbers with
// a period, "True"/"False", "&H" hexadecimal.
#include <QString>
#include <QVariant>
#include <QVariantList>

class QWidget;

enum class LookKind { None, Window, Label, Button, PictureBox, Frame, StatusBar };

// The kind of target (isWindow: the window itself, not one of its controls).
LookKind ThemeLookKind(QWidget* target, bool isWindow);

// Sets a look property: indexes are the index arguments before the value.
// False when the member is not in the table or cannot take the value.
bool SetThemeProperty(QWidget* target, bool isWindow, const QString& name, const QVariantList& indexes,
                      const QVariant& value);
// Calls a look method with its arguments; False as above.
bool CallThemeMethod(QWidget* target, bool isWindow, const QString& name, const QVariantList& args);

// Conversions as a late-bound call makes them under locale 1033.
bool ThemeToLong(const QVariant& v, qint64& out);
bool ThemeToDouble(const QVariant& v, double& out);
bool ThemeToBool(const QVariant& v, bool& out);
QString ThemeToString(const QVariant& v);
