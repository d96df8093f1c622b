// The count-sheet window's handlers: header fields, the command bar, the
// window keys, the grid's keys and the buttons. Each hands the work to the
// sheet or to the command's own function and shows what comes back.
#include "counts/frmplcontarios.h"

#include "app/settings.h"
#include "app/startup.h"
#include "cmdbar/utilqv.h"
#include "counts/carga.h"
#include "counts/cierre.h"
#include "counts/frmfiltroscarga.h"
#include "counts/enlacegrilla.h"
#include "counts/informes.h"
#include "counts/revalorizacion.h"
#include "counts/sentencias.h"
#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "grid/qvdbgrid.h"
#include "platform/ado/recordset.h"
#include "platform/companion/globales.h"
#include "platform/companion/visorconsulta.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/textboxarray.h"
#include "platform/ui/bloqueoentrada.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace counts {

namespace {

// The status bar's word for a click on a closed header box.
constexpr char kCajaNumeroCerrada[] =
    "El número de una planilla grabada no se cambia: para trabajar en otra planilla, salga de ésta con Esc "
    "(CANCELAR). Lo que escriba ahora no se toma.";
constexpr char kCajaDepositoCerrada[] =
    "El depósito de una planilla grabada no se cambia. Lo que escriba ahora no se toma.";
constexpr char kCajaCerrada[] = "Esta casilla está cerrada en esta planilla. Lo que escriba ahora no se toma.";

bool esCampo(const ctl::TextBox* t, const char* dataField) {
    return t->DataField().trimmed().compare(QLatin1String(dataField), Qt::CaseInsensitive) == 0;
}

// Error 5 (an invalid call or argument) passes without a message; any other
// goes to the error dialog under the routine's name.
core::ErrorAnswer trampaComando(const char* rutina) {
    return [rutina](const core::VbError& e) {
        if (e.number() == 5)
            return core::AnswerIgnore;
        return vexalon2::gUtiles().MuestraError(e, QString::fromLatin1(rutina));
    };
}

} // namespace

bool Frm_Pl_Contarios::importacionActiva() const {
    return importando_ || (intercambio().importacionEnCurso && intercambio().importacionEnCurso());
}

