/*
 * Shows the rows of a statement in a modal window, with a search box over each column, and puts
 * the user's choice into a DatosVentanaLista. The model lista_ holds the rows, ticks, colours,
 * order and selection, while the tree lista1_ is a view that muestraFilas rebuilds from it.
 * cargaLista reads datos_.sql into the model and then shows it; filtering, ordering by date and a
 * new search each change that statement and load again. Keys reach eventFilter first and
 * keyPressEvent only if no child used them. Accepting and cancelling write to datos_ before the
 * window closes, and the destructor saves the column widths.
 */
#include "lookup/frmcons3.h"

#include "db/dbdll.h"
#include "db/errordialogs.h"
#include "lookup/anchos.h"
#include "lookup/teclas.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lookup {

namespace {

// A colour as the settings keep it: 24 bits, red in the low byte.
QColor colorListaConsulta(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

int respuestaListaConsulta(const core::VbError& e, const char* rutina) {
    return db::ManejoErrores(e, db::EstiloErrorPorDefecto, QString::fromLatin1(rutina));
}

} // namespace

// ---- Qt window -----------------------------------------------------------------

Lib_FrmCons3::Lib_FrmCons3(DatosVentanaLista& datos, LectorFilasConsulta lector, QWidget* parent)
    : QDialog(parent, Qt::Tool), datos_(datos), sentenciaInicial_(datos.sql), lector_(std::move(lector)) {
    setObjectName(QStringLiteral("Lib_FrmCons3"));
    setWindowTitle(datos_.Titulo.isEmpty() ? QStringLiteral("Consulta...") : datos_.Titulo);
    // Sizes are in twips, 15 to a pixel, so the window starts at 483 by 341 pixels.
    resize(7245 / 15, 5115 / 15);

    auto* raiz = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    nuevo_ = new QPushButton(QStringLiteral("N&uevo"), this);
    nuevo_->setObjectName(QStringLiteral("CmdNuevo"));
    todos_ = new QPushButton(QStringLiteral("&Marcar"), this);
    todos_->setObjectName(QStringLiteral("cmdTodos"));
    titulo_ = new QLabel(QStringLiteral("CONSULTA"), this);
    titulo_->setAlignment(Qt::AlignCenter);
    titulo_->setStyleSheet(QStringLiteral("background-color: #FFC080;"));
    arriba->addWidget(nuevo_);
    arriba->addWidget(todos_);
    arriba->addWidget(titulo_, 1);
    raiz->addLayout(arriba);

    // The search boxes sit over their columns and slide with the list.
    tira_ = new QWidget(this);
    // The temporary box only tells the natural height. The real boxes are in no layout:
    // alineaBusquedas places them inside this strip.
    tira_->setFixedHeight(QLineEdit().sizeHint().height());
    raiz->addWidget(tira_);

    lista1_ = new QTreeWidget(this);
    lista1_->setObjectName(QStringLiteral("ListView1"));
    lista1_->setRootIsDecorated(false);
    lista1_->setAllColumnsShowFocus(true);
    lista1_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista1_->header()->setSectionsClickable(true);
    // Without this the last column would stretch to the window's edge, and that width would be the
    // one saved on closing.
    lista1_->header()->setStretchLastSection(false);
    QFont letra = lista1_->font();
    letra.setBold(true);
    letra.setPointSize(10);
    lista1_->setFont(letra);
    // Lets eventFilter see Enter, Insert, Delete and letters before the tree handles them itself.
    lista1_->installEventFilter(this);
    raiz->addWidget(lista1_, 1);

    auto* abajo = new QHBoxLayout;
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    nueva_ = new QPushButton(QStringLiteral("&Nueva Busqueda"), this);
    // With Filas set there is no statement to run again, so these two buttons are hidden; filtra
    // and informaFaltante do nothing in that case either.
    nueva_->setVisible(!datos_.Filas);
    nuevo_->setVisible(!datos_.Filas);
    aceptar_->setDefault(true);
    abajo->addWidget(aceptar_);
    abajo->addWidget(cancelar_);
    abajo->addWidget(nueva_);
    raiz->addLayout(abajo);

    connect(aceptar_, &QPushButton::clicked, this, &Lib_FrmCons3::aceptar);
    connect(cancelar_, &QPushButton::clicked, this, &Lib_FrmCons3::cancelar);
    connect(nueva_, &QPushButton::clicked, this, &Lib_FrmCons3::nuevaBusqueda);
    connect(nuevo_, &QPushButton::clicked, this, &Lib_FrmCons3::abreMantenimiento);
    // Ticks are changed in the model first and the view is rebuilt from it.
    connect(todos_, &QPushButton::clicked, this, [this] {
        lista_.marcarTodos();
        muestraFilas();
    });
    connect(lista1_, &QTreeWidget::itemDoubleClicked, this, [this] { aceptar(); });
    // Row i of the tree is row i of lista_.filas. The tree must therefore not sort itself: header
    // clicks go to clickColumna, which orders the model instead.
    connect(lista1_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* actual) {
        lista_.seleccionada = actual ? lista1_->indexOfTopLevelItem(actual) : -1;
    });
    connect(lista1_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        const int i = lista1_->indexOfTopLevelItem(item);
        // An item outside the top level gives -1, and `tildes` may be shorter than the list, so
        // both ends are checked before writing.
        if (i >= 0 && size_t(i) < lista_.tildes.size())
            lista_.tildes[size_t(i)] = item->checkState(0) == Qt::Checked;
    });
    connect(lista1_->header(), &QHeaderView::sectionClicked, this, &Lib_FrmCons3::clickColumna);
    connect(lista1_->header(), &QHeaderView::sectionResized, this, &Lib_FrmCons3::alineaBusquedas);
    connect(lista1_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Lib_FrmCons3::alineaBusquedas);

    // Needs the widgets and connections above, since loading fills the tree and may select a row
    // through a search box.
    cargaLista();
    // Only the first load comes up unticked; later loads tick what
    // ValoresDefault names.
    datos_.QuitarTildesAlCargar = false;
    // In twips, so 9000 gives 600 pixels. It comes after the load because muestraFilas sets a
    // width of its own, which this replaces.
    if (datos_.Ancho > 0)
        resize(datos_.Ancho / 15, height());
}

