/*
 * Lays a report out as text boxes and lines in millimetres, then paints those pages on a PDF or a
 * printer. componeReporte copies what the definition says about the rows into a shared source;
 * Compositor reads it, settles the column widths and moves a cursor down the page, opening a new
 * page when the next lines do not fit. The finished report keeps its source, so recomponeReporte
 * can lay it out for other paper without asking the definition again. pintaReporte scales the
 * millimetres to device dots, and escribePdf keeps the file only if painting and writing both
 * succeed.
 */
#include "platform/companion/reportepdf.h"

#include "platform/companion/utiles.h"
#include "platform/companion/ventanas.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"
#include "platform/vb/filewriter.h"
#include "platform/vb/locale.h"
#include "platform/vb/value.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace vexalon2 {

namespace {

// Page geometry, millimetres.
constexpr double Margen = 12.0;
constexpr double AnchoA4 = 210.0, AltoA4 = 297.0;
constexpr double Relleno = 1.0;   // inside each cell
// Measuring is done at the PDF's resolution; what is measured must print
// whole, so a little room is added for the rounding of glyph positions.
constexpr double ResolucionMedida = 300.0;
constexpr double HolguraMedida = 0.6;   // millimetres

// Declared ahead because anchoTexto must measure with the same font pintaReporte paints with; a
// different one would make texts that were measured to fit print cut.
QFont fuente(TextoPagina::Estilo estilo);

// The printed width of a text in millimetres. Without a GUI application
// (no fonts to measure with) a wide average letter stands in.
double anchoTexto(const QString& texto, TextoPagina::Estilo estilo) {
    if (texto.isEmpty())
        return 0;
    const QFont f = fuente(estilo);
    // Ten characters at 8.5 points count as 10 * 8.5 * 0.70 * 25.4 / 72, about 21 mm.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return texto.size() * f.pointSizeF() * 0.70 * 25.4 / 72.0;
    // One pixel is enough, as the image just gives the font metrics a resolution: 300 dots per
    // inch become 11811 per metre. It is built once, after the check above has found a GUI
    // application.
    static QImage medida = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int puntosPorMetro = qRound(ResolucionMedida / 0.0254);
        i.setDotsPerMeterX(puntosPorMetro);
        i.setDotsPerMeterY(puntosPorMetro);
        return i;
    }();
    return QFontMetricsF(f, &medida).horizontalAdvance(texto) * 25.4 / ResolucionMedida;
}

// Good for one layout: compone moves the result out and leaves the column positions filled, so
// another layout needs another object.
class Compositor {
public:
    // Lays `fuente` out on pages whose printable area is `area` (mm).
    Compositor(std::shared_ptr<const FuenteReporte> fuente, QSizeF area)
        : fuente_(std::move(fuente)), f_(*fuente_), datos_(f_.datos), columnas_(f_.columnas) {
        r_.titulo = f_.titulo;
        // Taken from the paper at hand and not from the definition, so a report laid out again on
        // turned paper changes its orientation too.
        r_.apaisado = area.width() > area.height();
        r_.area = area;
        r_.fuente = fuente_;
        altoFila_ = f_.altoFila;
    }

