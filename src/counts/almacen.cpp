// The sheet store: header and line writers, the sheet delete, the work
// recordset, the cell store with the merge of a repeated article, the line
// deletion, and SumaConteo, which the collector import shares.
#include "app/display.h"
#include "app/fechas.h"
#include "counts/diferencia.h"
#include "counts/intercambio.h"
#include "counts/planilla.h"
#include "db/quoting.h"
#include "db/scripts.h"
#include "db/sesiones.h"
#include "platform/ado/command.h"
#include "platform/ado/errors.h"
#include "platform/companion/globales.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"

#include <cmath>
#include <vector>

namespace counts {

namespace {

constexpr char kTituloOperador[] = "Aviso al operador...";

double numeroCelda(const QString& texto) { return vexalon2::gUtiles().TextoANumero(texto).toDouble(); }

QString literalNumeroCelda(const QString& texto) { return db::SQLValue(vb::Value(texto), QStringLiteral("@")); }

// Shows the first error the connection holds; true when there was one.
bool muestraPrimerError(db::DB_Dll& base, const QString& titulo = {}) {
    if (base.gCnn.Errors().Count() == 0)
        return false;
    ui::msgBox(base.gCnn.Errors().Item(0).Description(), ui::Buttons::OK, ui::Icon::None, titulo);
    return true;
}

// A write of the store: true when it ran; the user is told otherwise, also
// of a failure the database object passed over in silence (a value too long).
// Inside a unit that something beside it undid, it raises for the unit.
bool grabaPlanilla(db::DB_Dll& base, QString& sql) {
    const bool corrio = base.EjecutaConsultaSQL(sql);
    // A unit undone beside the write is told by its owner, once, as that.
    if (!corrio && base.EnUnidadDeshecha())
        throw core::VbError(ado::hr::TransactionAborted, QString());
    if (muestraPrimerError(base))
        return false;
    if (!corrio)
        ui::msgBox(QStringLiteral("No se pudo grabar la planilla: un valor es demasiado largo o no es válido."),
                   ui::Buttons::OK, ui::Icon::Critical, QString::fromLatin1(kTituloOperador));
    return corrio;
}

std::optional<qint64> idDeLinea(ado::Connection& cn, qint64 planilla, const QString& articulo25) {
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("SELECT ID FROM PL_CONTARIOS WHERE IDINVENTARIO = ? AND IDARTICULO = ? ORDER BY ID"));
    ado::Recordset rs = cmd.Execute(nullptr, {vb::Value(planilla), vb::Value(articulo25)});
    if (rs.State() != ado::adStateOpen || rs.Eof())
        return std::nullopt;
    return qint64(rs.Fields(0).Value().toDouble());
}

// The works under way, outermost first, and what holds the window's input
// while there is one.
std::vector<TrabajoPlanilla>& trabajos() {
    static std::vector<TrabajoPlanilla> t;
    return t;
}
std::function<std::shared_ptr<void>()>& bloqueoDuranteTrabajo() {
    static std::function<std::shared_ptr<void>()> b;
    return b;
}

constexpr char kConteoNoGrabado[] = "\r\nNo se grabó el conteo.";
// A new line typed (its article) and not stored: the row is left empty on its
// article cell, and the clerk is asked for the article again, so that what
// he types next is not a count taken for an article.
constexpr char kRenglonNoGrabado[] = "\r\nNo se grabó el renglón: vuelva a escribir su artículo.";

constexpr char kPlanillaNoBorrada[] = "\r\nNo se borró la planilla.";

// A stored line's cell is written only while its sheet is open for counts.
// The header is read under a shared lock: a closing or a consolidation that
// has marked it and not committed yet is waited for, and what it committed
// is what the count sees (a reader that took the committed header would
// store the count into a sheet merged or closed meanwhile, after its sums).
QString condicionPlanillaAbierta() {
    return QStringLiteral(" AND EXISTS (SELECT 1 FROM PL_CONTARIOScab c WITH (HOLDLOCK) WHERE c.IDINVENTARIO = "
                          "PL_CONTARIOS.IDINVENTARIO AND c.FINALIZADA = 0 AND c.CONSOLIDADO IN (0, -1))");
}

} // namespace

TrabajoEnCurso::TrabajoEnCurso(TrabajoPlanilla t) {
    trabajos().push_back(t);
    if (trabajos().size() == 1 && bloqueoDuranteTrabajo())
        bloqueo_ = bloqueoDuranteTrabajo()();
}

