// The accounting entry of a stock movement in MV_ASIENTOS: a header row on
// the motive's account (or the cost of goods sold of a sales motive) for
// the whole value, and one row per inventory account of the articles, on
// the other side. Only the text is built here; the posting runs it with the
// stock row, inside its transaction, where the entry number is taken too.
//
// The entry of a document is one entry: every row it writes carries one
// entry number, and a row of an account and side it already holds takes
// the amount of a later line instead of a second row. Each entry number
// therefore balances by itself (every line adds as much to one side as to
// the other). A closing posts thousands of lines of one document, each as
// if alone: there the entries are gathered row by row and written once at
// the end (see AcumulaAsientosStock), the same rows a line-by-line posting
// writes.
#include "documents/clscmncptes.h"
#include "documents/posting.h"
#include "documents/posting_comun.h"
#include "documents/posting_estado.h"

#include "app/globals.h"
#include "app/settings.h"
#include "db/builder.h"
#include "db/quoting.h"
#include "numbering/asientos.h"
#include "numbering/numeracion.h"
#include "platform/companion/globales.h"
#include "platform/sql/textrules.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <map>
#include <optional>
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

// One row of an entry before it is written: its account, sequence, amount
// (above zero) and side.
struct FilaAsiento {
    QString cuenta;
    int secuencia = 0;
    vb::Currency importe;
    bool debe = false;
};

QString ladoAsiento(bool debe) { return debe ? QStringLiteral("D") : QStringLiteral("H"); }

// The inventory accounts of the articles, each with the amounts of its
// articles, in the order the database gives them; articles without an
// account take no part.
std::vector<ImporteCuenta> cuentasDeArticulos(db::DB_Dll& base, const std::vector<ImporteCuenta>& articulos) {
    std::vector<ImporteCuenta> cuentas;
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
    return cuentas;
}

// The rows of an entry of these account amounts: the header row for their
// total, then one per account on the other side, a negative amount turned
// over to the other side, rows of no amount left out (their sequence
// counts all the same). `Secuencia` comes back one past the last account's.
std::vector<FilaAsiento> filasDeAsiento(const QString& cuentaCabecera, const std::vector<ImporteCuenta>& cuentas,
                                        bool esDebito, int& Secuencia, vb::Currency& total) {
    total = vb::Currency();
    for (const ImporteCuenta& c : cuentas)
        total += c.importe;
    std::vector<FilaAsiento> filas;
    const auto fila = [&](const QString& cuenta, int secuencia, vb::Currency importe, bool debe) {
        if (importe < vb::Currency()) {
            importe = -importe;
            debe = !debe;
        }
        if (importe > vb::Currency())
            filas.push_back({cuenta, secuencia, importe, debe});
    };
    int secuencia = Secuencia;
    fila(cuentaCabecera, secuencia, total, esDebito);
    for (const ImporteCuenta& c : cuentas)
        fila(c.codigo, ++secuencia, c.importe, !esDebito);
    Secuencia = secuencia + 1;
    return filas;
}

struct MenorComoElServidor {
    bool operator()(const QString& a, const QString& b) const { return sql::text::compare(a, b) < 0; }
};

// No entry number could be taken: told once, unless the transaction was
// undone beside the posting (the unit tells that).
void avisaSinNumeroDeAsiento() {
    if (!db::gBaseDatos().EnUnidadDeshecha())
        ui::msgBox(QStringLiteral("No se pudo tomar el número de asiento."), ui::Buttons::OK, ui::Icon::Critical,
                   QStringLiteral("Aviso al Operador"));
}

// How rows join the entry of their document: its number, the statements
// that change the rows it holds (their amounts, and its total on them
// all), and the rows to insert, their sequences set, with the entry's new
// total they carry.
struct UnionAsiento {
    qint64 numero = 0;
    QStringList cambios;
    std::vector<FilaAsiento> nuevas;
    vb::Currency total;
};

// What the journal already holds of a document's entry.
struct AsientoGuardado {
    std::optional<qint64> numero;   // the entry number of its first row
    int secuencia = 0;              // its highest sequence
    vb::Currency total;             // the entry's total its first row carries
    std::map<QString, bool, MenorComoElServidor> pares[2];   // accounts by side ("H", "D")
    bool tiene(const FilaAsiento& f) const { return pares[f.debe ? 1 : 0].count(f.cuenta) > 0; }
};

} // namespace