QScrollBar* Lib_FrmCons3::HScroll1() const { return lista1_->horizontalScrollBar(); }

void Lib_FrmCons3::cargaLista() {
    // A reader given to the constructor wins, then the UDBC one when asked for, then the ordinary
    // one.
    const LectorFilasConsulta lector =
        lector_ ? lector_ : datos_.UsarUDBC ? LectorFilasConsulta(leeFilasConsultaUDBC) : leeFilasConsulta;
    lista_.carga(datos_, lector);
    // Boxes made by an earlier load serve again; each knows its column.
    while (busquedas_.size() < size_t(lista_.columnas.size())) {
        auto* b = new QLineEdit(tira_);
        b->setToolTip(QStringLiteral("F5 realiza nueva busqueda"));
        b->installEventFilter(this);
        // Captured by value: a box keeps its place in busquedas_ for the life of the window, so
        // the number stays right.
        const int col = int(busquedas_.size());
        connect(b, &QLineEdit::textChanged, this, [this, col](const QString& t) {
            // Typing moves the selection to the row found and removes no rows; a result outside
            // the tree is ignored.
            const int fila = lista_.busca(col, t);
            if (fila >= 0 && fila < lista1_->topLevelItemCount()) {
                lista1_->setCurrentItem(lista1_->topLevelItem(fila));
                lista1_->scrollToItem(lista1_->topLevelItem(fila));
            }
        });
        busquedas_.push_back(b);
    }
    // A later statement may have fewer columns. With five boxes and three columns the last two are
    // hidden, not deleted, and serve again when needed.
    for (size_t i = 0; i < busquedas_.size(); ++i)
        busquedas_[i]->setVisible(i < size_t(lista_.columnas.size()));
    // Tab order: the boxes left to right, then the list and the buttons.
    QWidget* anterior = nuevo_;
    for (qsizetype i = 0; i < lista_.columnas.size(); ++i) {
        setTabOrder(anterior, busquedas_[size_t(i)]);
        anterior = busquedas_[size_t(i)];
    }
    setTabOrder(anterior, lista1_);
    setTabOrder(lista1_, aceptar_);
    setTabOrder(aceptar_, cancelar_);
    setTabOrder(cancelar_, nueva_);

    // The rows must be in the tree before the initial text is set, because setting it fires
    // textChanged, which looks for a row to select.
    muestraFilas();
    if (!busquedas_.empty() && !datos_.FiltroInicial.trimmed().isEmpty())
        busquedas_.front()->setText(datos_.FiltroInicial);
    indiceBusqueda_ = 0;
    // During the constructor nothing is visible yet, so this moves the focus only on later loads.
    if (!busquedas_.empty() && busquedas_.front()->isVisible())
        busquedas_.front()->setFocus();
}