bool Frm_Pl_Contarios::ventanaOcupada() {
    QString motivo = motivoTrabajoEnCurso();
    // The import button's import is under way from its first step, before
    // the exchange says so.
    if (motivo.isEmpty() && importando_)
        motivo = QString::fromUtf8("Hay una importación en curso: espere a que termine para modificar la planilla.");
    if (motivo.isEmpty())
        return false;
    ui::msgBox(motivo, ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Usuario"));
    return true;
}

void Frm_Pl_Contarios::conecta() {
    ctl::TextBoxArray* a = txtFields_.get();
    connect(a, &ctl::TextBoxArray::gotFocus, this, &Frm_Pl_Contarios::txtFields_GotFocus);
    connect(a, &ctl::TextBoxArray::lostFocus, this, [this](int i) { caja(i)->setBackColor(ctl::vbWhite); });
    connect(a, &ctl::TextBoxArray::keyDown, this, [this](int i, int& k, int) { txtFields_KeyDown(i, k); }, Qt::DirectConnection);
    connect(a, &ctl::TextBoxArray::keyPress, this, &Frm_Pl_Contarios::txtFields_KeyPress, Qt::DirectConnection);
    connect(a, &ctl::TextBoxArray::mouseDown, this, [this](int i, int b, int, float, float) { txtFields_MouseDown(i, b); });
    connect(a, &ctl::TextBoxArray::validate, this, [this](int i, bool&) { txtFields_Validate(i); });
    // The clerk typed into the observations: their leave step is owed.
    connect(a, &ctl::TextBoxArray::change, this, [this](int i) {
        if (i == 9 && caja(9)->editor()->hasFocus())
            obsTecleadas_ = true;
    });
    connect(UtilQv1_, &cmdbar::UtilQv::click, this, &Frm_Pl_Contarios::UtilQv1_click);
    // The grid reloads its rows (a page key, a search, an ordering, or a load
    // of the sheet), runs one of its own commands (a tool button or a menu
    // entry, also when code runs them) or its cells move from under the
    // edit box (the wheel, a scroll bar, a column's width): the value typed
    // is stored on the line it was typed on first, not on whatever row is
    // current or under the box afterwards.
    connect(
        QvDbGrid_, &grid::QvDbGrid::txtEditPendiente, this,
        [this](bool& entregado) { entregado = entregaTecleado(Tecleado::Celda); }, Qt::DirectConnection);
    connect(QvDbGrid_, &grid::QvDbGrid::MSFlexGridKeyDown, this, [this](int& k, int&) { MsflexKey(k); },
            Qt::DirectConnection);
    const auto info = [this] {
        // The title row names no article: a load passes over it on its way
        // back to the lines.
        const ctl::FlexGrid& g = *QvDbGrid_->MsFlexGrid();
        if (g.Rows() > g.Row() && g.Row() >= g.FixedRows() && g.Cols() > col::Descripcion)
            lblInfo_->setText(g.TextMatrix(g.Row(), col::Descripcion));
    };
    connect(QvDbGrid_, &grid::QvDbGrid::MSFlexGridRowColChange, this, info);
    connect(QvDbGrid_, &grid::QvDbGrid::MsFlexGridGotFocus, this, info);
    // A loaded page ends on its first line without raising the cell events.
    connect(QvDbGrid_, &grid::QvDbGrid::PaginaCargada, this, info);
    connect(enlace_, &EnlaceGrilla::consultaHabilitada, this,
            [this](bool on) { UtilQv1_->SetItemEnabled(QStringLiteral("CONSULTAR"), on); });
    connect(cmdFiltrar_, &QPushButton::clicked, this, &Frm_Pl_Contarios::cmdFiltrar_Click);
    connect(CmdLeerStock_, &QPushButton::clicked, this, &Frm_Pl_Contarios::CmdLeerStock_Click);
    connect(cmdOtrosFiltros_, &QPushButton::clicked, this, &Frm_Pl_Contarios::cmdOtrosFiltros_Click);
    connect(CmdConsolidado_, &QPushButton::clicked, this, &Frm_Pl_Contarios::CmdConsolidado_Click);
    connect(cmdCerrar_, &QToolButton::clicked, this, &Frm_Pl_Contarios::cmdCerrar_Click);
    connect(cmdImportar_, &QToolButton::clicked, this, &Frm_Pl_Contarios::cmdImportar_Click);
    connect(cmdExportar_, &QToolButton::clicked, this, &Frm_Pl_Contarios::cmdExportar_Click);
    connect(cmdReporte_, &QToolButton::clicked, this, &Frm_Pl_Contarios::cmdReporte_Click);
    connect(cmdRptCiego_, &QToolButton::clicked, this, &Frm_Pl_Contarios::cmdRptCiego_Click);
    connect(CmdValorizado_, &QToolButton::clicked, this, &Frm_Pl_Contarios::CmdValorizado_Click);
    connect(SSTab1_, &QTabWidget::currentChanged, this, &Frm_Pl_Contarios::SSTab1_Click);
    // Tab order of the header and the load filters.
    setTabOrder(caja(0), caja(1));
    setTabOrder(caja(1), caja(2));
    setTabOrder(caja(2), caja(9));
    setTabOrder(caja(9), caja(20));
    setTabOrder(caja(20), caja(21));
    setTabOrder(caja(21), cmdFiltrar_);
    setTabOrder(cmdFiltrar_, CmdLeerStock_);
    setTabOrder(CmdLeerStock_, cmdOtrosFiltros_);
    setTabOrder(cmdOtrosFiltros_, SSTab1_);
}

// ---- Header fields ----------------------------------------------------------------------------

namespace {
void copiaCampo(const ctl::TextBox* t, CampoTexto& c) {
    c.Text = t->Text();
    c.DataField = t->DataField();
    c.Tag = t->Tag();
    c.Name = QStringLiteral("txtFields");
    c.Index = t->Index();
    c.MaxLength = t->MaxLength();
    c.Visible = t->Visible();
}
} // namespace

void Frm_Pl_Contarios::txtFields_GotFocus(int index) {
    ctl::TextBox* t = caja(index);
    copiaCampo(t, campoActual_);
    planilla_->TxtEditGrilla = &campoActual_;
    t->setBackColor(ctl::rgb(0, 255, 255));
    t->setSelStart(0);
    t->setSelLength(int(t->Text().size()));
}

void Frm_Pl_Contarios::txtFields_KeyDown(int index, int& keyCode) {
    ctl::TextBox* t = caja(index);
    // A closed box takes no key: nothing typed there is accepted.
    if (!t->isEnabled() || esCampo(t, "obs") || !vexalon2::gControles().EsTeclaAvance(keyCode))
        return;
    recogeCabecera();
    // The date or depot of a sheet whose number the box holds typed, or only
    // proposed: the number is accepted first, as Enter accepts it.
    if (index != 0 && (esCampo(t, "Fecha") || esCampo(t, "IdDeposito")) && !aceptaNumero())
        return;
    copiaCampo(t, campoActual_);
    planilla_->TxtEditGrilla = &campoActual_;
    planilla_->ErrorValidacion = false;
    planilla_->CampoValida(campoActual_);
    t->setText(campoActual_.Text);
    sincroniza();
    if (planilla_->ErrorValidacion) {
        foco(index);
        return;
    }
    pasaFoco(index, keyCode);
}

void Frm_Pl_Contarios::txtFields_KeyPress(int index, int& keyAscii) {
    ctl::TextBox* t = caja(index);
    if (t->DataField().trimmed().left(3).compare(QLatin1String("OBS"), Qt::CaseInsensitive) == 0)
        return;
    vexalon2::gControles().FiltraTecla(t, keyAscii);
}

void Frm_Pl_Contarios::txtFields_MouseDown(int index, int button) {
    ctl::TextBox* t = caja(index);
    copiaCampo(t, campoActual_);
    planilla_->TxtEditGrilla = &campoActual_;
    if (button != 2)
        return;
    recogeCabecera();
    // The value chosen goes into this box before an accepted lookup moves
    // the focus on: the next box, made current then, is not this one.
    bool escrito = false;
    const auto pasa = planilla_->pasaFoco;
    struct Devuelve {
        Planilla& p;
        const std::function<void(int, int)>& pasa;
        ~Devuelve() { p.pasaFoco = pasa; }
    } devuelve{*planilla_, pasa};
    planilla_->pasaFoco = [&](int i, int k) {
        t->setText(campoActual_.Text);
        escrito = true;
        if (pasa)
            pasa(i, k);
    };
    planilla_->CmdConsultar();
    if (!escrito)
        t->setText(campoActual_.Text);
    sincroniza();
}

void Frm_Pl_Contarios::txtFields_Validate(int index) {
    ctl::TextBox* t = caja(index);
    if (!esCampo(t, "obs") || !t->isEnabled())
        return;
    const bool tecleadas = std::exchange(obsTecleadas_, false);
    Planilla& p = *planilla_;
    // The sheet shown or being prepared, not what the number box holds: a
    // number typed there and not accepted, or only proposed (after a reset,
    // or a refused open with nothing prepared), names no sheet.
    if (!p.preparaPlanilla() || !numeroPlanilla(p.IdInventario)) {
        // No sheet to keep them: they stay in the box, written nowhere, and
        // the clerk is told once for what he typed (the command that met
        // them stops that once).
        if (tecleadas && !t->Text().trimmed().isEmpty()) {
            p.avisaSinPlanilla(QString::fromUtf8("\r\nNo se grabaron las observaciones."));
            p.ErrorValidacion = true;
        }
        return;
    }
    guardaObservaciones();
}

void Frm_Pl_Contarios::guardaObservaciones() {
    Planilla& p = *planilla_;
    const QString texto = caja(9)->Text();
    if (p.PlanillaFinalizada || !p.preparaPlanilla())
        return;
    const auto numero = numeroPlanilla(p.IdInventario);
    if (!numero)
        return;
    // A new sheet keeps them for its header: its first write stores them
    // with it.
    // The sheet's setting follows its header: written only with
    // observations the sheet took, so that a refused store leaves both as
    // they were.
    const auto tomadas = [&] {
        p.Obs = texto;
        app::GrabaDfg(QStringLiteral("PLNV") + p.IdInventario.trimmed(), vb::Value(texto.trimmed()), QString(), false,
                      QStringLiteral("DATOS"), true, false);
    };
    if (p.esNueva()) {
        tomadas();
        return;
    }
    // A stored header takes them when they changed; it keeps the text
    // without apostrophes, so that is what is compared. A sheet another
    // workstation took, closed or merged meanwhile is refused by the
    // store, which tells the clerk; the box keeps what was typed.
    ado::Recordset rs;
    p.base().AbrirRecordset(QStringLiteral("SELECT OBSERVACIONES FROM PL_CONTARIOScab WHERE IDINVENTARIO = ")
                                + QString::number(*numero),
                            rs);
    if (rs.State() != ado::adStateOpen)
        return;
    const bool guardar = !rs.Eof()
                         && rs.Fields(QStringLiteral("OBSERVACIONES")).Value().text().trimmed()
                                != observacionesGrabables(texto);
    p.base().CierraRecordset(rs);
    // Only the observations: a date or depot typed without Enter has not
    // been accepted (nor the stock recalculated for it).
    if (!guardar || p.GrabaObservaciones(*numero, texto))
        tomadas();
}

bool Frm_Pl_Contarios::celdaAbierta() const { return !QvDbGrid_->TxtEdit()->isHidden(); }

bool Frm_Pl_Contarios::sinPlanilla() { return !planilla_->numeroParaGrabar(QString()); }

bool Frm_Pl_Contarios::entregaTecleado(Tecleado alcance) {
    Planilla& p = *planilla_;
    // The grid's box, stored on the line it was typed on. A reload or a
    // scroll met inside a work (the count being stored moves the grid)
    // leaves the box to that work.
    if (celdaAbierta() && !(alcance == Tecleado::Celda && trabajoEnCurso())) {
        const bool conFoco = QvDbGrid_->TxtEdit()->hasFocus();
        if (alcance != Tecleado::Celda)
            recogeCabecera();
        p.ErrorValidacion = false;
        cajaRechazada_ = -1;
        enlace_->guardaEdit();
        const bool bien = !p.ErrorValidacion;
        // The clerk's next keys go to the grid, not to whatever follows the
        // box in the window; or to the header box whose typed value the
        // first line of a new sheet refused.
        if (cajaRechazada_ >= 0)
            foco(std::exchange(cajaRechazada_, -1));
        else if (conFoco && isVisible() && isActiveWindow())
            QvDbGrid_->vista()->setFocus();
        if (alcance != Tecleado::Celda)
            sincroniza();
        if (!bien)
            return false;
    }
    if (alcance == Tecleado::Celda)
        return true;
    // The observations typed and not left: their leave step. One refused
    // (the clerk told, the box keeping the text) stops the command as a
    // refused count does; the next command goes on.
    if (obsTecleadas_ && caja(9)->isEnabled()) {
        p.ErrorValidacion = false;
        txtFields_Validate(9);
        sincroniza();
        if (p.ErrorValidacion)
            return false;
    }
    return alcance != Tecleado::Cabecera || aceptaCabecera();
}

bool Frm_Pl_Contarios::aceptaNumero() {
    Planilla& p = *planilla_;
    ctl::TextBox* caja0 = caja(0);
    // A stored sheet shown keeps its number (the box is closed); a number
    // accepted and not typed over needs nothing.
    const bool tecleado = caja0->isEnabled() && caja0->Text().trimmed() != p.IdInventario.trimmed();
    if (p.CabeceraGrabada || (p.NumeroAceptado && !tecleado))
        return true;
    // What the date and depot boxes hold typed and not accepted stays there
    // for their own acceptance: a new sheet's number gives the date box
    // today's date only when the box holds nothing typed. A new number over
    // a sheet being prepared keeps the date its box shows, accepted with
    // Enter or only typed: the write that follows comes before the clerk
    // could see the box change.
    const QString fechaTecleada =
        p.preparaPlanilla() || caja(1)->Text() != fechaMostrada_ ? caja(1)->Text() : QString();
    const QString depositoTecleado = caja(2)->Text() != depositoMostrado_ ? caja(2)->Text() : QString();
    CampoTexto numero;
    copiaCampo(caja0, numero);
    p.ErrorValidacion = false;
    p.CampoValida(numero);
    caja0->setText(numero.Text);
    sincroniza();
    if (p.ErrorValidacion) {
        cajaRechazada_ = 0;
        foco(0);
        return false;
    }
    if (p.CabeceraGrabada) {
        // A stored sheet: the window shows it now, and the clerk gives the
        // command again on it if it was meant for it.
        ui::msgBox(QString::fromUtf8(kMensajeAbiertaPorNumero).arg(p.IdInventario.trimmed()), ui::Buttons::OK,
                   ui::Icon::Information, QStringLiteral("Aviso al Usuario"));
        return false;
    }
    if (!fechaTecleada.trimmed().isEmpty())
        caja(1)->setText(fechaTecleada);
    if (!depositoTecleado.trimmed().isEmpty())
        caja(2)->setText(depositoTecleado);
    return true;
}

bool Frm_Pl_Contarios::aceptaCabecera() {
    if (!hayPlanilla())
        return true;
    Planilla& p = *planilla_;
    recogeCabecera();
    // The number first: one typed without Enter, or only proposed, is
    // accepted as Enter accepts it (its lock looked at, a new sheet
    // prepared); one that opens a stored sheet stops the command.
    if (!aceptaNumero())
        return false;
    CampoTexto fecha, deposito;
    copiaCampo(caja(1), fecha);
    copiaCampo(caja(2), deposito);
    p.ErrorValidacion = false;
    const CampoTexto* rechazado = p.AceptaCabecera(fecha, deposito);
    // What the validation left in the boxes (a refused date given back).
    for (const CampoTexto* c : {&fecha, &deposito})
        if (caja(c->Index)->Text() != c->Text)
            caja(c->Index)->setText(c->Text);
    sincroniza();
    if (rechazado) {
        cajaRechazada_ = rechazado->Index;
        foco(rechazado->Index);
    }
    return !rechazado;
}

void Frm_Pl_Contarios::closeEvent(QCloseEvent* e) {
    // The window does not close while a work writes into its sheet.
    if (ventanaOcupada()) {
        e->ignore();
        return;
    }
    // A count typed and not yet accepted is stored as leaving its cell
    // stores it, and so are the observations; a count the sheet refuses
    // keeps the window open (the clerk has just been told why).
    if (cargada() && planilla_ && !entregaTecleado(Tecleado::Todo)) {
        e->ignore();
        return;
    }
    app::MainWindow::closeEvent(e);
}

void Frm_Pl_Contarios::foco(int index) {
    caja(index)->SetFocus();
}

void Frm_Pl_Contarios::pasaFoco(int index, int keyCode) {
    if (!isVisible())
        return;
    if (!caja(index)->editor()->hasFocus())
        caja(index)->SetFocus();
    vexalon2::gControles().PasaFoco(keyCode);
}

// ---- Command bar --------------------------------------------------------------------------------

void Frm_Pl_Contarios::UtilQv1_click(const QString& tag) {
    Planilla& p = *planilla_;
    const auto trampa = trampaComando("UtilQv1_click");
    const ComandoBarra comando = comandoDeTag(tag.toUpper());
    // A work that writes into the sheet (an import, a closing, a load...):
    // the bar may neither clear, delete nor leave it until the work ends
    // (the window takes no input meanwhile; an import also disables the
    // items; a call from elsewhere still comes here).
    if ((comando == ComandoBarra::Nuevo || comando == ComandoBarra::Borrar || comando == ComandoBarra::Cancelar
         || comando == ComandoBarra::Cerrar)
        && ventanaOcupada())
        return;
    // What is still typed is handed over before the sheet is left, deleted
    // or read (the bar takes no focus from the box, by click or by key);
    // a count refused keeps the clerk where he is. The lookup works on the
    // box being typed in, and closing the window hands it over on its own
    // way out.
    if (comando != ComandoBarra::Consultar && comando != ComandoBarra::Cerrar && comando != ComandoBarra::Ninguno
        && comando != ComandoBarra::Grabar && comando != ComandoBarra::Reporte && !entregaTecleado(Tecleado::Todo))
        return;
    switch (comando) {
    case ComandoBarra::Nuevo:
        core::runSteps(
            {
                [this] { Inicializa(); },
                [&p] { p.base().EjecutaConsultaSQL(sqlLiberaBloqueos(p.duenoBloqueo(), p.sesionParaLiberar())); },
                [&p] {
                    p.ModoAlta = true;
                    p.ModoBaja = p.ModoModificacion = false;
                },
                [this, &p] {
                    const vb::Value mayor = p.base().BuscaMaximo(QStringLiteral("PL_CONTARIOSCAB"), QStringLiteral("idINVENTARIO"), 8);
                    const qint64 n = mayor.isEmpty() || mayor.isNull() ? 0 : qint64(mayor.toDouble());
                    caja(0)->setText(QString::number(n + 1));
                    p.IdInventario = caja(0)->Text();
                },
                [this] { foco(0); },
            },
            trampa);
        break;
    case ComandoBarra::Borrar: {
        if (sinPlanilla())
            return;
        if (ui::msgBox(QStringLiteral("Confirma la baja de esta Planilla"), ui::Buttons::YesNo, ui::Icon::Exclamation,
                       QStringLiteral("Atención!"), 1)
            != ui::Yes)
            return;
        if (ui::msgBox(QStringLiteral("ESTA OPCION BORRARA DEFINITIVAMENTE LA PLANILLA SELECCIONADA\r\n\r\n-ESTA SEGURO???"),
                       ui::Buttons::YesNo, ui::Icon::Critical, QStringLiteral("ATENCION!"), 1)
            != ui::Yes)
            return;
        recogeCabecera();
        const auto numero = p.numero(false);
        p.ModoAlta = false;
        p.ModoBaja = true;
        p.ModoModificacion = false;
        p.ErrorValidacion = false;
        p.ActualizarDatos();
        if (p.ErrorValidacion)
            return;
        if (numero) {
            // The archive copies of the sheet's collector files.
            QDir carpeta(app::carpetaPrograma() + QStringLiteral("TESTIGO/INVENTARIO/Planilla_") + QString::number(*numero));
            if (carpeta.exists())
                for (const QString& f : carpeta.entryList({QStringLiteral("*.txt"), QStringLiteral("*.log")}, QDir::Files))
                    QFile::remove(carpeta.filePath(f));
        }
        core::runSteps({[this] { Inicializa(); }, [this, &p] { p.AbrirRecordset(NombreTabla); }, [this] { foco(0); }}, trampa);
        break;
    }
    case ComandoBarra::Planilla: {
        recogeCabecera();
        const auto numero = p.numero();
        if (!numero)
            return;
        vexalon2::gVisorConsulta().MuestraConsulta(
            sqlConsultaPlanilla(NombreTabla, vexalon2::gUtiles().CompletaCodigo(QString::number(*numero), 15)),
            p.base().gConnString, QStringLiteral("Reporte ") + windowTitle());
        break;
    }
    case ComandoBarra::Consultar:
        recogeCabecera();
        core::runStep([&p] { p.CmdConsultar(); }, trampa);
        if (p.TxtEditGrilla == &campoActual_ && campoActual_.Index >= 0)
            caja(campoActual_.Index)->setText(campoActual_.Text);
        sincroniza();
        break;
    case ComandoBarra::Cerrar:
        close();
        break;
    case ComandoBarra::Cancelar:
        core::runSteps(
            {
                [&p] { p.base().EjecutaConsultaSQL(sqlBorraBloqueos(p.duenoBloqueo(), p.sesionParaLiberar())); },
                [this] { Inicializa(); },
                [this, &p] { p.AbrirRecordset(NombreTabla); },
                [this] { foco(0); },
                [this, &p] {
                    p.TxtEdit.Visible = false;
                    QvDbGrid_->TxtEdit()->hide();
                },
            },
            trampa);
        break;
    case ComandoBarra::Grabar:
    case ComandoBarra::Reporte:
    case ComandoBarra::Ninguno:
        break;
    }
}

// ---- Window keys ----------------------------------------------------------------------------------

void Frm_Pl_Contarios::Form_KeyDown(int keyCode) {
    if (keyCode == 113 || keyCode == 27)
        UtilQv1_->KeyAnalisis(keyCode);
}

bool Frm_Pl_Contarios::eventFilter(QObject* o, QEvent* e) {
    // The window sees F2 and Esc before the focused control (its key
    // preview). Esc while a grid cell is being typed only drops the typing;
    // with no typing under way it is the bar's CANCELAR or CERRAR.
    if (e->type() == QEvent::FocusOut && o == QvDbGrid_->TxtEdit() && QvDbGrid_->TxtEdit()->isVisible()) {
        // A shortcut that takes the focus from a cell being typed leaves the
        // cell as a click does (clicks hand it over as they are pressed,
        // below): the value is stored. The command bar keeps the box for
        // its lookup.
        QWidget* nuevo = QApplication::focusWidget();
        const bool barra = nuevo && (nuevo == UtilQv1_ || UtilQv1_->isAncestorOf(nuevo));
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::ShortcutFocusReason && !barra)
            entregaTecleado(Tecleado::Celda);
        return app::MainWindow::eventFilter(o, e);
    }
    if (e->type() == QEvent::WindowDeactivate && o == this && celdaAbierta()) {
        // The window losing the focus to another program's window ends the
        // typing too: the count is stored on its line. A dialog of this
        // program (a question, the file dialog, the progress display of a
        // work) leaves it open; that is looked at once the change is over.
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow() || !celdaAbierta() || QApplication::activeModalWidget() || QApplication::activePopupWidget()
                || trabajoEnCurso() || importacionActiva())
                return;
            entregaTecleado(Tecleado::Todo);
        });
        return app::MainWindow::eventFilter(o, e);
    }
    if (e->type() == QEvent::MouseButtonPress && o->isWidgetType() && static_cast<QWidget*>(o)->window() == this) {
        const QPoint donde = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (!entregaAntesDelClic(static_cast<QWidget*>(o), donde))
            return true;
        // A click on a closed header box (a stored sheet's number or depot,
        // a closed sheet's date or observations) leaves the focus where it
        // was, as on any closed control; the keys the clerk types next are
        // meant for that box, so nothing takes them until the clerk moves,
        // and the status bar says why. A click anywhere else ends that.
        int cerrada = -1;
        for (int i : {0, 1, 2, 9})
            if (!caja(i)->isEnabled() && caja(i)->isVisible() && caja(i)->rect().contains(caja(i)->mapFromGlobal(donde)))
                cerrada = i;
        if (!hayPlanilla())
            cerrada = -1;
        const bool antes = cajaCerradaTecleada_ >= 0;
        cajaCerradaTecleada_ = cerrada;
        if (cerrada >= 0 && !antes)
            sbStatusBar()->Panel(QStringLiteral("MENSAJE"))
                .setText(QString::fromUtf8(cerrada == 0   ? kCajaNumeroCerrada
                                           : cerrada == 2 ? kCajaDepositoCerrada
                                                          : kCajaCerrada));
        else if (antes && cerrada < 0)
            sbStatusBar()->Panel(QStringLiteral("MENSAJE")).setText(planilla_->controles.mensajeEstado);
        return app::MainWindow::eventFilter(o, e);
    }
    if (e->type() != QEvent::KeyPress || !o->isWidgetType())
        return app::MainWindow::eventFilter(o, e);
    auto* w = static_cast<QWidget*>(o);
    if (w->window() != this || !isActiveWindow())
        return app::MainWindow::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // The box clicked closed has opened since (a reset, another sheet): the
    // keys are taken again.
    if (cajaCerradaTecleada_ >= 0 && caja(cajaCerradaTecleada_)->isEnabled())
        terminaTecleoEnCajaCerrada();
    if (cajaCerradaTecleada_ >= 0) {
        // What is typed for the closed box lands nowhere (not as a count of
        // the grid's line, not in another box); moving on with a key that
        // types nothing ends it.
        const bool escribe = !k->text().isEmpty() || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter
                             || k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
        if (escribe && k->key() != Qt::Key_Escape && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) {
            QApplication::beep();
            return true;
        }
        if (k->key() != Qt::Key_Shift && k->key() != Qt::Key_Control && k->key() != Qt::Key_Alt)
            terminaTecleoEnCajaCerrada();
    }
    if (k->key() == Qt::Key_Escape && QvDbGrid_->TxtEdit()->isVisible()) {
        // The typing is dropped; the cell keeps its stored value.
        planilla_->TxtEdit.Visible = false;
        QvDbGrid_->TxtEdit()->hide();
        QvDbGrid_->vista()->setFocus();
        return true;
    }
    if (k->key() == Qt::Key_F2 || k->key() == Qt::Key_Escape) {
        Form_KeyDown(k->key() == Qt::Key_F2 ? 113 : 27);
        return true;
    }
    return app::MainWindow::eventFilter(o, e);
}

