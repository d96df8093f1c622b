/*
 * Keeps a text list of database connections: reads it, looks a connection up by display name and
 * appends new ones. buscaBase goes through leeBases, so a lookup sees the same trimmed fields as a
 * full listing. AgregaBaseRegistrada checks the record before it touches the file, then looks at
 * how the file ends so that the new record starts on its own line.
 */
#include "app/bases.h"

#include "app/archivos.h"
#include "platform/companion/carpetas.h"
#include "platform/companion/globales.h"
#include "platform/core/vberror.h"
#include "platform/vb/codec.h"
#include "platform/vb/filewriter.h"

#include <QFile>

namespace app {

namespace {
constexpr long kErrorAcceso = 75;
constexpr int kCampos = 5;
} // namespace

QString rutaBases() { return rutaEnCarpeta(vexalon2::carpetaDatos(), QStringLiteral("BASES.TXT")); }

QString nombreVisible(const QString& servidor, const QString& base) {
    // "srv1:1433" with "emp" gives "SRV1 / EMP", so two ports on one server share a display name.
    QString srv = servidor.toUpper().trimmed();
    if (const qsizetype dosPuntos = srv.indexOf(QLatin1Char(':')); dosPuntos >= 0)
        srv = srv.left(dosPuntos);
    return srv + QStringLiteral(" / ") + base.toUpper().trimmed();
}

std::vector<BaseRegistrada> leeBases(const QString& ruta) {
    std::vector<BaseRegistrada> out;
    for (const QString& linea : vb::readTextLines(ruta)) {
        if (linea.trimmed().isEmpty())
            continue;
        QStringList f = linea.split(QLatin1Char(','));
        // Short lines are filled with empty fields so that f[0] to f[4] always exist; fields after
        // the fifth are ignored.
        while (f.size() < kCampos)
            f << QString();
        out.push_back({f[0].trimmed(), f[1].trimmed(), f[2].trimmed(), f[3].trimmed(), f[4].trimmed()});
    }
    return out;
}

std::optional<BaseRegistrada> buscaBase(const QString& ruta, const QString& nombre) {
    // A missing file is an ordinary "not found" here, tested first because leeBases raises when it
    // cannot read.
    if (!ExisteArchivoSinComillas(ruta))
        return std::nullopt;
    const QString buscado = nombre.trimmed();
    for (const BaseRegistrada& b : leeBases(ruta))
        if (b.nombre == buscado)
            return b;
    return std::nullopt;
}

void AgregaBaseRegistrada(const QString& nombre, const QString& base, const QString& usuario, const QString& clave,
                          const QString& servidor, const QString& ruta) {
    // The password is enciphered before the comma check, so the check covers the text that would
    // be stored.
    const QStringList campos = {nombre.trimmed(), base.trimmed(), usuario.trimmed(),
                                vexalon2::gUtiles().Encripta(clave).trimmed(), servidor.trimmed()};
    for (const QString& c : campos)
        if (c.contains(QLatin1Char(',')))
            throw core::VbError(kErrorAcceso,
                                QStringLiteral("El servidor y la base de datos no pueden contener comas: \"%1\".").arg(c));

    // Whether the text so far ends its last line: the piece after the last
    // CR LF must be blank.
    QFile archivo(ruta);
    // Stays empty when the file does not exist yet, and then no CR is put before the record.
    QByteArray previo;
    if (archivo.exists()) {
        if (!archivo.open(QIODevice::ReadOnly))
            throw core::VbError(kErrorAcceso, QStringLiteral("No se puede leer el archivo \"%1\".").arg(ruta));
        previo = archivo.readAll();
        archivo.close();
    }
    // "a\r\nb" leaves "b", so a CR is needed; "a\r\n" leaves nothing, so none is. A file ending in
    // a bare LF gets the CR too, and leeBases skips the blank line this makes.
    const qsizetype fin = previo.lastIndexOf("\r\n");
    const QByteArray ultima = fin < 0 ? previo : previo.mid(fin + 2);

    QByteArray registro;
    if (!ultima.trimmed().isEmpty())
        registro += '\r';
    registro += vb::toCp1252(campos.join(QLatin1Char(','))) + "\r\n";
    // Added whole or not at all: a failed append is taken back.
    if (const vb::FileWriteResult escrito = vb::appendFile(ruta, registro); !escrito)
        throw core::VbError(kErrorAcceso, QStringLiteral("No se puede grabar el archivo \"%1\": %2").arg(ruta, escrito.reason()));
}

} // namespace app
