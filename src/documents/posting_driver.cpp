// The stock posting driver: the passes over the articles grid, the serial,
// lot and size items of each line, the sequence of the rows, and the
// sending of every row with its accounting entry inside one transaction.
#include "documents/clscmncptes.h"
#include "documents/posting.h"
#include "documents/posting_comun.h"
#include "documents/posting_estado.h"

#include "app/display.h"
#include "app/globals.h"
#include "app/settings.h"
#include "db/errordialogs.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/text.h"

namespace documents {

// What ActualizaStock keeps between calls for one document. Type, number and business unit form
// the key; while they stay the same, the settings below are not read again, so a setting changed
// halfway through a document has no effect until another document begins.
struct ClsCmnCptes::DatosDocumentoStock {
    QString tc, sucNroLetra, unegocio;
    int signo = 0;   // 0: not read yet
    bool compras = false;
    bool cargaInsumos = false, loteAutomatico = false, loteAutomaticoOP = false, equivUD = false, irOblig = false;
    bool descargaInsumos = false;
    QString depositoDefault, motivoDefault, cuentaCtroDist;
    // The movement date of the last call and its literal: a document posted
    // line by line gives the same date to every call.
    QString fecha, fechaSql;
    // The prepared INSERT of the document's stock rows.
    posting::InsertFilaStock insertFila;
};

namespace {

using posting::colstk::Articulo;

const QChar kMarcaItem = QChar(0xFF);
const QString kSinDetalleStock = QStringLiteral("No se pudo grabar el movimiento de stock.");

bool esSiStock(const QString& v) { return posting::igualesTexto(vb::Trim(v), QStringLiteral("SI")); }
bool esTipo(const QString& tc, const char* t) { return posting::tipoEnLista(tc, {t}); }
// An argument holding this mark is not a value. ActualizaStock raises the matching flag in the
// state and leaves the argument unquoted.
bool esMarca(const QString& v) { return posting::igualesTexto(vb::Trim(v), QLatin1String(posting::kMarcaGrilla)); }

// The lot part (before the first 255 character) and the serial part (after it).
QString parteLote(const QString& entrada) {
    const qsizetype p = entrada.indexOf(kMarcaItem);
    return p < 0 ? entrada : entrada.left(p);
}
// An entry without the separator is all lot: "L5" gives the lot "L5" and an empty serial.
QString parteSerie(const QString& entrada) {
    const qsizetype p = entrada.indexOf(kMarcaItem);
    return p < 0 ? QString() : entrada.mid(p + 1);
}

// The transaction the posting runs in: the caller's when there is one,
// else its own. Only its own is committed or rolled back here; on a failure
// inside the caller's, the caller rolls back (HayError tells it to).
class TransaccionPosteo {
public:
    // BeginTrans answers with the nesting level: 1 means the transaction was opened here, 2 or
    // more that the caller already had one.
    explicit TransaccionPosteo(ado::Connection& cn) : cn_(cn) {
        nivel_ = cn_.BeginTrans();
        abierta_ = true;
    }
    // An exit that never reached termina, an exception included, counts as a failure.
    ~TransaccionPosteo() { termina(false); }
    void termina(bool bien) {
        if (!abierta_)
            return;
        // Cleared before the attempt, so that a commit that throws is not tried again by the
        // destructor.
        abierta_ = false;
        try {
            if (bien || nivel_ > 1)
                cn_.CommitTrans();   // the caller's: only its nesting level closes
            else
                cn_.RollbackTrans();
        } catch (const core::VbError&) {
            // A transaction undone meanwhile refuses an inner level's commit
            // and leaves the level to its rollback.
            if (nivel_ > 1 && cn_.TransactionDepth() >= nivel_) {
                try {
                    cn_.RollbackTrans();
                } catch (const core::VbError&) {
                }
            }
        }
    }

private:
    ado::Connection& cn_;
    long nivel_ = 0;
    bool abierta_ = false;
};

} // namespace

// Posts the grid's lines as stock rows. It checks the arguments, opens the transaction, loads the
// document's settings, turns the arguments into SQL literals, runs one or two passes over the
// lines, posts the production inputs and commits. In direct mode each row is sent together with
// its own accounting entry; with GeneraSentenciaSQL the same steps append text to SqlTemp, and one
// entry for the whole document closes it. The by-reference arguments are rewritten along the way,
// so a caller that needs its originals must pass copies.
void ClsCmnCptes::ActualizaStock(ctl::FlexGrid& MSFlexGrid2, const QString& Tc, const QString& SucNroLetra,
                                 const QString& IdComplemento, const QString& Fecha, QString& IdDeposito,
                                 QString& IdDepositoDestino, QString& IdMotivoStock, QString& TcOrigen,
                                 QString& ComprobanteOrigen, bool EsTransferencia, const QString& Cuenta,
                                 bool GeneraSentenciaSQL, QString& SqlTemp, bool& HayError, const QString& IdTecnico,
                                 QString& LoteFijo, const QString& Aduana, const QString& LoteOrigen, int SignoRemota,
                                 bool MuestraCartel, const QString& IdVendedor, float SecuenciaFija,
                                 const QString& ArtMoneda, vb::Currency ArtCotizacion) {
    HayError = false;
    if (posteando_) {
        // The window's handlers cannot start a second posting halfway
        // through the first.
        ui::msgBox(QStringLiteral("Ya se está grabando un movimiento de stock; espere a que termine."),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Atencion!"));
        HayError = true;
        return;
    }
    if (vb::Trim(app::gUNegocio).isEmpty()) {
        ui::msgBox(QStringLiteral("ERROR EN ASIGNACION DE UNIDAD DE NEGOCIO\r\n"
                                  "Verifique si el usuario tiene asignado una unidad de negocio"),
                   ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Atencion!"));
        HayError = true;
        return;
    }
    posting::EstadoPosteo e;
    const bool mismaFecha = datosDocumentoStock_ && datosDocumentoStock_->tc == Tc
                            && datosDocumentoStock_->sucNroLetra == SucNroLetra && datosDocumentoStock_->fecha == Fecha
                            && !datosDocumentoStock_->fechaSql.isEmpty();
    e.fechaSql = mismaFecha ? datosDocumentoStock_->fechaSql : posting::fechaSql(Fecha);
    if (e.fechaSql.isEmpty()) {
        ui::msgBox(QStringLiteral("La fecha del movimiento de stock no es válida: ") + Fecha, ui::Buttons::OK,
                   ui::Icon::Critical, QStringLiteral("Atencion!"));
        HayError = true;
        return;
    }
    // Raised only after the checks that return early, and lowered by FinPosteo on whatever exit
    // follows. FinPosteo is declared before the transaction object and so destroyed after it: the
    // mark falls once the transaction is closed.
    posteando_ = true;
    struct FinPosteo {
        bool& marca;
        ~FinPosteo() { marca = false; }
    } finPosteo{posteando_};

    db::DB_Dll& base = db::gBaseDatos();
    app::Dll_Display* cartel = MuestraCartel ? &app::gCartel() : nullptr;
    TransaccionPosteo transaccion(base.gCnn);
    bool fallo = false;
    // The flag stays up even if the answer lets the step runner carry on. That is why the calls to
    // paso below also test fallo, at once or after the item.
    const core::ErrorAnswer dialogo = [&](const core::VbError& err) {
        fallo = true;
        if (cartel)
            cartel->CartelCerrar();
        return base.TratamientoErrores(err, db::EstiloErrorPorDefecto, QStringLiteral("ActualizaStock"));
    };
    // Every step that fails raises the flag, whatever the user answers.
    const auto paso = [&](const core::Step& s) { return core::runStep(s, dialogo); };
    bool avisado = false;   // a failure the user was already told of
    // The common failure exit. It drops the rows insertFila holds before undoing the transaction,
    // so that a later call cannot send rows of a posting that failed. It shows no message: whoever
    // calls it has already had the user told.
    const auto falla = [&] {
        HayError = true;
        if (datosDocumentoStock_)
            datosDocumentoStock_->insertFila.descarta();
        transaccion.termina(false);
        if (cartel)
            cartel->CartelCerrar();
    };

    // Document type and settings, read once per document.
    const bool mismoDocumento = datosDocumentoStock_ && datosDocumentoStock_->tc == Tc
                                && datosDocumentoStock_->sucNroLetra == SucNroLetra
                                && datosDocumentoStock_->unegocio == app::gUNegocio;
    // The new data is built aside and adopted only when the settings were read and the previous
    // document's rows were sent. Until then datosDocumentoStock_ still points at the previous
    // document, whose insertFila is the one falla must empty.
    if (!mismoDocumento) {
        auto d = std::make_shared<DatosDocumentoStock>();
        d->tc = Tc;
        d->sucNroLetra = SucNroLetra;
        d->unegocio = app::gUNegocio;
        if (!paso([&] {
                d->cargaInsumos = esSiStock(app::Cfg(QStringLiteral("CargaInsumosProduccion")));
                d->loteAutomatico = esSiStock(app::Cfg(QStringLiteral("AsignacionAutomaticaDeLoteING")));
                d->loteAutomaticoOP = esSiStock(app::Cfg(QStringLiteral("AsignacionAutomaticaDeLoteINGOP")));
                d->equivUD = esSiStock(app::Cfg(QStringLiteral("ConfirmaUDEquiv")));
                const QString ir = vb::Trim(app::Cfg(QStringLiteral("IR_Oblig")));
                // Unlike the yes/no settings above, anything other than blank or NO turns this one
                // on.
                d->irOblig = !ir.isEmpty() && !posting::igualesTexto(ir, QStringLiteral("NO"));
                d->depositoDefault = app::Cfg(QStringLiteral("DepositoDefault"));
                d->motivoDefault = app::Cfg(QStringLiteral("MotivoStockDefault"));
                d->cuentaCtroDist = app::Cfg(QStringLiteral("CuentaCtroDist"));
                d->descargaInsumos = esSiStock(app::Cfg(QStringLiteral("DescargaInsumosProduccion")));
                d->compras = posting::igualesTexto(
                    vb::Trim(base.DatosTabla(QStringLiteral("V_TA_CPTE"), Tc, QStringLiteral("SISTEMA")).text()),
                    QStringLiteral("COMPRAS"));
            })
            || fallo) {
            falla();
            return;
        }
        // The rows the document before kept go before this one's.
        if (datosDocumentoStock_ && datosDocumentoStock_->insertFila.pendientes()) {
            try {
                datosDocumentoStock_->insertFila.graba(base);
            } catch (const core::VbError& err) {
                if (!base.EnUnidadDeshecha())
                    ui::msgBox(err.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
                falla();
                return;
            }
        }
        d->insertFila.agrupa(agrupaFilasStock_);
        datosDocumentoStock_ = d;
    }
    datosDocumentoStock_->fecha = Fecha;
    datosDocumentoStock_->fechaSql = e.fechaSql;
    // Repeated here because AgrupaFilasStock may have changed the choice between two calls for the
    // same document.
    datosDocumentoStock_->insertFila.agrupa(agrupaFilasStock_);
    // A reference into the kept data, not a copy: the sign stored further down through
    // datosDocumentoStock_ is seen through doc as well.
    const DatosDocumentoStock& doc = *datosDocumentoStock_;

    // Arguments.
    e.grid = &MSFlexGrid2;
    e.tc = Tc;
    e.sucNroLetra = SucNroLetra;
    e.idComplemento = IdComplemento;
    e.esTransferencia = EsTransferencia;
    e.cuenta = Cuenta;
    e.idTecnico = IdTecnico;
    e.aduana = Aduana;
    e.loteOrigen = LoteOrigen;
    e.idVendedor = IdVendedor;
    e.artMoneda = ArtMoneda;
    e.artCotizacion = ArtCotizacion;
    e.signoRemota = SignoRemota;
    e.compras = doc.compras;
    e.equivUD = doc.equivUD;
    e.lenDesc = lenDesc_;
    e.tasaPIVA = tasaPIVA_;
    e.depositoDefault = posting::textoSql(posting::codigoStock(doc.depositoDefault, 4));
    const bool esOP = esTipo(Tc, "OP");

    // The code is widened first, then either recognised as the mark or trimmed again and quoted.
    // From here on an origin type of OC reads 'OC', apostrophes included, which is the form the
    // reception test below compares with.
    TcOrigen = posting::codigoStock(TcOrigen, 4);
    bool tieneSPNL = false;
    if (esOP && !paso([&] { tieneSPNL = TieneSPNL(Tc, SucNroLetra); })) {
        falla();
        return;
    }
    if (esMarca(TcOrigen))
        e.marcaTcOrigen = true;
    else
        TcOrigen = vb::Trim(TcOrigen).isEmpty() ? QStringLiteral("NULL") : posting::textoSql(vb::Trim(TcOrigen));
    // Trimming serves only the test for blank; the literal keeps the number's spaces as they came.
    if (esMarca(ComprobanteOrigen))
        e.marcaCpteOrigen = true;
    else
        ComprobanteOrigen = vb::Trim(ComprobanteOrigen).isEmpty() ? QStringLiteral("NULL")
                                                                  : posting::textoSql(ComprobanteOrigen);
    if (esMarca(IdDeposito))
        e.marcaDeposito = true;
    else if (!vb::Trim(IdDeposito).isEmpty())
        IdDeposito = posting::textoSql(posting::codigoStock(IdDeposito, 4));
    else
        IdDeposito = e.depositoDefault;
    // With the mark, e.motivo starts empty, and the value it holds after the rows is handed back
    // to the caller at the end.
    if (esMarca(IdMotivoStock)) {
        e.marcaMotivo = true;
    } else {
        IdMotivoStock = posting::motivoDelPosteo(IdMotivoStock, doc.motivoDefault);
        e.motivo = IdMotivoStock;
    }
    IdDepositoDestino = vb::Trim(IdDepositoDestino).isEmpty()
                            ? QStringLiteral("NULL")
                            : posting::textoSql(posting::codigoStock(IdDepositoDestino, 4));
    e.idDeposito = IdDeposito;
    e.idDepositoDestino = IdDepositoDestino;
    e.tcOrigen = TcOrigen;
    e.comprobanteOrigen = ComprobanteOrigen;

    if (cartel)
        cartel->CartelInicio(QStringLiteral("Grabando Stock...."), false);

    // The reception date of the purchase order a purchase document comes
    // from, set only while it is empty. In statement mode it joins the batch.
    if ((esTipo(Tc, "FCC") || esTipo(Tc, "RMC")) && posting::igualesTexto(TcOrigen, QStringLiteral("'OC'"))
        && !doc.irOblig) {
        // Both origin values are already SQL literals here, so they are joined without textoSql. A
        // second receipt against the same order finds the date filled in and leaves it alone.
        const QString recepcion = QStringLiteral("if exists(select * from c_mv_cpte  with(nolock)  where TC=") + TcOrigen
                                  + QStringLiteral(" and IDCOMPROBANTE=") + ComprobanteOrigen
                                  + QStringLiteral(" and fecharecepcion is null) ")
                                  + QStringLiteral(" UPDATE c_mv_cpte set FechaRecepcion=") + e.fechaSql
                                  + QStringLiteral(" where TC=") + TcOrigen + QStringLiteral(" and IDCOMPROBANTE=")
                                  + ComprobanteOrigen;
        // Statement mode only collects text, with a carriage return before each piece; nothing is
        // sent from here.
        if (GeneraSentenciaSQL) {
            SqlTemp += QLatin1Char('\r') + recepcion;
        } else if (!posting::ejecutaTextoPosteo(base, recepcion, kSinDetalleStock)) {
            falla();
            return;
        }
    }

    // Sign, automatic lot and sequence.
    int signo = SignoRemota;
    // A sign given by the caller wins and is not stored. Otherwise the type's sign is looked up
    // once and kept with the document's data.
    if (signo == 0) {
        if (datosDocumentoStock_->signo == 0 && !paso([&] { datosDocumentoStock_->signo = ObtieneSignoComprobante(Tc, false); })) {
            falla();
            return;
        }
        // An unknown type comes back as 0 and is posted as outgoing. Storing -1 in its place keeps
        // later calls for this document from repeating the lookup and its message.
        signo = doc.signo == 0 ? -1 : doc.signo;
        if (doc.signo == 0)
            datosDocumentoStock_->signo = -1;
    }
    // The automatic lot is for what comes into stock: a line of a negative
    // quantity under an incoming type (a count's shortage) takes it out, and
    // goes without it, as it would with the setting off; a lot that held
    // nothing would go below zero. It is reserved inside the posting's
    // transaction when the first line that comes in needs it: another
    // workstation posting meanwhile takes the next.
    const bool loteAutomatico = signo == 1 && (doc.loteAutomatico || (esOP && doc.loteAutomaticoOP));
    bool loteReservado = false;
    // With the automatic lot on, the caller's LoteFijo is not used as input: it is overwritten
    // with the reserved number when a line needs one.
    e.loteFijo = loteAutomatico ? QString() : LoteFijo;
    // A transfer takes goods out in its first pass and brings them in during the second. A
    // production order brings in the lines marked "-1" first and takes out the rest second; when
    // it already has its spnl rows, only the first pass runs.
    int pasadas = (EsTransferencia || esOP) ? 2 : 1;
    if (esOP && tieneSPNL)
        pasadas = 1;
    // This is the number before the first row, since the item loop adds 1 ahead of writing: a
    // SecuenciaFija of 5 gives the first item 6.
    e.secuencia = SecuenciaFija > 0 ? double(SecuenciaFija) : 0;
    if (esOP) {
        e.idDepositoDestino = e.idDeposito;
        // A production order doesn't use SecuenciaFija: its numbering follows the highest sequence
        // already stored for the same document, so rows added later do not reuse numbers.
        if (!paso([&] {
                ado::Recordset rs;
                posting::abreConsulta(base,
                                      QStringLiteral("SELECT MAX(SECUENCIA) AS MAX_SECUENCIA FROM V_MV_STOCK WHERE TC = ")
                                          + posting::textoSql(posting::codigoStock(Tc, 4))
                                          + QStringLiteral(" AND IDCOMPROBANTE = ") + posting::textoSql(SucNroLetra),
                                      rs);
                e.secuencia = rs.Eof() ? 0 : posting::doble(posting::campoTexto(rs, QStringLiteral("MAX_SECUENCIA")));
                posting::cierraConsulta(base, rs);
                if (e.secuencia != 0)
                    e.secuencia += 1;
            })) {
            falla();
            return;
        }
    }

    // The number is cut by position, 4 + 8 + 1 characters: "000100000123A" gives "0001",
    // "00000123" and "A".
    const QString suc = vb::Mid(SucNroLetra, 1, 4);
    const QString nro = vb::Mid(SucNroLetra, 5, 8);
    const QString letra = vb::Mid(SucNroLetra, 13, 1);
    const int filas = MSFlexGrid2.Rows() - 1;
    posting::FilaStock filaStock;
    // The counter lives in the state because the row builder receives it too. After the loop it
    // stands one past the last pass (2 after one pass, 3 after two), and that value goes on to
    // descargaInsumos unless the document is a transfer.
    for (e.pasada = 1; e.pasada <= pasadas; ++e.pasada) {
        e.signo = signo;
        if (esOP)
            e.signo = e.pasada == 1 ? 1 : -1;
        else if (EsTransferencia)
            e.signo = e.pasada == 1 ? -1 : 1;
        for (int fila = 1; fila <= filas; ++fila) {
            const auto celda = [&](int c) { return MSFlexGrid2.TextMatrix(fila, c); };
            if (celda(Articulo).isEmpty())
                continue;
            // A quantity of more decimals than an amount is still one: the
            // row carries it as the line holds it.
            const double cantidadLinea = posting::cantidadExacta(celda(posting::colstk::Cantidad));
            // Both have to be zero for the line to be skipped: a quantity of 0 with 3 in Bultos is
            // still posted.
            if (cantidadLinea == 0 && posting::importe(celda(posting::colstk::Bultos)) == vb::Currency())
                continue;
            // Emptied once per line and not per item: an outgoing item without a lot of its own
            // goes on using the previous item's, but must not inherit one from another line.
            e.lote.clear();
            if (loteAutomatico) {
                // The number is reserved once per call, by the first line that qualifies; later
                // incoming lines share it. A posting with no such line uses up no number.
                if (e.signo == 1 && cantidadLinea > 0) {
                    if (!loteReservado) {
                        if (!paso([&] { LoteFijo = ReservaLoteAutomatico(); })) {
                            falla();
                            return;
                        }
                        loteReservado = true;
                    }
                    e.loteFijo = LoteFijo;
                } else {
                    // Without this, a shortage line after an incoming one would still carry the
                    // reserved lot.
                    e.loteFijo.clear();
                }
            }
            if (esOP) {
                // The cell's exact text splits the order's lines between the passes, so a line is
                // never posted in both.
                const bool primera = celda(posting::colstk::CantidadInsumo) == QLatin1String("-1");
                if (e.pasada == 1 ? !primera : primera)
                    continue;
            }
            const bool talle = posting::banderaPermisiva(celda(posting::colstk::PideTalle));
            const bool pideSerie = posting::banderaPermisiva(celda(posting::colstk::PideSerie));
            const bool pideLote = posting::banderaPermisiva(celda(posting::colstk::PideLote));
            const QString lotes = celda(posting::colstk::Lotes);
            const QString series = celda(posting::colstk::Series);
            // Outgoing lines, sizes and transfers count their items in the Lotes cell; other
            // incoming lines are counted from the Series cell, with Lotes as the second source.
            // The count decides below how many rows the line gives.
            if (e.signo == 1) {
                if (talle || EsTransferencia)
                    e.cantidadItems = Cuenta_Series_Lotes(lotes, QString(), false);
                else
                    e.cantidadItems = Cuenta_Series_Lotes(series, lotes, pideSerie);
            } else {
                e.cantidadItems = Cuenta_Series_Lotes(lotes, QString(), false);
            }
            // Items are numbered from 1 and the first is always tried, so a line with no lots or
            // serials still gives its one row.
            for (qint16 item = 1;; ++item) {
                bool escribe = true;
                bool corta = false;
                const bool bien = paso([&] {
                    e.secuencia += 1;
                    // The line's whole quantity is the starting value; the branches below replace
                    // it when the item brings its own.
                    e.cantidadItem = posting::doble(celda(posting::colstk::Cantidad));
                    const auto codigo25 = [](const QString& v) { return posting::codigoStock(v, 25); };
                    // The two cells run in parallel. For sizes, transfers and outgoing lines the
                    // Series item is not a serial but the quantity that goes with the Lotes item
                    // of the same position.
                    const QString itemLote = ExtraeSerieLote(lotes, item);
                    const QString itemSerie = ExtraeSerieLote(series, item);
                    // Leaves out an item without quantity and gives its sequence number back, so
                    // the next row takes it and no gap remains.
                    const auto salta = [&] {
                        if (e.cantidadItem == 0) {
                            escribe = false;
                            e.secuencia -= 1;
                        }
                    };
                    if (e.signo == 1) {
                        e.lote = codigo25(itemLote);
                        e.serie = codigo25(itemSerie);
                        const QString perecedero = vb::Trim(celda(posting::colstk::Perecedero));
                        // For a perishable the whole Lotes cell is one lot, not a list, and the
                        // quantity stays the line's.
                        if (posting::banderaPermisiva(perecedero.isEmpty() ? QStringLiteral("0") : perecedero)) {
                            e.lote = codigo25(lotes);
                            if (vb::Trim(e.lote).isEmpty() && !vb::Trim(e.loteFijo).isEmpty())
                                e.lote = codigo25(e.loteFijo);
                        } else if (talle && !vb::Trim(itemLote).isEmpty()) {
                            // For sizes the lot comes from the Lotes item and its quantity from
                            // the Series item, so an item of 0 gives no row.
                            e.lote = codigo25(parteLote(itemLote));
                            e.serie.clear();
                            e.cantidadItem = posting::doble(itemSerie);
                            salta();
                        } else if (!talle) {
                            if (e.lote.contains(kMarcaItem))
                                e.lote = codigo25(e.lote.left(e.lote.size() - 1));
                            if (vb::Trim(e.lote).isEmpty() && !vb::Trim(e.loteFijo).isEmpty())
                                e.lote = codigo25(e.loteFijo);
                            // Articles with serials move one unit per row: an entry made of L5,
                            // the separator and 900 gives lot L5, serial 900 and quantity 1. In a
                            // transfer the entry comes from the Lotes cell and the quantity from
                            // the Series cell.
                            if (pideSerie) {
                                const QString entrada = EsTransferencia ? itemLote : itemSerie;
                                if (!vb::Trim(entrada).isEmpty()) {
                                    if (entrada.contains(kMarcaItem)) {
                                        e.lote = parteLote(entrada);
                                        e.serie = parteSerie(entrada);
                                    }
                                    e.lote = codigo25(e.lote);
                                    e.serie = codigo25(e.serie);
                                    e.cantidadItem = EsTransferencia ? posting::doble(itemSerie) : 1;
                                    salta();
                                }
                            } else if (vb::Trim(e.loteFijo).isEmpty()) {
                                // The first item normally keeps the line's quantity; from the
                                // second on, or from the first in a transfer that asks for lots,
                                // the Series item gives it. If that reads 0, the item is left out
                                // when lots are asked for, and otherwise takes the line's
                                // quantity.
                                if (item > 1 || (EsTransferencia && pideLote)) {
                                    e.cantidadItem = posting::doble(itemSerie);
                                    if (e.cantidadItem == 0) {
                                        if (pideLote)
                                            salta();
                                        else
                                            e.cantidadItem = cantidadLinea;
                                    }
                                }
                            }
                        }
                    } else {
                        // This writes into the caller's grid, so code that reads the cell later
                        // finds "0" instead of a blank.
                        if (vb::Trim(celda(posting::colstk::PideTalle)).isEmpty())
                            MSFlexGrid2.setTextMatrix(fila, posting::colstk::PideTalle, QStringLiteral("0"));
                        if (talle) {
                            e.lote = codigo25(itemLote);
                            if (!vb::Trim(e.lote).isEmpty())
                                e.lote.chop(1);
                            e.serie.clear();
                            e.cantidadItem = posting::doble(itemSerie);
                            salta();
                        } else if (!vb::Trim(itemLote).isEmpty()) {
                            // On the way out the Lotes item gives lot and serial and the Series
                            // item the quantity: "L5" beside "3" takes 3 out of lot L5 with no
                            // serial.
                            e.lote = codigo25(parteLote(itemLote));
                            e.serie = itemLote.contains(kMarcaItem) ? codigo25(parteSerie(itemLote)) : QString();
                            e.cantidadItem = posting::doble(itemSerie);
                            salta();
                        } else {
                            e.serie.clear();   // the lot stays the previous item's
                        }
                    }
                    // This leaves only the step; the loop goes on to the next item.
                    if (!escribe)
                        return;
                    // For an order that already has its spnl rows, a negative item ends the line
                    // without writing it; the next line carries on as usual.
                    if (esOP && tieneSPNL && e.cantidadItem < 0) {
                        corta = true;
                        return;
                    }
                    // The text is wanted only in statement mode; a direct
                    // posting binds the row's values.
                    const QString sentencia = posting::sentenciaFilaStock(e, fila, &filaStock, GeneraSentenciaSQL);
                    if (cartel) {
                        bool cancelado = false;
                        cartel->CartelMostrar(cancelado, vb::Value(QStringLiteral("Grabando Stock...")),
                                              vb::Value(vb::Trim(celda(Articulo)) + QStringLiteral("  ")
                                                        + celda(posting::colstk::Descripcion)),
                                              vb::Value(QString::number(fila) + QStringLiteral(" de ")
                                                        + QString::number(filas)));
                    }
                    // No entry is made per row in this mode; the one for the whole document is
                    // added after the production inputs.
                    if (GeneraSentenciaSQL) {
                        SqlTemp += QLatin1Char('\r') + sentencia;
                        return;
                    }
                    // Fresh copies for each row: whatever the entry's routine does to them cannot
                    // reach the next row or this method's arguments.
                    QString motivo = e.motivo;
                    QString tcAsiento = Tc, sucAsiento = suc, nroAsiento = nro, letraAsiento = letra;
                    bool esDebito = true;
                    int secuenciaAsiento = 1;
                    bool falloAsiento = false;
                    // The row's entry books the row's own value: its item's
                    // quantity at the cost it was written with.
                    valorFilaAsiento_ = ValorFilaAsiento{e.cantidadFila, e.costoFila, e.importeSinIvaFila};
                    // Empties the member however the step ends, so that a later call of
                    // GeneraAsientoStock cannot pick up this row's value.
                    struct FinValor {
                        std::optional<ValorFilaAsiento>& valor;
                        ~FinValor() { valor.reset(); }
                    } finValor{valorFilaAsiento_};
                    const QString asiento =
                        GeneraAsientoStock(MSFlexGrid2, motivo, tcAsiento, sucAsiento, nroAsiento, letraAsiento, Fecha,
                                           esDebito, 0, fila, secuenciaAsiento, &falloAsiento);
                    // The entry is built before its row is sent, so when it fails the row is not
                    // sent either.
                    if (falloAsiento) {
                        avisado = true;   // the entry's own message was shown
                        return;
                    }
                    try {
                        // With grouping on, the row may be held back instead of sent. That is why
                        // an entry forces the held rows out first.
                        datosDocumentoStock_->insertFila.ejecuta(base, tablaFilasStock_, filaStock);
                        // The entry follows its row.
                        if (!asiento.isEmpty())
                            datosDocumentoStock_->insertFila.graba(base);
                    } catch (const core::VbError& err) {
                        if (!base.EnUnidadDeshecha())
                            ui::msgBox(err.description(), ui::Buttons::OK, ui::Icon::Critical,
                                       QStringLiteral("Aviso al operador"));
                        avisado = true;
                        return;
                    }
                    if (!asiento.isEmpty() && !posting::ejecutaTextoPosteo(base, asiento, kSinDetalleStock))
                        avisado = true;
                });
                // Three separate signals: the step did not finish, the error dialog was shown, or
                // the user was told by other means. Any one of them abandons the whole posting.
                if (!bien || fallo || avisado) {
                    falla();
                    return;
                }
                if (corta)
                    break;
                // Outgoing, size and serial lines go through all their counted items. Other
                // incoming lines are also limited by their quantity: with a quantity of 2 and 3
                // items, the loop stops after the second.
                const bool conBanderas = e.signo == -1 || talle || pideSerie;
                const bool sigue = conBanderas ? (item < e.cantidadItems && e.cantidadItems > 1)
                                               : (item < cantidadLinea && e.cantidadItems > 1
                                                  && item < e.cantidadItems);
                if (!sigue)
                    break;
            }
        }
    }

    // Production inputs, then the document's accounting text in statement mode.
    if (!paso([&] {
            // The inputs' rows follow the document's.
            if (doc.cargaInsumos || doc.descargaInsumos)
                datosDocumentoStock_->insertFila.graba(base);
            const posting::DatosDescarga descarga{doc.cargaInsumos, doc.descargaInsumos, esOP && tieneSPNL,
                                                  GeneraSentenciaSQL};
            // A transfer's first run takes the origin depot, its second the destination.
            e.pasada = EsTransferencia ? 1 : e.pasada;
            // A false answer is treated as already reported, so only avisado is raised and no
            // second message appears.
            if (!posting::descargaInsumos(e, descarga, SqlTemp)) {
                avisado = true;
                return;
            }
            if (EsTransferencia) {
                e.pasada = 3;
                e.signo = -e.signo;
                if (!posting::descargaInsumos(e, descarga, SqlTemp))
                    avisado = true;
            }
        })
        || fallo || avisado) {
        falla();
        return;
    }
    if (cartel)
        cartel->CartelCerrar();
    if (GeneraSentenciaSQL) {
        if (!paso([&] {
                // An origin type given by the caller is held as a quoted literal, so it is cleaned
                // before being compared with bare codes.
                const QString origen = vexalon2::gUtiles().DepuraTexto(e.tcOrigen);
                int tipoMov = 0;
                // The first match wins, so the order matters: an IR from an OC gives 5 and one
                // from an RM gives 4, while an RM with comodato gives 2 before its account is
                // looked at. Other types stay at 0.
                if ((esTipo(Tc, "IR") && esTipo(origen, "OC")) || esTipo(Tc, "RMC"))
                    tipoMov = 5;
                else if (esTipo(Tc, "IR") && esTipo(origen, "RM"))
                    tipoMov = 4;
                else if (esTipo(Tc, "RM") && e.comodato)
                    tipoMov = 2;
                else if (esTipo(Tc, "RM")
                         && posting::igualesTexto(e.cuentaResuelta.isEmpty() ? vb::Trim(Cuenta) : e.cuentaResuelta,
                                                  vb::Trim(doc.cuentaCtroDist)))
                    tipoMov = 3;
                else if (esTipo(Tc, "RM"))
                    tipoMov = 1;
                QString motivo = e.motivo;
                QString tcAsiento = Tc, sucAsiento = suc, nroAsiento = nro, letraAsiento = letra;
                bool esDebito = true;
                int secuenciaAsiento = 1;
                bool falloAsiento = false;
                // Row 0 asks for the document's entry rather than a line's; the direct mode passes
                // the line's number and a movement type of 0 instead.
                const QString asiento = GeneraAsientoStock(MSFlexGrid2, motivo, tcAsiento, sucAsiento, nroAsiento,
                                                           letraAsiento, Fecha, esDebito, tipoMov, 0, secuenciaAsiento,
                                                           &falloAsiento);
                if (falloAsiento) {
                    avisado = true;
                    return;
                }
                SqlTemp += QLatin1Char('\r') + asiento;
            })
            || fallo || avisado) {
            falla();
            return;
        }
    }

    // The caller's variables keep the values the rows left.
    IdMotivoStock = e.marcaMotivo ? e.motivo : IdMotivoStock;
    // A marked origin returns what the rows left in the state; otherwise the apostrophes added
    // above come off again, so 'OC' goes back as OC.
    if (e.marcaTcOrigen)
        TcOrigen = e.tcOrigen;
    else
        TcOrigen.remove(QLatin1Char('\''));
    if (e.marcaCpteOrigen)
        ComprobanteOrigen = e.comprobanteOrigen;
    // The only successful end. With grouping on, insertFila may still hold rows at this point;
    // they go out when another document starts or when GrabaFilasStock is called.
    transaccion.termina(true);
}

// Posts a count's adjustment as type AJP with PLNV as its origin type, sent directly and without
// the progress banner. The remote sign of 0 makes ActualizaStock look up the type's own sign. The
// arguments it rewrites are local copies here, so the caller's values stay as they were.
void ClsCmnCptes::ActualizaStockAjuste(ctl::FlexGrid& grilla, const QString& SucNroLetra, const QString& Fecha,
                                       const QString& IdDeposito, const QString& IdMotivoStock,
                                       const QString& NroPlanilla, float SecuenciaFija, bool& HayError) {
    QString deposito = IdDeposito, destino, motivo = vb::Trim(IdMotivoStock), tcOrigen = QStringLiteral("PLNV");
    QString origen = NroPlanilla, sqlTemp, loteFijo;
    ActualizaStock(grilla, QStringLiteral("AJP"), SucNroLetra, QStringLiteral("0"), Fecha, deposito, destino, motivo,
                   tcOrigen, origen, false, QStringLiteral("PorDefault"), false, sqlTemp, HayError,
                   QStringLiteral("Null"), loteFijo, QString(), QString(), 0, false, QString(), SecuenciaFija,
                   QStringLiteral("   1"), vb::Currency::fromInt(1));
}

// Takes effect at the next ActualizaStock call, which passes the choice on to the prepared INSERT.
void ClsCmnCptes::AgrupaFilasStock(bool si) { agrupaFilasStock_ = si; }

// The table reaches only the rows sent directly; the text of statement mode is built without it.
void ClsCmnCptes::TablaFilasStock(const QString& tabla) { tablaFilasStock_ = tabla; }

// Waits for the deferred statements of the connection and reports their failure through HayError,
// which is raised even when no message is shown. The rows still held are then dropped, so that
// they are not sent after a failed posting.
void ClsCmnCptes::EsperaFilasStock(bool& HayError) {
    HayError = false;
    // The statements sent ahead by the postings fail as they would have
    // failed in the posting that sent them.
    try {
        db::gBaseDatos().gCnn.FinishDeferred();
    } catch (const core::VbError& err) {
        if (!db::gBaseDatos().EnUnidadDeshecha())
            ui::msgBox(err.description(), ui::Buttons::OK, ui::Icon::Critical, QStringLiteral("Aviso al operador"));
        HayError = true;
        if (datosDocumentoStock_)
            datosDocumentoStock_->insertFila.descarta();
    }
}

// To be called after a document's last posting when rows are grouped. It waits for what was
// already sent before sending the held rows, and sends none if that had failed.
void ClsCmnCptes::GrabaFilasStock(bool& HayError) {
    EsperaFilasStock(HayError);
    if (!HayError && datosDocumentoStock_)
        datosDocumentoStock_->insertFila.graba(db::gBaseDatos());
}

// Runs a batch collected in statement mode inside one transaction, so that it is kept or undone as
// a whole. Inside a caller's transaction a false answer undoes nothing by itself: the caller has
// to roll back.
bool EjecutaLoteStock(const QString& SqlTemp) {
    db::DB_Dll& base = db::gBaseDatos();
    TransaccionPosteo transaccion(base.gCnn);
    // A batch of nothing but line breaks and blanks counts as done and is not sent to the
    // database.
    const bool bien = vb::Trim(QString(SqlTemp).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))).isEmpty()
                      || posting::ejecutaTextoPosteo(base, SqlTemp, kSinDetalleStock);
    transaccion.termina(bien);
    return bien;
}

} // namespace documents