// What every entry of one movement shares: the motive, side and header
// account, the register type and the date (steps up to the entry number).
struct ClsCmnCptes::CabeceraAsiento {
    enum class Estado { Nada, Error, Lista };
    Estado estado = Estado::Nada;
    QString motivo, tc, suc, nro, letra;
    QString tcOrigenCmv, cpteOrigenCmv;
    bool esDebito = false;
    int columnaCosto = posting::colstk::Costo;
    QString cuentaCabecera, detalle, tipoReg;
    int mes = 0;
    QString fechaSql;

    // The key of one row of the document's entry, as it is searched and updated.
    QString clave(const QString& cuenta, const QString& lado) const {
        return QStringLiteral(" WHERE TC = ") + posting::textoSql(tcAsiento(tc)) + QStringLiteral(" AND SUCURSAL = ")
               + posting::textoSql(suc) + QStringLiteral(" AND NUMERO = ") + posting::textoSql(nro)
               + QStringLiteral(" AND LETRA = ") + posting::textoSql(letra) + QStringLiteral(" AND CUENTA = ")
               + posting::textoSql(cuenta) + QStringLiteral(" AND [DEBE-HABER] = ") + posting::textoSql(lado);
    }
    QString update(const FilaAsiento& f, vb::Currency importe) const {
        return QStringLiteral("UPDATE MV_ASIENTOS SET IMPORTE = IMPORTE + ") + posting::numeroSql(importe)
               + clave(f.cuenta, ladoAsiento(f.debe));
    }
    // The document's rows, which are its entry's.
    QString documento() const {
        return QStringLiteral(" WHERE TC = ") + posting::textoSql(tcAsiento(tc)) + QStringLiteral(" AND SUCURSAL = ")
               + posting::textoSql(suc) + QStringLiteral(" AND NUMERO = ") + posting::textoSql(nro)
               + QStringLiteral(" AND LETRA = ") + posting::textoSql(letra);
    }
    // Rows of entry amounts `filas` (their own total `total`) joining the
    // document's entry: those of an account and side it holds add to that
    // row, the others go under its number after its last sequence (or, for
    // a document without an entry yet, under a new number, from
    // `primeraSecuencia` on), and every row carries the entry's total.
    // Nothing when no number could be taken (the user was told).
    std::optional<UnionAsiento> une(db::DB_Dll& base, const std::vector<FilaAsiento>& filas, vb::Currency total,
                                    int primeraSecuencia) const {
        const AsientoGuardado g = guardado(base);
        UnionAsiento u;
        u.numero = g.numero.value_or(0);
        u.total = g.total + total;
        int secuencia = g.numero ? g.secuencia : primeraSecuencia - 1;
        for (const FilaAsiento& f : filas) {
            if (g.tiene(f)) {
                u.cambios << update(f, f.importe);
                continue;
            }
            u.nuevas.push_back(f);
            u.nuevas.back().secuencia = ++secuencia;
        }
        if (g.numero && total != vb::Currency())
            u.cambios << QStringLiteral("UPDATE MV_ASIENTOS SET CABIMPORTE = CABIMPORTE + ") + posting::numeroSql(total)
                             + documento();
        if (!u.nuevas.empty() && !g.numero) {
            u.numero = numbering::TomaNroAsiento(vb::Value(mes), vb::Value(qint64(app::gPeriodo)), vb::Value(tipoReg));
            if (u.numero == 0) {
                avisaSinNumeroDeAsiento();
                return std::nullopt;
            }
        }
        return u;
    }
    AsientoGuardado guardado(db::DB_Dll& base) const {
        AsientoGuardado g;
        ado::Recordset rs;
        posting::abreConsulta(base,
                              QStringLiteral("SELECT CUENTA, [DEBE-HABER], [NUMERO ASIENTO], SECUENCIA, CABIMPORTE FROM "
                                             "MV_ASIENTOS  with(nolock) ")
                                  + documento() + QStringLiteral(" ORDER BY ID"),
                              rs);
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            if (!g.numero) {
                g.numero = qint64(rs.Fields(2L).Value().toDouble());
                g.total = posting::importeCampo(rs.Fields(4L).Value());
            }
            g.secuencia = std::max(g.secuencia, int(rs.Fields(3L).Value().toDouble()));
            const QString lado = vb::Trim(rs.Fields(1L).Value().text());
            if (posting::igualesTexto(lado, QStringLiteral("D")) || posting::igualesTexto(lado, QStringLiteral("H")))
                g.pares[posting::igualesTexto(lado, QStringLiteral("D")) ? 1 : 0][rs.Fields(0L).Value().text()] = true;
        }
        posting::cierraConsulta(base, rs);
        return g;
    }
    // The columns and values of a row of entry `numero` whose entry's total
    // is `total`, and its INSERT.
    QString insert(const FilaAsiento& f, vb::Currency importe, qint64 numero, vb::Currency total, int tipoMov) const {
        posting::ParesFila p = pares(f, importe, numero, total, tipoMov, ahora());
        return p.insert(QStringLiteral("MV_ASIENTOS "));
    }
    // The time a row is written at, as its column takes it.
    static QString ahora() {
        return db::DB_Dll::SQLValue(vb::Value(vb::Date(QDateTime::currentDateTime())), QStringLiteral("'"));
    }
    posting::ParesFila pares(const FilaAsiento& f, vb::Currency importe, qint64 numero, vb::Currency total, int tipoMov,
                             const QString& grabacion) const {
        posting::ParesFila pares;
        const auto par = [&](const char* campo, const QString& valor) { pares.agrega(campo, valor); };
        par("Cuenta", posting::textoSql(f.cuenta));
        par("Secuencia", posting::textoSql(QString::number(f.secuencia)));
        par("Mes_Operativo", posting::textoSql(QString::number(mes)));
        par("[Numero Asiento]", posting::textoSql(QString::number(numero)));
        par("Fecha", fechaSql);
        par("FechaSubDiario", fechaSql);
        par("Detalle", posting::textoSql(detalle));
        par("TC", posting::textoSql(tcAsiento(tc)));
        par("SUCURSAL", posting::textoSql(suc));
        par("NUMERO", posting::textoSql(nro));
        par("LETRA", posting::textoSql(letra));
        par("PERIODO", posting::textoSql(QString::number(app::gPeriodo)));
        par("Tipo_Reg", posting::textoSql(tipoReg));
        par("[DEBE-HABER]", posting::textoSql(ladoAsiento(f.debe)));
        par("FechaHora_Grabacion", grabacion);
        par("USUARIO_LOGEADO", posting::textoSql(app::gUsuarioLogeado));
        par("Importe", posting::numeroSql(importe));
        par("Moneda", QStringLiteral("'   1'"));
        par("Cotizacion", QStringLiteral("1"));
        par("CABImporte", posting::numeroSql(total));
        par("CABCuenta", posting::textoSql(vb::Trim(cuentaCabecera)));
        par("CABNombre", posting::textoSql(motivo));
        par("Unegocio", posting::igualesTexto(vb::Trim(app::gUNegocio), QStringLiteral("Null"))
                            ? vb::Trim(app::gUNegocio)
                            : posting::textoSql(app::gUNegocio));
        par("IdCajas", vb::Trim(app::gCaja).isEmpty()
                           ? QStringLiteral("NULL")
                           : posting::textoSql(posting::codigoStock(QString(app::gCaja).remove(QLatin1Char(' ')), 4)));
        if (tipoMov == 99) {
            par("TC_ORIGEN", posting::textoSql(posting::codigoStock(QString(tcOrigenCmv).remove(QLatin1Char(' ')), 4)));
            par("CPTE_ORIGEN", posting::textoSql(cpteOrigenCmv));
        }
        return pares;
    }
};

