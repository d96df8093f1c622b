/*
 * Runs a code field that searches one database table as the user types and hands the confirmed
 * code to its host. BusquedaDisponible opens the connection if needed and sets the table, columns
 * and filter; after that each text change passes through alCambiarTexto to Busqueda, which fills
 * the list with matching rows. Picking a row copies its description back into the field, and
 * ObtieneCodigo stores the code and emits the signal. Buscar carries the text to search, and
 * saltarBusqueda_ stops a pick from starting another search. While the calendar is unhidden the
 * same methods work on a date instead of the list.
 */
#include "codebox/busquedacodigo.h"

#include "codebox/sentencias.h"
#include "platform/ado/command.h"
#include "platform/ado/types.h"
#include "platform/core/steps.h"
#include "platform/core/vberror.h"
#include "platform/ui/uiport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>

namespace codebox {

namespace {

// Places and sizes are kept in twips as the control was designed.
constexpr int kTwipsPorPixel = 15;
// Integer division drops the fraction: 280 twips give 18 pixels, and anything under 15 gives 0.
int px(int twips) { return twips / kTwipsPorPixel; }

// The code and the trimmed description are kept as item data, because the visible text of a row
// joins both and could not be split reliably.
constexpr int kRolCodigo = Qt::UserRole;
constexpr int kRolDescripcion = Qt::UserRole + 1;

// Position and size are taken in twips. The parent owns the button, and without a focus policy a
// click on it leaves the keyboard focus where it was.
QToolButton* imagen(QWidget* parent, QStyle::StandardPixmap icono, const QString& ayuda, int x, int y, int w, int h) {
    auto* b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icono));
    b->setIconSize(QSize(px(w), px(h)));
    b->setAutoRaise(true);
    b->setToolTip(ayuda);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(px(x), px(y), px(w), px(h));
    return b;
}

// A field's value as text, Null as "", unreadable as "".
QString valorCampo(const ado::Recordset& rs, const QString& campo) {
    try {
        const vb::Value v = rs.Fields(campo).Value();
        return v.isNull() ? QString() : v.toString();
    } catch (const core::VbError&) {
        return {};
    }
}

// The database name of a connection text: what follows "=" in its
// "database" item, up to the ";" that ends it (none without that ";").
QString nombreBaseDeTexto(const QString& texto) {
    // With "Server=A;Database=Ventas;Timeout=5", resto starts at "Database", its first ";" is at
    // 15, and the text after "=" gives "Ventas". The search takes the first "database" found, in
    // upper or lower case.
    const int i = texto.indexOf(QLatin1String("database"), 0, Qt::CaseInsensitive);
    if (i < 0)
        throw core::VbError(3265, QStringLiteral("El texto de conexión no nombra la base de datos."));
    const QString resto = texto.mid(i);
    const int fin = resto.indexOf(QLatin1Char(';'));
    QString item = fin < 0 ? QString() : resto.left(fin + 1);
    item.remove(QLatin1Char(';'));
    const int igual = item.indexOf(QLatin1Char('='));
    return igual < 0 ? QString() : item.mid(igual + 1);
}

} // namespace

