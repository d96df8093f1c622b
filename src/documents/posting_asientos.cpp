// The accounting entry of a stock movement in MV_ASIENTOS: a header row on
// the motive's account (or the cost of goods sold of a sales motive) for
// the whole value, and one row per inventory account of the articles, on
// the other side. Only the text is built here; the posting runs it with the
// stock row, inside its transaction, where the entry number is taken too.
//
// A closing posts thousands of lines of one document, each as if alone:
// there the entries are gathered row by row and written once at the end
// (see AcumulaAsientosStock), the same rows under the same numbers.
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
    // A row of the entry and what it adds up to: the amount of every line
    // that meets its account and side, under the number and sequence of the
    // line that met them first, whose own total it carries.
    struct Par {
        FilaAsiento fila;
        vb::Currency total;   // the first line's own total
        size_t linea = 0;     // which of the lines that insert rows met it first
    };
    std::vector<Par> pares;   // in the order the lines first met them
    std::map<QString, size_t, MenorComoElServidor> porCuenta[2];   // by side ("H", "D")
    size_t lineas = 0;        // lines that met a pair first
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
            posting::abreConsulta(
                base, QStringLiteral("SELECT CUENTACONTABLE, Descripcion FROM V_TA_MOTIVOSTOCK WHERE IDMOTIVOSTOCK = ") + motivo,
                rs);
            if (rs.Eof()) {
                posting::cierraConsulta(base, rs);
                return c;
            }
            c.cuentaCabecera = vb::Trim(posting::campoTexto(rs, QStringLiteral("CUENTACONTABLE")));
            c.detalle = posting::campoTexto(rs, QStringLiteral("Descripcion"));
            posting::cierraConsulta(base, rs);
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
        const vb::Currency importe = posting::importe(Grid.TextMatrix(fila, c.columnaCosto))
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
    vb::Currency total;
    const std::vector<FilaAsiento> filas =
        filasDeAsiento(c.cuentaCabecera, cuentasDeArticulos(base, articulos), c.esDebito, Secuencia, total);

    // Row by row, a row whose key the document's entry already holds adds
    // its amount to it. The entry takes its number only when some row is
    // inserted: a movement that adds to rows written before leaves no gap in
    // the journal.
    std::vector<bool> existe(filas.size(), false);
    bool inserta = false;
    for (size_t i = 0; i < filas.size(); ++i) {
        if (SoloRegistro != 0) {
            ado::Recordset rs;
            posting::abreConsulta(base,
                                  QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock) ")
                                      + c.clave(filas[i].cuenta, ladoAsiento(filas[i].debe)),
                                  rs);
            existe[i] = !rs.Eof();
            posting::cierraConsulta(base, rs);
        }
        inserta = inserta || !existe[i];
    }
    // The number: one of its own for a document and for each line posted as
    // if alone; the later rows of a document posted row by row share the
    // first number the document took.
    if (SoloRegistro <= 1 || filasSueltas_)
        nroAsientoDelDocumento_ = false;
    if (inserta && !nroAsientoDelDocumento_) {
        const qint32 numero = numbering::TomaNroAsiento(vb::Value(c.mes), vb::Value(qint64(app::gPeriodo)),
                                                        vb::Value(c.tipoReg));
        if (numero == 0) {
            if (!db::gBaseDatos().EnUnidadDeshecha())
                ui::msgBox(QStringLiteral("No se pudo tomar el número de asiento."), ui::Buttons::OK, ui::Icon::Critical,
                           QStringLiteral("Aviso al Operador"));
            if (HayError)
                *HayError = true;
            return {};
        }
        nroAsientoStock_ = numero;
        nroAsientoDelDocumento_ = true;
    }
    QString texto;
    for (size_t i = 0; i < filas.size(); ++i)
        texto += QStringLiteral("\r\n")
                 + (existe[i] ? c.update(filas[i], filas[i].importe)
                              : c.insert(filas[i], filas[i].importe, qint64(nroAsientoStock_), total, TipoMov));
    return texto;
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
    const vb::Currency importe = posting::importe(Grid.TextMatrix(SoloRegistro, c.columnaCosto))
                                 * posting::importe(Grid.TextMatrix(SoloRegistro, posting::colstk::Cantidad));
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
    std::vector<ImporteCuenta> cuentas;
    if (cuenta)
        cuentas.push_back({*cuenta, importe});
    vb::Currency total;
    const std::vector<FilaAsiento> filas = filasDeAsiento(c.cuentaCabecera, cuentas, c.esDebito, Secuencia, total);

    // A pair met before adds to it; a new one is this line's.
    bool primera = true;
    for (const FilaAsiento& f : filas) {
        auto& porCuenta = a.porCuenta[f.debe ? 1 : 0];
        const auto it = porCuenta.find(f.cuenta);
        if (it != porCuenta.end()) {
            a.pares[it->second].fila.importe += f.importe;
            continue;
        }
        if (primera)
            ++a.lineas;
        primera = false;
        porCuenta.emplace(f.cuenta, a.pares.size());
        a.pares.push_back({f, total, a.lineas - 1});
    }
    return true;
}