// Copies one row from the model to the tree, for a full rebuild or after a quantity change. A row
// number outside the tree, such as -1 for no selection, gives a null item and ends here, before
// the model is indexed.
void Lib_FrmCons3::muestraFila(int i) {
    QTreeWidgetItem* item = lista1_->topLevelItem(i);
    if (!item)
        return;
    const size_t n = size_t(i);
    // Setting a check state is what makes the box appear, so it is left unset in lists without
    // ticks.
    if (lista_.checkBoxes)
        item->setCheckState(0, lista_.tildes[n] ? Qt::Checked : Qt::Unchecked);
    for (int c = 0; c < lista_.filas[n].size(); ++c)
        item->setText(c, lista_.filas[n][c]);
    // The colour is optional for each row, and the vector may be shorter than the list.
    if (n < lista_.colores.size() && lista_.colores[n]) {
        const QColor color = colorListaConsulta(*lista_.colores[n]);
        for (int c = 0; c < lista1_->columnCount(); ++c)
            item->setForeground(c, color);
    }
}

void Lib_FrmCons3::muestraFilas() {
    // Without this, clearing and filling the tree would fire currentItemChanged and itemChanged,
    // whose handlers would overwrite the selection and ticks in the model being shown.
    const QSignalBlocker bloqueo(lista1_);
    lista1_->clear();
    lista1_->setColumnCount(int(lista_.columnas.size()));
    lista1_->setHeaderLabels(lista_.columnas);
    for (size_t i = 0; i < lista_.filas.size(); ++i) {
        new QTreeWidgetItem(lista1_);
        muestraFila(int(i));
    }
    if (lista_.seleccionada >= 0)
        lista1_->setCurrentItem(lista1_->topLevelItem(lista_.seleccionada));
    // Widths in letters X of the window's font; columns of unknown size fit
    // their contents.
    // A column is never narrower than its title and what it shows (the
    // check box included): a number four letters wide under the title
    // "idInventario" printed "idIn".
    const QFontMetrics medida(font());
    int total = 0;
    for (int i = 0; i < lista1_->columnCount(); ++i) {
        const int letras = size_t(i) < lista_.letras.size() ? lista_.letras[size_t(i)] : 0;
        // Contents and title (the tree takes the larger of the two).
        lista1_->resizeColumnToContents(i);
        // With 4 letters the column gets the width of "XXXX" or that of its contents, whichever is
        // larger.
        if (letras > 0)
            lista1_->setColumnWidth(i, std::max(medida.horizontalAdvance(QString(letras, u'X')), lista1_->columnWidth(i)));
    }
    // Widths a user saved for this table, in twips.
    if (const auto anchos = leeAnchosConsulta(rutaAnchosConsultas(), tablaSentencia(datos_.sql))) {
        // Applied last, so a saved width wins even when it is narrower than the title: 1500 twips
        // give 100 pixels. If the saved list and the columns differ in number, only the shared
        // ones are set.
        for (qsizetype i = 0; i < anchos->size() && i < lista1_->columnCount(); ++i)
            lista1_->setColumnWidth(int(i), int(anchos->at(i) / 15));
    }
    // Added up only now, when every width is final.
    for (int i = 0; i < lista1_->columnCount(); ++i)
        total += lista1_->columnWidth(i);
    // As wide as the columns, at most the screen.
    if (!datos_.Filas && total > 0) {
        const QScreen* pantalla = QGuiApplication::primaryScreen();
        const int anchoPantalla = pantalla ? pantalla->availableGeometry().width() : 1024;
        // Room for the frame and margins: columns of 600 with a frame of 1 want 600 + 24 + 2 + 24
        // = 650 pixels. The result is never below 483, and if it does not fit the screen it
        // becomes the screen's width less 32.
        const int deseado = total + 360 / 15 + 2 * lista1_->frameWidth() + 24;
        resize(deseado < anchoPantalla ? std::max(deseado, 7245 / 15) : anchoPantalla - 480 / 15, height());
    }
    // Called directly because a column whose width did not change sends no sectionResized.
    alineaBusquedas();
}

