/*
 * Saves the state of a window's controls to a file of fixed-length records and restores it from
 * there. Saving walks the controls, turns each supported one into a key and a text, and writes all
 * records at once; loading reads them back and looks up each control by the same key. The window's
 * position and size travel as four further records, only when the suffix is empty. Both directions
 * share the type test, the key and the path, so a change to one of these must suit both.
 */
#include "app/prm.h"

#include "app/archivos.h"
#include "app/medidas.h"

#include "app/texto.h"
#include "platform/companion/globales.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/control.h"
#include "platform/controls/textbox.h"
#include "platform/controls/units.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/codec.h"
#include "platform/vb/convert.h"
#include "platform/vb/errors.h"
#include "platform/vb/filewriter.h"

#include <QFile>
#include <QScreen>
#include <QWidget>

#include <optional>

namespace app {

namespace {

// These two bytes count in the record: kLargoRegistroPRM has to equal the name width plus the
// value width plus 2, or the reader would drift further off with each record.
constexpr char kFinLinea[] = "\r\n";

// Converts before cutting, so that the width counts stored bytes. campo("Top", 5) gives "Top" and
// two spaces; a longer text loses its end.
QByteArray campo(const QString& texto, int largo) {
    QByteArray b = vb::toCp1252(texto).left(largo);
    if (b.size() < largo)
        b.append(QByteArray(largo - b.size(), ' '));
    return b;
}

enum class Tipo { Ninguno, TextBox, CheckBox, OptionButton, ComboBox };

// Judges by the type name alone, in any case. valorDe and aplica therefore still cast to the real
// class before they touch the control.
Tipo tipoDe(const QWidget* w) {
    const QString t = ctl::typeName(w);
    auto es = [&](const char* n) { return t.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (es("TEXTBOX"))
        return Tipo::TextBox;
    if (es("CHECKBOX"))
        return Tipo::CheckBox;
    if (es("OPTIONBUTTON"))
        return Tipo::OptionButton;
    if (es("COMBOBOX"))
        return Tipo::ComboBox;
    return Tipo::Ninguno;
}

// The value saved for a control; nothing for a control of another class
// that only borrowed the type name.
std::optional<QString> valorDe(QWidget* w, Tipo tipo) {
    // A combo box is kept by its list index, not its text, so its list must be filled in the same
    // order before the state is loaded.
    switch (tipo) {
    case Tipo::TextBox:
        if (auto* t = qobject_cast<ctl::TextBox*>(w))
            return t->Text();
        break;
    case Tipo::CheckBox:
        if (auto* c = qobject_cast<ctl::CheckBox*>(w))
            return QString::number(c->Value());
        break;
    case Tipo::OptionButton:
        if (auto* o = qobject_cast<ctl::OptionButton*>(w))
            return o->Value() ? QStringLiteral("True") : QStringLiteral("False");
        break;
    case Tipo::ComboBox:
        if (auto* c = qobject_cast<ctl::ComboBox*>(w))
            return QString::number(c->ListIndex());
        break;
    case Tipo::Ninguno:
        break;
    }
    return std::nullopt;
}

// Sets a control from its stored value; raises as the control does for a
// value it refuses.
void aplica(QWidget* w, Tipo tipo, const QString& valor) {
    // Stored values arrive padded with spaces. Text is trimmed, which also drops spaces the user
    // typed at either end, and Val reads the leading number, so "2   " gives 2.
    switch (tipo) {
    case Tipo::TextBox:
        if (auto* t = qobject_cast<ctl::TextBox*>(w))
            t->setText(valor.trimmed());
        break;
    case Tipo::CheckBox:
        if (auto* c = qobject_cast<ctl::CheckBox*>(w))
            c->setValue(vb::CInt(vb::Val(valor)));
        break;
    case Tipo::OptionButton:
        if (auto* o = qobject_cast<ctl::OptionButton*>(w))
            o->setValue(TextoABooleano(valor.trimmed(), true));
        break;
    case Tipo::ComboBox:
        if (auto* c = qobject_cast<ctl::ComboBox*>(w))
            c->setListIndex(vb::CInt(vb::Val(valor)));
        break;
    case Tipo::Ninguno:
        break;
    }
}

// A fixed dialog keeps the size it was designed with.
bool esDialogoFijo(const QWidget* w) {
    // Either sign is enough: a BorderStyle property of 3, or equal minimum and maximum sizes on a
    // window without it.
    const QVariant borde = w->property("BorderStyle");
    if (borde.isValid() && borde.toInt() == 3)
        return true;
    return w->minimumSize() == w->maximumSize();
}


} // namespace

QByteArray codificaRegistroPRM(const RegistroPRM& r) {
    QByteArray b;
    b.reserve(kLargoRegistroPRM);
    b += campo(r.Nombre, kLargoNombrePRM);
    b += campo(r.Valor, kLargoValorPRM);
    b += kFinLinea;
    return b;
}

std::vector<RegistroPRM> leeRegistrosPRM(const QByteArray& contenido) {
    std::vector<RegistroPRM> out;
    // Whole division leaves out an incomplete record at the end, and an empty file gives no
    // records. Names and values keep their padding, so callers trim them.
    const qsizetype n = contenido.size() / kLargoRegistroPRM;
    out.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const char* p = contenido.constData() + i * kLargoRegistroPRM;
        out.push_back({vb::fromCp1252(QByteArray(p, kLargoNombrePRM)),
                       vb::fromCp1252(QByteArray(p + kLargoNombrePRM, kLargoValorPRM))});
    }
    return out;
}

// The index keeps the members of a control array apart: member 3 of "txtDato" is stored as
// "txtDato3". Without it they would all share one record.
QString clavePRM(const QWidget* control) {
    QString clave = ctl::controlName(control);
    if (ctl::isArrayMember(control))
        clave += QString::number(ctl::controlIndex(control));
    return clave;
}

QString rutaPRM(const QWidget* formulario, const QString& sufijo) {
    // The file names the suite wrote come in any case ("FRM_PL_CONTARIOS.PRM"
    // from an older copy): an existing one is used rather than shadowed.
    return rutaEnCarpeta(vexalon2::gEntorno().CarpetaSistema(),
                         formulario->objectName() + sufijo + QStringLiteral(".PRM"));
}

void PreparaCargaEstado(QWidget*, const QString&) {}

// Returns false for a null window or a failed write. Controls left out for their long names are
// reported to the user but do not change the result.
bool GrabarEstadoPRM(QWidget* formulario, const QString& sufijo) {
    if (!formulario)
        return false;
    const QString ruta = rutaPRM(formulario, sufijo);
    QByteArray contenido;
    QStringList largas;
    for (QWidget* w : ctl::controls(formulario)) {
        const Tipo tipo = tipoDe(w);
        if (tipo == Tipo::Ninguno)
            continue;
        const std::optional<QString> valor = valorDe(w, tipo);
        if (!valor)
            continue;
        const QString clave = clavePRM(w);
        // A longer key would be cut by campo and no longer match its control on loading, so the
        // control is left out and named in the message afterwards.
        if (vb::toCp1252(clave).size() > kLargoNombrePRM) {
            largas << clave;
            continue;
        }
        contenido += codificaRegistroPRM({clave, *valor});
    }
    if (sufijo.isEmpty()) {
        const Medidas m = medidasDe(formulario);
        contenido += codificaRegistroPRM({QStringLiteral("Top"), QString::number(m.top)});
        contenido += codificaRegistroPRM({QStringLiteral("Left"), QString::number(m.left)});
        contenido += codificaRegistroPRM({QStringLiteral("Width"), QString::number(m.width)});
        contenido += codificaRegistroPRM({QStringLiteral("Height"), QString::number(m.height)});
    }

    const vb::FileWriteResult escrito = vb::writeFile(ruta, contenido);
    if (!escrito)
        ui::msgBox(QStringLiteral("No se pudo guardar el estado de la ventana en el archivo \"%1\": %2.")
                       .arg(ruta, escrito.reason()),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Atencion"));
    if (!largas.isEmpty())
        ui::msgBox(QStringLiteral("No se guarda el estado de %1: el nombre de un control no puede tener más de %2 "
                                  "caracteres.")
                       .arg(largas.join(QStringLiteral(", ")))
                       .arg(kLargoNombrePRM),
                   ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Atencion"));
    return escrito.ok();
}

void CargarEstadoPRM(QWidget* formulario, const QString& sufijo, const QString& soloControl) {
    if (!formulario)
        return;
    PreparaCargaEstado(formulario, sufijo);
    const QString ruta = rutaPRM(formulario, sufijo);
    QFile archivo(ruta);
    // A missing file is created empty and the load goes on with no records: the controls keep
    // their values, and with an empty suffix the window is still fitted to the screen.
    if (!archivo.exists() && !vb::writeFile(ruta, QByteArray(), {-1, true}))
        return;
    if (!archivo.open(QIODevice::ReadOnly))
        return;
    const std::vector<RegistroPRM> registros = leeRegistrosPRM(archivo.readAll());
    archivo.close();

    // Compares trimmed names in any case. With duplicate names the first record wins; null means
    // that nothing was stored.
    auto busca = [&](const QString& clave) -> const RegistroPRM* {
        const QString buscada = clave.trimmed();
        for (const RegistroPRM& r : registros)
            if (r.Nombre.trimmed().compare(buscada, Qt::CaseInsensitive) == 0)
                return &r;
        return nullptr;
    };

    // One try covers controls and measures alike, so the first value refused ends the whole
    // restore, including the position and size that come after the controls.
    try {
        for (QWidget* w : ctl::controls(formulario)) {
            const Tipo tipo = tipoDe(w);
            if (tipo == Tipo::Ninguno)
                continue;
            const QString clave = clavePRM(w);
            const RegistroPRM* r = busca(clave);
            if (r && (soloControl.isEmpty() || soloControl.compare(clave, Qt::CaseInsensitive) == 0))
                aplica(w, tipo, r->Valor);
        }
        if (!sufijo.isEmpty())
            return;
        // Starting from the present measures lets a missing record leave its side of the window
        // unchanged.
        Medidas m = medidasDe(formulario);
        if (const RegistroPRM* r = busca(QStringLiteral("Top")))
            m.top = medida(r->Valor);
        if (const RegistroPRM* r = busca(QStringLiteral("Left")))
            m.left = medida(r->Valor);
        // The position is applied before the size is read, so that it holds even if a stored Width
        // or Height is no number and raises.
        aplicaMedidas(formulario, m);
        if (!esDialogoFijo(formulario)) {
            if (const RegistroPRM* r = busca(QStringLiteral("Width")))
                m.width = medida(r->Valor);
            if (const RegistroPRM* r = busca(QStringLiteral("Height")))
                m.height = medida(r->Valor);
            aplicaMedidas(formulario, m);
        }
        // On a screen of 1024 x 768 pixels, 15360 x 11520 twips, a stored Left of 20000 goes back
        // to 0 and a Width of 18000 is cut to 15360.
        mantieneEnPantalla(m, pantallaEnTwips(formulario));
        aplicaMedidas(formulario, m);
    } catch (const core::VbError&) {
        // What was restored stays; the rest keeps its present state.
    }
}

} // namespace app