void Frm_Pl_Contarios::terminaTecleoEnCajaCerrada() {
    if (cajaCerradaTecleada_ < 0)
        return;
    cajaCerradaTecleada_ = -1;
    sbStatusBar()->Panel(QStringLiteral("MENSAJE")).setText(planilla_->controles.mensajeEstado);
}

bool Frm_Pl_Contarios::entregaAntesDelClic(QWidget* destino, const QPoint& donde) {
    QLineEdit* edit = QvDbGrid_->TxtEdit();
    if (!celdaAbierta() || destino == edit || edit->isAncestorOf(destino))
        return true;
    // A scroll bar moves what is shown, not what is typed: the box follows
    // its line while the line is in sight, and is handed over once it is
    // not (the grid does both).
    for (QWidget* w = destino; w && w != this; w = w->parentWidget())
        if (qobject_cast<QScrollBar*>(w))
            return true;
    if (destino == UtilQv1_ || UtilQv1_->isAncestorOf(destino)) {
        const int i = UtilQv1_->slotEn(UtilQv1_->mapFromGlobal(donde));
        if (i >= 0 && comandoDeTag(UtilQv1_->item(i).Tag.toUpper()) == ComandoBarra::Consultar)
            return true;
    }
    return entregaTecleado(Tecleado::Celda);
}

