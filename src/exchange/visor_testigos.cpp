/*
 * Shows the saved copies of the count files imported for a sheet and lets the user read one back.
 * Showing the tab lists the sheet's folder in three columns by collector name. Loading a listed
 * file picks a line layout from its label, splits each line, looks up the article in the database
 * and fills the lower grid. The Excel button then writes whatever that grid holds as an HTML page
 * under an .xls name, headed by the title the last load left in titulo_. The free functions do the
 * reading and formatting without touching the widgets, so a new layout is added there and not in
 * the tab.
 */
#include "exchange/visor_testigos.h"

#include "app/display.h"
#include "app/settings.h"
#include "counts/planilla.h"
#include "db/dbdll.h"
#include "db/quoting.h"
#include "exchange/archivos_importados.h"
#include "exchange/diseno_personalizado.h"
#include "exchange/lectores.h"
#include "platform/ado/recordset.h"
#include "platform/companion/carpetas.h"
#include "platform/companion/entorno.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/ui/uiport.h"
#include "platform/vb/codec.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <optional>

namespace exchange {

namespace {

// The position in this array is the column number everywhere: columnaTestigo returns it,
// ListaArchivosTestigo indexes its result by it, and the list takes its headers in this order.
// Reordering the names moves files and headers together, but the collector tests in
// disposicionDeTestigo stay separate.
const std::array<QString, 3>& columnasTestigo() {
    static const std::array<QString, 3> c{QStringLiteral("Symbol"), QStringLiteral("PSion"), QStringLiteral("Unitech")};
    return c;
}

// Looks in the whole file name, and the first name found wins, so "UnitechBASICO_..." falls in
// column 2 with the other Unitech files. The -1 makes ListaArchivosTestigo leave the file out.
int columnaTestigo(const QString& nombre) {
    for (size_t i = 0; i < columnasTestigo().size(); ++i) {
        if (nombre.contains(columnasTestigo()[i], Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

// "<label>_<stamp>[_n].txt", the stamp of 14 digits or, at midnight, 8.
const QRegularExpression& patronTestigo() {
    // Group 1 is the label, group 2 the stamp and group 3 the repeat number. The label is matched
    // greedily, so it may hold underscores itself: "A_B_15032024.txt" gives the label "A_B".
    static const QRegularExpression r(QStringLiteral("^(.*)_(\\d{14}|\\d{8})(?:_(\\d+))?\\.txt$"),
                                      QRegularExpression::CaseInsensitiveOption);
    return r;
}

QString etiquetaDeTestigo(const QString& nombre) {
    const auto m = patronTestigo().match(nombre);
    if (m.hasMatch())
        return m.captured(1);
    // A name without a valid stamp still yields a label: the text before its first underscore, or
    // the name without its last extension when it has none.
    const qsizetype barra = nombre.indexOf(QLatin1Char('_'));
    return barra < 0 ? QFileInfo(nombre).completeBaseName() : nombre.left(barra);
}

enum class DisposicionTestigo { Symbol, PSion, Unitech, UnitechBasico, UnitechGeneral, Sos };

// Symbol and PSion match anywhere in the label, while the two special Unitech layouts need the
// whole label to match; any other label is read as plain Unitech. Sos is never returned here,
// because only the content tells it from the general layout, and LeeTestigo decides that later.
DisposicionTestigo disposicionDeTestigo(const QString& etiqueta) {
    if (etiqueta.contains(QLatin1String("Symbol"), Qt::CaseInsensitive))
        return DisposicionTestigo::Symbol;
    if (etiqueta.contains(QLatin1String("PSion"), Qt::CaseInsensitive))
        return DisposicionTestigo::PSion;
    if (etiqueta.compare(QLatin1String("UnitechBASICO"), Qt::CaseInsensitive) == 0)
        return DisposicionTestigo::UnitechBasico;
    if (etiqueta.compare(QLatin1String("UnitechGENERAL"), Qt::CaseInsensitive) == 0)
        return DisposicionTestigo::UnitechGeneral;
    return DisposicionTestigo::Unitech;
}

// Builds the article query for one code. buscaArticuloTestigo reads the columns by position (id,
// description, presentation, brand), so their order here must not change.
QString sentenciaTestigo(DisposicionTestigo d, const QString& codigo) {
    const QString c = db::quoteText(vexalon2::Utiles().CompletaCodigo(codigo, 25));
    QString s = QStringLiteral("SELECT IdArticulo ,V_MA_ARTICULOS.Descripcion as Descripción, "
                               "PRESENTACION,V_TA_TIPOARTICULO.DESCRIPCION AS MARCA FROM V_MA_ARTICULOS ");
    if (d != DisposicionTestigo::Unitech && d != DisposicionTestigo::UnitechBasico &&
        d != DisposicionTestigo::UnitechGeneral)
        s += QStringLiteral(" with(nolock) ");
    s += QStringLiteral("INNER JOIN V_TA_TIPOARTICULO ON V_MA_ARTICULOS.IDTIPO = V_TA_TIPOARTICULO.IDTIPO Where ");
    // An s.o.s line names the article by its internal id.
    if (d == DisposicionTestigo::Sos)
        return s + QStringLiteral("V_MA_ARTICULOS.IDARTICULO=") + c;
    s += QStringLiteral("codigobarra=") + c;
    // Every layout that gets this far except PSion also accepts a match on codigobarradun. The
    // "or" stands without parentheses because these are the only conditions; a further "and" would
    // need them.
    if (d != DisposicionTestigo::PSion)
        s += QStringLiteral(" or codigobarradun=") + c;
    return s;
}

// The s.o.s and the general imports file under one label. A file of that
// label is read as the s.o.s import read it when every line is an s.o.s
// line and some line is none of the general layout's.
bool esArchivoSos(const QStringList& lineas, const FormatoImportacion& general) {
    // Stays false for an empty file or one whose lines all fit both layouts, so in doubt the file
    // is read with the general layout.
    bool algunaNoGeneral = false;
    for (const QString& linea : lineas) {
        if (linea.trimmed().isEmpty())
            continue;
        // A single line that is not a valid s.o.s line settles the matter for the whole file.
        if (!separaSos(linea).valida())
            return false;
        if (!separaGeneral(linea, general).valida())
            algunaNoGeneral = true;
    }
    return algunaNoGeneral;
}

struct ArticuloTestigo {
    QString id, descripcion;
};

// Answers from the cache when the code was already asked for, otherwise queries and takes the
// first row. The key is the code alone, without the layout, so one cache may serve only one
// layout; LeeTestigo makes a new one for each file.
std::optional<ArticuloTestigo> buscaArticuloTestigo(db::DB_Dll& base, DisposicionTestigo d, const QString& codigo,
                                                    std::map<QString, std::optional<ArticuloTestigo>>& cache) {
    const auto it = cache.find(codigo);
    if (it != cache.end())
        return it->second;
    ado::Recordset rs;
    base.AbrirRecordset(sentenciaTestigo(d, codigo), rs);
    // A query that did not open is raised as an error, so that a database failure is not shown as
    // a nonexistent article.
    if (rs.State() != ado::adStateOpen)
        throw core::VbError(core::hresult(0x80004005), QStringLiteral("No se pudo buscar el artículo ") + codigo);
    std::optional<ArticuloTestigo> a;
    if (!rs.Eof()) {
        const vexalon2::Utiles u;
        const auto campoTexto = [&](int i) { return u.ValorCampo(rs.Fields(i).Value()).text(); };
        a = ArticuloTestigo{campoTexto(0).trimmed(), campoTexto(1) + QLatin1Char(' ') + campoTexto(2) +
                                                         QLatin1Char(' ') + campoTexto(3)};
    }
    base.CierraRecordset(rs);
    // Codes that were not found are stored too, as an empty optional, so an unknown code repeated
    // in the file costs one query.
    cache.emplace(codigo, a);
    return a;
}

// A text for the page: markup characters as entities, characters outside
// Windows-1252 as character references.
QString escapaHtmlTestigo(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        switch (c.unicode()) {
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '&': r += QStringLiteral("&amp;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&#39;"); break;
        default:
            // Pairs are tested before single characters, because each half alone would get a
            // reference of its own. The halves D83D and DE00 become the single "&#128512;", and
            // the extra increment steps over the second half.
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
                r += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, texto[i + 1]));
                ++i;
            } else if (!vb::fitsCp1252(QString(c))) {
                // The reference is the decimal code of the character: U+0416 is written as
                // "&#1046;".
                r += QStringLiteral("&#%1;").arg(c.unicode());
            } else {
                r += c;
            }
        }
    }
    return r;
}

} // namespace

// Cuts a plain Unitech line by position: 14 characters of code, one of sign, then 11 of quantity
// whose last three are decimals. The quantity "00000012500" becomes "00000012,500".
LineaConteo separaUnitechTestigo(const QString& linea) {
    LineaConteo l;
    if (linea.trimmed().isEmpty())
        return l;
    l.codigo = linea.left(14).trimmed();
    // Short codes are filled with zeros to 13, so "12345678" becomes "0000012345678"; a code of 14
    // keeps its length, which LeeTestigo uses to choose the unit. An empty code is left empty,
    // since thirteen zeros would hide that it is missing.
    if (!l.codigo.isEmpty() && l.codigo.size() < 13)
        l.codigo = l.codigo.rightJustified(13, QLatin1Char('0'));
    l.signo = linea.mid(14, 1);
    const QString campo = linea.mid(15, 11);
    l.cantidad = campo.left(8) + QLatin1Char(',') + campo.mid(8, 3);
    // A missing code is reported ahead of a bad quantity when a line has both.
    l.estado = l.codigo.isEmpty() ? LineaConteo::SinCodigo
               : esCantidad(l.cantidad) ? LineaConteo::Valida
                                        : LineaConteo::SinCantidad;
    return l;
}

QString carpetaTestigosPlanilla(const QString& carpetaDatos, const QString& planilla) {
    // Text that is not a sheet number gives an empty path, which ListaArchivosTestigo turns into
    // three empty columns.
    const auto n = numeroPlanilla(planilla);
    if (!n)
        return {};
    return QDir(carpetaDatos).filePath(QStringLiteral("TESTIGO/INVENTARIO/Planilla_") + QString::number(*n));
}

std::array<std::vector<ArchivoTestigo>, 3> ListaArchivosTestigo(const QString& carpeta) {
    std::array<std::vector<ArchivoTestigo>, 3> columnas;
    if (carpeta.isEmpty())
        return columnas;
    const QDir dir(carpeta);
    const QFileInfoList archivos =
        dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
    for (const QFileInfo& info : archivos) {
        if (!info.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            continue;
        const int c = columnaTestigo(info.fileName());
        if (c < 0)
            continue;
        // The label is kept beside the display text because LeeTestigo chooses the layout from it,
        // and the display text no longer has that form.
        columnas[size_t(c)].push_back(
            ArchivoTestigo{info.absoluteFilePath(), etiquetaDeTestigo(info.fileName()), NombreTestigoAFecha(info.fileName())});
    }
    return columnas;
}

QString NombreTestigoAFecha(const QString& archivo) {
    const auto m = patronTestigo().match(archivo);
    if (!m.hasMatch())
        return archivo;
    // An 8-digit stamp is filled with zeros to 14, which reads as 00:00:00.
    const QString s = m.captured(2).leftJustified(14, QLatin1Char('0'));
    // The stamp runs day, month, year, hour, minute, second: 15032024093005 is shown as 15/03/2024
    // and 09:30:05. A repeat number follows in parentheses.
    QString t = m.captured(1) + QStringLiteral(".txt") + QString(12, QLatin1Char(' ')) + s.mid(0, 2) +
                QLatin1Char('/') + s.mid(2, 2) + QLatin1Char('/') + s.mid(4, 4) + QString(3, QLatin1Char(' ')) +
                s.mid(8, 2) + QLatin1Char(':') + s.mid(10, 2) + QLatin1Char(':') + s.mid(12, 2);
    if (m.hasCaptured(3))
        t += QStringLiteral(" (") + m.captured(3) + QLatin1Char(')');
    return t;
}

// Turns each non-blank line into one grid row: split by the layout, look up the article, then sign
// the quantity. Errors from the lookup are not caught here; they pass to Cargar, which then shows
// no rows at all.
std::vector<FilaTestigo> LeeTestigo(const ArchivoTestigo& archivo, db::DB_Dll& base) {
    const QStringList lineas = vb::readTextLines(archivo.ruta);
    DisposicionTestigo d = disposicionDeTestigo(archivo.etiqueta);
    std::optional<FormatoImportacion> general;
    // The general format is loaded only for this label, and the switch below dereferences it only
    // for UnitechGeneral, so the two conditions must stay in step.
    if (d == DisposicionTestigo::UnitechGeneral) {
        general = formatoImportacion(app::Cfg(QStringLiteral("ImportaMov")));
        if (esArchivoSos(lineas, *general))
            d = DisposicionTestigo::Sos;
    }
    const vexalon2::Utiles u;
    std::map<QString, std::optional<ArticuloTestigo>> cache;
    std::vector<FilaTestigo> filas;
    app::Dll_Display& cartel = app::gCartel();
    int progreso = 0;
    for (const QString& linea : lineas) {
        ui::port().processEvents();
        // Cycles from 1 to 101 and back to 1. The bar shows activity, not the share of the file
        // already read.
        progreso = progreso >= 101 ? 1 : progreso + 1;
        bool cancelado = false;
        cartel.CartelMostrar(cancelado, vb::Value(QStringLiteral("Leyendo Archivo ") + QFileInfo(archivo.ruta).fileName()),
                             vb::Value(QStringLiteral("Espere por Favor")), vb::Value(QString(progreso, QLatin1Char('|'))));
        LineaConteo l;
        QString unidad = QStringLiteral("UN");
        switch (d) {
        case DisposicionTestigo::Symbol:
            l = separaSymbol(linea);
            // In a Symbol file the unit comes from the start of the raw line, not from the split
            // code: only lines beginning with "00" count as UN.
            if (!linea.startsWith(QLatin1String("00")))
                unidad = QStringLiteral("BL");
            break;
        case DisposicionTestigo::PSion: l = separaPSion(linea); break;
        case DisposicionTestigo::Unitech:
            l = separaUnitechTestigo(linea);
            if (l.codigo.size() == 14)
                unidad = QStringLiteral("BL");
            break;
        case DisposicionTestigo::UnitechBasico: l = separaUnitechBasico(linea); break;
        case DisposicionTestigo::UnitechGeneral: l = separaGeneral(linea, *general); break;
        case DisposicionTestigo::Sos: l = separaSos(linea); break;
        }
        if (l.estado == LineaConteo::Vacia)
            continue;
        FilaTestigo f;
        // An unreadable line keeps its row, with the whole line in the first column and the reason
        // in the description. Unit and quantity stay blank.
        if (!l.valida()) {
            f.codigo = linea.trimmed();
            f.idArticulo = l.codigo.trimmed();
            f.descripcion = QStringLiteral("LÍNEA ILEGIBLE: ") + motivoLinea(l);
            filas.push_back(std::move(f));
            continue;
        }
        f.codigo = l.codigo;
        auto art = buscaArticuloTestigo(base, d, f.codigo, cache);
        const bool segunda = d == DisposicionTestigo::Unitech || d == DisposicionTestigo::UnitechBasico ||
                             d == DisposicionTestigo::UnitechGeneral;
        // The three Unitech layouts get a second try with the code filled to 14 digits, and the
        // unit becomes BL: "1234567890123" is sought again as "01234567890123". A code already 14
        // long is unchanged, so the second call is answered by the cache.
        if (!art && segunda) {
            if (f.codigo.trimmed().size() < 14)
                f.codigo = f.codigo.trimmed().rightJustified(14, QLatin1Char('0'));
            unidad = QStringLiteral("BL");
            art = buscaArticuloTestigo(base, d, f.codigo, cache);
        }
        if (art) {
            f.idArticulo = art->id;
            f.descripcion = art->descripcion;
            f.unidad = unidad;
        } else {
            // The code tried last stands in for the id, so after a second try it is the filled
            // one. The unit is left blank, but the quantity is still shown.
            f.idArticulo = f.codigo.trimmed();
            f.descripcion = QStringLiteral("INEXISTENTE");
        }
        vb::Currency cantidad = u.TextoANumero(l.cantidad);
        // PSion quantities keep the value as read; in the other layouts a line that is not
        // positive is negated.
        if (d != DisposicionTestigo::PSion && !l.positiva())
            cantidad = -cantidad;
        f.cantidad = vb::Value(cantidad).text();
        filas.push_back(std::move(f));
    }
    return filas;
}

// Returns the page as lines for the caller to write. Title, headers, cells and the background path
// all go through escapaHtmlTestigo, because article texts may hold markup characters. Row and cell
// end tags are omitted, as HTML allows.
QStringList GrillaAHtml(const QString& titulo, const QStringList& encabezados, const std::vector<QStringList>& filas,
                        const QString& carpetaPrograma) {
    const QString blancos = QStringLiteral("&nbsp;").repeated(6);
    QStringList h{QStringLiteral("<html>"), QString(), QStringLiteral("</head>"), QString()};
    h << QStringLiteral("<body background=\"") +
             escapaHtmlTestigo(QDir::toNativeSeparators(QDir(carpetaPrograma).filePath(QStringLiteral("stone.jpg")))) +
             QStringLiteral("\" text=\"navy\">");
    h << QStringLiteral("<br>") << QStringLiteral("<H1 ALIGN = CENTER>TESTIGO DE IMPORTACIÓN</H1>")
      << QStringLiteral("<HR>") << QStringLiteral("<br>");
    h << QStringLiteral("<H2 ALIGN = CENTER>") + escapaHtmlTestigo(titulo) + QStringLiteral("</H2>")
      << QStringLiteral("<br>");
    h << QStringLiteral("<TABLE Border=2 ALIGN = CENTER>") << QStringLiteral("<TR>");
    for (const QString& e : encabezados)
        h << QStringLiteral("<TH bgcolor = \"yellow\">") + blancos + escapaHtmlTestigo(e.trimmed()) + blancos;
    for (const QStringList& fila : filas) {
        QString l = QStringLiteral("<TR> ");
        for (const QString& celda : fila) {
            const QString t = celda.trimmed();
            // A blank cell gets a second space entity in place of its text, and never an empty
            // string.
            l += QStringLiteral("<TD>&nbsp ") + (t.isEmpty() ? QStringLiteral("&nbsp") : escapaHtmlTestigo(t));
        }
        h << l;
    }
    h << QStringLiteral("</TABLE>") << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return h;
}

// Appends the extension unless it is there in either case: "conteo" becomes "conteo.xls",
// "conteo.XLS" stays, and "conteo.txt" becomes "conteo.txt.xls".
QString nombrePaginaTestigo(const QString& elegido) {
    if (elegido.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return elegido;
    return elegido + QStringLiteral(".xls");
}

// ---- The tab ---------------------------------------------------------------------------------

VisorTestigos::VisorTestigos(QWidget* parent, counts::Planilla& p, const QString& carpetaDatos)
    : QWidget(parent), p_(p), carpetaDatos_(carpetaDatos.isEmpty() ? vexalon2::carpetaDatos() : carpetaDatos) {
    // The constructor only builds the widgets and an empty grid. The list is filled by showEvent,
    // so no folder is read until the tab is shown.
    setObjectName(QStringLiteral("Testigos"));
    lista_ = new QTableWidget(this);
    lista_->setObjectName(QStringLiteral("MSFlexGrid1"));
    lista_->setColumnCount(3);
    lista_->setHorizontalHeaderLabels({columnasTestigo()[0], columnasTestigo()[1], columnasTestigo()[2]});
    lista_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lista_->verticalHeader()->hide();
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setSelectionBehavior(QAbstractItemView::SelectItems);
    lista_->setMaximumHeight(160);
    cargar_ = new QPushButton(QStringLiteral("&Cargar"), this);
    cargar_->setObjectName(QStringLiteral("cmdCargar"));
    excel_ = new QPushButton(QStringLiteral("&Excel"), this);
    excel_->setObjectName(QStringLiteral("cmdExcel"));
    testigo_ = new QTableWidget(this);
    testigo_->setObjectName(QStringLiteral("MSTestigo"));
    testigo_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto* botones = new QVBoxLayout;
    botones->addWidget(cargar_);
    botones->addWidget(excel_);
    botones->addStretch();
    auto* arriba = new QHBoxLayout;
    arriba->addWidget(lista_, 1);
    arriba->addLayout(botones);
    auto* todo = new QVBoxLayout(this);
    todo->addLayout(arriba);
    todo->addWidget(testigo_, 1);
    setTabOrder(lista_, cargar_);
    setTabOrder(cargar_, excel_);
    setTabOrder(excel_, testigo_);

    connect(cargar_, &QPushButton::clicked, this, [this] { Cargar(); });
    connect(excel_, &QPushButton::clicked, this, [this] { Excel(); });
    connect(lista_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { Cargar(); });
    inicializaTestigo();
}

// Reads the folder again at each showing, so files saved since and a changed sheet number are
// picked up. The lower grid is emptied as part of it.
void VisorTestigos::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ListaTestigos();
    lista_->setFocus();
}

void VisorTestigos::inicializaTestigo() {
    // This clear drops the headers as well as the cells, which is why they are set again below.
    // One row without items remains, and code that reads the grid must expect null items.
    testigo_->clear();
    testigo_->setColumnCount(5);
    testigo_->setRowCount(1);
    testigo_->setHorizontalHeaderLabels({QString(), QStringLiteral("IdArticulo"), QStringLiteral("Descripción"),
                                         QStringLiteral("UD"), QStringLiteral("Cantidad")});
    const QFontMetrics fm(testigo_->font());
    // Column widths are counted in letters X of the grid's own font, so they follow a change of
    // font.
    const int x = fm.horizontalAdvance(QLatin1Char('X'));
    const int anchos[] = {14, 20, 40, 8, 12};
    for (int c = 0; c < 5; ++c)
        testigo_->setColumnWidth(c, anchos[c] * x);
}

void VisorTestigos::ListaTestigos() {
    static const QColor colores[] = {QColor(241, 241, 241), QColor(225, 225, 225), QColor(213, 213, 213)};
    const auto columnas = ListaArchivosTestigo(carpetaTestigosPlanilla(carpetaDatos_, p_.IdInventario));
    // Starts at 1 so that a sheet without files still has a cell for setCurrentCell to select.
    size_t filas = 1;
    for (const auto& c : columnas)
        filas = std::max(filas, c.size());
    lista_->clearContents();
    lista_->setRowCount(int(filas));
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < int(filas); ++r) {
            // Cells without a file get an item too, for the column's background. They carry no
            // path, and Cargar recognises them by that. The table owns the items and deletes them
            // at the next clearContents.
            auto* item = new QTableWidgetItem;
            item->setBackground(colores[c]);
            if (size_t(r) < columnas[size_t(c)].size()) {
                const ArchivoTestigo& a = columnas[size_t(c)][size_t(r)];
                item->setText(a.texto);
                item->setData(Qt::UserRole, a.ruta);
                item->setData(Qt::UserRole + 1, a.etiqueta);
            }
            lista_->setItem(r, c, item);
        }
    }
    lista_->setCurrentCell(0, 0);
    inicializaTestigo();
}