// The entries gathered while a closing posts its lines (see the header).
struct ClsCmnCptes::AsientosAcumulados {
    // The shared part, read at the first row that reaches it.
    std::optional<CabeceraAsiento> cabecera;
    // The rows of the entry, in the order the lines first met their account
    // and side, each with the amount of every line that met it.
    std::vector<FilaAsiento> pares;
    std::map<QString, size_t, MenorComoElServidor> porCuenta[2];   // by side ("H", "D")
    vb::Currency total;       // the entry's total: the lines' own totals summed
    // Articles of a row with a value whose inventory account is missing: the
    // entry could not carry that value.
    QStringList sinCuenta;
    // The inventory account of an article the caller did not hand over,
    // read as a line posted alone reads it (by its code).
    QHash<QString, std::optional<QString>> cuentaLeida;
};

ClsCmnCptes::CabeceraAsiento ClsCmnCptes::cabeceraAsiento(const ctl::FlexGrid& Grid, QString& eMotivoStock, QString& TC,
                                                         QString& Suc, QString& Nro, QString& Letra,
                                                         const QString& fecha, bool& EsDebito, int TipoMov,
                                                         qint32 SoloRegistro) {
    CabeceraAsiento c;
    using E = CabeceraAsiento::Estado;
    const auto error = [&](const QString& mensaje) {
        // A read that failed because the transaction was undone left nothing
        // to judge by: the unit tells the clerk why, once.
        if (!db::gBaseDatos().EnUnidadDeshecha())
            ui::msgBox(mensaje, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al Operador"));
        c.estado = E::Error;
        return c;
    };
    if (!usaAsientosXStock_)
        return c;
    db::DB_Dll& base = db::gBaseDatos();
    eMotivoStock.remove(QLatin1Char('\''));
    if (TipoMov != 99 && posting::tipoEnLista(TC, {"FC", "TK", "FKFC", "FP", "NC", "NCP", "ND"}))
        return c;
    if (posting::tipoEnLista(TC, {"FCC", "FPC", "NCC", "LNCC", "NCCP", "NDC", "LNDC"}))
        return c;

    const bool grillaDiferencias = Grid.objectName().compare(QStringLiteral("MSFlexGridDif"), Qt::CaseInsensitive) == 0;
    const auto motivoDe = [&](const char* clave) { eMotivoStock = app::Cfg(QString::fromLatin1(clave)); };
    switch (TipoMov) {
    case 1: motivoDe("MotivoStockRemito"); EsDebito = !grillaDiferencias; break;
    case 2: motivoDe("MotivoStockComodato"); EsDebito = !grillaDiferencias; break;
    case 3: motivoDe("MotivoStockTransferencias"); EsDebito = !grillaDiferencias; break;
    case 4: motivoDe("MotivoStockTransferencias"); EsDebito = grillaDiferencias; break;
    case 5:
        motivoDe("MotivoStockRecepcionOC");
        EsDebito = grillaDiferencias;
        c.columnaCosto = posting::colstk::ImporteSinIva;
        break;
    case 99: {
        if (posting::tipoEnLista(TC, {"FC", "TK", "TKFC", "FP", "ND"}))
            EsDebito = true;
        else if (posting::tipoEnLista(TC, {"NC", "NCFP"}))
            EsDebito = false;
        else
            return c;
        c.tcOrigenCmv = TC;
        c.cpteOrigenCmv = Suc + Nro + Letra;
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
            c.columnaCosto = posting::colstk::ImporteSinIva;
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
                return c;
            }
            c.cuentaCabecera = vb::Trim(posting::campoTexto(rs, QStringLiteral("COSTO_MERCADERIA")));
            c.detalle = posting::campoTexto(rs, QStringLiteral("Descripcion"));
            posting::cierraConsulta(base, rs);
            if (c.cuentaCabecera.isEmpty()) {
                if (!db::gBaseDatos().EnUnidadDeshecha())
                    ui::msgBox(QStringLiteral("No se puede generar el asiento de Costo de mercaderia!.. no esta configurada la cuenta"),
                           ui::Buttons::OK, ui::Icon::Information, QStringLiteral("Aviso al Operador"));
                return c;
            }
        } else {
            const std::optional<posting::MotivoStock> m = posting::leeMotivoStock(base, posting::codigoStock(eMotivoStock, 4));
            if (!m)
                return c;
            c.cuentaCabecera = m->cuenta;
            c.detalle = m->descripcion;
        }
    }
    if (c.cuentaCabecera.isEmpty())
        return c;

    if (SoloRegistro == 0) {
        QString asiento;
        if (numbering::ExisteAsientoComprobante(TC, Suc, Nro, Letra, asiento, QString(), true))
            return error(QStringLiteral("El comprobante ya ha Sido Cargado. Asiento ") + asiento);
    }
    c.tipoReg = numbering::ObtieneTipoRegCont(TC);
    if (c.tipoReg.isEmpty())
        return error(QStringLiteral("No se ha informado El Tipo de Registro que generará el Asiento, corrija esto "
                                    "desde configuración y vuelva a intentarlo"));
    const std::optional<vb::Date> dia = db::readDateText(vb::Trim(fecha));
    if (!dia)
        return error(QStringLiteral("La fecha del asiento no es válida: ") + fecha);
    c.mes = dia->toDateTime().date().month();
    c.fechaSql = posting::fechaSql(fecha);
    c.motivo = eMotivoStock;
    c.tc = TC;
    c.suc = Suc;
    c.nro = Nro;
    c.letra = Letra;
    c.esDebito = EsDebito;
    c.estado = E::Lista;
    return c;
}

