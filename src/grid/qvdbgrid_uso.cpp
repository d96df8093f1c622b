// What the user does with the grid: paging by buttons, list and keys, the
// page size, searching on the page or over all pages, ordering, the tool
// buttons, the column chooser and the per-user columns it keeps.
#include "grid/qvdbgrid.h"

#include "db/dbdll.h"
#include "db/quoting.h"
#include "grid/columnas_usuario.h"
#include "grid/exportar.h"
#include "grid/frmcampos.h"
#include "grid/sentencias.h"
#include "platform/controls/keys.h"
#include "platform/ui/uiport.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace grid {

namespace {

const QString kAvisoUsuario = QStringLiteral("Aviso al Usuario");

} // namespace

// The grid:: qualifier is needed: inside the class the plain name finds this member, which hides
// the free function. The member only adds this grid's own equivalence list.
QString QvDbGrid::EquiCampo(const QString& campo, bool equivalencia) const {
    return grid::EquiCampo(equivalencias_, campo, equivalencia);
}

// Puts the control back to its state without data. An error from Clear is swallowed so that the
// rest of the reset still runs: the grid disabled, the cell editor emptied and hidden, the order
// state set.
void QvDbGrid::Inicializa() {
    try {
        grid_->Clear();
    } catch (const core::VbError&) {
    }
    setEnabled(false);
    txtEdit1_->clear();
    txtEdit1_->hide();
    // For ArmarOrden, an ordenSent of 3 returns the order text as it is, 0 goes back to the
    // statement's own ORDER BY, 1 orders ascending and 2 descending.
    ordenSent_ = 3;
}

// ---- Pages -------------------------------------------------------------------------

void QvDbGrid::cmdPrimero_Click() {
    // The bounds are tested in the page buttons themselves, because teclaGrilla calls them too. On
    // the first page nothing changes and nothing is read again.
    if (paginaActual_ > 1) {
        paginaActual_ = 1;
        MostrarPagina();
    }
}

void QvDbGrid::cmdAnterior_Click() {
    if (paginaActual_ > 1) {
        --paginaActual_;
        MostrarPagina();
    }
}

void QvDbGrid::cmdSiguiente_Click() {
    if (paginaActual_ < ultimaPagina_) {
        ++paginaActual_;
        MostrarPagina();
    }
}

void QvDbGrid::cmdUltimo_Click() {
    if (paginaActual_ < ultimaPagina_) {
        paginaActual_ = ultimaPagina_;
        MostrarPagina();
    }
}

// An entry that is not a number leaves pageSize_ as it was, but the pages are still loaded again.
void QvDbGrid::CboRegistros_Click(int indice) {
    bool ok = false;
    const qint32 v = cboRegistros_->itemText(indice).toInt(&ok);
    if (ok)
        pageSize_ = v;
    // Clears a cancel left by CmdCancel_Click, so that it is not carried into the load that
    // follows.
    cancelarCarga_ = false;
    CargarPaginas();
}

// Takes a page size typed by hand and brings it into 1 to 2000, with a notice when it had to be
// changed. The pages are reloaded in all three cases. "50 filas" gives 50; "abc" gives 0, so the
// notice appears and the size becomes 1.
void QvDbGrid::CboRegistros_Enter() {
    // The leading number of the text; 0 when it begins with none.
    const QString t = cboRegistros_->currentText().trimmed();
    qint64 v = 0;
    for (const QChar c : t) {
        if (!c.isDigit())
            break;
        // The cap keeps a long run of digits from overflowing. A capped value is still far above
        // 2000, so it ends in the upper limit below.
        v = std::min<qint64>(v * 10 + c.digitValue(), 1000000000);
    }
    if (v < 1) {
        ui::msgBox(QStringLiteral("El tamaño de la página en registos no puede ser menor a 1 por página."),
                   ui::Buttons::OK, ui::Icon::Information, kAvisoUsuario);
        pageSize_ = 1;
    } else if (v > 2000) {
        ui::msgBox(QStringLiteral("El tamaño de la página en registros no puede superar los 2000 por página."),
                   ui::Buttons::OK, ui::Icon::Information, kAvisoUsuario);
        pageSize_ = 2000;
    } else {
        pageSize_ = qint32(v);
    }
    cancelarCarga_ = false;
    // A failed load is swallowed here so that the focus still goes back to the grid.
    try {
        CargarPaginas();
    } catch (const core::VbError&) {
    }
    view_->setFocus();
}