// ---- Grid keys ------------------------------------------------------------------------------------

void Frm_Pl_Contarios::MsflexKey(int keyCode) {
    Planilla& p = *planilla_;
    if (p.PlanillaFinalizada)
        return;
    ctl::FlexGrid& g = *QvDbGrid_->MsFlexGrid();
    const auto trampa = [](const core::VbError& e) { return vexalon2::gUtiles().MuestraError(e, QStringLiteral("MSFlexGrid1_KeyDown")); };
    switch (keyCode) {
    case 27:
        p.TxtEdit.Visible = false;
        QvDbGrid_->TxtEdit()->hide();
        break;
    case 46:
        if (g.Rows() <= 2 || ventanaOcupada()
            || !p.numeroParaGrabar(QString::fromUtf8("\r\nNo se eliminó ningún renglón.")))
            return;
        if (ui::msgBox(QString::fromUtf8("Está seguro que desea eliminar el / los registros seleccionado?"), ui::Buttons::YesNo,
                       ui::Icon::Question, QString::fromUtf8("ATENCIÓN"), 1)
            != ui::Yes)
            return;
        {
            // The clerk goes on with the line that followed those deleted
            // (the one before them when they were the last), where they
            // stood, already while the deletion's closing message is up.
            const int primera = std::min(g.Row(), g.RowSel()), ultima = std::max(g.Row(), g.RowSel());
            EnlaceGrilla::Posicion donde = enlace_->posicionEn(ultima + 1 < g.Rows() ? ultima + 1 : primera - 1);
            donde.fila = primera;
            recogeCabecera();
            {
                ui::BloqueoEntrada manos(this);
                EnlaceGrilla::ConservaPosicion conserva(*enlace_, donde);
                core::runStep([&p] { p.EliminaRenglones(); }, trampa);
            }
            sincroniza();
            enlace_->vaA(donde);
        }
        break;
    case 45:
        // A line added in the middle of a work would be stored by the next
        // accepted cell, inside that work.
        if (ventanaOcupada())
            return;
        core::runStep(
            [&g, this] {
                g.AddItem(QString(), g.Row() + 1);
                g.setRow(g.Row() + 1);
                if (isVisible())
                    QvDbGrid_->vista()->setFocus();
            },
            trampa);
        break;
    default:
        break;
    }
}

