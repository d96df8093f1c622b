/*
 * Fills and empties text inputs, and moves the focus between fields from the keyboard. A row
 * reaches the boxes through a callback that looks up a column by name; the overload taking lists
 * only wraps them in such a callback. The object holds no state, so its methods can be called in
 * any order.
 */
#include "platform/companion/controles.h"

#include "platform/controls/control.h"
#include "platform/controls/keys.h"
#include "platform/controls/textboxarray.h"
#include "platform/vb/locale.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vexalon2 {

namespace {

// Widgets that match none of these types, a non-editable combo box among them, are left as they
// are.
void vacia(QWidget* w) {
    if (auto* caja = qobject_cast<ctl::TextBox*>(w))
        caja->setText(QString());
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        t->clear();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->clear();
    else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
        c->clearEditText();
}

} // namespace

int Controles::IndiceCampo(const QString& nombre, const ctl::TextBoxArray& arreglo) const {
    return arreglo.IndiceCampo(nombre.trimmed());
}

void Controles::AsignaCampos(ctl::TextBoxArray& arreglo, const LectorCampo& campo) const {
    for (ctl::TextBox* caja : arreglo) {
        const QString nombre = caja->DataField().trimmed();
        // A box with no data field is not bound to a column, so its text is left alone.
        if (nombre.isEmpty())
            continue;
        if (const std::optional<vb::Value> valor = campo(nombre))
            caja->setText(valor->text().trimmed());
    }
}

void Controles::AsignaCampos(ctl::TextBoxArray& arreglo, const QStringList& columnas, const QVariantList& valores) const {
    AsignaCampos(arreglo, [&](const QString& nombre) -> std::optional<vb::Value> {
        // Stops at the shorter list, so a column without a value counts as missing. When two
        // columns share a name the first one wins.
        for (qsizetype i = 0; i < columnas.size() && i < valores.size(); ++i)
            if (columnas[i].compare(nombre, Qt::CaseInsensitive) == 0)
                return vb::Value::fromVariant(valores[i]);
        return std::nullopt;
    });
}

// Unlike AsignaCampos, this also empties the boxes that have no data field.
void Controles::ConfiguraCampos(ctl::TextBoxArray& arreglo, const QString&, const QString&) const {
    for (ctl::TextBox* caja : arreglo)
        caja->setText(QString());
}

bool Controles::EsArregloControles(const QObject* control) const { return control && ctl::isArrayMember(control); }

// Keep these keys in step with the ones PasaFoco acts on.
bool Controles::EsTeclaAvance(int codigoTecla) const {
    return codigoTecla == ctl::key::Return || codigoTecla == ctl::key::Up || codigoTecla == ctl::key::Down;
}

void Controles::PasaFoco(int codigoTecla) const {
    QWidget* actual = QApplication::focusWidget();
    if (!actual)
        return;
    if (codigoTecla == ctl::key::Return || codigoTecla == ctl::key::Down) {
        QWidget* w = actual->nextInFocusChain();
        // The focus chain is a ring that also holds disabled, hidden and non-tab widgets, so these
        // are skipped. From A, with B disabled and C usable, Enter lands on C. Coming back to the
        // starting widget ends the loop, and the focus then stays where it was.
        while (w && w != actual && !(w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)))
            w = w->nextInFocusChain();
        if (w && w != actual)
            w->setFocus(Qt::TabFocusReason);
    } else if (codigoTecla == ctl::key::Up) {
        QWidget* w = actual->previousInFocusChain();
        // The same walk in the other direction, with the same stop when it comes round to the
        // start.
        while (w && w != actual && !(w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)))
            w = w->previousInFocusChain();
        if (w && w != actual)
            w->setFocus(Qt::BacktabFocusReason);
    }
}

void Controles::FiltraTecla(QWidget*, int& codigoCaracter) const {
    // The code is changed through the reference, so the caller must pass on the changed value for
    // the filter to have an effect.
    if (codigoCaracter == '\'' || codigoCaracter == ctl::key::Return)
        codigoCaracter = 0;
}

QString Controles::SeparadorDecimal() const { return vb::locale().decimalPoint(); }

void Controles::SeleccionaTexto(QWidget* control) const {
    if (auto* e = qobject_cast<QLineEdit*>(control))
        e->selectAll();
    else if (auto* t = qobject_cast<QTextEdit*>(control))
        t->selectAll();
    else if (auto* p = qobject_cast<QPlainTextEdit*>(control))
        p->selectAll();
}

void Controles::LimpiaFormulario(QWidget* formulario, const QString& nombreArreglo) const {
    if (!formulario)
        return;
    const QString arreglo = nombreArreglo.trimmed();
    for (QWidget* w : ctl::controls(formulario)) {
        // With a name given, a widget must both belong to a control array and carry that name; a
        // single control of the same name is skipped. A blank name counts as none and lets every
        // control through to vacia.
        if (!arreglo.isEmpty() &&
            (!ctl::isArrayMember(w) || ctl::controlName(w).compare(arreglo, Qt::CaseInsensitive) != 0))
            continue;
        vacia(w);
    }
}

} // namespace vexalon2
