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

#include <optional>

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
    // The window's commands. Every key, bar item and button starts its
    // command in `ordena`: one command at a time, the clerk's keys, clicks
    // and close request kept off the window while it runs (a turn of the
    // message loop inside it starts nothing), and, before it, the boxes
    // typed and not yet checked checked as leaving them checks them (the
    // cancel checks nothing).
    enum class Orden { Grabar, Cancelar, Maestro, Consultar, DesdeMaestra, Buscar, Pegar, Quitar, Google, Oferta };
    void ordena(Orden orden);
    // The command itself, after the leave step; the result the window is to
    // close with, if it closes.
    std::optional<int> ejecuta(Orden orden);
    // The box the command itself checks or replaces (F7 the barcode, F5 the
    // box it looks up): its own step, not the leave step, deals with it.
    QString cajaPropia(Orden orden) const;
    // The leave step: every box typed since its last check (the description
    // excepted, which only its advance key checks), in the order last
    // typed, each checked with its own rule and the text the clerk left in
    // it, as if checked when he left it. A box the clerk typed that a check
    // empties gets his text back, unless the check showed a stored article.
    // False when a check failed or a barcode showed a stored article; for
    // the save (`paraGrabar`) the focus then goes to the box, or to the
    // price of the article shown.
    bool dejaCajas(const QString& salvo, bool paraGrabar);
    // The boxes typed since their last check, in that order.
    QStringList pendientes() const;
    // After a reset: the boxes as in a window just opened, nothing typed
    // pending, and the box with the focus entered anew (checked when left).
    void empiezaDeNuevo();
    // The save; true when the window closes.
    bool grabar(bool descripcionYaPedida);
    void maestro();
    void consultar();
    void enfoca(const QString& foco);
    void muestraProceso();
    void alEntrar(QLineEdit* caja, const QString& dataField, Qt::FocusReason razon);
    // Checks one field as the clerk's keys check it (CampoValida) and shows
    // the result.
    void valida(const QString& dataField);
    void alSalir(QLineEdit* caja, const QString& dataField, Qt::FocusReason razon);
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
    // get the focus, disarmed by the advance key and by their check).
    QSet<QString> validarAlSalir_;
    bool validando_ = false;
    bool ocupado_ = false;   // a command runs
    // The box the window's focus is in, kept while another window is in
    // front: coming back to it is no new entry.
    QString cajaActual_;
    // Per box (upper-case data field): the text the window last put there,
    // and the text its last check saw (or the window put there). A text
    // that differs from the first is the clerk's; from the second, typed
    // since the box's check. And the boxes typed, in the order last typed.
    QMap<QString, QString> puesto_, verificado_;
    QStringList tecleados_;
    QLabel* banner_ = nullptr;
    QLabel* lblPreciosIva_ = nullptr;
    QLabel* lblLista_ = nullptr;
    QLabel* lblProceso_ = nullptr;
};

} // namespace articles::alta
