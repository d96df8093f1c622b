/*
 * Keeps the column widths of each lookup table in a text file of quoted records, one per line.
 * tablaSentencia draws the key from a statement, and reading and writing must use the same key or
 * the saved widths are not found again. Nothing is cached here: a read parses the whole file and a
 * write rebuilds it from its raw lines. Reading takes well-formed records only, while writing
 * carries over lines of other keys in whatever form they have.
 */
#include "lookup/anchos.h"

#include "lookup/mascaras.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/vb/codec.h"

#include <QFile>
#include <QRegularExpression>
#include "platform/vb/filewriter.h"

#include <cmath>

namespace lookup {

namespace {

struct Registro {
    QString clave;
    QString anchos;
    QByteArray linea;
};

std::vector<Registro> leeRegistros(const QString& ruta) {
    std::vector<Registro> out;
    QFile f(rutaExistente(ruta));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // Exactly two quoted fields: a line with blanks around it, a third field or a quote inside a
    // field does not match and is passed over.
    static const QRegularExpression re(QString::fromLatin1(R"re(^"([^"]*)","([^"]*)"$)re"));
    for (const QByteArray& linea : f.readAll().split('\n')) {
        QByteArray l = linea;
        if (l.endsWith('\r'))
            l.chop(1);
        if (l.isEmpty())
            continue;
        const auto m = re.match(vb::fromCp1252(l));
        if (!m.hasMatch())
            continue;
        out.push_back({m.captured(1), m.captured(2), l});
    }
    return out;
}

// The key of a line as a sequential read takes its first field: the text
// between the first pair of double quotes, or, unquoted, everything up to
// the first comma without its blanks.
QString claveDeLinea(const QString& linea) {
    // Looser than the pattern in leeRegistros, so that a write also replaces a malformed line of
    // its own key.
    const QString l = linea.trimmed();
    if (l.startsWith(u'"')) {
        const qsizetype cierre = l.indexOf(u'"', 1);
        return cierre < 0 ? l.mid(1) : l.mid(1, cierre - 1);
    }
    const qsizetype coma = l.indexOf(u',');
    return (coma < 0 ? l : l.left(coma)).trimmed();
}

} // namespace

QString rutaAnchosConsultas() {
    return vexalon2::gUtiles().AgregaBarra(vexalon2::gEntorno().CarpetaSistema()) + QLatin1String(kArchivoAnchos);
}

QString tablaSentencia(const QString& sql) {
    static const QRegularExpression re(QString::fromLatin1(R"re(\bfrom\s+(\S+))re"), QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    // A statement without "from" gives an empty key. The word ends at a blank, so a comma stuck to
    // the name stays in the key.
    QString t = m.hasMatch() ? m.captured(1) : QString();
    if (t.compare(QLatin1String("Stk_ma_articulos"), Qt::CaseInsensitive) == 0)
        t = QStringLiteral("VT_MA_ARTICULOS");
    return t;
}

std::optional<QList<double>> leeAnchosConsulta(const QString& ruta, const QString& tabla) {
    std::optional<QList<double>> r;
    for (const Registro& reg : leeRegistros(ruta)) {
        if (reg.clave.compare(tabla, Qt::CaseInsensitive) != 0)
            continue;
        QList<double> anchos;
        const QStringList partes = reg.anchos.split(u'|');
        // The part after the last bar is not read: "1200|800|" splits into 1200, 800 and an empty
        // part, and gives two widths.
        for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
            bool ok = false;
            const double w = QString(partes[i]).replace(u',', u'.').toDouble(&ok);
            if (!ok || !std::isfinite(w) || w < 0 || w > kAnchoMaximoConsulta)
                break;
            anchos << w;
        }
        // Overwriting makes the last record win. A key whose first entry is bad gives an empty
        // list, not nullopt.
        r = anchos;
    }
    return r;
}

void grabaAnchosConsultaEn(const QString& rutaPedida, const QString& tabla, const QString& anchos) {
    const QString ruta = rutaExistente(rutaPedida);
    // Every record of another key is copied as it stands, whatever its shape.
    QByteArray contenido;
    {
        // This block closes the file before writeFile replaces it.
        QFile anterior(ruta);
        if (anterior.open(QIODevice::ReadOnly)) {
            for (QByteArray l : anterior.readAll().split('\n')) {
                if (l.endsWith('\r'))
                    l.chop(1);
                if (l.trimmed().isEmpty())
                    continue;
                if (claveDeLinea(vb::fromCp1252(l)).compare(tabla, Qt::CaseInsensitive) != 0)
                    contenido += l + "\r\n";
            }
        }
    }
    contenido += vb::toCp1252(u'"' + tabla + QStringLiteral("\",\"") + anchos + u'"') + "\r\n";
    vb::writeFile(ruta, contenido);   // whole or not at all; a failure keeps the old widths
}

void GrabaAnchosConsulta(const QString& tabla, const QString& anchos) {
    grabaAnchosConsultaEn(rutaAnchosConsultas(), tabla, anchos);
}

} // namespace lookup