TrabajoEnCurso::~TrabajoEnCurso() {
    bloqueo_.reset();
    trabajos().pop_back();
}

std::optional<TrabajoPlanilla> trabajoEnCurso() {
    if (intercambio().importacionEnCurso && intercambio().importacionEnCurso())
        return TrabajoPlanilla::Importacion;
    if (trabajos().empty())
        return std::nullopt;
    return trabajos().front();
}

QString motivoTrabajoEnCurso() {
    const auto t = trabajoEnCurso();
    if (!t)
        return {};
    const char* hay = "";
    switch (*t) {
    case TrabajoPlanilla::Importacion: hay = "Hay una importación en curso"; break;
    case TrabajoPlanilla::Cierre: hay = "Hay un cierre de la planilla en curso"; break;
    case TrabajoPlanilla::Consolidacion: hay = "Hay un cierre consolidado en curso"; break;
    case TrabajoPlanilla::Carga: hay = "Hay una carga de artículos en curso"; break;
    case TrabajoPlanilla::LeerStock: hay = "Hay una lectura del stock en curso"; break;
    case TrabajoPlanilla::Revalorizacion: hay = "Hay una revalorización de costos en curso"; break;
    case TrabajoPlanilla::Valorizacion: hay = "Hay una valorización de costos en curso"; break;
    case TrabajoPlanilla::Eliminacion: hay = "Hay una eliminación de renglones en curso"; break;
    case TrabajoPlanilla::Conteo: hay = "Hay un conteo grabándose"; break;
    case TrabajoPlanilla::Recalculo: hay = "Hay un recálculo del stock en curso"; break;
    }
    return QString::fromUtf8(hay) + QStringLiteral(": espere a que termine para modificar la planilla.");
}

bool rechazaDuranteTrabajo() {
    const QString motivo = motivoTrabajoEnCurso();
    if (motivo.isEmpty())
        return false;
    ui::msgBox(motivo, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(kTituloOperador));
    return true;
}

void setBloqueoDuranteTrabajo(std::function<std::shared_ptr<void>()> bloqueo) {
    bloqueoDuranteTrabajo() = std::move(bloqueo);
}

EstadoEscritura estadoParaEscribir(ado::Connection& cn, qint64 planilla) {
    ado::Command bloqueo;
    bloqueo.setActiveConnection(cn);
    bloqueo.setCommandText(QStringLiteral("UPDATE PL_CONTARIOScab SET FINALIZADA = FINALIZADA WHERE IDINVENTARIO = ?"));
    bloqueo.Execute(nullptr, {vb::Value(planilla)}, ado::adExecuteNoRecords);
    return estadoPlanilla(cn, planilla);
}

EstadoEscritura estadoPlanilla(ado::Connection& cn, qint64 planilla) {
    ado::Command lee;
    lee.setActiveConnection(cn);
    lee.setCommandText(QStringLiteral("SELECT FINALIZADA, CONSOLIDADO, AJUSTESTOCK FROM PL_CONTARIOScab WHERE IDINVENTARIO = ?"));
    ado::Recordset rs = lee.Execute(nullptr, {vb::Value(planilla)});
    if (rs.State() != ado::adStateOpen || rs.Eof())
        return {};
    return estadoDeCabecera(planilla, rs.Fields(0).Value(), rs.Fields(1).Value(), rs.Fields(2).Value());
}

EstadoEscritura estadoDeCabecera(qint64 planilla, const vb::Value& fin, const vb::Value& consolidado,
                                 const vb::Value& ajusteLeido) {
    EstadoEscritura e;
    const QString ajuste = ajusteLeido.isNull() ? QString() : ajusteLeido.text().trimmed();
    e.existe = true;
    const bool finalizada = !fin.isNull() && fin.toDouble() != 0;
    const int estado = consolidado.isNull() ? 0 : int(consolidado.toDouble());
    e.consolidado = estado;
    e.ajuste = ajuste;
    const QString numero = QString::number(planilla);
    if (estado > 0)
        e.motivo = QStringLiteral("La planilla %1 fue consolidada en la planilla %2: ya no admite conteos.").arg(numero).arg(estado);
    else if (estado == -2)
        e.motivo = QStringLiteral("La planilla %1 tiene un cierre en curso o sin terminar: no admite conteos.").arg(numero);
    else if (finalizada)
        e.motivo = ajuste.isEmpty()
                       ? QStringLiteral("La planilla %1 ya fue cerrada: ya no admite conteos.").arg(numero)
                       : QStringLiteral("La planilla %1 ya fue cerrada (AJP %2): ya no admite conteos.").arg(numero, ajuste);
    e.abierta = e.motivo.isEmpty();
    return e;
}

