#pragma once
// Frm_Pl_Contarios, the program's main window: the count sheet's header, the
// command bar, the load filters, the sheet grid (tab 0), the interfaces
// configuration (tab 1, "Configuración") and the import archive (tab 2,
// "Testigos"), with the picture buttons for import, export, closing and the
// reports.
//
// The window is thin: it owns one Planilla bound to its paged grid, copies
// its header boxes into the sheet before each routine and the sheet's texts
// and control states back after it (sincroniza). The personalised layout's
// controls on tab 1 show the sheet's `diseno`: each control edits it through
// the layout's functions (counts/diseno.h) and the controls are redrawn from
// it; a layout the sheet takes elsewhere (opening a sheet, saving) is shown
// by the next sincroniza. Every handler is a public
// member so tests drive the window without showing it. The frame (start-up,
// status bar, look, saved state, unload) is app::MainWindow's.
#include "app/mainwindow.h"
#include "counts/diseno.h"
#include "counts/enlacegrilla.h"
#include "counts/frmplcontarios_logica.h"
#include "counts/planilla.h"

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace cmdbar {
class UtilQv;
}
namespace ctl {
class OptionButton;
class TextBox;
class TextBoxArray;
}
namespace grid {
class QvDbGrid;
}

namespace counts {

struct CabeceraPlanilla;

class Frm_Pl_Contarios : public app::MainWindow {
    Q_OBJECT
public:
    explicit Frm_Pl_Contarios(QWidget* parent = nullptr);
    ~Frm_Pl_Contarios() override;

    Planilla& planilla() { return *planilla_; }
    QString NombreTabla;

    // ---- Controls ------------------------------------------------------------------------
    ctl::TextBoxArray& txtFields() { return *txtFields_; }
    // The header box of a DataField (case ignored); nullptr when none.
    ctl::TextBox* campo(const QString& dataField) const;
    cmdbar::UtilQv* UtilQv1() const { return UtilQv1_; }
    grid::QvDbGrid* QvDbGrid() const { return QvDbGrid_; }
    QTabWidget* SSTab1() const { return SSTab1_; }
    QLabel* lblDep() const { return lblDep_; }
    QLabel* lblInfo() const { return lblInfo_; }
    QLabel* lblLector() const { return lblLector_; }
    QComboBox* dpdLista() const { return dpdLista_; }
    QComboBox* CmbCalificador() const { return CmbCalificador_; }
    QCheckBox* chkCampos(int i) const { return chkCampos_[size_t(i)]; }
    QRadioButton* OptTipoDatos(int i) const { return OptTipoDatos_[size_t(i)]; }
    QRadioButton* OptSeparadores(int i) const { return OptSeparadores_[size_t(i)]; }
    QCheckBox* ChkOtroSeparador() const { return ChkOtroSeparador_; }
    QGroupBox* FrmPerson() const { return FrmPerson_; }
    QGroupBox* FrmSeparadores() const { return FrmSeparadores_; }
    QGroupBox* frmAncho() const { return frmAncho_; }
    QGroupBox* frmAcumulaen() const { return frmAcumulaen_; }
    QPushButton* cmdGrabaCfg() const { return cmdGrabaCfg_; }
    QPushButton* cmdAplicarFiltros() const { return cmdAplicarFiltros_; }
    QRadioButton* opcionColector(Interfaz i) const;
    QRadioButton* optConteo1() const;
    QRadioButton* optConteo2() const;
    QLineEdit* txtDepComp1() const { return txtDepComp1_; }
    QLineEdit* txtDepComp2() const { return txtDepComp2_; }
    ctl::TextBox* TxtMotivo() const { return TxtMotivo_; }
    ctl::TextBox* txtWhere() const { return txtWhere_; }
    ctl::TextBox* txtOtrosFiltros() const { return txtOtrosFiltros_; }
    QPushButton* cmdFiltrar() const { return cmdFiltrar_; }
    QPushButton* CmdLeerStock() const { return CmdLeerStock_; }
    QPushButton* cmdOtrosFiltros() const { return cmdOtrosFiltros_; }
    QPushButton* CmdConsolidado() const { return CmdConsolidado_; }
    QToolButton* cmdCerrar() const { return cmdCerrar_; }
    QToolButton* cmdImportar() const { return cmdImportar_; }
    QToolButton* cmdExportar() const { return cmdExportar_; }
    QToolButton* cmdReporte() const { return cmdReporte_; }
    QToolButton* cmdRptCiego() const { return cmdRptCiego_; }
    QToolButton* CmdValorizado() const { return CmdValorizado_; }

    // ---- Load, reset, layout ----------------------------------------------------------------
    void Inicializa();
    void DetalleOn(bool on);
    void MuestraColector();
    void DeshabilitaPorConsolidado();
    // The interfaces tab as the exchange reads it.
    PestanaInterfaces pestanaInterfaces() const;
    // The resize arithmetic applied to the controls.
    void aplicaDisposicion();