    ReporteCompuesto compone() {
        // The widths must be settled before the first page opens, because nuevaPagina prints the
        // column titles at those positions.
        const std::vector<int> fuentes = indicesDeColumnas();
        ubicaColumnas(fuentes);
        nuevaPagina();
        subtotal_.assign(columnas_.size(), vb::Currency());
        total_.assign(columnas_.size(), vb::Currency());
        bool hayGrupo = false;
        QString grupoActual;
        for (size_t i = 0; i < datos_.filas.size(); ++i) {
            const QVariantList& fila = datos_.filas[i];
            const QString& clave = f_.claves[i];
            // Compares with the previous group and not with those before it, so keys A, B, A print
            // three headings and the rows should arrive sorted by group. A row with an empty key
            // opens no group: it prints under the current one and counts in its subtotal, or just
            // in the grand total when no group has started.
            if (!clave.isEmpty() && (!hayGrupo || clave != grupoActual)) {
                if (hayGrupo)
                    filaTotal(f_.grupos.value(grupoActual).second, subtotal_);
                subtotal_.assign(columnas_.size(), vb::Currency());
                // Asks for the heading and one row together, so a heading is not left alone at the
                // foot of a page.
                espacioPara(2);
                texto(QRectF(0, y_, r_.area.width(), altoFila_), f_.grupos.value(clave).first, TextoPagina::Negrita);
                y_ += altoFila_;
                grupoActual = clave;
                hayGrupo = true;
            }
            espacioPara(1);
            for (size_t c = 0; c < columnas_.size(); ++c) {
                if (columnas_[c].casilla) {
                    casilla(c);
                    continue;
                }
                // A row shorter than the query's column list gives a null value here instead of a
                // read past its end.
                const QVariant valor = fuentes[c] < fila.size() ? fila[fuentes[c]] : QVariant();
                bool numero = false;
                const QString t = textoCelda(valor, columnas_[c], numero);
                texto(celda(c), t, TextoPagina::Normal, alineacion(columnas_[c], numero));
                // Uses the rounded amount that importeImpreso gives, the same one anchosNecesarios
                // added up to measure the totals.
                if (columnas_[c].totaliza) {
                    const vb::Currency v = importeImpreso(valor, columnas_[c]);
                    subtotal_[c] += v;
                    total_[c] += v;
                }
            }
            y_ += altoFila_;
        }
        if (datos_.filas.empty()) {
            texto(QRectF(0, y_, r_.area.width(), altoFila_), QStringLiteral("No hay datos para mostrar."),
                  TextoPagina::Normal);
            y_ += altoFila_;
        } else {
            // The loop closes a group when the next one starts, so the last group still waits for
            // its subtotal here. A report without groups gets the grand total alone.
            if (hayGrupo)
                filaTotal(f_.grupos.value(grupoActual).second, subtotal_);
            filaTotal(QStringLiteral("Total general"), total_);
        }
        // Comes last because "Página 1 de 3" needs the final number of pages.
        pies();
        return std::move(r_);
    }

private:
    // The reference holds until the next nuevaPagina, which may move the pages in memory as the
    // vector grows.
    PaginaReporte& pagina() { return r_.paginas.back(); }

    void texto(const QRectF& caja, const QString& t, TextoPagina::Estilo estilo,
               Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter) {
        pagina().textos.push_back(TextoPagina{caja, t, estilo, al});
    }

    // A box as tall as the line, a little inside the cell.
    void casilla(size_t c) {
        // Takes 0.6 mm off the top and the bottom: a 5 mm row gets a box 3.8 mm tall, and the
        // boxes of successive rows do not touch.
        const QRectF r = celda(c).adjusted(0, 0.6, 0, -0.6);
        auto& l = pagina().lineas;
        l.push_back(QLineF(r.topLeft(), r.topRight()));
        l.push_back(QLineF(r.topRight(), r.bottomRight()));
        l.push_back(QLineF(r.bottomRight(), r.bottomLeft()));
        l.push_back(QLineF(r.bottomLeft(), r.topLeft()));
    }

