/*
 * Builds two modal windows out of Qt widgets: a calendar in which one date is chosen, and a grid
 * that displays query rows. The calendar window is complete once constructed, so a date can be set
 * before it runs and read back afterwards. The grid window first holds only its title and a table
 * model; widget() creates the dialog on the first call and attaches the model to a view. That view
 * then pulls cell texts, alignments and headings from the model through Qt's model calls.
 */
#include "platform/companion/ventanas.h"

#include "platform/vb/value.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vexalon2 {

// ---- VentanaFecha ----

VentanaFecha::VentanaFecha() : dialogo_(std::make_unique<QDialog>()) {
    dialogo_->setWindowTitle(QStringLiteral("Fecha"));
    // The widgets created here are children of the dialog, which deletes them; calendario_ is
    // therefore a borrowed pointer, valid only while dialogo_ lives.
    auto* capa = new QVBoxLayout(dialogo_.get());
    calendario_ = new QCalendarWidget(dialogo_.get());
    calendario_->setGridVisible(true);
    capa->addWidget(calendario_);
    auto* botones = new QDialogButtonBox(dialogo_.get());
    botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    capa->addWidget(botones);
    QObject::connect(botones, &QDialogButtonBox::accepted, dialogo_.get(), &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, dialogo_.get(), &QDialog::reject);
    // Double-clicking a day or pressing Enter on it accepts the dialog, just as the Aceptar button
    // does.
    QObject::connect(calendario_, &QCalendarWidget::activated, dialogo_.get(), &QDialog::accept);
}

VentanaFecha::~VentanaFecha() = default;

QWidget* VentanaFecha::widget() { return dialogo_.get(); }

void VentanaFecha::setFecha(const QDate& fecha) { calendario_->setSelectedDate(fecha); }

QDate VentanaFecha::fecha() const { return calendario_->selectedDate(); }

// ---- ModeloConsulta ----

ModeloConsulta::ModeloConsulta(ResultadoConsulta datos, QObject* parent)
    : QAbstractTableModel(parent), datos_(std::move(datos)) {}

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
    // Cells have no children in a flat table, so Qt's model contract wants 0 for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(datos_.filas.size());
}

int ModeloConsulta::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(datos_.columnas.size());
}

QString ModeloConsulta::textoCelda(const QVariant& valor) {
    return vb::Value::fromVariant(valor).text();
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariantList& fila = datos_.filas[static_cast<size_t>(index.row())];
    // A row may hold fewer values than there are columns: with 5 columns and a row of 3, columns 3
    // and 4 get an empty QVariant instead of an index past the list.
    const QVariant valor = index.column() < fila.size() ? fila[index.column()] : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return textoCelda(valor);
    case Qt::TextAlignmentRole:
        return vb::Value::fromVariant(valor).isNumber() ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                        : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < datos_.columnas.size() ? datos_.columnas[section] : QVariant();
    // Sections count from 0, so the first row is labelled 1.
    return section + 1;
}

// ---- VentanaConsulta ----

VentanaConsulta::VentanaConsulta(const QString& titulo, ResultadoConsulta datos)
    : titulo_(titulo), modelo_(std::make_unique<ModeloConsulta>(std::move(datos))) {}

VentanaConsulta::~VentanaConsulta() = default;

// Built only when the window is really shown.
QWidget* VentanaConsulta::widget() {
    if (!dialogo_) {
        dialogo_ = std::make_unique<QDialog>();
        dialogo_->setWindowTitle(titulo_);
        dialogo_->setSizeGripEnabled(true);
        dialogo_->resize(800, 500);
        auto* capa = new QVBoxLayout(dialogo_.get());
        auto* tabla = new QTableView(dialogo_.get());
        // The view does not take ownership of the model. Since modelo_ is declared before
        // dialogo_, the dialog and its view are destroyed first and never outlive it.
        tabla->setModel(modelo_.get());
        tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabla->setAlternatingRowColors(true);
        tabla->horizontalHeader()->setStretchLastSection(true);
        // Widths are measured from the model's contents, so this has to follow setModel.
        tabla->resizeColumnsToContents();
        capa->addWidget(tabla);
        auto* botones = new QDialogButtonBox(dialogo_.get());
        botones->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
        QObject::connect(botones, &QDialogButtonBox::rejected, dialogo_.get(), &QDialog::reject);
        capa->addWidget(botones);
    }
    return dialogo_.get();
}

} // namespace vexalon2