QString motivoPlanillaNoEditable(qint64 planilla, const EstadoEscritura& e) {
    if (!e.existe)
        return QStringLiteral("La planilla %1 ya no existe: otra estación la borró.").arg(planilla);
    return e.motivo;
}

Planilla::Planilla(ctl::FlexGrid& grilla, db::DB_Dll& base) : grilla_(grilla), base_(base) {}

Planilla::~Planilla() = default;

std::optional<qint64> Planilla::numero(bool avisa) const {
    const auto n = numeroPlanilla(IdInventario);
    if (!n && avisa)
        ui::msgBox(QString::fromUtf8(kMensajeNumeroInvalido), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(kTituloOperador));
    return n;
}

std::optional<qint64> Planilla::numeroParaGrabar(const QString& queNo) const {
    const auto n = numeroPlanilla(IdInventario);
    if (!n)
        avisaSinPlanilla(queNo);
    return n;
}

void Planilla::avisaSinPlanilla(const QString& queNo) const {
    ui::msgBox(QString::fromUtf8(kMensajeSinPlanilla) + queNo, ui::Buttons::OK, ui::Icon::Exclamation,
               QString::fromLatin1(kTituloOperador));
}

bool Planilla::ActualizaEncabezado(const QString& abm) {
    if (rechazaDuranteTrabajo())
        return false;
    const auto n = numeroParaGrabar(QStringLiteral("\r\nNo se grabó el encabezado."));
    if (!n)
        return false;
    const auto fecha = db::readDateText(Fecha.trimmed());
    if (!fecha) {
        ui::msgBox(QString::fromUtf8("Debe Ingresar un Formato de Fecha Válido!!!"), ui::Buttons::OK, ui::Icon::Critical,
                   QString::fromLatin1(kTituloOperador));
        return false;
    }
    QString sql = sqlEncabezado(abm, *n, fecha->date().toString(QStringLiteral("yyyyMMdd")), IdDeposito, Obs,
                                PlanillaFinalizada);
    // A header that another workstation closed or merged meanwhile keeps its
    // state: writing it from this window would open it again. A header not
    // stored yet is created here; a new sheet's number that another
    // workstation stored meanwhile is not written over.
    const auto rechaza = [&](const QString& motivo, ui::Icon icono) {
        ui::msgBox(motivo + QStringLiteral("\r\nNo se grabó el encabezado."), ui::Buttons::OK, icono,
                   QString::fromLatin1(kTituloOperador));
        return false;
    };
    try {
        EscrituraPlanilla unidad = escritura(*n, esNueva() ? EstadoAdmitido::Nueva : EstadoAdmitido::AbiertaONueva);
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            aplicaRechazo(unidad.rechazo());
            return rechaza(motivo, ui::Icon::Exclamation);
        }
        if (!grabaPlanilla(base_, sql))
            return false;
        unidad.confirma();
    } catch (const core::VbError& ex) {
        if (const auto motivo = fallaAjena(ex, *n))
            return rechaza(*motivo, ui::Icon::Critical);
        ui::msgBox(ex.description(), ui::Buttons::OK, ui::Icon::Critical, QString::fromLatin1(kTituloOperador));
        return false;
    }
    muestraCabeceraGrabada();
    return true;
}

bool Planilla::GrabaObservaciones(qint64 planilla, const QString& observaciones) {
    if (rechazaDuranteTrabajo())
        return false;
    const QString obs = observacionesGrabables(observaciones);
    const auto rechaza = [&](const QString& motivo, ui::Icon icono) {
        ui::msgBox(motivo + QStringLiteral("\r\nNo se grabaron las observaciones."), ui::Buttons::OK, icono,
                   QString::fromLatin1(kTituloOperador));
        ErrorValidacion = true;
        return false;
    };
    long filas = 0;
    try {
        EscrituraPlanilla unidad = escritura(planilla, admiteAbierta());
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            aplicaRechazo(unidad.rechazo());
            return rechaza(motivo, ui::Icon::Exclamation);
        }
        ado::Command cmd;
        cmd.setActiveConnection(base_.gCnn);
        cmd.setCommandText(QStringLiteral("UPDATE PL_CONTARIOScab SET OBSERVACIONES = ? WHERE IDINVENTARIO = ? "
                                          "AND FINALIZADA = 0 AND CONSOLIDADO IN (0, -1)"));
        cmd.Execute(&filas, {vb::Value(obs), vb::Value(planilla)}, ado::adExecuteNoRecords);
        unidad.confirma();
    } catch (const core::VbError& e) {
        if (const auto motivo = fallaAjena(e, planilla))
            return rechaza(*motivo, ui::Icon::Critical);
        ui::msgBox(e.description(), ui::Buttons::OK, ui::Icon::Critical, QString::fromLatin1(kTituloOperador));
        ErrorValidacion = true;
        return false;
    }
    return filas > 0;
}

