#pragma once
// FrmCampos, "Seleccionar Columnas": the grid's column chooser. The grid
// passes the column lists as texts, shows the window modally and reads the
// result back from its public variables; every opening is a new window.
//
// The list shows the columns of the last choice first, checked and in the
// chosen order, then the other columns unchecked in the grid's order; the
// last column (the key) is never shown and is put back at the end of every
// result list.
#include "platform/ui/uiport.h"

#include <QDialog>
#include <QString>

#include <vector>

class QListWidget;
class QPushButton;
class QToolButton;

namespace grid {

class FrmCampos : public QDialog, public ui::ModalWindow {
    Q_OBJECT
public:
    explicit FrmCampos(QWidget* parent = nullptr);

    // In: every column as a bar list; the grid's chosen display list and
    // its ordinal list. Out: the chosen display list (+ the fixed column),
    // the ordinal list, every column in the order shown, and whether the
    // window was closed without applying.
    QString gCampos;
    QString gCamposSel;
    QString gOrdinalSel;
    QString gCamposOrden;
    bool Cancelar = false;

    void Form_Load();
    void CmdAplica_Click();
    void CmdAll_Click();
    void ImgCancelar_Click();
    void ImgSube_Click();
    void ImgBaja_Click();
    // The list-box layout beyond the window's right edge: its buttons are
    // reached by their access keys (Alt+T, Alt+A) even though never seen.
    void cmdAplicar_Click();
    void cmdTodos_Click();
    void ImgSubir_Click();
    void ImgBajar_Click();

    QListWidget* LstLista() const { return lstLista_; }
    QListWidget* LstCampos() const { return lstCampos_; }
    QString CampoFijo() const { return campoFijo_; }
    // Entries as shown, with their check marks.
    int cantidad() const;
    QString texto(int i) const;
    bool marcado(int i) const;
    void marca(int i, bool si);
    void selecciona(int i);

    QString windowName() const override { return QStringLiteral("FrmCampos"); }
    QWidget* widget() override { return this; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void agrega(const QString& texto, bool marcado, int fila = -1);
    void mueve(int desde, int hasta);
    // Applies a choice made elsewhere than the check marks; `primera` is the
    // position number of the first entry.
    void aplica(const QStringList& textos, const std::vector<bool>& elegidos, int primera);

    QListWidget* lstLista_ = nullptr;
    QPushButton* cmdAll_ = nullptr;
    QPushButton* cmdAplica_ = nullptr;
    QToolButton* imgCancelar_ = nullptr;
    QToolButton* imgSube_ = nullptr;
    QToolButton* imgBaja_ = nullptr;
    QListWidget* lstCampos_ = nullptr;
    QPushButton* cmdTodos_ = nullptr;
    QPushButton* cmdAplicar_ = nullptr;
    QToolButton* imgSubir_ = nullptr;
    QToolButton* imgBajar_ = nullptr;
    QString campoFijo_;
};

} // namespace grid