void VisorTestigos::Cargar() {
    // Emptied before anything can fail, so rows of an earlier file never remain under the new
    // title.
    inicializaTestigo();
    const QTableWidgetItem* item = lista_->currentItem();
    const QString ruta = item ? item->data(Qt::UserRole).toString() : QString();
    titulo_ = item ? item->text() : QString();
    if (ruta.isEmpty()) {
        avisoUsuario(QStringLiteral("Elija un archivo de la lista."));
        return;
    }
    // Path, label and title are copied out of the item before reading. LeeTestigo processes events
    // while it runs, and a ListaTestigos call in that time deletes the list's items, so the item
    // must not be used after this point.
    const ArchivoTestigo archivo{ruta, item->data(Qt::UserRole + 1).toString(), titulo_};
    app::Dll_Display& cartel = app::gCartel();
    cartel.CartelInicio(QStringLiteral("Leyendo Archivo PSion"), false);
    std::vector<FilaTestigo> filas;
    // The rows are assigned only when LeeTestigo returns, so a failure halfway leaves none. The
    // progress sign is closed before the result is tested, which covers both outcomes.
    const bool leido = core::runStep([&] { filas = LeeTestigo(archivo, p_.base()); },
                                     [](const core::VbError& e) { return vexalon2::Utiles().MuestraError(e); });
    cartel.CartelCerrar();
    if (!leido)
        return;
    testigo_->setRowCount(std::max(1, int(filas.size())));
    for (int r = 0; r < int(filas.size()); ++r) {
        const FilaTestigo& f = filas[size_t(r)];
        const QString celdas[] = {f.codigo, f.idArticulo, f.descripcion, f.unidad, f.cantidad};
        for (int c = 0; c < 5; ++c)
            testigo_->setItem(r, c, new QTableWidgetItem(celdas[c]));
    }
    avisoUsuario(QStringLiteral("Proceso finalizado"));
}