// Builds the child controls first and connects them last. The resize at the top is harmless to the
// null pointers, since a control not yet shown gets its resize event later.
BusquedaCodigo::BusquedaCodigo(QWidget* parent) : QWidget(parent) {
    resize(px(3930), px(3780));
    txt_ = new QLineEdit(this);
    txt_->setObjectName(QStringLiteral("TxtBusqueda"));
    txt_->setGeometry(0, 0, px(3045), px(285));
    QFont f(QStringLiteral("Arial Rounded MT Bold"));
    f.setPointSizeF(8.25);
    txt_->setFont(f);
    lst_ = new QListWidget(this);
    lst_->setObjectName(QStringLiteral("LstBusqueda"));
    lst_->setGeometry(px(30), px(280), px(3885), px(1590));
    imgOk_ = imagen(this, QStyle::SP_DialogApplyButton, tr("Confirmar"), 3160, 10, 200, 200);
    imgOk_->setObjectName(QStringLiteral("IMGOK"));
    imgMas_ = imagen(this, QStyle::SP_FileDialogNewFolder, tr("Nuevo registro"), 3435, 0, 195, 195);
    imgMas_->setObjectName(QStringLiteral("imgMas"));
    imgX_ = imagen(this, QStyle::SP_DialogCloseButton, tr("Borrar"), 3660, 10, 195, 195);
    imgX_->setObjectName(QStringLiteral("ImgX"));

    calendar_ = new QFrame(this);
    calendar_->setObjectName(QStringLiteral("Calendar"));
    calendar_->setGeometry(0, px(240), px(2775), px(3255));
    calendar_->setAutoFillBackground(true);
    calendar_->setStyleSheet(QStringLiteral("QFrame#Calendar { background: white; border: none; }"));
    cmbMes_ = new QComboBox(calendar_);
    cmbMes_->setObjectName(QStringLiteral("CmbMes"));
    cmbMes_->setEditable(true);
    cmbMes_->setEditText(QStringLiteral(" "));
    cmbMes_->setGeometry(px(120), px(240), px(1335), px(315));
    cmbAnio_ = new QComboBox(calendar_);
    cmbAnio_->setObjectName(QStringLiteral("CmbAnio"));
    cmbAnio_->setEditable(true);
    cmbAnio_->setEditText(QStringLiteral(" "));
    cmbAnio_->setGeometry(px(1680), px(240), px(975), px(315));
    // The captions start on Monday but their positions do not: "D" has the smallest left, 240, so
    // Sunday heads the first column of the day grid.
    const char* cabezas[7] = {"L", "Ma", "Mi", "J", "V", "S", "D"};
    const int izquierdas[7] = {600, 960, 1320, 1680, 2040, 2400, 240};
    for (int i = 0; i < 7; ++i) {
        lblDesc_[size_t(i)] = new QLabel(QString::fromLatin1(cabezas[i]), calendar_);
        lblDesc_[size_t(i)]->setGeometry(px(izquierdas[i]), px(720), px(360), px(255));
    }
    grupoDias_ = new QButtonGroup(this);
    grupoDias_->setExclusive(true);
    QFont fd(QStringLiteral("Arial"));
    fd.setPointSizeF(8.25);
    fd.setBold(true);
    // Six rows of seven buttons, the index running along the row. Button 9 is column 2 of row 1:
    // left 120 + 720 = 840 twips, top 960 + 360 = 1320. The same index is its id in the group and
    // its place in optDia_.
    for (int i = 0; i < 42; ++i) {
        auto* b = new QToolButton(calendar_);
        b->setObjectName(QStringLiteral("OptDia%1").arg(i));
        b->setCheckable(true);
        b->setText(QStringLiteral("."));
        b->setFont(fd);
        b->setGeometry(px(120 + 360 * (i % 7)), px(960 + 360 * (i / 7)), px(360), px(360));
        b->installEventFilter(this);
        grupoDias_->addButton(b, i);
        optDia_[size_t(i)] = b;
        connect(b, &QToolButton::clicked, this, [this, i] { alClicDia(i); });
    }
    calendar_->hide();
    connect(cmbMes_, &QComboBox::activated, this, [this] { alCombo(); });
    connect(cmbAnio_, &QComboBox::activated, this, [this] { alCombo(); });

    txt_->installEventFilter(this);
    lst_->installEventFilter(this);
    connect(txt_, &QLineEdit::textChanged, this, &BusquedaCodigo::alCambiarTexto);
    // Clearing the list reports row -1, which must not count as a pick.
    connect(lst_, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0)
            alClicLista();
    });
    // A click on the row that is already current changes no row, so it needs its own connection.
    // When both signals arrive, alClicLista finds the text already in place and returns.
    connect(lst_, &QListWidget::itemClicked, this, [this] { alClicLista(); });
    connect(lst_, &QListWidget::itemDoubleClicked, this, [this] { ObtieneCodigo(false); });
    // A current row with visible text is confirmed as the choice; otherwise the image acts like
    // Enter in the field.
    connect(imgOk_, &QToolButton::clicked, this, [this] {
        QListWidgetItem* it = lst_->currentItem();
        if (it && !it->text().trimmed().isEmpty())
            ObtieneCodigo(false);
        else
            alPulsarEnter();
    });
    connect(imgX_, &QToolButton::clicked, this, [this] {
        txt_->clear();
        ObtieneCodigo(true);
    });
    connect(imgMas_, &QToolButton::clicked, this, &BusquedaCodigo::crearRegistro);
    setTabOrder(txt_, lst_);
    aplicarAspecto();
}

