/*
 * Saves what the controls of a window hold, plus its position and size, as rows of TA_CONFIG_FORM,
 * and puts them back later. GrabarConfigForm gathers the rows through filasConfigForm and replaces
 * the old ones inside one transaction; CargarConfigForm walks the window's controls and looks up
 * each property through a Lector. A row is keyed by form, user, control type, control name, data
 * field and property, so the keys built when saving and when restoring must stay alike. Values
 * that repeat under one key, such as a grid's column widths, are told apart only by the order of
 * their ids.
 */
#include "app/formstate_db.h"
#include "app/medidas.h"

#include "app/globals.h"
#include "app/prm.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "grid/qvdbgrid_state.h"
#include "platform/companion/globales.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/control.h"
#include "platform/controls/listview.h"
#include "platform/controls/textbox.h"
#include "platform/controls/units.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/convert.h"
#include "platform/vb/errors.h"
#include "platform/vb/text.h"

#include <QListWidget>
#include <QScreen>
#include <QWidget>

#include <optional>

namespace app {

namespace {

constexpr int kMinimoVentana = 3500;   // twips: a window is never restored smaller

QString completa(const QString& texto, int ancho) { return vexalon2::gUtiles().CompletaTexto(texto, ancho); }
QString comillas(const QString& texto) { return db::quoteText(texto); }

bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Whether two texts find the same rows as keys: cut to the column, case and
// trailing blanks ignored, as the database compares them.
bool mismaClave(const QString& a, const QString& b) {
    // Both texts are cut before their trailing blanks are dropped, so two long headers that differ
    // only after kAnchoClaveConfig characters count as the same key, just as their rows do.
    return igual(vb::RTrim(vb::Left(a, kAnchoClaveConfig)), vb::RTrim(vb::Left(b, kAnchoClaveConfig)));
}

enum class TipoControl { Ninguno, TextBox, CheckBox, OptionButton, ComboBox, ListBox, ListView, Grilla };

// Goes by the type name the control layer reports, ignoring case, and not by the C++ class. The
// casts in filasDeControl and restauraControl then check the class, so a widget whose name and
// class disagree gives no rows and is left alone.
TipoControl tipoControlDe(const QWidget* w) {
    const QString t = ctl::typeName(w);
    if (igual(t, QStringLiteral("TEXTBOX")))
        return TipoControl::TextBox;
    if (igual(t, QStringLiteral("CHECKBOX")))
        return TipoControl::CheckBox;
    if (igual(t, QStringLiteral("OPTIONBUTTON")))
        return TipoControl::OptionButton;
    if (igual(t, QStringLiteral("COMBOBOX")))
        return TipoControl::ComboBox;
    if (igual(t, QStringLiteral("LISTBOX")))
        return TipoControl::ListBox;
    if (igual(t, QStringLiteral("LISTVIEW")))
        return TipoControl::ListView;
    if (igual(t, QStringLiteral("QVDBGRID")))
        return TipoControl::Grilla;
    return TipoControl::Ninguno;
}

QString indiceDe(const QWidget* w) { return QString::number(ctl::controlIndex(w)); }

// The key fields of an entry form (its code and its ids) are filled by the
// program, never typed: bringing back the last one typed would be wrong.
bool esClaveDeFicha(const ctl::TextBox* t) {
    if (!igual(ctl::controlName(t), QStringLiteral("Txtfields")) || !ctl::isArrayMember(t) ||
        ctl::controlIndex(t) != 0)
        return false;
    const vexalon2::Utiles& u = vexalon2::gUtiles();
    return u.EstaEnLista(t->DataField(), {QStringLiteral("Codigo"), QStringLiteral("Cuenta")}) ||
           u.EstaEnLista(vb::Left(t->DataField(), 2), {QStringLiteral("ID")});
}

QString booleano(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// The rows of one control, as far as it offers the properties saved.
void filasDeControl(QWidget* w, TipoControl tipo, bool grabaListas, std::vector<FilaConfigForm>& out) {
    const QString t = ctl::typeName(w);
    const QString n = ctl::controlName(w);
    const auto fila = [&](const QString& propiedad, const QString& dataField, const QString& valor) {
        out.push_back({t, n, propiedad, dataField, valor});
    };
    switch (tipo) {
    case TipoControl::TextBox:
        if (auto* c = qobject_cast<ctl::TextBox*>(w); c && !esClaveDeFicha(c))
            fila(QStringLiteral("Text"), c->DataField(), c->Text());
        break;
    case TipoControl::CheckBox:
        // Members of a control array share one name, so the index takes the data field's place:
        // the member with index 2 is stored under "2". restauraControl builds the same key;
        // changing one side alone would leave the saved values unfound.
        if (auto* c = qobject_cast<ctl::CheckBox*>(w))
            fila(QStringLiteral("Value"), ctl::isArrayMember(w) ? indiceDe(w) : c->DataField(),
                 QString::number(c->Value()));
        break;
    case TipoControl::OptionButton:
        if (auto* c = qobject_cast<ctl::OptionButton*>(w))
            fila(QStringLiteral("Value"), ctl::isArrayMember(w) ? indiceDe(w) : n, booleano(c->Value()));
        break;
    case TipoControl::ComboBox:
        if (auto* c = qobject_cast<ctl::ComboBox*>(w))
            fila(QStringLiteral("ListIndex"), c->DataField(), QString::number(c->ListIndex()));
        break;
    case TipoControl::ListBox:
        if (auto* c = qobject_cast<QListWidget*>(w); c && grabaListas) {
            const QString dataField = w->property("DataField").toString();
            for (int i = 0; i < c->count(); ++i) {
                fila(QStringLiteral("List"), dataField, c->item(i)->text());
                fila(QStringLiteral("Selected"), dataField, booleano(c->item(i)->isSelected()));
            }
        }
        break;
    case TipoControl::ListView:
        if (auto* c = qobject_cast<ctl::ListView*>(w)) {
            // Column numbers start at 1 here, while the grid's below start at 0. The header text
            // serves as the data field, so a width follows its column's title and not its place.
            ctl::ColumnHeaderCollection& columnas = c->ColumnHeaders();
            for (int i = 1; i <= columnas.Count(); ++i)
                fila(QStringLiteral("ColWidth"), columnas(i).Text(), QString::number(columnas(i).Width()));
            for (int i = 1; i <= columnas.Count(); ++i)
                fila(QStringLiteral("ColPosition"), columnas(i).Text(), QString::number(columnas(i).Position()));
        }
        break;
    case TipoControl::Grilla:
        if (auto* g = dynamic_cast<grid::QvDbGridState*>(w)) {
            fila(QStringLiteral("PageSize"), QString(), QString::number(g->PageSize()));
            fila(QStringLiteral("CamposSel"), QString(), g->CamposSel());
            // These widths have no data field, so a row belongs to its column only by the order in
            // which the rows are written. A grid of five columns gives five rows, the fifth being
            // "0".
            if (const ctl::FlexGrid* f = g->MsFlexGrid()) {
                // The last column is the grid's filler: it is kept hidden.
                for (int i = 0; i < f->Cols(); ++i)
                    fila(QStringLiteral("ColWidth"), QString(),
                         i == f->Cols() - 1 ? QStringLiteral("0") : QString::number(f->ColWidth(i)));
            }
        }
        break;
    case TipoControl::Ninguno:
        break;
    }
}

// Fixed single, fixed dialog and fixed tool windows keep their designed size.
bool tieneBordeFijo(const QWidget* w) {
    const QVariant borde = w->property("BorderStyle");
    if (borde.isValid()) {
        const int b = borde.toInt();
        return b == 1 || b == 3 || b == 4;
    }
    return w->minimumSize() == w->maximumSize();
}


// Looks up one property of the window's rows: every VALOR in id order (Null
// as ""); none when there is no row or the lookup failed (the database
// object has reported it).
class Lector {
public:
    Lector(QString formulario, QString usuario) : formulario_(std::move(formulario)), usuario_(std::move(usuario)) {}

    std::vector<QString> todos(const QString& tipo, const QString& nombre, const QString& dataField,
                               const QString& propiedad) {
        db::DB_Dll& base = db::gBaseDatos();
        QString sql = sqlBuscaConfigForm(formulario_, usuario_, tipo, nombre, dataField, propiedad);
        ado::Recordset rs;
        std::vector<QString> valores;
        base.AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified,
                            true);
        try {
            while (rs.State() == ado::adStateOpen && !rs.Eof()) {
                valores.push_back(rs.Fields(QStringLiteral("VALOR")).Value().text());
                rs.MoveNext();
            }
        } catch (const core::VbError&) {
            // Closed here before the error goes on, because CargarConfigForm may catch it and use
            // the same Lector for the next control.
            base.CierraRecordset(rs);
            throw;
        }
        base.CierraRecordset(rs);
        return valores;
    }

    // Keeps a missing row apart from an empty value: nullopt leaves the property as it is, while a
    // saved empty text still clears its text box.
    std::optional<QString> primero(const QString& tipo, const QString& nombre, const QString& dataField,
                                   const QString& propiedad) {
        std::vector<QString> v = todos(tipo, nombre, dataField, propiedad);
        if (v.empty())
            return std::nullopt;
        return v.front();
    }

private:
    QString formulario_;
    QString usuario_;
};

// Val reads only the leading number, so "3 " gives 3 and a text without a number gives 0 instead
// of raising an error.
int enteroInicial(const QString& valor) { return vb::CInt(vb::Value(vb::Val(valor))); }

// Restores one control; a value it refuses raises and ends that control.
void restauraControl(QWidget* w, TipoControl tipo, Lector& lector) {
    // Each property is looked up under the key filasDeControl gave it. One without a row is left
    // untouched, and an error goes up to CargarConfigForm, so whatever was set before it stays
    // set.
    const QString t = ctl::typeName(w);
    const QString n = ctl::controlName(w);
    switch (tipo) {
    case TipoControl::TextBox:
        if (auto* c = qobject_cast<ctl::TextBox*>(w)) {
            if (auto v = lector.primero(t, n, c->DataField(), QStringLiteral("Text")))
                c->setText(v->trimmed());
        }
        break;
    case TipoControl::CheckBox:
        if (auto* c = qobject_cast<ctl::CheckBox*>(w)) {
            const QString dataField = ctl::isArrayMember(w) ? indiceDe(w) : c->DataField();
            if (auto v = lector.primero(t, n, dataField, QStringLiteral("Value")))
                c->setValue(enteroInicial(*v));
        }
        break;
    case TipoControl::OptionButton:
        if (auto* c = qobject_cast<ctl::OptionButton*>(w)) {
            const QString dataField = ctl::isArrayMember(w) ? indiceDe(w) : n;
            if (auto v = lector.primero(t, n, dataField, QStringLiteral("Value")))
                c->setValue(vb::CBool(vb::Value(v->trimmed())));
        }
        break;
    case TipoControl::ComboBox:
        // The template chooser is filled afresh each time; an old index would
        // name another template.
        if (igual(n, QStringLiteral("CboPlantilla")))
            break;
        if (auto* c = qobject_cast<ctl::ComboBox*>(w)) {
            if (auto v = lector.primero(t, n, c->DataField(), QStringLiteral("ListIndex"))) {
                // No choice and the first item alike leave the box as the window set it.
                const int indice = enteroInicial(*v);
                if (indice > 0)
                    c->setListIndex(indice);
            }
        }
        break;
    case TipoControl::ListView:
        if (auto* c = qobject_cast<ctl::ListView*>(w); c && !c->CheckBoxes()) {
            // Widths by header text; columns sharing a text take that text's
            // rows in turn, as they were saved in column order.
            ctl::ColumnHeaderCollection& columnas = c->ColumnHeaders();
            for (int i = 1; i <= columnas.Count(); ++i) {
                const QString texto = columnas(i).Text();
                // With the headers Code, Total and Total, the third column finds one earlier match
                // and so takes the second width saved under Total. mismaClave does the comparing
                // because the lookup returns the rows of every header that shares the key.
                int previas = 0;
                for (int j = 1; j < i; ++j)
                    previas += mismaClave(columnas(j).Text(), texto);
                const std::vector<QString> anchos = lector.todos(t, n, texto, QStringLiteral("ColWidth"));
                if (int(anchos.size()) > previas)
                    columnas(i).setWidth(vb::CLng(vb::Value(anchos[size_t(previas)].trimmed())));
            }
        }
        break;
    case TipoControl::Grilla:
        if (auto* g = dynamic_cast<grid::QvDbGridState*>(w)) {
            if (auto v = lector.primero(t, n, QString(), QStringLiteral("PageSize")))
                g->setPageSize(vb::CLng(vb::Value(v->trimmed())));
            if (auto v = lector.primero(t, n, QString(), QStringLiteral("CamposSel")))
                g->setCamposSel(v->trimmed());
            const std::vector<QString> anchos = lector.todos(t, n, QString(), QStringLiteral("ColWidth"));
            ctl::FlexGrid* f = g->MsFlexGrid();
            if (!f || anchos.empty())
                break;
            int columna = 0;
            for (const QString& ancho : anchos) {
                // Lets waiting events be handled between columns, so other handlers may run while
                // the grid is only partly restored.
                ui::port().processEvents();
                f->setColWidth(columna, vb::CLng(vb::Value(ancho.trimmed())));
                ++columna;
            }
            // By now columna counts the widths applied: after five rows it is 5, and column 4, the
            // filler, is hidden. The check for an empty list above keeps this index from becoming
            // -1.
            f->setColWidth(columna - 1, 0);
        }
        break;
    case TipoControl::ListBox:   // lists are saved on request but never restored
    case TipoControl::Ninguno:
        break;
    }
}

void restauraVentana(QWidget* w, Lector& lector) {
    // The window's own rows carry its object name both as type and as name, with an empty data
    // field, as filasConfigForm writes them.
    const QString ventana = w->objectName();
    const auto busca = [&](const char* propiedad) {
        return lector.primero(ventana, ventana, QString(), QString::fromLatin1(propiedad));
    };
    Medidas m = medidasDe(w);
    if (auto v = busca("Top"))
        m.top = medida(*v);
    if (auto v = busca("Left"))
        m.left = medida(*v);
    aplicaMedidas(w, m);
    if (!tieneBordeFijo(w)) {
        if (auto v = busca("Width"))
            m.width = medida(*v);
        if (auto v = busca("Height"))
            m.height = medida(*v);
        aplicaMedidas(w, m);
    }
    mantieneEnPantalla(m, pantallaEnTwips(w));
    // The minimum is set after the fit to the screen, so it has the last word: a width of 2000
    // twips at this point becomes 3500.
    m.width = qMax(m.width, kMinimoVentana);
    m.height = qMax(m.height, kMinimoVentana);
    aplicaMedidas(w, m);
}

} // namespace

QString sqlBorraConfigForm(const QString& formulario, const QString& usuario, const QString& nombre) {
    // Cut as the rows were written, so that a key longer than its column
    // still finds its rows; trailing blanks do not count in the comparison.
    QString sql = QStringLiteral("DELETE TA_CONFIG_FORM WHERE FORMULARIO = ") +
                  comillas(vb::Left(formulario, kAnchoFormularioConfig)) + QStringLiteral(" AND USUARIO= ") +
                  comillas(vb::Left(usuario, kAnchoUsuarioConfig));
    // A given nombre may be a control's name or its type, matched against the same two fields as
    // in filasConfigForm, so a partial save leaves the rows of other controls in place. Without it
    // all rows of the form and user go.
    if (!nombre.isEmpty()) {
        const QString n = comillas(vb::Left(nombre, kAnchoClaveConfig));
        // The brackets hold the OR together; without them, AND would bind first and the second
        // half would delete rows of that type for every form and user.
        sql += QStringLiteral(" and (Nombre = ") + n + QStringLiteral(" OR TIPOOBJETO = ") + n + QLatin1Char(')');
    }
    return sql;
}

QString sqlInsertaConfigForm(const QString& formulario, const QString& usuario, const FilaConfigForm& f) {
    // The six key texts are brought to their column widths, while the value goes in at full
    // length. Each text passes through comillas because headers and typed values may themselves
    // contain quotes.
    return QStringLiteral("INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,VALOR) "
                          "VALUES (") +
           comillas(completa(formulario, kAnchoFormularioConfig)) + QLatin1Char(',') +
           comillas(completa(usuario, kAnchoUsuarioConfig)) + QLatin1Char(',') +
           comillas(completa(f.tipoObjeto, kAnchoClaveConfig)) + QLatin1Char(',') +
           comillas(completa(f.nombre, kAnchoClaveConfig)) + QLatin1Char(',') +
           comillas(completa(f.propiedad, kAnchoClaveConfig)) + QLatin1Char(',') +
           comillas(completa(f.dataField, kAnchoClaveConfig)) + QLatin1Char(',') + comillas(f.valor) +
           QLatin1Char(')');
}

QString sqlBuscaConfigForm(const QString& formulario, const QString& usuario, const QString& tipoObjeto,
                           const QString& nombre, const QString& dataField, const QString& propiedad) {
    // Ordering by id gives repeated properties their meaning, since widths are matched to columns
    // by position. The nolock hint lets the read go on without waiting for another connection's
    // locks.
    return QStringLiteral("SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = ") +
           comillas(completa(formulario, kAnchoFormularioConfig)) + QStringLiteral(" AND USUARIO = ") +
           comillas(completa(usuario, kAnchoUsuarioConfig)) + QStringLiteral(" AND TIPOOBJETO = ") +
           comillas(completa(tipoObjeto, kAnchoClaveConfig)) + QStringLiteral(" AND NOMBRE=") +
           comillas(completa(nombre, kAnchoClaveConfig)) + QStringLiteral(" AND DATAFIELD=") +
           comillas(completa(dataField, kAnchoClaveConfig)) + QStringLiteral(" AND PROPIEDAD=") +
           comillas(completa(propiedad, kAnchoClaveConfig)) + QStringLiteral(" order by id");
}

QString usuarioConfigForm(const QString& sufijo) {
    // A suffix with "@" in it puts the rows under an empty user, so saving and loading reach the
    // same rows whoever is logged in.
    return sufijo.contains(QLatin1Char('@')) ? QString() : gUsuarioLogeado;
}

std::vector<FilaConfigForm> filasConfigForm(QWidget* formulario, const QString& sufijo, const QString& nombre,
                                            bool grabaListas) {
    std::vector<FilaConfigForm> filas;
    if (!formulario)
        return filas;
    // The type is compared as well as the name, so "TextBox" keeps the rows of the text boxes, and
    // the name of a control array keeps those of all its members.
    const auto pasa = [&](const FilaConfigForm& f) {
        return nombre.isEmpty() || igual(nombre, f.tipoObjeto) || igual(nombre, f.nombre);
    };
    for (QWidget* w : ctl::controls(formulario)) {
        const TipoControl tipo = tipoControlDe(w);
        if (tipo == TipoControl::Ninguno)
            continue;
        // Collected apart for each control, so that an error halfway keeps the rows already built
        // and the filter sees each row before it is moved out.
        std::vector<FilaConfigForm> propias;
        try {
            filasDeControl(w, tipo, grabaListas, propias);
        } catch (const core::VbError&) {
            // A property the control cannot give: the rows built so far stay.
        }
        for (FilaConfigForm& f : propias)
            if (pasa(f))
                filas.push_back(std::move(f));
    }
    // With a suffix the rows describe the controls alone; position and size belong to the plain
    // form, and CargarConfigForm stops before restoring them in the same case.
    if (sufijo.isEmpty()) {
        const QString ventana = formulario->objectName();
        const Medidas m = medidasDe(formulario);
        const std::pair<const char*, int> propias[] = {{"Top", m.top}, {"Left", m.left}, {"Width", m.width},
                                                       {"Height", m.height}};
        for (const auto& [propiedad, valor] : propias) {
            FilaConfigForm f{ventana, ventana, QString::fromLatin1(propiedad), QString(), QString::number(valor)};
            if (pasa(f))
                filas.push_back(std::move(f));
        }
    }
    return filas;
}

bool GrabarConfigForm(QWidget* formulario, const QString& sufijo, const QString& nombre, bool grabaListas) {
    if (!formulario)
        return false;
    const QString clave = formulario->objectName() + sufijo;
    const QString usuario = usuarioConfigForm(sufijo);
    // The rows are read from the controls before the transaction begins, so it is not held open
    // while the window is being examined.
    const std::vector<FilaConfigForm> filas = filasConfigForm(formulario, sufijo, nombre, grabaListas);

    db::DB_Dll& base = db::gBaseDatos();
    if (!base.AsegurarConexion())
        return false;
    try {
        base.gCnn.BeginTrans();
    } catch (const core::VbError&) {
        return false;
    }
    // The old rows go only together with the new ones coming in.
    QString sql = sqlBorraConfigForm(clave, usuario, nombre);
    bool bien = base.EjecutaConsultaSQL(sql);
    // The first failed statement clears bien, which ends the loop and leads to the rollback below.
    // With no rows to save, the delete alone is committed.
    for (size_t i = 0; bien && i < filas.size(); ++i) {
        sql = sqlInsertaConfigForm(clave, usuario, filas[i]);
        bien = base.EjecutaConsultaSQL(sql);
    }
    try {
        if (bien) {
            base.gCnn.CommitTrans();
            return true;
        }
        // Reached only after a failed statement. The result is false whether or not the rollback
        // works, since true is returned only past a completed commit.
        base.gCnn.RollbackTrans();
    } catch (const core::VbError&) {
        // A refused commit is rolled back by the connection.
    }
    return false;
}

void CargarConfigForm(QWidget* formulario, const QString& sufijo, const QString& nombre) {
    if (!formulario)
        return;
    PreparaCargaEstado(formulario, sufijo);
    Lector lector(formulario->objectName() + sufijo, usuarioConfigForm(sufijo));
    for (QWidget* w : ctl::controls(formulario)) {
        const TipoControl tipo = tipoControlDe(w);
        if (tipo == TipoControl::Ninguno || tipo == TipoControl::ListBox)
            continue;
        if (!nombre.isEmpty() && !igual(nombre, ctl::controlName(w)))
            continue;
        try {
            restauraControl(w, tipo, lector);
        } catch (const core::VbError&) {
            // The rest of this control stays as it was; the others go on.
        }
    }
    // Only the plain form has rows for its position and size. They are restored after the controls
    // and whatever nombre says.
    if (!sufijo.isEmpty())
        return;
    try {
        restauraVentana(formulario, lector);
    } catch (const core::VbError&) {
        // What was set stays; the restore ends here.
    }
}

} // namespace app