void Lib_FrmCons3::alineaBusquedas() {
    QHeaderView* cabecera = lista1_->header();
    // The tree's viewport and the strip have different left edges; this is the distance between
    // them in the strip's coordinates.
    const int origen = lista1_->geometry().x() - tira_->geometry().x() + lista1_->viewport()->geometry().x();
    for (size_t i = 0; i < busquedas_.size(); ++i) {
        if (int(i) >= lista1_->columnCount())
            break;
        // sectionViewportPosition already takes off the horizontal scroll, so a box slides with
        // its column and may have a negative x.
        const int x = origen + cabecera->sectionViewportPosition(int(i));
        // 50 / 15 is 3 in whole numbers, so a column of 100 gets a box of 97; 8 is the least, for
        // columns dragged almost shut.
        busquedas_[i]->setGeometry(x, 0, std::max(cabecera->sectionSize(int(i)) - 50 / 15, 8), tira_->height());
    }
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    alineaBusquedas();
}

Lib_FrmCons3::~Lib_FrmCons3() {
    // Resets the choice of reader in the caller's data, so it lasts for one window only, whether
    // or not the widths are saved.
    datos_.UsarUDBC = false;
    if (!datos_.GrabarCfg)
        return;
    QString anchos;
    // Back to twips, the opposite of the division on reading: columns of 100 and 200 pixels are
    // stored as "1500|3000|". The tree still exists here, as child widgets are deleted after this
    // body.
    for (int i = 0; i < lista1_->columnCount(); ++i)
        anchos += QString::number(lista1_->columnWidth(i) * 15) + u'|';
    grabaAnchosConsultaEn(rutaAnchosConsultas(), tablaSentencia(sentenciaInicial_), anchos);
}

void Lib_FrmCons3::aceptar() {
    // The choice must be in datos_ before accept() ends the modal run and the caller goes on to
    // read it.
    lista_.acepta(datos_);
    accept();
}

void Lib_FrmCons3::cancelar() {
    ListaConsulta::cancela(datos_);
    reject();
}

void Lib_FrmCons3::nuevaBusqueda() {
    // Back to the statement the window opened with, which drops whatever filtra has built into
    // datos_.sql since.
    datos_.sql = sentenciaInicial_;
    cargaLista();
}