BusquedaCodigo::~BusquedaCodigo() {
    // An exception leaving a destructor would end the program, so an error while closing is
    // swallowed.
    try {
        if (cn_.State() == ado::adStateOpen)
            cn_.Close();
    } catch (const core::VbError&) {
    }
}

void BusquedaCodigo::aplicarAspecto() {
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    txt_->setFrame(false);
    QPalette pt = txt_->palette();
    pt.setColor(QPalette::Base, Qt::white);
    pt.setColor(QPalette::Text, Qt::black);
    txt_->setPalette(pt);
}

// isHidden follows the calendar's own show and hide, so date mode is recognised even before the
// control is on screen, when isVisible would still be false.
bool BusquedaCodigo::modoFecha() const { return !calendar_->isHidden(); }

// Lays out one of two forms, chosen by the table name kept in the field's "Tag" property: calendar
// under the field for "Fecha", list under the field for other names.
void BusquedaCodigo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    aplicarAspecto();
    if (txt_->property("Tag").toString().compare(QLatin1String("Fecha"), Qt::CaseInsensitive) == 0) {
        const QSize quiere(calendar_->width(), calendar_->height() + txt_->height());
        lst_->hide();
        // The control takes the calendar's width and the height of calendar plus field, at the
        // designed sizes 185 by 217 + 19 = 236 pixels. The size check ends the nesting when resize
        // calls this handler again.
        if (size() != quiere)
            resize(quiere);   // a hidden control gets its resize event later: lay out now too
    } else {
        calendar_->hide();
        lst_->show();
    }
    // The field gets what the three images leave: at 185 pixels wide, 185 - (13 + 13 + 13 + 6) =
    // 140. The floor of 10 keeps the width positive in a very narrow control. The images are then
    // placed from left to right, each from the new position of its neighbour, so the order of the
    // moves matters.
    const int ancho = width() - (imgX_->width() + imgMas_->width() + imgOk_->width() + px(100));
    txt_->setFixedWidth(std::max(ancho, 10));
    imgOk_->move(txt_->x() + txt_->width() + px(10), imgOk_->y());
    imgMas_->move(imgOk_->x() + imgOk_->width() + px(10), imgMas_->y());
    imgX_->move(imgMas_->x() + imgMas_->width() + px(10), imgX_->y());
    lst_->setGeometry(px(20), txt_->y() + txt_->height() + px(20), width() - px(40), height());
}

// Shows the error and returns the button pressed, which runSteps receives as the answer when this
// is used as its handler. Error number 0 means nothing failed: no box is shown and 0 is returned.
int BusquedaCodigo::TratamientoErrores(const core::VbError& e, int botones, const QString& rutina) {
    if (e.number() == 0)
        return 0;
    QString titulo = e.source();
    if (!rutina.isEmpty())
        titulo += QStringLiteral(" - ") + rutina;
    titulo += QStringLiteral(" Aviso al operador!!! ");
    return ui::msgBoxStyle(QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(e.number()) +
                               QStringLiteral(") ") + e.description().trimmed(),
                           botones, titulo);
}