// Turns pages from the keyboard. Down on the last row does not leave the page at once: with the
// counter at 0 the first press only sets it to 1, and the second resets it and asks for the next
// page. Up on row 1 does the same towards the previous page, and each of the two keys clears the
// other's counter.
void QvDbGrid::teclaGrilla(int keyCode) {
    ctl::FlexGrid& g = *grid_;
    switch (keyCode) {
    case ctl::key::PageDown:
        cmdSiguiente_Click();
        break;
    case ctl::key::PageUp:
        cmdAnterior_Click();
        break;
    case ctl::key::Down:
        contadorArriba_ = 0;
        if (g.Row() == g.Rows() - 1) {
            if (contadorAbajo_ == 1) {
                contadorAbajo_ = 0;
                cmdSiguiente_Click();
            } else {
                ++contadorAbajo_;
            }
        }
        break;
    case ctl::key::Up:
        contadorAbajo_ = 0;
        if (g.Row() == 1) {
            if (contadorArriba_ == 1) {
                contadorArriba_ = 0;
                cmdAnterior_Click();
            } else {
                ++contadorArriba_;
            }
        }
        break;
    default:
        break;
    }
    if (keyCode == ctl::key::Right || keyCode == ctl::key::Left) {
        const int paso = keyCode == ctl::key::Right ? 1 : -1;
        // Leaves columns that are practically hidden, 20 twips wide or less. The scan starts at
        // the current column, so a visible one stays current. With column 3 current and columns 3
        // and 4 at width 0, Right moves to column 5 if that is wide enough. When the scan runs off
        // the edge, the column does not change.
        for (int c = g.Col(); c >= 0 && c < g.Cols(); c += paso) {
            if (g.ColWidth(c) > 20) {
                if (c != g.Col())
                    g.setCol(c);   // raises the cell entry (highlight and event)
                break;
            }
        }
    }
}

// ---- Search ------------------------------------------------------------------------

bool QvDbGrid::esFecha(const QString& t) const {
    return db::readDateText(t).has_value();
}

// The back colour applies to the current cell, so the cell must be made current first. After a
// search that marks several cells, the last one marked is the current one.
void QvDbGrid::pintaBusqueda(int fila, int col) {
    grid_->setRow(fila);
    grid_->setCol(col);
    grid_->setCellBackColor(ctl::rgb(192, 232, 232));
}

QString QvDbGrid::tituloColumna(int col) const {
    return grid_->TextMatrix(0, col);
}

// With find_ at 1 the search paints the matching cells of the page already loaded. Otherwise it
// adds a condition to filtroBusqueda_ and reloads, so successive searches narrow one another; the
// ACTUALIZAR button clears them.
void QvDbGrid::BuscarTexto() {
    // The search marks or narrows rows: a value being typed is stored first,
    // on its own row.
    cierraEdicion();
    QString t = txtBuscar_->text().trimmed();
    if (t.compare(placeholder(), Qt::CaseInsensitive) == 0)
        t.clear();   // the placeholder is no search text
    const QString campo = cboFiltroCampo_->currentText();
    if (t.isEmpty())
        t = ui::port().input(QStringLiteral("Campo seleccionado: ") + campo + QStringLiteral("\r\n") +
                                 QStringLiteral("Ingrese el texto que desea buscar para el campo seleccionado: "),
                             QString(), QString());
    ctl::FlexGrid& g = *grid_;
    const bool todos = campo.compare(QStringLiteral("Todos"), Qt::CaseInsensitive) == 0;
    if (find_ == 1) {
        // An empty text (the input box left empty) marks nothing.
        if (!t.isEmpty()) {
            for (int c = 1; c < g.Cols(); ++c) {
                // A title may show the field with blanks ("Conteo 1" for Conteo1).
                if (!todos
                    && tituloColumna(c).remove(QLatin1Char(' ')).compare(QString(campo).remove(QLatin1Char(' ')),
                                                                         Qt::CaseInsensitive)
                           != 0)
                    continue;
                for (int r = 1; r < g.Rows(); ++r)
                    if (g.TextMatrix(r, c).contains(t, Qt::CaseInsensitive))
                        pintaBusqueda(r, c);
                if (!todos)
                    break;
            }
        }
    } else {
        if (!t.trimmed().isEmpty()) {
            QString c;
            if (todos) {
                std::vector<ColumnaBusqueda> columnas;
                // columnasFecha_ holds positions from 0 between bars, so grid column 3 is looked
                // up as "|2|". The bars keep position 1 from being found inside 12.
                for (int i = 1; i < g.Cols(); ++i)
                    columnas.push_back({tituloColumna(i), columnasFecha_.contains(
                                                              QStringLiteral("|%1|").arg(i - 1))});
                c = clausulaTodos(columnas, t, esFecha(t), equivalencias_);
            } else {
                const int posicion = cboFiltroCampo_->currentIndex() - 1;
                const bool fecha = columnasFecha_.contains(QStringLiteral("|%1|").arg(posicion));
                // A text that is no date ends the search here, before the filter is touched, and
                // the typed text stays in the box to be corrected.
                if (fecha && !esFecha(t)) {
                    ui::msgBox(QStringLiteral("Debe Ingresar un Formato de Fecha Válido."), ui::Buttons::OK,
                               ui::Icon::Information, kAvisoUsuario);
                    return;
                }
                c = clausulaCampo({campo, fecha}, t, equivalencias_);
            }
            // Nothing to test (only date columns and no date): the search
            // narrows nothing.
            if (!c.isEmpty())
                filtroBusqueda_ = sumaFiltro(filtroBusqueda_, c);
        }
        // The total held belongs to the previous filter, so it is dropped before loading. This
        // also happens when no condition was added.
        totalRegistros_ = 0;
        cancelarCarga_ = false;
        CargarPaginas();
    }
    // The placeholder is written as ordinary text, which is why the next search has to compare the
    // box's content with it.
    txtBuscar_->setText(placeholder());
}