bool Planilla::ActualizaDetalle(const QString& abm) {
    const auto n = numero();
    if (!n)
        return false;
    const int r = grilla_.Row();
    const auto celda = [&](int c) { return grilla_.TextMatrix(r, c); };
    const QString articulo = vexalon2::gUtiles().CompletaCodigo(celda(col::Articulo).trimmed(), 25);
    QString sql = sqlDetalle(abm, *n, articulo, celda(col::Unidad), literalNumeroCelda(celda(col::Stock)),
                             literalNumeroCelda(celda(col::Conteo1)), literalNumeroCelda(celda(col::Conteo2)),
                             grilla_.Cols() > col::Costo ? literalNumeroCelda(celda(col::Costo)) : QStringLiteral("0"));
    return grabaPlanilla(base_, sql);
}

void Planilla::ActualizarDatos() {
    ErrorValidacion = false;
    const auto n = numero();
    if (!n) {
        ErrorValidacion = true;
        return;
    }
    // One transaction that holds the sheet's lock row and its header row
    // from the checks to the commit: a sheet another workstation holds, or
    // one closed, merged, being closed or already posted (its stock
    // adjustment refers to its lines), keeps every row.
    QStringList sentencias = sqlBorraPlanilla(*n, duenoBloqueo());
    // The record of the files imported into it goes with the sheet.
    sentencias << QStringLiteral(" DELETE PL_CONTARIOS_ARCHIVOS WHERE IDINVENTARIO =") + QString::number(*n);
    ado::Connection& cn = base_.gCnn;
    QString enCurso;
    try {
        EscrituraPlanilla unidad = escritura(*n, EstadoAdmitido::Borrable);
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            aplicaRechazo(unidad.rechazo());
            if (unidad.deOtraEstacion())
                ui::msgBox(motivo + QString::fromUtf8(kPlanillaNoBorrada), ui::Buttons::OK, ui::Icon::Exclamation,
                           QString::fromLatin1(kTituloOperador));
            else
                ui::msgBox(motivo, ui::Buttons::OK, ui::Icon::Critical, QString::fromLatin1(kTituloOperador));
            ErrorValidacion = true;
            return;
        }
        for (const QString& s : sentencias) {
            enCurso = s;
            cn.Execute(s, nullptr, ado::adExecuteNoRecords);
        }
        enCurso.clear();
        unidad.confirma();
    } catch (const core::VbError& e) {
        ErrorValidacion = true;
        // A wait for another workstation given up, a lost link (another
        // workstation may have taken the sheet while it was down: read-only
        // here), a deadlock: told once, with nothing for the error log.
        if (const auto motivo = fallaAjena(e, *n)) {
            ui::msgBox(*motivo + QString::fromUtf8(kPlanillaNoBorrada), ui::Buttons::OK, ui::Icon::Exclamation,
                       QString::fromLatin1(kTituloOperador));
            return;
        }
        const bool conError = cn.Errors().Count() > 0;
        const long nativo = conError ? cn.Errors().Item(0).NativeError() : e.number();
        const QString linea = conError ? db::lineaErrorScript(cn.Errors().Item(0))
                                       : QString::number(e.number()) + QStringLiteral(" : ") + e.description()
                                             + QStringLiteral("\r\n");
        // As the script runner reports a failed batch: the error row, then
        // the first error alone.
        db::GrabaAuxErr(enCurso.isEmpty() ? QStringLiteral("ActualizarDatos") : enCurso, QString(), nativo, linea, base_);
        cn.Errors().Clear();
        ui::msgBoxStyle(linea, 16, QString::fromLatin1(db::kTituloAvisoScript));
    }
}

