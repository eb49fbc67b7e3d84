#pragma once

#include <vector>

#include <QString>

#include "reflection.h"

class QObject;
class QWidget;

namespace stillmark::i18n
{

/// Dynamic property that marks an object created at run time (the items of the disc and
/// language menus): it and everything below it are no component of the window.
inline constexpr char kRuntimeProperty[] = "stillmarkRuntime";
/// Dynamic property that marks a widget standing in for an embedded web browser, which every
/// walk over a window skips.
inline constexpr char kWebBrowserProperty[] = "stillmarkWebBrowser";

/// Marks an object as created at run time (see kRuntimeProperty).
void markRuntime(QObject *object);

/// Presents a Qt window as a ReflectedObject with VCL-style published properties.
///
/// The window's class name is its C++ class name without namespace (`TFormAbout`), its name
/// its objectName (`FormAbout`). Its components are the named objects below it in creation
/// order, depth first: widgets, menus, actions, timers, dialogs it owns (but not what lies
/// inside those), skipping layouts, Qt's own helpers ("qt_..." names) and run-time objects.
/// Properties by Qt class:
/// - window: Caption (title), Font, Height, Hint (tool tip), Left, Name, Top, Width
/// - every other widget but menus: Font, Height, Hint, Left, Name, Top, Width, plus
///   QLabel, QAbstractButton, tab page: Caption; QToolButton with a default action: Action;
///   QGroupBox: Caption (title); QComboBox: ItemIndex, Items, Text; QLineEdit: Text, TextHint;
///   QSpinBox: MaxValue, MinValue, Value (integer); QDoubleSpinBox: the same, floating point;
///   QPlainTextEdit, QTextEdit: Lines; QListWidget: Items; QStatusBar: SimpleText
/// - QMenu and QAction (menu items): Caption (with "&" accelerator), Hint (status tip), Name;
///   QMenuBar: Name; QTimer: Interval (10 ms at least), Name; any other object: Name
/// - Font: Color (VCL colour 0x00BBGGRR), Height (-pixels), Name (family), Size (points at
///   96 pixels per inch), Style (other kind)
/// Texts cross with CR LF line breaks, as language files expect. Setting Name throws
/// InvalidArgument unless the name is an identifier that no other component of the window
/// holds. Wrappers hold guarded pointers: after the object is gone they read as empty and
/// set nothing. UI thread only.
ReflectedObjectPtr reflectWindow(QWidget *window);

/// The open windows: every named top-level widget except popups and run-time objects.
std::vector<ReflectedObjectPtr> openWindows();

/// Whether text can be a component name: a letter or "_" followed by letters, digits or "_".
bool isValidComponentName(const QString &text);

} // namespace stillmark::i18n