    // The room each column's texts need: its title, every value and its
    // totals, as they will print.
    std::vector<double> anchosNecesarios(const std::vector<int>& fuentes) const {
        // Replays the additions of compone without printing, because a sum can be wider than any
        // of its values: two lines of 600,00 total 1200,00.
        const size_t n = columnas_.size();
        std::vector<double> necesario(n, 0.0);
        std::vector<vb::Currency> subtotal(n, vb::Currency()), total(n, vb::Currency());
        for (size_t c = 0; c < n; ++c)
            necesario[c] = anchoTexto(columnas_[c].titulo, TextoPagina::Negrita);
        // Every subtotal and the grand total print in bold in their column.
        auto midaSumas = [&](const std::vector<vb::Currency>& sumas) {
            for (size_t c = 0; c < n; ++c)
                if (columnas_[c].totaliza)
                    necesario[c] = std::max(necesario[c], anchoTexto(formatoImporte(sumas[c], columnas_[c].decimales),
                                                                     TextoPagina::Negrita));
        };
        QString grupo;
        bool hayGrupo = false;
        for (size_t i = 0; i < datos_.filas.size(); ++i) {
            const QVariantList& fila = datos_.filas[i];
            const QString& clave = f_.claves[i];
            // The same group rule as in compone. Change both together, or the subtotals measured
            // here will not be the ones printed.
            if (!clave.isEmpty() && (!hayGrupo || clave != grupo)) {
                if (hayGrupo)
                    midaSumas(subtotal);
                subtotal.assign(n, vb::Currency());
                grupo = clave;
                hayGrupo = true;
            }
            for (size_t c = 0; c < n; ++c) {
                if (columnas_[c].casilla)
                    continue;
                const QVariant valor = fuentes[c] < fila.size() ? fila[fuentes[c]] : QVariant();
                bool numero = false;
                necesario[c] = std::max(necesario[c], anchoTexto(textoCelda(valor, columnas_[c], numero),
                                                                 TextoPagina::Normal));
                if (columnas_[c].totaliza) {
                    subtotal[c] += importeImpreso(valor, columnas_[c]);
                    total[c] += importeImpreso(valor, columnas_[c]);
                }
            }
        }
        if (hayGrupo)
            midaSumas(subtotal);
        midaSumas(total);
        // Adds back the padding that celda takes off, plus the rounding room: 2.6 mm a column. So
        // even an empty column needs more than zero, which ubicaColumnas relies on.
        for (size_t c = 0; c < n; ++c)
            necesario[c] += 2 * Relleno + HolguraMedida;
        return necesario;
    }

    // Column widths: the report's shares of the page, but never less than
    // what a column's texts need. The room a column takes beyond its share
    // comes from the others, in proportion to their shares and down to what
    // they need. When the page cannot hold every column whole, the text
    // columns give way (they print cut) and the numbers stay whole.
    void ubicaColumnas(const std::vector<int>& fuentes) {
        const size_t n = columnas_.size();
        const double total = r_.area.width();
        const std::vector<double> necesario = anchosNecesarios(fuentes);
        std::vector<double> parte(n);
        for (size_t c = 0; c < n; ++c)
            parte[c] = columnas_[c].ancho > 0 ? columnas_[c].ancho : 0;
        std::vector<bool> fija(n, false);
        std::vector<double> w(n, 0.0);
        double sumaNecesaria = 0;
        for (double v : necesario)
            sumaNecesaria += v;
        if (sumaNecesaria <= total) {
            // Each pass shares the free width out and fixes the columns that fall below their
            // need; fixing one shrinks the others, hence another pass. With 100 mm, shares 50, 30,
            // 20 and needs 20, 20, 40, the first pass gives 50, 30, 20 and fixes the third at 40.
            // The second splits the remaining 60 as 37.5 and 22.5, and nothing more falls short. A
            // fixed column is never freed, so the loop ends.
            for (bool cambio = true; cambio;) {
                cambio = false;
                double libre = total, partes = 0;
                for (size_t c = 0; c < n; ++c) {
                    if (fija[c])
                        libre -= necesario[c];
                    else
                        partes += parte[c];
                }
                for (size_t c = 0; c < n; ++c) {
                    if (fija[c]) {
                        w[c] = necesario[c];
                        continue;
                    }
                    // A column without a share gets 0 here, which is below its need, so it is
                    // fixed at that need and still shows.
                    w[c] = partes > 0 ? libre * parte[c] / partes : 0;
                    if (w[c] < necesario[c]) {
                        fija[c] = true;
                        cambio = true;
                    }
                }
            }
        } else {
            // Numbers and box columns keep what they need; the text columns
            // share the rest by their shares.
            double libre = total, partes = 0;
            for (size_t c = 0; c < n; ++c) {
                // Text means no decimals set, no total and no box. These columns can lose their
                // end to an ellipsis and still be read, while a cut number would mislead.
                const bool texto = columnas_[c].decimales < 0 && !columnas_[c].totaliza && !columnas_[c].casilla;
                fija[c] = !texto;
                if (fija[c])
                    libre -= necesario[c];
                else
                    partes += parte[c] > 0 ? parte[c] : 1;
            }
            // When the fixed columns alone exceed the page, the text columns drop to zero width
            // instead of a negative one.
            libre = std::max(0.0, libre);
            // A text column without a share counts as 1, as in the sum above. If there is no text
            // column, partes is 0 but the division is not reached, since each column is fixed.
            for (size_t c = 0; c < n; ++c)
                w[c] = fija[c] ? necesario[c] : libre * (parte[c] > 0 ? parte[c] : 1) / partes;
        }
        double x = 0;
        for (size_t c = 0; c < n; ++c) {
            x_.push_back({x, w[c]});
            x += w[c];
        }
    }