void Planilla::AbrirRecordset(const QString& tablaActiva) {
    QString sql = QStringLiteral("SELECT TOP 1 * FROM ") + tablaActiva + QStringLiteral(" with(nolock) ");
    base_.AbrirRecordset(sql, rs_, nullptr, 2, 3, -1, true);
}

void sumaALinea(ResultadoConteo& linea, double conteo, bool enConteo1, bool /*recalculaSiempre*/) {
    // The difference always follows the counts: a sum of 0 leaves a line
    // whose difference is still the count less the stock it holds.
    double& columna = enConteo1 ? linea.conteo1 : linea.conteo2;
    columna = redondeaPlanilla(columna + conteo);
    linea.diferencia = diferenciaLinea(linea.conteo1, linea.conteo2, linea.stock);
}

ResultadoConteo SumaConteo(ado::Connection& cn, qint64 planilla, const ConteoArticulo& conteo, bool enConteo1,
                           bool recalculaSiempre) {
    const QString articulo = vexalon2::gUtiles().CompletaCodigo(conteo.articulo.trimmed(), 25);
    ResultadoConteo r;
    ado::Command cmd;
    cmd.setActiveConnection(cn);
    cmd.setCommandText(QStringLiteral("SELECT ID, STOCK, CONTEO1, CONTEO2, DIFERENCIA FROM PL_CONTARIOS "
                                      "WHERE IDINVENTARIO = ? AND IDARTICULO = ? ORDER BY ID"));
    ado::Recordset rs = cmd.Execute(nullptr, {vb::Value(planilla), vb::Value(articulo)});
    if (rs.State() == ado::adStateOpen && !rs.Eof()) {
        const auto numeroCampo = [&](const char* c) {
            const vb::Value v = rs.Fields(QString::fromLatin1(c)).Value();
            return v.isNull() ? 0.0 : v.toDouble();
        };
        r.sumado = true;
        r.id = qint64(numeroCampo("ID"));
        r.stock = numeroCampo("STOCK");
        r.conteo1 = numeroCampo("CONTEO1");
        r.conteo2 = numeroCampo("CONTEO2");
        r.diferencia = numeroCampo("DIFERENCIA");
        sumaALinea(r, conteo.conteo, enConteo1, recalculaSiempre);
        // The counts written with the difference the store computes from
        // them and the line's stock.
        const QString c1 = db::sqlNumberText(r.conteo1), c2 = db::sqlNumberText(r.conteo2);
        ado::Command upd;
        upd.setActiveConnection(cn);
        upd.setCommandText(QStringLiteral("UPDATE PL_CONTARIOS SET CONTEO1 = ") + c1 + QStringLiteral(", CONTEO2 = ") + c2
                           + QStringLiteral(", DIFERENCIA = ") + expresionDiferencia(c1, c2) + QStringLiteral(" WHERE ID = ?"));
        upd.Execute(nullptr, {vb::Value(r.id)}, ado::adExecuteNoRecords);
        return r;
    }
    r.stock = conteo.stock;
    (enConteo1 ? r.conteo1 : r.conteo2) = redondeaPlanilla(conteo.conteo);
    r.diferencia = diferenciaLinea(r.conteo1, r.conteo2, r.stock);
    ado::Command alta;
    alta.setActiveConnection(cn);
    alta.setCommandType(ado::adCmdStoredProc);
    alta.setCommandText(QStringLiteral("ABM_Inventarios"));
    alta.Execute(nullptr,
                 {vb::Value(QStringLiteral("V")), vb::Value(planilla), vb::Value(articulo), vb::Value(conteo.unidad),
                  vb::Value(conteo.stock), vb::Value(r.conteo1), vb::Value(r.conteo2), vb::Value(conteo.costo)},
                 ado::adExecuteNoRecords);
    r.id = idDeLinea(cn, planilla, articulo).value_or(0);
    if (r.id > 0)
        cn.Execute(sqlDiferenciaLinea(r.id), nullptr, ado::adExecuteNoRecords);
    return r;
}