// ---- Buttons --------------------------------------------------------------------------------------

void Frm_Pl_Contarios::cmdFiltrar_Click() {
    if (ventanaOcupada())
        return;
    ui::BloqueoEntrada manos(this);
    if (!entregaTecleado(Tecleado::Cabecera) || sinPlanilla())
        return;
    recogeCabecera();
    CargarArticulos(*planilla_);
    sincroniza();
}

void Frm_Pl_Contarios::cmdOtrosFiltros_Click() {
    FiltrosCarga(*planilla_);
    txtOtrosFiltros_->setText(planilla_->OtrosFiltros);
}

CabeceraPlanilla Frm_Pl_Contarios::cabecera() const {
    // The sheet's accepted values, not what the boxes hold.
    const Planilla& p = *planilla_;
    return CabeceraPlanilla{p.IdInventario, p.Fecha, p.IdDeposito, p.duenoBloqueo()};
}

void Frm_Pl_Contarios::muestraProgreso(const QString& texto) {
    app::CargaBarraEstado(*sbStatusBar(), texto);
    ui::port().processEvents();
}

void Frm_Pl_Contarios::CmdLeerStock_Click() {
    if (ventanaOcupada())
        return;
    ui::BloqueoEntrada manos(this);
    if (!entregaTecleado(Tecleado::Cabecera) || sinPlanilla())
        return;
    recogeCabecera();
    // The re-read ends with "Cargar >>>" on the sheet.
    LeerStock(*planilla_);
    sincroniza();
}

