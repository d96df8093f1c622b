// The gate of every write into a sheet: one unit of work that holds the
// sheet's lock row and header row from its checks to its end, and the words
// the clerk reads when a write was refused there or failed for something
// beside it.
#include "counts/planilla.h"
#include "platform/ado/errors.h"

namespace counts {

namespace {

constexpr char kNoBorrable[] = "La planilla ya fue cerrada o consolidada: no se puede borrar.";

// Another workstation held what the write needed past the lock wait: the
// unit that waited was undone for it, or its one statement refused.
bool esperaVencida(const ado::Connection& cn) {
    if (cn.TransactionUndone() == ado::Undone::LockWait)
        return true;
    const std::vector<ado::Error>& errores = cn.Errors().all();
    return !errores.empty() && ado::esEsperaDeBloqueo(errores.front());
}

// A statement went past its command time, or the server cancelled it, in a
// unit or alone.
QString tiempoAgotado(db::DB_Dll& base, const core::VbError& e) {
    if (QString motivo = base.MotivoTiempoAgotado(e); !motivo.isEmpty())
        return motivo;
    if (QString motivo = base.MotivoCancelada(e); !motivo.isEmpty())
        return motivo;
    const ado::Undone causa = base.gCnn.TransactionUndone();
    if (causa == ado::Undone::Timeout || causa == ado::Undone::Cancelled)
        return base.MotivoUnidadDeshecha(e);
    return {};
}

// A wait given up is told as whose the wait was: on the embedded engine a
// writer holds the whole database, on a server another workstation the
// sheet's rows.
QString textoEsperaVencida(const ado::Connection& cn, std::optional<qint64> planilla) {
    if (!planilla || cn.engine() == sql::Engine::SQLite)
        return QStringLiteral("La base de datos está ocupada por otra estación de trabajo: vuelva a intentarlo en unos "
                              "momentos.");
    return QStringLiteral("Otra estación de trabajo está usando la planilla %1: vuelva a intentarlo en unos momentos.")
        .arg(*planilla);
}

} // namespace

EscrituraPlanilla::EscrituraPlanilla(ado::Connection& cn, qint64 planilla, QString dueno, EstadoAdmitido admite)
    : cn_(cn), planilla_(planilla), dueno_(std::move(dueno)), admite_(admite) {}

EscrituraPlanilla::~EscrituraPlanilla() { deshace(); }

QString EscrituraPlanilla::abre() {
    nivel_ = cn_.BeginTrans();
    rechazo_ = {};
    if (const QString titular = titularAjeno(cn_, planilla_, dueno_); !titular.isEmpty()) {
        deshace();
        rechazo_.titular = titular;
        return motivoPlanillaDeOtro(planilla_, titular);
    }
    if (admite_ == EstadoAdmitido::Cualquiera)
        return {};
    estado_ = estadoParaEscribir(cn_, planilla_);
    if (admite_ == EstadoAdmitido::Nueva && estado_.existe) {
        // Stored by another workstation since this one accepted the number:
        // not a sheet this window opened, whatever its state.
        deshace();
        return QString::fromUtf8(kMensajePlanillaYaExiste).arg(planilla_);
    }
    QString motivo;
    if (!estado_.existe) {
        // Never stored, or deleted elsewhere: only a new sheet's write, or
        // a delete (which then has nothing to keep), goes on.
        if (admite_ == EstadoAdmitido::Abierta)
            motivo = motivoPlanillaNoEditable(planilla_, estado_);
    } else if (!estado_.abierta) {
        motivo = admite_ == EstadoAdmitido::Borrable ? QString::fromUtf8(kNoBorrable) : estado_.motivo;
    } else if (admite_ == EstadoAdmitido::Borrable && !estado_.ajuste.isEmpty()) {
        motivo = QString::fromUtf8(kNoBorrable);   // its stock adjustment refers to its lines
    }
    if (motivo.isEmpty())
        return {};
    deshace();
    // A sheet deleted elsewhere is not shown read-only: its header, saved
    // again, stores it as a new one.
    if (estado_.existe && !estado_.abierta)
        rechazo_.estado = estado_;
    return motivo;
}

void EscrituraPlanilla::confirma() {
    // A refused commit ends the transaction, or leaves an inner level to
    // deshace(), which the destructor runs.
    cn_.CommitTrans();
    nivel_ = 0;
}

void EscrituraPlanilla::deshace() {
    if (nivel_ == 0)
        return;
    // The failure that ended the unit stays for its caller to read and tell.
    const std::vector<ado::Error> errores = cn_.Errors().all();
    if (cn_.State() == ado::adStateOpen && cn_.TransactionDepth() >= nivel_) {
        try {
            cn_.RollbackTrans();
        } catch (const core::VbError&) {
            // The engine gave the transaction up itself: nothing was kept.
        }
    }
    nivel_ = 0;
    cn_.Errors().set(errores);
}

std::optional<QString> motivoEsperaOTiempo(db::DB_Dll& base, const core::VbError& e, std::optional<qint64> planilla) {
    if (esperaVencida(base.gCnn))
        return textoEsperaVencida(base.gCnn, planilla);
    if (QString motivo = tiempoAgotado(base, e); !motivo.isEmpty())
        return motivo;
    return std::nullopt;
}

std::optional<QString> motivoFallaAjena(db::DB_Dll& base, const core::VbError& e, qint64 planilla,
                                        const QString& dueno, QString* titular) {
    if (auto motivo = motivoEsperaOTiempo(base, e, planilla))
        return motivo;
    return motivoEnlacePerdido(base, e, planilla, dueno, titular);
}

std::optional<QString> motivoFallaAjena(db::DB_Dll& base, const core::VbError& e) {
    if (auto motivo = motivoEsperaOTiempo(base, e, std::nullopt))
        return motivo;
    return motivoEnlacePerdido(base, e);
}

void leeConEnlace(db::DB_Dll& base, const std::function<void()>& lectura) {
    int reaperturas = 0;
    for (;;) {
        try {
            lectura();
            return;
        } catch (const core::VbError& e) {
            if (!base.RecuperaEnlace(e, reaperturas))
                throw;
        }
    }
}

EscrituraPlanilla Planilla::escritura(qint64 planilla, EstadoAdmitido admite) {
    return EscrituraPlanilla(base_.gCnn, planilla, duenoBloqueo(), admite);
}

void Planilla::cedeEstado(const EstadoEscritura& e) {
    PlanillaFinalizada = true;
    Consolidado = e.consolidado;
    AjusteStock = e.ajuste;
    TxtEdit.Visible = false;
    if (Consolidado > 0)
        controles.mensajeEstado = QStringLiteral("Consolidado en la Planilla") + QString::number(Consolidado);
    // As a closed sheet is opened, without telling it again.
    controles.numeroHabilitado = controles.fechaHabilitada = controles.depositoHabilitado = false;
    HabilitaFiltros(false);
    controles.cerrarHabilitado = controles.importarHabilitado = controles.borrarHabilitado = false;
    if (alQuedarSoloLectura)
        alQuedarSoloLectura();
}

void Planilla::aplicaRechazo(const RechazoPlanilla& r) {
    if (!r.titular.isEmpty())
        cedePlanilla(r.titular);
    if (r.estado)
        cedeEstado(*r.estado);
}

std::optional<QString> Planilla::fallaAjena(const core::VbError& e, qint64 planilla) {
    QString titular;
    auto motivo = motivoFallaAjena(base_, e, planilla, duenoBloqueo(), &titular);
    if (!titular.isEmpty())
        cedePlanilla(titular);
    return motivo;
}

} // namespace counts
