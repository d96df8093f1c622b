/*
 * Runs a SELECT and writes its records to an .xlsx workbook cell by cell, choosing each cell's
 * kind and format from the field type and the value. ExportarExcelPorRS takes the column layout
 * from the recordset, writes titles, records and sums, closes the workbook into a partial file and
 * then installs it under its final name. Formatos supplies the formats and lives only as long as
 * the workbook. The viewer, shared by the whole program, is called when a preview is asked for or
 * no file name is given. Cancelling still saves the rows written so far.
 */
#include "grid/exportar.h"

#include "app/archivos.h"
#include "app/display.h"
#include "app/fechas.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "grid/campos.h"
#include "platform/companion/motorreportes.h"
#include "platform/ui/uiport.h"
#include "platform/vb/filewriter.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QUrl>

#include <xlsxwriter.h>

#include <map>
#include <optional>
#include <vector>

namespace grid {

namespace {

// A function-local static, made on the first call; returning a reference lets setVisorLibro
// replace it in place.
VisorLibro& visorInstalado() {
    static VisorLibro v = [](const QString& archivo) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(archivo));
    };
    return v;
}

const QString kTitulo = QStringLiteral("Exportar a Excel");

constexpr long adInteger = 3;   // adNumeric and adCurrency come with the grid's field kinds

// Palette colours of the sheet (the spreadsheet's colour indexes 5 and 15).
constexpr lxw_color_t kAzul = 0x0000FF;
constexpr lxw_color_t kGris = 0xC0C0C0;

// The formats of one workbook, made once per combination.
class Formatos {
public:
    // The workbook owns the formats made here and frees them in workbook_close, so none of them
    // may be used after that call.
    explicit Formatos(lxw_workbook* wb) : wb_(wb) {}
    // num: number format ("" none); gris: filled grey.
    lxw_format* celda(const QString& num, bool gris) {
        // The bar keeps the fill mark apart from the number format: "#,##0.00" gives "#,##0.00|g"
        // when grey and "#,##0.00|" when not. Formats are reused because workbook_add_format adds
        // another one to the workbook on each call, and this runs once per cell.
        const QString clave = num + (gris ? QStringLiteral("|g") : QStringLiteral("|"));
        auto it = celdas_.find(clave);
        if (it != celdas_.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb_);
        format_set_font_size(f, 11);
        if (!num.isEmpty())
            format_set_num_format(f, num.toUtf8().constData());
        if (gris)
            format_set_bg_color(f, kGris);
        celdas_[clave] = f;
        return f;
    }
    lxw_format* titulo() {
        if (!titulo_) {
            titulo_ = workbook_add_format(wb_);
            format_set_font_color(titulo_, 0xFF0000);   // red
            format_set_bold(titulo_);
            format_set_font_size(titulo_, 11);
        }
        return titulo_;
    }
    lxw_format* encabezado() {
        if (!encabezado_) {
            encabezado_ = workbook_add_format(wb_);
            format_set_border(encabezado_, LXW_BORDER_THIN);
            format_set_bg_color(encabezado_, kAzul);
            format_set_font_color(encabezado_, 0xFFFFFF);
            format_set_bold(encabezado_);
            format_set_font_size(encabezado_, 11);
        }
        return encabezado_;
    }
    lxw_format* total() {
        if (!total_) {
            total_ = workbook_add_format(wb_);
            format_set_bold(total_);
            format_set_font_size(total_, 11);
        }
        return total_;
    }

private:
    lxw_workbook* wb_;
    std::map<QString, lxw_format*> celdas_;
    lxw_format* titulo_ = nullptr;
    lxw_format* encabezado_ = nullptr;
    lxw_format* total_ = nullptr;
};

// With soloHora the year, month and day stay zero, which the library takes as a time without a
// date: 12:00:00 is stored as 0.5. Milliseconds are dropped.
lxw_datetime fechaExcel(const QDateTime& dt, bool soloHora) {
    lxw_datetime d{};
    if (!soloHora) {
        d.year = dt.date().year();
        d.month = dt.date().month();
        d.day = dt.date().day();
    }
    d.hour = dt.time().hour();
    d.min = dt.time().minute();
    d.sec = dt.time().second();
    return d;
}

// The array is a temporary that lives to the end of the full expression, so utf8(x).constData()
// may go straight into a library call, but the pointer must not be kept.
QByteArray utf8(const QString& t) {
    return t.toUtf8();
}

// A new workbook's path beside the reports in the data folder, named by the
// moment it is made (and a number when two are made in one millisecond).
QString libroNuevo() {
    return QDir::toNativeSeparators(vexalon2::MotorReportes::rutaLibre(
        QStringLiteral("Exportacion-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"))),
        QStringLiteral("xlsx")));
}

