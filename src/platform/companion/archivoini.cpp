#include "platform/companion/archivoini.h"

#include "platform/companion/carpetas.h"
#include "platform/core/vberror.h"
#include "platform/vb/codec.h"
#include "platform/vb/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace vexalon2 {

namespace ini {

namespace {

const QString kMarca = QStringLiteral("{utf8}");
const QByteArray kBomUtf8 = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray kBomUtf16LE = QByteArrayLiteral("\xFF\xFE");
const QByteArray kBomUtf16BE = QByteArrayLiteral("\xFE\xFF");

constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QString decodifica(QByteArrayView bytes, QStringConverter::Encoding e) {
    QStringDecoder d(e);
    return d.decode(bytes);
}

} // namespace

Contenido desdeBytes(const QByteArray& bytes) {
    Contenido c;
    QString texto;
    if (bytes.startsWith(kBomUtf8)) {
        c.codificacion = Codificacion::Utf8ConMarca;
        texto = decodifica(QByteArrayView(bytes).sliced(3), QStringConverter::Utf8);
    } else if (bytes.startsWith(kBomUtf16LE)) {
        c.codificacion = Codificacion::Utf16LE;
        texto = decodifica(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16LE);
    } else if (bytes.startsWith(kBomUtf16BE)) {
        c.codificacion = Codificacion::Utf16BE;
        texto = decodifica(QByteArrayView(bytes).sliced(2), QStringConverter::Utf16BE);
    } else {
        texto = vb::fromCp1252(bytes);
    }
    c.lineas = vb::splitLines(texto);
    return c;
}

QByteArray aBytes(const Contenido& contenido) {
    const QString texto = vb::joinLines(contenido.lineas);
    switch (contenido.codificacion) {
    case Codificacion::Windows1252: return vb::toCp1252(texto);
    case Codificacion::Utf8ConMarca: return kBomUtf8 + texto.toUtf8();
    case Codificacion::Utf16LE: return kBomUtf16LE + QStringEncoder(QStringConverter::Utf16LE).encode(texto);
    case Codificacion::Utf16BE: return kBomUtf16BE + QStringEncoder(QStringConverter::Utf16BE).encode(texto);
    }
    return {};
}

QString guardado(const QString& texto, Codificacion codificacion) {
    const bool cabe = codificacion != Codificacion::Windows1252 || vb::fitsCp1252(texto);
    if (cabe && !texto.startsWith(kMarca, Qt::CaseInsensitive))
        return texto;
    return kMarca + QString::fromLatin1(texto.toUtf8().toBase64(kBase64));
}

QString leido(const QString& guardado) {
    if (!guardado.startsWith(kMarca, Qt::CaseInsensitive))
        return guardado;
    const QByteArray codigo = guardado.mid(kMarca.size()).toLatin1();
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(codigo, kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return guardado;   // not one of ours: the text as it stands
    QStringDecoder d(QStringConverter::Utf8);
    const QString texto = d.decode(*bytes);
    return d.hasError() ? guardado : texto;
}

namespace {

enum class Tipo { Otra, Comentario, Seccion, Clave };

struct Linea {
    Tipo tipo = Tipo::Otra;
    QString nombre;   // section (as it reads) or key (as stored)
    QString valor;    // key's raw value, trimmed
};

Linea analiza(const QString& linea) {
    const QString t = linea.trimmed();
    if (t.isEmpty())
        return {};
    if (t.startsWith(QLatin1Char(';')))
        return {Tipo::Comentario, {}, {}};
    if (t.startsWith(QLatin1Char('['))) {
        const int cierre = t.indexOf(QLatin1Char(']'));
        return {Tipo::Seccion, leido((cierre < 0 ? t.mid(1) : t.mid(1, cierre - 1)).trimmed()), {}};
    }
    const int igual = t.indexOf(QLatin1Char('='));
    if (igual <= 0)
        return {};
    return {Tipo::Clave, t.left(igual).trimmed(), t.mid(igual + 1).trimmed()};
}

bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString sinComillas(const QString& v) {
    if (v.size() >= 2) {
        const QChar a = v.front();
        if ((a == QLatin1Char('"') || a == QLatin1Char('\'')) && v.back() == a)
            return v.mid(1, v.size() - 2);
    }
    return v;
}

// Index of the first line of the section, or -1.
qsizetype buscaSeccion(const QStringList& lineas, const QString& seccion) {
    const QString buscada = seccion.trimmed();
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const Linea l = analiza(lineas[i]);
        if (l.tipo == Tipo::Seccion && igual(l.nombre, buscada))
            return i;
    }
    return -1;
}

} // namespace

std::optional<QString> lee(const QStringList& lineas, const QString& seccion, const QString& clave) {
    const qsizetype inicio = buscaSeccion(lineas, seccion);
    if (inicio < 0)
        return std::nullopt;
    const QString buscada = clave.trimmed();
    for (qsizetype i = inicio + 1; i < lineas.size(); ++i) {
        const Linea l = analiza(lineas[i]);
        if (l.tipo == Tipo::Seccion)
            break;
        if (l.tipo == Tipo::Clave && igual(leido(l.nombre), buscada))
            return leido(sinComillas(l.valor));
    }
    return std::nullopt;
}

QStringList secciones(const QStringList& lineas) {
    QStringList nombres;
    for (const QString& linea : lineas)
        if (const Linea l = analiza(linea); l.tipo == Tipo::Seccion)
            nombres << l.nombre;
    return nombres;
}

void graba(QStringList& lineas, const QString& seccion, const QString& clave, const QString& valor,
           Codificacion codificacion) {
    QString texto = valor;
    texto.replace(QLatin1String("\r\n"), QLatin1String(" "));
    texto.replace(QLatin1Char('\r'), QLatin1Char(' '));
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString v = guardado(texto, codificacion);
    const QString nombreSeccion = seccion.trimmed();
    const QString nombreClave = clave.trimmed();

    const qsizetype inicio = buscaSeccion(lineas, nombreSeccion);
    if (inicio < 0) {
        if (!lineas.isEmpty() && !lineas.back().trimmed().isEmpty())
            lineas << QString();
        lineas << QLatin1Char('[') + guardado(nombreSeccion, codificacion) + QLatin1Char(']')
               << guardado(nombreClave, codificacion) + QLatin1Char('=') + v;
        return;
    }
    qsizetype ultima = inicio;   // last non-blank line of the section
    for (qsizetype i = inicio + 1; i < lineas.size(); ++i) {
        const Linea l = analiza(lineas[i]);
        if (l.tipo == Tipo::Seccion)
            break;
        if (l.tipo == Tipo::Clave && igual(leido(l.nombre), nombreClave)) {
            lineas[i] = l.nombre + QLatin1Char('=') + v;
            return;
        }
        if (!lineas[i].trimmed().isEmpty())
            ultima = i;
    }
    lineas.insert(ultima + 1, guardado(nombreClave, codificacion) + QLatin1Char('=') + v);
}

} // namespace ini