void Lib_FrmCons3::filtra(int i) {
    // Besides the range checks, a list with Filas set is left alone, having no statement to
    // filter.
    if (i < 0 || i >= int(busquedas_.size()) || i >= lista_.campos.size() || datos_.Filas)
        return;
    QString texto = busquedas_[size_t(i)]->text();
    const long tipo = size_t(i) < lista_.tipos.size() ? lista_.tipos[size_t(i)] : 0;
    // Works on the current statement and stores the result there, so each F5 builds on the one
    // before. A column without a known type is passed as 0.
    datos_.sql = filtroF5(datos_.sql, lista_.campos[i], texto, datos_.CfgUsaConsultaLIKE, tipo);
    // Otherwise the load below would write the initial text into the first box again.
    datos_.FiltroInicial.clear();
    {
        // Clearing the box would fire textChanged and move the selection in rows about to be
        // replaced.
        const QSignalBlocker bloqueo(busquedas_[size_t(i)]);
        busquedas_[size_t(i)]->clear();
    }
    cargaLista();
}

void Lib_FrmCons3::clickColumna(int col) {
    // The model orders other columns itself and returns nothing, which needs only a redraw. For a
    // date column it returns the field to order by, and the rows are read again.
    const std::optional<QString> fecha = lista_.clickColumna(col);
    if (!fecha) {
        muestraFilas();
        return;
    }
    // Dates are ordered by the database, not as texts; the statement keeps
    // no trace of it for later filters.
    const QString antes = datos_.sql;
    datos_.sql = ordenPorFecha(antes, *fecha);
    // The list's own order is set back to none, since the rows now come in the database's order.
    datos_.OrdenarPorLwv = false;
    lista_.ordenada = false;
    lista_.columnaOrden = 0;
    lista_.descendente = false;
    cargaLista();
    datos_.sql = antes;
}

void Lib_FrmCons3::informaFaltante() {
    // Applies only to a selected row of an article list read from a statement; otherwise F12 does
    // nothing, without a message.
    if (!lista_.esArticulos || lista_.seleccionada < 0 || datos_.Filas)
        return;
    const QString codigo = lista_.valorSeleccionado(QStringLiteral("idarticulo"));
    const QString descripcion = lista_.valorSeleccionado(QStringLiteral("Descripcion"));
    const int r = ui::msgBox(QStringLiteral("Desea informar el articulo ") + codigo.trimmed() + u' ' +
                                 descripcion.trimmed() + QStringLiteral("\r\ncomo un faltante de stock?"),
                             ui::Buttons::YesNo, ui::Icon::Question, QStringLiteral("Atención!"));
    if (r != ui::Yes)
        return;
    db::DB_Dll& base = db::gBaseDatos();
    const EntornoListaConsulta& entorno = entornoListaConsulta();
    // The installed function names the user; when there is none or it gives an empty name, the
    // database object's user is taken.
    QString usuario = entorno.usuario ? entorno.usuario() : QString();
    if (usuario.isEmpty())
        usuario = base.gUsuario;
    QString sentencia = sentenciaFaltante(codigo, descripcion, usuario, QDateTime::currentDateTime());
    long filas = 0;
    base.EjecutaConsultaSQL(sentencia, &filas);
}

void Lib_FrmCons3::abreMantenimiento() {
    // The table in the current statement decides the program. Without an installed launcher the
    // button has no effect, and the list is not read again afterwards.
    const ProgramaMantenimiento p = programaMantenimiento(tablaSentencia(datos_.sql));
    const EntornoListaConsulta& entorno = entornoListaConsulta();
    QString parametro = p.parametro;
    if (entorno.lanzador)
        entorno.lanzador(QStringLiteral("SHELL:") + p.programa, parametro);
}

