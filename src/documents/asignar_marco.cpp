// Loading a stored document into the grids: the frame (settings, line limit,
// repairs of branch-"9999" orders, the document's queries), the tasks block
// and the observations block.
#include "documents/asignar_carga.h"

#include "app/fechas.h"
#include "app/globals.h"
#include "app/settings.h"
#include "app/texto.h"
#include "db/errordialogs.h"
#include "db/quoting.h"
#include "lookup/existearticulo.h"
#include "numbering/numeracion.h"
#include "platform/ado/types.h"
#include "platform/companion/globales.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/text.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace documents {

// Falls back to the Qt application name while no name has been set. The loader's constructor
// compares the result with the program-name constants, so the name returned here decides which
// program-specific branches a load takes.
QString ClsCmnCptes::ProgramaEnCurso() const {
    return programaEnCurso_.isEmpty() ? QCoreApplication::applicationName() : programaEnCurso_;
}

// Turns the numeric complement into text and hands on to the overload below. A 0 arrives there as
// "0" and is read as complement 0; only a blank text makes the loader look the complement up by
// the document number.
bool ClsCmnCptes::AsignarDatosComprobante(const QString& TC, const QString& SucNroLetra, qint32 IdComplemento,
                                          ctl::FlexGrid& MSFlexGrid1, ctl::FlexGrid& MSFlexGrid2,
                                          ctl::FlexGrid& MSFlexGrid3, ado::Recordset* LrcsCpte, bool Compras,
                                          const QString& Proveedor, qint16& IdRepartoRM, bool ConvertirMoneda,
                                          const CondicionCpte& WhrTareas, const QString& CpteDestino,
                                          QString& LetraDestino, bool esModificacion, const CondicionCpte& WhrInsumos) {
    return AsignarDatosComprobante(TC, SucNroLetra, QString::number(IdComplemento), MSFlexGrid1, MSFlexGrid2,
                                   MSFlexGrid3, LrcsCpte, Compras, Proveedor, IdRepartoRM, ConvertirMoneda, WhrTareas,
                                   CpteDestino, LetraDestino, esModificacion, WhrInsumos);
}

// Packs the call into Argumentos and runs one CargaComprobante for it. The three grids are held as
// pointers, so they must outlive the call, and the delivery-run number and the target letter are
// handed over by reference. The result is false when the load was cut short; rows written before
// that moment stay in the grids.
bool ClsCmnCptes::AsignarDatosComprobante(const QString& TC, const QString& SucNroLetra, const QString& IdComplemento,
                                          ctl::FlexGrid& MSFlexGrid1, ctl::FlexGrid& MSFlexGrid2,
                                          ctl::FlexGrid& MSFlexGrid3, ado::Recordset* LrcsCpte, bool Compras,
                                          const QString& Proveedor, qint16& IdRepartoRM, bool ConvertirMoneda,
                                          const CondicionCpte& WhrTareas, const QString& CpteDestino,
                                          QString& LetraDestino, bool esModificacion, const CondicionCpte& WhrInsumos) {
    carga::CargaComprobante::Argumentos a;
    a.tc = TC;
    a.sucNroLetra = SucNroLetra;
    a.idComplemento = IdComplemento;
    a.tareas = &MSFlexGrid1;
    a.articulos = &MSFlexGrid2;
    a.otros = &MSFlexGrid3;
    a.compras = Compras;
    a.proveedor = Proveedor;
    a.convertirMoneda = ConvertirMoneda;
    // Both conditions are glued directly behind filtro_, which already holds the WHERE, so they
    // have to read as a continuation of it and not as a clause of their own.
    a.whrTareas = WhrTareas.comoAgregado();
    a.whrInsumos = WhrInsumos.comoAgregado();
    a.cpteDestino = CpteDestino;
    a.esModificacion = esModificacion;
    carga::CargaComprobante c(*this, a, IdRepartoRM, LetraDestino);
    return c.ejecuta(LrcsCpte);
}

