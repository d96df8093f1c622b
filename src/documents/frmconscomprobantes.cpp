/*
 * Shows a searchable list of vouchers and hands the clerk's choice back in NroComprobante,
 * IdComplemento and Proveedor. TC must hold its starting value before the first run, because
 * ConsultaCptes keeps that value and resolves it again for later searches. A run turns it into
 * columns, SQL and rows, while the list items carry the picture position, the complement and the
 * tick as item data. The acceptance reads those back before the list is cleared. Events are
 * processed while the list fills, so a run bars a second one and remembers which row it chose by
 * itself.
 */
#include "documents/frmconscomprobantes.h"

#include "app/fechas.h"
#include "app/settings.h"
#include "db/dbdll.h"
#include "platform/companion/entorno.h"
#include "platform/companion/globales.h"
#include "platform/companion/utiles.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/vb/convert.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace documents {

namespace {

// Twips per pixel at 96 dots per inch: 1440 / 96 = 15. The window's 11640 x 5220 twips become 776
// x 348 pixels.
constexpr int kPickerTwips = 15;
// Each value is divided by itself and truncated, so x = 3473 gives 231 and the rest of the
// division is lost.
QRect pickerRect(int x, int y, int w, int h) {
    return QRect(x / kPickerTwips, y / kPickerTwips, w / kPickerTwips, h / kPickerTwips);
}

// The list's pictures: a small tile per tag, drawn here.
QIcon pickerIcono(const QString& etiqueta, int lado) {
    // An unlisted tag gets the blue tile with its first two letters; an empty tag gives the blue
    // tile with no letters, which is the touch layout's picture.
    QPixmap p(lado, lado);
    QColor fondo(0x44, 0x77, 0xaa);
    if (etiqueta == QLatin1String("Anulado"))
        fondo = QColor(0xc0, 0x30, 0x30);
    else if (etiqueta == QLatin1String("Aprobado"))
        fondo = QColor(0x30, 0x90, 0x40);
    else if (etiqueta == QLatin1String("Generico"))
        fondo = QColor(0x88, 0x88, 0x88);
    p.fill(fondo);
    QPainter g(&p);
    g.setPen(Qt::white);
    QFont f = g.font();
    // The letters scale with the tile: 9 pixels high on a side of 16, 18 on a side of 32.
    f.setPixelSize(lado * 9 / 16);
    f.setBold(true);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, etiqueta.left(2));
    return QIcon(p);
}

const QColor kComentarioNaranja(255, 128, 0);
// The row's own complement, kept on the item whether its column shows it or not.
constexpr int kRolComplemento = Qt::UserRole + 1;

} // namespace