// Opens the connection in steps, with each error passed to TratamientoErrores. A blank connection
// text is not an error: the control is just marked as not connected.
void BusquedaCodigo::AbrirConexion() {
    if (connString_.trimmed().isEmpty()) {
        conectado_ = false;
        return;
    }
    // Declared outside the steps because the first one fills it and a later one, after the
    // opening, uses it.
    QString nombre;
    core::runSteps(
        {
            [&] { nombre = nombreBaseDeTexto(connString_); },
            [&] {
                cn_.setConnectionString(connString_);
                cn_.Open();
            },
            [&] { conectado_ = true; },
            [&] {
                cn_.setDefaultDatabase(nombre);
                cn_.setCommandTimeout(60);
            },
            [&] {
                QString aux;
                // Only "SI", in any case, switches a search off. A setting that is absent or was
                // given up does not compare equal, so the search stays enabled.
                DeshabilitarBCArticulos =
                    sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigoArt"), aux).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
                DeshabilitarBCTodos =
                    sp_Cfg(QStringLiteral("DeshabilitaBusquedaCodigo"), aux).compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
            },
        },
        [this](const core::VbError& e) { return TratamientoErrores(e); });
}

// Reads one setting through the stored procedure: the main value is returned and the auxiliary one
// goes to valorAux. The recordset lives outside the steps, since one step fetches it and the next
// reads it.
QString BusquedaCodigo::sp_Cfg(const QString& campo, QString& valorAux) {
    QString resultado;
    ado::Recordset rs;
    const auto enError = [this](const core::VbError& e) {
        // Only "go on" continues here; any other answer gives up the setting.
        return TratamientoErrores(e, 18, QStringLiteral("sp_Cfg")) == core::AnswerIgnore ? core::AnswerIgnore : core::AnswerAbort;
    };
    const auto fin = core::runSteps(
        {
            [&] {
                ado::Command cmd;
                cmd.setCommandType(ado::adCmdStoredProc);
                cmd.setCommandText(QStringLiteral("sp1_getCfg"));
                cmd.setActiveConnection(cn_);
                cmd.Parameters().Append(
                    cmd.CreateParameter(QStringLiteral("@Campo"), ado::adChar, ado::adParamInput, 50, campo));
                ui::port().processEvents();
                rs = cmd.Execute();
            },
            [&] {
                // A setting with no row yields a single blank, which keeps it apart from a row
                // whose value is empty.
                if (rs.State() != ado::adStateOpen || (rs.Bof() && rs.Eof())) {
                    resultado = QStringLiteral(" ");
                    valorAux.clear();
                } else {
                    resultado = valorCampo(rs, QStringLiteral("Valor"));
                    valorAux = valorCampo(rs, QStringLiteral("ValorAux"));
                }
            },
            [&] {
                // For these five settings an empty main value is replaced by the auxiliary one.
                // Null counts as empty here, since valorCampo has already turned it into "".
                static const char* const mensajes[] = {"Mensaje_Respuesta", "Mensaje_Recibido", "Mensaje_Bienvenida",
                                                       "Mensaje_FueraHorario", "Mensaje_ContactosIgnorados"};
                for (const char* m : mensajes)
                    if (campo.compare(QLatin1String(m), Qt::CaseInsensitive) == 0 && resultado.isEmpty() &&
                        !valorAux.isEmpty())
                        resultado = valorAux;
            },
        },
        enError);
    // If the steps were given up, the result is dropped even when a value had been read.
    return fin == core::StepsOutcome::Completed ? resultado : QString();
}

// With tabla_ empty, Busqueda sends no statement and crearRegistro returns at once. The connection
// stays open for the next binding.
void BusquedaCodigo::desenlazar() {
    tabla_.clear();
    filtro_.clear();
    imgMas_->hide();
    lst_->clear();
}