QString ClsCmnCptes::GeneraAsientoStock(const ctl::FlexGrid& Grid, QString& eMotivoStock, QString& TC, QString& Suc,
                                        QString& Nro, QString& Letra, const QString& fecha, bool& EsDebito, int TipoMov,
                                        qint32 SoloRegistro, int& Secuencia, bool* HayError) {
    if (HayError)
        *HayError = false;
    if (!usaAsientosXStock_)
        return {};
    using E = CabeceraAsiento::Estado;
    if (asientosAcumulados_ && SoloRegistro != 0) {
        const bool bien = acumulaAsiento(Grid, eMotivoStock, TC, Suc, Nro, Letra, fecha, EsDebito, TipoMov,
                                         SoloRegistro, Secuencia);
        if (!bien && HayError)
            *HayError = true;
        return {};
    }
    const CabeceraAsiento c = cabeceraAsiento(Grid, eMotivoStock, TC, Suc, Nro, Letra, fecha, EsDebito, TipoMov,
                                              SoloRegistro);
    if (c.estado == E::Error && HayError)
        *HayError = true;
    if (c.estado != E::Lista)
        return {};
    db::DB_Dll& base = db::gBaseDatos();

    // Amounts per article, then per inventory account.
    std::vector<ImporteCuenta> articulos;
    const int desde = SoloRegistro != 0 ? SoloRegistro : 1;
    const int hasta = SoloRegistro != 0 ? SoloRegistro : Grid.Rows() - 1;
    for (int fila = desde; fila <= hasta; ++fila) {
        const QString articulo = posting::codigoStock(Grid.TextMatrix(fila, posting::colstk::Articulo), 25);
        const vb::Currency importe = importeFilaAsiento(Grid, fila, c.columnaCosto);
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
    vb::Currency total;
    const std::vector<FilaAsiento> filas =
        filasDeAsiento(c.cuentaCabecera, cuentasDeArticulos(base, articulos), c.esDebito, Secuencia, total);

    if (SoloRegistro == 0) {
        // A document's whole entry, under a number of its own.
        const qint32 numero = numbering::TomaNroAsiento(vb::Value(c.mes), vb::Value(qint64(app::gPeriodo)),
                                                        vb::Value(c.tipoReg));
        if (numero == 0) {
            avisaSinNumeroDeAsiento();
            if (HayError)
                *HayError = true;
            return {};
        }
        nroAsientoStock_ = numero;
        QString texto;
        for (const FilaAsiento& f : filas)
            texto += QStringLiteral("\r\n") + c.insert(f, f.importe, numero, total, TipoMov);
        return texto;
    }
    // Row by row, the rows join the document's one entry.
    const std::optional<UnionAsiento> u = c.une(base, filas, total, filas.empty() ? 1 : filas.front().secuencia);
    if (!u) {
        if (HayError)
            *HayError = true;
        return {};
    }
    if (u->numero != 0)
        nroAsientoStock_ = double(u->numero);
    QString texto;
    for (const QString& cambio : u->cambios)
        texto += QStringLiteral("\r\n") + cambio;
    for (const FilaAsiento& f : u->nuevas)
        texto += QStringLiteral("\r\n") + c.insert(f, f.importe, u->numero, u->total, TipoMov);
    return texto;
}

vb::Currency ClsCmnCptes::importeFilaAsiento(const ctl::FlexGrid& Grid, int fila, int columnaCosto) const {
    if (valorFilaAsiento_) {
        // The stock row's own quantity at the cost it was written with.
        const ValorFilaAsiento& v = *valorFilaAsiento_;
        const vb::Currency costo = columnaCosto == posting::colstk::ImporteSinIva ? v.importeSinIva : v.costo;
        const vb::Currency cantidad = vb::Currency::fromDouble(v.cantidad);
        return cantidad.toDouble() == v.cantidad ? costo * cantidad
                                                 : vb::Currency::fromDouble(costo.toDouble() * v.cantidad);
    }
    return posting::importe(Grid.TextMatrix(fila, columnaCosto))
           * posting::importe(Grid.TextMatrix(fila, posting::colstk::Cantidad));
}

// ---- Entries gathered over a closing's lines ------------------------------------------

void ClsCmnCptes::AcumulaAsientosStock(bool si) {
    if (si)
        asientosAcumulados_ = std::make_shared<AsientosAcumulados>();
    else
        asientosAcumulados_.reset();
}

bool ClsCmnCptes::acumulaAsiento(const ctl::FlexGrid& Grid, QString& eMotivoStock, QString& TC, QString& Suc,
                                 QString& Nro, QString& Letra, const QString& fecha, bool& EsDebito, int TipoMov,
                                 qint32 SoloRegistro, int& Secuencia) {
    using E = CabeceraAsiento::Estado;
    AsientosAcumulados& a = *asientosAcumulados_;
    // Every line of the document shares motive, accounts, register type and
    // date: read once. A failure is told again at every line, as posting
    // each alone would.
    if (!a.cabecera) {
        CabeceraAsiento c = cabeceraAsiento(Grid, eMotivoStock, TC, Suc, Nro, Letra, fecha, EsDebito, TipoMov,
                                            SoloRegistro);
        if (c.estado == E::Error)
            return false;
        a.cabecera = std::move(c);
    } else if (a.cabecera->estado == E::Lista) {
        eMotivoStock = a.cabecera->motivo;
        EsDebito = a.cabecera->esDebito;
    }
    const CabeceraAsiento& c = *a.cabecera;
    if (c.estado != E::Lista)
        return true;

    const QString articulo = posting::codigoStock(Grid.TextMatrix(SoloRegistro, posting::colstk::Articulo), 25);
    const vb::Currency importe = importeFilaAsiento(Grid, SoloRegistro, c.columnaCosto);
    // The article's inventory account: as the caller read it with the line,
    // when it read the master row of this very code; else as a line posted
    // alone reads it.
    std::optional<QString> cuenta;
    if (const ArticulosPrecargadosStock::Datos* p = ArticulosPrecargadosStock::busca(articulo)) {
        if (!p->cuentaContable.isNull())
            cuenta = p->cuentaContable.text();
    } else {
        auto it = a.cuentaLeida.constFind(articulo);
        if (it == a.cuentaLeida.constEnd()) {
            const std::vector<ImporteCuenta> cuentas = cuentasDeArticulos(db::gBaseDatos(), {{articulo, vb::Currency()}});
            it = a.cuentaLeida.insert(articulo, cuentas.empty() ? std::nullopt : std::optional(cuentas.front().codigo));
        }
        cuenta = *it;
    }
    if (cuenta && vb::Trim(*cuenta).isEmpty())
        cuenta.reset();
    if (!cuenta && importe != vb::Currency()) {
        // Its value would stand in the stock and nowhere in the journal.
        const QString codigo = vb::Trim(articulo);
        if (!a.sinCuenta.contains(codigo, Qt::CaseInsensitive))
            a.sinCuenta << codigo;
    }
    std::vector<ImporteCuenta> cuentas;
    if (cuenta)
        cuentas.push_back({*cuenta, importe});
    vb::Currency total;
    const std::vector<FilaAsiento> filas = filasDeAsiento(c.cuentaCabecera, cuentas, c.esDebito, Secuencia, total);
    a.total += total;
    // A pair met before adds to it; a new one joins the entry.
    for (const FilaAsiento& f : filas) {
        auto& porCuenta = a.porCuenta[f.debe ? 1 : 0];
        const auto it = porCuenta.find(f.cuenta);
        if (it != porCuenta.end()) {
            a.pares[it->second].importe += f.importe;
            continue;
        }
        porCuenta.emplace(f.cuenta, a.pares.size());
        a.pares.push_back(f);
    }
    return true;
}

void ClsCmnCptes::GrabaAsientosStock(const QString& SucNroLetra, bool& HayError, QString* Rechazo) {
    HayError = false;
    if (!asientosAcumulados_ || !asientosAcumulados_->cabecera
        || asientosAcumulados_->cabecera->estado != CabeceraAsiento::Estado::Lista)
        return;
    AsientosAcumulados& a = *asientosAcumulados_;
    if (!a.sinCuenta.isEmpty()) {
        // Told once, naming them all, and nothing of the posting is kept.
        constexpr int kNombrados = 20;
        QString lista = a.sinCuenta.mid(0, kNombrados).join(QStringLiteral(", "));
        if (a.sinCuenta.size() > kNombrados)
            lista += QStringLiteral(" y %1 más").arg(a.sinCuenta.size() - kNombrados);
        const QString texto = (a.sinCuenta.size() == 1 ? QStringLiteral("El artículo %1 no tiene cuenta contable de "
                                                                         "inventario")
                                                       : QStringLiteral("Los artículos %1 no tienen cuenta contable de "
                                                                        "inventario"))
                                  .arg(lista)
                              + QStringLiteral(": el asiento del movimiento de stock no podría llevar su valor.");
        HayError = true;
        if (Rechazo)
            *Rechazo = texto;
        else if (!db::gBaseDatos().EnUnidadDeshecha())
            ui::msgBox(texto, ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al Operador"));
        return;
    }
    if (a.pares.empty())
        return;
    CabeceraAsiento c = *a.cabecera;
    c.suc = SucNroLetra.left(4);
    c.nro = SucNroLetra.mid(4, 8);
    c.letra = SucNroLetra.mid(12, 1);
    db::DB_Dll& base = db::gBaseDatos();

    // The lines' rows join the document's entry (a new one under a new
    // number, for a number just taken).
    const std::optional<UnionAsiento> u = c.une(base, a.pares, a.total, 1);
    if (!u) {
        HayError = true;
        return;
    }
    if (u->numero != 0)
        nroAsientoStock_ = double(u->numero);
    // Each row once, with what every line added to it: the rows that stood
    // already each with its UPDATE, then the new ones in the order the lines
    // first met them, a hundred to an INSERT.
    constexpr int kFilasPorInsert = 100;
    const QString grabacion = CabeceraAsiento::ahora();
    QString texto;
    int filas = 0;
    const auto envia = [&] {
        if (!texto.isEmpty() && !posting::ejecutaTextoPosteo(base, texto, QStringLiteral("No se pudo grabar el asiento.")))
            HayError = true;
        texto.clear();
        filas = 0;
        return !HayError;
    };
    for (const QString& cambio : u->cambios) {
        texto = cambio;
        if (!envia())
            return;
    }
    for (const FilaAsiento& f : u->nuevas) {
        QStringList campos, valores;
        for (const db::CampoValor& cv : c.pares(f, f.importe, u->numero, u->total, 0, grabacion).lista()) {
            campos << cv.Campo;
            valores << cv.Valor;
        }
        texto += (filas == 0 ? QStringLiteral("INSERT INTO MV_ASIENTOS (") + campos.join(QLatin1Char(','))
                                   + QStringLiteral(") VALUES (")
                             : QStringLiteral(",("))
                 + valores.join(QLatin1Char(',')) + QLatin1Char(')');
        if (++filas == kFilasPorInsert && !envia())
            return;
    }
    envia();
}

} // namespace documents