FrmConsComprobantes::FrmConsComprobantes(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Consulta de Comprobantes"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(11640 / kPickerTwips, 5220 / kPickerTwips);

    lista_ = new QTreeWidget(this);
    lista_->setObjectName(QStringLiteral("ListView1"));
    lista_->setGeometry(pickerRect(0, 480, 11535, 4095));
    lista_->setRootIsDecorated(false);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->header()->setSectionsClickable(true);
    lista_->header()->setSortIndicatorShown(false);
    aceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar_->setGeometry(pickerRect(3473, 4650, 2055, 495));
    cancelar_ = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar_->setGeometry(pickerRect(6113, 4650, 2055, 495));
    txtNombre_ = new QLineEdit(kHintNombreCpte, this);
    txtNombre_->setToolTip(QStringLiteral("Ingrese parte del nombre buscado"));
    txtNombre_->setGeometry(pickerRect(120, 120, 3615, 285));
    txtNumero_ = new QLineEdit(kHintNumeroCpte, this);
    txtNumero_->setToolTip(QStringLiteral("Ingrese parte del numero buscado"));
    txtNumero_->setGeometry(pickerRect(3840, 120, 3495, 285));
    buscar_ = new QPushButton(QStringLiteral("&Buscar"), this);
    buscar_->setGeometry(pickerRect(7440, 120, 1575, 255));
    for (QPushButton* b : {aceptar_, cancelar_, buscar_}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
        // one of them. Enter is handled by eventFilter and keyPressEvent instead.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    setTabOrder(lista_, aceptar_);
    setTabOrder(aceptar_, cancelar_);
    setTabOrder(cancelar_, txtNombre_);
    setTabOrder(txtNombre_, txtNumero_);
    setTabOrder(txtNumero_, buscar_);

    connect(aceptar_, &QPushButton::clicked, this, &FrmConsComprobantes::aceptar);
    connect(cancelar_, &QPushButton::clicked, this, &FrmConsComprobantes::cancelar);
    connect(buscar_, &QPushButton::clicked, this, &FrmConsComprobantes::ConsultaCptes);
    connect(lista_, &QTreeWidget::itemDoubleClicked, this, &FrmConsComprobantes::aceptar);
    connect(lista_->header(), &QHeaderView::sectionClicked, this, &FrmConsComprobantes::ordenarPorColumna);
    for (QObject* o : {static_cast<QObject*>(lista_), static_cast<QObject*>(txtNombre_), static_cast<QObject*>(txtNumero_)})
        o->installEventFilter(this);
    // The list starts with the focus, so Enter answers the row a run has chosen without a click
    // first.
    lista_->setFocus();
}

FrmConsComprobantes::~FrmConsComprobantes() = default;

// Called by each run. The field remitosPendientesConComplemento is not filled here, because it
// depends on the database and ConsultaCptes sets it only for pending RM lists.
AjustesConsultaCptes FrmConsComprobantes::leerAjustes() const {
    AjustesConsultaCptes a;
    a.usaRemitoContado = app::Cfg(QStringLiteral("UsaRemitoContado"));
    a.entregaParcialRemito = app::Cfg(QStringLiteral("EntregaParcialRemito"));
    a.facturaNPPreparadas = app::Cfg(QStringLiteral("FacturaNPPreparadas"));
    a.npSinAprobar = app::Cfg(QStringLiteral("NPSinAprobar"));
    return a;
}

// The first run happens before modoTouch_ is known, so its rows get the small tagged pictures and
// configurarModoTouch replaces them. Rows of later searches get the touch picture directly in
// agregarFila.
void FrmConsComprobantes::cargar() {
    ConsultaCptes();
    const QString clave = QStringLiteral("BREL_USATOUCH_") + vexalon2::gEntorno().NombreEquipo();
    modoTouch_ = app::Cfg(clave).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    if (modoTouch_)
        configurarModoTouch();
}

// Needs tcColumnas_ set by the run. Each column pairs a title with a number of letters: a 10 there
// makes the column as wide as ten X in the window's font.
void FrmConsComprobantes::Encolumnar() {
    lista_->clear();
    const auto columnas = columnasCptes(tcColumnas_);
    QStringList titulos;
    for (const auto& c : columnas)
        titulos << c.first;
    lista_->setColumnCount(int(columnas.size()));
    lista_->setHeaderLabels(titulos);
    const QFontMetrics fm(font());
    for (int i = 0; i < int(columnas.size()); ++i)
        lista_->setColumnWidth(i, fm.horizontalAdvance(QString(columnas[size_t(i)].second, QLatin1Char('X'))));
}

void FrmConsComprobantes::ConsultaCptes() {
    // One run at a time: a search pressed while a list fills waits for it.
    if (llenando_)
        return;
    llenando_ = true;
    buscar_->setEnabled(false);
    db::DB_Dll& base = db::gBaseDatos();
    ado::Recordset rs;
    // However the run ends (an answer that leaves, an error no step traps),
    // the recordset is closed, "Buscar" comes back and the sort in force is
    // applied to what was listed.
    struct Fin {
        // Being declared after rs, this guard is destroyed first and still finds the recordset
        // alive. The catch is needed because an exception leaving a destructor ends the program.
        // The sort goes before the choice of the first row, and llenando_ is released last so that
        // no other run starts in between.
        FrmConsComprobantes* v;
        ado::Recordset& rs;
        db::DB_Dll& base;
        ~Fin() {
            try {
                base.CierraRecordset(rs);
            } catch (...) {
            }
            v->reordena();
            v->eligePrimeraFila();
            v->buscar_->setEnabled(true);
            v->llenando_ = false;
        }
    } fin{this, rs, base};
    lista_->clear();
    // Clearing the list deleted its items, so the remembered pointer must go with them.
    filaElegidaSola_ = nullptr;
    // TC is overwritten with the resolved code below. Without the copy taken on the first run, a
    // second search would resolve the result instead of the starting value and could lose the
    // pending or transport marks.
    if (!tcInicialTomado_) {
        tcInicial_ = TC;
        tcInicialTomado_ = true;
    }
    const AliasCpte alias = resolverAliasCpte(tcInicial_);
    pendientes_ = alias.pendientes;
    transporte_ = alias.transporte;
    TC = alias.tcColumnas;
    tcColumnas_ = alias.tcColumnas;
    Encolumnar();
    // Each run centres the window again (the touch layout may have widened it).
    vexalon2::gUtiles().CentraFormulario(this, false);
    // From here on TC holds the resolved code. It selects the SQL and the row layout, and aceptar
    // later passes the same value to aceptarCpte.
    TC = alias.tc;
    const bool conTildes = TC.compare(QLatin1String("OC"), Qt::CaseInsensitive) == 0;

    const QString busqueda = busquedaCptes(txtNombre_->text(), txtNumero_->text());
    // The result is stored back in Filtro, so the next search applies quitaWhereInicial to its own
    // output; that function has to leave an already stripped filter alone.
    if (TC.compare(QLatin1String("OC"), Qt::CaseInsensitive) == 0 ||
        TC.compare(QLatin1String("FP"), Qt::CaseInsensitive) == 0 || transporte_)
        Filtro = quitaWhereInicial(Filtro);
    // The shared answer to an error in any step of the run: these two numbers are ignored without
    // a word, and the others go to TratamientoErrores, whose answer decides.
    const auto enError = [&base](const core::VbError& e) {
        if (e.number() == 3265 || e.number() == 380)
            return core::AnswerIgnore;
        return base.TratamientoErrores(e, 18, QStringLiteral("ConsultarCptes"));
    };
    // Stays empty except for pending PR lists.
    QString limite;
    if (TC.compare(QLatin1String("PR"), Qt::CaseInsensitive) == 0 && pendientes_) {
        // The validity counts back from the server's day; a number of days
        // beyond the 16-bit range is an error of the run like any other.
        if (!core::runStep([&] {
                const int dias = vb::CInt(vb::Val(app::Cfg(QStringLiteral("VigenciaPresupuestos"))));
                limite = limiteVigenciaCptes(dias, app::FechaServidor().date());
            }, enError))
            return;
    }
    AjustesConsultaCptes ajustes = leerAjustes();
    // The column is looked up first so that the SQL can depend on whether this database's view has
    // it.
    if (pendientes_ && TC.compare(QLatin1String("RM"), Qt::CaseInsensitive) == 0)
        ajustes.remitosPendientesConComplemento =
            base.ExisteCampoDB(QStringLiteral("V_RemitosPendientes"), QStringLiteral("IDCOMPLEMENTO"));
    QString sql = sentenciaConsultaCptes(TC, pendientes_, transporte_, busqueda, Filtro, limite, ajustes);
    // A view of pending documents the installation lacks: said once in the
    // clerk's words, not as the engine's error followed by a second one.
    const QString vista = vistaPendientesCptes(sql);
    if (!vista.isEmpty() && !base.ExisteTablaDB(vista)) {
        if (!vistaFaltanteDicha_) {
            vistaFaltanteDicha_ = true;
            ui::msgBox(QStringLiteral("No se puede mostrar la lista de comprobantes pendientes: la base de datos no "
                                      "tiene la vista %1.")
                           .arg(vista),
                       ui::Buttons::OK, ui::Icon::Exclamation, QStringLiteral("Aviso al Usuario"));
        }
        // The flag stays with the window: later searches that meet a missing view end here with an
        // empty list and no message. The guard object still restores the search button.
        return;
    }

    if (!core::runStep([&] {
            base.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
            // An open that raised nothing but left the recordset closed is turned into an error,
            // so it takes the same path through enError.
            if (rs.State() != ado::adStateOpen)
                throw core::VbError(3704, QStringLiteral("La consulta de comprobantes no se pudo abrir."));
        }, enError))
        return;
    // Bof needs an open recordset, so the state is asked first. Standing at Bof right after
    // opening means there are no records, and the list stays empty.
    if (rs.State() != ado::adStateOpen || rs.Bof())
        return;
    // Lookups handed to filaCpte as functions, so they query the database only when the row being
    // built calls for them.
    ConsultasFilaCpte consultas;
    consultas.nombreProveedor = [&base](const QString& cuenta) {
        return base.DatosTabla(QStringLiteral("VT_PROVEEDORES"), cuenta, QStringLiteral("RAZON_SOCIAL"),
                               QStringLiteral("Codigo"), 8, QString(), true, false)
            .toString();
    };
    consultas.numeroRecepcion = [&base](const QString& id) {
        QString q = id;
        // Quotes are doubled because the id goes inside a quoted SQL literal: A'1 becomes A''1 and
        // does not end the literal early.
        q.replace(QLatin1Char('\''), QLatin1String("''"));
        return base.DatosTabla(QStringLiteral("v_mv_stock"), QStringLiteral("OC"), QStringLiteral("idcomprobante"),
                               QStringLiteral("TC_origen"), 8,
                               QStringLiteral(" TC = 'IR' AND TC_ORIGEN = 'OC' AND IDCOMPROBANTE_ORIGEN ='") + q +
                                   QStringLiteral("'"),
                               true, false)
            .toString();
    };
    // Reads through the reference to rs, so it gives the values of the record the cursor stands on
    // at the moment of the call.
    const LectorCampoCpte campo = [&rs](const QString& nombre) { return rs.Fields(nombre).Value(); };
    while (!rs.Eof()) {
        // A row that fails is skipped whole: its values never land in another row.
        const bool seguir = core::runStep([&] {
            // The whole row is worked out before agregarFila creates an item, so an error while
            // reading adds nothing to the list. An empty result means this record is not listed.
            if (const auto fila = filaCpte(TC, pendientes_, transporte_, campo, consultas)) {
                QTreeWidgetItem* it = agregarFila(*fila);
                // Setting a state is what makes the check box appear; rows of other lists have no
                // check data at all, and aceptar tells them apart by that.
                if (conTildes)
                    it->setCheckState(0, Qt::Unchecked);
                // The first row listed is the one chosen until the clerk
                // picks another, so Enter at once answers the row drawn.
                if (!lista_->currentItem()) {
                    lista_->setCurrentItem(it);
                    filaElegidaSola_ = it;
                }
            }
        }, enError);
        if (!seguir)
            break;
        // A separate step from the row: when moving on fails the loop has to stop, or it could
        // read the same record again.
        if (!core::runStep([&] { rs.MoveNext(); }, enError))
            break;
        // Lets the window repaint and take input between records. The clerk can therefore pick a
        // row or press a button in the middle of a run, which is why llenando_ and
        // filaElegidaSola_ exist.
        ui::port().processEvents();
    }
}

// Column 0 is never a sort key, and a key beyond the present columns leaves the order of the
// query. Cells compare as text, so "10" comes before "9".
void FrmConsComprobantes::reordena() {
    if (columnaOrden_ > 0 && columnaOrden_ < lista_->columnCount())
        lista_->sortItems(columnaOrden_, orden_);
}

// Must run after reordena. If the run chose the first record and the sort moved it to fifth place,
// the choice passes to the new top row.
void FrmConsComprobantes::eligePrimeraFila() {
    // The row chosen by the run itself follows the sort to the top; a row
    // the clerk picked while the list filled stays chosen.
    QTreeWidgetItem* actual = lista_->currentItem();
    // The remembered pointer is only compared, not followed.
    const bool elegidaPorLaCarga = actual && actual == filaElegidaSola_;
    if (lista_->topLevelItemCount() > 0 && (!actual || elegidaPorLaCarga)) {
        lista_->setCurrentItem(lista_->topLevelItem(0));
        lista_->scrollToItem(lista_->topLevelItem(0));
    }
    filaElegidaSola_ = nullptr;
}

// The item is created inside the list, which appends it and owns it; clearing the list deletes it.
// Texts beyond the last column are dropped, and columns without a text stay empty.
QTreeWidgetItem* FrmConsComprobantes::agregarFila(const FilaCpte& fila) {
    auto* it = new QTreeWidgetItem(lista_);
    for (int i = 0; i < fila.textos.size() && i < lista_->columnCount(); ++i)
        it->setText(i, fila.textos[i]);
    it->setFlags(it->flags() & ~Qt::ItemIsEditable);
    // Picture positions count from 1 and 0 means none, so position 1 takes the tag at index 0. In
    // touch mode only position 1 gets a picture.
    if (fila.imagen > 0) {
        if (modoTouch_) {
            if (fila.imagen == 1)
                it->setIcon(0, pickerIcono(QString(), 32));
        } else {
            it->setIcon(0, pickerIcono(etiquetasImagenesCpte().value(fila.imagen - 1), 16));
        }
    }
    // Kept so that configurarModoTouch can choose the picture again for rows already listed.
    it->setData(0, Qt::UserRole, fila.imagen);
    if (fila.comentarioResaltado && lista_->columnCount() > 4) {
        QFont f = it->font(4);
        f.setBold(true);
        it->setFont(4, f);
        it->setForeground(4, kComentarioNaranja);
    }
    // Set only when the row has a complement, so an invalid value on the item means none, which
    // differs from an empty one.
    if (fila.complemento)
        it->setData(0, kRolComplemento, *fila.complemento);
    return it;
}

void FrmConsComprobantes::configurarModoTouch() {
    QFont f(QStringLiteral("Arial"), 14);
    f.setBold(true);
    lista_->setFont(f);
    lista_->setAllColumnsShowFocus(true);
    lista_->setIconSize(QSize(32, 32));
    lista_->setStyleSheet(QStringLiteral("QTreeWidget::item { border-right: 1px solid #c0c0c0; "
                                         "border-bottom: 1px solid #c0c0c0; }"));
    // Widths in twips: 2200 becomes 146 pixels. Columns past the sixth keep the width Encolumnar
    // gave them.
    const int anchos[6] = {2200, 2500, 1000, 3500, 2500, 1800};
    for (int i = 0; i < lista_->columnCount() && i < 6; ++i)
        lista_->setColumnWidth(i, anchos[i] / kPickerTwips);
    // The rows already listed show the touch picture only for position 1.
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lista_->topLevelItem(i);
        it->setIcon(0, it->data(0, Qt::UserRole).toInt() == 1 ? pickerIcono(QString(), 32) : QIcon());
    }
    // The window comes first because the list takes its width from it: 13730 / 15 = 915 pixels,
    // and 915 - 6 = 909 for the list.
    setFixedWidth(13730 / kPickerTwips);
    lista_->setFixedWidth(width() - 100 / kPickerTwips);
}