// Binds in a fixed order: connection and switches, table and columns, filter, then the creation
// image. Every refusal goes through desenlazar, so nothing of an earlier binding can still be
// searched.
bool BusquedaCodigo::BusquedaDisponible(QString& tabla) {
    // The name is kept as the host gave it, before any rewriting; resizeEvent and the key mask in
    // eventFilter read it from here.
    txt_->setProperty("Tag", tabla);
    // The switches are read before the first binding, so they hold for it too.
    if (!conectado_)
        AbrirConexion();
    if (DeshabilitarBCTodos) {
        desenlazar();
        return false;
    }
    calendar_->hide();
    const Enlace e = resolverEnlace(tabla, DeshabilitarBCArticulos);
    tabla_ = e.tabla;
    // The optional parts are copied only when present; a column the new binding does not name
    // keeps its previous value.
    if (e.descripcion)
        colDescripcion_ = *e.descripcion;
    if (e.codigo)
        colCodigo_ = *e.codigo;
    if (e.nombreDevuelto)
        tabla = *e.nombreDevuelto;
    if (e.articulosDeshabilitados) {
        desenlazar();
        return false;
    }
    // The filter must be assigned before restriccionVendedor runs, because that method appends to
    // it.
    filtro_ = e.filtro;
    if (e.restriccionVendedor)
        restriccionVendedor();
    if (e.modoFecha)
        CargarCalendario();
    if (!e.resultado) {
        desenlazar();
        return false;
    }
    imgMas_->setVisible(AltaDisponible());
    // The limit goes first because setText cuts to it. Setting the text fires textChanged, so a
    // Buscar preset by the host runs its search at once, unless the field already held that text.
    txt_->setMaxLength(50);
    if (!tabla_.isEmpty() && !Buscar.isEmpty())
        txt_->setText(Buscar.trimmed());
    return true;
}

// Narrows filtro_ to the rows of the seller linked to the user. Without a user the filter is left
// as it was.
void BusquedaCodigo::restriccionVendedor() {
    const QString usuario = utiles_.ValorATexto(vb::Value(Usuario));
    if (usuario.isEmpty())
        return;
    try {
        if (!conectado_)
            AbrirConexion();
        ado::Recordset rs = cn_.Execute(sentenciaVendedor(Usuario));
        if (rs.State() == ado::adStateOpen && !rs.Eof()) {
            const QString vendedor = valorCampo(rs, QStringLiteral("IdVendedor"));
            if (!vendedor.isEmpty()) {
                // Apostrophes are doubled so that the value stays one SQL literal: A'1 is appended
                // as " and IDVENDEDOR = 'A''1'".
                QString q = vendedor;
                q.replace(QLatin1Char('\''), QLatin1String("''"));
                filtro_ += QStringLiteral(" and IDVENDEDOR = '") + q + QStringLiteral("'");
            }
        }
    } catch (const core::VbError&) {
        // Without the user's seller known, the restriction holds: nothing is listed.
        filtro_ += QStringLiteral(" and 1 = 0");
    }
}

// Besides answering, this sets anchoCodigo_, the width to which crearRegistro pads a new code. A
// table with no creation task gets width 4 and no offer; for a named user the right exists when
// the task query returns a row.
bool BusquedaCodigo::AltaDisponible() {
    anchoCodigo_ = anchoCodigoAlta(tabla_);
    const QString tarea = tareaAlta(tabla_);
    if (tarea.isEmpty()) {
        anchoCodigo_ = 4;
        return false;
    }
    if (utiles_.ValorATexto(vb::Value(Usuario)).isEmpty())
        return true;
    try {
        ado::Recordset rs = cn_.Execute(sentenciaTarea(tarea, Usuario));
        return rs.State() == ado::adStateOpen && !rs.Bof() && !rs.Eof();
    } catch (const core::VbError&) {
        // A right that cannot be checked is not granted.
        return false;
    }
}

