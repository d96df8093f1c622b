// The date mode of the code box: the month calendar under the text box.
#include "codebox/busquedacodigo.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace codebox {

namespace {

// The colour is kept in the button's "color" property as well as in its style sheet, because
// Seleccionar reads it back from there to swap red and blue.
void pintarDia(QToolButton* b, BotonDia::Color color) {
    const char* c = color == BotonDia::Azul ? "blue" : color == BotonDia::Rojo ? "red" : "black";
    b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: white; }").arg(QLatin1String(c)));
    b->setProperty("color", int(color));
}

} // namespace

void BusquedaCodigo::CargarMesAnio() {
    cmbMes_->clear();
    for (int m = 1; m <= 12; ++m)
        cmbMes_->addItem(NombreMes(m));
    cmbAnio_->clear();
    cmbAnio_->addItems(anios());
    const QDate hoy = QDate::currentDate();
    cmbMes_->setEditText(NombreMes(hoy.month()));
    cmbAnio_->setEditText(QString::number(hoy.year()));
}

void BusquedaCodigo::ArmarAlmanaque(int mes, const QString& anio) {
    // A year text that is not a number becomes year 0, which QDate does not accept, so
    // armarAlmanaque answers with 42 blank buttons and the whole grid is disabled.
    const auto a = anioTecleado(anio);
    guardaClic_ = false;
    const auto botones = armarAlmanaque(mes, a.value_or(0));
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted while the
    // loop clears them. guardaClic_ is false meanwhile, which makes alClicDia return at once.
    grupoDias_->setExclusive(false);
    for (size_t i = 0; i < botones.size(); ++i) {
        QToolButton* b = optDia_[i];
        b->setText(botones[i].caption);
        b->setEnabled(botones[i].dia != 0);
        pintarDia(b, botones[i].color);
        b->setChecked(false);
    }
    grupoDias_->setExclusive(true);
    guardaClic_ = true;
}

// The first button with the caption wins. The answer 0 stands both for a match on the first button
// and for no match.
int BusquedaCodigo::IndCaption(const QString& caption) const {
    for (int i = 0; i < 42; ++i)
        if (optDia_[size_t(i)]->text().compare(caption, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// dia is a button index from 0 to 41, not a day of the month; the callers here get it from
// IndCaption. Outside that range only the blank buttons are repainted.
void BusquedaCodigo::Seleccionar(int dia, bool asignar) {
    for (QToolButton* b : optDia_)
        if (b->text() == QLatin1String("."))
            pintarDia(b, BotonDia::Negro);
    if (dia < 0 || dia >= 42)
        return;
    QToolButton* b = optDia_[size_t(dia)];
    if (asignar) {
        const auto color = BotonDia::Color(b->property("color").toInt());
        if (color == BotonDia::Rojo)
            pintarDia(b, BotonDia::Azul);
        else if (color == BotonDia::Azul)
            pintarDia(b, BotonDia::Rojo);
    }
    guardaClic_ = false;
    b->setChecked(true);
    guardaClic_ = true;
}

void BusquedaCodigo::CargarCalendario() {
    // The depth is shared by the boxes of one thread and has to come back down at the end: a
    // return added in between would keep later calls from showing the calendar.
    static thread_local int profundidad = 0;
    if (profundidad > 0)
        return;   // the text set below runs the search, which comes back here
    ++profundidad;
    calendar_->show();
    lst_->hide();
    txt_->setMaxLength(10);
    if (txt_->text() != Buscar)
        txt_->setText(Buscar);
    const int largo = int(txt_->text().size());
    txt_->setCursorPosition(selStartInicial_ <= largo ? selStartInicial_ : largo);
    if (cmbMes_->count() < 2) {
        CargarMesAnio();
        const QDate hoy = QDate::currentDate();
        ArmarAlmanaque(hoy.month(), QString::number(hoy.year()));
        Seleccionar(IndCaption(QString::number(hoy.day())), false);
        cmbMes_->setEditText(NombreMes(hoy.month()));
        cmbAnio_->setEditText(QString::number(hoy.year()));
    }
    const auto fecha = leerFecha(Buscar);
    // leerFecha also takes shorter dates, but ten characters mean a two-digit day and month and a
    // four-digit year, so a half-typed "5/3/20" does not move the calendar.
    if (fecha && Buscar.trimmed().size() == 10) {
        ArmarAlmanaque(fecha->month(), QString::number(fecha->year()));
        const QString texto = fecha->toString(QStringLiteral("dd/MM/yyyy"));
        if (txt_->text() != texto)
            txt_->setText(texto);
        Seleccionar(IndCaption(QString::number(fecha->day())), false);
        cmbMes_->setEditText(NombreMes(fecha->month()));
        cmbAnio_->setEditText(QString::number(fecha->year()));
    }
    txt_->setFocus();
    --profundidad;
}

void BusquedaCodigo::alClicDia(int i) {
    if (!guardaClic_)
        return;
    QToolButton* b = optDia_[size_t(i)];
    // The whole date; a month text that names no month writes nothing.
    const QString texto =
        textoDia(b->text().trimmed().toInt(), Nromes(cmbMes_->currentText().trimmed()), cmbAnio_->currentText());
    // A blank button's "." reads as day 0, which textoDia rejects, so it ends here too.
    if (texto.isEmpty())
        return;
    if (texto != txt_->text())
        txt_->setText(texto);
    Seleccionar(IndCaption(b->text().trimmed()), false);
}

void BusquedaCodigo::alCombo() {
    const int mes = Nromes(cmbMes_->currentText().trimmed());
    if (mes == 0)
        return;   // not a month: the calendar stays as it is
    // A year typed short shows in full the year the calendar lays out.
    const auto anio = anioTecleado(cmbAnio_->currentText());
    // "24" is rewritten as "2024" before the layout reads the combo. The new text has four digits,
    // so another pass leaves it alone.
    if (anio && cmbAnio_->currentText().trimmed().size() <= 2)
        cmbAnio_->setEditText(QString::number(*anio));
    ArmarAlmanaque(mes, cmbAnio_->currentText());
}

} // namespace codebox