void VisorTestigos::Excel() {
    ui::FileRequest req;
    req.title = QStringLiteral("Buscar Archivos");
    req.filter = QStringLiteral("Ingrese un nombre|*.xls");
    req.filterIndex = 1;
    const QString elegido = ui::port().saveFile(req);
    if (elegido.trimmed().isEmpty())
        return;
    // The name may differ from the one the dialog returned, and everything below uses this one,
    // including the message and the shell call.
    const QString nombre = nombrePaginaTestigo(elegido);
    // The dialog asked about replacing the name chosen; a name it was not
    // asked about is not replaced unasked.
    if (nombre != elegido && QFileInfo::exists(nombre) &&
        ui::msgBox(QStringLiteral("El archivo ") + nombre + QStringLiteral(" ya existe.\r\n¿Desea reemplazarlo?"),
                   ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Atención"), 1) != ui::Yes)
        return;
    QStringList encabezados;
    for (int c = 0; c < testigo_->columnCount(); ++c) {
        const QTableWidgetItem* h = testigo_->horizontalHeaderItem(c);
        encabezados << (h ? h->text() : QString());
    }
    std::vector<QStringList> filas;
    for (int r = 0; r < testigo_->rowCount(); ++r) {
        QStringList fila;
        for (int c = 0; c < testigo_->columnCount(); ++c) {
            // Cells never filled have no item and are exported as blanks, so Excel before any load
            // still writes a page with the headers and one blank row.
            const QTableWidgetItem* it = testigo_->item(r, c);
            fila << (it ? it->text() : QString());
        }
        filas.push_back(fila);
    }
    // A failed write ends here with a notice, so the offer to open the page is made only after the
    // write returned.
    try {
        vb::writeTextLines(nombre, GrillaAHtml(titulo_, encabezados, filas, carpetaDatos_));
    } catch (const core::VbError&) {
        avisoUsuario(QStringLiteral("No se pudo crear la planilla ") + nombre + QLatin1Char('.'), true);
        return;
    }
    if (ui::msgBox(QStringLiteral("Se ha creado la planilla: ") + nombre + QStringLiteral("\r\n-Desea abrirla ahora?"),
                   ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Atención")) == ui::Yes)
        vexalon2::Entorno().EjecutaShell(0, QStringLiteral("open"), nombre, QString(), QString(), 6);
}

// The parent given here owns the tab and deletes it, as Qt does with child widgets.
QWidget* creaPestanaTestigos(QWidget* parent, counts::Planilla& p) {
    return new VisorTestigos(parent, p);
}

} // namespace exchange