void Frm_Pl_Contarios::recargaPlanilla(std::optional<EnlaceGrilla::Posicion> donde) {
    if (!hayPlanilla() || !planilla_->numero(false))
        return;
    recogeCabecera();
    {
        EnlaceGrilla::ConservaPosicion conserva(*enlace_, donde.value_or(enlace_->posicion()));
        planilla_->AsignarDatos();
    }
    sincroniza();
}

void Frm_Pl_Contarios::CmdRevaloriza_Click() {
    if (ventanaOcupada())
        return;
    ui::BloqueoEntrada manos(this);
    if (!entregaTecleado(Tecleado::Todo) || sinPlanilla())
        return;
    recogeCabecera();
    RechazoPlanilla rechazo;
    CabeceraPlanilla cab = cabecera();
    cab.rechazo = &rechazo;
    if (RevalorizaCostoActual(cab) == ResultadoProceso::Hecho) {
        recargaPlanilla();
        return;
    }
    planilla_->aplicaRechazo(rechazo);
    sincroniza();
}

void Frm_Pl_Contarios::cmdValorizaXFecha_Click() {
    if (ventanaOcupada())
        return;
    ui::BloqueoEntrada manos(this);
    if (!entregaTecleado(Tecleado::Cabecera) || sinPlanilla())
        return;
    recogeCabecera();
    RechazoPlanilla rechazo;
    CabeceraPlanilla cab = cabecera();
    cab.rechazo = &rechazo;
    if (ValorizaCostoSegunFecha(cab) == ResultadoProceso::Hecho) {
        recargaPlanilla();
        return;
    }
    planilla_->aplicaRechazo(rechazo);
    sincroniza();
}