void Planilla::UpdateaCampo(CampoTexto& txto, bool /*acumula: the stored result is the same either way*/) {
    if (PlanillaFinalizada)
        return;
    if (rechazaDuranteTrabajo()) {
        ErrorValidacion = true;
        return;
    }
    // The store ends with a turn of the message loop.
    TrabajoEnCurso trabajo(TrabajoPlanilla::Conteo);
    const QString campo = txto.DataField.trimmed();
    if (campo.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
        return;
    const int r = grilla_.Row();
    bool ok = false;
    const qint64 id = grilla_.TextMatrix(r, col::Id).trimmed().toLongLong(&ok);
    bool guardada = false;
    if (ok && id > 0) {
        // A stored line: the cell's column, by the grid's fixed map, and for
        // a count the difference the validation put in column 7.
        if (!campoGrabable(campo))
            return;
        const QString sql = sqlActualizaCelda(campoDelMapa(campo), valorSqlCampo(campo, txto.Text), id)
                            + condicionPlanillaAbierta();
        const auto n = numeroParaGrabar(QString::fromUtf8(kConteoNoGrabado));
        if (!n) {
            ErrorValidacion = true;
            return;
        }
        // The lock is looked at in the statement itself, so a typed count
        // costs one keyed statement; what it refuses is looked at again
        // below, where the user is told why.
        ado::Connection& cn = base_.gCnn;
        const QString dueno = duenoBloqueo();
        long afectadas = 0;
        int reaperturas = 0;
        std::optional<QString> ajena;
        const bool sigue = core::runStep(
            [&] {
                try {
                    cn.Execute(sql + condicionBloqueoPropio(*n, dueno, db::sesionVigente(cn)), &afectadas,
                               ado::adExecuteNoRecords);
                } catch (const core::VbError&) {
                    if (cn.Errors().Count() == 0 || cn.Errors().Item(0).NativeError() != ado::native::InvalidObject)
                        throw;
                    // A database made before sessions were recorded beside the locks.
                    cn.Execute(sql + condicionBloqueoPropio(*n, dueno, QString()), &afectadas, ado::adExecuteNoRecords);
                }
            },
            [&](const core::VbError& e) {
                // A lost link is won back and the one guarded statement runs again.
                if (base_.RecuperaEnlace(e, reaperturas))
                    return core::AnswerRetry;
                // Another workstation held the sheet past the lock wait, or
                // the server gave the statement up: waiting again would
                // only wait as long once more.
                if ((ajena = fallaAjena(e, *n)))
                    return core::AnswerAbort;
                return vexalon2::gUtiles().MuestraError(e, QStringLiteral("UpdateaCampo"));
            });
        if (ajena)
            return rechazaConteo(*ajena + QString::fromUtf8(kConteoNoGrabado));
        if (!sigue) {
            ErrorValidacion = true;
            return;
        }
        guardada = afectadas > 0;
        if (!guardada) {
            switch (reintentaCelda(sql, *n)) {
            case CeldaReintentada::Grabada:
                guardada = true;
                break;
            case CeldaReintentada::Rechazada:
                return;
            case CeldaReintentada::SinLinea:
                break;
            }
        }
    }
    if (!guardada)
        guardaFilaNueva(txto);
    ui::port().processEvents();
}

void Planilla::rechazaConteo(const QString& motivo) {
    ui::msgBox(motivo, ui::Buttons::OK, ui::Icon::Exclamation, QString::fromLatin1(kTituloOperador));
    ErrorValidacion = true;
}

void Planilla::fallaConteo(const core::VbError& e, qint64 planilla, const char* queNo) {
    if (const auto motivo = fallaAjena(e, planilla)) {
        return rechazaConteo(*motivo + QString::fromUtf8(queNo));
    }
    vexalon2::gUtiles().MuestraError(e, QStringLiteral("UpdateaCampo"));
    ErrorValidacion = true;
}

Planilla::CeldaReintentada Planilla::reintentaCelda(const QString& sql, qint64 n) {
    // Inside the gate: who holds the sheet, whether it is still open, and
    // the cell once more.
    try {
        EscrituraPlanilla unidad = escritura(n, admiteAbierta());
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            aplicaRechazo(unidad.rechazo());
            rechazaConteo(unidad.deOtraEstacion() ? motivo + QString::fromUtf8(kConteoNoGrabado) : motivo);
            return CeldaReintentada::Rechazada;
        }
        long afectadas = 0;
        base_.gCnn.Execute(sql, &afectadas, ado::adExecuteNoRecords);
        unidad.confirma();
        return afectadas > 0 ? CeldaReintentada::Grabada : CeldaReintentada::SinLinea;
    } catch (const core::VbError& ex) {
        fallaConteo(ex, n, kConteoNoGrabado);
        return CeldaReintentada::Rechazada;
    }
}

