#pragma once
// The command bar's colour styles, its icon-bar look and the choice of the
// style from the suite's configuration file "zt417mx.ini", the database name
// and the user (the procedures of the bar's style module).
#include "platform/controls/colors.h"

#include <QString>

namespace cmdbar {

// The three colours of a style (or of the icon-bar look).
struct ColoresEstilo {
    ctl::VbColor normalBack;
    ctl::VbColor activeBack;
    ctl::VbColor activeBar;
};

// Styles 1 to 5; any other number counts as 2.
qint16 NormalizeStyle(int n);
ColoresEstilo coloresDeEstilo(int style);
// The icon-bar look's colours.
ColoresEstilo coloresVSCode();
// Skin index 0..4 -> style 1..5, anything else -> 2.
qint16 SkinToStyle(int n);

// The configuration file's name as the bar reads it.
inline constexpr const char* ArchivoConfiguracion = "zt417mx.ini";

// Path helpers.
// Trimmed, with a final "\" unless it already ends in "/" or "\"; blank -> "".
QString AddPathSeparator(const QString& path);
// The file's full name: a bare name is the suite's configuration file in the
// configuration folder (found without regard to case); a name with a folder is
// used as given. "" for a blank name.
QString IniFilePath(const QString& file);
// The key's value (at most 1023 characters), or the default when the file,
// the section or the key is missing or the value is empty.
QString ReadIniValue(const QString& file, const QString& section, const QString& key, const QString& def);

// Names the style and the font are chosen by.
// "USERNAME" trimmed, "DEFAULT" when empty.
QString BarUserName();
// "@dbname=" of the command line, else "TQL_DBNAME", "GDBNAME", "DBNAME",
// else "DEFAULT".
QString BarDbName();
// The value that follows "<key>=" in the program's command line, up to ";".
QString CommandLineValue(const QString& key);
// The command line that CommandLineValue reads: the program's arguments
// joined by blanks unless one was set (a parameter string that came by the
// standard input or the environment, or a test's).
QString lineaComandos();
void setLineaComandos(const QString& linea);   // a null text puts the program's back

// The "Styles" value 0..99 of a section, or -1.
int SectionStyleValue(const QString& file, const QString& section);
// The first section whose name ends in "STYLES", or "".
QString FirstStylesSection(const QString& file);
// The section that holds the style for a user and a database, or "".
QString FindStylesSection(const QString& file, const QString& user, const QString& db);
// The colour style 1..5 for a user and a database.
qint16 ThemeFromIni(const QString& user, const QString& db);

// Styles from a given file (nothing in the program calls them).
qint16 ThemeFileStyle(const QString& file);
qint16 StylesFileStyle(const QString& file);

// The caption font named for the present user and database, "Segoe UI" by default.
QString FuenteTitulos();

} // namespace cmdbar