// Refreshes what hangs under the field: the calendar in date mode, otherwise the list, rebuilt
// from Buscar.
void BusquedaCodigo::Busqueda() {
    if (modoFecha()) {
        // Typed text takes precedence over Buscar; with a blank field the date already in Buscar
        // is used.
        if (!txt_->text().trimmed().isEmpty()) {
            TextoIngresado = txt_->text();
            Buscar = TextoIngresado;
        } else {
            TextoIngresado = Buscar;
        }
        CargarCalendario();
        txt_->setFocus();
        return;
    }
    // The flag serves for one call. It is set by alClicLista, so that writing the picked
    // description does not rebuild the list the user is choosing from.
    if (saltarBusqueda_) {
        saltarBusqueda_ = false;
        return;
    }
    lst_->clear();
    TextoIngresado = txt_->text();
    if (tabla_.compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0)
        return;
    if (!Buscar.isEmpty() && !tabla_.isEmpty()) {
        ConsultaBusqueda b{Buscar, colDescripcion_, colCodigo_, filtro_, tabla_, idLista};
        try {
            ado::Recordset rs = cn_.Execute(sentenciaBusqueda(b));
            // Blocked signals keep the filling from reaching alClicLista, which would write a
            // row's description over what the user is typing.
            const QSignalBlocker bloqueo(lst_);
            while (rs.State() == ado::adStateOpen && !rs.Eof()) {
                const QString d = valorCampo(rs, colDescripcion_);
                const QString c = valorCampo(rs, colCodigo_);
                // Fifty blanks push the code far to the right of the description; the code is
                // later read from the item data, not from this text.
                auto* it = new QListWidgetItem(d + QString(50, QLatin1Char(' ')) + c);
                it->setData(kRolCodigo, c);
                it->setData(kRolDescripcion, d.trimmed());
                lst_->addItem(it);
                if (!modoFecha())
                    lst_->show();
                rs.MoveNext();
            }
        } catch (const core::VbError&) {
            // A statement the database refuses leaves the list as it stands.
        }
    } else {
        lst_->clear();
    }
    // The text is used up by the search, so a host that binds again with an initial search must
    // set Buscar again.
    Buscar.clear();
}

// Buscar must be set before Busqueda, which reads it. CodigoNoConfirmado keeps the typed text
// after Busqueda has emptied Buscar.
void BusquedaCodigo::alCambiarTexto(const QString& texto) {
    Buscar = texto;
    CodigoNoConfirmado = Buscar;
    Busqueda();
}

// Copies the current row's description into the field without confirming it.
void BusquedaCodigo::alClicLista() {
    QListWidgetItem* it = lst_->currentItem();
    if (!it)
        return;
    const QString d = it->data(kRolDescripcion).toString();
    // This check also protects the flag below: setText with an equal text fires no textChanged, so
    // saltarBusqueda_ would stay set and swallow the next real search.
    if (d == txt_->text())
        return;
    saltarBusqueda_ = true;
    txt_->setText(d);
}

QString BusquedaCodigo::codigoDeFila(int fila) const {
    const QListWidgetItem* it = lst_->item(fila);
    return it ? it->data(kRolCodigo).toString() : QString();
}

