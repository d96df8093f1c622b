#pragma once
// The library's own small windows. Each is a ui::ModalWindow, so the UI port
// runs it and a test plays the user on it without showing anything.
#include "platform/companion/consultas.h"
#include "platform/ui/uiport.h"

#include <QAbstractTableModel>
#include <QDate>

#include <memory>

class QCalendarWidget;
class QDialog;
class QTableView;

namespace vexalon2 {

// The date picker of PideFecha: a calendar with Aceptar and Cancelar.
class VentanaFecha : public ui::ModalWindow {
public:
    static constexpr int Aceptada = 1;   // QDialog::Accepted

    VentanaFecha();
    ~VentanaFecha() override;
    QString windowName() const override { return QStringLiteral("frmPideFecha"); }
    QWidget* widget() override;

    void setFecha(const QDate& fecha);
    QDate fecha() const;

private:
    std::unique_ptr<QDialog> dialogo_;
    QCalendarWidget* calendario_ = nullptr;
};

// The rows of a query as a read-only table: the query's column names as
// headers, Null as an empty cell, numbers right-aligned.
class ModeloConsulta : public QAbstractTableModel {
public:
    explicit ModeloConsulta(ResultadoConsulta datos, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The text a cell shows (numbers in the workstation's format).
    static QString textoCelda(const QVariant& valor);

private:
    ResultadoConsulta datos_;
};

// The query viewer's window: the rows in a table under the given title.
class VentanaConsulta : public ui::ModalWindow {
public:
    VentanaConsulta(const QString& titulo, ResultadoConsulta datos);
    ~VentanaConsulta() override;
    QString windowName() const override { return QStringLiteral("frmVisorConsulta"); }
    QWidget* widget() override;

    QString titulo() const { return titulo_; }
    const ModeloConsulta& modelo() const { return *modelo_; }

private:
    QString titulo_;
    std::unique_ptr<ModeloConsulta> modelo_;
    std::unique_ptr<QDialog> dialogo_;
};

} // namespace vexalon2