// Reached from the button, a double click and Enter in the list. A current row that is not
// selected counts as no choice; aceptarCpte then gets an empty row and no complement, and decides
// the answer from the ticks.
void FrmConsComprobantes::aceptar() {
    QTreeWidgetItem* sel = lista_->currentItem();
    if (sel && !sel->isSelected())
        sel = nullptr;
    QStringList fila;
    std::optional<QString> complemento;
    if (sel) {
        for (int i = 0; i < lista_->columnCount(); ++i)
            fila << sel->text(i);
        const QVariant c = sel->data(0, kRolComplemento);
        if (c.isValid())
            complemento = c.toString();
    }
    // Takes the text of column 2 from each ticked row, in the order shown, whatever row is
    // current. It stays empty in lists without check boxes.
    QStringList tildadas;
    for (int i = 0; i < lista_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = lista_->topLevelItem(i);
        if (it->data(0, Qt::CheckStateRole).isValid() && it->checkState(0) == Qt::Checked)
            tildadas << it->text(2);
    }
    const RespuestaCpte r = aceptarCpte(TC, fila, tildadas, complemento);
    // The number is overwritten on every acceptance; the complement and the supplier keep their
    // earlier values when the answer carries none.
    NroComprobante = r.nroComprobante;
    if (r.idComplemento)
        IdComplemento = *r.idComplemento;
    if (r.proveedor)
        Proveedor = *r.proveedor;
    // Only now may the items go: sel points into the list and its texts had to be copied first.
    lista_->clear();
    done(QDialog::Accepted);
}

