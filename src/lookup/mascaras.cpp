/*
 * Reads and extends the file of fixed-length mask records. Writers and readers first resolve the
 * path with rutaExistente, so a name that differs in case still reaches the same file. The readers
 * take 1202 bytes at a time and stop at the first short read. The writers load the present bytes,
 * cut them back to whole records, append the output of codificaMascara and pass the complete
 * contents to vb::writeFile. The two writers treat trouble differently: grabaMascarasTropaEn
 * returns quietly, while grabaMascarasDefaultEn raises a core::VbError.
 */
#include "lookup/mascaras.h"

#include "lookup/anchos.h"
#include "lookup/clscons3.h"
#include "platform/core/vberror.h"
#include "platform/vb/codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/vb/filewriter.h"

namespace lookup {

namespace {

// The text is encoded before it is cut, so `largo` counts bytes in the file. Shorter text is
// filled with blanks: "TROPA" in a field of 100 gets 95 of them. Without the padding, every later
// field of the record would shift.
QByteArray campo(const QString& texto, int largo) {
    QByteArray b = vb::toCp1252(texto).left(largo);
    if (b.size() < largo)
        b.append(QByteArray(largo - b.size(), ' '));
    return b;
}

[[noreturn]] void errorArchivo(long numero, const QString& ruta) {
    throw core::VbError(numero,
                        numero == core::err::PathNotFound ? QStringLiteral("No se ha encontrado la ruta de acceso")
                                                          : QStringLiteral("Error de acceso a la ruta o el archivo"),
                        ruta);
}

} // namespace

// The four widths and the line end add up to the record length: 100 + 100 + 500 + 500 + 2 = 1202.
// The order of the appends must match the offsets in decodificaMascara.
QByteArray codificaMascara(const MascaraConsulta& m) {
    QByteArray b;
    b.reserve(kLargoMascara);
    b += campo(m.NombreConsulta, kLargoNombreConsulta);
    b += campo(m.TablaConsulta, kLargoTablaConsulta);
    b += campo(m.CamposConsulta, kLargoCamposConsulta);
    b += campo(m.FiltroConsulta, kLargoFiltroConsulta);
    b += "\r\n";
    return b;
}

// The two filler characters are removed before trimming, so blanks that stood in front of a
// trailing Chr(0) become the end of the text and are trimmed too.
QString limpiaCampo(const QString& texto) {
    QString t = texto;
    t.remove(QChar(0));
    t.remove(QChar(0xFF));
    // Blanks only, as the readers trim: tabs or line ends inside stay.
    qsizetype ini = 0;
    qsizetype fin = t.size();
    while (ini < fin && t.at(ini) == u' ')
        ++ini;
    while (fin > ini && t.at(fin - 1) == u' ')
        --fin;
    return t.mid(ini, fin - ini);
}

// Offsets are running sums of the widths: 0, 100, 200 and 700. The length is not checked here;
// both callers pass a record only after comparing its size with kLargoMascara. The closing CR LF
// is ignored.
MascaraConsulta decodificaMascara(const QByteArray& registro) {
    const auto campoDe = [&](int desde, int largo) { return vb::fromCp1252(registro.mid(desde, largo)); };
    MascaraConsulta m;
    m.NombreConsulta = campoDe(0, kLargoNombreConsulta);
    m.TablaConsulta = campoDe(kLargoNombreConsulta, kLargoTablaConsulta);
    m.CamposConsulta = campoDe(kLargoNombreConsulta + kLargoTablaConsulta, kLargoCamposConsulta);
    m.FiltroConsulta =
        campoDe(kLargoNombreConsulta + kLargoTablaConsulta + kLargoCamposConsulta, kLargoFiltroConsulta);
    return m;
}

// Since the first match ends the search, a record appended later for the same table has no effect
// on this lookup.
std::optional<MascaraConsulta> buscaMascara(const QString& ruta, const QString& tabla) {
    QFile archivo(rutaExistente(ruta));
    if (!archivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString buscada = tabla.trimmed();
    for (;;) {
        const QByteArray registro = archivo.read(kLargoMascara);
        if (registro.size() < kLargoMascara)
            return std::nullopt;
        MascaraConsulta m = decodificaMascara(registro);
        if (limpiaCampo(m.TablaConsulta).compare(buscada, Qt::CaseInsensitive) == 0)
            return m;
    }
}

std::vector<MascaraConsulta> leeMascaras(const QString& ruta) {
    std::vector<MascaraConsulta> out;
    QFile archivo(rutaExistente(ruta));
    if (!archivo.open(QIODevice::ReadOnly))
        return out;
    for (;;) {
        const QByteArray registro = archivo.read(kLargoMascara);
        if (registro.size() < kLargoMascara)
            return out;
        out.push_back(decodificaMascara(registro));
    }
}

// The record and its widths are chosen first, so any other view leaves before the disk is touched.
// The seven or nine widths stand in the order of the columns of the mask.
void grabaMascarasTropaEn(const QString& rutaPedida, const QString& vista) {
    MascaraConsulta m;
    QString anchos;
    if (vista.compare(QLatin1String("v_mv_tropa"), Qt::CaseInsensitive) == 0) {
        anchos = QStringLiteral("1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|");
        m = {QStringLiteral("TROPA"), vista, QStringLiteral("|FechaDte|Dte|IdTropa|Patente|Chofer|NroGuia|CuitVendedor|"),
             QString()};
    } else if (vista.compare(QLatin1String("V_MV_TROPA_STOCK"), Qt::CaseInsensitive) == 0) {
        m = {QStringLiteral("TROPA_STOCK"), vista,
             QStringLiteral("|idTropa|categoria|secuencia|lado|kg|comprador|fecha|idPlanilla|id|"), QString()};
        anchos = QStringLiteral("1354.115|1079.327|1004.539|659.4944|1603.976|1575.081|1679.898|419.8328|419.8328|");
    } else {
        return;
    }
    const QString ruta = rutaExistente(rutaPedida);
    QFile archivo(ruta);
    QByteArray contenido;
    // A missing file counts as empty and is created below. One that exists must be read to its
    // full size: the file is rewritten from `contenido`, so a partial read would drop records.
    if (archivo.exists() && (!archivo.open(QIODevice::ReadOnly) || (contenido = archivo.readAll()).size() != archivo.size()))
        return;
    // Integer division counts whole records only: 2500 bytes give 2, and the contents are then cut
    // to 2404.
    const qint64 completos = contenido.size() / kLargoMascara;
    if (completos >= kMaximoMascaras)
        return;
    // An incomplete last record is overwritten by the new one.
    contenido.truncate(completos * kLargoMascara);
    // The widths are stored only once the mask has been written, so a failed write adds none for
    // it.
    if (!vb::writeFile(ruta, contenido + codificaMascara(m)))
        return;
    // The widths go to the width file beside the mask file.
    grabaAnchosConsultaEn(QFileInfo(ruta).absoluteDir().filePath(QLatin1String(kArchivoAnchos)), vista, anchos);
}

std::vector<MascaraConsulta> mascarasDefault() {
    // Name and columns are stored trimmed, the table as listed; the blanks
    // after "V_TA_Tareas" vanish in the field's own padding.
    struct Fuente {
        const char* nombre;
        const char* tabla;
        const char* campos;
    };
    static const Fuente fuentes[] = {
        {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
        {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
        {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
        {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
        {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
        {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
        {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
        {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
        {"TAREAS", "V_TA_Tareas  ", "|Descripcion|IdTarea| "},
        {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
        {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
    };
    std::vector<MascaraConsulta> out;
    // Trimming removes the blank after the last bar of the TAREAS columns. The filter stays empty,
    // so these masks add no condition of their own.
    for (const Fuente& f : fuentes)
        out.push_back({QString::fromLatin1(f.nombre).trimmed(), QString::fromLatin1(f.tabla),
                       QString::fromLatin1(f.campos).trimmed(), QString()});
    return out;
}

// An exact match wins, and the folder is listed only when there is none. Hidden and system files
// are included in the search. A missing folder returns `ruta` unchanged, which lets the callers
// deal with it.
QString rutaExistente(const QString& ruta) {
    const QFileInfo info(ruta);
    if (info.exists())
        return ruta;
    const QDir carpeta = info.absoluteDir();
    if (!carpeta.exists())
        return ruta;
    for (const QString& nombre : carpeta.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (nombre.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return carpeta.filePath(nombre);
    }
    return ruta;
}

void grabaMascarasDefaultEn(const QString& rutaPedida) {
    const QString ruta = rutaExistente(rutaPedida);
    const QFileInfo info(ruta);
    if (!info.absoluteDir().exists())
        errorArchivo(core::err::PathNotFound, ruta);

    // Each record goes at (length / 1202 + 1): an incomplete last record is
    // overwritten by the first new one.
    const qint64 completos = info.exists() ? info.size() / kLargoMascara : 0;
    const std::vector<MascaraConsulta> mascaras = mascarasDefault();
    // The limit is tested before anything is read or written. With eleven masks to add, 32756
    // complete records still fit and 32757 raise the overflow.
    if (completos + qint64(mascaras.size()) > kMaximoMascaras)
        throw core::VbError(core::err::Overflow, QStringLiteral("Desbordamiento"), ruta);

    QByteArray contenido;
    if (info.exists()) {
        QFile actual(ruta);
        if (!actual.open(QIODevice::ReadOnly))
            errorArchivo(75, ruta);
        contenido = actual.readAll();
        // readAll returns what it got even when reading fails midway, so the error state is
        // checked before those bytes become the base of the new file.
        if (actual.error() != QFileDevice::NoError)
            errorArchivo(75, ruta);
    }
    contenido.truncate(contenido.size() / kLargoMascara * kLargoMascara);
    for (const MascaraConsulta& m : mascaras)
        contenido += codificaMascara(m);

    // Written whole or not at all: a file that exists is never written again
    // by the start-up, so a half-written one would stay short of masks.
    vb::writeFile(ruta, contenido).raiseIfFailed(ruta);
}

void GrabaMascarasDefault() { grabaMascarasDefaultEn(gConsultas().gRutaMascaraConsultas); }

} // namespace lookup