namespace {

bool esNombreSolo(const QString& archivo) {
    return !archivo.contains(QLatin1Char('/')) && !archivo.contains(QLatin1Char('\\'));
}

// Where a bare name is, and whether its folder is there but may not be
// listed: a file of the name in another case may then be there unseen.
struct Lugar {
    QString ruta;
    bool carpetaSinListar = false;
};

Lugar ubica(const QString& archivo) {
    const QString nombre = archivo.trimmed();
    if (!esNombreSolo(nombre))
        return {nombre};
    const QString carpeta = carpetaConfiguracion();
    const QString comoSeDio = carpeta + QLatin1Char('/') + nombre;
    const QFileInfo infoCarpeta(carpeta);
    if (!infoCarpeta.isDir())
        return {comoSeDio};
    if (!infoCarpeta.isReadable())
        return {comoSeDio, true};
    const QDir dir(carpeta);
    const QStringList presentes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& p : presentes)
        if (p.compare(nombre, Qt::CaseInsensitive) == 0)
            return {dir.filePath(p)};
    return {comoSeDio};
}

[[noreturn]] void noSeLee(const QString& ruta, long numero, const QString& motivo) {
    throw core::VbError(numero,
                        QStringLiteral("No se pudo leer el archivo de configuración «%1»: %2.")
                            .arg(QDir::toNativeSeparators(ruta), motivo),
                        QStringLiteral("ArchivoIni"));
}

#ifdef Q_OS_UNIX
QString motivoDeLectura(int e) {
    switch (e) {
    case EACCES:
    case EPERM: return QStringLiteral("no hay permiso para leerlo");
    case ELOOP: return QStringLiteral("los enlaces simbólicos del camino forman un ciclo");
    case EIO: return QStringLiteral("error de lectura en el disco");
    case ENAMETOOLONG: return QStringLiteral("el nombre es demasiado largo");
    default: return QStringLiteral("error del sistema %1 (%2)").arg(e).arg(QString::fromLocal8Bit(std::strerror(e)));
    }
}
#endif

