#pragma once
// Windows-style INI files: "[section]" lines, "key=value" lines and ';'
// comments, Windows-1252 with CR LF. Sections and keys are found without
// regard to case; the first of two equal sections or keys wins, as the
// Windows reader does.
#include <QString>
#include <QStringList>

#include <optional>

namespace vexalon2 {

// The editing rules, on the lines of one file.
namespace ini {
// The value of a key: blanks around it removed, and one pair of matching
// surrounding quotes (" or ') removed. No value when the section or the key
// is missing.
std::optional<QString> lee(const QStringList& lineas, const QString& seccion, const QString& clave);
// Sets a key, touching only its own line: an existing key keeps its line
// and name spelling and gets the new value; a new key goes after the last
// non-blank line of its section; a new section goes at the end. Line breaks
// in the value become blanks (they would split the line).
void graba(QStringList& lineas, const QString& seccion, const QString& clave, const QString& valor);
} // namespace ini

class ArchivoIni {
public:
    // Where a file is: a bare name ("ZT417mx.INI") is looked for in the
    // configuration folder without regard to case, and is placed there under
    // the name as given when no such file exists yet; a path with a folder is
    // used as given.
    static QString Ruta(const QString& archivo);

    // The key's value, or `porDefecto` when the file, the section or the key
    // is missing or the file cannot be read. A key present with an empty
    // value reads as "".
    QString LeeIni(const QString& archivo, const QString& seccion, const QString& clave,
                   const QString& porDefecto = {}) const;
    // A numeric default ("LeeIni(…, 0)"), given back as its text.
    QString LeeIni(const QString& archivo, const QString& seccion, const QString& clave, int porDefecto) const {
        return LeeIni(archivo, seccion, clave, QString::number(porDefecto));
    }
    // Writes one key, creating the folder, the file and the section when
    // missing; the rest of the file keeps its lines and their order. The file
    // is replaced only once the new content is fully written. Raises
    // core::VbError (52 bad name, 75 cannot write) on failure.
    void GrabaIni(const QString& archivo, const QString& seccion, const QString& clave, const QString& valor) const;
};

} // namespace vexalon2