void Frm_Pl_Contarios::cmdReporte_Click() {
    if (entregaTecleado(Tecleado::Todo))
        ReporteConSaldos(planilla_->IdInventario);
}

void Frm_Pl_Contarios::cmdRptCiego_Click() {
    if (entregaTecleado(Tecleado::Todo))
        ReporteCiego(planilla_->IdInventario);
}

void Frm_Pl_Contarios::CmdValorizado_Click() {
    if (entregaTecleado(Tecleado::Todo))
        ReporteValorizado(EligePlanillasValorizado());
}

bool Frm_Pl_Contarios::planillaDeOtro() {
    if (!hayPlanilla() || !planilla_->compruebaPropiedad())
        return false;
    sincroniza();
    return true;
}

void Frm_Pl_Contarios::cmdCerrar_Click() {
    if (ventanaOcupada())
        return;
    ui::BloqueoEntrada manos(this);
    if (planillaDeOtro())
        return;
    // The date and depot typed without Enter are accepted first, as Enter
    // accepts them (a new date reads the lines' stock again): the closing
    // posts what the box shows, or stops with the box's refusal.
    if (!entregaTecleado(Tecleado::Cabecera) || sinPlanilla())
        return;
    recogeCabecera();
    // The adjustment's stock motive is the one typed on the interfaces tab.
    OpcionesCierre opciones;
    opciones.motivo = TxtMotivo_->Text().trimmed();
    opciones.estado = [this](const QString& t) { muestraProgreso(t); };
    if (CerrarPlanilla(*planilla_, opciones))
        Inicializa();
    else
        sincroniza();
}