    // ---- Header fields and command bar --------------------------------------------------------
    void txtFields_GotFocus(int index);
    void txtFields_KeyDown(int index, int& keyCode);
    void txtFields_KeyPress(int index, int& keyAscii);
    void txtFields_MouseDown(int index, int button);
    void txtFields_Validate(int index);
    void UtilQv1_click(const QString& tag);
    void Form_KeyDown(int keyCode);

    // ---- Grid -----------------------------------------------------------------------------------
    void MsflexKey(int keyCode);

    // ---- Buttons -------------------------------------------------------------------------------
    void cmdFiltrar_Click();
    void cmdOtrosFiltros_Click();
    void CmdLeerStock_Click();
    void CmdRevaloriza_Click();
    void cmdValorizaXFecha_Click();
    void cmdReporte_Click();
    void cmdRptCiego_Click();
    void CmdValorizado_Click();
    void cmdCerrar_Click();
    void CmdConsolidado_Click();
    void cmdExportar_Click();
    void cmdImportar_Click();
    void cmdGuardaDep_Click();
    void SSTab1_Click(int tab);

    // ---- Interfaces tab: the personalised layout -------------------------------------------------
    // True: the personalised layout's frames; false: the collector settings.
    void HabilitaPersonalizada(bool on);
    void opcionColector_Click(Interfaz i);
    void chkCampos_Click(int index, bool marcado);
    void OptTipoDatos_Click(int index);
    void OptSeparadores_Click(int index);
    void ChkOtroSeparador_Click(bool marcado);
    void CmbCalificador_Click(int index);
    void cmdGrabaCfg_Click();
    void cmdAplicarFiltros_Click();

    // The header boxes into the sheet, and the sheet's texts and states back.
    void recogeCabecera();
    void sincroniza();
    // This owner's sheet locks freed; harmless without a connection. The
    // program's ends on an error call it too.
    void liberaBloqueosAlSalir();
    // How far a command reaches into what the clerk left typed.
    enum class Tecleado {
        Celda,      // a reload or a scroll of the grid: the count in the grid's box
        Todo,       // a command that reads the sheet or leaves it: also the observations
        Cabecera,   // a command that writes into the sheet: also the number, date
                    // and depot typed without Enter, accepted as Enter accepts them
    };
    // The one place where what the clerk left typed is handed over before a
    // command runs: every click (entregaAntesDelClic), the command bar by
    // key, the window's closing, and the grid's reloads, own commands and
    // scrolls; the commands also call it for their own reach. None of those
    // takes the focus from the box being typed in, so that box is never
    // left by them: its leave step runs here. The grid's box is stored on
    // its own line as a click on another cell stores it; the observations
    // typed are stored (their setting, and the header of a stored sheet) or
    // refused with a word; for a command that writes, the number, date and
    // depot typed without Enter are accepted as Enter accepts them. False
    // when a value was refused or a stored sheet was opened in place of the
    // one prepared (the clerk told): the command does not run.
    bool entregaTecleado(Tecleado alcance);
    // A click anywhere in the window but on the grid's edit box itself or a
    // scroll bar hands the box over first, as leaving its cell does: this
    // is the one place every click passes through, so no command, button,
    // tab, menu or tool button of the grid runs with the box open. The
    // command bar's lookup is the exception: it works on the box. False
    // (the click then dropped) when the value was refused.
    bool entregaAntesDelClic(QWidget* destino, const QPoint& donde);
    // The keys typed after a click on a closed header box are taken again.
    void terminaTecleoEnCajaCerrada();
    // The grid's edit box holds typing not yet stored (also while its tab
    // is not the one shown).
    bool celdaAbierta() const;
    // True, and the clerk told, when the window shows no sheet to write into.
    bool sinPlanilla();
    // The observations' leave step: the header of a stored sheet when they
    // differ from what it holds (a new sheet keeps them for its header),
    // then their setting "PLNV<n>"; nothing when the store refuses them.
    void guardaObservaciones();
    // The number box typed and not accepted, or only proposed, accepted as
    // Enter accepts it. False when it was refused, or when it opened a
    // stored sheet (the clerk told: the window shows that sheet now).
    bool aceptaNumero();
    // The date and depot typed and not yet accepted, accepted (with the
    // stock recalculation of a new date) before a command stores the header
    // from the boxes or works from them; the number first, as aceptaNumero.
    // False when one was refused: the command does not run and the focus
    // goes to the box refused.
    bool aceptaCabecera();

protected:
    std::vector<core::Step> pasosCarga() override;
    std::vector<core::Step> pasosDescarga() override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    ctl::TextBox* caja(int index) const;
    void construyeCabecera(QWidget* central);
    void construyeFiltros(QWidget* central);
    QWidget* construyePestanaInterfaces();
    QWidget* construyeDisenoPersonalizado(QWidget* padre);
    void conectaPestanaInterfaces();
    // Draws the sheet's layout into the tab's controls. `aMano`: the box the
    // user just ticked (its caption takes the hand-ticked form);
    // `calificador`: the qualifier list follows the layout too.
    void muestraDiseno(int aMano = -1, bool calificador = true);
    // A width or separator box typed into.
    void disenoEditado(int index);
    void construyeBotones(QWidget* central);
    void conecta();
    void aplicaControles();
    void foco(int index);
    void pasaFoco(int index, int keyCode);
    CabeceraPlanilla cabecera() const;
    void muestraProgreso(const QString& texto);
    // The open sheet read again, the grid kept on `donde` (by default where
    // it is).
    void recargaPlanilla(std::optional<EnlaceGrilla::Posicion> donde = std::nullopt);
    bool hayPlanilla() const;