// ---- Menus and tool buttons --------------------------------------------------------------

static void marcaEntrada(QMenu* menu, int entrada) {
    // Marks one of two menu entries and unmarks the other. entrada counts from 1 and must be 1 or
    // 2, which both callers check: with 2, a[1] gets the mark and a[0] has it replaced by two
    // blanks.
    const QList<QAction*> a = menu->actions();
    a[entrada - 1]->setText(QStringLiteral("» ") + a[entrada - 1]->text().trimmed());
    QAction* otra = a[entrada == 1 ? 1 : 0];
    otra->setText(QString(otra->text()).replace(QStringLiteral("» "), QStringLiteral("  ")));
}

void QvDbGrid::Toolbar1_MenuClick(int entrada) {
    cierraEdicion();
    // An entry that already carries the mark is the current choice. Going on would put a second
    // mark in front of its text.
    if (entrada < 1 || entrada > 2 || textoMenuBuscar(entrada).contains(QStringLiteral("»")))
        return;
    marcaEntrada(menuBuscar_, entrada);
    // BuscarTexto reads this number: 1 searches the loaded page, 2 searches all pages through the
    // filter.
    find_ = entrada;
}

void QvDbGrid::Toolbar2_MenuClick(int entrada) {
    cierraEdicion();
    if (entrada < 1 || entrada > 2 || textoMenuOrden(entrada).contains(QStringLiteral("»")))
        return;
    marcaEntrada(menuOrden_, entrada);
    // ArmarOrden starts a new order for 1 and adds the column to the existing order for 2. Nothing
    // is reloaded here; the choice counts from the next ordering on.
    order_ = entrada;
}

void QvDbGrid::Toolbar1_ButtonClick(const QString& clave) {
    // The value being typed is handed to the host before any of the tool
    // buttons runs, as a reload hands it over: the export reads the rows
    // from the database, so a value the host refused stops it.
    if (!cierraEdicion() && clave.compare(QStringLiteral("Excel"), Qt::CaseInsensitive) == 0)
        return;
    if (clave.compare(QStringLiteral("BUSCAR"), Qt::CaseInsensitive) == 0) {
        BuscarTexto();
    } else if (clave.compare(QStringLiteral("ACTUALIZAR"), Qt::CaseInsensitive) == 0) {
        // Refreshing also drops all the accumulated search conditions, so the rows they had hidden
        // come back.
        filtroBusqueda_.clear();
        totalRegistros_ = 0;
        cancelarCarga_ = false;
        CargarPaginas();
    } else if (clave.compare(QStringLiteral("AJUSTACOL"), Qt::CaseInsensitive) == 0) {
        AjustarColumnas();
        emit ColumnasAjustadas();
    } else if (clave.compare(QStringLiteral("Excel"), Qt::CaseInsensitive) == 0) {
        // One export at a time from one grid.
        if (exportando_)
            return;
        exportando_ = true;
        QString s = sqlResultado_;
        ExportadorExcel().ExportarExcelPorRS(s, true, QString(), QString(), QString(), nullptr, 0, QString());
        exportando_ = false;
    }
}