void Frm_Pl_Contarios::CmdConsolidado_Click() {
    if (ventanaOcupada())
        return;
    ui::BloqueoEntrada manos(this);
    if (!entregaTecleado(Tecleado::Todo))
        return;
    recogeCabecera();
    if (!CierreConsolidado(*planilla_)) {
        sincroniza();
        return;
    }
    // The new consolidation sheet is opened as if its number had been typed.
    const QString numero = planilla_->IdInventario;
    Inicializa();
    caja(0)->setText(numero);
    int enter = 13;
    txtFields_KeyDown(0, enter);
    if (planilla_->Consolidado == -1 || planilla_->PlanillaFinalizada)
        DeshabilitaPorConsolidado();
}

void Frm_Pl_Contarios::cmdExportar_Click() {
    if (!intercambio().exportar || !entregaTecleado(Tecleado::Todo))
        return;
    recogeCabecera();
    PestanaInterfaces t = pestanaInterfaces();
    intercambio().exportar(*planilla_, t);
    sincroniza();
}

void Frm_Pl_Contarios::cmdImportar_Click() {
    if (!intercambio().importar || ventanaOcupada())
        return;
    ui::BloqueoEntrada manos(this);
    if (planillaDeOtro())
        return;
    if (!entregaTecleado(Tecleado::Cabecera) || sinPlanilla())
        return;
    // A new sheet is held by this workstation before anything is imported
    // into it, as a load holds it: no other workstation opens it meanwhile.
    if (!planilla_->RetienePlanillaNueva()) {
        sincroniza();
        return;
    }
    recogeCabecera();
    PestanaInterfaces t = pestanaInterfaces();
    // The import moves through the grid's rows as it stores them; the
    // reload that shows its counts returns to the line the clerk was on.
    const EnlaceGrilla::Posicion donde = enlace_->posicion();
    // The commands that change the sheet are disabled before the import's
    // first message-loop turn, and enabled again however it ends.
    importando_ = true;
    aplicaControles();
    struct FinImportando {
        Frm_Pl_Contarios* w;
        ~FinImportando() {
            w->importando_ = false;
            w->aplicaControles();
        }
    };
    FinImportacion fin = FinImportacion::SinEncabezado;
    {
        FinImportando marca{this};
        fin = intercambio().importar(*planilla_, t);
    }
    // The header is stored after an import that stored counts, and after a
    // cancelled, refused or failed one on a sheet whose header is stored
    // already, unless the import says there is nothing to store (it never
    // reopens a sheet closed or merged meanwhile). An import that stored
    // nothing into a new sheet stores nothing of it: no empty sheet is
    // left under the clerk's number.
    if (fin == FinImportacion::ConConteos || (fin == FinImportacion::SinConteos && !planilla_->esNueva()))
        planilla_->ActualizaEncabezado(QStringLiteral("V"));
    // The stored lines are shown again; the codes without an article were
    // named in the import's message and listed beside its archive copy.
    if (fin == FinImportacion::ConConteos)
        recargaPlanilla(donde);
    sincroniza();
}

} // namespace counts
