#include "platform/companion/archivoini.h"

#include "platform/companion/carpetas.h"
#include "platform/core/vberror.h"
#include "platform/vb/codec.h"

#include <QDir>
#include <QFileInfo>

namespace vexalon2 {

namespace ini {

namespace {

enum class Tipo { Otra, Comentario, Seccion, Clave };

struct Linea {
    Tipo tipo = Tipo::Otra;
    QString nombre;   // section or key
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
        return {Tipo::Seccion, (cierre < 0 ? t.mid(1) : t.mid(1, cierre - 1)).trimmed(), {}};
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
        if (l.tipo == Tipo::Clave && igual(l.nombre, buscada))
            return sinComillas(l.valor);
    }
    return std::nullopt;
}

void graba(QStringList& lineas, const QString& seccion, const QString& clave, const QString& valor) {
    QString v = valor;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString nombreSeccion = seccion.trimmed();
    const QString nombreClave = clave.trimmed();

    const qsizetype inicio = buscaSeccion(lineas, nombreSeccion);
    if (inicio < 0) {
        if (!lineas.isEmpty() && !lineas.back().trimmed().isEmpty())
            lineas << QString();
        lineas << QLatin1Char('[') + nombreSeccion + QLatin1Char(']') << nombreClave + QLatin1Char('=') + v;
        return;
    }
    qsizetype ultima = inicio;   // last non-blank line of the section
    for (qsizetype i = inicio + 1; i < lineas.size(); ++i) {
        const Linea l = analiza(lineas[i]);
        if (l.tipo == Tipo::Seccion)
            break;
        if (l.tipo == Tipo::Clave && igual(l.nombre, nombreClave)) {
            lineas[i] = l.nombre + QLatin1Char('=') + v;
            return;
        }
        if (!lineas[i].trimmed().isEmpty())
            ultima = i;
    }
    lineas.insert(ultima + 1, nombreClave + QLatin1Char('=') + v);
}

} // namespace ini

namespace {

bool esNombreSolo(const QString& archivo) {
    return !archivo.contains(QLatin1Char('/')) && !archivo.contains(QLatin1Char('\\'));
}

} // namespace

QString ArchivoIni::Ruta(const QString& archivo) {
    const QString nombre = archivo.trimmed();
    if (!esNombreSolo(nombre))
        return nombre;
    const QString carpeta = carpetaConfiguracion();
    const QDir dir(carpeta);
    if (dir.exists()) {
        const QStringList presentes = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& p : presentes)
            if (p.compare(nombre, Qt::CaseInsensitive) == 0)
                return dir.filePath(p);
    }
    return carpeta + QLatin1Char('/') + nombre;
}

QString ArchivoIni::LeeIni(const QString& archivo, const QString& seccion, const QString& clave,
                           const QString& porDefecto) const {
    const QString ruta = Ruta(archivo);
    if (!QFileInfo(ruta).isFile())
        return porDefecto;
    try {
        return ini::lee(vb::readTextLines(ruta), seccion, clave).value_or(porDefecto);
    } catch (const core::VbError&) {
        return porDefecto;
    }
}

void ArchivoIni::GrabaIni(const QString& archivo, const QString& seccion, const QString& clave,
                          const QString& valor) const {
    const QString nombre = archivo.trimmed();
    const QString soloNombre = QFileInfo(nombre).fileName();
    if (soloNombre.isEmpty() || soloNombre == QLatin1String(".") || soloNombre == QLatin1String("..") ||
        seccion.trimmed().isEmpty() || clave.trimmed().isEmpty() || clave.contains(QLatin1Char('=')))
        throw core::VbError(core::err::BadFileName,
                            QStringLiteral("No se puede grabar la clave \"%1\" de la sección \"%2\" en \"%3\": "
                                           "el archivo, la sección y la clave deben tener nombre.")
                                .arg(clave, seccion, archivo),
                            QStringLiteral("ArchivoIni"));
    const QString ruta = Ruta(nombre);
    const QFileInfo info(ruta);
    if (!QDir().mkpath(info.absolutePath()))
        throw core::VbError(core::err::PathNotFound,
                            QStringLiteral("No se pudo crear la carpeta \"%1\".").arg(info.absolutePath()),
                            QStringLiteral("ArchivoIni"));
    QStringList lineas;
    if (info.exists())
        lineas = vb::readTextLines(ruta);
    ini::graba(lineas, seccion, clave, valor);
    vb::writeTextLines(ruta, lineas);
}

} // namespace vexalon2