    std::unique_ptr<ctl::TextBoxArray> txtFields_;
    cmdbar::UtilQv* UtilQv1_ = nullptr;
    grid::QvDbGrid* QvDbGrid_ = nullptr;
    std::unique_ptr<Planilla> planilla_;
    int idReconexion_ = 0;   // this window's listener of a reopened connection
    EnlaceGrilla* enlace_ = nullptr;
    CampoTexto campoActual_;
    QWidget* cabecera_ = nullptr;
    QLabel* lblDep_ = nullptr;
    QLabel* lblInfo_ = nullptr;
    QLabel* lblLector_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    QPushButton* cmdFiltrar_ = nullptr;
    QPushButton* CmdLeerStock_ = nullptr;
    QPushButton* cmdOtrosFiltros_ = nullptr;
    QPushButton* CmdConsolidado_ = nullptr;
    ctl::TextBox* txtOtrosFiltros_ = nullptr;
    QWidget* botones_ = nullptr;
    QToolButton* cmdImportar_ = nullptr;
    QToolButton* cmdExportar_ = nullptr;
    QToolButton* cmdCerrar_ = nullptr;
    QToolButton* cmdReporte_ = nullptr;
    QToolButton* cmdRptCiego_ = nullptr;
    QToolButton* CmdValorizado_ = nullptr;
    QTabWidget* SSTab1_ = nullptr;
    QWidget* tabGrilla_ = nullptr;
    QWidget* tabTestigos_ = nullptr;
    QGroupBox* FrmExt_ = nullptr;
    QLabel* lblExt_ = nullptr;
    std::array<ctl::OptionButton*, 7> opcionesColector_{};
    ctl::OptionButton* optConteo1_ = nullptr;
    ctl::OptionButton* optConteo2_ = nullptr;
    QGroupBox* frmAcumulaen_ = nullptr;
    QComboBox* dpdLista_ = nullptr;
    ctl::TextBox* txtWhere_ = nullptr;
    QPushButton* cmdAplicarFiltros_ = nullptr;
    QGroupBox* FrmPerson_ = nullptr;
    QGroupBox* frmCampos_ = nullptr;
    QGroupBox* frmTipoDatos_ = nullptr;
    QGroupBox* FrmSeparadores_ = nullptr;
    QGroupBox* frmAncho_ = nullptr;
    std::array<QCheckBox*, 9> chkCampos_{};
    std::array<QRadioButton*, 2> OptTipoDatos_{};
    std::array<QRadioButton*, 3> OptSeparadores_{};
    QCheckBox* ChkOtroSeparador_ = nullptr;
    QComboBox* CmbCalificador_ = nullptr;
    QPushButton* cmdGrabaCfg_ = nullptr;
    bool personalizadaHabilitada_ = false;
    bool importando_ = false;   // the import button's import runs
    // True (and the user told) while a work writes into the sheet: an
    // import, a closing, a load... (counts/planilla.h).
    bool ventanaOcupada();
    // Before a command that asks the clerk anything or opens a file: true
    // when another workstation holds the open sheet now (the clerk told
    // once, naming it, and the sheet shown read-only).
    bool planillaDeOtro();
    bool importacionActiva() const;
    DisenoInterfaz disenoMostrado_;
    // What sincroniza last put in the number, date, depot and observation
    // boxes.
    QString numeroMostrado_, fechaMostrada_, depositoMostrado_, obsMostradas_;
    // The closed header box last clicked (-1 none): the keys typed next,
    // meant for it, are not taken by the grid (nor anything else) until the
    // clerk moves, the box opens or the window is reset.
    int cajaCerradaTecleada_ = -1;
    // The header box whose typed value the last acceptance refused (-1
    // none): the focus stays there, not in the grid whose line it stopped.
    int cajaRechazada_ = -1;
    // The observations were typed into (with the box's focus) since their
    // leave step last ran: what a command hands over first (one refused, or
    // told to have no sheet, is not handed over again until typed).
    bool obsTecleadas_ = false;
    // The stock motive as last loaded (the saved form state) or saved.
    QString motivoGuardado_;
    QLineEdit* txtDepComp1_ = nullptr;
    QLineEdit* txtDepComp2_ = nullptr;
    ctl::TextBox* TxtMotivo_ = nullptr;
    QWidget* testigos_ = nullptr;
};

} // namespace counts