void Planilla::guardaFilaNueva(CampoTexto& txto) {
    const int r = grilla_.Row();
    if (txto.DataField.trimmed().compare(QLatin1String("IDARTICULO"), Qt::CaseInsensitive) == 0)
        grilla_.setTextMatrix(r, col::Articulo, TxtEdit.Text);
    else
        grilla_.setText(TxtEdit.Text);
    const QString articulo = grilla_.TextMatrix(r, col::Articulo).trimmed();
    if (articulo.isEmpty())
        return;
    // What a refusal says was not stored: the line, when its article was
    // what was typed; the count, when a count was typed on a row not stored.
    const char* queNo = txto.DataField.trimmed().compare(QLatin1String("IDARTICULO"), Qt::CaseInsensitive) == 0
                            ? kRenglonNoGrabado
                            : kConteoNoGrabado;
    const auto n = numeroParaGrabar(QString::fromUtf8(queNo));
    if (!n) {
        ErrorValidacion = true;
        return;
    }
    const QString articulo25 = vexalon2::gUtiles().CompletaCodigo(articulo, 25);
    // A new sheet's first line stores its header with it, under this
    // workstation's lock: no line stands under a number without a header,
    // and no other workstation is offered that number or opens the sheet.
    const bool nueva = esNueva();
    std::optional<QDate> fechaNueva;
    if (nueva) {
        if (const auto f = db::readDateText(Fecha.trimmed()))
            fechaNueva = f->date();
        if (IdDeposito.trimmed().isEmpty() || !fechaNueva)
            return rechazaConteo(QString::fromUtf8(IdDeposito.trimmed().isEmpty() ? kMensajeSinDeposito
                                                                                   : "Debe Ingresar un Formato de Fecha Válido!!!")
                                 + QString::fromUtf8(queNo));
        if (!RetienePlanillaNueva())
            return;
    }
    const auto conCabecera = [&] {
        if (!nueva)
            return;
        muestraCabeceraGrabada();
        if (alGrabarCabecera)
            alGrabarCabecera();
    };
    // The sheet's state is read and the line written in one unit, so a
    // sheet closed or merged by another workstation takes no count.
    ado::Connection& cn = base_.gCnn;
    const int c = optPersonalizada || optConteo1 ? col::Conteo1 : col::Conteo2;
    ResultadoConteo res;
    // A link the server lost while the unit ran took the unit with it,
    // whole. Once the link is back the line is written again: what the
    // clerk typed for it is stored, and his next keys (its count) go to its
    // count cell, never taken for an article nobody typed. A link lost at
    // the commit is not: the server may have committed it.
    int reaperturas = 0, reintentos = 0;
    const auto enlaceRecuperado = [&](const core::VbError& e) {
        if (cn.TransactionDepth() > 0 || ++reintentos > 2)
            return false;
        bool vuelto = false;
        if (cn.TransactionUndone() == ado::Undone::LostLink)
            vuelto = !cn.LinkLost() || base_.ReintentaConectar();
        else
            vuelto = base_.RecuperaEnlace(e, reaperturas);
        if (vuelto)
            cn.Errors().Clear();
        return vuelto;
    };
    for (bool confirmando = false;; confirmando = false) {
        try {
            EscrituraPlanilla unidad = escritura(*n, admiteAbierta());
            if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
                aplicaRechazo(unidad.rechazo());
                return rechazaConteo(unidad.deOtraEstacion() || nueva ? motivo + QString::fromUtf8(queNo) : motivo);
            }
            if (nueva)
                cn.Execute(sqlEncabezado(QStringLiteral("V"), *n, fechaNueva->toString(QStringLiteral("yyyyMMdd")),
                                         IdDeposito, Obs, false),
                           nullptr, ado::adExecuteNoRecords);
            if (!idDeLinea(cn, *n, articulo25)) {
                if (!ActualizaDetalle(QStringLiteral("V"))) {
                    ErrorValidacion = true;
                    return;
                }
                const std::optional<qint64> nuevo = idDeLinea(cn, *n, articulo25);
                if (nuevo)
                    cn.Execute(sqlDiferenciaLinea(*nuevo), nullptr, ado::adExecuteNoRecords);
                confirmando = true;
                unidad.confirma();
                grilla_.setTextMatrix(r, col::Id, QString::number(nuevo.value_or(0)));
                conCabecera();
                return;
            }
            // The sheet has a line of the article: its count is added to that
            // line, count and difference in one statement, and this row goes away.
            ConteoArticulo conteo;
            conteo.articulo = articulo;
            conteo.unidad = grilla_.TextMatrix(r, col::Unidad);
            conteo.stock = numeroCelda(grilla_.TextMatrix(r, col::Stock));
            conteo.conteo = numeroCelda(grilla_.TextMatrix(r, c));
            res = SumaConteo(cn, *n, conteo, c == col::Conteo1, optPersonalizada);
            confirmando = true;
            unidad.confirma();
            break;
        } catch (const core::VbError& e) {
            if (!confirmando && enlaceRecuperado(e))
                continue;
            fallaConteo(e, *n, queNo);
            return;
        }
    }
    conCabecera();
    int fila = -1;
    for (int i = grilla_.FixedRows(); i < grilla_.Rows(); ++i)
        if (i != r && grilla_.TextMatrix(i, col::Id).trimmed() == QString::number(res.id)) {
            fila = i;
            break;
        }
    if (fila > 0) {
        grilla_.setTextMatrix(fila, col::Conteo1, vb::CStr(vb::Value(res.conteo1)));
        grilla_.setTextMatrix(fila, col::Conteo2, vb::CStr(vb::Value(res.conteo2)));
        grilla_.setTextMatrix(fila, col::Diferencia, textoDiferencia(res.diferencia));
    }
    TxtEdit.Visible = false;
    if (grilla_.Rows() > grilla_.FixedRows() + 1) {
        grilla_.RemoveItem(r);
        if (fila > r)
            --fila;
    } else {
        BlanqueaFila(r, 1);
    }
    grilla_.setRow(fila > 0 ? fila : std::min(r, grilla_.Rows() - 1));
}

