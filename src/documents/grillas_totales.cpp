// The totals grid of a document window (one summary row per visible tab and
// the articles grouped by rubro or article type), the current line in the
// status bar, and the colouring of rows and columns.
#include "documents/clscmncptes.h"

#include "app/fechas.h"
#include "app/totales.h"
#include "db/dbdll.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/controls/colors.h"
#include "platform/controls/flexgrid.h"
#include "platform/controls/statusbar.h"
#include "platform/core/steps.h"
#include "platform/vb/convert.h"

#include <QTabWidget>

namespace documents {

namespace {

constexpr quint32 kAmarilloClaro = ctl::rgb(255, 255, 192);
constexpr quint32 kNaranjaClaro = ctl::rgb(255, 224, 192);
constexpr quint32 kAzul = ctl::rgb(0, 0, 255);

// The same test as for the line limit: blanks in column 0 mean an unused row.
bool lineaUsadaTotales(const ctl::FlexGrid& g, int fila) { return !g.TextMatrix(fila, 0).trimmed().isEmpty(); }

// Characters 0 and 0xFF are removed wherever they stand, not just at the end. Trimming comes last
// so that blanks in front of such filler go too: "AB", a blank and a 0 give "AB".
QString sinRelleno(QString campo) {
    campo.remove(QChar(0));
    campo.remove(QChar(0xFF));
    return campo.trimmed();
}

} // namespace

// 135 minutes give "2:15" and 65 give "1:05", the minutes being padded to two digits. Hours do not
// roll over into days: 1500 minutes give "25:00".
QString textoHorasMinutos(qint64 minutos) {
    const qint64 horas = minutos / 60;
    const qint64 resto = minutos % 60;
    return QString::number(horas) + QLatin1Char(':') + QStringLiteral("%1").arg(resto, 2, 10, QLatin1Char('0'));
}

// The last row of the totals grid is the one being written. Each section fills it, and cierraFila
// colours it and adds an empty one for the next, so the sections follow in tab order and hidden
// tabs leave no gap. The row left over at the end is painted blue as a closing bar.
void ClsCmnCptes::TotalizadorControl(const ctl::FlexGrid* MSFlexGrid1, const ctl::FlexGrid* MSFlexGrid2,
                                     const ctl::FlexGrid* MSFlexGrid3, ctl::FlexGrid& MSFlexGrid4,
                                     const QTabWidget& SSTab1, bool AbiertoPorRubro, bool AbiertoPorTipo) const {
    ctl::FlexGrid& tot = MSFlexGrid4;
    // A function and not a stored number, because the last row moves each time a row is closed.
    auto ultima = [&] { return tot.Rows() - 1; };
    // Painting has to precede the new row, since ultima() then points to the new one. Starting
    // from 2 rows, row 1 is filled and painted, the grid grows to 3, and the next section writes
    // row 2.
    auto cierraFila = [&](quint32 color) {
        PintarFila(ultima(), tot, color);
        tot.setRows(tot.Rows() + 1);
    };
    // A grid is required only if its tab is visible; the steps test the tab first, so a hidden tab
    // may come with a null grid.
    auto exigeGrilla = [](const ctl::FlexGrid* g) -> const ctl::FlexGrid& {
        if (!g)
            throw core::VbError(91, QStringLiteral("Variable de tipo Object o de bloque With no establecida"));
        return *g;
    };
    core::runSteps(
        {
            [&] { tot.setRows(2); },
            [&] {
                // This return leaves just the tasks step; the steps for the other tabs still run.
                if (!SSTab1.isTabVisible(0))
                    return;
                const ctl::FlexGrid& g = exigeGrilla(MSFlexGrid1);
                int cantidad = 0;
                qint64 minutos = 0;
                for (int fila = 1; fila < g.Rows(); ++fila) {
                    if (!lineaUsadaTotales(g, fila))
                        continue;
                    // Column 2 of a task line holds hours as text, so it is summed in minutes and
                    // formatted once at the end.
                    minutos += qint64(app::HorasAMinutos(g.TextMatrix(fila, 2), QString(), QString(), true));
                    ++cantidad;
                }
                // Minutes are carried into hours: 1:30 and 0:45 make 2:15.
                tot.setTextMatrix(ultima(), 0, SSTab1.tabText(0));
                tot.setTextMatrix(ultima(), 1, QString::number(cantidad));
                tot.setTextMatrix(ultima(), 2, textoHorasMinutos(minutos));
                cierraFila(kAmarilloClaro);
            },
            [&] {
                if (!SSTab1.isTabVisible(1))
                    return;
                const ctl::FlexGrid& g = exigeGrilla(MSFlexGrid2);
                const vexalon2::Utiles& u = vexalon2::gUtiles();
                // gTotales is shared by the whole program, so groups from an earlier run have to
                // be dropped before new ones are added.
                app::gTotales.ReDim(0);
                // Grouping by rubro reads column 28 and wins when both flags are set; by type it
                // reads column 27. With neither flag the group is column 0, the article code, and
                // no table is named, so the descriptions stay empty.
                int columnaGrupo = 0;
                QString tabla, columnaClave;
                if (AbiertoPorRubro) {
                    columnaGrupo = 28;
                    tabla = QStringLiteral("V_ta_Rubros");
                    columnaClave = QStringLiteral("IdRubro");
                } else if (AbiertoPorTipo) {
                    columnaGrupo = 27;
                    tabla = QStringLiteral("V_ta_TipoArticulo");
                    columnaClave = QStringLiteral("Tipo");
                }
                int cantidad = 0;
                double total = 0;
                bool usada = false;
                for (int fila = 1; fila < g.Rows(); ++fila) {
                    if (!lineaUsadaTotales(g, fila))
                        continue;
                    usada = true;
                    const QString clave = g.TextMatrix(fila, columnaGrupo).trimmed();
                    const double q = u.TextoADoble(g.TextMatrix(fila, 8));
                    const int p = app::IndiceEnTotales(clave);
                    // A key not seen before gets a new entry at the end, with the earlier ones
                    // preserved; a known key adds to its entry. Amounts are stored as text, so
                    // each addition converts back first: "3" plus 2 is stored as "5".
                    if (p == -1) {
                        const int n = app::gTotales.UBound() + 1;
                        app::gTotales.ReDimPreserve(n);
                        app::gTotales[n] = {clave, vb::CStr(q)};
                    } else {
                        app::gTotales[p].Valor = vb::CStr(u.TextoADoble(app::gTotales[p].Valor) + q);
                    }
                    total += q;
                    ++cantidad;
                }
                tot.setTextMatrix(ultima(), 0, SSTab1.tabText(1));
                tot.setTextMatrix(ultima(), 1, QString::number(cantidad));
                tot.setTextMatrix(ultima(), 2, vb::CStr(total));
                cierraFila(kAmarilloClaro);
                // With no article lines the tab shows only its summary row, with 0 lines, and no
                // group rows.
                if (!usada)
                    return;
                for (int i = 0; i <= app::gTotales.UBound(); ++i) {
                    // The key is shown as it was stored, while the table lookup gets it without
                    // filler characters. Without a table, key "A1" is shown as "A1-".
                    const QString campo = app::gTotales[i].Campo;
                    QString descripcion;
                    if (!tabla.isEmpty())
                        descripcion = db::gBaseDatos()
                                          .DatosTabla(tabla, sinRelleno(campo), QStringLiteral("Descripcion"),
                                                      columnaClave, 8, QString(), true, false)
                                          .text();
                    tot.setTextMatrix(ultima(), 0, campo + QLatin1Char('-') + descripcion);
                    tot.setTextMatrix(ultima(), 2, app::gTotales[i].Valor);
                    cierraFila(kNaranjaClaro);
                }
            },
            [&] {
                // Other concepts have no quantity, so only the label and the number of lines are
                // written.
                if (!SSTab1.isTabVisible(2))
                    return;
                const ctl::FlexGrid& g = exigeGrilla(MSFlexGrid3);
                int cantidad = 0;
                for (int fila = 1; fila < g.Rows(); ++fila)
                    if (lineaUsadaTotales(g, fila))
                        ++cantidad;
                tot.setTextMatrix(ultima(), 0, SSTab1.tabText(2));
                tot.setTextMatrix(ultima(), 1, QString::number(cantidad));
                cierraFila(kAmarilloClaro);
            },
            [&] { PintarFila(ultima(), tot, kAzul); },
        },
        [](const core::VbError& e) {
            // Rows written before the failure stay in the grid.
            return db::gBaseDatos().TratamientoErrores(e, 18, QStringLiteral("TotalizadorControl"));
        });
}

// Shows the current row as "code - description" in panel 4. Errors pass to the caller here, unlike
// in the articles version.
void ClsCmnCptes::MuestraDetalleTareas(const ctl::FlexGrid& MSFlexGrid1, ctl::StatusPanels& StatB) const {
    const int fila = MSFlexGrid1.Row();
    MuestraDetalle(MSFlexGrid1.TextMatrix(fila, 0).trimmed() + QStringLiteral(" - ") +
                       MSFlexGrid1.TextMatrix(fila, 1).trimmed(),
                   StatB, 4);
}

void ClsCmnCptes::MuestraDetalleOtrosConceptos(const ctl::FlexGrid& MSFlexGrid3, ctl::StatusPanels& StatB) const {
    MuestraDetalle(MSFlexGrid3.TextMatrix(MSFlexGrid3.Row(), 0).trimmed(), StatB, 4);
}

void ClsCmnCptes::MuestraDetalleArticulos(const ctl::FlexGrid& MSFlexGrid2, ctl::StatusPanels& StatB,
                                          qint32 Columna) const {
    // Each statement is skipped silently when it fails.
    const int fila = MSFlexGrid2.Row();
    // The two parts are guarded separately, so a missing panel for the detail does not keep the
    // stock from being updated.
    try {
        MuestraDetalle(MSFlexGrid2.TextMatrix(fila, 0).trimmed() + QStringLiteral(" - ") +
                           MSFlexGrid2.TextMatrix(fila, 1).trimmed(),
                       StatB, Columna);
    } catch (const core::VbError&) {
    }
    try {
        // A status bar without a "Stock" panel is accepted and left alone. Column 34 is a hidden
        // column of the articles layout that carries the available stock.
        if (ctl::StatusPanel* p = StatB.find(QStringLiteral("Stock")))
            p->setText(QStringLiteral("Stock: ") +
                       vb::CStr(vexalon2::gUtiles().TextoADoble(MSFlexGrid2.TextMatrix(fila, 34))));
    } catch (const core::VbError&) {
    }
}

void ClsCmnCptes::MuestraDetalle(const QString& Detalle, ctl::StatusPanels& StatB, qint32 Columna) const {
    StatB.Item(Columna).setText(Detalle);
}

// The colour applies to the current cell, so the method walks the cursor across the row, caption
// columns and hidden ones included. The current column is put back afterwards, but the current row
// stays on Fila.
void ClsCmnCptes::PintarFila(qint32 Fila, ctl::FlexGrid& MsFlexGrid, quint32 Color) const {
    const int col = MsFlexGrid.Col();
    for (int c = 0; c < MsFlexGrid.Cols(); ++c) {
        MsFlexGrid.setCol(c);
        MsFlexGrid.setRow(Fila);
        MsFlexGrid.setCellBackColor(Color);
    }
    MsFlexGrid.setCol(col);
}

// -1 stands for an open end: FilaDesde then starts at row 0, captions included, and FilaHasta ends
// at the last row. Both ends are painted. With 1 and -1 on a grid of 5 rows, rows 1 to 4 are
// coloured. The current row is restored at the end, the current column is not.
void ClsCmnCptes::PintarColuma(qint32 Columna, ctl::FlexGrid& MsFlexGrid, qint32 FilaDesde, qint32 FilaHasta,
                               quint32 Color) const {
    // Each statement is skipped silently when it fails.
    const int fila = MsFlexGrid.Row();
    const int desde = FilaDesde == -1 ? 0 : FilaDesde;
    const int hasta = FilaHasta == -1 ? MsFlexGrid.Rows() - 1 : FilaHasta;
    for (int r = desde; r <= hasta; ++r) {
        try {
            MsFlexGrid.setCol(Columna);
        } catch (const core::VbError&) {
        }
        try {
            MsFlexGrid.setRow(r);
        } catch (const core::VbError&) {
        }
        try {
            MsFlexGrid.setCellBackColor(Color);
        } catch (const core::VbError&) {
        }
    }
    try {
        MsFlexGrid.setRow(fila);
    } catch (const core::VbError&) {
    }
}

} // namespace documents
