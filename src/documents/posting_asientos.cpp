// The accounting entry of a stock movement in MV_ASIENTOS: a header row on
// the motive's account (or the cost of goods sold of a sales motive) for
// the whole value, and one row per inventory account of the articles, on
// the other side. Only the text is built here; the posting runs it with the
// stock row, inside its transaction, where the entry number is taken too.
#include "documents/clscmncptes.h"
#include "documents/posting_comun.h"
#include "documents/posting_estado.h"

#include "app/globals.h"
#include "app/settings.h"
#include "db/builder.h"
#include "db/quoting.h"
#include "numbering/asientos.h"
#include "numbering/numeracion.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

#include <QDateTime>

#include <vector>

namespace documents {

namespace {

// The document type as the entries store and search it: its code form,
// padded with blanks to four characters, so the row written is the row found.
QString tcAsiento(const QString& tc) {
    return posting::codigoStock(tc, 4).leftJustified(4, QLatin1Char(' '));
}

struct ImporteCuenta {
    QString codigo;
    vb::Currency importe;
};

} // namespace

QString ClsCmnCptes::GeneraAsientoStock(const ctl::FlexGrid& Grid, QString& eMotivoStock, QString& TC, QString& Suc,
                                        QString& Nro, QString& Letra, const QString& fecha, bool& EsDebito, int TipoMov,
                                        qint32 SoloRegistro, int& Secuencia, bool* HayError) {
    if (HayError)
        *HayError = false;
    if (!usaAsientosXStock_)
        return {};
    const auto error = [&](const QString& mensaje) {
        ui::msgBox(mensaje, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al Operador"));
        if (HayError)
            *HayError = true;
        return QString();
    };
    db::DB_Dll& base = db::gBaseDatos();
    eMotivoStock.remove(QLatin1Char('\''));
    if (TipoMov != 99 && posting::tipoEnLista(TC, {"FC", "TK", "FKFC", "FP", "NC", "NCP", "ND"}))
        return {};
    if (posting::tipoEnLista(TC, {"FCC", "FPC", "NCC", "LNCC", "NCCP", "NDC", "LNDC"}))
        return {};

    const bool grillaDiferencias = Grid.objectName().compare(QStringLiteral("MSFlexGridDif"), Qt::CaseInsensitive) == 0;
    int columnaCosto = posting::colstk::Costo;
    const auto motivoDe = [&](const char* clave) { eMotivoStock = app::Cfg(QString::fromLatin1(clave)); };
    QString tcOrigenCmv, cpteOrigenCmv;
    switch (TipoMov) {
    case 1: motivoDe("MotivoStockRemito"); EsDebito = !grillaDiferencias; break;
    case 2: motivoDe("MotivoStockComodato"); EsDebito = !grillaDiferencias; break;
    case 3: motivoDe("MotivoStockTransferencias"); EsDebito = !grillaDiferencias; break;
    case 4: motivoDe("MotivoStockTransferencias"); EsDebito = grillaDiferencias; break;
    case 5:
        motivoDe("MotivoStockRecepcionOC");
        EsDebito = grillaDiferencias;
        columnaCosto = posting::colstk::ImporteSinIva;
        break;
    case 99: {
        if (posting::tipoEnLista(TC, {"FC", "TK", "TKFC", "FP", "ND"}))
            EsDebito = true;
        else if (posting::tipoEnLista(TC, {"NC", "NCFP"}))
            EsDebito = false;
        else
            return {};
        tcOrigenCmv = TC;
        cpteOrigenCmv = Suc + Nro + Letra;
        TC = QStringLiteral("CMV");
        bool modifica = false;
        // Reserved, not only proposed: the entry is written in this transaction.
        if (numbering::ReservaNroComprobante(TC, Suc, Nro, Letra, modifica, app::gUNegocio)
            != numbering::Eleccion::Elegido)
            return error(QStringLiteral("No se pudo tomar el número del comprobante CMV."));
        break;
    }
    default:
        if (posting::tipoEnLista(TC, {"RMC"})) {
            motivoDe("MotivoStockRecepcionOC");
            EsDebito = grillaDiferencias;
            columnaCosto = posting::colstk::ImporteSinIva;
        } else if (posting::tipoEnLista(TC, {"IR", "AJP", "SI"})) {
            EsDebito = grillaDiferencias;
        } else if (posting::tipoEnLista(TC, {"VS", "AJN"})) {
            EsDebito = !grillaDiferencias;
        } else {
            // Other types by their stock sign: what goes out is booked like
            // "AJN", what comes in like "AJP".
            EsDebito = (ObtieneSignoComprobante(TC, false) == -1) != grillaDiferencias;
        }
        break;
    }

    // Header account and description.
    QString cuentaCabecera, detalle;
    {
        ado::Recordset rs;
        const QString motivo = posting::textoSql(posting::codigoStock(eMotivoStock, 4));
        if (TipoMov == 99) {
            posting::abreConsulta(
                base,
                QStringLiteral("SELECT V_TA_MotivoVta.IdMotivoVta, V_TA_MotivoVta.Descripcion, "
                               "V_TA_Input_Ventas.COSTO_MERCADERIA FROM V_TA_Input_Ventas INNER JOIN "
                               "V_TA_MotivoVta ON V_TA_Input_Ventas.IdMotivoVta = V_TA_MotivoVta.IdMotivoVta "
                               "WHERE V_TA_MotivoVta.IdMotivoVta = ")
                    + motivo,
                rs);
            if (rs.Eof()) {
                posting::cierraConsulta(base, rs);
                return {};
            }
            cuentaCabecera = vb::Trim(posting::campoTexto(rs, QStringLiteral("COSTO_MERCADERIA")));
            detalle = posting::campoTexto(rs, QStringLiteral("Descripcion"));
            posting::cierraConsulta(base, rs);
            if (cuentaCabecera.isEmpty()) {
                ui::msgBox(QStringLiteral("No se puede generar el asiento de Costo de mercaderia!.. no esta configurada la cuenta"),
                           ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Aviso al Operador"));
                return {};
            }
        } else {
            posting::abreConsulta(
                base, QStringLiteral("SELECT CUENTACONTABLE, Descripcion FROM V_TA_MOTIVOSTOCK WHERE IDMOTIVOSTOCK = ") + motivo,
                rs);
            if (rs.Eof()) {
                posting::cierraConsulta(base, rs);
                return {};
            }
            cuentaCabecera = vb::Trim(posting::campoTexto(rs, QStringLiteral("CUENTACONTABLE")));
            detalle = posting::campoTexto(rs, QStringLiteral("Descripcion"));
            posting::cierraConsulta(base, rs);
        }
    }
    if (cuentaCabecera.isEmpty())
        return {};

    if (SoloRegistro == 0) {
        QString asiento;
        if (numbering::ExisteAsientoComprobante(TC, Suc, Nro, Letra, asiento, QString(), true))
            return error(QStringLiteral("El comprobante ya ha Sido Cargado. Asiento ") + asiento);
    }
    const QString tipoReg = numbering::ObtieneTipoRegCont(TC);
    if (tipoReg.isEmpty())
        return error(QStringLiteral("No se ha informado El Tipo de Registro que generará el Asiento, corrija esto "
                                    "desde configuración y vuelva a intentarlo"));

    // Entry number: taken in the number store for every document and for the
    // first row of a document posted row by row; the later rows of that
    // document share it, unless each row is a line posted as if alone.
    const std::optional<vb::Date> dia = db::readDateText(vb::Trim(fecha));
    if (!dia)
        return error(QStringLiteral("La fecha del asiento no es válida: ") + fecha);
    const int mes = dia->toDateTime().date().month();
    if (SoloRegistro <= 1 || filasSueltas_ || nroAsientoStock_ == 0) {
        const qint32 numero = numbering::TomaNroAsiento(vb::Value(mes), vb::Value(qint64(app::gPeriodo)), vb::Value(tipoReg));
        if (numero == 0)
            return error(QStringLiteral("No se pudo tomar el número de asiento."));
        nroAsientoStock_ = numero;
    }

    // Amounts per article, then per inventory account.
    std::vector<ImporteCuenta> articulos;
    const int desde = SoloRegistro != 0 ? SoloRegistro : 1;
    const int hasta = SoloRegistro != 0 ? SoloRegistro : Grid.Rows() - 1;
    for (int fila = desde; fila <= hasta; ++fila) {
        const QString articulo = posting::codigoStock(Grid.TextMatrix(fila, posting::colstk::Articulo), 25);
        const vb::Currency importe = posting::importe(Grid.TextMatrix(fila, columnaCosto))
                                     * posting::importe(Grid.TextMatrix(fila, posting::colstk::Cantidad));
        bool sumado = false;
        for (ImporteCuenta& a : articulos) {
            if (posting::igualesTexto(a.codigo, articulo)) {
                a.importe += importe;
                sumado = true;
            }
        }
        if (!sumado)
            articulos.push_back({articulo, importe});
    }
    if (articulos.empty())
        return {};
    std::vector<ImporteCuenta> cuentas;
    {
        QStringList codigos;
        for (const ImporteCuenta& a : articulos)
            codigos << a.codigo;
        ado::Recordset rs;
        posting::abreConsulta(base,
                              QStringLiteral("select cuentacontableC from v_ma_articulos where (")
                                  + db::ArmaCondicionLista(QStringLiteral(" idarticulo "), QStringLiteral("="), codigos,
                                                           QStringLiteral(" OR "), QStringLiteral("'"))
                                  + QStringLiteral(") and not cuentacontableC is null group by cuentacontableC"),
                              rs);
        while (!rs.Eof()) {
            cuentas.push_back({posting::campoTexto(rs, QStringLiteral("cuentacontableC")), vb::Currency()});
            rs.MoveNext();
        }
        posting::cierraConsulta(base, rs);
        for (ImporteCuenta& c : cuentas) {
            for (const ImporteCuenta& a : articulos) {
                const vb::Value cuenta = base.DatosTabla(QStringLiteral("v_ma_articulos"), a.codigo,
                                                         QStringLiteral("cuentacontableC"), QStringLiteral("idarticulo"));
                if (posting::igualesTexto(cuenta.text(), c.codigo))
                    c.importe += a.importe;
            }
        }
    }
    vb::Currency total;
    for (const ImporteCuenta& c : cuentas)
        total += c.importe;

    const QString tc4 = tcAsiento(TC);
    const QString fechaLiteral = posting::fechaSql(fecha);
    QStringList sentencias;
    const auto escribeFila = [&](const QString& cuenta, int secuencia, vb::Currency importe, bool debe) {
        if (importe < vb::Currency()) {
            importe = -importe;
            debe = !debe;
        }
        if (importe <= vb::Currency())
            return;
        const QString lado = debe ? QStringLiteral("D") : QStringLiteral("H");
        const QString clave = QStringLiteral(" WHERE TC = ") + posting::textoSql(tc4) + QStringLiteral(" AND SUCURSAL = ")
                              + posting::textoSql(Suc) + QStringLiteral(" AND NUMERO = ") + posting::textoSql(Nro)
                              + QStringLiteral(" AND LETRA = ") + posting::textoSql(Letra)
                              + QStringLiteral(" AND CUENTA = ") + posting::textoSql(cuenta)
                              + QStringLiteral(" AND [DEBE-HABER] = ") + posting::textoSql(lado);
        if (SoloRegistro != 0) {
            ado::Recordset rs;
            posting::abreConsulta(base, QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock) ") + clave, rs);
            const bool existe = !rs.Eof();
            posting::cierraConsulta(base, rs);
            if (existe) {
                sentencias << QStringLiteral("UPDATE MV_ASIENTOS SET IMPORTE = IMPORTE + ") + posting::numeroSql(importe)
                                  + clave;
                return;
            }
        }
        posting::ParesFila pares;
        const auto par = [&](const char* campo, const QString& valor) { pares.agrega(campo, valor); };
        par("Cuenta", posting::textoSql(cuenta));
        par("Secuencia", posting::textoSql(QString::number(secuencia)));
        par("Mes_Operativo", posting::textoSql(QString::number(mes)));
        par("[Numero Asiento]", posting::textoSql(QString::number(qint64(nroAsientoStock_))));
        par("Fecha", fechaLiteral);
        par("FechaSubDiario", fechaLiteral);
        par("Detalle", posting::textoSql(detalle));
        par("TC", posting::textoSql(tc4));
        par("SUCURSAL", posting::textoSql(Suc));
        par("NUMERO", posting::textoSql(Nro));
        par("LETRA", posting::textoSql(Letra));
        par("PERIODO", posting::textoSql(QString::number(app::gPeriodo)));
        par("Tipo_Reg", posting::textoSql(tipoReg));
        par("[DEBE-HABER]", posting::textoSql(lado));
        par("FechaHora_Grabacion", db::DB_Dll::SQLValue(vb::Value(vb::Date(QDateTime::currentDateTime())), QStringLiteral("'")));
        par("USUARIO_LOGEADO", posting::textoSql(app::gUsuarioLogeado));
        par("Importe", posting::numeroSql(importe));
        par("Moneda", QStringLiteral("'   1'"));
        par("Cotizacion", QStringLiteral("1"));
        par("CABImporte", posting::numeroSql(total));
        par("CABCuenta", posting::textoSql(vb::Trim(cuentaCabecera)));
        par("CABNombre", posting::textoSql(eMotivoStock));
        par("Unegocio", posting::igualesTexto(vb::Trim(app::gUNegocio), QStringLiteral("Null"))
                            ? vb::Trim(app::gUNegocio)
                            : posting::textoSql(app::gUNegocio));
        par("IdCajas", vb::Trim(app::gCaja).isEmpty()
                           ? QStringLiteral("NULL")
                           : posting::textoSql(posting::codigoStock(QString(app::gCaja).remove(QLatin1Char(' ')), 4)));
        if (TipoMov == 99) {
            par("TC_ORIGEN", posting::textoSql(posting::codigoStock(QString(tcOrigenCmv).remove(QLatin1Char(' ')), 4)));
            par("CPTE_ORIGEN", posting::textoSql(cpteOrigenCmv));
        }
        sentencias << pares.insert(QStringLiteral("MV_ASIENTOS "));
    };
    int secuencia = Secuencia;
    escribeFila(cuentaCabecera, secuencia, total, EsDebito);
    for (const ImporteCuenta& c : cuentas)
        escribeFila(c.codigo, ++secuencia, c.importe, !EsDebito);
    Secuencia = secuencia + 1;
    QString texto;
    for (const QString& s : sentencias)
        texto += QStringLiteral("\r\n") + s;
    return texto;
}

} // namespace documents