// The file's content; none when it is not there. A file that is there and
// cannot be read, or whose presence cannot be told, raises: only a name the
// system says is not there (or a path through a plain file) is missing.
std::optional<ini::Contenido> leeArchivo(const Lugar& lugar) {
    const QString& ruta = lugar.ruta;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(QFile::encodeName(ruta).constData(), &st) != 0) {
        const int e = errno;
        if (e != ENOENT && e != ENOTDIR)
            noSeLee(ruta, e == EACCES || e == EPERM ? 70 : 75, motivoDeLectura(e));
#else
    if (const QFileInfo i(ruta); !i.exists() && !i.isSymLink()) {
#endif
        if (lugar.carpetaSinListar)
            noSeLee(ruta, 70, QStringLiteral("no hay permiso para ver la carpeta"));
        return std::nullopt;
    }
    const QFileInfo info(ruta);
    QFile f(ruta);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        noSeLee(ruta, f.error() == QFileDevice::PermissionsError ? 70 : 75,
                info.isDir() ? QStringLiteral("es una carpeta") : f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        noSeLee(ruta, 75, f.errorString());
    return ini::desdeBytes(bytes);
}

} // namespace

QString ArchivoIni::Ruta(const QString& archivo) {
    return ubica(archivo).ruta;
}

std::optional<QString> ArchivoIni::LeeIniComprobado(const QString& archivo, const QString& seccion,
                                                    const QString& clave) const {
    const std::optional<ini::Contenido> c = leeArchivo(ubica(archivo));
    return c ? ini::lee(c->lineas, seccion, clave) : std::nullopt;
}

QString ArchivoIni::LeeIni(const QString& archivo, const QString& seccion, const QString& clave,
                           const QString& porDefecto) const {
    try {
        return LeeIniComprobado(archivo, seccion, clave).value_or(porDefecto);
    } catch (const core::VbError&) {
        return porDefecto;
    }
}

QStringList ArchivoIni::Secciones(const QString& archivo) const {
    try {
        const std::optional<ini::Contenido> c = leeArchivo(ubica(archivo));
        return c ? ini::secciones(c->lineas) : QStringList();
    } catch (const core::VbError&) {
        return {};
    }
}

void ArchivoIni::GrabaIni(const QString& archivo, const QString& seccion, const QString& clave,
                          const QString& valor) const {
    GrabaIni(archivo, {ValorIni{seccion, clave, valor}});
}

void ArchivoIni::GrabaIni(const QString& archivo, const std::vector<ValorIni>& valores) const {
    const QString nombre = archivo.trimmed();
    const QString soloNombre = QFileInfo(nombre).fileName();
    for (const ValorIni& v : valores)
        if (soloNombre.isEmpty() || soloNombre == QLatin1String(".") || soloNombre == QLatin1String("..") ||
            v.seccion.trimmed().isEmpty() || v.clave.trimmed().isEmpty() || v.clave.contains(QLatin1Char('=')))
            throw core::VbError(core::err::BadFileName,
                                QStringLiteral("No se puede grabar la clave \"%1\" de la sección \"%2\" en \"%3\": "
                                               "el archivo, la sección y la clave deben tener nombre.")
                                    .arg(v.clave, v.seccion, archivo),
                                QStringLiteral("ArchivoIni"));
    const Lugar lugar = ubica(nombre);
    const QString& ruta = lugar.ruta;
    const QFileInfo info(ruta);
    if (!QDir().mkpath(info.absolutePath()))
        throw core::VbError(core::err::PathNotFound,
                            QStringLiteral("No se pudo crear la carpeta \"%1\".").arg(info.absolutePath()),
                            QStringLiteral("ArchivoIni"));
    // Read, change and write as one step against other copies of the
    // program saving into the same file.
    const vb::FileUpdateLock bloqueo(ruta);
    bloqueo.result().raiseIfFailed(QStringLiteral("ArchivoIni"));
    ini::Contenido contenido = leeArchivo(lugar).value_or(ini::Contenido{});
    for (const ValorIni& v : valores)
        ini::graba(contenido.lineas, v.seccion, v.clave, v.valor, contenido.codificacion);
    vb::writeFile(ruta, ini::aBytes(contenido)).raiseIfFailed(QStringLiteral("ArchivoIni"));
}

} // namespace vexalon2