// Exports any statement with progress and a cancel button, and returns true only when the export
// was completed. It shares exportando_ with the Excel tool button, so it returns false at once
// while another export is running.
bool QvDbGrid::ExportarExcelPorRsOSCX(QString& sql, bool preview, const QString& elTitulo,
                                      const QString& elTitulo1, const QString& elNombre, int cantHojas,
                                      const QString& camposTotaliza) {
    if (exportando_)
        return false;
    exportando_ = true;
    // A cancel pressed before this export does not stop it at its first cell.
    cancelarCarga_ = false;
    cmdCancel_->show();
    pbar_->hide();
    picMsg_->show();
    ExportadorExcel e;
    e.sinMayusculas = true;
    e.fechaDelEquipo = true;
    // Polled by the exporter. Running the pending events here lets a click on the cancel button
    // reach CmdCancel_Click during the export. It also lets other clicks through, which is why
    // exportando_ has to be set beforehand.
    e.cancelado = [this] {
        ui::port().processEvents();
        return cancelarCarga_;
    };
    const ResultadoExportacion r =
        e.ExportarExcelPorRS(sql, preview, elTitulo, elTitulo1, elNombre, picMsg_, cantHojas, camposTotaliza);
    // After a cancel the panel stays visible, with the percentage reached and the title; in the
    // other cases it is hidden.
    if (r.estado == ResultadoExportacion::Cancelado)
        ProgressBar(picMsg_, e.porcentaje, 255, elTitulo + QStringLiteral(" *** CANCELADO *** "));
    else
        picMsg_->hide();
    cmdCancel_->hide();
    exportando_ = false;
    return r.estado == ResultadoExportacion::Hecho;
}

void QvDbGrid::CmdCancel_Click() {
    // Only raises the flag. A running export stops when its cancelado function next returns it.
    cancelarCarga_ = true;
}

// ---- Ordering ----------------------------------------------------------------------------

void QvDbGrid::ImgOrdenAsc_Click() {
    ordenSent_ = 1;
    pideOrden();
    CargarGrid();
}

void QvDbGrid::ImgOrdenDesc_Click() {
    ordenSent_ = 2;
    pideOrden();
    CargarGrid();
}

void QvDbGrid::ImgOrdenN_Click() {
    // 0 drops the column order and returns to the ORDER BY of the statement itself, or to none if
    // it has none.
    ordenSent_ = 0;
    pideOrden();
    CargarGrid();
}

// ---- Columns -------------------------------------------------------------------------------

void QvDbGrid::cmdColumnas_Click() {
    cierraEdicion();
    FrmCampos f(this);
    // Both separators become bars and one closes the list: "A, B,C" gives "A|B|C|". The comma with
    // a blank is replaced first, or the blank would remain in front of the next name.
    f.gCampos = QString(listaCampos_).replace(QStringLiteral(", "), QStringLiteral("|")).replace(QLatin1Char(','), QLatin1Char('|')) +
                QStringLiteral("|");
    f.gOrdinalSel = ordinalSel_;
    f.gCamposSel = listaCamposSel_;
    f.Form_Load();
    ui::port().runModal(f);
    // Cancelling returns before any of the grid's lists is touched.
    if (f.Cancelar)
        return;
    camposSel_.clear();
    listaCamposSel_.clear();
    // Choosing nothing means every column. One row of the table is then asked for, from whose
    // fields listasEleccion makes the two lists of chosen columns.
    const QString elegidos = f.gCamposSel.isEmpty() ? QStringLiteral("*") : f.gCamposSel;
    const QString q = QStringLiteral("SELECT TOP 1 ") + ExpandirAlias(equivalencias_, elegidos) + QStringLiteral(" FROM ") +
                      tablaGrid_;
    const EleccionAplicada a = listasEleccion(leeCampos(q), primaryKey_, formatDate_);
    camposSel_ = a.camposSel;
    listaCamposSel_ = a.listaCamposSel;
    ordinalSel_ = f.gOrdinalSel;
    campos_ = f.gCamposOrden;
    CargarCampos();
    // The choice is stored for the user only where the column button is not hidden.
    if (!cmdColumnas_->isHidden())
        GrabaCampos();
    // Back to the statement's own order, since the column ordered by may no longer be among those
    // chosen.
    ordenSent_ = 0;
    pideOrden();
    CargarGrid();
}

void QvDbGrid::LeerCampos() {
    // A grid without an object name of its own reads the columns stored under the common key. When
    // nothing is stored, camposSel_ keeps the value it had.
    const std::optional<QString> v =
        leeColumnasUsuario(pOnlyObjectName.isEmpty() ? QStringLiteral("@QVDBGRID") : pOnlyObjectName);
    if (v)
        camposSel_ = *v;
}

void QvDbGrid::GrabaCampos() {
    grabaColumnasUsuario(camposSel_);
}

} // namespace grid
