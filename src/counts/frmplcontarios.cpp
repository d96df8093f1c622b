// The count-sheet window: its controls, load, reset, state switches and
// layout. The commands are in frmplcontarios_comandos.cpp.
#include "counts/frmplcontarios.h"

#include "app/look.h"
#include "app/prm.h"
#include "app/settings.h"
#include "cmdbar/utilqv.h"
#include "counts/enlacegrilla.h"
#include "db/dbdll.h"
#include "grid/qvdbgrid.h"
#include "lookup/existearticulo.h"
#include "platform/companion/globales.h"
#include "platform/controls/buttons.h"
#include "platform/controls/statusbar.h"
#include "platform/controls/textboxarray.h"
#include "platform/controls/units.h"
#include "platform/ui/bloqueoentrada.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace counts {

namespace {

struct MiembroCabecera {
    int indice;
    const char* dataField;
    const char* tag;
    int largo;
};

// The 22 members of txtFields.
constexpr MiembroCabecera kMiembrosCabecera[] = {
    {0, "IdInventario", "PL_CONTARIOS", 15}, {1, "Fecha", "Fecha", 10},
    {2, "IdDeposito", "V_TA_DEPOSITO", 4},   {3, "RubroDesde", "v_ta_rubros", 100},
    {4, "RubroHasta", "v_ta_rubros", 100},   {5, "TipoDesde", "v_ta_tipoarticulo", 100},
    {6, "TipoHasta", "v_ta_tipoarticulo", 100}, {7, "FliaDesde", "v_ta_familias", 100},
    {8, "FliaHasta", "v_ta_familias", 100},  {9, "obs", "", 255},
    {10, "SEPARADOR", "", 3},                {11, "IdDepositoM", "", 3},
    {12, "IdArticuloM", "", 3},              {13, "DescripcionM", "", 3},
    {14, "idUnidadM", "", 3},                {15, "StockM", "", 3},
    {16, "conteo1M", "", 3},                 {17, "Conteo2M", "", 3},
    {18, "DiferenciaM", "", 3},              {19, "UbicacionM", "", 3},
    {20, "StockDesde", "", 100},             {21, "StockHasta", "", 100},
};

constexpr const char* kCaptionsCampos[] = {"Depósito",   "IdArticulo", "Descripcion", "Unidad de Medida", "Stock",
                                           "Conteo 1",   "Conteo 2",   "Diferencia"};

constexpr int kTopCabecera = 945;     // header fields and Frame1
constexpr int kTopPestanas = 2205;    // SSTab1
constexpr int kAltoFiltros = 84;      // Frame1 and the header, in pixels

QLabel* etiquetaEn(QWidget* padre, const QString& texto, int x, int y, int w) {
    auto* l = new QLabel(texto, padre);
    l->setGeometry(x, y, w, 22);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QToolButton* botonImagen(QWidget* padre, const char* nombre, QStyle::StandardPixmap icono, const QString& texto,
                         const QString& ayuda) {
    auto* b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setIcon(padre->style()->standardIcon(icono));
    b->setText(texto);
    b->setToolTip(ayuda);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

Frm_Pl_Contarios::Frm_Pl_Contarios(QWidget* parent) : app::MainWindow(parent) {
    setObjectName(QStringLiteral("Frm_Pl_Contarios"));
    // The design size is the least: on a larger screen the window opens
    // larger, so the grid shows more lines (a saved size replaces it).
    QSize tamano(ctl::toPixels(13665), ctl::toPixels(8190));
    if (const QScreen* pantalla = screen()) {
        const QRect libre = pantalla->availableGeometry();
        tamano = tamano.expandedTo(QSize(std::min(libre.width() * 9 / 10, 1280), std::min(libre.height() * 9 / 10, 860)))
                     .boundedTo(libre.size());
    }
    resize(tamano);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    UtilQv1_ = new cmdbar::UtilQv(central);
    UtilQv1_->setObjectName(QStringLiteral("UtilQv1"));
    UtilQv1_->LoadDefaultItems();
    UtilQv1_->setItemHeight(600);
    for (const char* tag : {"NUEVO", "BORRAR", "REPORTE", "CONSULTAR", "CANCELAR", "GRABAR", "CERRAR"})
        UtilQv1_->SetItemVisible(QString::fromLatin1(tag), true);
    UtilQv1_->SetItemVisible(QStringLiteral("PLANILLA"), false);
    UtilQv1_->setGeometry(0, 0, ctl::toPixels(13815), ctl::toPixels(855));

    txtFields_ = std::make_unique<ctl::TextBoxArray>(QStringLiteral("txtFields"));
    construyeCabecera(central);
    construyeFiltros(central);

    lblLector_ = new QLabel(QStringLiteral("..."), central);
    lblLector_->setObjectName(QStringLiteral("lblLector"));
    lblLector_->setStyleSheet(QStringLiteral("QLabel { background: rgb(255,255,192); font-weight: bold; padding: 2px; }"));
    lblLector_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    SSTab1_ = new QTabWidget(central);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    tabGrilla_ = new QWidget;
    lblInfo_ = new QLabel(QStringLiteral("..."), tabGrilla_);
    lblInfo_->setObjectName(QStringLiteral("lblInfo"));
    lblInfo_->setStyleSheet(QStringLiteral("QLabel { background: black; color: rgb(0,255,0); font-weight: bold; padding-left: 4px; }"));
    QvDbGrid_ = new grid::QvDbGrid(tabGrilla_);
    QvDbGrid_->setObjectName(QStringLiteral("QvDbGrid"));
    QvDbGrid_->setPageSize(4000);
    QvDbGrid_->setFormatDate(103);
    // The grid draws no focus frame: the cell the next keys go to is the
    // one painted cyan and bold.
    QvDbGrid_->pPintaFilaSel = true;
    SSTab1_->addTab(tabGrilla_, QStringLiteral("Planilla"));
    SSTab1_->addTab(construyePestanaInterfaces(), QStringLiteral("Configuración"));
    tabTestigos_ = new QWidget;
    auto* capaTestigos = new QVBoxLayout(tabTestigos_);
    capaTestigos->setContentsMargins(4, 4, 4, 4);
    SSTab1_->addTab(tabTestigos_, QStringLiteral("Testigos"));

    construyeBotones(central);

    planilla_ = std::make_unique<Planilla>(*QvDbGrid_->MsFlexGrid());
    enlace_ = new EnlaceGrilla(*QvDbGrid_, *planilla_, this);
    planilla_->TxtEditGrilla = &campoActual_;
    planilla_->pasaFoco = [this](int index, int keyCode) { pasaFoco(index, keyCode); };
    planilla_->barraEstado = [this](const QString& t) { muestraProgreso(t); };
    // A refusal that showed the sheet read-only (found by whichever command
    // met it, and handed back to it) is shown once that command's handler
    // has ended; after the connection was opened again on a new session,
    // the open sheet is looked at then.
    planilla_->alQuedarSoloLectura = [this] {
        QMetaObject::invokeMethod(this, [this] { aplicaControles(); }, Qt::QueuedConnection);
    };
    // A new sheet stored with its first typed line closes its number and
    // depot, as a load does.
    planilla_->alGrabarCabecera = [this] {
        QMetaObject::invokeMethod(this, [this] { aplicaControles(); }, Qt::QueuedConnection);
    };
    // A new sheet's first typed line stores the header the boxes show: the
    // number, date and depot typed without Enter are accepted first, as a
    // command that writes accepts them. One refused keeps the focus (the
    // refusal put it in its box); a stored sheet opened in place of the new
    // one leaves the clerk in its grid.
    planilla_->aceptaCabeceraTecleada = [this] {
        cajaRechazada_ = -1;
        if (aceptaCabecera())
            return true;
        if (cajaRechazada_ < 0 && isVisible())
            QvDbGrid_->vista()->setFocus();
        return false;
    };
    // While the sheet's logic writes and turns the message loop (a closing,
    // a load, a count being stored...), the clerk's keys and clicks on this
    // window are dropped, wherever the work was started from.
    setBloqueoDuranteTrabajo([this] { return std::make_shared<ui::BloqueoEntrada>(this); });
    idReconexion_ = db::suscribeReconexion([this](db::DB_Dll& base) {
        if (&base != &planilla_->base())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (planilla_->compruebaPropiedad())
                    aplicaControles();
            },
            Qt::QueuedConnection);
    });
    // The layout as designed: fixed width, "Tabuladores", no field ticked.
    planilla_->diseno.tipoDatos = {false, true};
    planilla_->diseno.separadores = {true, false, false};
    if (intercambio().registraVentana)
        intercambio().registraVentana([this](int tab) {
            if (SSTab1_->isTabEnabled(tab))
                SSTab1_->setCurrentIndex(tab);
        });
    if (intercambio().creaPestanaTestigos) {
        testigos_ = intercambio().creaPestanaTestigos(tabTestigos_, *planilla_);
        if (testigos_)
            capaTestigos->addWidget(testigos_);
    }
    conecta();
    conectaPestanaInterfaces();
    muestraDiseno(-1, false);
    qApp->installEventFilter(this);
    aplicaDisposicion();
}

Frm_Pl_Contarios::~Frm_Pl_Contarios() {
    qApp->removeEventFilter(this);
    db::cancelaReconexion(idReconexion_);
    setBloqueoDuranteTrabajo({});
    if (intercambio().registraVentana)
        intercambio().registraVentana(nullptr);
    // The binding goes first and the sheet next, while the grid they work
    // on still stands; the widgets go with the window, their events no
    // longer reaching either.
    QvDbGrid_->disconnect();
    delete enlace_;
    enlace_ = nullptr;
    planilla_.reset();
}

void Frm_Pl_Contarios::construyeCabecera(QWidget* central) {
    cabecera_ = new QWidget(central);
    cabecera_->setObjectName(QStringLiteral("cabecera"));
    for (const MiembroCabecera& m : kMiembrosCabecera) {
        QWidget* padre = cabecera_;
        ctl::TextBox* t = txtFields_->load(m.indice, padre, m.indice == 9);
        t->setDataField(QString::fromLatin1(m.dataField));
        t->setTag(QString::fromLatin1(m.tag));
        t->setMaxLength(m.largo);
        t->setVisible(false);
        // The right button opens the box's own lookup (the date picker, the
        // lists): no editing menu follows it once the lookup has closed.
        if (*m.tag)
            t->editor()->setContextMenuPolicy(Qt::NoContextMenu);
    }
    auto* l2 = etiquetaEn(cabecera_, QStringLiteral("Planilla Nro:"), 0, 0, 100);
    l2->setObjectName(QStringLiteral("Label2"));
    caja(0)->setGeometry(105, 0, 110, 22);
    etiquetaEn(cabecera_, QStringLiteral("Fecha:"), 220, 0, 50)->setObjectName(QStringLiteral("Label5"));
    caja(1)->setGeometry(275, 0, 90, 22);
    etiquetaEn(cabecera_, QStringLiteral("Depósito:"), 0, 27, 100)->setObjectName(QStringLiteral("Label1_0"));
    caja(2)->setGeometry(105, 27, 50, 22);
    lblDep_ = new QLabel(QStringLiteral("..."), cabecera_);
    lblDep_->setObjectName(QStringLiteral("lblDep"));
    lblDep_->setGeometry(160, 27, 250, 22);
    etiquetaEn(cabecera_, QStringLiteral("Observaciones:"), 0, 54, 100)->setObjectName(QStringLiteral("Label1_3"));
    caja(9)->setGeometry(105, 54, 300, 26);
    for (int i : {0, 1, 2, 9}) {
        caja(i)->setVisible(true);
        // A closed box looks closed: grey, as the look draws a closed
        // button, not white as an open box (its own colours are the open
        // box's: white, cyan while it has the focus).
        caja(i)->editor()->setStyleSheet(
            QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled { background-color: #e4e4e4; color: #6e6e6e; }"));
    }
}

void Frm_Pl_Contarios::construyeFiltros(QWidget* central) {
    Frame1_ = new QGroupBox(QStringLiteral("Filtros "), central);
    Frame1_->setObjectName(QStringLiteral("Frame1"));
    auto* capa = new QGridLayout(Frame1_);
    capa->setContentsMargins(6, 2, 6, 4);
    capa->setVerticalSpacing(3);
    ctl::TextBox* desde = caja(20);
    ctl::TextBox* hasta = caja(21);
    desde->setParent(Frame1_);
    hasta->setParent(Frame1_);
    desde->setVisible(true);
    hasta->setVisible(true);
    desde->setFixedWidth(60);
    hasta->setFixedWidth(60);
    capa->addWidget(new QLabel(QStringLiteral("Stock Desde"), Frame1_), 0, 0);
    capa->addWidget(desde, 0, 1);
    capa->addWidget(new QLabel(QStringLiteral("Hasta"), Frame1_), 0, 2);
    capa->addWidget(hasta, 0, 3);
    cmdFiltrar_ = new QPushButton(QStringLiteral("Cargar >>>"), Frame1_);
    cmdFiltrar_->setObjectName(QStringLiteral("cmdFiltrar"));
    CmdLeerStock_ = new QPushButton(QStringLiteral("Leer Stock"), Frame1_);
    CmdLeerStock_->setObjectName(QStringLiteral("CmdLeerStock"));
    cmdOtrosFiltros_ = new QPushButton(QStringLiteral("[F6] Filtros"), Frame1_);
    cmdOtrosFiltros_->setObjectName(QStringLiteral("cmdOtrosFiltros"));
    for (QPushButton* b : {cmdFiltrar_, CmdLeerStock_, cmdOtrosFiltros_})
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 24);
    capa->addWidget(cmdFiltrar_, 0, 5);
    capa->addWidget(CmdLeerStock_, 1, 5);
    txtOtrosFiltros_ = new ctl::TextBox(Frame1_, true);
    txtOtrosFiltros_->setObjectName(QStringLiteral("txtOtrosFiltros"));
    txtOtrosFiltros_->setLocked(true);
    txtOtrosFiltros_->setFixedHeight(28);
    capa->addWidget(cmdOtrosFiltros_, 1, 0, 1, 1);
    capa->addWidget(txtOtrosFiltros_, 1, 1, 1, 4);
    // The range filters of rubro, type and family take no part in the load;
    // they stay hidden beside the stock range.
    for (int i = 3; i <= 8; ++i)
        caja(i)->setParent(Frame1_);
    capa->setColumnStretch(4, 1);
}

void Frm_Pl_Contarios::construyeBotones(QWidget* central) {
    botones_ = new QWidget(central);
    botones_->setObjectName(QStringLiteral("botones"));
    auto* capa = new QHBoxLayout(botones_);
    capa->setContentsMargins(0, 0, 0, 0);
    cmdImportar_ = botonImagen(botones_, "cmdImportar", QStyle::SP_ArrowDown, QStringLiteral("Importar"), QStringLiteral("Importar"));
    cmdExportar_ = botonImagen(botones_, "cmdExportar", QStyle::SP_ArrowUp, QStringLiteral("Exportar"), QStringLiteral("Exportar"));
    cmdCerrar_ = botonImagen(botones_, "cmdCerrar", QStyle::SP_DialogApplyButton, QStringLiteral("Cerrar Planilla"),
                             QStringLiteral("Cerrar Planilla"));
    cmdReporte_ = botonImagen(botones_, "cmdReporte", QStyle::SP_FileDialogDetailedView, QStringLiteral("Con saldos"),
                              QStringLiteral("Reporte con saldos"));
    cmdRptCiego_ = botonImagen(botones_, "cmdRptCiego", QStyle::SP_FileDialogListView, QStringLiteral("Ciego"),
                               QStringLiteral("Reporte Ciego"));
    CmdValorizado_ = botonImagen(botones_, "CmdValorizado", QStyle::SP_FileDialogInfoView, QStringLiteral("Valorizado"),
                                 QStringLiteral("Reporte Valorizado"));
    CmdConsolidado_ = new QPushButton(QStringLiteral("Cierre consolidado"), botones_);
    CmdConsolidado_->setObjectName(QStringLiteral("CmdConsolidado"));
    CmdConsolidado_->setToolTip(QStringLiteral("Permite seleccionar varias planillas y consolidar los conteos"));
    for (QWidget* w : std::initializer_list<QWidget*>{cmdImportar_, cmdExportar_, cmdCerrar_, cmdReporte_, cmdRptCiego_,
                                                      CmdValorizado_})
        capa->addWidget(w);
    capa->addStretch();
    capa->addWidget(CmdConsolidado_);
}

ctl::TextBox* Frm_Pl_Contarios::caja(int index) const { return &txtFields_->item(index); }

ctl::TextBox* Frm_Pl_Contarios::campo(const QString& dataField) const { return txtFields_->byDataField(dataField); }

// ---- Load ---------------------------------------------------------------------------------

std::vector<core::Step> Frm_Pl_Contarios::pasosCarga() {
    return {
        [this] { app::AplicarEstiloFormulario(this, true); },
        [this] { planilla_->ConectaServidorGrupo(); },
        [this] { app::CargaBarraEstado(*sbStatusBar(), QString()); },
        [this] { app::AsignaIconoFormulario(this); },
        [this] { NombreTabla = QStringLiteral("vt_pl_contarios"); },
        [this] { planilla_->AbrirRecordset(NombreTabla); },
        [this] { app::CargarEstadoPRM(this, QString()); },
        [this] { Inicializa(); },
        // The grid control waits for its first load to take the mouse and
        // the keys; this window's grid is laid out already (a new sheet's
        // first line is typed into it), and takes them from the start, as
        // it does once a sheet was loaded.
        [this] { QvDbGrid_->setEnabled(true); },
        [this] { vexalon2::gUtiles().CentraFormulario(this, false); },
        [this] {
            CmbCalificador_->clear();
            CmbCalificador_->addItems({QStringLiteral("'"), QStringLiteral("''"), QString()});
            CmbCalificador_->setCurrentIndex(-1);
        },
        [this] { MuestraColector(); },
        [this] {
            dpdLista_->clear();
            dpdLista_->addItems(LlenarListas(planilla_->base()));
            dpdLista_->setCurrentIndex(-1);
        },
        [this] {
            txtDepComp1_->setText(app::Cfg(QStringLiteral("DepositoLocalCompartido")));
            txtDepComp2_->setText(app::Cfg(QStringLiteral("Toma_stockDepositoEspecial")));
            planilla_->txtDepComp1 = txtDepComp1_->text();
            planilla_->txtDepComp2 = txtDepComp2_->text();
            motivoGuardado_ = TxtMotivo_->Text();
        },
        [] {
            lookup::gTipoEAN = app::Cfg(QStringLiteral("TIPOEAN")).trimmed();
            lookup::gDecimalesEAN = app::Cfg(QStringLiteral("DECIMALESEAN")).trimmed();
        },
    };
}

std::vector<core::Step> Frm_Pl_Contarios::pasosDescarga() {
    std::vector<core::Step> pasos{[this] { liberaBloqueosAlSalir(); }};
    for (core::Step& p : app::MainWindow::pasosDescarga())
        pasos.push_back(std::move(p));
    return pasos;
}

void Frm_Pl_Contarios::liberaBloqueosAlSalir() {
    if (!planilla_ || planilla_->base().gCnn.State() == 0)
        return;
    planilla_->LiberaBloqueos();
}

// ---- Reset and state -----------------------------------------------------------------------

void Frm_Pl_Contarios::Inicializa() {
    Planilla& p = *planilla_;
    auto manejo = [](const core::VbError& e) { return vexalon2::gUtiles().MuestraError(e, QStringLiteral("Inicializa")); };
    core::runSteps(
        {
            [this, &p] {
                p.ModoAlta = p.ModoBaja = p.ModoModificacion = false;
                p.CabeceraGrabada = false;
                p.NumeroAceptado = false;
                // Nothing typed for the sheet left is kept for the next one.
                p.Obs.clear();
                obsTecleadas_ = false;
                // The keys of a closed box clicked on the sheet left are
                // taken again: every box is open now.
                cajaCerradaTecleada_ = -1;
                // The boxes are emptied next: the sheet's values with them
                // (the boxes no longer hand them over unaccepted).
                p.Fecha.clear();
                p.IdDeposito.clear();
                p.TxtEdit.Visible = false;
                QvDbGrid_->TxtEdit()->hide();
            },
            [this] { vexalon2::gControles().LimpiaFormulario(this, QStringLiteral("txtfields")); },
            [this] { vexalon2::gControles().ConfiguraCampos(*txtFields_, NombreTabla, planilla_->base().gConnString); },
            [this, &p] {
                p.controles.mensajeEstado.clear();
                sbStatusBar()->Panel(QStringLiteral("MENSAJE")).setText(QString());
            },
            [&p] { p.InicializaGrids(); },
            [this, &p] {
                p.controles.lblDep = QStringLiteral("...");
                lblDep_->setText(QStringLiteral("..."));
                lblInfo_->setText(QStringLiteral("..."));
            },
            [this] {
                recogeCabecera();
                DetalleOn(false);
            },
            [this, &p] {
                campo(QStringLiteral("IDINVENTARIO"))->setText(ProximoNroPlanilla(planilla_->base()));
                p.IdInventario = campo(QStringLiteral("IDINVENTARIO"))->Text();
            },
            [this, &p] {
                p.HabilitaFiltros(false);
                sincroniza();
                obsTecleadas_ = false;   // the emptied box is no typing
            },
            [this, &p] {
                SSTab1_->setCurrentIndex(0);
                p.PlanillaFinalizada = false;
                p.TitularAjeno.clear();
                p.Consolidado = 0;
                p.AjusteStock.clear();
            },
            [this] {
                for (int i = 0; i < 8; ++i)
                    chkCampos_[size_t(i)]->setText(QString::fromUtf8(kCaptionsCampos[i]));
            },
            [this, &p] {
                // No box ticked (no layout recalculation), the boxes emptied.
                LimpiaDiseno(p.diseno);
                muestraDiseno(-1, false);
            },
            [this, &p] {
                if (const auto anchos = AnchosPorDefecto(p.base()))
                    for (size_t i = 0; i < anchos->size(); ++i)
                        p.diseno.anchos[i] = (*anchos)[i];
                muestraDiseno(-1, false);
            },
            [this, &p] {
                txtOtrosFiltros_->setText(QString());
                p.OtrosFiltros.clear();
                recogeCabecera();
            },
        },
        manejo);
}

void Frm_Pl_Contarios::DetalleOn(bool on) {
    planilla_->DetalleOn(on);
    aplicaControles();
}

bool Frm_Pl_Contarios::hayPlanilla() const { return planilla_->controles.detalleOn; }

void Frm_Pl_Contarios::aplicaControles() {
    const Planilla& p = *planilla_;
    if (!p.TitularAjeno.isEmpty() && celdaAbierta())
        QvDbGrid_->TxtEdit()->hide();
    for (const char* nombre : {"CmdRevaloriza", "cmdValorizaXFecha"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(nombre)))
            b->setEnabled(p.controles.revalorizarHabilitado);
    const bool importando = importacionActiva();
    const ComandosPlanilla k = comandosPlanilla(p.controles, importando);
    const ItemsBarra items = importando ? itemsBarraImportando(itemsBarraDetalle(p.controles.detalleOn))
                                        : itemsBarraDetalle(p.controles.detalleOn);
    UtilQv1_->SetItemEnabled(QStringLiteral("NUEVO"), items.nuevo);
    UtilQv1_->SetItemEnabled(QStringLiteral("BORRAR"), items.borrar && k.borrarItem);
    UtilQv1_->SetItemEnabled(QStringLiteral("GRABAR"), items.grabar);
    UtilQv1_->SetItemEnabled(QStringLiteral("CANCELAR"), items.cancelar);
    UtilQv1_->SetItemEnabled(QStringLiteral("CERRAR"), items.cerrar);
    UtilQv1_->SetItemEnabled(QStringLiteral("REPORTE"), items.reporte);
    UtilQv1_->SetItemEnabled(QStringLiteral("CONSULTAR"), p.controles.consultaHabilitada);
    SSTab1_->setTabEnabled(1, k.pestanas);
    SSTab1_->setTabEnabled(2, k.pestanas);
    cmdFiltrar_->setEnabled(k.filtrar);
    CmdLeerStock_->setEnabled(k.leerStock);
    cmdOtrosFiltros_->setEnabled(k.otrosFiltros);
    cmdReporte_->setEnabled(k.reportes);
    cmdRptCiego_->setEnabled(k.reportes);
    cmdCerrar_->setEnabled(k.cerrar);
    cmdImportar_->setEnabled(k.importar);
    cmdExportar_->setEnabled(k.exportar);
    CmdConsolidado_->setEnabled(k.consolidado);
    caja(0)->setEnabled(k.numero);
    caja(1)->setEnabled(k.fecha);
    caja(2)->setEnabled(k.deposito);
    caja(9)->setEnabled(k.obs);
    for (int i = 3; i <= 8; ++i)
        caja(i)->setEnabled(p.filtros.habilitados);
    caja(20)->setEnabled(p.filtros.habilitados);
    caja(21)->setEnabled(p.filtros.habilitados);
    if (!p.controles.lblDep.isEmpty())
        lblDep_->setText(p.controles.lblDep);
    if (!p.controles.mensajeEstado.isEmpty())
        sbStatusBar()->Panel(QStringLiteral("MENSAJE")).setText(p.controles.mensajeEstado);
}

void Frm_Pl_Contarios::DeshabilitaPorConsolidado() {
    Planilla& p = *planilla_;
    p.controles.numeroHabilitado = p.controles.fechaHabilitada = p.controles.depositoHabilitado = false;
    p.controles.obsHabilitado = false;
    p.controles.cerrarHabilitado = true;
    p.controles.importarHabilitado = false;
    p.controles.filtrarHabilitado = false;
    aplicaControles();
}

void Frm_Pl_Contarios::recogeCabecera() {
    Planilla& p = *planilla_;
    const auto texto = [this](int i) { return caja(i)->Text(); };
    // The number, date and depot reach the sheet only as accepted (Enter, a
    // lookup, or a command that accepts them first): a number typed and not
    // accepted would take every command over to another sheet, and a date
    // or depot not accepted would reach a new line's stock or the header.
    // The shared depots reach it only once saved: values refused never
    // reach the stock. The observations the box holds go with the header a
    // command stores itself (a load, an import); those typed were stored,
    // or refused with a word, by their leave step first (entregaTecleado).
    if (caja(9)->isEnabled())
        p.Obs = texto(9);
    p.filtros.RubroDesde = texto(3);
    p.filtros.RubroHasta = texto(4);
    p.filtros.TipoDesde = texto(5);
    p.filtros.TipoHasta = texto(6);
    p.filtros.FliaDesde = texto(7);
    p.filtros.FliaHasta = texto(8);
    p.filtros.StockDesde = texto(20);
    p.filtros.StockHasta = texto(21);
    p.OtrosFiltros = txtOtrosFiltros_->Text();
    p.optPersonalizada = opcionesColector_[size_t(Interfaz::Personalizada)]->isChecked();
    p.optConteo1 = optConteo1_->isChecked();
}

void Frm_Pl_Contarios::sincroniza() {
    const Planilla& p = *planilla_;
    const auto pon = [this](int i, const QString& t) {
        if (caja(i)->Text() == t)
            return false;
        caja(i)->setText(t);
        return true;
    };
    // The number box shows the sheet the window works on: a number typed
    // there and not accepted names no sheet. A date or depot typed and not
    // accepted stays in its box until Enter or a command accepts it, unless
    // the sheet's own changed meanwhile (another sheet shown, a value
    // accepted or given back). A closed box shows what the sheet holds:
    // nothing typed and never accepted stays behind it.
    const ComandosPlanilla abiertas = comandosPlanilla(p.controles, false);
    const bool otra = p.IdInventario != numeroMostrado_;
    pon(0, p.IdInventario);
    numeroMostrado_ = p.IdInventario;
    // True when the box's text gave way to the sheet's.
    const auto sigue = [&](int i, const QString& valor, QString& mostrado, bool abierta) {
        const bool cambia = otra || !abierta || valor != mostrado || caja(i)->Text() == mostrado;
        mostrado = valor;
        return cambia && pon(i, valor);
    };
    sigue(1, p.Fecha, fechaMostrada_, abiertas.fecha);
    sigue(2, p.IdDeposito, depositoMostrado_, abiertas.deposito);
    // What was typed went with the sheet it was typed for, or gave way to
    // what the sheet holds.
    if (sigue(9, p.Obs, obsMostradas_, abiertas.obs))
        obsTecleadas_ = false;
    pon(3, p.filtros.RubroDesde);
    pon(4, p.filtros.RubroHasta);
    pon(5, p.filtros.TipoDesde);
    pon(6, p.filtros.TipoHasta);
    pon(7, p.filtros.FliaDesde);
    pon(8, p.filtros.FliaHasta);
    pon(20, p.filtros.StockDesde);
    pon(21, p.filtros.StockHasta);
    if (txtOtrosFiltros_->Text() != p.OtrosFiltros)
        txtOtrosFiltros_->setText(p.OtrosFiltros);
    // A layout the sheet took elsewhere (an opened sheet's own or the
    // defaults, a saved one).
    if (!(p.diseno == disenoMostrado_))
        muestraDiseno();
    aplicaControles();
}

// ---- Layout ------------------------------------------------------------------------------------

void Frm_Pl_Contarios::aplicaDisposicion() {
    MedidasVentana m;
    const QRect marco = frameGeometry();
    m.ancho = ctl::toTwips(marco.width());
    m.alto = ctl::toTwips(marco.height());
    m.altoBarra = ctl::toTwips(UtilQv1_->height());
    m.altoFiltros = ctl::toTwips(kAltoFiltros);
    m.altoEstado = ctl::toTwips(std::max(sbStatusBar()->height(), sbStatusBar()->sizeHint().height()));
    const Disposicion d = calculaDisposicion(m, ctl::toTwips(SSTab1_->width()), ctl::toTwips(SSTab1_->height()));
    const auto px = [](int twips) { return ctl::toPixels(twips); };
    const int ancho = marco.width();
    if (d.anchoBarra)
        UtilQv1_->setGeometry(0, 0, px(*d.anchoBarra), px(855));
    lblLector_->setGeometry(std::max(0, ancho - 290), 4, 270, 48);
    lblLector_->raise();
    if (d.anchoFiltros)
        Frame1_->setGeometry(px(*d.izquierdaFiltros), px(kTopCabecera) - 4, px(*d.anchoFiltros), kAltoFiltros);
    cabecera_->setGeometry(8, px(kTopCabecera), std::max(300, ancho / 2 - 16), kAltoFiltros);
    caja(9)->setGeometry(105, 54, std::max(120, ancho / 2 - 16 - 110), 26);
    // The tab control takes the whole height the window has between the
    // header and the button row, which sits right above the status bar: a
    // larger window shows more lines, and no band is left empty.
    const int altoBotones = std::max(34, botones_->sizeHint().height());
    const int altoLibre = centralWidget()->height() - px(kTopPestanas) - altoBotones - 8;
    const int anchoTab = d.anchoPestanas ? px(*d.anchoPestanas) : SSTab1_->width();
    SSTab1_->setGeometry(5, px(kTopPestanas), anchoTab, altoLibre > 60 ? altoLibre : SSTab1_->height());
    botones_->setGeometry(5, SSTab1_->geometry().bottom() + 4, SSTab1_->width(), altoBotones);
    // Tab 0: the description label on top, the grid under it, filling the page.
    const int altoPagina = std::max(0, SSTab1_->height() - SSTab1_->tabBar()->sizeHint().height() - 4);
    lblInfo_->setGeometry(4, 2, std::max(0, anchoTab - 20), 20);
    QvDbGrid_->setGeometry(2, 24, std::max(0, anchoTab - 12), std::max(0, altoPagina - 26));
    // A frame is never narrower than its title or its contents, in the face
    // the look gives it (the look's borders and title margins are not in
    // the frames' own hints).
    for (QGroupBox* g : findChildren<QGroupBox*>()) {
        int minimo = g->title().isEmpty() ? 0 : g->fontMetrics().horizontalAdvance(g->title()) + 32;
        if (g->layout() && g->findChildren<QGroupBox*>().isEmpty())
            minimo = std::max(minimo, g->layout()->minimumSize().width() + 16);
        if (g->minimumWidth() < minimo)
            g->setMinimumWidth(minimo);
    }
    // FrmExt keeps the size its frames need: the interfaces tab scrolls when
    // the window is smaller, rather than squeezing their captions and boxes.
    if (d.anchoLblExt)
        lblExt_->setMaximumWidth(px(*d.anchoLblExt));
}

void Frm_Pl_Contarios::resizeEvent(QResizeEvent* e) {
    app::MainWindow::resizeEvent(e);
    aplicaDisposicion();
}

} // namespace counts