// Enter confirms the text as a code, or offers to create a row when the text looks like a new
// description.
void BusquedaCodigo::alPulsarEnter() {
    // The question needs the plus image on offer, an empty list and more than four characters
    // after trimming: "1234" is confirmed directly, "Norte" can lead to the question. On Yes,
    // crearRegistro does the confirming itself once the row is stored.
    if (imgMas_->isHidden() || lst_->count() > 0 || txt_->text().trimmed().size() <= 4) {
        ObtieneCodigo(true);
        return;
    }
    const int r = ui::msgBox(nombreCorto(tabla_) + QStringLiteral("\r\nDesea dar de alta un registro nuevo?"),
                             ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Aviso al operador"));
    if (r == ui::Yes)
        crearRegistro();
    else
        ObtieneCodigo(true);
}

// Clearing a field that held text already empties Buscar through textChanged. The parameter
// matters when the field was empty, since no signal fires then and an older Buscar would remain.
void BusquedaCodigo::vaciarYConfirmar(bool vaciarBuscar) {
    txt_->clear();
    if (vaciarBuscar)
        Buscar.clear();
    ObtieneCodigo(true);
}

// The code comes from the field, or from the current row when desdeTxt is false; in date mode both
// ways read the field, and the second also hides the calendar, which ends date mode.
void BusquedaCodigo::ObtieneCodigo(bool desdeTxt) {
    if (desdeTxt) {
        Codigo = txt_->text().trimmed();
    } else if (modoFecha()) {
        Codigo = txt_->text().trimmed();
        calendar_->hide();
    } else {
        // The row's whole code, as stored with the row.
        const QListWidgetItem* it = lst_->currentItem();
        Codigo = it ? it->data(kRolCodigo).toString().trimmed() : QString();
    }
    // Emitted last, since the host's handler reads Codigo as soon as it is called.
    emit CodigoConfirmado();
}

namespace {

// The character code of a key as a typed key gives it; 0 for keys that type nothing.
int codigoTecla(const QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    // Only the first character counts and it must be printable: "A" gives 65, while arrows and
    // control combinations give 0 and so skip the key mask.
    const QString t = k->text();
    if (t.isEmpty() || !t.at(0).isPrint())
        return 0;
    return t.at(0).unicode();
}

} // namespace

// Sees the events of the field, the list and the day buttons before they do. Returning true
// consumes the event; false lets the control handle it in its usual way.
bool BusquedaCodigo::eventFilter(QObject* watched, QEvent* event) {
    const auto tipo = event->type();
    if (tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // The control sees every key first: Escape empties and confirms.
        if (k->key() == Qt::Key_Escape)
            vaciarYConfirmar(true);
        const int ascii = codigoTecla(k);
        if (watched == txt_) {
            // Down moves from the field into the list. Making row 0 current fires
            // currentRowChanged, so its description appears in the field.
            if (k->key() == Qt::Key_Down && !modoFecha()) {
                lst_->setFocus();
                if (lst_->count() > 0)
                    lst_->setCurrentRow(0);
                return true;
            }
            if (ascii == 13) {
                alPulsarEnter();
                return true;
            }
            if (ascii == 27) {
                vaciarYConfirmar(false);
                return true;
            }
            if (ascii != 0) {
                // The mask receives the table name, the text, the caret, the maximum length and
                // the typed character. When it consumes the key, its own text and caret replace
                // the normal insertion.
                const Mascara m = ClsDatosOk(txt_->property("Tag").toString(), txt_->text(), txt_->cursorPosition(),
                                             txt_->maxLength(), ascii);
                if (m.consumida) {
                    if (m.texto != txt_->text())
                        txt_->setText(m.texto);
                    // Must follow setText, which moves the caret to the end.
                    txt_->setCursorPosition(m.caret);
                    return true;
                }
            }
            return false;
        }
        if (watched == lst_) {
            if (ascii == 13) {
                ObtieneCodigo(false);
                return true;
            }
            return k->key() == Qt::Key_Escape;
        }
        // A day button consumes every key, so arrows do not move among the days; Enter confirms
        // the date in the field.
        for (int i = 0; i < 42; ++i)
            if (watched == optDia_[size_t(i)]) {
                if (ascii == 13)
                    ObtieneCodigo(false);
                return true;
            }
        return false;
    }
    if (tipo == QEvent::KeyRelease && watched == lst_) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Backspace) {
            const QString t = txt_->text();
            // Backspace in the list shortens the field's text and so searches again. Trailing
            // blanks do not count: "Norte " has 5 characters trimmed and becomes "Nort".
            const int n = int(t.trimmed().size());
            if (n > 0)
                txt_->setText(t.left(n - 1));
        }
        return false;
    }
    if (tipo == QEvent::FocusIn && watched == txt_) {
        const int largo = int(txt_->text().size());
        // In date mode the caret goes to the host's start position, or to the end if the text is
        // shorter: with 3, a text of 10 characters gives 3 and one of 2 gives 2.
        if (modoFecha())
            txt_->setCursorPosition(largo >= selStartInicial_ ? selStartInicial_ : largo);
        else
            txt_->setCursorPosition(largo);
        return false;
    }
    if (tipo == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 42; ++i)
            if (watched == optDia_[size_t(i)]) {
                // The date is built from the button's caption and the month and year on show. If
                // no text results, the field keeps its content, and that is what gets confirmed.
                const QString texto =
                    textoDia(optDia_[size_t(i)]->text().trimmed().toInt(), Nromes(cmbMes_->currentText().trimmed()),
                             cmbAnio_->currentText());
                if (!texto.isEmpty() && texto != txt_->text())
                    txt_->setText(texto);
                ObtieneCodigo(false);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace codebox