void ClsCmnCptes::GrabaAsientosStock(const QString& SucNroLetra, bool& HayError) {
    HayError = false;
    if (!asientosAcumulados_ || !asientosAcumulados_->cabecera
        || asientosAcumulados_->cabecera->estado != CabeceraAsiento::Estado::Lista || asientosAcumulados_->pares.empty())
        return;
    AsientosAcumulados& a = *asientosAcumulados_;
    CabeceraAsiento c = *a.cabecera;
    c.suc = SucNroLetra.left(4);
    c.nro = SucNroLetra.mid(4, 8);
    c.letra = SucNroLetra.mid(12, 1);
    db::DB_Dll& base = db::gBaseDatos();

    // The pairs the document's entry already holds (none for a new number):
    // the lines add to them instead of inserting them.
    std::map<QString, bool, MenorComoElServidor> existentes[2];
    {
        ado::Recordset rs;
        posting::abreConsulta(base,
                              QStringLiteral("SELECT CUENTA, [DEBE-HABER] FROM MV_ASIENTOS  with(nolock)  WHERE TC = ")
                                  + posting::textoSql(tcAsiento(c.tc)) + QStringLiteral(" AND SUCURSAL = ")
                                  + posting::textoSql(c.suc) + QStringLiteral(" AND NUMERO = ") + posting::textoSql(c.nro)
                                  + QStringLiteral(" AND LETRA = ") + posting::textoSql(c.letra),
                              rs);
        for (; rs.State() == ado::adStateOpen && !rs.Eof(); rs.MoveNext()) {
            const QString lado = vb::Trim(rs.Fields(1L).Value().text());
            if (posting::igualesTexto(lado, QStringLiteral("D")) || posting::igualesTexto(lado, QStringLiteral("H")))
                existentes[posting::igualesTexto(lado, QStringLiteral("D")) ? 1 : 0][rs.Fields(0L).Value().text()] = true;
        }
        posting::cierraConsulta(base, rs);
    }
    std::vector<bool> existe(a.pares.size(), false);
    std::vector<bool> inserta(a.lineas, false);
    for (size_t i = 0; i < a.pares.size(); ++i) {
        const AsientosAcumulados::Par& p = a.pares[i];
        existe[i] = existentes[p.fila.debe ? 1 : 0].count(p.fila.cuenta) > 0;
        if (!existe[i])
            inserta[p.linea] = true;
    }
    // One number for each line that inserts a row, in the order of the lines.
    std::vector<qint64> numeroDe(a.lineas, 0);
    int cuantos = 0;
    for (size_t l = 0; l < a.lineas; ++l)
        cuantos += inserta[l] ? 1 : 0;
    if (cuantos > 0) {
        const std::vector<qint32> numeros = numbering::TomaNrosAsiento(
            vb::Value(c.mes), vb::Value(qint64(app::gPeriodo)), vb::Value(c.tipoReg), cuantos);
        if (numeros.empty()) {
            if (!db::gBaseDatos().EnUnidadDeshecha())
                ui::msgBox(QStringLiteral("No se pudo tomar el número de asiento."), ui::Buttons::OK, ui::Icon::Critical,
                           QStringLiteral("Aviso al Operador"));
            HayError = true;
            return;
        }
        size_t k = 0;
        for (size_t l = 0; l < a.lineas; ++l)
            if (inserta[l])
                numeroDe[l] = numeros[k++];
        nroAsientoStock_ = numeros.back();
    }
    // Each row once, with what every line added to it, in the order the
    // lines first wrote them: the new rows a hundred to an INSERT (a sheet
    // whose articles have an account each writes a row per line), the rows
    // that stood already each with its UPDATE.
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
    for (size_t i = 0; i < a.pares.size(); ++i) {
        const AsientosAcumulados::Par& p = a.pares[i];
        if (existe[i]) {
            if (!envia())
                return;
            texto = c.update(p.fila, p.fila.importe);
            if (!envia())
                return;
            continue;
        }
        QStringList campos, valores;
        for (const db::CampoValor& cv : c.pares(p.fila, p.fila.importe, numeroDe[p.linea], p.total, 0, grabacion).lista()) {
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