namespace carga {

namespace {

// Every step that fails is reported under this routine name, because paso hands it to the error
// handler whichever method ran the step.
const QString kRutinaCarga = QStringLiteral("AsignarDatosPresupuesto");

} // namespace

// Binds the loader to the shared database object and settles programa_ once. A name that matches
// none of the three leaves programa_ at its declared default. The value is read later, for
// instance to leave out TROPA observations or to choose the quantity still to apply.
CargaComprobante::CargaComprobante(ClsCmnCptes& cls, Argumentos args, qint16& idRepartoRM, QString& letraDestino)
    : cls_(cls), a_(std::move(args)), idRepartoRM_(idRepartoRM), letraDestino_(letraDestino),
      base_(db::gBaseDatos()) {
    const QString nombre = cls_.ProgramaEnCurso();
    if (igual(nombre, QLatin1String(ClsCmnCptes::kProgramaCargaCptes)))
        programa_ = Programa::CargaCptes;
    else if (igual(nombre, QLatin1String(ClsCmnCptes::kProgramaSoloRemitos)))
        programa_ = Programa::SoloRemitos;
    else if (igual(nombre, QLatin1String(ClsCmnCptes::kProgramaPedidoFactura)))
        programa_ = Programa::PedidoFactura;
}

// Opens a static, read-only recordset as one step. If the error handler lets the load go on after
// a failure, this returns normally with rs possibly still closed, which is why the callers that
// loop over the rows test State first.
void CargaComprobante::abreLectura(const QString& sql, ado::Recordset& rs) {
    paso([&] {
        base_.AbrirRecordset(sql, rs, nullptr, ado::adOpenStatic, ado::adLockReadOnly);
        // An open that returns without an error can still leave the recordset closed. Throwing
        // here sends that case through the same error handling as any other failed step.
        if (rs.State() != ado::adStateOpen)
            throw core::VbError(core::hresult(0x80004005), QStringLiteral("No se pudo leer el comprobante."));
    });
}

// Only tells the user; it does not stop anything. A caller that wants to end the load has to throw
// SalidaCarga afterwards.
void CargaComprobante::rechaza(const QString& motivo) const {
    ui::msgBox(QStringLiteral("No se cargó el comprobante %1 %2: %3").arg(vb::Trim(a_.tc), vb::Trim(a_.sucNroLetra), motivo),
               ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Usuario"));
}

// Sets complemento_, which ejecuta then builds into the filter. A blank text is resolved through
// the document number, a whole number is taken as it is, and anything else, such as "1.5" or "A",
// is rejected and ends the load.
void CargaComprobante::leeComplemento() {
    // A purchases document is found by its supplier; its complement is not read.
    if (a_.compras)
        return;
    // An empty text is no complement 0: reading it as one would load
    // whatever document has that number and complement 0.
    const QString t = vb::Trim(a_.idComplemento);
    if (t.isEmpty()) {
        complementoDelNumero();
        return;
    }
    static const QRegularExpression entero(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = entero.match(t).hasMatch();
    // Digits alone are not enough: "3000000000" passes the pattern but does not fit an int, so
    // toInt sets ok to false and the text is rejected instead of being loaded as 0.
    complemento_ = ok ? t.toInt(&ok) : 0;
    if (!ok) {
        rechaza(QStringLiteral("el complemento \"%1\" no es un número entero.").arg(t));
        throw SalidaCarga{};
    }
}

// Looks for the documents with this type and number and accepts the answer only if there is
// exactly one. The sales view is named outright because purchases never get here and prefijo_ has
// not been set yet at this point.
void CargaComprobante::complementoDelNumero() {
    // A list that shows no complement (the installation's view of pending
    // delivery notes may lack it) answers the number alone: the document
    // holding it is the one meant, and between several none is guessed.
    ado::Recordset rs;
    // The type is completed to 4 characters and the number trimmed exactly as ejecuta does for
    // filtro_, so the document found here is the one the later queries select.
    abreLectura(QStringLiteral("SELECT IDCOMPLEMENTO FROM V_MV_CPTE WHERE TC = ") +
                    db::quoteText(u_.CompletaCodigo(vb::Trim(a_.tc), 4)) + QStringLiteral(" AND IDCOMPROBANTE = ") +
                    db::quoteText(vb::Trim(a_.sucNroLetra)) + QStringLiteral(" ORDER BY IDCOMPLEMENTO"),
                rs);
    QStringList complementos;
    paso([&] {
        for (; !rs.Eof(); rs.MoveNext())
            complementos << QString::number(vb::CLng(rs.Fields(0L).Value()));
        base_.CierraRecordset(rs);
    });
    if (complementos.isEmpty()) {
        rechaza(QStringLiteral("no existe."));
        throw SalidaCarga{};
    }
    // With complements 0 and 3, for example, the message lists "0, 3" and the load ends, leaving
    // the choice to the user.
    if (complementos.size() > 1) {
        rechaza(QStringLiteral("ese número lo tienen %1 comprobantes (complementos %2); elija uno de ellos con su "
                               "complemento.")
                    .arg(complementos.size())
                    .arg(complementos.join(QStringLiteral(", "))));
        throw SalidaCarga{};
    }
    complemento_ = complementos.first().toInt();
}

// Stops the load of a sales document that is not there before any repair runs or any grid is
// written. It needs prefijo_ and filtro_, and abreConsultas opens the same header again later,
// once the repairs are done.
void CargaComprobante::compruebaExistencia() {
    if (a_.compras)
        return;
    abreLectura(QStringLiteral("SELECT * FROM ") + prefijo_ + QStringLiteral("MV_CPTE  ") + filtro_ +
                    QStringLiteral(" ORDER BY ID "),
                cab_);
    // A header that could not be read was told by the error dialog already.
    if (cab_.State() == ado::adStateOpen && cab_.Eof()) {
        rechaza(QStringLiteral("no existe con el complemento %1.").arg(complemento_));
        throw SalidaCarga{};
    }
}

// Runs one unit of work under the loader's error policy. A VbError goes to the error handler; if
// its answer is to stop, SalidaCarga unwinds to ejecuta. Otherwise paso returns normally even
// though the step may have ended halfway, so code after a step cannot assume that everything
// inside it was done.
void CargaComprobante::paso(const core::Step& s) {
    const bool siguio = core::runStep(s, [](const core::VbError& e) {
        return db::ManejoErrores(e, db::EstiloErrorPorDefecto, kRutinaCarga);
    });
    if (!siguio)
        throw SalidaCarga{};
}

// Passes the field through ValorCampo. Where a NULL has to be told apart from other values, the
// code reads the raw field instead, as esNulo does.
vb::Value CargaComprobante::valor(const ado::Recordset& rs, const char* campo) const {
    return u_.ValorCampo(rs.Fields(QLatin1String(campo)).Value());
}

QString CargaComprobante::texto(const ado::Recordset& rs, const char* campo) const {
    return vb::Trim(valor(rs, campo).text());
}

bool CargaComprobante::esNulo(const ado::Recordset& rs, const char* campo) const {
    return rs.Fields(QLatin1String(campo)).Value().isNull();
}

double CargaComprobante::numero(const vb::Value& v) const { return vb::CDbl(v); }

QString CargaComprobante::textoDoble(double d) { return vb::CStr(vb::Value(d)); }

// Only tc is trimmed, so a padded "NP  " matches "NP"; the codes in the list must be written
// without blanks.
bool CargaComprobante::tipoEs(const QString& tc, std::initializer_list<const char*> tipos) {
    for (const char* t : tipos)
        if (igual(vb::Trim(tc), QLatin1String(t)))
            return true;
    return false;
}

QString CargaComprobante::codigoArticulo() const { return u_.CompletaCodigo(linT("IdArticulo"), 25); }

QString CargaComprobante::ajuste(const char* clave) const { return app::Cfg(QLatin1String(clave)); }

// Any text other than SI, an empty one included, counts as switched off.
bool CargaComprobante::ajusteSI(const char* clave) const { return igual(ajuste(clave), QLatin1String("SI")); }

QString CargaComprobante::formatoImporte(double v) const {
    return app::FmtMoneda(vb::Trim(textoDoble(v)), app::kDecimalesConfigurados, false);
}

// Converts with the Cotizacion of the document header when conversion was asked for, so cab_ must
// be open and on its row. An amount of 10 at a rate of 35.5 becomes 355 and is then formatted with
// the configured decimals.
QString CargaComprobante::importeMostrado(const ado::Recordset& rs, const char* campo) const {
    const QString t = a_.convertirMoneda ? vb::Trim(textoDoble(numero(valor(rs, campo)) * numero(valor(cab_, "Cotizacion"))))
                                         : texto(rs, campo);
    return app::FmtMoneda(t, app::kDecimalesConfigurados, false);
}

// True only for an order line whose base unit is the configured kilogram unit while its own unit
// is another one, outside a modification and with NoConvertirBLaKG off. pasosFinales then writes
// Equiv_UDBase instead of Cant_BL in the bulks column.
bool CargaComprobante::sustituyeKilos() const {
    // Without a kilogram unit configured there is nothing to convert to.
    const QString kg = vb::Trim(app::gUnidadKG);
    return !kg.isEmpty() && !noConvertirBLaKG_ && !a_.esModificacion && tipoEs(linT("TC"), {"NP"}) &&
           igual(linT("IdUnidadBase"), kg) && !igual(linT("IdUnidad"), kg);
}

// Runs the whole load in a fixed order: complement, settings, filter, existence check, repairs,
// queries, and then the three grid blocks. Each stage uses fields set by the ones before it, so
// they cannot be swapped freely. A SalidaCarga thrown anywhere inside lands here and turns the
// result to false, and the closing below runs in both cases.
bool CargaComprobante::ejecuta(ado::Recordset* cabecera) {
    bool completa = true;
    try {
        leeComplemento();
        paso([&] { leeAjustes(); });
        paso([&] { leeLimiteLineas(); });
        paso([&] {
            entregaParcialRemito_ = app::TextoABooleano(ajuste("EntregaParcialRemito"), true);
            prefijo_ = a_.compras ? QStringLiteral("C_") : QStringLiteral("V_");
            const QString tc4 = db::quoteText(u_.CompletaCodigo(vb::Trim(a_.tc), 4));
            const QString nro = db::quoteText(vb::Trim(a_.sucNroLetra));
            // Every later query appends to this text. A sales document with complement 2 gives TC,
            // IDCOMPROBANTE and IdComplemento = 2; a purchases document is narrowed by the
            // supplier's account instead of a complement.
            filtro_ = QStringLiteral(" WHERE TC = ") + tc4 + QStringLiteral(" AND IDCOMPROBANTE = ") + nro;
            filtro_ += a_.compras ? QStringLiteral(" AND CUENTA = ") + db::quoteText(a_.proveedor)
                                  : QStringLiteral(" AND IdComplemento = ") + QString::number(complemento_);
        });
        compruebaExistencia();
        // The repairs must come before abreConsultas: the line recordsets are opened static, so
        // rows read earlier would still show the amounts from before the updates.
        if (igual(vb::Left(a_.sucNroLetra, 4), QLatin1String("9999")) && tipoEs(a_.tc, {"NP"}))
            reparaPedidos9999();
        abreConsultas();
        // Waits for abreConsultas, which sets origenCompras_ and opens cab_. The value replaces
        // what the caller passed in, so whatever depends on the incoming number has to be read
        // earlier, as leeAjustes does.
        if (!origenCompras_)
            paso([&] { idRepartoRM_ = qint16(std::lround(vb::Val(valor(cab_, "IdReparto").text()))); });
        bloqueTareas();
        bloqueArticulos();
        bloqueObservaciones();
    } catch (const SalidaCarga&) {
        completa = false;
    }
    // The caller gets the header even when the load was cut short. cab_ is not among the
    // recordsets closed below, so it is handed over in the state the load left it.
    if (cabecera)
        *cabecera = cab_;
    // Each recordset is closed under its own try, so one that fails to close does not keep the
    // others open, and a closing error does not change the result of the load.
    for (ado::Recordset* rs : {&tareasRs_, &lineas_, &observ_, &listas_, &cuentas_, &articulo_}) {
        try {
            base_.CierraRecordset(*rs);
        } catch (const core::VbError&) {
        }
    }
    return completa;
}

void CargaComprobante::leeAjustes() {
    pideBultosAPP_ = ajusteSI("PideBultosAPP");
    noConvertirBLaKG_ = ajusteSI("NoConvertirBLaKG");
    facturaNPPreparadas_ = ajusteSI("FacturaNPPreparadas");
    preciosFinales_ = ajusteSI("PreciosFinales");
    descargaStockRemitos_ = ajusteSI("DescargaStockRemitos");
    // A delivery-run number of -98 on entry is a signal, not a number to keep. It has to be caught
    // here because ejecuta later overwrites idRepartoRM_ with the document's own IdReparto.
    invierteSigno_ = idRepartoRM_ == -98;
}

// The limit belongs to the type and letter of the document being made, not the one being loaded,
// and the letter is taken as the caller gave it. Without a configuration row the limit is 9999.
void CargaComprobante::leeLimiteLineas() {
    ado::Recordset rs;
    base_.AbrirRecordset(QStringLiteral("SELECT CANTLINEAS FROM TA_CONFIG_IMP_CPTE WHERE TC=") +
                             db::quoteText(a_.cpteDestino) + QStringLiteral(" AND LETRA=") +
                             db::quoteText(letraDestino_) + QStringLiteral(" ORDER BY ID"),
                         rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
    if (rs.State() != ado::adStateOpen)
        throw core::VbError(core::hresult(0x80004005), QStringLiteral("No se pudo leer la configuración de impresión."));
    limiteLineas_ = rs.Eof() ? 9999 : vb::CInt(vb::Value(u_.TextoANumero(valor(rs, "CantLineas").text()).toDouble()));
    base_.CierraRecordset(rs);
}

// Goes through the stored lines and applies up to three independent corrections to each: missing
// taxes, a price without its VAT, and a quantity to invoice above the prepared one. The
// comparisons use the values read at the start, because the recordset is static and does not show
// the updates made in the loop.
void CargaComprobante::reparaPedidos9999() {
    // The repairs go to the lines table of the document's own side, all or
    // none: a statement the database refuses rolls the others back, and the
    // document is then loaded as stored.
    const QString tabla = prefijo_ + QStringLiteral("MV_CPTEINSUMOS");
    ado::Recordset lineas;
    bool enTransaccion = false;
    QString fallo;
    // Keeps the first failure only. Once fallo is set, further statements are skipped and the loop
    // over the lines ends. A statement counts as failed if the call returns false or if the
    // connection reports errors although it returned true.
    const auto ejecutaReparacion = [&](const QString& sentencia) {
        if (!fallo.isEmpty())
            return;
        const bool corrio = base_.EjecutaConsultaSQL(sentencia);
        if (!corrio || base_.gCnn.Errors().Count() > 0)
            fallo = base_.gCnn.Errors().Count() > 0 ? base_.gCnn.Errors().Item(0).Description()
                                                     : QStringLiteral("No se pudo corregir el pedido.");
    };
    try {
        paso([&] {
            base_.AbrirRecordset(QStringLiteral("SELECT * FROM ") + prefijo_ + QStringLiteral("MV_CPTE  ") + filtro_ +
                                     QStringLiteral(" ORDER BY ID "),
                                 cab_, nullptr, ado::adOpenStatic, ado::adLockReadOnly);
            base_.AbrirRecordset(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral("  ") + filtro_, lineas,
                                 nullptr, ado::adOpenStatic, ado::adLockReadOnly);
        });
        // Leaves before the transaction is opened, so a document without lines has nothing to
        // commit or roll back.
        if (lineas.State() != ado::adStateOpen || lineas.Eof())
            return;
        paso([&] {
            base_.gCnn.BeginTrans();
            // Set only after BeginTrans has returned, so no rollback is asked for a transaction
            // that did not start.
            enTransaccion = true;
        });
        const QString letraA = QStringLiteral("A");
        while (!lineas.Eof() && fallo.isEmpty()) {
            const auto campo = [&](const char* c) { return valor(lineas, c); };
            const QString id = db::SQLValue(lineas.Fields(QStringLiteral("id")).Value(), QStringLiteral("@"));
            paso([&] {
                ado::Recordset art;
                QString codigo = u_.CompletaCodigo(texto(lineas, "IdArticulo"), 25), desc, ud, lote;
                bool directo = false;
                double cant = 0;
                vb::Currency imp;
                qint16 modo = 0;
                if (lookup::ExisteArticulo(codigo, art, true, directo, desc, {}, ud, {}, cant, imp, lote, {}, modo)) {
                    const vb::Value impArt = valor(art, "Impuestos");
                    // Fills in the article's tax only where the line has none: with 2.5 on the
                    // article, a line at 0 becomes 2.5 and a line at 1 keeps its own value.
                    if (vb::Val(impArt.text()) > 0 && vb::Val(campo("Impuestos").text()) == 0)
                        ejecutaReparacion(QStringLiteral("update ") + tabla + QStringLiteral(" set impuestos = ") +
                                          db::SQLValue(impArt, QStringLiteral("@")) + QStringLiteral(" where id = ") +
                                          id);
                }
                base_.CierraRecordset(art);
            });
            // Adds the VAT to a line's price when final prices are in use, the line is not exempt,
            // the letter for the two VAT conditions is A, and the price with VAT equals the one
            // without. A NULL in Exento counts as not exempt.
            paso([&] {
                const vb::Value exento = lineas.Fields(QStringLiteral("Exento")).Value();
                if (!preciosFinales_ || (!exento.isNull() && vb::CBool(exento)))
                    return;
                if (numbering::ObtieneLetraComprobante(ajuste("CONDIVA"), valor(cab_, "CondicionIva").text()) != letraA)
                    return;
                const double sinIva = numero(campo("Importe_S_IVA"));
                if (sinIva != numero(campo("Importe")))
                    return;
                // A price of 100 at 21 percent gives r = 1.21, so IMPORTE becomes 121 and, for a
                // quantity of 3, TOTAL becomes 363. After that the two prices differ, so a later
                // load leaves the line alone.
                const double r = numero(campo("AlicIVA")) / 100 + 1;
                ejecutaReparacion(QStringLiteral("update ") + tabla + QStringLiteral(" set IMPORTE = ") +
                                  db::SQLValue(vb::Value(sinIva * r), QStringLiteral("@")) + QStringLiteral(", TOTAL = ") +
                                  db::SQLValue(vb::Value(sinIva * r * numero(campo("Cantidad"))), QStringLiteral("@")) +
                                  QStringLiteral(" where id = ") + id);
            });
            // Lowers the quantity to invoice to what was prepared and never raises it: 10 to
            // invoice with 7 prepared becomes 7, while 12 prepared leaves the 10. An article
            // without a preparation row is not touched.
            paso([&] {
                if (!tipoEs(campo("TC").text(), {"NP"}) || !facturaNPPreparadas_ || a_.esModificacion)
                    return;
                ado::Recordset prep;
                base_.AbrirRecordset(QStringLiteral("select * from MV_PREPARACION_DETALLES  where tc = ") +
                                         db::quoteText(campo("TC").text()) + QStringLiteral(" and idcomprobante = ") +
                                         db::quoteText(campo("IdComprobante").text()) +
                                         QStringLiteral(" and idarticulo = ") + db::quoteText(campo("IdArticulo").text()),
                                     prep, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly);
                if (prep.State() == ado::adStateOpen && !prep.Eof()) {
                    const vb::Value preparada = valor(prep, "Cantidadpreparada");
                    if (vb::Val(preparada.text()) < vb::Val(campo("CANTIDADAFACTURAR").text()))
                        ejecutaReparacion(QStringLiteral("update ") + tabla +
                                          QStringLiteral(" set cantidadafacturar = ") +
                                          db::SQLValue(preparada, QStringLiteral("@")) +
                                          QStringLiteral(" where id = ") + id);
                }
                base_.CierraRecordset(prep);
            });
            // Stands outside the steps, so a line whose step failed and was passed over still
            // moves on and the loop cannot stay on it.
            lineas.MoveNext();
        }
    } catch (const SalidaCarga&) {
        // The load is being abandoned: the corrections made so far are undone before the exception
        // goes on to ejecuta.
        if (enTransaccion)
            base_.gCnn.RollbackTrans();
        base_.CierraRecordset(lineas);
        throw;
    }
    base_.CierraRecordset(lineas);
    if (!enTransaccion)
        return;
    if (fallo.isEmpty()) {
        base_.gCnn.CommitTrans();
        return;
    }
    // The transaction is ended before the message box, so it does not stay open while the user
    // reads. The load then goes on with the document as stored.
    base_.gCnn.RollbackTrans();
    ui::msgBox(fallo, ui::Buttons::OK, ui::Icon::None, ui::appTitle());
}

// Settles origenCompras_ and opens the recordsets the blocks read. a_.compras chose the table
// prefix from the caller's argument, while origenCompras_ comes from the document type's SISTEMA;
// later methods branch on the latter.
void CargaComprobante::abreConsultas() {
    paso([&] {
        origenCompras_ = igual(base_.DatosTabla(QStringLiteral("V_TA_CPTE"), a_.tc, QStringLiteral("SISTEMA"),
                                                QStringLiteral("Codigo"), 8, {}, true)
                                   .text(),
                               QLatin1String("COMPRAS"));
    });
    const auto abre = [&](const QString& sql, ado::Recordset& rs) { abreLectura(sql, rs); };
    const QString de = QStringLiteral("SELECT * FROM ") + prefijo_;
    abre(de + QStringLiteral("MV_CPTE  ") + filtro_ + QStringLiteral(" ORDER BY ID "), cab_);
    abre(de + QStringLiteral("MV_CPTETAREAS  ") + filtro_ + a_.whrTareas + QStringLiteral(" ORDER BY ID "), tareasRs_);
    const QString lineas = de + QStringLiteral("MV_CPTEINSUMOS  ") + filtro_;
    const bool ordenaPorCodigo = ajusteSI("OrdenaPorCodigo");
    if (ajusteSI("FacturaNPPreparadas") && tipoEs(a_.tc, {"NP"}) && !origenCompras_)
        abre(lineas + QStringLiteral(" ORDER BY  ID"), lineas_);
    else if (ordenaPorCodigo)
        abre(lineas + a_.whrInsumos + QStringLiteral(" ORDER BY IDARTICULO "), lineas_);
    else
        abre(lineas + a_.whrInsumos + QStringLiteral(" ORDER BY ID "), lineas_);
    // An order on its way to an FC or FP replaces the line recordset opened just above. With
    // prepared orders in use, only lines with something left to invoice are kept: a line with
    // quantity 5 and CANTIDADAFACTURAR 0 drops out.
    if (tipoEs(a_.cpteDestino, {"FC", "FP"}) && tipoEs(a_.tc, {"NP"})) {
        if (vb::Trim(letraDestino_).isEmpty())
            letraDestino_ = QStringLiteral("A");
        if (facturaNPPreparadas_)
            abre(lineas + QStringLiteral(" AND ((Cantidad >= 0 AND CANTIDADAFACTURAR  > 0 )) ORDER BY ID "), lineas_);
        else if (ordenaPorCodigo)
            abre(lineas + QStringLiteral(" ORDER BY IDARTICULO"), lineas_);
        else
            abre(lineas + QStringLiteral(" ORDER BY ID"), lineas_);
    }
    abre(de + QStringLiteral("MV_CPTE_Observ  ") + filtro_ + QStringLiteral(" AND TIPO_OBS ='OC' ") +
             QStringLiteral(" ORDER BY ID "),
         observ_);
}

// Writes the first task on the grid's last row, adds a row before each further task and one more
// at the end, so the caller must hand over a grid whose last row is free. A grid of 2 rows with 3
// tasks fills rows 1 to 3 and ends with 5 rows, the last one empty.
void CargaComprobante::bloqueTareas() {
    if (tareasRs_.State() != ado::adStateOpen || tareasRs_.Eof())
        return;
    ctl::FlexGrid& g = *a_.tareas;
    const auto ultimaTarea = [&g] { return g.Rows() - 1; };
    const auto importeTarea = [&](const char* campo) { return importeMostrado(tareasRs_, campo); };
    bool primera = true;
    while (!tareasRs_.Eof()) {
        if (!primera)
            g.setRows(g.Rows() + 1);
        primera = false;
        paso([&] {
            const int f = ultimaTarea();
            const QString codigo = texto(tareasRs_, "IDTAREA");
            g.setTextMatrix(f, 0, codigo);
            g.setTextMatrix(f, 11, codigo);
            g.setTextMatrix(f, 1, texto(tareasRs_, "Descripcion"));
            g.setTextMatrix(f, 2, app::MinutosAHoras(numero(vb::Value(texto(tareasRs_, "Horas")))));
            g.setTextMatrix(f, 3, importeTarea("ValorHora"));
            g.setTextMatrix(f, 6, importeTarea("valorHora_S_Iva"));
            g.setTextMatrix(f, 4, importeTarea("Total"));
        });
        // These columns are filled for sales documents only, in a step of their own, so an error
        // in one of them does not undo the code, hours and amounts already written.
        if (!a_.compras) {
            paso([&] {
                const int f = ultimaTarea();
                g.setTextMatrix(f, 7, texto(tareasRs_, "descripcionadicional"));
                g.setTextMatrix(f, 8, texto(tareasRs_, "FechaEstInicio"));
                g.setTextMatrix(f, 9, texto(tareasRs_, "FechaEstFin"));
                g.setTextMatrix(f, 10, texto(tareasRs_, "IdTecnico"));
                g.setTextMatrix(f, 12, texto(tareasRs_, "FechaREALInicio"));
                g.setTextMatrix(f, 13, texto(tareasRs_, "FechaREALFin"));
                g.setTextMatrix(f, 15, textoDoble(vb::Val(valor(tareasRs_, "Prioridad").text())));
                g.setTextMatrix(f, 16, textoDoble(vb::Val(valor(tareasRs_, "Usuario").text())));
                g.setTextMatrix(f, 17, valor(tareasRs_, "FHPRESENTACION").text());
                g.setTextMatrix(f, 18, valor(tareasRs_, "FhEmision").text());
                g.setTextMatrix(f, 19, valor(tareasRs_, "NroExp").text());
                g.setTextMatrix(f, 20, valor(tareasRs_, "FhEntrega").text());
            });
        }
        tareasRs_.MoveNext();
    }
    g.setRows(g.Rows() + 1);
}

// Fills rows the way bloqueTareas does, with a free row at the end. A delivery note's TROPA
// observation under the SoloRemitos program still takes its row, but nothing is written in it.
void CargaComprobante::bloqueObservaciones() {
    if (observ_.State() != ado::adStateOpen || observ_.Eof())
        return;
    ctl::FlexGrid& g = *a_.otros;
    const auto importeObs = [&](const char* campo) { return importeMostrado(observ_, campo); };
    bool primera = true;
    while (!observ_.Eof()) {
        if (!primera)
            g.setRows(g.Rows() + 1);
        primera = false;
        const int f = g.Rows() - 1;
        const bool tropa = programa_ == Programa::SoloRemitos && tipoEs(a_.tc, {"RM"}) &&
                           igual(texto(observ_, "NroViaje"), QLatin1String("TROPA"));
        if (!tropa) {
            paso([&] {
                g.setTextMatrix(f, 0, texto(observ_, "Observacion"));
                g.setTextMatrix(f, 2, importeObs("Importe"));
                g.setTextMatrix(f, 1, importeObs("Importe_S_IVA"));
            });
            paso([&] {
                // An account code written as the first word of the text.
                const QString t = vb::Trim(g.TextMatrix(f, 0));
                // p is the 1-based position of the first blank, so left(p) includes that blank and
                // the code is trimmed when written: "4101 Flete" gives p = 5 and the code "4101".
                // A text without a blank gives 0 and is not taken for a code.
                const int p = int(t.indexOf(QLatin1Char(' '))) + 1;
                if (p <= 1)
                    return;
                QString codigo = t.left(p);
                bool opcional = false;
                // The account's row is read only once the lookup has succeeded, and a heading
                // account, one with Titulo set, is not assigned to the observation.
                if (lookup::ExisteCuenta(codigo, cuentas_, true, opcional) &&
                    !vb::CBool(cuentas_.Fields(QStringLiteral("Titulo")).Value()))
                    g.setTextMatrix(f, 3, vb::Trim(codigo));
            });
        }
        observ_.MoveNext();
    }
    g.setRows(g.Rows() + 1);
}

} // namespace carga
} // namespace documents