    std::vector<int> indicesDeColumnas() const {
        std::vector<int> indices;
        for (const ColumnaReporte& c : columnas_) {
            int encontrado = -1;
            // Names match without regard to case, and the first of two equal names wins. A missing
            // column raises an error before a page exists, so no half-made report comes out.
            for (int i = 0; i < datos_.columnas.size(); ++i)
                if (datos_.columnas[i].compare(c.campo, Qt::CaseInsensitive) == 0) {
                    encontrado = i;
                    break;
                }
            if (encontrado < 0)
                throw core::VbError(core::err::InvalidProcedureCall,
                                    QStringLiteral("El reporte \"%1\" pide la columna \"%2\", que su consulta no devuelve.")
                                        .arg(f_.nombre, c.campo),
                                    QStringLiteral("MotorReportes"));
            indices.push_back(encontrado);
        }
        return indices;
    }

    QRectF celda(size_t c) const {
        // Follows the cursor y_, so a row's cells must be placed before y_ moves on. A column
        // narrower than its padding gets an empty box, not a negative width.
        return QRectF(x_[c].first + Relleno, y_, std::max(0.0, x_[c].second - 2 * Relleno), altoFila_);
    }

    static Qt::Alignment alineacion(const ColumnaReporte& c, bool numero) {
        // The definition chooses the horizontal side alone; the text stays centred in the height
        // of the row.
        if (c.alineacion)
            return *c.alineacion | Qt::AlignVCenter;
        return (numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }

    static QString formatoImporte(vb::Currency v, int decimales) {
        // A negative count means the column sets no decimals, and the amount prints in its own
        // form for the locale.
        if (decimales < 0)
            return v.toLocaleString(vb::locale());
        // Rounds to four places at most, the precision of a Currency; a larger count just adds
        // zeros at the end.
        return vb::locale().toString(v.round(std::min(decimales, 4)).toDouble(), 'f', decimales);
    }

    static QString textoCelda(const QVariant& valor, const ColumnaReporte& c, bool& numero) {
        const vb::Value v = vb::Value::fromVariant(valor);
        // Tells the caller to align right. It goes by the type of the value, so digits stored as
        // text stay on the left.
        numero = v.isNumber();
        if (c.decimales >= 0 && numero)
            return formatoImporte(v.toCurrency(), c.decimales);
        // Codes are stored right-aligned with leading blanks; on paper they
        // line up on the left like any text.
        return ModeloConsulta::textoCelda(valor).trimmed();
    }

    static vb::Currency importe(const QVariant& valor) {
        const vb::Value v = vb::Value::fromVariant(valor);
        if (v.isNumber())
            return v.toCurrency();
        // Text amounts go through a local Utiles, so a layout does not create or depend on the
        // program-wide one.
        return Utiles().TextoANumero(v.text());
    }

    // The amount a line adds to its totals: the one it prints. A column of
    // two decimals shows 0,005 as 0,00, and three such lines total 0,00, so
    // the printed lines always add up to the printed total.
    static vb::Currency importeImpreso(const QVariant& valor, const ColumnaReporte& c) {
        const vb::Currency v = importe(valor);
        // Text values print as they are stored, so their amount is added without rounding.
        if (c.decimales >= 0 && vb::Value::fromVariant(valor).isNumber())
            return v.round(std::min(c.decimales, 4));
        return v;
    }

    void filaTotal(const QString& rotulo, const std::vector<vb::Currency>& sumas) {
        bool alguna = false;
        for (const ColumnaReporte& c : columnas_)
            alguna = alguna || c.totaliza;
        // A report with no totalled column gets neither the rule nor the label, though compone
        // still asks for them.
        if (!alguna)
            return;
        espacioPara(1);
        pagina().lineas.push_back(QLineF(0, y_, r_.area.width(), y_));
        bool rotulado = false;
        for (size_t c = 0; c < columnas_.size(); ++c) {
            if (columnas_[c].totaliza) {
                texto(celda(c), formatoImporte(sumas[c], columnas_[c].decimales), TextoPagina::Negrita,
                      alineacion(columnas_[c], true));
            } else if (!rotulado) {
                // The label may run over the empty columns that follow.
                double ancho = 0;
                // Stops at the next totalled column so the label cannot print over its sum. With
                // two plain columns of 40 and 30 mm before it, the label gets 70 - 2 = 68 mm.
                // Later plain columns stay blank.
                for (size_t d = c; d < columnas_.size() && !columnas_[d].totaliza; ++d)
                    ancho += x_[d].second;
                texto(QRectF(x_[c].first + Relleno, y_, ancho - 2 * Relleno, altoFila_), rotulo, TextoPagina::Negrita);
                rotulado = true;
            }
        }
        y_ += altoFila_;
    }

    // Keeps the last 8 mm for the foot, whose rule pies draws 6.5 mm above the bottom edge.
    double fondo() const { return r_.area.height() - 8.0; }

    void espacioPara(int filas) {
        // The second test lets a row that is too tall stay on a fresh page; without it, such a row
        // would leave a page with nothing but titles behind it. The 0.01 absorbs rounding in the
        // sums.
        if (y_ + filas * altoFila_ > fondo() && y_ > inicioCuerpo_ + 0.01)
            nuevaPagina();
    }

    void nuevaPagina() {
        // From here pagina() is the new page, so whatever belongs on the old one must be placed
        // before this call.
        r_.paginas.emplace_back();
        const double ancho = r_.area.width();
        texto(QRectF(0, 0, ancho * 0.6, 5), f_.encabezado, TextoPagina::Chico);
        texto(QRectF(ancho * 0.6, 0, ancho * 0.4, 5),
              QStringLiteral("Emitido: ") + f_.emitido.toString(QStringLiteral("dd/MM/yyyy HH:mm")), TextoPagina::Chico,
              Qt::AlignRight | Qt::AlignVCenter);
        texto(QRectF(0, 6, ancho, 9), r_.titulo, TextoPagina::Titulo, Qt::AlignHCenter | Qt::AlignVCenter);
        double y = 15;
        const QString& sub = f_.subtitulo;
        if (!sub.trimmed().isEmpty()) {
            texto(QRectF(0, y, ancho, 6), sub, TextoPagina::Normal, Qt::AlignHCenter | Qt::AlignVCenter);
            y += 6;
        }
        y += 2;
        y_ = y;
        for (size_t c = 0; c < columnas_.size(); ++c) {
            bool numero = columnas_[c].totaliza || columnas_[c].decimales >= 0;
            texto(celda(c), columnas_[c].titulo, TextoPagina::Negrita, alineacion(columnas_[c], numero));
        }
        // Leaves 0.5 mm after the titles and draws the rule in the middle of that gap.
        y_ += altoFila_ + 0.5;
        pagina().lineas.push_back(QLineF(0, y_ - 0.25, ancho, y_ - 0.25));
        // Marks where the rows begin, for espacioPara. On upright A4 with 5 mm rows and no
        // subtitle this is 22.5 mm; the rows may reach 265, so 48 fit.
        inicioCuerpo_ = y_;
    }

    void pies() {
        const int total = static_cast<int>(r_.paginas.size());
        const double alto = r_.area.height();
        const double ancho = r_.area.width();
        for (int i = 0; i < total; ++i) {
            PaginaReporte& p = r_.paginas[static_cast<size_t>(i)];
            p.lineas.push_back(QLineF(0, alto - 6.5, ancho, alto - 6.5));
            p.textos.push_back(TextoPagina{QRectF(0, alto - 6, ancho * 0.6, 5), f_.nombre, TextoPagina::Chico,
                                           Qt::AlignLeft | Qt::AlignVCenter});
            p.textos.push_back(TextoPagina{QRectF(ancho * 0.6, alto - 6, ancho * 0.4, 5),
                                           QStringLiteral("Página %1 de %2").arg(i + 1).arg(total), TextoPagina::Chico,
                                           Qt::AlignRight | Qt::AlignVCenter});
        }
    }

    // The order matters: members are initialised as declared, and the three references below point
    // into the object this pointer keeps alive.
    std::shared_ptr<const FuenteReporte> fuente_;
    const FuenteReporte& f_;
    const ResultadoConsulta& datos_;
    const std::vector<ColumnaReporte>& columnas_;
    ReporteCompuesto r_;
    std::vector<std::pair<double, double>> x_;   // left, width
    // One sum for each column, by the same index; those of columns without totals stay at zero and
    // are not printed.
    std::vector<vb::Currency> subtotal_, total_;
    double y_ = 0;
    double inicioCuerpo_ = 0;
    double altoFila_ = 5.0;
};

QFont fuente(TextoPagina::Estilo estilo) {
    QFont f(QStringLiteral("DejaVu Sans"));
    // Without shaping Latin text gets no ligatures: "fi" stays two letters in
    // the file, so a search for "fino" or a copy of the text finds them.
    f.setStyleHint(QFont::SansSerif, QFont::PreferNoShaping);
    switch (estilo) {
    case TextoPagina::Titulo: f.setPointSizeF(14); f.setBold(true); break;
    case TextoPagina::Negrita: f.setPointSizeF(8.5); f.setBold(true); break;
    case TextoPagina::Chico: f.setPointSizeF(7); break;
    case TextoPagina::Normal: f.setPointSizeF(8.5); break;
    }
    return f;
}

} // namespace