// The result variables are left as they were, so the caller has to go by the Rejected result.
void FrmConsComprobantes::cancelar() {
    lista_->clear();
    done(QDialog::Rejected);
}

void FrmConsComprobantes::closeEvent(QCloseEvent* event) {
    lista_->clear();
    QDialog::closeEvent(event);
}

void FrmConsComprobantes::keyPressEvent(QKeyEvent* event) {
    // Neither Esc nor Enter closes this window; only its buttons and the list
    // do. Enter handed to the window while the list has the focus is the
    // list's.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focusWidget() == lista_) {
        aceptar();
        return;
    }
    // These keys must not reach QDialog, which rejects the dialog on Escape and presses the
    // default button on Enter.
    if (event->key() == Qt::Key_Escape || enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Column 0 is ignored. The direction flips on each accepted call, even when the column changes:
// with column 2 ascending, a call for column 3 sorts it descending.
void FrmConsComprobantes::ordenarPorColumna(int columna) {
    if (columna <= 0)
        return;
    orden_ = orden_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    // The clicked column stays the key: every later search lists its rows
    // in this order too.
    columnaOrden_ = columna;
    lista_->setSortingEnabled(false);
    reordena();
}

// Sees the keys of the list and the two search boxes before they do; returning true keeps the key
// from them. Enter accepts in the list, and leads from the name to the number and from there to
// the search button.
bool FrmConsComprobantes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (watched == lista_ && enter) {
            aceptar();
            return true;
        }
        if (watched == txtNombre_ && enter) {
            txtNumero_->setFocus();
            return true;
        }
        if (watched == txtNumero_ && enter) {
            buscar_->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Escape)
            return true;   // Esc does nothing in this window
    }
    // Selects the text on entry so that typing replaces the hint or the last search; "abc"
    // followed by two blanks selects three characters. The event is not consumed here, so the box
    // still receives its focus.
    if (event->type() == QEvent::FocusIn && (watched == txtNombre_ || watched == txtNumero_)) {
        auto* t = static_cast<QLineEdit*>(watched);
        t->setSelection(0, int(t->text().trimmed().size()));
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace documents
