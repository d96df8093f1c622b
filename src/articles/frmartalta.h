#pragma once
// The article window "Articulos": a thin Qt face over ArticuloForm. Its text
// boxes are bound by data field; the advance key (Enter) checks the field
// and moves on, F2 saves, F7 looks the barcode up again from a clean
// window, ESC cancels. Every handler is a public member so that tests can
// drive the window without showing it.
#include "articles/artalta_form.h"
#include "platform/ui/uiport.h"

#include <QDialog>
#include <QMap>
#include <QSet>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace cmdbar {
class UtilQv;
}
namespace ctl {
class ListView;
}

namespace articles::alta {

class FrmArtAlta : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    explicit FrmArtAlta(QWidget* parent = nullptr);

    QString windowName() const override { return QStringLiteral("FrmArtAlta"); }
    QWidget* widget() override { return this; }

    ArticuloForm& form() { return form_; }
    // The text box of a data field (case ignored); nullptr when none.
    QLineEdit* campo(const QString& dataField) const;

    // Commands.
    void CmdAlta_Click();       // F2
    void cmdCancelar_Click();   // ESC
    void CmdMaestro_Click();    // F7
    void CmdConsultar_Click();  // F5
    void Command1_Click();      // fill from the product master
    // The command bar's items and its click.
    void cargarbotones();
    void UtilQv1_click(const QString& tag);
    // The caller's code (CodArtNuevo), trimmed, into the barcode box.
    void PonerCodigo();
    // Each time the window becomes the active one: the user's four option
    // boxes come back from the form state.
    void Form_Activate();
    // Picture commands and the reference list's double click.
    void CmdBuscar1_Click();
    void CmdPegar_Click();
    void CmdQuitar1_Click();
    void CmdGoogle_Click();
    void ListView1_DblClick();
    // The advance key in a text box (Up: back to the previous field).
    void avanza(const QString& dataField, bool haciaAtras = false);
    // Puts the form's values on the controls / the controls' into the form.
    void muestra();
    void recoge();
    // The option "&Mantener valores al grabar" as kept for this computer
    // and Windows user in "ZT417mx.INI".
    static bool leeOpcionLimpiar();
    static void grabaOpcionLimpiar(bool valor);

    cmdbar::UtilQv& barra() const { return *utilQv1_; }
    ctl::ListView& listaReferencias() const { return *listView1_; }
    QLabel& picLogo() const { return *picLogo_; }
    QLabel& imgLogo() const { return *imglogo_; }
    QLabel& lblProveedor() const { return *lblProveedor_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void enfoca(const QString& foco);
    void muestraProceso();
    void alEntrar(QLineEdit* caja, const QString& dataField, Qt::FocusReason razon);
    // Checks one field as the clerk's keys check it (CampoValida) and shows
    // the result.
    void valida(const QString& dataField);
    // Before the save: the box typed into since it got the focus and not yet
    // checked (the description excepted) is checked as leaving it would
    // check it. False when the save must not run: the check failed (the
    // focus goes to the box), or the barcode loaded a stored article (shown,
    // nothing saved over it).
    bool validaCampoTecleado();
    void alSalir(QLineEdit* caja, const QString& dataField);
    void guardaOpcion(QCheckBox* c);
    QString campoDe(const QObject* o) const;

    ArticuloForm form_;
    QMap<QString, QLineEdit*> campos_;   // keyed by upper-case data field
    QLineEdit* descRubro_ = nullptr;
    QLineEdit* descMarca_ = nullptr;
    QLineEdit* descUnidad_ = nullptr;
    QCheckBox* exento_ = nullptr;
    QCheckBox* pesable_ = nullptr;
    QCheckBox* limpiar_ = nullptr;
    QCheckBox* ordenDP_ = nullptr;
    QCheckBox* baseMaestra_ = nullptr;
    QCheckBox* buscarImagen_ = nullptr;
    QCheckBox* controlPrecios_ = nullptr;
    cmdbar::UtilQv* utilQv1_ = nullptr;
    ctl::ListView* listView1_ = nullptr;
    QLabel* picLogo_ = nullptr;
    QLabel* imglogo_ = nullptr;   // hidden: the picture loaded, as the save stores it
    QLabel* lblMensaje_ = nullptr;
    QLabel* lblProveedor_ = nullptr;
    // Fields whose check runs when the focus leaves them (armed when they
    // get the focus, disarmed by the advance key).
    QSet<QString> validarAlSalir_;
    bool validando_ = false;
    // The box the clerk typed into (upper-case data field) and its text then,
    // until the box's check runs; and the box that last got the focus, with
    // its text at that moment and whether that text had been checked.
    QString tecleado_, textoTecleado_;
    QString entrado_, textoAlEntrar_;
    bool entradaSinPendiente_ = true;
    QLabel* banner_ = nullptr;
    QLabel* lblPreciosIva_ = nullptr;
    QLabel* lblLista_ = nullptr;
    QLabel* lblProceso_ = nullptr;
};

} // namespace articles::alta