QStringList PaginaReporte::todosLosTextos() const {
    QStringList r;
    // They come in layout order: page head, column titles, rows and totals, then the foot.
    for (const TextoPagina& t : textos)
        r << t.texto;
    return r;
}

ReporteCompuesto componeReporte(const ReportDefinition& definicion, const ContextoReporte& ctx,
                                const ResultadoConsulta& datos, const QDateTime& emitido) {
    // A full copy, rows included, so a later layout needs neither the definition nor the context.
    auto f = std::make_shared<FuenteReporte>();
    f->nombre = definicion.name();
    f->titulo = definicion.title(ctx);
    f->subtitulo = definicion.subtitle(ctx);
    f->encabezado = definicion.heading(ctx);
    f->apaisado = definicion.landscape();
    // A height of zero would keep the cursor still and print the rows on top of each other, so 5
    // mm replaces it.
    f->altoFila = definicion.rowHeight() > 0 ? definicion.rowHeight() : 5.0;
    f->columnas = definicion.columns(datos);
    f->datos = datos;
    f->emitido = emitido;
    // One key for each row, in row order; compone reads both lists with the same index.
    f->claves.reserve(datos.filas.size());
    for (const QVariantList& fila : datos.filas) {
        QString clave = definicion.groupKey(fila, datos);
        // The titles are asked for once per key, even when the group appears again further down.
        if (!clave.isEmpty() && !f->grupos.contains(clave))
            f->grupos.insert(clave, {definicion.groupTitle(clave), definicion.groupTotalTitle(clave)});
        f->claves.push_back(std::move(clave));
    }
    // With the 12 mm margins this leaves 186 x 273 mm upright and 273 x 186 mm on its side.
    const QSizeF area = f->apaisado ? QSizeF(AltoA4 - 2 * Margen, AnchoA4 - 2 * Margen)
                                    : QSizeF(AnchoA4 - 2 * Margen, AltoA4 - 2 * Margen);
    return Compositor(std::move(f), area).compone();
}

