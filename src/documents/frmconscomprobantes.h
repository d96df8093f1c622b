#pragma once
// The document picker "Consulta de Comprobantes": a modal list of the stored
// documents of one type. The caller sets TC (a code or an alias such as
// "RM/PENDIENTES"), Filtro and an empty NroComprobante, shows it, and reads
// NroComprobante (for purchase orders possibly several numbers joined by
// ","), IdComplemento and Proveedor. An empty number means nothing was chosen.
#include "documents/consultacptes.h"
#include "platform/ado/recordset.h"
#include "platform/ui/uiport.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace documents {

class FrmConsComprobantes : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    explicit FrmConsComprobantes(QWidget* parent = nullptr);
    ~FrmConsComprobantes() override;

    QString windowName() const override { return QStringLiteral("FrmConsComprobantes"); }
    QWidget* widget() override { return this; }

    QString TC;
    QString Filtro;
    QString NroComprobante;
    QString IdComplemento;
    QString Proveedor;

    // The load sequence: the first query, then the touch layout when this
    // computer's setting asks for it.
    void cargar();
    // Runs the query and refills the list.
    void ConsultaCptes();
    void Encolumnar();
    int ObtieneIndiceImagen(const QString& clave) const { return indiceImagenCpte(clave); }
    bool modoTouch() const { return modoTouch_; }

    void aceptar();
    void cancelar();
    void ordenarPorColumna(int columna);

    QTreeWidget* ListView1() const { return lista_; }
    QLineEdit* TxtNombre() const { return txtNombre_; }
    QLineEdit* TxtNumero() const { return txtNumero_; }
    QPushButton* CmdAceptar() const { return aceptar_; }
    QPushButton* CmdCancelar() const { return cancelar_; }
    QPushButton* CmdBuscar() const { return buscar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void configurarModoTouch();
    QTreeWidgetItem* agregarFila(const FilaCpte& fila);
    // After a run: the list's first row is the chosen one unless the clerk
    // chose another while it filled.
    void eligePrimeraFila();
    AjustesConsultaCptes leerAjustes() const;
    // Sorts the list by the column last clicked, when there is one.
    void reordena();

    QTreeWidget* lista_ = nullptr;
    QLineEdit* txtNombre_ = nullptr;
    QLineEdit* txtNumero_ = nullptr;
    QPushButton* aceptar_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QPushButton* buscar_ = nullptr;
    QString tcInicial_;
    bool tcInicialTomado_ = false;
    bool pendientes_ = false;
    bool transporte_ = false;
    bool modoTouch_ = false;
    bool llenando_ = false;
    bool vistaFaltanteDicha_ = false;   // a missing view is told once per window
    Qt::SortOrder orden_ = Qt::AscendingOrder;
    int columnaOrden_ = -1;
    QString tcColumnas_;
    // The row the running fill made current by itself (compared, never read).
    QTreeWidgetItem* filaElegidaSola_ = nullptr;
};

} // namespace documents