void Planilla::EliminaRenglones() {
    if (PlanillaFinalizada || rechazaDuranteTrabajo())
        return;
    const auto n = numeroParaGrabar(QString::fromUtf8("\r\nNo se eliminó ningún renglón."));
    if (!n) {
        ErrorValidacion = true;
        return;
    }
    TrabajoEnCurso trabajo(TrabajoPlanilla::Eliminacion);
    const int primera = grilla_.Row();
    const int ultima = grilla_.RowSel();
    const int paso = ultima < primera ? -1 : 1;
    app::gCartel().CartelInicio(QStringLiteral("Eliminando Registros!!!"), false);
    // The lines go in one unit that holds the sheet's lock row and header:
    // a sheet another workstation took, closed or merged keeps every one.
    ado::Connection& cn = base_.gCnn;
    std::optional<QString> rechazo;
    try {
        EscrituraPlanilla unidad = escritura(*n, admiteAbierta());
        if (const QString motivo = unidad.abre(); !motivo.isEmpty()) {
            rechazo = motivo;
            aplicaRechazo(unidad.rechazo());
        }
        for (int i = primera; !rechazo; i += paso) {
            ui::port().processEvents();
            grilla_.setRow(i);
            const QString id = grilla_.TextMatrix(i, col::Id).trimmed();
            bool ok = false;
            const qint64 numeroId = id.toLongLong(&ok);
            if (ok) {
                try {
                    cn.Execute(QStringLiteral("EXEC ABM_Inventarios_Delete ") + QString::number(numeroId), nullptr,
                               ado::adExecuteNoRecords);
                } catch (const core::VbError&) {
                    if (!cn.Errors().Count() || cn.Errors().Item(0).NativeError() == ado::native::NetworkError
                        || cn.TransactionUndone() != ado::Undone::No)
                        throw;
                    // A line the database refuses is told and the others go on.
                    muestraPrimerError(base_, ui::appTitle());
                }
            }
            if (i == ultima)
                break;
        }
        if (!rechazo)
            unidad.confirma();
    } catch (const core::VbError& e) {
        const auto ajena = fallaAjena(e, *n);
        rechazo = ajena ? *ajena : (e.description().isEmpty() ? QStringLiteral("Error %1.").arg(e.number()) : e.description());
    }
    if (rechazo) {
        app::gCartel().CartelCerrar();
        ui::msgBox(*rechazo + QStringLiteral("\r\nNo se eliminó ningún renglón."), ui::Buttons::OK, ui::Icon::Exclamation,
                   QString::fromLatin1(kTituloOperador));
        ErrorValidacion = true;
        return;
    }
    AsignarDatos();
    app::gCartel().CartelCerrar();
    ui::msgBox(QStringLiteral("Proceso Finalizado!!!"), ui::Buttons::OK, ui::Icon::Information,
               QStringLiteral("Aviso al Usuario"));
}

} // namespace counts