ReporteCompuesto recomponeReporte(const ReporteCompuesto& reporte, const QPageLayout& hoja) {
    const QSizeF area = hoja.paintRect(QPageLayout::Millimeter).size();
    // The 0.01 mm allowance keeps the conversion of paper sizes to millimetres from causing a
    // needless new layout.
    const bool igual = std::abs(area.width() - reporte.area.width()) < 0.01 &&
                       std::abs(area.height() - reporte.area.height()) < 0.01;
    // The same area, a report without its source or a sheet with no printable room gives back a
    // copy of the report as it was.
    if (igual || !reporte.fuente || area.isEmpty())
        return reporte;
    return Compositor(reporte.fuente, area).compone();
}

// Must agree with the area componeReporte computes and be called before painting starts; other
// paper or margins would push boxes off the sheet.
void preparaPaginas(QPagedPaintDevice& dispositivo, const ReporteCompuesto& reporte) {
    dispositivo.setPageSize(QPageSize(QPageSize::A4));
    dispositivo.setPageOrientation(reporte.apaisado ? QPageLayout::Landscape : QPageLayout::Portrait);
    dispositivo.setPageMargins(QMarginsF(Margen, Margen, Margen, Margen), QPageLayout::Millimeter);
}

void pintaReporte(const ReporteCompuesto& reporte, QPagedPaintDevice& dispositivo, const QPageRanges& paginas) {
    auto falla = [&reporte] {
        return core::VbError(75, QStringLiteral("No se pudo preparar la salida del reporte \"%1\".").arg(reporte.titulo),
                             QStringLiteral("MotorReportes"));
    };
    QPainter p;
    if (!p.begin(&dispositivo))
        throw falla();
    // At 300 dots per inch k is about 11.81, so 186 mm become some 2197 dots. Margins are not
    // added, since the device's origin is already the corner of its printable area.
    const double k = dispositivo.logicalDpiX() / 25.4;
    auto aDispositivo = [k](const QRectF& mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    QPen lapiz(Qt::black);
    lapiz.setWidthF(0.2 * k);
    bool primera = true;
    for (size_t i = 0; i < reporte.paginas.size(); ++i) {
        // Page ranges count from 1; an empty one means the whole report.
        if (!paginas.isEmpty() && !paginas.contains(static_cast<int>(i) + 1))
            continue;
        // A device that takes no further page (a printer gone, a job
        // cancelled) ends the print: what was painted is not a whole report.
        if (!primera && !dispositivo.newPage()) {
            p.end();
            throw falla();
        }
        // Follows the pages painted and not the index: when pages 3 to 4 are chosen, page 3 takes
        // the sheet the device already has open, with no blank one before it.
        primera = false;
        const PaginaReporte& pagina = reporte.paginas[i];
        p.setPen(lapiz);
        for (const QLineF& l : pagina.lineas)
            p.drawLine(QLineF(l.x1() * k, l.y1() * k, l.x2() * k, l.y2() * k));
        for (const TextoPagina& t : pagina.textos) {
            p.setFont(fuente(t.estilo));
            const QRectF caja = aDispositivo(t.caja);
            // A text that fits its box passes unchanged; one in a squeezed column ends in an
            // ellipsis instead of running into its neighbour.
            const QString visible = p.fontMetrics().elidedText(t.texto, Qt::ElideRight, static_cast<int>(caja.width()));
            p.drawText(caja, static_cast<int>(t.alineacion) | Qt::TextSingleLine, visible);
        }
    }
    // Some devices report a failure just when the job closes, so the end is checked as well as the
    // start.
    if (!p.end())
        throw falla();
}

void escribePdf(const ReporteCompuesto& reporte, const QString& ruta) {
    // The paper preparaPaginas sets.
    const QPageLayout hoja(QPageSize(QPageSize::A4), reporte.apaisado ? QPageLayout::Landscape : QPageLayout::Portrait,
                           QMarginsF(Margen, Margen, Margen, Margen), QPageLayout::Millimeter);
    escribePdf(reporte, ruta, hoja, {});
}

void escribePdf(const ReporteCompuesto& reporte, const QString& ruta, const QPageLayout& hoja,
                const QPageRanges& paginas) {
    // Through the program's file writer: a PDF cut short by a full disk is
    // never left in place, nor handed to the viewer, and the user is told.
    vb::FileWriter archivo(ruta);
    {
        // The inner block destroys the PDF writer before the commit, so nothing is left that could
        // still write to the device. If pintaReporte throws, the commit is not reached.
        QPdfWriter pdf(archivo.device());
        pdf.setPageLayout(hoja);
        // The resolution anchoTexto measures at, so glyph positions round alike and the measured
        // widths hold.
        pdf.setResolution(300);
        pdf.setTitle(reporte.titulo);
        // The program the user knows writes the file.
        pdf.setCreator(ui::appTitle());
        pintaReporte(reporte, pdf, paginas);
    }
    const vb::FileWriteResult escrito = archivo.commit();
    if (!escrito)
        throw core::VbError(escrito.vbErrorNumber(),
                            QStringLiteral("No se pudo escribir el reporte \"%1\": %2").arg(reporte.titulo, escrito.message()),
                            QStringLiteral("MotorReportes"));
}

} // namespace vexalon2