struct Columna {
    QString titulo;
    long ancho = 500;
    long tipo = 0;
};

} // namespace

// An empty function brings the desktop viewer back, so the installed one can always be called.
void setVisorLibro(VisorLibro visor) {
    visorInstalado() = visor ? std::move(visor) : VisorLibro([](const QString& archivo) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(archivo));
    });
}

// Base 26 with digits 1 to 26 and no zero, hence the n - 1 before both the remainder and the
// division. For index 27, n is 28: 27 % 26 = 1 gives B, n becomes 27 / 26 = 1, then 0 % 26 puts A
// in front: "AB".
QString LetraColumnaExcel(int indice) {
    if (indice < 0)
        return {};
    QString r;
    int n = indice + 1;
    while (n > 0) {
        const int resto = (n - 1) % 26;
        r.prepend(QChar('A' + resto));
        n = (n - 1) / 26;
    }
    return r;
}

ResultadoExportacion ExportadorExcel::ExportarExcelPorRS(QString& sql, bool preview, const QString& elTitulo,
                                                         const QString& elTitulo1, const QString& elNombre,
                                                         QLabel* picMsg, int /*cantHojas*/,
                                                         const QString& camposTotaliza) {
    ResultadoExportacion res;
    auto falla = [&](const QString& texto) {
        res.estado = ResultadoExportacion::Fallo;
        res.error = texto;
        ui::msgBox(texto, ui::Buttons::OK, ui::Icon::Exclamation, kTitulo);
        return res;
    };

    db::DB_Dll& d = db::gBaseDatos();
    ado::Recordset rs;
    d.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
    if (rs.State() != ado::adStateOpen)
        return falla(QStringLiteral("No se pudieron leer los datos a exportar. La planilla no se generó."));
    // Both ends at once means no records. The workbook has not been created yet, so the export
    // ends without a file or a message.
    if (rs.Bof() && rs.Eof()) {
        d.CierraRecordset(rs);
        res.estado = ResultadoExportacion::SinFilas;
        return res;
    }

    // The columns: every field but the one named "ID".
    std::vector<Columna> columnas;
    // Lets the record loop run by field index and still find the sheet column: fields Codigo, ID,
    // Precio give 0, -1, 1, while columnas holds two entries.
    std::vector<int> columnaDeCampo;   // exported column (from 0) of each field, -1 for ID
    const long nCampos = rs.Fields().Count();
    for (long i = 0; i < nCampos; ++i) {
        const ado::Field f = rs.Fields(i);
        if (f.Name().compare(QStringLiteral("ID"), sinMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0) {
            columnaDeCampo.push_back(-1);
            continue;
        }
        columnaDeCampo.push_back(int(columnas.size()));
        columnas.push_back({f.Name(), std::max<long>(f.DefinedSize(), 500), f.Type()});
    }
    const int n = int(columnas.size());

    // Where the workbook goes: the user's file, or, for a preview (or when
    // there is no name), a new file beside the reports in the data folder,
    // where the user finds it again. Either is written under a partial name
    // and renamed when complete.
    const bool guarda = !preview && !elNombre.isEmpty();
    const QString destino = guarda ? elNombre : libroNuevo();
    // For a file the user named, the partial name is the same on each run, so a leftover from an
    // interrupted export is found and cleared before writing.
    const QString escrito = destino + QStringLiteral(".parcial.xlsx");
    QFile::remove(escrito);
    const QByteArray ruta = QFile::encodeName(escrito);
    lxw_workbook* wb = workbook_new(ruta.constData());
    if (!wb)
        return falla(QStringLiteral("No se pudo crear el libro ") + escrito + QStringLiteral("."));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    workbook_add_worksheet(wb, nullptr);   // the workbook has two sheets
    Formatos fmt(wb);

    // Title rows and column titles (rows counted from 0 here).
    int r = 0;
    // Each title row is optional and pushes the headings down by one: r is 2 with both texts and 0
    // with neither. std::max keeps the date in column 0 when ID is the only field and n is 0.
    if (!elTitulo.isEmpty()) {
        worksheet_write_string(ws, lxw_row_t(r), 1, utf8(elTitulo).constData(), fmt.titulo());
        const QDate dia = fechaDelEquipo ? QDate::currentDate() : app::FechaServidor().date();
        const QString fecha = dia.toString(QStringLiteral("dd/MM"));
        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(std::max(n - 1, 0)), utf8(fecha).constData(), fmt.titulo());
        ++r;
    }
    if (!elTitulo1.isEmpty()) {
        worksheet_write_string(ws, lxw_row_t(r), 0, utf8(elTitulo1).constData(), fmt.titulo());
        ++r;
    }
    for (int i = 0; i < n; ++i) {
        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(i), utf8(columnas[size_t(i)].titulo).constData(),
                               fmt.encabezado());
        // The width is in characters: the minimum of 500 gives about 5.6, and a field size of 1800
        // gives 20.
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), double(columnas[size_t(i)].ancho) / 90.0, nullptr);
    }
    const int filaTitulos = r;   // 0-based row of the column titles

    app::Dll_Display& cartel = app::gCartel();
    // Serves the progress texts only; the loop ends on Eof, so this count does not decide how many
    // rows are written.
    const long total = rs.RecordCount();
    if (!picMsg) {
        ui::port().processEvents();
        cartel.CartelInicio(QStringLiteral("Exportando a Excel"), true);
        ui::port().processEvents();
    } else {
        picMsg->show();
    }
    // Returns true only when the progress display reports a cancel; with a label, stopping is left
    // to the cancelado callback. porcentaje is updated only on the label path: record 25 of 200
    // gives 12.5, and a total of zero or less gives 0 instead of being divided by.
    auto progreso = [&](long fila) {
        if (!picMsg) {
            bool cancelado = false;
            cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Exportando a Excel")),
                                 vb::Value(QStringLiteral("Espere Por Favor")),
                                 vb::Value(QStringLiteral("%1 de %2").arg(fila).arg(total)));
            return cancelado;
        }
        const long pos = rs.AbsolutePosition();
        porcentaje = total > 0 ? double(pos) * 100.0 / double(total) : 0.0;
        app::ProgresoEnPicture(picMsg, porcentaje, 255,
                               elTitulo + QStringLiteral(" Leidos: ") + QString::number(pos) + QStringLiteral(" DE ") +
                                   QString::number(total) + QStringLiteral(" Avance: "));
        return false;
    };

    vexalon2::Utiles u;
    // Running totals per exported column, stored later as the results of the sum formulas, so a
    // program that does not recalculate still has a figure to show.
    std::vector<double> sumas(size_t(n), 0.0);
    bool cancelado = false;
    long fila = filaTitulos;   // the sheet row above the one being written (0-based: the row written)
    while (!rs.Eof() && !cancelado) {
        ui::port().processEvents();
        for (long i = 0; i < nCampos && !cancelado; ++i) {
            ui::port().processEvents();
            // this-> is needed because the local flag hides the callback of the same name. The
            // test stands before the ID field is skipped, so a cancel is also noticed there.
            if (progreso(fila - filaTitulos) || (this->cancelado && this->cancelado())) {
                cancelado = true;
                break;
            }
            const int c = columnaDeCampo[size_t(i)];
            if (c < 0)
                continue;
            const lxw_row_t fx = lxw_row_t(fila + 1);
            const bool gris = (fila + 2) % 2 == 1;   // odd sheet rows (counted from 1) are filled
            const ado::Field campo = rs.Fields(i);
            const vb::Value v = campo.Value();
            const long tipo = campo.Type();
            const QString texto = v.isNull() ? QString() : v.text();
            // A null starts as a number so that it takes the number branch and becomes a blank
            // cell with its field type's format. Other values count as numbers when the conversion
            // gives something other than zero; one that throws sends the value on to the date and
            // text tests.
            bool esNumero = v.isNull();
            if (!esNumero) {
                try {
                    esNumero = u.TextoANumero(texto).raw() != 0;
                } catch (const core::VbError&) {
                    esNumero = false;
                }
            }
            // Tried only after the number test, from the typed value first and then from the text.
            // Booleans are kept out, so their text is not read as a date.
            std::optional<QDateTime> fecha;
            if (!esNumero && !v.isBoolean()) {
                if (v.isDate())
                    fecha = v.toDate().toDateTime();
                else if (auto f = db::readDateText(texto.trimmed()))
                    fecha = f->toDateTime();
            }
            // In fields that are not integer, numeric or currency the value stays a string under
            // "@", so a code such as 00123 keeps its leading zeros. Nulls are written with a
            // format too, because it carries the grey fill.
            if (esNumero) {
                if (tipo == adInteger) {
                    if (v.isNull())
                        worksheet_write_blank(ws, fx, lxw_col_t(c), fmt.celda(QString(), gris));
                    else
                        worksheet_write_number(ws, fx, lxw_col_t(c), u.TextoANumero(texto).toDouble(),
                                               fmt.celda(QString(), gris));
                } else if (tipo == adNumeric || tipo == adCurrency) {
                    if (v.isNull())
                        worksheet_write_blank(ws, fx, lxw_col_t(c), fmt.celda(QStringLiteral("#,##0.00"), gris));
                    else
                        worksheet_write_number(ws, fx, lxw_col_t(c), u.TextoANumero(texto).toDouble(),
                                               fmt.celda(QStringLiteral("#,##0.00"), gris));
                } else if (v.isNull()) {
                    worksheet_write_blank(ws, fx, lxw_col_t(c), fmt.celda(QStringLiteral("@"), gris));
                } else {
                    worksheet_write_string(ws, fx, lxw_col_t(c), utf8(texto).constData(),
                                           fmt.celda(QStringLiteral("@"), gris));
                }
                if (!v.isNull())
                    sumas[size_t(c)] += u.TextoANumero(texto).toDouble();
            } else if (fecha) {
                // A colon in the text makes it a time: "14:30:00" is written in hh:mm:ss without a
                // date part. FhUltimoCosto is the exception and is shown as a date.
                const bool hora =
                    campo.Name().compare(QStringLiteral("FhUltimoCosto"),
                                         sinMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0 &&
                    texto.contains(QLatin1Char(':'));
                lxw_datetime dt = fechaExcel(*fecha, hora);
                worksheet_write_datetime(ws, fx, lxw_col_t(c), &dt,
                                         fmt.celda(hora ? QStringLiteral("hh:mm:ss") : QStringLiteral("dd/mm/yyyy"), gris));
            } else if (texto.trimmed().isEmpty()) {
                worksheet_write_blank(ws, fx, lxw_col_t(c), fmt.celda(QString(), gris));
            } else {
                worksheet_write_string(ws, fx, lxw_col_t(c), utf8(texto.trimmed()).constData(),
                                       fmt.celda(QString(), gris));
            }
            ui::port().processEvents();
            if (progreso(fila - filaTitulos)) {
                cancelado = true;
                break;
            }
        }
        if (cancelado)
            break;
        // Reached only when the row got through its last field, so a row cut off by a cancel is
        // not counted in filas.
        ++fila;
        ++res.filas;
        rs.MoveNext();
    }

    // Sums under exactly the data rows written.
    if (!cancelado && res.filas > 0 && !camposTotaliza.isEmpty()) {
        // With filaTitulos 2 and 10 rows, primera is 4 and ultima 13, so column 1 gets
        // =SUM(B4:B13). Used as a 0-based row, 13 is sheet row 14, right under the data.
        const long primera = filaTitulos + 2;              // first data row, counted from 1
        const long ultima = filaTitulos + 1 + res.filas;   // last data row, counted from 1
        // Names are compared untrimmed, so a blank after a comma keeps that name from matching; a
        // name without a column is passed over.
        for (const QString& nombre : camposTotaliza.split(QLatin1Char(','))) {
            for (int c = 0; c < n; ++c) {
                if (columnas[size_t(c)].titulo.compare(nombre, sinMayusculas ? Qt::CaseInsensitive
                                                                             : Qt::CaseSensitive) != 0)
                    continue;
                const QString l = LetraColumnaExcel(c);
                const QString formula = QStringLiteral("=SUM(%1%2:%1%3)").arg(l).arg(primera).arg(ultima);
                worksheet_write_formula_num(ws, lxw_row_t(ultima), lxw_col_t(c), utf8(formula).constData(),
                                            fmt.total(), sumas[size_t(c)]);
            }
        }
    }
    if (!picMsg)
        cartel.CartelCerrar();
    d.CierraRecordset(rs);

    // Writes the file and frees the workbook with its sheets and formats, even on an error, so ws
    // and fmt are finished from here on.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(escrito);
        return falla(QStringLiteral("No se pudo guardar el libro ") + destino + QStringLiteral(": ") +
                     QString::fromUtf8(lxw_strerror(e)));
    }
    // The user's file is replaced only by a complete workbook, on the disk, in one step.
    if (const vb::FileWriteResult puesto = vb::installFile(escrito, destino); !puesto) {
        QFile::remove(escrito);
        return falla(QStringLiteral("No se pudo guardar el libro ") + destino + QStringLiteral(": ") + puesto.reason() +
                     QStringLiteral("."));
    }
    // Set once the file is in place and before the viewer runs, so a viewer that fails returns
    // Fallo together with the path of the saved workbook.
    res.archivo = destino;
    if (!guarda) {
        if (!visorInstalado()(destino))
            return falla(QStringLiteral("El libro se generó en ") + destino +
                         QStringLiteral(" pero no se pudo abrir con la planilla de cálculo."));
        // The user named no file: he is told where this one is kept.
        ui::msgBox(QStringLiteral("El libro se guardó en ") + destino + QStringLiteral("."), ui::Buttons::OK,
                   ui::Icon::Information, kTitulo);
    }
    res.estado = cancelado ? ResultadoExportacion::Cancelado : ResultadoExportacion::Hecho;
    return res;
}

} // namespace grid
