#pragma once
// Windows-style INI files: "[section]" lines, "key=value" lines and ';'
// comments, Windows-1252 with CR LF. Sections and keys are found without
// regard to case; the first of two equal sections or keys wins, as the
// Windows reader does.
//
// A file another editor saved in another encoding is read in it and written
// back in it: a byte-order mark (UTF-8, UTF-16 little or big endian) tells
// the encoding and is not part of the first line; a file without one is
// Windows-1252, whatever its bytes (guessing UTF-8 from them could read the
// same file one way now and another way after a save).
//
// A section name, key or value that Windows-1252 cannot hold (a Windows
// user named "ŁUKASZ", a folder "Документы") is stored, in a Windows-1252
// file, as "{utf8}" followed by its UTF-8 bytes in base64 (URL alphabet,
// no padding): ASCII the file holds as it is, that reads back as the same
// text, so the section is found again. Every other name and value keeps its
// plain form; a plain one that happens to begin with "{utf8}" is stored
// encoded too, so that it reads back as itself.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vexalon2 {

// The editing rules, on the lines of one file.
namespace ini {

enum class Codificacion { Windows1252, Utf8ConMarca, Utf16LE, Utf16BE };

struct Contenido {
    QStringList lineas;
    Codificacion codificacion = Codificacion::Windows1252;
};

// The lines of a file's bytes, in the encoding the bytes show (above).
Contenido desdeBytes(const QByteArray& bytes);
// The bytes of the lines in the file's encoding, each line ending in CR LF,
// with the byte-order mark the file had.
QByteArray aBytes(const Contenido& contenido);

// The stored form of a name or value in a file of that encoding, and the
// text a stored form stands for.
QString guardado(const QString& texto, Codificacion codificacion);
QString leido(const QString& guardado);

// The value of a key: blanks around it removed, and one pair of matching
// surrounding quotes (" or ') removed. No value when the section or the key
// is missing.
std::optional<QString> lee(const QStringList& lineas, const QString& seccion, const QString& clave);
// The names of the sections, in file order, as lee() reads them.
QStringList secciones(const QStringList& lineas);
// Sets a key, touching only its own line: an existing key keeps its line
// and name spelling and gets the new value; a new key goes after the last
// non-blank line of its section; a new section goes at the end. Line breaks
// in the value become blanks (they would split the line).
void graba(QStringList& lineas, const QString& seccion, const QString& clave, const QString& valor,
           Codificacion codificacion = Codificacion::Windows1252);
} // namespace ini

// One key to write.
struct ValorIni {
    QString seccion;
    QString clave;
    QString valor;
};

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
    // The key's value, none when the file, the section or the key is
    // missing. A file that is there but cannot be read, or whose presence
    // cannot be told (a folder this user may not search), raises core::VbError
    // (75, 70 without permission) with a Spanish message: for a setting
    // whose default would quietly take the program somewhere else.
    std::optional<QString> LeeIniComprobado(const QString& archivo, const QString& seccion,
                                            const QString& clave) const;
    // The names of the file's sections, in file order, as LeeIni reads them;
    // none when the file is missing or cannot be read.
    QStringList Secciones(const QString& archivo) const;
    // A numeric default ("LeeIni(…, 0)"), given back as its text.
    QString LeeIni(const QString& archivo, const QString& seccion, const QString& clave, int porDefecto) const {
        return LeeIni(archivo, seccion, clave, QString::number(porDefecto));
    }
    // Writes one key, creating the folder, the file and the section when
    // missing; the rest of the file keeps its lines, their order and its
    // encoding. The whole read-change-write holds the file's lock, so keys
    // another copy of the program saves meanwhile stay. The file is replaced
    // only once the new content is on the disk: a failed write leaves it as
    // it was. Raises core::VbError on failure (52 bad name, 61 disk full,
    // 70 no permission, 75 cannot read or write) with a Spanish message.
    void GrabaIni(const QString& archivo, const QString& seccion, const QString& clave, const QString& valor) const;
    // Several keys in one write: all of them are saved, or none.
    void GrabaIni(const QString& archivo, const std::vector<ValorIni>& valores) const;
};

} // namespace vexalon2