// True means the key is used up; false lets the tree handle it as usual.
bool Lib_FrmCons3::teclaLista(QKeyEvent* k) {
    const int key = k->key();
    // Leaves out the keypad flag, so Insert and Delete on the numeric keypad count as plain keys.
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Must come before the letter test below, which would send the blank to the search box.
    if (key == Qt::Key_Space && lista_.checkBoxes)
        return false;   // the list ticks the row itself
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        aceptar();
        return true;
    }
    // Insert adds one, Delete takes one off and Shift+Insert asks for the quantity. Shift+Delete
    // is not handled here.
    if (datos_.UsaCantidades && (key == Qt::Key_Insert || key == Qt::Key_Delete) &&
        (mods == Qt::NoModifier || (key == Qt::Key_Insert && mods == Qt::ShiftModifier))) {
        // Taken once, so the change and the redraw concern the same row even after the input box
        // has been open.
        const int fila = lista_.seleccionada;
        core::runStep(
            [&] {
                if (key == Qt::Key_Delete)
                    lista_.sumaCantidad(fila, -1);
                else if (mods == Qt::ShiftModifier) {
                    const int c = lista_.IndiceColumna(QStringLiteral("Cantidad"));
                    const QString actual = c > 0 ? lista_.valorSeleccionado(QStringLiteral("Cantidad")) : QString();
                    const QString entrada = ui::port().input(QStringLiteral("Ingrese la Cantidad del Articulo..."),
                                                             QStringLiteral("Carga de Datos"), actual);
                    lista_.fijaCantidad(fila, entrada);
                } else {
                    lista_.sumaCantidad(fila, 1);
                }
                // Redraws just this row, silently: writing its texts would otherwise fire
                // itemChanged. The scroll position stays as it was.
                const QSignalBlocker bloqueo(lista1_);
                muestraFila(fila);
            },
            [](const core::VbError& e) { return respuestaListaConsulta(e, "ListView1_KeyDown"); });
        return true;
    }
    // Qt's codes for these keys equal the characters 0-9 and A-Z, so QChar(key) below gives the
    // digit or the capital letter.
    const bool letra = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    // Shift is allowed, but Ctrl and Alt are not, which leaves shortcuts to the window.
    if ((letra || key == Qt::Key_Space) && (mods & ~Qt::ShiftModifier) == Qt::NoModifier) {
        // Typing in the list goes on in the search box last used.
        QLineEdit* caja = CmbSearch(indiceBusqueda_);
        if (!caja)
            return false;
        // Setting the text already moves the selection through textChanged; with the focus moved,
        // the next keys go straight into the box.
        caja->setText(caja->text() + QChar(key));
        caja->setFocus();
        return true;
    }
    return false;
}

bool Lib_FrmCons3::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tested before anything else, so F12 works the same from the list and from any box.
        if (k->key() == Qt::Key_F12) {
            informaFaltante();
            return true;
        }
        if (o == lista1_)
            return teclaLista(k) || QDialog::eventFilter(o, e);
    }
    for (size_t i = 0; i < busquedas_.size(); ++i) {
        if (busquedas_[i] != o)
            continue;
        if (e->type() == QEvent::FocusIn) {
            // Remembers the box last used, where teclaLista sends letters typed in the list.
            indiceBusqueda_ = int(i);
            busquedas_[i]->setStyleSheet(QStringLiteral("background-color: #00FFFF;"));
        } else if (e->type() == QEvent::FocusOut) {
            busquedas_[i]->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
        } else if (e->type() == QEvent::KeyPress) {
            // filtra is passed as the action to run; a true result keeps the key from reaching the
            // box.
            if (teclaEnBusqueda(*static_cast<QKeyEvent*>(e), *lista1_, [this, i] { filtra(int(i)); }))
                return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void Lib_FrmCons3::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F12) {
        informaFaltante();
        return;
    }
    // Asked before QDialog, whose own Escape handling calls reject() directly and would skip the
    // work cancelar does on the results.
    if (teclaEnVentana(*e, [this] { cancelar(); }, [this] { aceptar(); }))
        return;
    QDialog::keyPressEvent(e);
}

void muestraListaQt(DatosVentanaLista& d) {
    // Closing from the title bar leaves the results as loaded.
    d.Valores = QList<vb::Value>();
    d.Cantidades = QList<vb::Value>();
    // A local object, so its destructor runs before this function returns: by the time the caller
    // reads `d`, the widths are saved and UsarUDBC is off.
    Lib_FrmCons3 ventana(d);
    ui::port().runModal(ventana);
}

} // namespace lookup
