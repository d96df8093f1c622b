// The document action log: one row of V_MV_CPTEACCIONES per creation,
// change or removal of a business document.
#include "documents/clscmncptes.h"

#include "app/globals.h"
#include "db/builder.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "platform/companion/entorno.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/vb/date.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

namespace documents {

QString sqlActualizaBuchon(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                           bool lEsAlta, bool lEsModificacion, const QString& Cuenta, const QString& ProcesoLote,
                           const OrigenBuchon& origen) {
    // The complement is a number column: anything but a whole number would
    // make the statement fail at the server or change what it does.
    static const QRegularExpression entero(QStringLiteral("^\\s*-?\\d+\\s*$"));
    if (!entero.match(IdComplemento).hasMatch())
        return {};
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    const QString tipoAccion =
        lEsAlta ? QStringLiteral("'A'") : (lEsModificacion ? QStringLiteral("'M'") : QStringLiteral("'B'"));
    const std::pair<const char*, QString> columnas[] = {
        {"TC", db::quoteText(u.CompletaCodigo(TC.trimmed(), 4))},
        {"IdComprobante", db::quoteText(SucNroLetra)},
        {"IdComplemento", IdComplemento.trimmed()},
        {"Tipo_accion", tipoAccion},
        {"FECHAHORA", origen.fechaHora},
        {"Usuario", db::quoteText(origen.usuario)},
        {"PC", db::quoteText(origen.pc)},
        {"SYSTEMUSER", db::quoteText(origen.programa)},
        {"Proceso", db::quoteText(u.CompletaTexto(origen.programa.trimmed() + QLatin1Char(' ') +
                                                     origen.parametroAdicional,
                                                 255))},
        {"ProcesoLote", db::quoteText(u.CompletaTexto(ProcesoLote.trimmed(), 25).trimmed())},
        {"Cuenta", db::quoteText(u.CompletaTexto(Cuenta.trimmed(), 15).trimmed())},
    };
    // Pairs of its own: a statement the caller is assembling in the shared
    // list stays as it was.
    db::ArregloCampoValor pares;
    pares.ReDim(int(std::size(columnas)) - 1);
    int i = 0;
    for (const auto& [campo, valor] : columnas)
        pares[i++] = {QString::fromLatin1(campo), valor};
    QString sql = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
    db::ArmaListaValues(sql, pares, true);
    return sql;
}

bool ClsCmnCptes::ActualizaBuchon(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                                  bool lEsAlta, bool lEsModificacion, bool generaSentencia, QString& sentenciaSQL,
                                  const QString& /*NroAsiento*/, const QString& Cuenta,
                                  const QString& ProcesoLote) const {
    OrigenBuchon origen;
    // The workstation's clock, written as the database object's date
    // literal so every engine reads the same moment.
    origen.fechaHora = db::sqlDateLiteral(vb::Date(QDateTime::currentDateTime()));
    origen.usuario = app::gUsuarioLogeado;
    origen.pc = vexalon2::gEntorno().NombreEquipo();
    origen.programa = QCoreApplication::applicationName();
    origen.parametroAdicional = app::gParametroAdicional;
    QString sql = sqlActualizaBuchon(TC, SucNroLetra, IdComplemento, lEsAlta, lEsModificacion, Cuenta, ProcesoLote,
                                     origen);
    if (sql.isEmpty())
        return false;
    if (generaSentencia) {
        sentenciaSQL = sql;
        return true;
    }
    return db::gBaseDatos().EjecutaConsultaSQL(sql);
}

} // namespace documents
