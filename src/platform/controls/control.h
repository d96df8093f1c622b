#pragma once
// What the program's window code knows about any control: its type name, its
// name, its index in a control array, and the window's collection of controls.
//
// Type name: the name the program compares (without case) to recognise a
// control, e.g. when it applies fonts or saves and restores a window's state:
// "TextBox", "CheckBox", "OptionButton", "ComboBox", "ListBox", "ListView",
// "MSFlexGrid", "MSHFlexGrid", "StatusBar", "QvDbGrid", "UtilQv", ...
// Every control class of this library sets its own in its constructor. A
// control made elsewhere (a user control of another folder) declares its own
// with setTypeName(this, "QvDbGrid"). Stock Qt widgets without a declared
// name get one by class: QLabel "Label", QPushButton "CommandButton",
// QGroupBox "Frame", QTabWidget "SSTab", QProgressBar "ProgressBar",
// QStatusBar "StatusBar", QToolBar "Toolbar". Any other object has "".
//
// Name: the object name. Array members share the array's name and carry
// their index (controlIndex); a control outside any array has index -1.
#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace ctl {

QString typeName(const QObject* o);
void setTypeName(QObject* o, const QString& name);

QString controlName(const QObject* o);
int controlIndex(const QObject* o);
void setControlIndex(QObject* o, int index);
bool isArrayMember(const QObject* o);

// The control's own Visible setting, whether or not its window is shown:
// false only after the control itself was hidden.
bool visibleSetting(const QWidget* w);

// Containers hold controls of the window: frames, tab controls and picture
// boxes (by type name) and any widget marked with setContainer. A control
// that is no container (a grid, a user control) hides its inner widgets.
bool isContainer(const QObject* o);
void setContainer(QObject* o, bool container = true);

// The window's collection of controls, in the order the program walks it:
// depth first in creation order, controls inside containers included, the
// inner widgets of controls left out. Widgets without a type name are not
// listed but are looked into (layout helpers, tab pages).
QList<QWidget*> controls(const QWidget* window);

// The first control of the window with this name (and index), case ignored;
// nullptr when there is none.
QWidget* findControl(const QWidget* window, const QString& name, int index = -1);

} // namespace ctl
