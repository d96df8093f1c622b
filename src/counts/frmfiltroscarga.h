#pragma once
// "Filtros de Carga": the modal window in which the user chooses families,
// brands, suppliers and rubros (and, when the caller switches them on, a
// special list and articles) by typing codes separated by commas or ticking
// them in lookups. On "&Aceptar" it builds `Where` (ArmaWhere) and hides;
// the caller reads `Where` and releases the window.
#include "counts/filtros.h"
#include "platform/ui/uiport.h"

#include <QDialog>

#include <array>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace counts {

class FrmFiltrosCarga : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    explicit FrmFiltrosCarga(QWidget* parent = nullptr);

    // Public members, set before showing and read after.
    QString Where;
    bool Cancelar = false;
    bool FiltrosFamilias = false;
    bool FiltroEspecial = false;
    QString EspecialName;
    bool FiltroArticulos = false;
    bool SinComodato = false;

    // The boxes by their data fields, in index order: "Familias", "Marcas",
    // "Proveedores", "Rubros", "Especial", "Articulos".
    enum Campo { Familias = 0, Marcas, Proveedores, Rubros, Especial, Articulos, CantidadCampos };
    QLineEdit* txtFields(int indice) const { return campos_[size_t(indice)]; }
    QPushButton* cmdFiltrosFlias() const { return cmdFlias_; }

    void Form_Load();
    void cmdAceptar_Click();
    void cmdCancelar_Click();
    void cmdFiltrosFlias_Click();
    // The lookup of the box that last had the focus ("&Consultar", F5).
    void cmdConsultar_Click();
    // Builds `Where` from the boxes; false when the special list was refused
    // (the user has been told).
    bool ArmaWhere(bool incluyeArticulos);

    QString windowName() const override { return QStringLiteral("FrmFiltrosCarga"); }
    QWidget* widget() override { return this; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::array<QLineEdit*, CantidadCampos> campos_{};
    std::array<QLabel*, CantidadCampos> etiquetas_{};
    QGroupBox* frmEspecial_ = nullptr;
    QPushButton* cmdFlias_ = nullptr;
    QLineEdit* campoActual_ = nullptr;
    bool proponeFamilias_ = false;
};

// Shows a new load filters window modally and gives the `Where` it built;
// empty when the user chose nothing or cancelled. The window goes with the
// call, so each use starts from an empty one.
QString PideFiltrosCarga();
// The same, telling a cancel apart: nullopt when the window was closed
// without accepting, the `Where` built (empty when nothing was chosen)
// when it was accepted.
std::optional<QString> EligeFiltrosCarga();

} // namespace counts
